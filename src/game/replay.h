// Headless demo replay: a demo run through the real controller and rules,
// frame by frame with a fixed frame step, as the game plays it back. Used by
// the zorvath-replay tool, the level solver's checks, the tests, and the
// saved-game code (which checks that a recording still replays the game it
// recorded before it is written as a demo).
#pragma once

#include "game/demo_file.h"
#include "game/level.h"

struct ReplayResult {
    bool finished = false;  // the codes ran out with the car at rest
    LevelGrid grid;
    int carX = 0, carY = 0;
    float heading = 0;
    int moves = 0;
    int carriedBomb = 0;
    int holes = 0;
    bool won = false;       // holes == 0
    long frames = 0;
};

// Plays the demo on levelGrid (the level's own data as its level file holds
// it) with the demo's difficulty and mirror flags, through RunGameFrame with
// g_FrameClock.step = step, until the playback ends. The program's globals
// (game state, undo history, recording, application flags, hooks, frame
// clock, cameras) are saved before and put back after, and the hooks are
// no-ops meanwhile, so this may run in the middle of a game. False (with
// finished false) when step is not positive or the playback does not end
// within a generous frame budget.
bool ReplayDemo(const LevelGrid& levelGrid, int area, int level, const DemoFileData& demo,
                float step, ReplayResult& out);

// The result as the one-line JSON object the replay tool prints.
std::string ReplayResultJson(const ReplayResult& r);
