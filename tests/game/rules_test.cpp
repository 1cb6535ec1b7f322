// Steps, pushes, turns, tyre marks, fixing and winning, driven frame by
// frame through the controller.
#include <cmath>

#include "game_test_util.h"

namespace {

TEST_F(GameTest, PushIntoAHoleAndOutAndBackIn) {
    Play({"##########",
          "#        #",
          "# @$. .  #",
          "#        #",
          "##########"});
    Step(KeyRight);
    EXPECT_EQ(Cell(3, 2), Floor);
    EXPECT_EQ(Cell(4, 2), ObjetOn);
    EXPECT_EQ(g_Game.carX, 3);
    EXPECT_EQ(g_Game.moves, 1);
    EXPECT_EQ(g_Log.soundCount(SoundPush), 1);
    // One group: the object's cell first, then the cell it went to.
    ASSERT_EQ(g_UndoHistory.top, 2);
    EXPECT_EQ(g_UndoHistory.records[0].group, 1);
    EXPECT_EQ(g_UndoHistory.records[0].code, Objet);
    EXPECT_EQ(g_UndoHistory.records[0].entryIndex, 0);
    EXPECT_EQ(g_UndoHistory.records[1].group, 2);
    EXPECT_EQ(g_UndoHistory.records[1].code, Hole);
    EXPECT_EQ(g_Game.objets[0].cellX, 4);
    EXPECT_EQ(g_Game.objets[0].posX, 4.0f);

    Step(KeyRight);  // out of the hole
    EXPECT_EQ(Cell(4, 2), Hole);
    EXPECT_EQ(Cell(5, 2), Objet);

    // Round to the far side and push it back in.
    for (int key : {KeyDown, KeyRight, KeyRight, KeyUp}) Step(key);
    EXPECT_EQ(g_Game.carX, 6);
    Step(KeyLeft);
    EXPECT_EQ(Cell(4, 2), ObjetOn);
    EXPECT_EQ(Cell(5, 2), Floor);
    EXPECT_EQ(g_Game.moves, 7);
    EXPECT_EQ(g_Game.objets[0].cellX, 4);
}

TEST_F(GameTest, PushRollsTheObjectByTheThemeTriple) {
    Play({"##########",
          "#        #",
          "# @$  . .#",
          "##########"});
    g_Game.heading = 180;  // facing East: a straight step of Speed frames
    g_ThemeRules.BlocRotateHorizontal = Vector3f{10, 20, 30};
    Frame(Held(KeyRight));
    const ObjetEntry& o = g_Game.objets[0];
    EXPECT_FLOAT_EQ(o.rollRate[0], 10.0f / 4);
    EXPECT_FLOAT_EQ(o.rollRate[2], 30.0f / 4);
    Frames(2);
    // Half way: the orientation is the start times the roll so far.
    const Quat half = QuatFromEuler(5, 10, 15);
    EXPECT_NEAR(o.orientation.x, half.x, 1e-5);
    EXPECT_NEAR(o.orientation.w, half.w, 1e-5);
    EXPECT_NEAR(o.posX, 3.5f, 1e-5);
    RunToRest();
    const Quat full = QuatFromEuler(10, 20, 30);
    EXPECT_NEAR(o.orientation.x, full.x, 1e-5);
    EXPECT_NEAR(o.orientation.y, full.y, 1e-5);
    EXPECT_NEAR(o.orientation.z, full.z, 1e-5);
    EXPECT_NEAR(o.orientation.w, full.w, 1e-5);
    float m[16];
    QuatToMatrix(full, m);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(o.matrix[i], m[i], 1e-5) << i;
    EXPECT_EQ(o.rollQuat.w, 1.0f);

    // The second push West composes on the first: s = -1 for West.
    for (int key : {KeyUp, KeyRight, KeyRight, KeyDown}) Step(key);
    Step(KeyLeft);
    const Quat expected = QuatMultiply(full, QuatFromEuler(-10, -20, -30));
    EXPECT_NEAR(o.orientation.x, expected.x, 1e-5);
    EXPECT_NEAR(o.orientation.w, expected.w, 1e-5);
}

TEST_F(GameTest, PushingOffTheStartCellLeavesStart) {
    Play({"###########",
          "#         #",
          "#   @$ . .#",
          "#         #",
          "###########"});
    for (int key : {KeyUp, KeyRight, KeyRight, KeyDown}) Step(key);
    Step(KeyLeft);  // the object onto the start cell
    EXPECT_EQ(Cell(4, 2), Objet);
    Step(KeyLeft);  // and off it again
    EXPECT_EQ(Cell(4, 2), Start);
    EXPECT_EQ(Cell(3, 2), Objet);
}

TEST_F(GameTest, ObjectPushedOverABombCrushesIt) {
    Play({"###########",
          "#         #",
          "# @$B  . .#",
          "#         #",
          "###########"});
    ASSERT_EQ(g_Game.bombCount, 1);
    Step(KeyRight);
    EXPECT_EQ(Cell(4, 2), Objet);
    // The bomb is gone from the board, so it is gone from the list the
    // scene draws (a bomb drawn under the object would be a ghost).
    EXPECT_EQ(g_Game.bombs[0].active, 0);
    Step(KeyRight);
    EXPECT_EQ(Cell(4, 2), Floor);
    EXPECT_EQ(g_Game.carriedBomb, 0) << "the car rolled over the cell: nothing to take";
    Press(KeySpace);
    Press(KeySpace);
    EXPECT_EQ(Cell(4, 2), Bomb);
    EXPECT_EQ(Cell(3, 2), Objet);
    EXPECT_EQ(g_Game.bombs[0].active, 1);
}

TEST_F(GameTest, TwoObjectsInARowDoNotMove) {
    g_Options.Help = 1;
    Play({"###########",
          "#         #",
          "# @$$  . .#",
          "#         #",
          "###########"});
    const LevelGrid before = g_Game.grid;
    Frame(Held(KeyRight));
    Frame(Held(KeyRight));
    EXPECT_EQ(GridToText(g_Game.grid), GridToText(before));
    EXPECT_EQ(g_Game.moves, 0);
    EXPECT_EQ(g_Game.moveRemaining, 0);
    EXPECT_EQ(g_Log.soundCount(SoundError1), 2);
    ASSERT_EQ(g_Log.help.size(), 1u) << "the help about objects is shown once";
    EXPECT_EQ(g_Log.help[0], HelpTopic::Objet);
    EXPECT_EQ(g_DemoRecording.length, 0);
}

TEST_F(GameTest, WallsAndTheEdgeStopTheCar) {
    Play({"@$#",
          "$ ."});
    Frame(Held(KeyUp));    // off the board
    Frame(Held(KeyLeft));  // off the board
    Frame(Held(KeyRight)); // object against a wall
    EXPECT_EQ(g_Game.moves, 0);
    EXPECT_EQ(g_Game.carX, 0);
    EXPECT_EQ(g_Game.carY, 0);
    EXPECT_EQ(g_UndoHistory.top, -1);
}

TEST_F(GameTest, StraightStepTakesSpeedFrames) {
    Play({"#######",
          "#   @ #",
          "#.   .#",
          "#######"});
    Frame(Held(KeyLeft));  // facing West already (heading 0)
    EXPECT_EQ(g_Game.carX, 3) << "the cell changes at the start of the step";
    EXPECT_FLOAT_EQ(g_Game.moveRemaining, 4);
    Frame();
    Frame();
    EXPECT_FALSE(g_Game.lastStep);
    Frame();
    EXPECT_TRUE(g_Game.lastStep);
    EXPECT_FLOAT_EQ(g_Game.carPosX, 3.25f);
    Frame();
    EXPECT_EQ(g_Game.moveRemaining, 0);
    EXPECT_FALSE(g_Game.lastStep);
    EXPECT_EQ(g_Game.carPosX, 3.0f);
    EXPECT_EQ(g_Game.heading, 0.0f);
}

TEST_F(GameTest, HalfTurnTakesTwiceAsLongAndEndsExactly) {
    Play({"#######",
          "# @   #",
          "#.   .#",
          "#######"});
    Frame(Held(KeyRight));
    EXPECT_FLOAT_EQ(g_Game.moveRemaining, 8);
    EXPECT_FLOAT_EQ(g_Game.turnRate, 180.0f / 8);
    int frames = 0;
    while (g_Game.moveRemaining != 0) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(g_Game.heading, 180.0f);
    EXPECT_EQ(g_Game.carPosX, 3.0f);
}

struct TurnCase {
    float heading;
    Direction move;
    float turnSign;   // +1, -1
    float markAngle;  // of the turning mark
};

TEST_F(GameTest, QuarterTurnsAndTheirTyreMarks) {
    const TurnCase cases[] = {
        {0, North, -1, 90},   {180, North, +1, 180}, {0, South, +1, 0},    {180, South, -1, 270},
        {90, East, +1, 90},   {270, East, -1, 0},    {90, West, -1, 180},  {270, West, +1, 270},
    };
    for (const TurnCase& c : cases) {
        Play({"     ",
              "     ",
              "  @  ",
              "     ",
              "    ."});
        g_Game.grid.at(2, 2) = Floor;  // the car leaves a floor cell
        g_Game.heading = c.heading;
        TryMove(g_Game, c.move);
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " move " << c.move);
        EXPECT_FLOAT_EQ(g_Game.turnRate, c.turnSign * 90.0f / 4);
        ASSERT_EQ(g_Log.marks.size(), 1u);
        EXPECT_EQ(g_Log.marks[0].kind, 1);
        EXPECT_EQ(g_Log.marks[0].angle, c.markAngle);
        EXPECT_EQ(g_Log.marks[0].x, 2);
        while (g_Game.moveRemaining != 0) AdvanceAnimations(g_Game, 1);
        EXPECT_EQ(g_Game.heading, DirHeading[c.move]);
        g_Log.marks.clear();
    }
}

