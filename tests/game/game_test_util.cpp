/*
 * Turns small text boards into level grids and back, and runs the real game frame on them with
 * recorders in place of the hooks. SetUp puts the global state back to known values and installs
 * the recorders; Play then loads a board and empties the call log, and the frame helpers feed
 * input one frame at a time. Tests afterwards compare the global game state and g_Log with what
 * they expect. As all of this state is global, a test has to call Play before it sends input.
 */
#include "game_test_util.h"

#include <algorithm>

HookLog g_Log;
std::vector<std::vector<LevelGrid>> g_TestAreas;

int HookLog::count(const std::string& name) const {
    return int(std::count(calls.begin(), calls.end(), name));
}
int HookLog::soundCount(int index) const { return int(std::count(sounds.begin(), sounds.end(), index)); }

// Rows and columns beyond the grid size are cut off. Walls take two passes: the first only marks
// where they stand, the second gives them their shape.
LevelGrid GridFromRows(const std::vector<std::string>& rows) {
    LevelGrid g;
    for (int y = 0; y < GridHeight && y < int(rows.size()); ++y) {
        for (int x = 0; x < GridWidth && x < int(rows[y].size()); ++x) {
            CellCode c = Floor;
            switch (rows[y][x]) {
                // Any wall code would do at this point, as the second pass replaces it.
                case '#': c = 23; break;
                case '.': c = Hole; break;
                case '$': c = Objet; break;
                case '*': c = ObjetOn; break;
                case '@': c = Start; break;
                case 'B': c = Bomb; break;
                case 'X': c = ObjetFixed; break;
                case '%': c = 16; break;
                default: c = Floor; break;
            }
            g.at(x, y) = c;
        }
    }
    // A wall's shape depends on its neighbours, including those to the right and below, so shaping
    // has to wait until the whole board is filled in.
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth; ++x)
            if (IsWallCode(g.at(x, y))) g.at(x, y) = AutoTileWallIn(g, x, y);
    return g;
}

std::string GridToText(const LevelGrid& grid) {
    std::string s;
    for (int y = 0; y < GridHeight; ++y) {
        for (int x = 0; x < GridWidth; ++x) {
            const int c = grid.at(x, y);
            // A code without a character of its own shows up as '?' in a failure message instead
            // of passing for floor.
            char ch = '?';
            if (c == Floor) ch = ' ';
            else if (c == Hole) ch = '.';
            else if (c == Start) ch = '@';
            else if (c == Bomb) ch = 'B';
            else if (c == Objet) ch = '$';
            else if (c == ObjetOn) ch = '*';
            else if (c == ObjetFixed) ch = 'X';
            else if (IsWallCode(c)) ch = '#';
            else if (c == 16) ch = '%';
            s += ch;
        }
        s += '\n';
    }
    return s;
}

namespace {
void RecSound(int i) { g_Log.sounds.push_back(i); }
void RecHelp(HelpTopic t) { g_Log.help.push_back(t); }
void RecMark(int kind, int x, int y, float angle) { g_Log.marks.push_back({kind, x, y, angle}); }
bool RecShot(const char* name) {
    g_Log.screenshots.push_back(name);
    return true;
}
// The request is logged before the range check, so refused areas are recorded too. With two test
// areas, 0 and 1 load and 2 returns false. Levels that the test area does not supply keep their
// previous grids.
bool RecLoadArea(int area) {
    g_Log.areasLoaded.push_back(area);
    if (area < 0 || area >= int(g_TestAreas.size())) return false;
    for (int l = 0; l < LevelsPerArea && l < int(g_TestAreas[area].size()); ++l)
        g_LevelSet.grids[l] = g_TestAreas[area][l];
    return true;
}
// Only notes the status, so the test process goes on. The log's starting value of -1 means the
// hook was not called.
void RecExit(int status) { g_Log.exitStatus = status; }
// The name is written into the body of the lambda, so nothing is captured and each hook gets its
// own function.
#define REC(name) [] { g_Log.calls.push_back(name); }
}  // namespace

