// The in-game controller: keys, held arrows, camera, developer keys and the
// playback of the recorded inputs.
#include "game_test_util.h"

namespace {

// The car starts at (4,2) with free floor around it, so an arrow in any direction can start a
// step. No object is on the board, so no step turns into a push.
const std::vector<std::string> kOpenBoard = {
    "         ",
    "         ",
    "    @    ",
    "         ",
    "        .",
};

// Call it after Play, which empties the recording. The position goes back to 0 so that playback
// begins with the first code.
void Record(std::initializer_list<uint8_t> codes) {
    ClearDemoRecording();
    for (uint8_t c : codes) AppendDemoCode(c);
    g_DemoRecording.position = 0;
}

TEST_F(GameTest, SeveralArrowsTheFirstInOrderWins) {
    Play(kOpenBoard);
    GameInput in;
    in.Hold(KeyUp);
    in.Hold(KeyRight);
    Frame(in);
    EXPECT_EQ(g_Game.carY, 1);
    EXPECT_EQ(g_Game.carX, 4);
    RunToRest();
    in = GameInput{};
    // Left is put in first and still loses, so the order of the directions decides, not the order
    // in which the keys were held.
    in.Hold(KeyPad4);  // keypad 4 is Left
    in.Hold(KeyPad2);  // keypad 2 is Down: South comes before West
    Frame(in);
    EXPECT_EQ(g_Game.carY, 2);
}

struct RelativeCase {
    float heading;
    int key;
    Direction expected;
};

TEST_F(GameTest, PresetTwoArrowsAreSeenFromTheCar) {
    // Up means straight ahead: heading 0 faces West, 90 South, 180 East and 270 North. The other
    // arrows follow from that, so at heading 90 Left leads East.
    const RelativeCase cases[] = {
        {0, KeyUp, West},    {0, KeyDown, East},    {0, KeyLeft, South},    {0, KeyRight, North},
        {90, KeyUp, South},  {90, KeyDown, North},  {90, KeyLeft, East},    {90, KeyRight, West},
        {180, KeyUp, East},  {180, KeyDown, West},  {180, KeyLeft, North},  {180, KeyRight, South},
        {270, KeyUp, North}, {270, KeyDown, South}, {270, KeyLeft, West},   {270, KeyRight, East},
    };
    for (const RelativeCase& c : cases) {
        // Each case needs a fresh board, because the previous one left the car in a neighbouring
        // cell and in the middle of a step.
        Play(kOpenBoard);
        SelectCameraPreset(2);
        g_Game.heading = c.heading;
        Frame(Held(c.key));
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " key " << c.key);
        // The car's cell changes in the frame that starts the step, so one frame is enough to see
        // the direction taken.
        EXPECT_EQ(g_Game.carX, 4 + DirStepX[c.expected]);
        EXPECT_EQ(g_Game.carY, 2 + DirStepY[c.expected]);
    }
    // While turning the heading is between two values: no request.
    Play(kOpenBoard);
    SelectCameraPreset(2);
    // 45 lies between West at 0 and South at 90, so no arrow can be matched to a direction and no
    // move is counted.
    g_Game.heading = 45;
    Frame(Held(KeyUp));
    EXPECT_EQ(g_Game.moves, 0);
}

TEST_F(GameTest, UndoKeyWithNothingToUndoIsRecordedAndHarmless) {
    Play(kOpenBoard);
    Press(KeySpace);
    ASSERT_EQ(g_DemoRecording.length, 1);
    EXPECT_EQ(g_DemoRecording.codes[0], DemoUndo);
    EXPECT_EQ(g_Game.moves, 0);
    EXPECT_TRUE(g_Log.sounds.empty());
    EXPECT_EQ(g_Game.carX, 4);
}

TEST_F(GameTest, EscapeOpensTheInGameMenu) {
    Play(kOpenBoard);
    // Set beforehand so that the test can see Escape clear it.
    g_App.MainPagesShown = true;
    Press(KeyEscape);
    EXPECT_TRUE(g_App.MenuActive);
    EXPECT_FALSE(g_App.MainPagesShown);
    EXPECT_EQ(g_Log.count("InGameMenu"), 1);
    EXPECT_EQ(g_Log.count("MenuLightsOn"), 1);
    // The game stays active under the menu, unlike Escape during playback, which ends it.
    EXPECT_TRUE(g_App.GameActive);
}

