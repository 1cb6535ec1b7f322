// Solving the shipped levels on Hard, proven optimal, as the solutions table
// does: the first solver (one state per car cell) and the push search side
// by side, level by level in one run so that both see the same load, then
// the push search on several threads. Prints per level and in total the
// time, the states expanded per second and the peak memory of the search
// tables, the process's peak resident memory, and the load average.
//
//   taskset -c 0,1 build/bench/solver/bench_solver --threads 2    # two cores
//   build/bench/solver/bench_solver --threads 15 --new-only        # the push search on 15 threads only
//   build/bench/solver/bench_solver --levels DIR                   # DIR: another set's area1.txt, area2.txt
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game/game_state.h"
#include "lib/game_adapter.h"
#include "lib/level_input.h"
#include "lib/search.h"

namespace {

// A file that cannot be read is reported and skipped, so the result may hold one area's levels or
// none, in which case main prints an empty table and zero totals.
std::vector<solver::InputLevel> ShippedLevels(const std::string& dir) {
    std::vector<solver::InputLevel> all;
    for (const char* name : {"area1.txt", "area2.txt"}) {
        std::vector<solver::InputLevel> levels;
        std::string error;
        std::string path = dir + "/" + name;
        if (!solver::ReadInputLevels(path, levels, error)) {
            std::fprintf(stderr, "bench_solver: %s\n", error.c_str());
            continue;
        }
        all.insert(all.end(), levels.begin(), levels.end());
    }
    return all;
}

// Keeps the first three fields of the file, the 1, 5 and 15 minute averages. If it cannot be
// opened, the strings stay empty and only the two spaces come back.
std::string LoadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

// The kernel gives this high-water mark in kB after a six-character label, so 204800 becomes 200
// MB. Returns 0 when the line is not found.
double PeakResidentMB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// The defaults stand for a search that was skipped or whose board could not be set up: no time, no
// states, and -1 moves.
struct Run {
    double seconds = 0;
    uint64_t expanded = 0;
    double peakMB = 0;
    int moves = -1;
    bool proven = false;
};

// Both solvers get the same board, rules and limits, so bySteps changes nothing but the search
// itself.
Run SolveLevel(const solver::InputLevel& in, bool bySteps, int threads, int corral) {
    Run run;
    solver::Board start;
    solver::SetUpChoice choice;
    choice.difficulty = Hard;
    if (!solver::SetUpBoard(in.grid, choice, start)) return run;
    solver::GameRuleStepper rules;
    solver::SearchOptions opt;
    opt.progress = false;
    opt.memoryLimitMB = 3500;
    opt.threads = threads;
    opt.corralBudget = corral;
    // The clock starts after the board is set up, so the time covers the search alone.
    auto t0 = std::chrono::steady_clock::now();
    solver::SearchResult r = bySteps ? solver::SolveBySteps(start, rules, opt) : solver::Solve(start, rules, opt);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.expanded = r.expanded;
    run.peakMB = r.peakMB;
    // Without a solution the count is -1, so two searches that both fail to solve a level still
    // agree in main's comparison.
    run.moves = r.outcome == solver::SearchOutcome::Solved ? r.moves : -1;
    run.proven = r.provenOptimal;
    return run;
}

// Sums over levels, except the peak: the searches run one after another, so the largest single
// peak is kept.
struct Total {
    double seconds = 0, peakMB = 0;
    uint64_t expanded = 0;
    int proven = 0;
    void Add(const Run& r) {
        seconds += r.seconds;
        expanded += r.expanded;
        peakMB = std::max(peakMB, r.peakMB);
        proven += r.proven;
    }
};

}  // namespace

