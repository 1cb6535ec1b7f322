#include "game/analysis.h"

#include <cstdio>
#include <cstdlib>

#include "game/game_state.h"

thread_local Pile g_Pile;

namespace {
inline bool IsFree(int c) { return c <= 13; }
inline bool IsOccupied(int c) { return c >= 14; }
// An ObjetOn (100) counts as solid here: a filled hole is a wall for this
// test, so a push beside one can be taken back although the object could
// still move. The levels and the solver are made with this rule.
inline bool IsSolid(int c) { return c >= 15; }
inline bool IsObject(int c) { return c == Objet; }

bool HoleOnLine(const LevelGrid& grid, int x, int y, int dx, int dy) {
    for (int cx = x + dx, cy = y + dy;; cx += dx, cy += dy) {
        const int c = CellAt(grid, cx, cy);
        if (c == Outside || IsSolid(c)) return false;
        if (c == Hole) return true;
    }
}
}  // namespace

bool InitPile() {
    if (g_Pile.column && g_Pile.row) return true;
    FreePile();
    g_Pile.column = static_cast<unsigned char*>(std::calloc(PileSize, 1));
    g_Pile.row = static_cast<unsigned char*>(std::calloc(PileSize, 1));
    if (!g_Pile.column || !g_Pile.row) {
        FreePile();
        std::fprintf(stderr, "InitPile : Out of memory\n");
        return false;
    }
    return true;
}

void FreePile() {
    std::free(g_Pile.column);
    std::free(g_Pile.row);
    g_Pile.column = nullptr;
    g_Pile.row = nullptr;
}

bool IsFrozen(const LevelGrid& grid, int x, int y, int depth) {
    // The path never revisits a cell undetected, so it holds at most one
    // entry per object plus one; the bound only guards a misuse.
    if (depth >= PileSize) return true;
    g_Pile.column[depth] = static_cast<unsigned char>(x);
    g_Pile.row[depth] = static_cast<unsigned char>(y);
    for (int i = 0; i < depth - 1; ++i)
        if (g_Pile.column[i] == x && g_Pile.row[i] == y) return true;

    const int u = CellAt(grid, x, y - 1), d = CellAt(grid, x, y + 1);
    const int l = CellAt(grid, x - 1, y), r = CellAt(grid, x + 1, y);

    if (x == 0 || x == GridWidth - 1) {
        if (!(y != 0 && y != GridHeight - 1 && IsFree(u) && IsFree(d))) return true;
    }
    if (y == 0 || y == GridHeight - 1) {
        if (!(IsFree(l) && IsFree(r))) return true;
    }

    const int ul = CellAt(grid, x - 1, y - 1), ur = CellAt(grid, x + 1, y - 1);
    const int dl = CellAt(grid, x - 1, y + 1), dr = CellAt(grid, x + 1, y + 1);
    if (IsOccupied(l) && IsOccupied(dl) && IsOccupied(d)) return true;
    if (IsOccupied(r) && IsOccupied(dr) && IsOccupied(d)) return true;
    if (IsOccupied(r) && IsOccupied(ur) && IsOccupied(u)) return true;
    if (IsOccupied(l) && IsOccupied(ul) && IsOccupied(u)) return true;

    if ((IsSolid(l) && IsSolid(u)) || (IsSolid(r) && IsSolid(u)) || (IsSolid(r) && IsSolid(d)) ||
        (IsSolid(l) && IsSolid(d)))
        return true;

    const int next = depth + 1;
    auto F = [&](int cx, int cy) { return IsFrozen(grid, cx, cy, next); };
    if (IsSolid(l) && IsObject(u) && F(x, y - 1)) return true;
    if (IsObject(l) && IsSolid(u) && F(x - 1, y)) return true;
    if (IsSolid(r) && IsObject(u) && F(x, y - 1)) return true;
    if (IsObject(r) && IsSolid(u) && F(x + 1, y)) return true;
    if (IsSolid(r) && IsObject(d) && F(x, y + 1)) return true;
    if (IsObject(r) && IsSolid(d) && F(x + 1, y)) return true;
    if (IsSolid(l) && IsObject(d) && F(x, y + 1)) return true;
    if (IsObject(l) && IsSolid(d) && F(x - 1, y)) return true;
    if (IsObject(l) && IsObject(u) && F(x - 1, y) && F(x, y - 1)) return true;
    if (IsObject(r) && IsObject(u) && F(x + 1, y) && F(x, y - 1)) return true;
    if (IsObject(r) && IsObject(d) && F(x + 1, y) && F(x, y + 1)) return true;
    if (IsObject(l) && IsObject(d) && F(x - 1, y) && F(x, y + 1)) return true;
    return false;
}

bool WallLineDead(const LevelGrid& grid, int x, int y, WallSide side) {
    // (wx, wy): the wall neighbour; (ax, ay): "after" along both lines.
    int wx = 0, wy = 0, ax = 0, ay = 0;
    switch (side) {
        case SideBelow: wy = 1; ax = 1; break;
        case SideAbove: wy = -1; ax = 1; break;
        case SideRight: wx = 1; ay = 1; break;
        case SideLeft: wx = -1; ay = 1; break;
    }
    auto objLine = [&](int p) { return int(CellAt(grid, x + p * ax, y + p * ay)); };
    auto wallLine = [&](int p) { return int(CellAt(grid, x + wx + p * ax, y + wy + p * ay)); };

    if (!IsSolid(wallLine(0))) return false;
    // The walks pass over object-line codes up to 15 (a fixed object does not
    // stop them) but stop at 16 or more; the end test below treats 15 as
    // blocking. Outside is 255, so both walks end at the board edge.
    int first = 0;
    if (IsSolid(wallLine(first - 1))) {
        for (;;) {
            if (objLine(first - 1) >= 16) break;
            first -= 1;
            if (!IsSolid(wallLine(first - 1))) break;
        }
    }
    int second = 0;
    if (IsSolid(wallLine(second + 1))) {
        for (;;) {
            if (objLine(second + 1) >= 16) break;
            second += 1;
            if (!IsSolid(wallLine(second + 1))) break;
        }
    }
    for (int p = first; p <= second; ++p)
        if (objLine(p) == Hole) return false;
    if (!IsSolid(objLine(first - 1))) return false;
    if (!IsSolid(objLine(second + 1))) return false;
    return true;
}

bool IsDeadPosition(const LevelGrid& grid, int x, int y) {
    if (!g_Pile.column && !InitPile()) return false;  // no answer: not dead
    if (IsFrozen(grid, x, y, 0)) return true;
    if (y == 0 || y == GridHeight - 1)
        return !HoleOnLine(grid, x, y, -1, 0) && !HoleOnLine(grid, x, y, 1, 0);
    if (x == 0 || x == GridWidth - 1)
        return !HoleOnLine(grid, x, y, 0, -1) && !HoleOnLine(grid, x, y, 0, 1);
    return WallLineDead(grid, x, y, SideBelow) || WallLineDead(grid, x, y, SideAbove) ||
           WallLineDead(grid, x, y, SideRight) || WallLineDead(grid, x, y, SideLeft);
}
