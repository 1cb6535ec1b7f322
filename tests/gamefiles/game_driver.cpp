/*
 * Runs the real game without a display by replacing hooks and feeding input one frame at a time.
 * InstallDriverHooks comes first, then BeginGame or PlayDemo; Step and PressKey each send one
 * frame of input and then idle frames until the game is at rest. Results are left in the game's
 * globals and in g_DriverLog, which the hooks fill while frames run.
 */
#include "game_driver.h"

#include "game/state/app_state.h"
#include "game/analysis.h"
#include "game/demo_file.h"
#include "game/hooks.h"
#include "game/lifecycle.h"
#include "game/rules.h"
#include "game/savegame.h"
#include "res/options.h"

DriverLog g_DriverLog;

namespace {

void CountExit(int) { ++g_DriverLog.endProgramCalls; }

void AnswerYes() {
    ++g_DriverLog.demoQuestions;
    if (g_DriverLog.writeDemoOnWin) g_DriverLog.demoWrites.push_back(WriteDemo(g_Game.area, g_Game.level));
}

int ArrowKey(Direction d) {
    switch (d) {
        case North: return KeyUp;
        case South: return KeyDown;
        case West: return KeyLeft;
        default: return KeyRight;
    }
}

}  // namespace

void InstallDriverHooks() {
    g_DriverLog = DriverLog{};
    // The driver's own two hooks are set after both set-up calls, so that neither can replace
    // them.
    ResetGameHooks();
    InstallGameFileHooks();
    g_GameHooks.EndProgram = CountExit;
    g_GameHooks.SaveDemoQuestion = AnswerYes;
    g_Options.Speed = 4;
    g_Options.Help = 0;
    g_App = AppState{};
    g_App.MenuActive = true;
    SelectCameraPreset(0);
    if (!g_Pile.column) InitPile();
}

void BeginGame(int area, int level, int difficulty) {
    g_Options.Difficulty = difficulty;
    g_App.GameActive = true;
    g_App.MenuActive = false;
    g_App.DemoPlayback = false;
    StartGame(area, level);
}

void Frame(const GameInput& in) {
    g_FrameClock.step = 1;
    RunGameFrame(in);
}

bool Step(Direction d) {
    GameInput in;
    in.Hold(ArrowKey(d));
    int movesBefore = g_Game.moves;
    Frame(in);
    // Waits for a running explosion as well as the car, so the next input meets a settled board.
    // The cap of 200 frames keeps a stuck game from hanging the test.
    for (int i = 0; i < 200 && (g_Game.moveRemaining != 0 || g_Game.explosionTimer != 0); ++i) Frame();
    // Compares the move counter, not the position, to tell whether a step was made.
    return g_Game.moves != movesBefore;
}

void PressKey(int key) {
    GameInput in;
    in.Release(key);
    Frame(in);
    for (int i = 0; i < 200 && (g_Game.moveRemaining != 0 || g_Game.explosionTimer != 0); ++i) Frame();
}

bool PlayDemo(int area, int level) {
    StartDemoPlayback(area, level);
    for (int i = 0; i < 100000 && g_App.DemoPlayback; ++i) Frame();
    return !g_App.DemoPlayback;
}

bool SameEndGrid(const LevelGrid& replayed, const LevelGrid& live) {
    // A playback never handles a won level, so a replay that filled every
    // hole still has its objects in their holes unfixed where the live game
    // fixed them all; elsewhere a fixed object and one that can still be
    // pushed out of its hole are different boards.
    const bool won = CountHoles(replayed) == 0;
    for (int i = 0; i < GridCells; ++i) {
        CellCode r = replayed.cells[i];
        // For example, a replay that ends with ObjetOn in its last hole matches ObjetFixed in the
        // live game. If a hole is still open, the same pair counts as a difference.
        if (won && r == ObjetOn) r = ObjetFixed;
        if (r != live.cells[i]) return false;
    }
    return true;
}

// For reading in failure messages: all wall codes print as '#', and codes without a letter as '?',
// so equal text does not prove equal grids.
std::string GridText(const LevelGrid& g) {
    std::string s;
    for (int y = 0; y < GridHeight; ++y) {
        for (int x = 0; x < GridWidth; ++x) {
            CellCode c = g.at(x, y);
            char ch = '?';
            if (c == Floor) ch = ' ';
            else if (c == Hole) ch = '.';
            else if (c == Start) ch = 'S';
            else if (c == Bomb) ch = 'B';
            else if (c == Objet) ch = 'o';
            else if (c == ObjetOn) ch = '*';
            else if (c == ObjetFixed) ch = 'X';
            else if (IsWallCode(c)) ch = '#';
            s += ch;
        }
        s += '\n';
    }
    return s;
}
