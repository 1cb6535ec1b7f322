// What the solver knows of the car's steps before it searches: the cells as
// sets of bits, one step of a whole set at a time, and what a step does by
// the code of the cell it enters, as the rules answer it once per search.
// The push search walks the car with these, and so does the corral test.
#pragma once

#include <cstdint>

#include "level_model.h"
#include "search.h"

namespace solver {

constexpr int StepX[4] = {-1, 1, 0, 0};
constexpr int StepY[4] = {0, 0, -1, 1};

// A set of cells, one bit each, for the car's walk: a whole layer of the
// breadth-first search is a few shifts and masks, where a cell-by-cell walk
// spends most of its time on branches it cannot predict.
constexpr int CellWords = (GridCells + 63) / 64;
struct CellSet {
    uint64_t w[CellWords] = {};
    void Set(int c) { w[c >> 6] |= uint64_t(1) << (c & 63); }
    bool Has(int c) const { return (w[c >> 6] >> (c & 63)) & 1; }
    bool Empty() const {
        uint64_t any = 0;
        for (uint64_t x : w) any |= x;
        return any == 0;
    }
    template <typename F>
    void ForEach(F f) const {
        for (int i = 0; i < CellWords; ++i)
            for (uint64_t x = w[i]; x; x &= x - 1) f(i * 64 + __builtin_ctzll(x));
    }
};

// The cells one step from those of `s` in direction A (StepX/StepY), kept
// on the board: `inRow[A]` drops what a step east or west would carry over
// into the next row, and the cells beyond the last.
template <int A>
inline CellSet Stepped(const CellSet& s, const CellSet* inRow) {
    CellSet out;
    constexpr int By = A == 0 || A == 1 ? 1 : GridWidth;
    if (A == 1 || A == 3) {   // towards higher cells
        out.w[0] = s.w[0] << By;
        for (int i = 1; i < CellWords; ++i) out.w[i] = (s.w[i] << By) | (s.w[i - 1] >> (64 - By));
    } else {
        for (int i = 0; i + 1 < CellWords; ++i) out.w[i] = (s.w[i] >> By) | (s.w[i + 1] << (64 - By));
        out.w[CellWords - 1] = s.w[CellWords - 1] >> By;
    }
    for (int i = 0; i < CellWords; ++i) out.w[i] &= inRow[A].w[i];
    return out;
}
inline CellSet Stepped(const CellSet& s, int a, const CellSet* inRow) {
    switch (a) {
        case 0: return Stepped<0>(s, inRow);
        case 1: return Stepped<1>(s, inRow);
        case 2: return Stepped<2>(s, inRow);
        default: return Stepped<3>(s, inRow);
    }
}

// What a step does, by the code of the cell it enters and whether a bomb
// is carried: asked of the rules once per search on a small board of its
// own (the car's step is decided by that one cell, and a push also by the
// cell beyond, which is given room here). walks: the car only moves;
// acts: the board may change (a push, a bomb taken), so the search asks
// the rules again on the real board.
struct StepTable {
    bool walks[2][256] = {};
    bool acts[2][256] = {};
    // An object pushed toward a cell of this code may move (the rules
    // refuse the push otherwise, changing nothing).
    bool takesObject[256] = {};
    // walks and acts in one: what the walk does on entering a cell.
    enum : uint8_t { Stops = 0, Walks = 1, Acts = 2 };
    uint8_t kind[2][256] = {};
    // The cell next to each cell in each direction, -1 beyond the edge.
    int16_t neighbour[GridCells][4];
    // Per direction, the cells a step that way can land on from another
    // cell of the board (see Stepped).
    CellSet landing[4];
};

inline bool IsObjectCell(int code) { return code == Objet || code == ObjetOn; }

// Fills the table by asking the rules on their small boards, and the
// neighbours and landing cells from the board's shape.
void ProbeSteps(RuleStepper& rules, StepTable& t);

}  // namespace solver
