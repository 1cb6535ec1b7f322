// Taking bombs, setting them off, the re-shaped walls and the undo of it.
#include <cmath>
#include <cstring>

#include "game_test_util.h"

namespace {

// Compares the raw cell codes, so a wall that came back with another shape counts as a difference.
// GridToText would hide that, as it writes every wall as '#'.
bool SameGrid(const LevelGrid& a, const LevelGrid& b) { return std::memcmp(a.cells, b.cells, GridCells) == 0; }

// The car stands at (5,5), with walls to the North at (5,4) and to the East at (6,5). The wall at
// (6,4) touches both of them, so it is re-shaped once for each, which gives the second of its two
// undo records.
TEST_F(GameTest, BombDestroysNorthAndEastAndOneUndoPutsAllBack) {
    Play({"           ",
          "           ",
          "           ",
          "     #     ",
          "    ###    ",
          "     @##   ",
          "      #    ",
          "          .",
          "           "});
    g_Game.carriedBomb = Bomb;
    const LevelGrid before = g_Game.grid;
    Press(KeyReturn);
    EXPECT_EQ(Cell(5, 4), Floor);
    EXPECT_EQ(Cell(6, 5), Floor);
    // Every neighbour left standing is re-shaped from what now surrounds it:
    // all of them are alone now.
    for (auto [x, y] : {std::pair{5, 3}, {4, 4}, {6, 4}, {7, 5}, {6, 6}}) EXPECT_EQ(Cell(x, y), 20) << x << "," << y;
    // One sound belongs to the bomb and one to each destroyed wall: 1 + 2 here, 1 + 3 for three
    // walls, and 1 alone when nothing is destroyed.
    EXPECT_EQ(g_Log.soundCount(SoundExplosion), 3);
    EXPECT_EQ(g_Game.carriedBomb, 0);
    EXPECT_FLOAT_EQ(g_Game.explosionTimer, 60);
    ASSERT_EQ(g_Game.explosionCount, 2);
    EXPECT_EQ(g_Game.explosions[0].cellY, 4);
    EXPECT_EQ(g_Game.explosions[1].cellX, 6);
    ASSERT_EQ(g_DemoRecording.length, 1);
    EXPECT_EQ(g_DemoRecording.codes[0], DemoBomb);
    // One group: two destroyed walls and six re-shapings (NE twice).
    ASSERT_EQ(g_UndoHistory.top, 8);
    // The numbers run on from 1 within a group. They tie the eight records together, so one undo
    // key takes them all back.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g_UndoHistory.records[i].group, i + 1);
    // The first record holds the bomb as it was before the blast, and this is what lets the undo
    // hand it back to the car.
    EXPECT_EQ(g_UndoHistory.records[0].carriedBomb, Bomb);

    // With the log emptied, the count below covers the undo alone: the shadows are baked once for
    // the whole group, not once for each of its eight records.
    g_Log.calls.clear();
    Press(KeySpace);
    EXPECT_TRUE(SameGrid(g_Game.grid, before)) << GridToText(g_Game.grid);
    EXPECT_EQ(g_Game.carriedBomb, Bomb);
    EXPECT_EQ(g_Log.count("BakeShadows"), 1);
    EXPECT_EQ(g_UndoHistory.top, 0);
}

TEST_F(GameTest, ThreeWallsGoInOneBlast) {
    Play({"     ",
          "  #  ",
          " #@# ",
          "     ",
          "    ."});
    g_Game.carriedBomb = Bomb;
    Press(KeyReturn);
    EXPECT_EQ(Cell(2, 1), Floor);
    EXPECT_EQ(Cell(1, 2), Floor);
    EXPECT_EQ(Cell(3, 2), Floor);
    EXPECT_EQ(g_Log.soundCount(SoundExplosion), 4);
    EXPECT_EQ(g_Game.explosionCount, 3);
}

// The wall at (2,1) is directly North of the car, but the hole at (1,1) touches it, so it must
// stay.
TEST_F(GameTest, AHoleBesideTheWallSavesIt) {
    Play({"     ",
          " .#  ",
          "  @  ",
          "    .",
          "     "});
    g_Game.carriedBomb = Bomb;
    Press(KeyReturn);
    EXPECT_TRUE(IsWallCode(Cell(2, 1)));
    EXPECT_EQ(g_Game.carriedBomb, 0) << "the bomb is spent all the same";
    EXPECT_EQ(g_Log.soundCount(SoundExplosion), 1);
    EXPECT_EQ(g_UndoHistory.top, -1) << "nothing destroyed: no undo record";
}

TEST_F(GameTest, NoBombOnAHoleAndNotInTheFrameItIsTaken) {
    Play({"#######",
          "#     #",
          "# @B.##",
          "#     #",
          "#    .#",
          "#######"});
    // Heading 180 is East, so the car needs no turn before it steps to the right.
    g_Game.heading = 180;
    GameInput in;
    in.Hold(KeyRight);
    in.Release(KeyReturn);
    Frame(in);  // starts onto the bomb, takes it, and the release is refused
    EXPECT_EQ(g_Game.carriedBomb, Bomb);
    EXPECT_EQ(g_Log.soundCount(SoundSelectBomb), 1);
    EXPECT_EQ(g_Log.soundCount(SoundError2), 1);
    EXPECT_EQ(g_DemoRecording.length, 1) << "a refused request is not recorded";
    RunToRest();
    Step(KeyRight);  // onto the hole
    Press(KeyReturn);
    EXPECT_EQ(g_Log.soundCount(SoundError2), 2);
    EXPECT_EQ(g_Game.carriedBomb, Bomb);
    EXPECT_TRUE(IsWallCode(Cell(5, 2))) << "the wall beside the hole stands";
    // Back on (3,2) the car has floor on three sides and the hole on the fourth, so the bomb is
    // accepted but finds no wall.
    Step(KeyLeft);
    Press(KeyReturn);  // off the hole it goes off (with nothing to destroy)
    EXPECT_EQ(g_Game.carriedBomb, 0);
    EXPECT_EQ(g_Log.soundCount(SoundExplosion), 1);
}

TEST_F(GameTest, SecondBombStaysWhileOneIsCarried) {
    Play({"        ",
          " @BB    ",
          "       .",
          "        "});
    g_Game.heading = 180;
    Step(KeyRight);
    ASSERT_EQ(g_Game.carriedBomb, Bomb);
    // The car drives onto the second bomb at (3,1). The cell and its table entry must both stay as
    // they were, and no second pick-up sound may play.
    Step(KeyRight);
    EXPECT_EQ(Cell(3, 1), Bomb);
    EXPECT_EQ(g_Game.bombs[1].active, 1);
    EXPECT_EQ(g_Log.soundCount(SoundSelectBomb), 1);
}

TEST_F(GameTest, BombRequestDuringAnExplosionIsDropped) {
    Play({"       ",
          "   #   ",
          "   @   ",
          "       ",
          "      ."});
    g_Game.carriedBomb = Bomb;
    Press(KeyReturn);
    ASSERT_EQ(Cell(3, 1), Floor);
    g_Game.grid.at(4, 2) = 20;  // a wall in reach of the next bomb
    g_Game.carriedBomb = Bomb;  // as if a second bomb had been taken
    // Ten of the 60 frame units have run, so the first explosion is still going when the next
    // request arrives. The request must leave the wall, the bomb and the recording untouched.
    Frames(10);
    Press(KeyReturn);
    EXPECT_TRUE(IsWallCode(Cell(4, 2)));
    EXPECT_EQ(g_Game.carriedBomb, Bomb);
    EXPECT_EQ(g_DemoRecording.length, 1);
}

TEST_F(GameTest, ExplosionAndBombAnimations) {
    Play({"       ",
          "   #  B",
          "   @   ",
          "       ",
          "      ."});
    g_Game.carriedBomb = Bomb;
    // The starting phase differs from run to run, so the test checks only that it is a whole
    // number from 0 to 127 and measures the rest relative to it.
    const float phase0 = g_Game.bombs[0].phase;
    EXPECT_GE(phase0, 0);
    EXPECT_LT(phase0, 128);
    EXPECT_EQ(phase0, std::floor(phase0));
    Press(KeyReturn);
    // The frame of the key press does not count down the timer. Half of the 60 units are gone
    // after these 30 frames, and the explosion ends on the 60th.
    Frames(30);
    EXPECT_NEAR(g_Game.explosions[0].progress, -0.5f, 1e-4);
    EXPECT_EQ(g_Game.explosions[0].active, 1);
    Frames(29);
    EXPECT_EQ(g_Game.explosionCount, 1);
    Frame();
    EXPECT_EQ(g_Game.explosionTimer, 0);
    EXPECT_EQ(g_Game.explosionCount, 0);
    EXPECT_EQ(g_Game.explosions[0].active, 0);
    EXPECT_EQ(g_Game.explosions[0].progress, -1.0f);

    const BombEntry& b = g_Game.bombs[0];
    // The phase also advanced in the frame of the key press: 1 + 30 + 29 + 1 = 61. It is not
    // wrapped at 128, and the cosine, which repeats every 128, does not need it to be.
    EXPECT_FLOAT_EQ(b.phase, phase0 + 61);
    EXPECT_NEAR(b.bob, (std::cos(b.phase * M_PI / 64) + 1) * 0.25, 1e-5);
}

}  // namespace
