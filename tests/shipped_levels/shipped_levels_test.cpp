// The shipped areas as the player gets them: every level compiles and sets
// up on all three difficulties, and the solutions kept beside the sources
// (data/levels/solutions.md and the demos in data/levels/solutions/) still
// win their level with the number of moves the table claims.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/demo_file.h"
#include "game/game_state.h"
#include "game/level.h"
#include "game/lifecycle.h"
#include "game/replay.h"
#include "levelc/level_source.h"

namespace {

const char* const DifficultyNames[3] = {"easy", "normal", "hard"};

std::string SourcePath(int area) {
    return std::string(ZORVATH_SOURCE_DIR "/data/levels/area") + std::to_string(area + 1) + ".txt";
}

std::string DemoPath(int area, int level, int difficulty) {
    return std::string(ZORVATH_SOURCE_DIR "/data/levels/solutions/demo_") + std::to_string(area + 1) +
           "_" + std::to_string(level + 1) + "_" + DifficultyNames[difficulty] + ".dem";
}

std::string LevelFilePathIn(int area) {
    return std::string(ZORVATH_BINARY_DIR "/pak/data/level/level") + std::to_string(area + 1) + ".lvl";
}

// Both areas compiled by the level compiler's own encoder and read back by
// the game's loader, as the build does for the archive.
struct Areas {
    LevelSource source[AreaCount];
    LevelSet set[AreaCount];
};

const Areas& Shipped() {
    static Areas* areas = [] {
        auto* a = new Areas;
        for (int area = 0; area < AreaCount; ++area) {
            std::string err;
            if (!ReadLevelSourceFile(SourcePath(area), a->source[area], err)) {
                ADD_FAILURE() << err;
                continue;
            }
            if (!CheckAreaSource(a->source[area], err)) {
                ADD_FAILURE() << err;
                continue;
            }
            std::vector<uint8_t> bytes = EncodeLevelFile(a->source[area]);
            std::string tmp = ::testing::TempDir() + "shipped_level" + std::to_string(area + 1) + ".lvl";
            FILE* f = std::fopen(tmp.c_str(), "wb");
            if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) ADD_FAILURE() << tmp;
            if (f) std::fclose(f);
            EXPECT_TRUE(LoadLevelFileInto(tmp.c_str(), a->set[area])) << tmp;
            std::remove(tmp.c_str());
        }
        return a;
    }();
    return *areas;
}

int CountCells(const LevelGrid& g, int code) {
    int n = 0;
    for (int i = 0; i < GridCells; ++i) n += g.cells[i] == code;
    return n;
}

// "| 1-3 | CODE | hard | 28 | yes | ..." -> moves, keyed by "1-3 hard".
std::map<std::string, int> ReadSolutionTable(std::map<std::string, std::string>& proven) {
    std::map<std::string, int> moves;
    std::ifstream in(ZORVATH_SOURCE_DIR "/data/levels/solutions.md");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| ", 0) != 0 || line.find(" | ") == std::string::npos) continue;
        std::vector<std::string> cols;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '|')) {
            size_t b = cell.find_first_not_of(' '), e = cell.find_last_not_of(' ');
            cols.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
        }
        // cols[0] is the empty text before the first bar.
        if (cols.size() < 7 || cols[1] == "Level" || cols[1].find('-') == std::string::npos) continue;
        if (cols[1].find_first_not_of("0123456789-") != std::string::npos) continue;
        std::string key = cols[1] + " " + cols[3];
        moves[key] = std::atoi(cols[4].c_str());
        proven[key] = cols[5];
    }
    return moves;
}

std::string Key(int area, int level, int difficulty) {
    return std::to_string(area + 1) + "-" + std::to_string(level + 1) + " " + DifficultyNames[difficulty];
}

TEST(ShippedLevels, CompileAndKeepTheirCodesAndGrids) {
    const Areas& a = Shipped();
    for (int area = 0; area < AreaCount; ++area) {
        ASSERT_EQ(a.source[area].levels.size(), size_t(LevelsPerArea));
        for (int level = 0; level < LevelsPerArea; ++level) {
            const SourceLevel& src = a.source[area].levels[level];
            SCOPED_TRACE(Key(area, level, 0));
            // The game's loader gives back exactly what the source says,
            // codes unscrambled and walls re-tiled alike.
            EXPECT_EQ(std::string(a.set[area].codes[level].letters, 5), std::string(src.code.letters, 5));
            for (int i = 0; i < GridCells; ++i)
                ASSERT_EQ(a.set[area].grids[level].cells[i], src.grid.cells[i]) << "cell " << i;
        }
    }
    std::string err;
    EXPECT_TRUE(CheckCodesUnique({&a.source[0], &a.source[1]}, err)) << err;
}

