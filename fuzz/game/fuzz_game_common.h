// Shared set-up of the game-file fuzzers: quiet hooks, the pile, a scratch
// working directory, and a small level to play on.
#pragma once

#include "game/level.h"

// Once per process: hooks that never exit or draw, the dead-position pile,
// a fresh working directory with save/ and demo/, and fast steps.
void FuzzGameSetUp();
// A walled room with objects, holes, a bomb and a start, filled into every
// level of g_LevelSet by the level-loading hook.
const LevelGrid& FuzzBoard();