TEST_F(GameTest, LoadAndSaveKeysOpenTheirScreensAndComeBack) {
    Play(kOpenBoard);
    Press(KeyF2);
    Press(KeyF3);
    EXPECT_EQ(g_Log.count("LoadScreen"), 1);
    EXPECT_EQ(g_Log.count("SaveScreen"), 1);
    EXPECT_EQ(g_Log.count("BoardLightsOn"), 2);
    // The lights must come back after the screen has closed, so the last call logged has to be
    // this one.
    EXPECT_EQ(g_Log.calls.back(), "BoardLightsOn");
}

TEST_F(GameTest, KeyboardCameraTestsItsLimitBeforeTheChange) {
    Play(kOpenBoard);
    // Both values start just inside their limits. The pitch still passes the test at -89.8 and
    // moves by 0.5 to -90.3; the distance passes at 0.105 and drops by 0.01 to 0.095. In the
    // second frame both tests fail and nothing moves.
    CameraPresets[0].pitch = -89.8f;
    CameraPresets[0].distance = 0.105f;
    GameInput in;
    in.Hold(KeyHome);
    in.Hold(KeyPageUp);
    Frame(in);
    EXPECT_FLOAT_EQ(CameraPresets[0].pitch, -90.3f) << "one frame past the limit";
    EXPECT_FLOAT_EQ(CameraPresets[0].distance, 0.095f);
    Frame(in);
    EXPECT_FLOAT_EQ(CameraPresets[0].pitch, -90.3f);
    EXPECT_FLOAT_EQ(CameraPresets[0].distance, 0.095f);
    // The second frame changed nothing, so the camera was applied only once.
    EXPECT_EQ(g_Log.count("ApplyCamera"), 1);
    in = GameInput{};
    in.Hold(KeyPad0);  // yaw minus
    Frame(in);
    EXPECT_FLOAT_EQ(CameraPresets[0].yaw, -0.5f);
    Press(KeyF5);  // the active preset back to its default
    EXPECT_FLOAT_EQ(CameraPresets[0].pitch, DefaultCameraPreset(0).pitch);
    Press(KeyF8);
    EXPECT_EQ(ActivePreset, 2);
    EXPECT_EQ(ActiveCamera, &CameraPresets[2]);
}

TEST_F(GameTest, DeveloperKeysNeedDeveloperMode) {
    // Level 1 has to exist before the N key can jump to it, and Play fills only level 0 here.
    g_LevelSet.grids[1] = GridFromRows({"@ .$"});
    Play(kOpenBoard);
    Press(KeyB);
    Press(KeyN);
    Press(KeyF10);
    EXPECT_EQ(g_Game.carriedBomb, 0);
    EXPECT_EQ(g_Game.level, 0);
    EXPECT_TRUE(g_Log.screenshots.empty());

    g_App.DeveloperMode = true;
    Press(KeyB);
    EXPECT_EQ(g_Game.carriedBomb, Bomb);
    Press(KeyF10);
    Press(KeyF10);
    ASSERT_EQ(g_Log.screenshots.size(), 2u);
    EXPECT_EQ(g_Log.screenshots[0], "ScreenShot00.bmp");
    EXPECT_EQ(g_Log.screenshots[1], "ScreenShot01.bmp");
    Press(KeyN);
    EXPECT_EQ(g_Game.level, 1);
    // The jump goes straight into the next level without its start message.
    EXPECT_EQ(g_Log.count("LevelStartMessage"), 0);
}