TEST_F(GameTest, StraightMarksAndNoMarkOffSpecialCells) {
    Play({"       ",
          "   @   ",
          "   B  .",
          "   .   ",
          "       "});
    Step(KeyLeft);  // off Start: no mark
    EXPECT_TRUE(g_Log.marks.empty());
    Step(KeyLeft);  // off Floor, straight West: kind 0 at 90
    ASSERT_EQ(g_Log.marks.size(), 1u);
    EXPECT_EQ(g_Log.marks[0].kind, 0);
    EXPECT_EQ(g_Log.marks[0].angle, 90.0f);
    g_Log.marks.clear();
    Step(KeyRight);  // a half turn off Floor: straight mark
    ASSERT_EQ(g_Log.marks.size(), 1u);
    EXPECT_EQ(g_Log.marks[0].kind, 0);
    g_Log.marks.clear();
    g_Log.marks.clear();
    Step(KeyRight);  // back onto the start cell
    g_Game.grid.at(3, 1) = Floor;
    g_Log.marks.clear();
    Step(KeyDown);   // onto the bomb, quarter turn off Floor: turning mark
    ASSERT_EQ(g_Log.marks.size(), 1u);
    EXPECT_EQ(g_Log.marks[0].kind, 1);
    g_Log.marks.clear();
    g_Game.grid.at(3, 2) = Bomb;  // pretend the bomb is still there
    g_Game.carriedBomb = Bomb;
    Step(KeyDown);  // off Bomb onto Hole: no mark
    Step(KeyDown);  // off Hole: no mark
    EXPECT_TRUE(g_Log.marks.empty());
}

