// zorvath-replay run as a program on level and demo files written here.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include "files_support.h"
#include "game/demo_file.h"
#include "game/replay.h"
#include "game_driver.h"

namespace {

// Runs the replay tool as a child process and checks its exit status, its single line of JSON on
// standard output and its messages on standard error. The fixture writes a level file holding the
// boards below, a test adds a demo file, and RunTool starts the tool with those relative file
// names and gathers what it printed. Expected results are worked out by hand from the boards, with
// x counted from the left and y from the top, both starting at 0. One test also replays the demo
// through the library and wants the same text.
const std::vector<std::string> OnePushBoard = {
    "####################",
    "#S  o .            #",
    "#                  #",
};
// Level 2 of the file: a bomb between the car and a wall that hides the
// way to the object.
const std::vector<std::string> BombWallBoard = {
    "####################",
    "#SB#o.             #",
    "####################",
};

// A status of -1 means there was no normal exit: popen failed or a signal ended the process.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// The arguments go through a shell unquoted, so spaces split them. popen hands back standard
// output alone, which is why standard error goes to a file that is read after the process has
// ended.
ToolRun RunTool(const std::string& args) {
    ToolRun r;
    std::string cmd = std::string(ZORVATH_REPLAY_TOOL) + " " + args + " 2>tool.err";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the child, so the pipe is read to its end first and tool.err is complete
    // afterwards.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::vector<uint8_t> e = ReadAll("tool.err");
    r.err.assign(e.begin(), e.end());
    return r;
}

// Gives an empty vector when the grid is missing, so callers check the size before indexing.
std::vector<int> JsonGrid(const std::string& json) {
    std::vector<int> cells;
    size_t open = json.find("\"grid\": [");
    size_t close = json.find(']', open);
    if (open == std::string::npos || close == std::string::npos) return cells;
    // The searched text is 9 characters long, bracket included, so open + 9 is the first character
    // of the first number. stoi skips the blanks after the commas.
    std::stringstream ss(json.substr(open + 9, close - open - 9));
    std::string item;
    while (std::getline(ss, item, ',')) cells.push_back(std::stoi(item));
    return cells;
}

// ASSERT_TRUE returns from this helper alone; the calling test records the failure but runs on.
void WriteDemoAt(const std::string& path, int difficulty, int mirrorLR, std::vector<uint8_t> codes) {
    DemoFileData d;
    d.difficulty = difficulty;
    d.mirroredLeftRight = mirrorLR;
    d.codes = std::move(codes);
    ASSERT_TRUE(WriteDemoFile(path.c_str(), d));
}

class ReplayToolTest : public ::testing::Test {
protected:
    // The ScratchDir member is constructed before SetUp runs and lives until the fixture is
    // destroyed after the test.
    void SetUp() override {
        InstallDriverHooks();
        WriteLevelFile("levels.lvl", {BoardFromText(OnePushBoard), BoardFromText(OnePushBoard),
                                      BoardFromText(BombWallBoard)});
    }
    ScratchDir dir;
};

TEST_F(ReplayToolTest, PrintsTheEndStateOfAWinningDemo) {
    // Code 2 is a step east: the car goes from x 1 to 5, and the third and fourth steps push the
    // object from 4 over 5 into the hole at 6.
    WriteDemoAt("win.dem", Easy, 0, {2, 2, 2, 2});
    ToolRun r = RunTool("levels.lvl 0 win.dem");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);  // one line
    EXPECT_NE(r.out.find("\"car\": [5, 1], \"heading\": 180, \"moves\": 4, \"carriedBomb\": 0, "
                         "\"holes\": 0, \"won\": true}"),
              std::string::npos)
        << r.out;
    std::vector<int> grid = JsonGrid(r.out);
    ASSERT_EQ(grid.size(), 300u);
    // Cells are stored row by row, 20 to a row. The object now fills the hole, its old cell is
    // plain floor and the start cell is still there.
    EXPECT_EQ(grid[1 * 20 + 6], ObjetOn);
    EXPECT_EQ(grid[1 * 20 + 4], Floor);
    EXPECT_EQ(grid[1 * 20 + 1], Start);

