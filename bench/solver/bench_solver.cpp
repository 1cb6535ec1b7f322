// Solving the shipped levels on Hard, as the solutions table does: one
// iteration solves all of them. Counters: states expanded per second, the
// peak memory of the largest search, and how many were proven optimal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "lib/game_adapter.h"
#include "lib/level_input.h"
#include "lib/search.h"

namespace {

std::vector<solver::InputLevel> ShippedLevels() {
    std::vector<solver::InputLevel> all;
    for (const char* name : {"area1.txt", "area2.txt"}) {
        std::vector<solver::InputLevel> levels;
        std::string error;
        std::string path = std::string(ZORVATH_SOURCE_DIR) + "/data/levels/" + name;
        if (!solver::ReadInputLevels(path, levels, error)) {
            std::fprintf(stderr, "bench_solver: %s\n", error.c_str());
            continue;
        }
        all.insert(all.end(), levels.begin(), levels.end());
    }
    return all;
}

void BM_SolveShippedLevelsHard(benchmark::State& state) {
    const std::vector<solver::InputLevel> levels = ShippedLevels();
    double expanded = 0, peakMB = 0;
    int proven = 0;
    for (auto _ : state) {
        proven = 0;
        for (const auto& in : levels) {
            solver::Board start;
            solver::SetUpChoice choice;
            choice.difficulty = Hard;
            if (!solver::SetUpBoard(in.grid, choice, start)) continue;
            solver::GameRuleStepper rules;
            solver::SearchOptions opt;
            opt.progress = false;
            opt.memoryLimitMB = 3500;
            solver::SearchResult r = solver::Solve(start, rules, opt);
            expanded += double(r.expanded);
            peakMB = std::max(peakMB, r.peakMB);
            proven += r.provenOptimal;
        }
    }
    state.counters["levels"] = double(levels.size());
    state.counters["proven"] = proven;
    state.counters["states/s"] = benchmark::Counter(expanded, benchmark::Counter::kIsRate);
    state.counters["peakMB"] = peakMB;
}
BENCHMARK(BM_SolveShippedLevelsHard)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
