// Starting games, setting up levels with the difficulty, restarting,
// advancing levels and areas, ending games.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "game_test_util.h"

namespace {

bool SameGrid(const LevelGrid& a, const LevelGrid& b) { return std::memcmp(a.cells, b.cells, GridCells) == 0; }

const std::vector<std::string> kTwoBombs = {
    "          ",
    "   B      ",
    "  @       ",
    "          ",
    "  B      .",
};

TEST_F(GameTest, DifficultyDecidesTheBombsKept) {
    Play(kTwoBombs, Easy);
    EXPECT_EQ(g_Game.bombCount, 2);
    Play(kTwoBombs, Normal);
    EXPECT_EQ(Cell(3, 1), Bomb);
    EXPECT_EQ(Cell(2, 4), Floor);
    ASSERT_EQ(g_Game.bombCount, 1);
    EXPECT_EQ(g_Game.bombs[0].cellX, 3);
    EXPECT_EQ(g_Game.restartGrid.at(2, 4), Floor) << "the restart copy is taken after the change";
    Play(kTwoBombs, Hard);
    EXPECT_EQ(g_Game.bombCount, 0);
    EXPECT_EQ(CountHoles(g_Game.grid), 1);
}

// A seed whose first two rand() draws have these parities.
unsigned SeedFor(bool leftRight, bool topBottom) {
    for (unsigned s = 1;; ++s) {
        std::srand(s);
        const bool a = std::rand() % 2 == 1;
        const bool b = std::rand() % 2 == 1;
        if (a == leftRight && b == topBottom) return s;
    }
}

TEST_F(GameTest, HardMirrorsAtRandomButNeverTheRestartCopy) {
    const std::vector<std::string> rows = {"@  $  #", "      .", "", "", "", "", "", "", "", "", "", "", "", "", "B"};
    const LevelGrid plain = [&] {
        LevelGrid g = GridFromRows(rows);
        g.at(0, 14) = Floor;  // Hard takes the bomb away
        return g;
    }();
    for (int lr = 0; lr < 2; ++lr) {
        for (int tb = 0; tb < 2; ++tb) {
            std::srand(SeedFor(lr, tb));
            Play(rows, Hard);
            SCOPED_TRACE(testing::Message() << "lr " << lr << " tb " << tb);
            EXPECT_EQ(g_Game.mirroredLeftRight, bool(lr));
            EXPECT_EQ(g_Game.mirroredTopBottom, bool(tb));
            LevelGrid expected = plain;
            if (lr) MirrorGridLeftRight(expected);
            if (tb) MirrorGridTopBottom(expected);
            EXPECT_TRUE(SameGrid(g_Game.grid, expected)) << GridToText(g_Game.grid);
            EXPECT_TRUE(SameGrid(g_Game.restartGrid, plain));
            EXPECT_EQ(g_Game.carX, lr ? 19 : 0) << "the start is found after mirroring";
            EXPECT_EQ(g_Game.carY, tb ? 14 : 0);
        }
    }
    // A restart mirrors the level afresh from the unmirrored copy, never the
    // board as it was mirrored before.
    std::srand(SeedFor(true, false));
    Play(rows, Hard);
    ASSERT_TRUE(g_Game.mirroredLeftRight);
    std::srand(SeedFor(false, true));
    Press(KeyF1);
    EXPECT_FALSE(g_Game.mirroredLeftRight);
    EXPECT_TRUE(g_Game.mirroredTopBottom);
    LevelGrid expected = plain;
    MirrorGridTopBottom(expected);
    EXPECT_TRUE(SameGrid(g_Game.grid, expected)) << GridToText(g_Game.grid);
    EXPECT_TRUE(SameGrid(g_Game.restartGrid, plain));
    EXPECT_EQ(g_Game.carX, 0);
    EXPECT_EQ(g_Game.carY, 14);

    // Not on Hard: no mirroring and both flags cleared.
    g_Game.mirroredLeftRight = true;
    Play(rows, Normal);
    EXPECT_FALSE(g_Game.mirroredLeftRight);
    EXPECT_EQ(g_Game.carX, 0);
}

TEST_F(GameTest, RestartBringsBackWallsAndFixedObjects) {
    Play({"#########",
          "#.$@    #",
          "#   #   #",
          "#   @   #",
          "#      .#",
          "#########"});
    // Two start cells: the later one wins.
    ASSERT_EQ(g_Game.carY, 3);
    g_Game.carX = 3;
    g_Game.carY = 1;
    Step(KeyLeft);
    ASSERT_EQ(Cell(1, 1), ObjetFixed);
    g_Game.grid.at(4, 2) = Floor;  // as if blown away
    AppendDemoCode(DemoWest);
    g_Log.calls.clear();
    Press(KeyF1);
    EXPECT_EQ(Cell(1, 1), Hole);
    EXPECT_EQ(Cell(2, 1), Objet);
    EXPECT_TRUE(IsWallCode(Cell(4, 2)));
    EXPECT_EQ(g_Game.moves, 0);
    EXPECT_EQ(g_Game.carX, 4);
    EXPECT_EQ(g_Game.carY, 3);
    EXPECT_EQ(g_Game.objets[0].active, 1);
    EXPECT_EQ(g_DemoRecording.length, 0);
    EXPECT_EQ(g_UndoHistory.top, -1);
    EXPECT_EQ(g_Log.count("LevelStartMessage"), 1);
    EXPECT_EQ(g_Log.count("BuildHudTexts"), 1) << "the display shows the moves back at 0";
}

TEST_F(GameTest, StartGameSetsUpFromTheOptions) {
    g_TestAreas = {{GridFromRows({"@ $ .", "B B"})}};
    g_Options.Difficulty = Normal;
    g_Options.Help = 1;
    g_Game.explosionTimer = 30;  // left over from an earlier game
    g_Game.playbackDelay = 20;
    g_Game.helpBlockPending = false;
    PushUndo(1, 1, Floor, 0, 0, 0);
    AppendDemoCode(DemoEast);
    CameraPresets[0].yaw = 33;
    SelectCameraPreset(2);
    StartGame(0, 0);
    EXPECT_EQ(g_Log.areasLoaded, std::vector<int>{0});
    EXPECT_EQ(g_Game.difficulty, Normal);
    EXPECT_TRUE(g_Game.helpEnabled);
    EXPECT_TRUE(g_Game.helpBlockPending);
    EXPECT_EQ(g_Game.bombCount, 1);
    EXPECT_EQ(g_Game.explosionTimer, 0);
    EXPECT_EQ(g_Game.playbackDelay, 0);
    EXPECT_EQ(g_UndoHistory.top, -1);
    EXPECT_EQ(g_DemoRecording.length, 0);
    EXPECT_EQ(ActivePreset, 0);
    EXPECT_EQ(CameraPresets[0].yaw, DefaultCameraPreset(0).yaw);
    EXPECT_EQ(g_Log.calls.back(), "LevelStartMessage");
    EXPECT_EQ(g_Log.count("BoardLightsOn"), 1);
    EXPECT_EQ(g_Log.exitStatus, -1);
}

TEST_F(GameTest, UnloadableLevelFileEndsTheProgram) {
    testing::internal::CaptureStderr();
    StartGame(1, 0);  // no area 1 served
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Fichier niveau zip:data.pak,data/level/level2.lvl introuvable\n");
    EXPECT_EQ(g_Log.exitStatus, 0);
    EXPECT_EQ(g_Log.count("LevelStartMessage"), 0);
}

TEST_F(GameTest, OversizedLevelsAreRefusedWhole) {
    std::vector<std::string> rows(GridHeight, std::string(GridWidth, '$'));
    rows[0][0] = '@';
    rows[14][19] = '.';
    g_LevelSet.grids[0] = GridFromRows(rows);
    g_Game.level = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SetUpLevel());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Level 1 of area 1 refused: 298 objects (at most 100)\n");
    EXPECT_EQ(g_Game.objetCount, 0);

