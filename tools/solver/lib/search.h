// A* over whole board states. Every step costs one move, setting off a bomb
// costs none; transitions come from a RuleStepper, which the game adapter
// backs with the game's own rule operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "level_model.h"

namespace solver {

// Actions: 0 West, 1 East, 2 North, 3 South (the Direction order of the
// demo codes 1..4), 4 set off the carried bomb (demo code 6).
constexpr int ActionCount = 5;
constexpr int ActionBomb = 4;
uint8_t DemoCodeOf(int action);

enum class StepKind {
    Refused,   // nothing happened (wall, two objects, a refused bomb)
    Walked,    // the car moved, no object moved and no cell changed
    Changed,   // the grid changed (push, bomb taken, walls blown, fixing)
    DeadPush,  // the game would take this push back at once
};

class RuleStepper {
public:
    virtual ~RuleStepper() = default;
    // Applies one action to `from` and leaves the settled result (car at
    // rest, wedged objects fixed) in `to`.
    virtual StepKind Apply(const Board& from, int action, Board& to) = 0;
    // A stepper of its own for another search thread; null when this one
    // cannot be copied (the search then runs on one thread).
    virtual std::unique_ptr<RuleStepper> Clone() const { return nullptr; }
    // What the search knows of the level, so that a stepper may skip
    // looking for what cannot be there: no bomb on the board or in the car
    // ever, and the only cells that can be holes. A stepper may ignore it.
    virtual void KnowLevel(bool noBombs, const std::vector<int>& holeCells) {
        (void)noBombs;
        (void)holeCells;
    }
    // True when the rules, coming to rest on this grid, would change
    // nothing more (no object to fix); false when they would or the
    // stepper cannot tell.
    virtual bool AtRest(const LevelGrid& grid) {
        (void)grid;
        return false;
    }
};

struct SearchOptions {
    double timeLimitSeconds = 0;   // 0: none
    double memoryLimitMB = 0;      // 0: none; counts the search's own tables
    double weight = 1.0;           // > 1 trades optimality for speed
    bool progress = true;          // progress line on stderr
    // Run a quick weighted search first (a tenth of the time, a quarter of
    // the memory), so that a search cut short still reports a solution.
    bool seedWithQuickSolution = true;
    const char* label = "";        // shown at the start of the progress line
    int threads = 1;               // search threads (the push search only)
    // The push search's corral test: boards per sub-search, 0 to leave the
    // test out.
    int corralBudget = 0;
};

enum class SearchOutcome { Solved, NoSolution, OutOfBudget };

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::NoSolution;
    bool provenOptimal = false;    // Solved with weight 1 and no budget cut
    std::vector<uint8_t> codes;    // demo input codes of the solution
    int moves = -1;                // moves as the game counts them
    uint64_t expanded = 0;
    uint64_t generated = 0;
    uint64_t stored = 0;           // states kept by the last search
    double seconds = 0;
    double peakMB = 0;
    int startBound = 0;            // the lower bound of the start state
};

// The solver: A* over the states right after each push (or bomb taken or
// set off), every move between them a shortest walk of the car, as the
// game's rules allow it; frozen objects and fixed holes tighten the bound.
SearchResult Solve(const Board& start, RuleStepper& rules, const SearchOptions& options);

// The first solver, kept to measure the new one against: A* over every
// state the car passes through, one step at a time.
SearchResult SolveBySteps(const Board& start, RuleStepper& rules, const SearchOptions& options);

// One search of either kind: every state whose bound reaches `upper` is
// dropped (1 << 30 for none).
using SearchOnce = SearchResult (*)(const Board& start, RuleStepper& rules, const SearchOptions& options, int upper);
// What both solvers do around their search: unless asked for a weighted
// search, a quick weighted one first on a small part of the budget, then the
// exact one bounded by its solution (which stands should the exact search
// run out).
SearchResult SolveSeeded(const Board& start, RuleStepper& rules, const SearchOptions& options, SearchOnce once);

}  // namespace solver
