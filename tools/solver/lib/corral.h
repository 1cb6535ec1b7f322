// Lost states that the bound cannot see: objects shut in a part of the board
// the car cannot get into, which no sequence of pushes brings to holes.
#pragma once

#include <string>
#include <unordered_map>

#include "level_model.h"
#include "search.h"
#include "step_table.h"

namespace solver {

// The answers of earlier sub-searches by the board they searched, kept by
// one search thread.
struct CorralMemo {
    static constexpr size_t MaxEntries = 1 << 20;
    std::unordered_map<std::string, bool> lost;
    uint64_t hits = 0;
};

// What the test did, for the search's statistics.
struct CorralCounts {
    uint64_t tried = 0;      // sub-searches run
    uint64_t dead = 0;       // ... that found the state lost
    uint64_t cutOff = 0;     // ... stopped by their budget (counted as not lost)
};

// True only when the state can never be won. A corral is a connected part
// of the cells the car cannot walk to, with the objects in it; the car can
// only get in by pushing one of its objects. When it holds more objects off
// holes than the board has objects to spare, the objects of the corral
// alone (every other movable object taken off the board, which leaves the
// car and those objects more room: a push the rules allow with them there
// is allowed without them) are searched through the rules' own pushes,
// up to `budget` boards. If none of the boards they can reach has few enough
// of them off holes, nor one of them pushed out of the corral, the state is
// lost: a win would leave at most the spare number of objects off holes,
// and its pushes of these objects would be possible on the emptier board
// too. Running out of the budget answers "not lost".
// Only asked with no bomb on the board or in the car (a bomb could open
// walls). `model`: the level's (its open cells); `steps`: the rules'
// answers by cell code (ProbeSteps). `reachedCells`: the cells
// the car walks to, a bit each (cell c: bit c % 64 of word c / 64), when the
// caller has them already; `objectCells`: the cells of every object
// (ObjectCells), likewise.
bool CorralDead(const LevelModel& model, RuleStepper& rules, const StepTable& steps, const Board& board,
                int budget, CorralMemo* memo = nullptr, CorralCounts* counts = nullptr,
                const uint64_t* reachedCells = nullptr, const int16_t* objectCells = nullptr,
                int objectCellCount = 0);

}  // namespace solver