int main(int argc, char** argv) {
    int threads = 2;
    // Starts from the library's own default, so a run without --corral searches as SearchOptions
    // would by itself.
    int corral = solver::SearchOptions().corralBudget;
    bool newOnly = false;
    std::string dir = std::string(ZORVATH_SOURCE_DIR) + "/data/levels";
    for (int i = 1; i < argc; ++i) {
        // atoi gives 0 for text that is no number, which the lower bound turns into one thread.
        if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) threads = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--new-only")) newOnly = true;
        else if (!std::strcmp(argv[i], "--levels") && i + 1 < argc) dir = argv[++i];
        else if (!std::strcmp(argv[i], "--corral") && i + 1 < argc) corral = std::max(0, std::atoi(argv[++i]));
        else {
            // An option given last without its value also ends up here, because its branch
            // requires a following argument.
            std::fprintf(stderr, "usage: bench_solver [--threads N] [--new-only] [--levels DIR] [--corral N]\n");
            return 1;
        }
    }
    const std::vector<solver::InputLevel> levels = ShippedLevels(dir);
    std::printf("bench_solver: %s\n", dir.c_str());
    std::printf("bench_solver: %zu levels on Hard, proven optimal; %u hardware threads seen, push search on 1 and %d\n",
                levels.size(), std::thread::hardware_concurrency(), threads);
    std::printf("load average at start: %s\n\n", LoadAverage().c_str());
    std::printf("%-6s %-5s | %10s %9s %7s | %10s %9s %7s | %10s %9s %7s | %s\n", "level", "moves",
                "steps s", "states/s", "MB", "push1 s", "states/s", "MB", "pushN s", "states/s", "MB", "new/old");
    Total old, one, many;
    bool agree = true;
    for (const auto& in : levels) {
        // With --new-only, a and b keep their defaults, so their columns and totals print as
        // zeros.
        Run a, b, c;
        if (!newOnly) a = SolveLevel(in, true, 1, corral);
        if (!newOnly) b = SolveLevel(in, false, 1, corral);
        c = SolveLevel(in, false, threads, corral);
        old.Add(a);
        one.Add(b);
        many.Add(c);
        if (!newOnly && (a.moves != b.moves || b.moves != c.moves)) agree = false;
        // Guards the division for skipped runs. 1000000 states in 4 s give 250000 per second.
        auto rate = [](const Run& r) { return r.seconds > 0 ? r.expanded / r.seconds : 0.0; };
        // Area and level count from 0 inside and from 1 in print. The last column is the threaded
        // push time over the first solver's: 2 s against 8 s prints 0.25, and a skipped first
        // solver prints 0.00.
        std::printf("%-6s %5d | %10.3f %9.0f %7.1f | %10.3f %9.0f %7.1f | %10.3f %9.0f %7.1f | %.2f\n",
                    (std::to_string(in.area + 1) + "-" + std::to_string(in.level + 1)).c_str(), c.moves,
                    a.seconds, rate(a), a.peakMB, b.seconds, rate(b), b.peakMB, c.seconds, rate(c), c.peakMB,
                    a.seconds > 0 ? c.seconds / a.seconds : 0.0);
        std::fflush(stdout);
    }
    // Total states over total time, so long levels weigh more: 100 states in 1 s and 100 in 3 s
    // give 50 per second, not the 66.7 that averaging the two rates would.
    auto rate = [](const Total& t) { return t.seconds > 0 ? t.expanded / t.seconds : 0.0; };
    std::printf("\ntotal: steps %.2f s (%.0f states/s, %d proven, peak %.0f MB) | push, 1 thread %.2f s "
                "(%.0f states/s, %d proven, peak %.0f MB) | push, %d threads %.2f s (%.0f states/s, %d proven, peak %.0f MB)\n",
                old.seconds, rate(old), old.proven, old.peakMB, one.seconds, rate(one), one.proven, one.peakMB,
                threads, many.seconds, rate(many), many.proven, many.peakMB);
    if (!newOnly && old.seconds > 0)
        std::printf("push search on %d threads / first solver: %.2f of its time\n", threads, many.seconds / old.seconds);
    std::printf("peak resident memory of the process: %.0f MB\n", PeakResidentMB());
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    if (!agree) std::printf("THE SEARCHES DISAGREE ON SOME LEVEL'S FEWEST MOVES\n");
    // A disagreement makes the exit status 1, so a calling script can notice it. With --new-only
    // nothing is compared and the status is 0.
    return agree ? 0 : 1;
}
