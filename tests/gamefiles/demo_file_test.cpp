// Demo files: names, the file layout, rejected files, and playback of a
// written demo through the game's own start.
#include <gtest/gtest.h>

#include "game/state/app_state.h"
#include "files_support.h"
#include "game/controller.h"
#include "game/demo.h"
#include "game/demo_file.h"
#include "game/game_state.h"
#include "game/replay.h"
#include "game/rules.h"
#include "game/savegame.h"
#include "game_driver.h"

namespace {

// Car on the start at (1, 1), an object at (4, 1), the hole at (6, 1):
// four steps east win it.
const std::vector<std::string> OnePushBoard = {
    "####################",
    "#S  o .            #",
    "#                  #",
};

// The tests use relative paths, and dir has already moved the process into a scratch directory
// when SetUp writes there. The single board is repeated for each level of the first area.
class DemoFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallDriverHooks();
        WriteLevelFile("data/level/level1.lvl", {BoardFromText(OnePushBoard)});
    }
    ScratchDir dir;
};

// Builds the file by hand instead of through EncodeDemoFile, so that headers the encoder has no
// reason to produce can be tested. The header is six little-endian 32-bit numbers, 24 bytes in
// all; area and level at offsets 0 and 4 stay 0. The length is written as given and need not match
// the number of codes.
std::vector<uint8_t> DemoBytes(int32_t difficulty, int32_t lr, int32_t tb, int32_t length,
                               const std::vector<uint8_t>& codes) {
    std::vector<uint8_t> f(24);
    PutLe32(f, 8, difficulty);
    PutLe32(f, 12, lr);
    PutLe32(f, 16, tb);
    PutLe32(f, 20, length);
    f.insert(f.end(), codes.begin(), codes.end());
    return f;
}

TEST(DemoFileName, CountsAreaAndLevelFromOne) {
    EXPECT_EQ(DemoFileName(0, 0), "demo/demo_1_1.dem");
    EXPECT_EQ(DemoFileName(0, 4), "demo/demo_1_5.dem");
    // Zero-based area 1 and level 9 become 2 and 10, without padding.
    EXPECT_EQ(DemoFileName(1, 9), "demo/demo_2_10.dem");
}

TEST_F(DemoFileTest, AWonLevelWritesItsDemoWhichReplaysToTheSameEnd) {
    BeginGame(0, 0, Easy);
    // Two steps bring the car from x = 1 to 3, and the next two push the object from 4 to 6, which
    // leaves the car at 5. That fills the only hole and wins the level.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Step(East));
    // The driver's answer to the save-demo question writes the file during the last step. Exactly
    // one true means the question led to one write and that it succeeded.
    ASSERT_EQ(g_DriverLog.demoWrites, std::vector<bool>{true});

    std::vector<uint8_t> f = ReadAll("demo/demo_1_1.dem");
    ASSERT_EQ(f.size(), 28u);
    EXPECT_EQ(GetLe32(f, 0), 0);   // area
    EXPECT_EQ(GetLe32(f, 4), 0);   // level
    EXPECT_EQ(GetLe32(f, 8), Easy);
    EXPECT_EQ(GetLe32(f, 12), 0);
    EXPECT_EQ(GetLe32(f, 16), 0);
    EXPECT_EQ(GetLe32(f, 20), 4);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 24, f.end()), (std::vector<uint8_t>{2, 2, 2, 2}));

    ASSERT_TRUE(PlayDemo(0, 0));
    EXPECT_EQ(g_Game.carX, 5);
    EXPECT_EQ(g_Game.moves, 4);
    EXPECT_EQ(CountHoles(g_Game.grid), 0);
    // Playback does not handle the win, so the object is still ObjetOn here and not ObjetFixed.
    EXPECT_EQ(g_Game.grid.at(6, 1), ObjetOn);
}

TEST_F(DemoFileTest, AMirroredHardDemoReplaysMirroredAndGivesThePlayerDifficultyBack) {
    // Recorded on Hard with the board mirrored left to right: the car starts
    // at (18, 1) and the object lies west of it.
    WriteAll("demo/demo_1_1.dem", DemoBytes(Hard, 1, 0, 4, {1, 1, 1, 1}));
    // Mirroring maps x to 19 - x: the car goes from 1 to 18, the object from 4 to 15 and the hole
    // from 6 to 13. Four steps west then end with the car at 14. The game is begun on Normal so
    // that the Hard from the file has a different value to give way to afterwards.
    BeginGame(0, 0, Normal);  // the player's own difficulty
    ASSERT_TRUE(PlayDemo(0, 0));
    EXPECT_EQ(g_Game.carX, 14);
    EXPECT_EQ(g_Game.grid.at(13, 1), ObjetOn);
    EXPECT_EQ(CountHoles(g_Game.grid), 0);
    EXPECT_EQ(g_Game.difficulty, Normal);
}