TEST_F(GameTest, ObjectInACornerHoleIsFixedInTheLastFrame) {
    Play({"#######",
          "#.$@  #",
          "#    .#",
          "#######"});
    Frame(Held(KeyLeft));
    Frames(2);
    EXPECT_EQ(Cell(1, 1), ObjetOn);
    Frame();  // the frame that sets lastStep runs the at-rest checks
    ASSERT_GT(g_Game.moveRemaining, 0);
    EXPECT_EQ(Cell(1, 1), ObjetFixed);
    EXPECT_EQ(g_Log.soundCount(SoundTransform), 1);
    EXPECT_EQ(g_Game.objets[0].active, 0);
    EXPECT_EQ(g_Log.count("BuildBoardScene"), 1);
    RunToRest();
    EXPECT_EQ(g_Log.soundCount(SoundTransform), 1);
}

TEST_F(GameTest, FixingNeedsTwoSolidSidesAtARightAngle) {
    Play({"##########",
          "#  ** $@ #",
          "##########",
          "#.       #",
          "##########"});
    // Both ObjetOn under the wall: each counts the other as solid.
    Frame();
    EXPECT_EQ(Cell(3, 1), ObjetFixed);
    EXPECT_EQ(Cell(4, 1), ObjetFixed);
    EXPECT_EQ(g_Log.soundCount(SoundTransform), 2);

    Play({"##########",
          "# @$. . #",
          "##########"});
    Step(KeyRight);
    // Walls above and below only: it stays in its hole, pushable.
    EXPECT_EQ(Cell(4, 1), ObjetOn);
    EXPECT_EQ(g_Game.objets[0].active, 1);
}