    const std::vector<std::string> fiveBombs = {"@BBBBB ."};
    g_LevelSet.grids[0] = GridFromRows(fiveBombs);
    g_Game.difficulty = Easy;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SetUpLevel());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("5 bombs (at most 4)"), std::string::npos);
    g_Game.difficulty = Normal;  // only the first is kept: fine
    EXPECT_TRUE(SetUpLevel());
    EXPECT_EQ(g_Game.bombCount, 1);

    // Through a game start: the game ends as for a missing level file.
    g_TestAreas = {{GridFromRows(rows)}};
    testing::internal::CaptureStderr();
    StartGame(0, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_Log.exitStatus, 0);
}

// Such levels were won at once and wrote 0-move best scores over the real
// ones. A saved game taken in the step that filled the last hole is no such
// level: it loads and is won with its own moves.
TEST_F(GameTest, LevelsWithoutAnEmptyHoleAreRefused) {
    const std::vector<std::vector<std::string>> noHole = {
        {"@  $"},
        {"@ *"},          // every hole already filled
        {"@ X  #", "B"},  // filled for good
    };
    for (const auto& rows : noHole) {
        SCOPED_TRACE(rows[0]);
        g_LevelSet.grids[0] = GridFromRows(rows);
        g_Game.level = 0;
        g_Game.area = 1;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SetUpLevel());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Level 1 of area 2 refused: no hole\n");
        EXPECT_FALSE(SetUpLevelFrom(g_Game, g_LevelSet.grids[0], true));
        EXPECT_TRUE(SetUpSavedLevel(-1, -1));
    }
    g_Game.area = 0;
    g_LevelSet.grids[0] = GridFromRows({"@ $."});
    EXPECT_TRUE(SetUpLevel());

    // Through a game start: the game ends as for a missing level file, and
    // no score is written.
    g_TestAreas = {{GridFromRows({"@  *"})}};
    static int s_scored;
    s_scored = -1;
    g_GameHooks.IsBetterScore = [](int, int, int moves) {
        s_scored = moves;
        return true;
    };
    testing::internal::CaptureStderr();
    StartGame(0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Level 1 of area 1 refused: no hole\n");
    EXPECT_EQ(g_Log.exitStatus, 0);
    EXPECT_EQ(s_scored, -1);
}