TEST_F(DemoFileTest, CodesOutsideOneToSixAreSkippedOnPlayback) {
    // The length of 8 counts the skipped codes as well. Only the four 2s act, which is just enough
    // to win the board.
    WriteAll("demo/demo_1_1.dem", DemoBytes(Easy, 0, 0, 8, {0, 2, 7, 2, 255, 2, 2, 9}));
    ASSERT_TRUE(PlayDemo(0, 0));
    EXPECT_EQ(g_Game.moves, 4);
    EXPECT_EQ(CountHoles(g_Game.grid), 0);
}

TEST_F(DemoFileTest, InvalidFilesAreRefusedAndLeaveTheRecordingEmpty) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> full(64000, 2);
    // Some cases sit right at a boundary: 23 bytes is one short of the header, and the cut-short
    // codes declare five but carry four.
    std::vector<Case> cases = {
        {"empty file", {}},
        {"header cut short", std::vector<uint8_t>(23, 0)},
        {"negative length", DemoBytes(Easy, 0, 0, -1, {2})},
        {"length over 64000", DemoBytes(Easy, 0, 0, 64001, full)},
        {"codes cut short", DemoBytes(Easy, 0, 0, 5, {2, 2, 2, 2})},
        {"difficulty 3", DemoBytes(3, 0, 0, 1, {2})},
        {"mirror flag 2", DemoBytes(Hard, 2, 0, 1, {2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll("demo/demo_1_1.dem", c.bytes);
        // Both values are set anew for each case so that a refusal shows its effect: the length
        // must drop from 3 to 0, while Normal must survive even when the header names another
        // difficulty.
        g_Game.difficulty = Normal;
        g_DemoRecording.length = 3;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadDemo(0, 0));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Couldn't load demo demo/demo_1_1.dem\n");
        EXPECT_EQ(g_DemoRecording.length, 0);
        EXPECT_EQ(g_Game.difficulty, Normal);
    }
}

// 64000 is the longest accepted length, so the last code sits at index 63999. The header still
// says area 0 and level 0 although the file is read as area 1, level 2, so the file name decides
// which demo is read.
TEST_F(DemoFileTest, AFullLengthDemoIsReadAndLongerFilesStopAfterTheCodes) {
    std::vector<uint8_t> codes(64000, 3);
    std::vector<uint8_t> f = DemoBytes(Normal, 0, 1, 64000, codes);
    f.push_back(4);  // not part of the demo
    WriteAll("demo/demo_2_3.dem", f);
    ASSERT_TRUE(ReadDemo(1, 2));
    EXPECT_EQ(g_DemoRecording.length, 64000);
    EXPECT_EQ(g_DemoRecording.codes[63999], 3);
    EXPECT_EQ(g_DemoRecording.position, 0);
    EXPECT_EQ(g_Game.difficulty, Normal);
    EXPECT_FALSE(g_Game.mirroredLeftRight);
    EXPECT_TRUE(g_Game.mirroredTopBottom);
}

TEST_F(DemoFileTest, AMissingDemoEndsThePlaybackAtOnce) {
    testing::internal::CaptureStderr();
    // True from PlayDemo means only that playback is no longer running, not that a demo was found.
    // The zero move count below shows that nothing was played.
    ASSERT_TRUE(PlayDemo(0, 3));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Couldn't load demo demo/demo_1_4.dem\n"),
              std::string::npos);
    EXPECT_EQ(g_Game.moves, 0);
}

