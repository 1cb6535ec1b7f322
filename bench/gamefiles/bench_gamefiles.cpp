// A 1,000-input demo replayed headless through the real controller and rules,
// as zorvath-replay and the saved-game check run it. Target: at most 5 ms per
// replay on one core with the tool's default frame step of one frame unit.
#include <benchmark/benchmark.h>

#include <random>

#include "game/analysis.h"
#include "game/demo_file.h"
#include "game/hooks.h"
#include "game/replay.h"
#include "res/options.h"

namespace {

LevelGrid Board() {
    const char* rows[] = {
        "####################",
        "#S   o  .   #      #",
        "#  o  ##  o   .  o #",
        "#   .    o  #   .  #",
        "#  ##  o   .   ##  #",
        "#    .   o    o  . #",
        "#  o   #   .  #    #",
        "####################",
    };
    LevelGrid g;
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth; ++x) {
            char c = y < 8 ? rows[y][x] : '#';
            g.at(x, y) = c == ' ' ? CellCode(Floor) : c == '.' ? CellCode(Hole) : c == 'o' ? CellCode(Objet) : c == 'S' ? CellCode(Start)
                       : CellCode(WallFirst);
        }
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth; ++x)
            if (IsWallCode(g.at(x, y))) g.at(x, y) = AutoTileWallIn(g, x, y);
    return g;
}

// Mostly moves, now and then an undo, like a player trying things out.
DemoFileData Demo(int inputs) {
    std::mt19937 rng(7);
    DemoFileData d;
    for (int i = 0; i < inputs; ++i) d.codes.push_back(rng() % 20 == 0 ? 5 : 1 + rng() % 4);
    return d;
}

void ReplayThousandInputs(benchmark::State& state) {
    InitPile();
    ResetGameHooks();
    g_Options.Speed = 10;
    const float step = static_cast<float>(state.range(0));
    const LevelGrid board = Board();
    const DemoFileData demo = Demo(1000);
    ReplayResult r;
    for (auto _ : state) {
        ReplayDemo(board, 0, 0, demo, step, r);
        benchmark::DoNotOptimize(r.moves);
    }
    state.counters["frames"] = static_cast<double>(r.frames);
    state.counters["moves"] = r.moves;
    state.counters["inputs/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(ReplayThousandInputs)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