TEST_F(GameTest, NextLevelRecordsABestScoreAndMovesOn) {
    g_LevelSet.grids[3] = GridFromRows({"  @ $ ."});
    Play({"@$.  ."}, Easy, 2);
    g_Game.moves = 42;
    static int s_scored;
    s_scored = -1;
    g_GameHooks.IsBetterScore = [](int area, int level, int moves) {
        s_scored = moves;
        return area == 0 && level == 2;
    };
    AppendDemoCode(DemoEast);
    EXPECT_TRUE(NextLevel());
    EXPECT_EQ(s_scored, 42);
    EXPECT_EQ(g_Log.count("NameEntryScreen"), 1);
    EXPECT_EQ(g_Log.count("WriteScoreFile"), 1);
    EXPECT_EQ(g_Game.level, 3);
    EXPECT_EQ(g_Game.carX, 2);
    EXPECT_EQ(g_DemoRecording.length, 0);
    EXPECT_EQ(g_Log.count("BuildHudTexts"), 1);
}

TEST_F(GameTest, TenthLevelLeadsIntoTheNextArea) {
    g_TestAreas = {{}, {GridFromRows({" @$ ."})}};
    Play({"@$.  ."}, Easy, 9);
    EXPECT_TRUE(NextLevel());
    EXPECT_EQ(g_Log.areasLoaded, std::vector<int>{1});
    EXPECT_EQ(g_Game.area, 1);
    EXPECT_EQ(g_Game.level, 0);
    EXPECT_EQ(g_Game.carX, 1);
    // The last area has no next one: nothing changes.
    EXPECT_FALSE(NextArea());
    EXPECT_EQ(g_Game.area, 1);
    EXPECT_EQ(g_Log.areasLoaded.size(), 1u);
}

TEST_F(GameTest, WinningTheLastLevelEndsTheGame) {
    Play({"@$.  "}, Easy, 9);
    g_Game.area = AreaCount - 1;
    g_GameHooks.IsBetterScore = [](int, int, int) { return true; };
    g_Game.heading = 180;
    Frame(Held(KeyRight));
    // The main loop stops calling the controller once the game is over.
    for (int i = 0; i < 20 && g_App.GameActive; ++i) Frame();
    EXPECT_EQ(g_Log.count("GameWonScreen"), 1);
    EXPECT_EQ(g_Log.count("SaveDemoQuestion"), 1);
    EXPECT_EQ(g_Log.count("NameEntryScreen"), 1);
    EXPECT_EQ(g_Log.count("LevelWonMessage"), 0);
    EXPECT_FALSE(g_App.GameActive);
    EXPECT_TRUE(g_App.MenuActive);
    EXPECT_EQ(g_Log.count("MainMenu"), 1);
    EXPECT_EQ(g_Log.calls.back(), "HighScoreScreen");
}

TEST_F(GameTest, DeveloperAreaKeyLoadsTheAreaOnly) {
    g_TestAreas = {{}, {GridFromRows({"@$.$."})}};
    g_App.DeveloperMode = true;
    Play({"@ $ . ."});
    const LevelGrid before = g_Game.grid;
    Press(KeyS);
    EXPECT_EQ(g_Game.area, 1);
    EXPECT_EQ(g_Game.level, 0);
    EXPECT_TRUE(SameGrid(g_Game.grid, before)) << "the level in play is not set up again";
}

