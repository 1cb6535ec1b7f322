// Saved games: the slot files, what loading restores, refused files, and the
// demo that a loaded game carries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/state/app_state.h"
#include "files_support.h"
#include "game/demo.h"
#include "game/demo_file.h"
#include "game/game_state.h"
#include "game/rules.h"
#include "game/savegame.h"
#include "game/undo.h"
#include "game_driver.h"

namespace {

// Car on the start at (1, 1), a bomb at (3, 1), an object at (5, 1) and the
// hole at (7, 1).
const std::vector<std::string> BombBoard = {
    "####################",
    "#S B o .           #",
    "#                  #",
};
// Car at (1, 1), object at (4, 1), hole at (6, 1): four steps east win it.
const std::vector<std::string> OnePushBoard = {
    "####################",
    "#S  o .            #",
    "#                  #",
};
// The start at (3, 1) with an object right of it and the hole at (1, 1).
const std::vector<std::string> StartUnderObjetBoard = {
    "####################",
    "#. So              #",
    "#                  #",
};
// A level whose start lies elsewhere, played before loading.
const std::vector<std::string> ElsewhereBoard = {
    "####################",
    "#                  #",
    "#        S   o .   #",
    "#                  #",
};

// The tests share one course: write a level file, begin a game, play keys, save to a slot, disturb
// the game state, then load and compare. The disturbance matters, because the game lives in
// globals such as g_Game, g_DemoRecording and g_LevelSet, and values left over from before the
// load would otherwise pass for loaded ones.
class SaveGameTest : public ::testing::Test {
protected:
    void SetUp() override { InstallDriverHooks(); }
    ScratchDir dir;
};

// A seed after which the level set-up on Hard draws exactly these mirror
// flags (its first two rand() calls decide them).
unsigned SeedForMirroring(bool leftRight, bool topBottom) {
    // The search advances rand(), so callers must pass the result to srand again right before
    // BeginGame. It has no upper limit and relies on some seed giving the wanted pair.
    for (unsigned s = 1;; ++s) {
        std::srand(s);
        bool lr = std::rand() % 2 == 1;
        bool tb = std::rand() % 2 == 1;
        if (lr == leftRight && tb == topBottom) return s;
    }
}

// Swaps east and west so that one key string plays the same moves on a board and on its left-right
// mirror image. North and south stay as they are.
Direction Mirrored(Direction d, bool leftRight) {
    if (!leftRight) return d;
    return d == East ? West : d == West ? East : d;
}

// 'N', 'S', 'E', 'W' steps, 'U' the undo key, 'R' the restart key.
void Play(const std::string& keys, bool mirrorLeftRight = false) {
    // Letters without a case are skipped silently, so a typing mistake in a key string shows up as
    // a wrong position or move count.
    for (char k : keys) {
        switch (k) {
            case 'N': Step(North); break;
            case 'S': Step(South); break;
            case 'E': Step(Mirrored(East, mirrorLeftRight)); break;
            case 'W': Step(Mirrored(West, mirrorLeftRight)); break;
            case 'U': PressKey(KeySpace); break;
            case 'R': PressKey(KeyF1); break;
        }
    }
}

// Loading takes two calls: ReadSavedGame checks the file and fills the game state, StartLoadedGame
// then sets the game going. After a refused file the second must not run, as the current game is
// still the old one.
bool LoadSlot(int slot) {
    if (!ReadSavedGame(slot)) return false;
    StartLoadedGame();
    return true;
}

TEST(SaveSlotName, IsTwoDigitsInTheSaveFolder) {
    EXPECT_EQ(SaveSlotFileName(0), "save/save00.qmb");
    EXPECT_EQ(SaveSlotFileName(3), "save/save03.qmb");
    EXPECT_EQ(SaveSlotFileName(9), "save/save09.qmb");
}

// Checks the file byte by byte first and the loaded state second, so that a mistake made alike in
// writing and reading can't cancel itself out.
TEST_F(SaveGameTest, ASaveHoldsTheGameAsItStandsAndLoadingBringsItBack) {
    WriteLevelFile("data/level/level1.lvl", {BoardFromText(BombBoard)});
    BeginGame(0, 0, Easy);
    // The car goes from (1, 1) over (2, 1) to the bomb at (3, 1) and then down to (3, 2), which
    // gives 3 moves.
    Play("EES");  // the bomb is taken on the way
    ASSERT_EQ(g_Game.carriedBomb, Bomb);
    const LevelGrid savedGrid = g_Game.grid;
    ASSERT_TRUE(WriteSavedGame(0));

    std::vector<uint8_t> f = ReadAll("save/save00.qmb");
    // 32 bytes of fields, 300 cells and the 4-byte recording length make 336. One byte for each of
    // the 3 recorded codes and two 4-byte mirror flags follow.
    ASSERT_EQ(f.size(), 336u + 3 + 8);
    EXPECT_EQ(GetLe32(f, 0), 0);
    EXPECT_EQ(GetLe32(f, 4), 0);
    EXPECT_EQ(GetLe32(f, 8), Easy);
    EXPECT_EQ(GetLe32(f, 12), 3);    // moves
    EXPECT_EQ(GetLe32(f, 16), Bomb);
    EXPECT_EQ(GetLe32(f, 20), 3);    // car x
    EXPECT_EQ(GetLe32(f, 24), 2);    // car y
    float heading;
    int32_t bits = GetLe32(f, 28);
    // The heading is stored as the bit pattern of a float, so the bits are copied and not
    // converted as a number.
    std::memcpy(&heading, &bits, 4);
    EXPECT_EQ(heading, 90.0f);
    EXPECT_EQ(std::memcmp(&f[32], savedGrid.cells, 300), 0);
    EXPECT_EQ(GetLe32(f, 332), 3);
    // East is recorded as 2 and south as 4, so the keys EES become 2, 2, 4.
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 336, f.begin() + 339), (std::vector<uint8_t>{2, 2, 4}));

    ListSaveSlots();
    EXPECT_EQ(g_SaveSlots[0].slot, 0);
    EXPECT_EQ(g_SaveSlots[0].area, 0);
    EXPECT_EQ(g_SaveSlots[0].level, 0);
    EXPECT_EQ(g_SaveSlots[0].difficulty, Easy);
    for (int s = 1; s < SaveSlotCount; ++s) EXPECT_EQ(g_SaveSlots[s].slot, -1) << s;

    // North to (3, 1), then east twice: the second step pushes the object from x 5 to 6. The board
    // now differs from the saved one, so the grid comparison after loading can fail.
    Play("NEE");  // play on, then go back to the save
    ASSERT_TRUE(LoadSlot(0));
    EXPECT_EQ(g_Game.carX, 3);
    EXPECT_EQ(g_Game.carY, 2);
    // The car's position is also held as floats, which must agree with its cell after loading.
    EXPECT_EQ(g_Game.carPosX, 3.0f);
    EXPECT_EQ(g_Game.carPosY, 2.0f);
    EXPECT_EQ(g_Game.heading, 90.0f);
    EXPECT_EQ(g_Game.carriedBomb, Bomb);
    EXPECT_EQ(g_Game.moves, 3);
    EXPECT_EQ(g_Game.difficulty, Easy);
    EXPECT_EQ(GridText(g_Game.grid), GridText(savedGrid));
    // The recording comes back as well, so a demo written later can start at the beginning of the
    // level and not at the save.
    EXPECT_EQ(g_DemoRecording.length, 3);
    EXPECT_TRUE(g_App.GameActive);
    EXPECT_FALSE(g_App.MenuActive);

    // Nothing to undo after loading.
    Play("U");
    EXPECT_EQ(g_Game.moves, 3);
    EXPECT_EQ(GridText(g_Game.grid), GridText(savedGrid));

    // A restart goes back to the loaded board, not to the level's start.
    Play("ER");
    EXPECT_EQ(GridText(g_Game.grid), GridText(savedGrid));
    EXPECT_EQ(g_Game.moves, 0);
}