    // The same through the library call the tool is built on, and with other
    // frame steps: a playback does not depend on the frame timing.
    LevelSet set;
    ASSERT_TRUE(LoadLevelFileInto("levels.lvl", set));
    DemoFileData demo;
    ASSERT_TRUE(ReadDemoFile("win.dem", demo));
    ReplayResult result;
    ASSERT_TRUE(ReplayDemo(set.grids[0], 0, 0, demo, 1.0f, result));
    EXPECT_EQ(r.out, ReplayResultJson(result) + "\n");
    for (const char* step : {"0.3", "2.5", "20"}) {
        ToolRun s = RunTool(std::string("levels.lvl 0 win.dem --step ") + step);
        EXPECT_EQ(s.out, r.out) << step;
    }
}

// A step too small to move the animations made the playback run for ever;
// a step is one the game's clock can give (0.06 to 20 frame units).
TEST_F(ReplayToolTest, StepsOutsideTheClocksRangeAreRefused) {
    WriteDemoAt("win.dem", Easy, 0, {2, 2, 2, 2});
    for (const char* step : {"", "0", "-2", "fast", "1e-30", "0.05", "20.5", "inf", "nan", "1x"}) {
        SCOPED_TRACE(step);
        // For the empty step the shell passes nothing after --step, and the message must still
        // quote an empty value.
        ToolRun r = RunTool(std::string("levels.lvl 0 win.dem --step ") + step);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("zorvath-replay: --step must be a number of frame units from 0.06 to 20, not \"") +
                             step + "\"\n");
    }
    // The lower bound itself is accepted; the winning demo above covers the upper one.
    EXPECT_EQ(RunTool("levels.lvl 0 win.dem --step 0.06").status, 0);
}

TEST_F(ReplayToolTest, UsesTheLevelIndexTheDifficultyAndTheMirroring) {
    struct Case {
        const char* what;
        int level, difficulty, mirror;
        std::vector<uint8_t> codes;
        const char* expect;
    } cases[] = {
        // Take the bomb, set it off next to the wall, walk through, push.
        {"bomb level", 2, Easy, 0, {2, 6, 2, 2}, "\"car\": [4, 1], \"heading\": 180, \"moves\": 3, "
                                                 "\"carriedBomb\": 0, \"holes\": 0, \"won\": true}"},
        // On Hard the bomb is gone and the wall stays.
        {"bomb level on Hard", 2, Hard, 0, {2, 6, 2, 2}, "\"car\": [2, 1], \"heading\": 180, \"moves\": 1, "
                                                         "\"carriedBomb\": 0, \"holes\": 1, \"won\": false}"},
        {"mirrored", 0, Hard, 1, {1, 1, 1, 1}, "\"car\": [14, 1], \"heading\": 0, \"moves\": 4, "
                                               "\"carriedBomb\": 0, \"holes\": 0, \"won\": true}"},
        {"unfinished", 0, Easy, 0, {2, 2, 2, 5}, "\"car\": [3, 1], \"heading\": 180, \"moves\": 13, "
                                                 "\"carriedBomb\": 0, \"holes\": 1, \"won\": false}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDemoAt("case.dem", c.difficulty, c.mirror, c.codes);
        ToolRun r = RunTool("levels.lvl " + std::to_string(c.level) + " case.dem");
        // An unfinished demo is still a success for the tool; the outcome shows in the won field
        // alone. In the last case three steps bring the car to x 4 with 3 moves, then code 5 takes
        // the push back, which leaves x 3 and 13 moves.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
    }
}

TEST_F(ReplayToolTest, BadArgumentsAndFilesGiveOneLineAndAFailure) {
    WriteDemoAt("win.dem", Easy, 0, {2, 2, 2, 2});
    WriteAll("short.lvl", std::vector<uint8_t>(6049, 0));
    WriteAll("bad.dem", std::vector<uint8_t>(10, 0));
    const char* cases[] = {
        "",
        "levels.lvl 0",
        "levels.lvl 0 win.dem extra",
        "levels.lvl ten win.dem",
        "levels.lvl 10 win.dem",
        "levels.lvl -1 win.dem",
        "missing.lvl 0 win.dem",
        "short.lvl 0 win.dem",
        "levels.lvl 0 missing.dem",
        "levels.lvl 0 bad.dem",
    };
    for (const char* args : cases) {
        SCOPED_TRACE(args);
        ToolRun r = RunTool(args);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, "");
        // On empty text find gives npos and size() - 1 wraps round to the same value, so the
        // one-line check below would pass without this assertion.
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

}  // namespace