TEST_F(DemoFileTest, AFailedWriteKeepsTheOldDemoAndSaysSo) {
    WriteAll("demo/demo_1_1.dem", DemoBytes(Easy, 0, 0, 1, {2}));
    std::vector<uint8_t> before = ReadAll("demo/demo_1_1.dem");
    BeginGame(0, 0, Easy);
    // Forty rounds of two steps give 80 codes, and with the 24-byte header the file needs 104
    // bytes, just over the limit of 100 set below. Moving between (1, 1) and (1, 2) touches no
    // object, so the level is not won and no demo is written early.
    for (int i = 0; i < 40; ++i) {  // a recording longer than the disk has room for
        ASSERT_TRUE(Step(South));
        ASSERT_TRUE(Step(North));
    }
    testing::internal::CaptureStderr();
    bool ok;
    {
        // The limit holds for the whole process, so it lives in its own block and is lifted before
        // the checks run. The captured error text also goes to a file, but it is short enough to
        // fit.
        FileSizeLimit full(100);
        ok = WriteDemo(0, 0);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Couldn't save demo demo/demo_1_1.dem\n");
    EXPECT_EQ(ReadAll("demo/demo_1_1.dem"), before);
}

// In the first case the steps down and up are dropped by the restart, leaving four codes. In the
// second, the undo with nothing to undo is still recorded as code 5, and playing it back changes
// neither the move count nor the outcome.
TEST_F(DemoFileTest, TheRecordingStartsAfterARestartAndKeepsUndosWithNothingToUndo) {
    struct Case {
        const char* what;
        std::vector<int> keys;  // arrow keys held for one step, or a key released
        std::vector<uint8_t> codes;
    } cases[] = {
        {"restart", {KeyDown, KeyUp, KeyF1, KeyRight, KeyRight, KeyRight, KeyRight}, {2, 2, 2, 2}},
        {"empty undo", {KeySpace, KeyRight, KeyRight, KeyRight, KeyRight}, {5, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log outlives a case, and the check below expects exactly one write.
        g_DriverLog.demoWrites.clear();
        BeginGame(0, 0, Easy);
        for (int key : c.keys) {
            if (key == KeyF1 || key == KeySpace) PressKey(key);
            else Step(key == KeyDown ? South : key == KeyUp ? North : East);
        }
        ASSERT_EQ(g_DriverLog.demoWrites, std::vector<bool>{true});
        std::vector<uint8_t> f = ReadAll("demo/demo_1_1.dem");
        ASSERT_GE(f.size(), 24u);
        EXPECT_EQ(std::vector<uint8_t>(f.begin() + 24, f.end()), c.codes);
        ASSERT_TRUE(PlayDemo(0, 0));
        EXPECT_EQ(g_Game.moves, 4);
        EXPECT_EQ(CountHoles(g_Game.grid), 0);
    }
}

// The developer key B hands the car a bomb without a code: such a recording
// does not replay what was played and is not written.
TEST_F(DemoFileTest, ARecordingThatWouldReplayDifferentlyIsNotWritten) {
    BeginGame(0, 0, Easy);
    Step(East);
    // Developer mode is on for this one key only, so the bomb is the sole difference between the
    // recording and the game.
    g_App.DeveloperMode = true;
    PressKey(KeyB);
    g_App.DeveloperMode = false;
    ASSERT_EQ(g_Game.carriedBomb, Bomb);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteDemo(0, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Demo demo/demo_1_1.dem not saved: it would not replay this game\n");
    EXPECT_FALSE(Exists("demo/demo_1_1.dem"));
}

// An object fixed in its hole can never be pushed out again: a recording
// that leaves it unfixed does not replay that board, even though both have
// the object in the hole.
TEST_F(DemoFileTest, AFixedObjectDiffersFromOneStillInItsHole) {
    WriteLevelFile("data/level/level1.lvl", {BoardFromText({
                                                 "####################",
                                                 "#S  o .            #",
                                                 "#         .        #",
                                             })});
    BeginGame(0, 0, Easy);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Step(East));
    ASSERT_EQ(g_Game.grid.at(6, 1), ObjetOn);  // the other hole keeps the level running
    // The recording matches before the cell is changed by hand, so the refusal afterwards can only
    // come from that one cell.
    EXPECT_TRUE(RecordingReplaysLiveGame());
    g_Game.grid.at(6, 1) = ObjetFixed;
    EXPECT_FALSE(RecordingReplaysLiveGame());
}

// A round trip shows only that the two functions agree with each other; the byte offsets
// themselves are checked by the test that reads back a won level's file. The codes cover the whole
// playable range from 1 to 6.
TEST(DemoFileFormat, EncodeAndDecodeAgree) {
    DemoFileData d;
    d.area = 1;
    d.level = 7;
    d.difficulty = Hard;
    d.mirroredLeftRight = 1;
    d.mirroredTopBottom = 1;
    d.codes = {1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> bytes = EncodeDemoFile(d);
    DemoFileData back;
    ASSERT_TRUE(DecodeDemoFile(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.area, 1);
    EXPECT_EQ(back.level, 7);
    EXPECT_EQ(back.difficulty, Hard);
    EXPECT_EQ(back.mirroredLeftRight, 1);
    EXPECT_EQ(back.mirroredTopBottom, 1);
    EXPECT_EQ(back.codes, d.codes);
}

}  // namespace