// A wall is drawn as bands along the joins to its neighbouring walls, the
// piece picked from the four side neighbours alone. Where four walls meet in
// a 2x2 block their four corner pieces leave a round pit in the wall top
// that no piece can fill, so no shipped board may have such a block.
TEST(ShippedLevels, NoTwoByTwoBlockOfWalls) {
    const Areas& a = Shipped();
    for (int area = 0; area < AreaCount; ++area) {
        for (int level = 0; level < LevelsPerArea; ++level) {
            const LevelGrid& g = a.set[area].grids[level];
            for (int y = 0; y + 1 < GridHeight; ++y)
                for (int x = 0; x + 1 < GridWidth; ++x)
                    EXPECT_FALSE(IsWallCode(g.at(x, y)) && IsWallCode(g.at(x + 1, y)) &&
                                 IsWallCode(g.at(x, y + 1)) && IsWallCode(g.at(x + 1, y + 1)))
                        << area + 1 << "-" << level + 1 << " "
                        << std::string(a.source[area].levels[level].code.letters, 5)
                        << ": 2x2 block of walls with its top-left cell at column " << x << ", row " << y;
        }
    }
}

// The build's own level files are the same bytes as the sources encode to.
TEST(ShippedLevels, ArchiveLevelFilesMatchTheSources) {
    const Areas& a = Shipped();
    for (int area = 0; area < AreaCount; ++area) {
        std::ifstream in(LevelFilePathIn(area), std::ios::binary);
        ASSERT_TRUE(in.good()) << "no built level file " << LevelFilePathIn(area);
        std::vector<uint8_t> built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(built, EncodeLevelFile(a.source[area])) << "area " << area + 1;
    }
}

// Every level sets up as the game sets it up on each difficulty: one start
// cell for the car, at least one hole, objects and bombs within the lists,
// Normal keeping only the first bomb in row-major order and Hard none, and
// no level already won before the first move.
TEST(ShippedLevels, SetUpOnEveryDifficulty) {
    const Areas& a = Shipped();
    for (int area = 0; area < AreaCount; ++area) {
        for (int level = 0; level < LevelsPerArea; ++level) {
            const LevelGrid& grid = a.set[area].grids[level];
            const int bombs = CountCells(grid, Bomb);
            int firstBomb = -1;
            for (int i = 0; i < GridCells && firstBomb < 0; ++i)
                if (grid.cells[i] == Bomb) firstBomb = i;
            for (int difficulty = Easy; difficulty <= Hard; ++difficulty) {
                SCOPED_TRACE(Key(area, level, difficulty));
                static GameState g;
                g = GameState{};
                g.area = area;
                g.level = level;
                g.difficulty = difficulty;
                ASSERT_TRUE(SetUpLevelFrom(g, grid, false));
                EXPECT_EQ(g.grid.at(g.carX, g.carY), Start);
                EXPECT_EQ(g.startX, g.carX);
                EXPECT_EQ(g.startY, g.carY);
                EXPECT_GE(CountCells(g.grid, Hole), 1);
                EXPECT_GE(g.objetCount, CountCells(g.grid, Hole));
                EXPECT_LE(g.objetCount, MaxLevelObjets);
                EXPECT_EQ(g.objetCount, CountCells(g.grid, Objet) + CountCells(g.grid, ObjetOn));
                const int kept = difficulty == Easy ? bombs : difficulty == Normal ? (bombs > 0) : 0;
                EXPECT_LE(bombs, MaxLevelBombs);
                EXPECT_EQ(g.bombCount, kept);
                EXPECT_EQ(CountCells(g.grid, Bomb), kept);
                if (difficulty == Normal && bombs > 0) {
                    // The restart copy is never mirrored, so it shows which
                    // bomb the set-up kept.
                    EXPECT_EQ(g.restartGrid.cells[firstBomb], Bomb);
                }
            }
        }
    }
}

