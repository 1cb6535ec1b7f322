#include "game/replay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "game/state/app_state.h"
#include "game/analysis.h"
#include "game/controller.h"
#include "game/demo.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "game/lifecycle.h"
#include "game/rules.h"
#include "game/undo.h"
#include "res/options.h"

namespace {

void IgnoreExit(int) {}

// Everything RunGameFrame and the lifecycle touch, kept aside while a replay
// borrows the globals.
struct SavedGlobals {
    GameState game;
    UndoHistory undo;
    DemoRecording demo;
    AppState app;
    GameHooks hooks;
    FrameClock clock;
    CameraView presets[3];
    int activePreset;
    CameraView* activeCamera;
    int screenShotCounter;

    void Take() {
        game = g_Game;
        undo = g_UndoHistory;
        demo = g_DemoRecording;
        app = g_App;
        hooks = g_GameHooks;
        clock = g_FrameClock;
        std::memcpy(presets, CameraPresets, sizeof presets);
        activePreset = ActivePreset;
        activeCamera = ActiveCamera;
        screenShotCounter = g_ScreenShotCounter;
    }
    void PutBack() const {
        g_Game = game;
        g_UndoHistory = undo;
        g_DemoRecording = demo;
        g_App = app;
        g_GameHooks = hooks;
        g_FrameClock = clock;
        std::memcpy(CameraPresets, presets, sizeof presets);
        ActivePreset = activePreset;
        ActiveCamera = activeCamera;
        g_ScreenShotCounter = screenShotCounter;
    }
};

// An upper bound on the frames one code can take: a half turn (twice the
// step time), an explosion, the pause after an undo and after fixing, plus
// slack. The options allow any Speed, so it is part of the bound.
long FrameBudget(size_t codes, float step) {
    double speed = g_Options.Speed > 0 ? g_Options.Speed : 1;
    double perCode = std::ceil((2 * speed + 60 + 50 + 50 + 10) / step) + 4;
    double total = (static_cast<double>(codes) + 4) * perCode + 1000;
    return total > 2e9 ? 2000000000L : static_cast<long>(total);
}

}  // namespace

bool ReplayDemo(const LevelGrid& levelGrid, int area, int level, const DemoFileData& demo,
                float step, ReplayResult& out) {
    out = ReplayResult{};
    if (!(step > 0) || !std::isfinite(step)) return false;
    // The dead-position test needs its path buffer; a tool or test that has
    // not run the program's start-up gets it here, once.
    if ((!g_Pile.column || !g_Pile.row) && !InitPile()) return false;

    // The saved copies are large (the recording alone is 64 kB): heap.
    auto saved = std::make_unique<SavedGlobals>();
    saved->Take();

    ResetGameHooks();
    g_GameHooks.EndProgram = IgnoreExit;

    g_App.GameActive = true;
    g_App.MenuActive = false;
    g_App.DemoPlayback = true;
    g_App.DeveloperMode = false;

    // A fresh level state as StartGame leaves it, with the demo's
    // difficulty and mirror flags in place as ReadDemo puts them.
    g_Game = GameState{};
    g_Game.area = area;
    g_Game.level = level;
    g_Game.playerDifficulty = saved->game.difficulty;
    g_Game.difficulty = demo.difficulty;
    g_Game.mirroredLeftRight = demo.mirroredLeftRight != 0;
    g_Game.mirroredTopBottom = demo.mirroredTopBottom != 0;
    g_Game.helpEnabled = false;
    ClearUndoHistory(g_UndoHistory, 0);
    ClearDemoRecording();
    size_t n = demo.codes.size() > static_cast<size_t>(DemoCapacity) ? DemoCapacity : demo.codes.size();
    if (n) std::memcpy(g_DemoRecording.codes, demo.codes.data(), n);
    g_DemoRecording.length = static_cast<int32_t>(n);
    g_DemoRecording.position = 0;

    bool ok = SetUpLevelFrom(g_Game, levelGrid, true);
    if (ok) {
        const GameInput noKeys{};
        long budget = FrameBudget(n, step);
        g_FrameClock.step = step;
        // The controller ends the playback (EndGame clears DemoPlayback) in
        // the first frame at rest, with no explosion or pause running, after
        // the last code.
        while (g_App.DemoPlayback && out.frames < budget) {
            g_FrameClock.step = step;
            RunGameFrame(noKeys);
            ++out.frames;
        }
        out.finished = !g_App.DemoPlayback;
    }

    out.grid = g_Game.grid;
    out.carX = g_Game.carX;
    out.carY = g_Game.carY;
    out.heading = g_Game.heading;
    out.moves = g_Game.moves;
    out.carriedBomb = g_Game.carriedBomb;
    out.holes = CountHoles(g_Game.grid);
    out.won = out.holes == 0;

    saved->PutBack();
    return ok && out.finished;
}

std::string ReplayResultJson(const ReplayResult& r) {
    std::string s = "{\"grid\": [";
    char buf[64];
    for (int i = 0; i < GridCells; ++i) {
        std::snprintf(buf, sizeof buf, i ? ", %d" : "%d", r.grid.cells[i]);
        s += buf;
    }
    // Headings at rest are whole degrees; %.9g keeps any other value exact.
    std::snprintf(buf, sizeof buf, "], \"car\": [%d, %d], ", r.carX, r.carY);
    s += buf;
    std::snprintf(buf, sizeof buf, "\"heading\": %.9g, ", static_cast<double>(r.heading));
    s += buf;
    std::snprintf(buf, sizeof buf, "\"moves\": %d, \"carriedBomb\": %d, \"holes\": %d, ", r.moves,
                  r.carriedBomb, r.holes);
    s += buf;
    s += r.won ? "\"won\": true}" : "\"won\": false}";
    return s;
}
