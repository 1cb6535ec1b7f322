// Shared set-up of the game-file fuzzers: quiet hooks, the pile, a scratch
// working directory, and a small level to play on.
#pragma once

#include "game/level.h"

// Once per process: hooks that never exit or draw, the dead-position pile,
// a scratch directory with save/ and demo/, and fast steps.
void FuzzGameSetUp();

// While alive, the working directory is the scratch directory (the game's
// files are named relative to it). libFuzzer writes its corpus by relative
// path too, so the directory is only borrowed for one input.
class InScratchDir {
public:
    InScratchDir();
    ~InScratchDir();
};
// A walled room with objects, holes, a bomb and a start, filled into every
// level of g_LevelSet by the level-loading hook.
const LevelGrid& FuzzBoard();
