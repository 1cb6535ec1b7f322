// Dead-position analysis: can a pushed object still ever reach a hole?
// A dead answer is certain; a live one may still be lost.
#pragma once

#include "game/level.h"

constexpr int PileSize = 1000;

// The path of the recursive frozen test: column and row of each position.
struct Pile {
    unsigned char* column = nullptr;
    unsigned char* row = nullptr;
};
// One per thread: the solver runs the rules on several threads at once.
extern thread_local Pile g_Pile;

bool InitPile();
void FreePile();

// The tests read the grid in play (a GameState's own grid) rather than a
// level of LevelSet by number, so that copies of a state can be analysed.
bool IsDeadPosition(const LevelGrid& grid, int x, int y);
bool IsFrozen(const LevelGrid& grid, int x, int y, int depth);

enum WallSide : int { SideBelow = 0, SideAbove = 1, SideRight = 2, SideLeft = 3 };
bool WallLineDead(const LevelGrid& grid, int x, int y, WallSide side);