TEST_F(GameTest, HelpIsShownOncePerGame) {
    g_Options.Help = 1;
    const LevelGrid level = GridFromRows({"@$$ .", "     ", "    ."});
    g_TestAreas = {{level, level}};
    StartGame(0, 0);
    g_Game.heading = 180;
    Frame(Held(KeyRight));
    EXPECT_EQ(g_Log.help.size(), 1u);
    NextLevel();
    g_Game.heading = 180;
    Frame(Held(KeyRight));
    EXPECT_EQ(g_Log.help.size(), 1u) << "not again in the next level";
    StartGame(0, 0);
    g_Game.heading = 180;
    Frame(Held(KeyRight));
    EXPECT_EQ(g_Log.help.size(), 2u) << "again in a new game";
}

TEST_F(GameTest, SavedGridHidingItsStartUsesTheLevelsOwnStart) {
    // An earlier level left its start at (1, 0).
    Play({" @ .", "    ", "   ."});
    ASSERT_EQ(g_Game.startX, 1);
    // The saved grid: an object stands on the start cell (3, 1).
    g_LevelSet.grids[0] = GridFromRows({"    ", "  $$ .", "      ."});
    ASSERT_TRUE(SetUpSavedLevel(3, 1));
    EXPECT_EQ(g_Game.startX, 3);
    EXPECT_EQ(g_Game.startY, 1);
    g_Game.carX = 3;
    g_Game.carY = 0;
    g_Game.heading = 90;
    Step(KeyDown);  // push the object off the start cell
    EXPECT_EQ(Cell(3, 1), Start);
    EXPECT_EQ(Cell(1, 0), Floor) << "no start written at the old level's place";

    // Without a fallback there is no start cell at all, never a stale one.
    g_LevelSet.grids[0] = GridFromRows({"    ", "  $$ .", "      ."});
    ASSERT_TRUE(SetUpLevel());
    EXPECT_EQ(g_Game.startX, -1);
}

TEST_F(GameTest, DemoPlaybackPlaysOnItsOwnDifficultyAndMirroring) {
    g_TestAreas = {{GridFromRows({"@  $  .", "", "", "", "", "", "", "", "", "", "", "", "", "", "B   ."})}};
    g_Options.Difficulty = Easy;
    g_App.DemoPlayback = true;
    g_GameHooks.ReadDemo = [](int area, int level) {
        g_Game.difficulty = Hard;
        g_Game.mirroredLeftRight = true;
        g_Game.mirroredTopBottom = false;
        ClearDemoRecording();
        AppendDemoCode(DemoWest);
        return area == 0 && level == 0;
    };
    StartGame(0, 0);
    EXPECT_EQ(g_Game.difficulty, Hard);
    EXPECT_TRUE(g_Game.mirroredLeftRight);
    EXPECT_EQ(g_Game.carX, 19) << "mirrored left to right by the demo's flag";
    EXPECT_EQ(g_Game.carY, 0);
    EXPECT_EQ(g_Game.bombCount, 0);
    EXPECT_EQ(g_DemoRecording.length, 1);
    Frames(30);
    EXPECT_FALSE(g_App.DemoPlayback);
    EXPECT_EQ(g_Game.difficulty, Easy) << "the player's own difficulty is back";
    EXPECT_EQ(g_Log.count("HighScoreScreen"), 0);

    // A missing demo: the playback ends on its first frame.
    g_App.DemoPlayback = true;
    g_GameHooks.ReadDemo = [](int, int) { return false; };
    StartGame(0, 0);
    Frame();
    EXPECT_FALSE(g_App.DemoPlayback);
}

}  // namespace

namespace {

// The real level-file path of an area, as a loose file under the working
// directory (it takes precedence over the archive member).
TEST(LevelFileTest, AreaFileIsFoundThroughItsArchivePath) {
    char dirTemplate[] = "/tmp/zorvath_game_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::filesystem::create_directories("data/level");
    {
        // Ten records: five code bytes, then 300 little-endian cells; level
        // k holds a hole at cell k.
        std::FILE* f = std::fopen("data/level/level2.lvl", "wb");
        ASSERT_NE(f, nullptr);
        for (int level = 0; level < LevelsPerArea; ++level) {
            unsigned char code[5] = {0, 0, 0, 0, 0};
            std::fwrite(code, 1, 5, f);
            for (int i = 0; i < GridCells; ++i) {
                const unsigned char cell[2] = {static_cast<unsigned char>(i == level ? Hole : Floor), 0};
                std::fwrite(cell, 1, 2, f);
            }
        }
        std::fclose(f);
    }
    const bool loaded = LoadAreaLevelFile(1);
    const bool missing = LoadAreaLevelFile(0);
    ASSERT_EQ(chdir(old), 0);
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(missing);
    for (int level = 0; level < LevelsPerArea; ++level) EXPECT_EQ(g_LevelSet.grids[level].cells[level], Hole);
}

}  // namespace
