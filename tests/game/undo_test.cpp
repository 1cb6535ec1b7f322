// The undo history: groups, what a record restores, the charge, overflow.
#include "game_test_util.h"

namespace {

TEST_F(GameTest, UndoAfterFreeStepsPutsTheCarWhereItPushedFrom) {
    Play({"##########",
          "#        #",
          "#  @$  . #",
          "#      . #",
          "##########"});
    g_Game.heading = 180;
    Step(KeyRight);  // push: object to (5,2), car to (4,2), facing East
    ASSERT_EQ(Cell(5, 2), Objet);
    // The free steps go (4,1), (3,1), (2,1), (2,2), (2,3). They add no undo records, so the push
    // is still the newest group, and the car ends facing down, away from the cell and heading the
    // undo must restore.
    for (int key : {KeyUp, KeyLeft, KeyLeft, KeyDown, KeyDown}) Step(key);
    ASSERT_EQ(g_Game.moves, 6);
    Press(KeySpace);
    EXPECT_EQ(Cell(4, 2), Objet);
    EXPECT_EQ(Cell(5, 2), Floor);
    EXPECT_EQ(g_Game.carX, 3);
    EXPECT_EQ(g_Game.carY, 2);
    EXPECT_EQ(g_Game.carPosX, 3.0f);
    EXPECT_EQ(g_Game.heading, 180.0f) << "the heading of the moment of the push";
    // An undo adds 10 moves and gives none back: 1 push + 5 free steps + 10 = 16.
    EXPECT_EQ(g_Game.moves, 16);
    EXPECT_EQ(g_Game.objets[0].cellX, 4);
    EXPECT_EQ(g_Game.objets[0].posX, 4.0f);
    EXPECT_EQ(g_Game.objets[0].orientation.w, 1.0f);
    EXPECT_EQ(g_Log.soundCount(SoundBack), 1);
    // top is the number of records held, one past the newest. The push left 2, and undoing its
    // group takes both off.
    EXPECT_EQ(g_UndoHistory.top, 0);
    Press(KeySpace);  // nothing left: nothing happens, nothing is charged
    EXPECT_EQ(g_Game.moves, 16);
    EXPECT_EQ(g_Log.soundCount(SoundBack), 1);
}

TEST_F(GameTest, UndoOfTakingABombPutsItBack) {
    Play({"#######",
          "# @B  #",
          "#    .#",
          "#######"});
    g_Game.heading = 180;
    Step(KeyRight);
    ASSERT_EQ(g_Game.carriedBomb, Bomb);
    ASSERT_EQ(Cell(3, 1), Floor);
    ASSERT_EQ(g_Game.bombs[0].active, 0);
    Step(KeyRight);
    Press(KeyBackspace);
    EXPECT_EQ(Cell(3, 1), Bomb);
    EXPECT_EQ(g_Game.bombs[0].active, 1);
    EXPECT_EQ(g_Game.carriedBomb, 0);
    EXPECT_EQ(g_Game.carX, 2);
    // Taking it again records it again; the floor step after it nothing.
    Step(KeyRight);
    Step(KeyRight);
    // The undo left top at 0, so the one record is the bomb taken again.
    EXPECT_EQ(g_UndoHistory.top, 1);
}

TEST_F(GameTest, UndoBringsAFixedObjectBackOutOfItsHole) {
    Play({"#######",
          "#.$@  #",
          "#    .#",
          "#######"});
    Step(KeyLeft);
    ASSERT_EQ(Cell(1, 1), ObjetFixed);
    ASSERT_EQ(g_Game.objets[0].active, 0);
    // The records hold the codes from before the push, Hole and Objet, so undoing them also
    // reverses the later change to ObjetFixed and makes the entry active again.
    Press(KeySpace);
    EXPECT_EQ(Cell(1, 1), Hole);
    EXPECT_EQ(Cell(2, 1), Objet);
    EXPECT_EQ(g_Game.objets[0].active, 1);
    EXPECT_EQ(g_Game.objets[0].cellX, 2);
}

TEST_F(GameTest, UndoDuringAStepLandsTheStepFirst) {
    Play({"##########",
          "#        #",
          "# @$   . #",
          "#      . #",
          "##########"});
    g_Game.heading = 180;
    // A visible roll rate, so that any roll left over from the interrupted step would show in the
    // orientation checked below.
    g_ThemeRules.BlocRotateHorizontal = Vector3f{0, 0, 90};
    Frame(Held(KeyRight));
    Frame();
    ASSERT_GT(g_Game.moveRemaining, 0);
    Press(KeySpace);
    EXPECT_EQ(g_Game.moveRemaining, 0);
    EXPECT_EQ(g_Game.pushedObjet, -1);
    EXPECT_EQ(Cell(3, 2), Objet);
    EXPECT_EQ(g_Game.carX, 2);
    // Later frames must not roll the restored object on.
    Frames(6);
    const ObjetEntry& o = g_Game.objets[0];
    EXPECT_EQ(o.cellX, 3);
    EXPECT_EQ(o.posX, 3.0f);
    EXPECT_EQ(o.orientation.x, 0.0f);
    EXPECT_EQ(o.orientation.z, 0.0f);
    EXPECT_EQ(o.orientation.w, 1.0f);
    EXPECT_EQ(g_Game.carPosX, 2.0f);
    // The interrupted push still counts: 1 + 10.
    EXPECT_EQ(g_Game.moves, 11);
}

TEST_F(GameTest, FullHistoryKeepsTheNewest1500) {
    Play({"@ ."});
    // The car cell i % 256 tells records apart where the board cell repeats: records 0 and 500
    // both have cellX 0, but carX 0 and 244.
    for (int i = 0; i < UndoCapacity - 1; ++i) PushUndo(i % 20, (i / 20) % 15, Floor, i % 256, 0, 0);
    ASSERT_EQ(g_UndoHistory.top, UndoCapacity - 1);
    const UndoRecord at500 = g_UndoHistory.records[500];
    const UndoRecord at1998 = g_UndoHistory.records[1998];
    PushUndo(7, 7, Hole, 9, 9, 0);  // the 2000th record
    EXPECT_EQ(g_UndoHistory.top, 1500);
    // The 500 oldest records are dropped and the rest move down by 500, so old 500 is now 0, old
    // 1998 is 1498 and the new one is 1499.
    EXPECT_EQ(g_UndoHistory.records[0].cellX, at500.cellX);
    EXPECT_EQ(g_UndoHistory.records[0].carX, at500.carX);
    EXPECT_EQ(g_UndoHistory.records[1498].carX, at1998.carX);
    EXPECT_EQ(g_UndoHistory.records[1499].cellX, 7);
    EXPECT_EQ(g_UndoHistory.records[1499].code, Hole);
}

TEST_F(GameTest, GroupCutByTheDropStopsAtTheBottom) {
    Play({"@   .", "     "});
    // What is left of a group whose first record was dropped: three
    // continuation records from record 0 up.
    for (int i = 0; i < 3; ++i) {
        PushUndo(1 + i, 1, Hole, 3, 0, 0);
        // A group's first record is numbered 1 and ends the undo. Here the numbers are 2, 3 and 4,
        // so only reaching record 0 can stop it.
        g_UndoHistory.records[g_UndoHistory.top - 1].group = uint8_t(2 + i);
    }
    ASSERT_TRUE(UndoStep(g_Game));
    EXPECT_EQ(g_UndoHistory.top, 0);
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(Cell(x, 1), Hole) << x;
    EXPECT_EQ(g_Game.carX, 3) << "the bottom record's car cell";
    EXPECT_FALSE(UndoStep(g_Game));
}

TEST_F(GameTest, EmptyingTheHistory) {
    Play({"@ ."});
    EXPECT_EQ(g_UndoHistory.top, -1) << "level set-up empties with -1";
    PushUndo(1, 0, Floor, 0, 0, 0);
    // Counting up from -1 would give 0, so the push must treat -1 as an empty history.
    EXPECT_EQ(g_UndoHistory.top, 1) << "the first record after -1 is record 0";
    EXPECT_EQ(g_UndoHistory.records[0].cellX, 1);
}

}  // namespace