TEST_F(GameTest, PlaybackIgnoresThePlayersKeysButNotTheCamera) {
    Play(kOpenBoard);
    g_App.DemoPlayback = true;
    Record({DemoEast});
    // The recorded step cannot start during this frame, so any movement would have to come from
    // the player's keys.
    g_Game.playbackDelay = 1000;  // hold the playback back
    GameInput in;
    for (int k : {KeyUp, KeyDown, KeyLeft, KeyRight, KeyInsert}) in.Hold(k);
    for (int k : {KeySpace, KeyReturn, KeyF1, KeyF2, KeyF3, KeyF7}) in.Release(k);
    g_Game.carriedBomb = Bomb;
    Frame(in);
    EXPECT_EQ(g_Game.moves, 0);
    EXPECT_EQ(g_Game.carX, 4);
    EXPECT_EQ(g_Game.carriedBomb, Bomb);
    EXPECT_EQ(g_Log.count("LoadScreen"), 0);
    EXPECT_EQ(g_Log.count("LevelStartMessage"), 0) << "F1 restarts nothing";
    EXPECT_EQ(g_DemoRecording.length, 1);
    EXPECT_EQ(ActivePreset, 1);
    // F7 and Insert arrive in the same frame, and the yaw change lands in preset 1. The preset is
    // therefore switched before the camera keys are read.
    EXPECT_FLOAT_EQ(CameraPresets[1].yaw, -0.5f);
    Press(KeyEscape);
    EXPECT_FALSE(g_App.DemoPlayback);
    EXPECT_FALSE(g_App.GameActive);
    EXPECT_TRUE(g_App.MenuActive);
    EXPECT_EQ(g_Log.count("HighScoreScreen"), 0);
    EXPECT_EQ(g_Log.count("MainMenu"), 0);
}

TEST_F(GameTest, PlaybackTakesOneCodePerFrameAtRestAndEndsWhenUsedUp) {
    Play(kOpenBoard);
    g_App.DemoPlayback = true;
    // The car already faces East, so no turn is mixed into the frame counts below.
    g_Game.heading = 180;
    Record({DemoEast, 0, 77, DemoEast});  // damaged codes are skipped
    Frame();
    EXPECT_EQ(g_Game.carX, 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(g_App.DemoPlayback);
        Frame();
    }
    // The step ended in the 4th frame, but the code is only taken at rest
    // at the start of a frame.
    EXPECT_EQ(g_Game.carX, 5);
    Frame();
    EXPECT_EQ(g_Game.carX, 6);
    EXPECT_EQ(g_DemoRecording.length, 4) << "playback records nothing";
    // The second step takes as many frames as the first, although two damaged codes followed the
    // first. Skipping them therefore costs no frame.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_TRUE(g_App.DemoPlayback);
    Frame();  // at rest, nothing left: the playback ends
    EXPECT_FALSE(g_App.DemoPlayback);
    EXPECT_FALSE(g_App.GameActive);
    EXPECT_EQ(g_Log.count("MenuLightsOn"), 2) << "once by the controller, once by EndGame";
}

TEST_F(GameTest, PlaybackUndoPausesFiftyUnitsOneFrameAtATime) {
    Play({"########",
          "#      #",
          "# @$  .#",
          "#     .#",
          "########"});
    g_App.DemoPlayback = true;
    g_Game.heading = 180;
    Record({DemoEast, DemoUndo, DemoWest});
    Frame();
    while (g_Game.moveRemaining != 0) Frame();
    ASSERT_EQ(Cell(4, 2), Objet);
    Frame();  // the undo, and its pause
    EXPECT_EQ(Cell(3, 2), Objet);
    // Undo does not lower the move count: one push and its undo leave it at 11.
    EXPECT_EQ(g_Game.moves, 11);
    // The pause is set to 50 and already loses one unit in the same frame.
    EXPECT_FLOAT_EQ(g_Game.playbackDelay, 49);
    // RunGameFrame is called directly because Frame would set the step back to 1. One frame of 5
    // units must take exactly 5 off, from 49 to 44.
    g_FrameClock.step = 5;
    RunGameFrame(GameInput{});
    EXPECT_FLOAT_EQ(g_Game.playbackDelay, 44) << "the pause runs down once per frame";
    int frames = 0;
    while (g_Game.playbackDelay != 0 && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 44);
    EXPECT_EQ(g_Game.carX, 2);
    Frame();
    EXPECT_EQ(g_Game.carX, 1) << "the next code after the pause";
}

TEST_F(GameTest, PlaybackWaitsForTheExplosion) {
    Play(kOpenBoard);
    g_App.DemoPlayback = true;
    Record({DemoWest});
    // The timer is set by hand, so the wait is tested without a bomb or a wall. Codes are taken
    // before the animation step, so the frame that brings the timer to 0 is too late for one, and
    // the move starts in the fourth.
    g_Game.explosionTimer = 3;
    Frame();
    Frame();
    EXPECT_EQ(g_Game.moves, 0);
    Frame();  // the timer reaches 0 in this frame's animation step
    EXPECT_EQ(g_Game.moves, 0);
    Frame();
    EXPECT_EQ(g_Game.moves, 1);
}

}  // namespace
