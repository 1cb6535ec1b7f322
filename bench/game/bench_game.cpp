// How long one push costs the rules, dead-position test included, on a
// board crowded with objects and walls (target: at most 2 us per push).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/analysis.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "game/lifecycle.h"
#include "game/rules.h"
#include "game/undo.h"
#include "res/options.h"

namespace {

// Object chains next to walls so that the frozen test recurses through
// several neighbours before it answers.
const char* const kCrowded[GridHeight] = {
    "####################",
    "#$$ $ $$ $ $$ $ $$ #",
    "#  $ $  $ $  $ $  $#",
    "#$$ $ $$ $ $$ $ $$ #",
    "# #### ### ### ### #",
    "#$ $ $ $ $ $ $ $ $ #",
    "# $ $ $  $ $ $ $ $ #",
    "#$ $ $ $ .  $ $ $ $#",
    "# $ $ $ $@ $ $ $ $ #",
    "#$ $ $ $ $$ $ $ $ $#",
    "# #### ### ### ### #",
    "#$$ $ $$ $ $$ $ $$ #",
    "#  $ $  $ $  $ $  $#",
    "#$$ $ $$ $ $$ $ $. #",
    "####################",
};

LevelGrid CrowdedGrid() {
    LevelGrid g;
    for (int y = 0; y < GridHeight; ++y) {
        for (int x = 0; x < GridWidth; ++x) {
            const char c = kCrowded[y][x];
            g.at(x, y) = c == '#' ? 23 : c == '$' ? Objet : c == '.' ? Hole : c == '@' ? Start : Floor;
        }
    }
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth; ++x)
            if (IsWallCode(g.at(x, y))) g.at(x, y) = AutoTileWallIn(g, x, y);
    return g;
}

GameState& SetUp() {
    static GameState g;
    static bool done = false;
    if (!done) {
        InitPile();
        g_Options.Speed = 8;
        g.difficulty = Easy;
        if (!SetUpLevelFrom(g, CrowdedGrid(), false) || g.objetCount != MaxObjets) {
            std::fprintf(stderr, "bench_game: the crowded board did not set up\n");
            std::abort();
        }
        done = true;
    }
    return g;
}

// The car at (9,8) pushes West: the object at (8,8) goes to (7,8), between
// objects above, below and to its left, so the frozen test recurses.
void BM_PushWithDeadTest(benchmark::State& state) {
    GameState& g = SetUp();
    g.heading = 0;
    long dead = 0;
    for (auto _ : state) {
        TryMove(g, West);
        dead += g.deadPushRequest;
        // Put the board back for the next round: land the step and pop the
        // push's undo group (restoring two cells, the entry and the car).
        FinishRunningStep(g);
        PopUndoGroup(g_UndoHistory, g);
        g.deadPushRequest = false;
        benchmark::DoNotOptimize(g.grid);
    }
    state.counters["dead"] = double(dead) / double(state.iterations());
}
BENCHMARK(BM_PushWithDeadTest);

// The dead-position test alone on every object of the crowded board.
void BM_DeadPositionAllObjects(benchmark::State& state) {
    GameState& g = SetUp();
    std::vector<int> cells;
    for (int i = 0; i < GridCells; ++i)
        if (g.grid.cells[i] == Objet) cells.push_back(i);
    for (auto _ : state) {
        int dead = 0;
        for (int i : cells) dead += IsDeadPosition(g.grid, i % GridWidth, i / GridWidth);
        benchmark::DoNotOptimize(dead);
    }
    state.counters["objects"] = double(cells.size());
    state.SetItemsProcessed(state.iterations() * int64_t(cells.size()));
}
BENCHMARK(BM_DeadPositionAllObjects);

// A whole step to rest as a search program runs it: push, animation,
// fixing walk; then the undo that a search does not need but the bench
// uses to start over.
void BM_StepToRest(benchmark::State& state) {
    GameState& g = SetUp();
    for (auto _ : state) {
        g.heading = 0;
        const StepResult r = RunStepToRest(g, West);
        benchmark::DoNotOptimize(r);
        PopUndoGroup(g_UndoHistory, g);
    }
}
BENCHMARK(BM_StepToRest);

}  // namespace

BENCHMARK_MAIN();