void GameTest::SetUp() {
    g_Log = HookLog{};
    g_TestAreas.clear();
    // The reset comes first, so a hook that is not replaced below has its default and nothing left
    // by an earlier test.
    ResetGameHooks();
    GameHooks& h = g_GameHooks;
    h.PlaySound = RecSound;
    h.HelpMessage = RecHelp;
    h.HudPause = [](float) { g_Log.calls.push_back("HudPause"); };
    h.AddTraceMark = RecMark;
    h.BuildHudTexts = REC("BuildHudTexts");
    h.FreeHudTexts = REC("FreeHudTexts");
    h.LevelWonMessage = REC("LevelWonMessage");
    h.GameWonScreen = REC("GameWonScreen");
    h.SaveDemoQuestion = REC("SaveDemoQuestion");
    h.LevelStartMessage = REC("LevelStartMessage");
    h.BuildBoardScene = REC("BuildBoardScene");
    h.BakeShadows = REC("BakeShadows");
    h.ClearTraceMarks = REC("ClearTraceMarks");
    h.UnloadTheme = REC("UnloadTheme");
    h.BoardLightsOn = REC("BoardLightsOn");
    h.MenuLightsOn = REC("MenuLightsOn");
    h.LoadScreen = REC("LoadScreen");
    h.SaveScreen = REC("SaveScreen");
    h.HighScoreScreen = REC("HighScoreScreen");
    h.LoadMenuCar = REC("LoadMenuCar");
    h.WriteScoreFile = REC("WriteScoreFile");
    h.ApplyCamera = [](const CameraView&) { g_Log.calls.push_back("ApplyCamera"); };
    h.SetCurrentMenu = [](MenuPageId p) {
        // Any page other than the in-game one is logged as "MainMenu".
        g_Log.calls.push_back(p == MenuPageId::InGame ? "InGameMenu" : "MainMenu");
    };
    h.NameEntryScreen = [](int, int) { g_Log.calls.push_back("NameEntryScreen"); };
    h.SaveScreenShot = RecShot;
    h.LoadAreaLevels = RecLoadArea;
    h.EndProgram = RecExit;

    g_App = AppState{};
    g_App.GameActive = true;
    g_Options = GameOptions{};
    g_Options.Speed = 4;
    g_Options.Help = 0;
    g_ThemeRules.BlocRotateVertical = Vector3f{90, 0, 0};
    g_ThemeRules.BlocRotateHorizontal = Vector3f{0, 0, 90};
    g_FrameClock.step = 1;
    ResetCameraPresets(true);
    SelectCameraPreset(0);
    ClearDemoRecording();
    ClearUndoHistory(g_UndoHistory, 0);
    ASSERT_TRUE(InitPile());
    g_Game = GameState{};
    // Screenshot names are numbered from this counter, so each test starts again at 00.
    g_ScreenShotCounter = 0;
}

// Tests without this fixture run in the same process and must not find the recorders still
// installed.
void GameTest::TearDown() { ResetGameHooks(); }

void GameTest::Play(const std::vector<std::string>& rows, int difficulty, int level) {
    // The board and the level number must be in place before SetUpLevel, which builds the running
    // game from them.
    g_LevelSet.grids[level] = GridFromRows(rows);
    g_Game.difficulty = difficulty;
    g_Game.playerDifficulty = difficulty;
    g_Game.level = level;
    g_Game.helpEnabled = g_Options.Help != 0;
    g_Game.helpObjetPending = g_Game.helpBlockPending = g_Game.helpBombPending = g_Game.helpEnabled;
    ASSERT_TRUE(SetUpLevel());
    ClearDemoRecording();
    // Setting up the level calls hooks itself; clearing here leaves only the calls caused by the
    // test. Sounds, marks and help topics are not cleared and add up over several Play calls.
    g_Log.calls.clear();
}

void GameTest::Frame(const GameInput& in) {
    // Set on every call, so a test that changed the step for one frame does not affect later ones.
    g_FrameClock.step = 1;
    RunGameFrame(in);
}

void GameTest::Frames(int n, const GameInput& in) {
    for (int i = 0; i < n; ++i) Frame(in);
}

// The limit turns a step that never ends into a failed check instead of an endless loop.
void GameTest::RunToRest(int maxFrames) {
    for (int i = 0; i < maxFrames && (g_Game.moveRemaining != 0); ++i) Frame();
    ASSERT_EQ(g_Game.moveRemaining, 0) << "the step never ended";
    Frame();  // the frame at rest runs the at-rest checks
}

// The key is held for a single frame, so the car makes one step and does not start another when it
// comes to rest.
void GameTest::Step(int key) {
    Frame(Held(key));
    RunToRest();
}

void GameTest::Press(int key) { Frame(Released(key)); }