std::string RunReplayTool(int area, int level, const std::string& demoPath, int& status) {
    std::string cmd = std::string("\"") + ZORVATH_REPLAY_TOOL + "\" \"" + LevelFilePathIn(area) + "\" " +
                      std::to_string(level) + " \"" + demoPath + "\"";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    status = pclose(p);
    return out;
}

// The stored demos of every level, run through the replay tool on the level
// file the build packs, win the level with the moves the solutions table
// gives: one per difficulty, and for Hard one per mirrored board as well
// (recorded with the mirror flags and the moves made on that board).
TEST(ShippedLevels, StoredSolutionsWinThroughTheReplayTool) {
    struct Variant {
        int difficulty;
        const char* suffix;
        int lr, tb;
    };
    const Variant variants[] = {{Easy, "", 0, 0},        {Normal, "", 0, 0},     {Hard, "", 0, 0},
                                {Hard, "_lr", 1, 0},     {Hard, "_tb", 0, 1},    {Hard, "_both", 1, 1}};
    std::map<std::string, std::string> proven;
    std::map<std::string, int> table = ReadSolutionTable(proven);
    for (int area = 0; area < AreaCount; ++area) {
        std::ifstream probe(LevelFilePathIn(area));
        ASSERT_TRUE(probe.good()) << "no built level file " << LevelFilePathIn(area);
        for (int level = 0; level < LevelsPerArea; ++level) {
            for (const Variant& v : variants) {
                const std::string key = Key(area, level, v.difficulty);
                std::string path = DemoPath(area, level, v.difficulty);
                path.insert(path.size() - 4, v.suffix);
                SCOPED_TRACE(path);
                ASSERT_EQ(table.count(key), 1u) << "no row in solutions.md for " << key;
                EXPECT_EQ(proven[key], "yes");
                DemoFileData demo;
                ASSERT_TRUE(ReadDemoFile(path.c_str(), demo));
                EXPECT_EQ(demo.difficulty, v.difficulty);
                EXPECT_EQ(demo.mirroredLeftRight, v.lr);
                EXPECT_EQ(demo.mirroredTopBottom, v.tb);
                int status = 0;
                std::string out = RunReplayTool(area, level, path, status);
                EXPECT_EQ(status, 0) << out;
                EXPECT_NE(out.find("\"won\": true"), std::string::npos) << out;
                EXPECT_NE(out.find("\"moves\": " + std::to_string(table[key]) + ","), std::string::npos)
                    << out << "table: " << table[key];
            }
        }
    }
}

// Hard mirrors the board at random. A demo recorded on a mirrored board holds
// the moves made on that board, so the Hard solution with its left and
// right (and up and down) moves exchanged must win each of the four boards
// in the same number of moves.
TEST(ShippedLevels, HardSolutionsWinEveryMirroredBoard) {
    const Areas& a = Shipped();
    for (int area = 0; area < AreaCount; ++area) {
        for (int level = 0; level < LevelsPerArea; ++level) {
            DemoFileData stored;
            ASSERT_TRUE(ReadDemoFile(DemoPath(area, level, Hard).c_str(), stored));
            ASSERT_EQ(stored.difficulty, Hard);
            ASSERT_EQ(stored.mirroredLeftRight, 0);
            ASSERT_EQ(stored.mirroredTopBottom, 0);
            int plainMoves = -1;
            for (int mirror = 0; mirror < 4; ++mirror) {
                const bool lr = mirror & 1, tb = mirror & 2;
                SCOPED_TRACE(Key(area, level, Hard) + (lr ? " left-right" : "") + (tb ? " top-bottom" : ""));
                DemoFileData demo = stored;
                demo.mirroredLeftRight = lr;
                demo.mirroredTopBottom = tb;
                for (uint8_t& c : demo.codes) {
                    if (lr && (c == 1 || c == 2)) c = c == 1 ? 2 : 1;  // West <-> East
                    if (tb && (c == 3 || c == 4)) c = c == 3 ? 4 : 3;  // North <-> South
                }
                ReplayResult r;
                ASSERT_TRUE(ReplayDemo(a.set[area].grids[level], area, level, demo, 1.0f, r));
                EXPECT_TRUE(r.won);
                if (mirror == 0) plainMoves = r.moves;
                EXPECT_EQ(r.moves, plainMoves);
            }
        }
    }
}

}  // namespace