TEST_F(SaveGameTest, LoadingContinuesWithTheSavedAreasLevels) {
    WriteLevelFile("data/level/level1.lvl", {BoardFromText(OnePushBoard)}, "AAAAA");
    WriteLevelFile("data/level/level2.lvl", {BoardFromText(OnePushBoard)}, "BBBBB");
    BeginGame(1, 3, Normal);
    Play("E");
    ASSERT_TRUE(WriteSavedGame(4));
    // Starting a game in area 0 replaces the level set in memory, so the load has to fetch the
    // file of area 1 again.
    BeginGame(0, 0, Easy);
    ASSERT_EQ(std::string(g_LevelSet.codes[3].letters, 5), "AAAAA");

    ASSERT_TRUE(LoadSlot(4));
    EXPECT_EQ(g_Game.area, 1);
    EXPECT_EQ(g_Game.level, 3);
    EXPECT_EQ(g_Game.difficulty, Normal);
    // The level code tells the two files apart, since their boards are the same. Its five letters
    // are compared with an explicit length, so no terminator is needed.
    EXPECT_EQ(std::string(g_LevelSet.codes[3].letters, 5), "BBBBB");
}

// Each bad file is the valid one with a single thing changed, so a refusal can be put down to that
// change. Many of the values lie just past a limit, such as level 10 or length 64001.
TEST_F(SaveGameTest, InvalidFilesAreListedEmptyAndNotLoaded) {
    WriteLevelFile("data/level/level1.lvl", {BoardFromText(OnePushBoard)});
    SavedGameFile good;
    good.level = 2;
    good.carX = good.carY = 1;
    good.grid = BoardFromText(OnePushBoard);
    good.codes = {2, 2};
    const std::vector<uint8_t> valid = EncodeSavedGame(good);

    auto with = [&](size_t at, int32_t v) {
        std::vector<uint8_t> f = valid;
        PutLe32(f, at, v);
        return f;
    };
    auto withCells = [&](CellCode code, int count) {
        std::vector<uint8_t> f = valid;
        // The cells begin at byte 32 and cell 21 is (1, 1). The run covers the board's own object
        // at cell 24, so 101 written objects are 101 in total and not 102.
        for (int i = 0; i < count; ++i) f[32 + 21 + i] = code;  // from row 1 on
        return f;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const float nan = std::nanf("");
    int32_t nanBits;
    // The helper that patches a field takes an integer, so the NaN is passed as its bit pattern.
    std::memcpy(&nanBits, &nan, 4);
    std::vector<Case> cases = {
        {"fields cut short", std::vector<uint8_t>(valid.begin(), valid.begin() + 335)},
        {"codes cut short", std::vector<uint8_t>(valid.begin(), valid.begin() + 337)},
        {"level 10", with(4, 10)},
        {"level -1", with(4, -1)},
        {"area 2", with(0, 2)},
        {"difficulty 3", with(8, 3)},
        {"moves -1", with(12, -1)},
        {"moves INT_MAX", with(12, INT32_MAX)},
        {"moves beyond what play reaches", with(12, MaxSavedMoves + 1)},
        {"carried bomb 4", with(16, 4)},
        {"car off the board", with(20, 20)},
        {"car above the board", with(24, -1)},
        {"heading not a number", with(28, nanBits)},
        {"length -1", with(332, -1)},
        {"length over 64000", with(332, 64001)},
        {"101 objects", withCells(Objet, 101)},
        {"5 bombs", withCells(Bomb, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll("save/save05.qmb", c.bytes);
        ListSaveSlots();
        EXPECT_EQ(g_SaveSlots[5].slot, -1);
        // Marker values that no file here holds: if they survive, the refused read has changed
        // neither the game nor the recording.
        g_Game.moves = 777;
        g_DemoRecording.length = 9;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadSavedGame(5));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Couldn't load game save/save05.qmb\n");
        EXPECT_EQ(g_Game.moves, 777);
        EXPECT_EQ(g_DemoRecording.length, 9);
    }
    // The untouched file is a saved game, and so is one at the largest count.
    WriteAll("save/save05.qmb", valid);
    ListSaveSlots();
    EXPECT_EQ(g_SaveSlots[5].slot, 5);
    EXPECT_EQ(g_SaveSlots[5].level, 2);
    WriteAll("save/save05.qmb", with(12, MaxSavedMoves));
    // The move count is in g_Game as soon as the file is read, before StartLoadedGame.
    ASSERT_TRUE(ReadSavedGame(5));
    EXPECT_EQ(g_Game.moves, MaxSavedMoves);
}

TEST_F(SaveGameTest, TheMirrorFlagsFollowTheRecordingAndAFileWithoutThemLoadsUnmirrored) {
    SavedGameFile s;
    s.difficulty = Hard;
    s.codes = {1, 3};
    s.mirroredLeftRight = true;
    std::vector<uint8_t> f = EncodeSavedGame(s);
    // With two codes the recording ends at byte 338, where the left-right flag starts; the
    // top-bottom flag follows at 342.
    ASSERT_EQ(f.size(), 336u + 2 + 8);
    EXPECT_EQ(GetLe32(f, 338), 1);
    EXPECT_EQ(GetLe32(f, 342), 0);

    struct Case {
        const char* what;
        size_t keep;
        bool hasFlags;
    } cases[] = {{"whole file", f.size(), true}, {"no trailer", 338, false}, {"half a trailer", 342, false}};
    // Cut at 342, the file still holds a left-right flag of 1. It must be ignored all the same:
    // the flags count as a pair or not at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedGameFile back;
        ASSERT_TRUE(DecodeSavedGame(f.data(), c.keep, back));
        EXPECT_EQ(back.hasMirrorFlags, c.hasFlags);
        EXPECT_EQ(back.mirroredLeftRight, c.hasFlags);
        EXPECT_EQ(back.codes, s.codes);
    }
}

TEST_F(SaveGameTest, AGameSavedOnHardKeepsItsMirroringAndItsDemoReplaysMirrored) {
    WriteLevelFile("data/level/level1.lvl", {BoardFromText(OnePushBoard), BoardFromText(ElsewhereBoard)});
    // BeginGame draws the mirror flags from rand() on Hard, so nothing may call rand() between the
    // seeding and the start.
    std::srand(SeedForMirroring(true, false));
    BeginGame(0, 0, Hard);
    ASSERT_TRUE(g_Game.mirroredLeftRight);
    ASSERT_FALSE(g_Game.mirroredTopBottom);
    // Mirroring turns x into 19 - x: the car starts at 18, the object at 15 and the hole at 13.
    // Three steps west bring the car to 15 and the object to 14.
    Play("EEE", true);
    ASSERT_TRUE(WriteSavedGame(2));
    const LevelGrid savedGrid = g_Game.grid;

    // An unmirrored game on another level overwrites the flags, so the ones checked below must
    // come from the file.
    BeginGame(0, 1, Easy);
    Play("E");
    ASSERT_TRUE(LoadSlot(2));
    EXPECT_TRUE(g_Game.mirroredLeftRight);
    EXPECT_FALSE(g_Game.mirroredTopBottom);
    EXPECT_EQ(g_Game.difficulty, Hard);
    EXPECT_EQ(GridText(g_Game.grid), GridText(savedGrid));

    Play("E", true);  // fills the hole
    ASSERT_EQ(g_DriverLog.demoWrites, std::vector<bool>{true});
    ASSERT_TRUE(PlayDemo(0, 0));
    // The unmirrored win ends at x 5, and 19 - 5 is 14. The 4 moves show that the playback
    // includes the 3 steps made before the save.
    EXPECT_EQ(g_Game.carX, 14);
    EXPECT_EQ(g_Game.moves, 4);
    EXPECT_EQ(CountHoles(g_Game.grid), 0);
}

// In the refused case the game wins because the undo does nothing after loading. The playback
// would take the push back to car 3 and object 4, and the last step would bring the car just to 4,
// with the hole at 6 still open.
TEST_F(SaveGameTest, ADemoIsOnlyWrittenWhenItReplaysTheLoadedGame) {
    WriteLevelFile("data/level/level1.lvl", {BoardFromText(OnePushBoard)});
    struct Case {
        const char* beforeSave;
        const char* afterLoad;
        bool written;
    } cases[] = {
        {"EEE", "E", true},
        // The undo finds nothing after loading, but the playback, whose
        // history still holds the push, would take the push back.
        {"EEE", "UE", false},
        // Undoing a change made after loading is the same in both.
        {"EE", "EUEE", true},
        // Nothing to undo in either: the history was empty at the save.
        {"EEEU", "UEE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.beforeSave) + " | " + c.afterLoad);
        // The demo of the case before must go, or the check for the file would find the old one.
        std::remove("demo/demo_1_1.dem");
        g_DriverLog.demoWrites.clear();
        BeginGame(0, 0, Easy);
        Play(c.beforeSave);
        ASSERT_TRUE(WriteSavedGame(1));
        const int movesAtSave = g_Game.moves;
        ASSERT_TRUE(LoadSlot(1));
        // For EEEU the undo has raised the count, so this also shows that loading keeps a count
        // that differs from the number of steps.
        ASSERT_EQ(g_Game.moves, movesAtSave);
        // The winning step is what writes or refuses the demo, so the capture has to surround the
        // play after loading.
        testing::internal::CaptureStderr();
        Play(c.afterLoad);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(g_DriverLog.demoWrites, std::vector<bool>{c.written});
        EXPECT_EQ(Exists("demo/demo_1_1.dem"), c.written);
        if (c.written) {
            // Playing the written file to the end proves that it replays the game, which its mere
            // existence would not.
            ASSERT_TRUE(PlayDemo(0, 0));
            EXPECT_EQ(CountHoles(g_Game.grid), 0);
        } else {
            EXPECT_EQ(err, "Demo demo/demo_1_1.dem not saved: it would not replay this game\n");
        }
    }
}

// With the object on it, the start cell reads as Objet in the saved grid, so the board alone can't
// tell where the start is. Loading must restore startX and startY by other means, or pushing the
// object off would leave no start behind.
TEST_F(SaveGameTest, AnObjectOnTheStartCellGivesTheStartBackWhenPushedOff) {
    WriteLevelFile("data/level/level1.lvl",
                   {BoardFromText(StartUnderObjetBoard), BoardFromText(ElsewhereBoard)});
    struct Case {
        int difficulty;
        bool mirrored;
    } cases[] = {{Easy, false}, {Hard, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        if (c.mirrored) std::srand(SeedForMirroring(true, false));
        BeginGame(0, 0, c.difficulty);
        ASSERT_EQ(g_Game.mirroredLeftRight, c.mirrored);
        // The start at x 3 lies at 19 - 3 = 16 on the mirrored board.
        const int startX = c.mirrored ? 16 : 3;
        // South, east twice and north bring the car from (3, 1) round to (5, 1). The step west
        // then pushes the object from x 4 to 3.
        Play("SEENW", c.mirrored);  // around the object, then onto the start
        ASSERT_EQ(g_Game.grid.at(startX, 1), Objet);
        ASSERT_TRUE(WriteSavedGame(6));

        // Another level with its start elsewhere leaves its start cell in
        // the game state.
        BeginGame(0, 1, Easy);
        ASSERT_EQ(g_Game.startX, 9);
        ASSERT_TRUE(LoadSlot(6));
        EXPECT_EQ(g_Game.startX, startX);
        EXPECT_EQ(g_Game.startY, 1);
        Play("W", c.mirrored);
        EXPECT_EQ(g_Game.grid.at(startX, 1), Start);
        // The driver log isn't cleared between the cases, so the win is counted as a difference.
        const int wonBefore = g_DriverLog.demoQuestions;
        Play("W", c.mirrored);  // into the hole: won
        EXPECT_EQ(g_DriverLog.demoQuestions, wonBefore + 1);
        EXPECT_EQ(g_DriverLog.demoWrites.back(), true);
    }
}

TEST_F(SaveGameTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    WriteLevelFile("data/level/level1.lvl", {BoardFromText(OnePushBoard)});
    BeginGame(0, 0, Easy);
    ASSERT_TRUE(WriteSavedGame(0));
    std::vector<uint8_t> before = ReadAll("save/save00.qmb");
    // These steps change the state, so a file that still equals the old bytes was really left
    // alone.
    Play("EE");
    testing::internal::CaptureStderr();
    bool ok;
    {
        // The limit is below the 336 bytes that a save needs at the least, so the write breaks off
        // midway. The block ends the limit before the file is read back.
        FileSizeLimit full(100);
        ok = WriteSavedGame(0);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Couldn't save game save/save00.qmb\n");
    EXPECT_EQ(ReadAll("save/save00.qmb"), before);
    // The size limit is gone by now, so this refusal is due to the slot number.
    EXPECT_FALSE(WriteSavedGame(10));
}

}  // namespace