TEST_F(GameTest, FillingTheLastHoleWinsBeforeTheCarIsAtRest) {
    g_LevelSet.grids[1] = GridFromRows({"@  .$"});
    Play({"#######",
          "#  .$@#",
          "#######"});
    Frame(Held(KeyLeft));
    Frames(2);
    EXPECT_EQ(g_Log.count("LevelWonMessage"), 0);
    Frame();
    EXPECT_EQ(g_Log.count("LevelWonMessage"), 1);
    EXPECT_EQ(g_Log.count("SaveDemoQuestion"), 1);
    EXPECT_EQ(g_Log.count("LevelStartMessage"), 1);
    EXPECT_EQ(g_Game.level, 1);
    EXPECT_EQ(g_Game.carX, 0);
    EXPECT_EQ(g_Game.moves, 0);
    EXPECT_EQ(g_Game.moveRemaining, 0);
    EXPECT_EQ(Cell(4, 0), Objet);
}

// A frame step as long as the whole step (Speed 4 at 15 frames a second)
// ends the step in the frame after it started, and a held arrow starts the
// next one in that same frame: the ended step still gets its at-rest checks,
// before the next push can undo what they would have seen.
TEST_F(GameTest, StepEndingInOneFrameStillGetsItsAtRestChecks) {
    auto longFrame = [](int key) {
        g_FrameClock.step = 4;
        GameInput in;
        in.Hold(key);
        RunGameFrame(in);
    };
    // The push fills the hole beside the object at (3,3), which is then
    // wedged (a filled hole on its left, a wall below); the next push takes
    // the filler out again.
    Play({"#########",
          "# @     #",
          "# $     #",
          "##.*    #",
          "#  #    #",
          "# .    .#",
          "#########"});
    longFrame(KeyDown);
    ASSERT_EQ(Cell(2, 3), ObjetOn);
    longFrame(KeyDown);
    ASSERT_EQ(Cell(2, 4), Objet) << "the second push has started";
    EXPECT_EQ(Cell(3, 3), ObjetFixed);
    EXPECT_EQ(g_Log.soundCount(SoundTransform), 1);

    // Filling the last hole wins, although the arrow held on would push the
    // object out of it again.
    g_LevelSet.grids[1] = GridFromRows({"@  .$"});
    Play({"#######",
          "#@$.  #",
          "#######"});
    g_Game.heading = 180;
    longFrame(KeyRight);
    longFrame(KeyRight);
    EXPECT_EQ(g_Log.count("LevelWonMessage"), 1);
    EXPECT_EQ(g_Game.level, 1);
}

// A level file's level needs an empty hole (set-up refuses it otherwise);
// a saved game taken in the step that filled the last one has none.
TEST_F(GameTest, SavedGridWithoutHolesIsWonOnItsFirstFrame) {
    g_LevelSet.grids[4] = GridFromRows({"@ .$"});
    Play({"@ .$"}, Easy, 3);
    g_LevelSet.grids[3] = GridFromRows({"@ *#"});
    ASSERT_TRUE(SetUpSavedLevel(-1, -1));
    Frame();
    EXPECT_EQ(g_Game.level, 4);
    EXPECT_EQ(g_Log.count("LevelWonMessage"), 1);
}

TEST_F(GameTest, WonLevelFixesEveryFilledHole) {
    g_LevelSet.grids[1] = GridFromRows({"@  .$"});
    Play({"       ",
          " @$. * ",
          "       "});
    // The board as the check leaves it, before the level advance.
    g_GameHooks.SaveDemoQuestion = [] {
        EXPECT_EQ(g_Game.grid.at(3, 1), ObjetFixed);
        EXPECT_EQ(g_Game.grid.at(5, 1), ObjetFixed);
        g_Log.calls.push_back("SaveDemoQuestion");
    };
    Step(KeyRight);
    EXPECT_EQ(g_Log.count("SaveDemoQuestion"), 1);
}

TEST_F(GameTest, DeadPushIsShownAndTakenBackForElevenMoves) {
    const std::vector<std::string> rows = {"#######",
                                           "#  $@ #",
                                           "#    .#",
                                           "#######"};
    Play(rows);
    // The pause shows the push as finished, before it is taken back.
    g_GameHooks.HudPause = [](float units) {
        EXPECT_EQ(units, 20.0f);
        EXPECT_EQ(g_Game.grid.at(2, 1), Objet);
        EXPECT_EQ(g_Game.grid.at(3, 1), Floor);
        EXPECT_EQ(g_Game.moveRemaining, 0);
        EXPECT_EQ(g_Game.carPosX, 3.0f);
        EXPECT_EQ(g_Game.objets[0].posX, 2.0f);
        g_Log.calls.push_back("HudPause");
    };
    Frame(Held(KeyLeft));  // along the top wall with no hole on the row: dead
    EXPECT_EQ(Cell(2, 1), Floor) << "taken back in the same frame";
    EXPECT_EQ(Cell(3, 1), Objet);
    EXPECT_EQ(g_Game.carX, 4);
    EXPECT_EQ(g_Game.carPosX, 4.0f);
    EXPECT_EQ(g_Game.objets[0].cellX, 3);
    EXPECT_EQ(g_Game.objets[0].posX, 3.0f);
    EXPECT_EQ(g_Game.moves, 11);
    // The key still held does not push again: holding it would otherwise
    // cost 11 moves every frame. Released and pressed again, it does.
    for (int i = 0; i < 30; ++i) Frame(Held(KeyLeft));
    EXPECT_EQ(g_Game.moves, 11);
    EXPECT_EQ(g_Log.sounds.size(), 3u);
    Frame();
    Frame(Held(KeyLeft));  // and again
    ASSERT_EQ(g_Log.sounds.size(), 6u);  // push, error2, back; and again
    EXPECT_EQ(g_Log.sounds[0], SoundPush);
    EXPECT_EQ(g_Log.sounds[1], SoundError2);
    EXPECT_EQ(g_Log.sounds[2], SoundBack);
    EXPECT_EQ(g_Game.moves, 22);
    EXPECT_EQ(g_Log.count("HudPause"), 2) << "without help: a short pause";
    ASSERT_EQ(g_DemoRecording.length, 2) << "the automatic undo is not recorded";
    EXPECT_EQ(g_DemoRecording.codes[1], DemoWest);

    g_Options.Help = 1;
    Play(rows);
    Frame(Held(KeyLeft));
    Frame();
    Frame(Held(KeyLeft));
    EXPECT_EQ(g_Game.moves, 22);
    ASSERT_EQ(g_Log.help.size(), 1u);
    EXPECT_EQ(g_Log.help[0], HelpTopic::Blocked);
    EXPECT_EQ(g_Log.count("HudPause"), 0) << "with help on, the message once and then no pause";
}

TEST_F(GameTest, HeadlessStepsOnACopyOfTheState) {
    Play({"#########",
          "# @$ .  #",
          "#    $. #",
          "#########"});
    GameState copy = g_Game;
    copy.heading = 180;
    StepResult r = RunStepToRest(copy, East);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.pushed);
    EXPECT_FALSE(r.dead);
    EXPECT_EQ(r.holes, 2);
    EXPECT_EQ(copy.moveRemaining, 0);
    EXPECT_EQ(copy.heading, 180.0f);
    EXPECT_EQ(g_Game.grid.at(4, 1), Floor) << "the state it was copied from is untouched";
    r = RunStepToRest(copy, East);
    EXPECT_EQ(r.holes, 1);
    EXPECT_EQ(copy.grid.at(5, 1), ObjetOn);
    r = RunStepToRest(copy, North);
    EXPECT_FALSE(r.started) << "a wall";

    // A push into a dead place is reported and left for the caller.
    Play({"#######",
          "#  $@ #",
          "#    .#",
          "#######"});
    GameState dead = g_Game;
    r = RunStepToRest(dead, West);
    EXPECT_TRUE(r.dead);
    EXPECT_TRUE(dead.deadPushRequest);
    EXPECT_EQ(dead.grid.at(2, 1), Objet);
    EXPECT_TRUE(UndoStep(dead));
    EXPECT_EQ(dead.grid.at(3, 1), Objet);
    EXPECT_EQ(dead.moves, 11);
}

TEST_F(GameTest, HeadlessBombRunsItsExplosionOut) {
    Play({"      ",
          "  #   ",
          " .@   ",
          "     ."});
    GameState g = g_Game;
    EXPECT_FALSE(DetonateToRest(g)) << "no bomb carried";
    g.carriedBomb = Bomb;
    EXPECT_TRUE(DetonateToRest(g));
    EXPECT_EQ(g.grid.at(2, 1), Floor);
    EXPECT_EQ(g.explosionTimer, 0);
    EXPECT_EQ(g.explosionCount, 0);
    g.carriedBomb = Bomb;
    g.carX = 1;  // standing on the hole: refused, the bomb kept
    EXPECT_FALSE(DetonateToRest(g));
    EXPECT_EQ(g.carriedBomb, Bomb);
}

}  // namespace
