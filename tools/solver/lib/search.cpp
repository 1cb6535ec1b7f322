#include "search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "search_store.h"

namespace solver {

uint8_t DemoCodeOf(int action) { return action == ActionBomb ? 6 : uint8_t(action + 1); }

namespace {

using Clock = std::chrono::steady_clock;
using namespace store;

}  // namespace

namespace {

// One search. `upper`: the moves of a solution already known; only shorter
// ones are looked for (NoSolution then means none is shorter).
SearchResult SolveOnce(const Board& start, RuleStepper& rules, const SearchOptions& opt, int upper) {
    SearchResult result;
    auto t0 = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };

    LevelModel model;
    BuildLevelModel(start, model);
    const int W = model.words;
    const bool exact = opt.weight <= 1.0;
    auto fOf = [&](int g, int h) -> size_t {
        return exact ? size_t(g + h) : size_t(g + std::lround(opt.weight * h));
    };

    NodeStore nodes;
    // The open list takes roughly a tenth more; keep it inside the limit.
    nodes.Init(W, opt.memoryLimitMB > 0 ? size_t(opt.memoryLimitMB * 1048576.0 * 0.9) : 0);
    OpenList open;
    std::vector<uint64_t> key(W), parentKey(W);
    std::vector<int> parentObjects;
    TourTails parentTour;
    struct Child {
        Board board;
        StepKind kind = StepKind::Refused;
        int action = 0;
        uint64_t hash = 0;
    };
    Child children[ActionCount];
    std::vector<uint64_t> childKeys(size_t(ActionCount) * W);
    struct TourCacheEntry {
        bool valid = false;
        uint64_t gridHash = 0;
        TourTails tails;
    };
    std::vector<TourCacheEntry> tourCache(1 << 17);
    auto TourFor = [&](uint64_t gridHash, const Board& board) -> const TourTails& {
        TourCacheEntry& e = tourCache[(gridHash >> 7) & (tourCache.size() - 1)];
        if (!e.valid || e.gridHash != gridHash) {
            ComputeTourTails(model, board, e.tails);
            e.valid = true;
            e.gridHash = gridHash;
        }
        return e.tails;
    };

    int startPush = PushBound(model, start);
    result.startBound = startPush >= NoBound ? -1 : startPush + WalkBound(model, start, startPush);
    if (startPush > 0 && startPush < NoBound) {
        TourTails tour;
        ComputeTourTails(model, start, tour);
        result.startBound = std::max(result.startBound, TourBoundFrom(model, tour, start.carX, start.carY));
    }
    uint64_t h0 = EncodeBoard(model, start, key.data());
    nodes.FindOrAdd(key.data(), h0);
    nodes.pushBound[0] = uint16_t(std::min(startPush, 0xFFFF));

    const uint32_t NoNode = 0xFFFFFFFFu;
    uint32_t incumbent = NoNode;   // best goal generated so far
    if (CountEmptyHoles(start) == 0) {
        incumbent = 0;
    } else if (startPush < NoBound) {
        open.Push(fOf(0, result.startBound), size_t(result.startBound), 0);
    }

    bool cut = false;
    double nextReport = 1.0;
    bool reported = false;
    size_t peakBytes = 0;
    Board cur;
    for (;;) {
        if (incumbent != NoNode) {
            // A weighted search takes its first solution; an exact one stops
            // once no open state can lead to a shorter one.
            if (!exact || open.LowestF() >= nodes.g[incumbent]) break;
        }
        uint32_t n;
        size_t f;
        if (!open.Pop(n, f)) break;
        if (nodes.action[n] & 0x80) continue;   // stale entry of a closed node
        nodes.action[n] |= 0x80;
        ++result.expanded;

        if ((result.expanded & 255) == 0) {
            double t = elapsed();
            size_t bytes = nodes.Bytes() + open.Bytes();
            peakBytes = std::max(peakBytes, bytes);
            if ((opt.timeLimitSeconds > 0 && t > opt.timeLimitSeconds) ||
                (opt.memoryLimitMB > 0 && bytes > opt.memoryLimitMB * 1048576.0)) {
                cut = true;
                break;
            }
            if (opt.progress && t >= nextReport) {
                // f is the bound being proven: no solution shorter than f
                // is left; "best" is the shortest one known.
                int best = incumbent != NoNode ? std::min<int>(upper, nodes.g[incumbent]) : upper;
                char bestText[32] = "";
                if (best < (1 << 30)) std::snprintf(bestText, sizeof bestText, "  best %d", best);
                std::fprintf(stderr, "\r%s%.0f s  expanded %llu  stored %llu  open %zu  f %zu%s  %.0f states/s  %.0f MB   ",
                             opt.label, t, (unsigned long long)result.expanded,
                             (unsigned long long)nodes.size(), open.count, f, bestText, result.expanded / t,
                             bytes / 1048576.0);
                std::fflush(stderr);
                nextReport = t + 1.0;
                reported = true;
            }
        }

        // The parent's key is copied: adding nodes may move the store.
        std::copy(nodes.key(n), nodes.key(n) + W, parentKey.begin());
        const uint64_t parentHash = nodes.hashes[n];
        DecodeBoard(model, parentKey.data(), cur);
        const int g = nodes.g[n];
        const int parentPush = nodes.pushBound[n];
        const int parentCar = cur.carY * GridWidth + cur.carX;
        // The tour part depends on the grid only, shared by every car cell
        // of one arrangement: kept in a small cache by the hash without
        // the car.
        parentTour = TourFor(parentHash ^ model.zCar[parentCar], cur);
        parentObjects.clear();
        for (int c : model.openCells)
            if (cur.grid.cells[c] == Objet || cur.grid.cells[c] == ObjetOn) parentObjects.push_back(c);
        // First every move of this state, so that the hash table slots of
        // all of them are being fetched while the others are worked out.
        int childCount = 0;
        for (int a = 0; a < ActionCount; ++a) {
            if (a == ActionBomb && !cur.carriedBomb) continue;
            Child& c = children[childCount];
            c.kind = rules.Apply(cur, a, c.board);
            if (c.kind == StepKind::Refused || c.kind == StepKind::DeadPush) continue;
            ++result.generated;
            c.action = a;
            uint64_t* k = &childKeys[size_t(childCount) * W];
            if (c.kind == StepKind::Walked) {
                // Only the car moved: patch the parent's key and hash.
                const int car = c.board.carY * GridWidth + c.board.carX;
                std::copy(parentKey.begin(), parentKey.end(), k);
                SetPackedCar(model, k, car);
                c.hash = parentHash ^ model.zCar[parentCar] ^ model.zCar[car];
            } else {
                c.hash = EncodeBoard(model, c.board, k);
            }
            nodes.Prefetch(c.hash);
            ++childCount;
        }
        for (int ci = 0; ci < childCount; ++ci) {
            const Child& c = children[ci];
            const Board& next = c.board;
            const int a = c.action;
            const bool walked = c.kind == StepKind::Walked;
            const int g2 = g + (a == ActionBomb ? 0 : 1);
            if (g2 > 0xFFFE) continue;
            const uint64_t hash = c.hash;
            const uint64_t* childKey = &childKeys[size_t(ci) * W];
            auto [m, added] = nodes.FindOrAdd(childKey, hash);
            if (m == NoRoom) {
                // Out of room: the search cannot go on exactly.
                cut = true;
                break;
            }
            // The bound is only worked out for a state met for the first
            // time or by a shorter way; a state that can never be won is
            // kept, marked, so that it is recognised at once next time.
            if (!added && (nodes.pushBound[m] == DeadMark || nodes.g[m] <= g2)) continue;
            nodes.g[m] = uint16_t(g2);
            nodes.parent[m] = n;
            nodes.action[m] = uint8_t(a);   // open again if it was taken
            int push = walked ? parentPush : PushBound(model, next);
            if (push >= NoBound) {   // some hole can never be filled
                nodes.pushBound[m] = DeadMark;
                nodes.action[m] |= 0x80;
                continue;
            }
            nodes.pushBound[m] = uint16_t(push);
            if (push == 0 && CountEmptyHoles(next) == 0) {
                // A win only counts when it beats the solution the search was
                // given: a longer one would replace that answer and still be
                // called proven, since every shorter way was cut.
                if (g2 < upper && (incumbent == NoNode || incumbent == m || g2 < nodes.g[incumbent])) incumbent = m;
                nodes.action[m] |= 0x80;   // a won level is not expanded
                continue;
            }
            int h = push + (walked ? WalkBoundFrom(model, parentObjects, next.carX, next.carY, push)
                                   : WalkBound(model, next, push));
            if (push > 0) {
                const TourTails& tour =
                    walked ? parentTour : TourFor(hash ^ model.zCar[next.carY * GridWidth + next.carX], next);
                h = std::max(h, TourBoundFrom(model, tour, next.carX, next.carY));
            }
            // Reopening (a shorter way to a state already taken) is needed
            // because the tour bound, though a lower bound, can drop by
            // more than one per move; A* stays exact with it.
            if (exact && g2 + h >= (incumbent != NoNode ? std::min<int>(upper, nodes.g[incumbent]) : upper))
                continue;
            open.Push(fOf(g2, h), size_t(h), m);
        }
        if (cut) break;
        if (nodes.size() >= 0xFFFFFFF0u) { cut = true; break; }
    }
    if (reported) std::fprintf(stderr, "\n");

    result.stored = nodes.size();
    result.seconds = elapsed();
    peakBytes = std::max(peakBytes, nodes.Bytes() + open.Bytes());
    result.peakMB = peakBytes / 1048576.0;
    if (incumbent != NoNode) {
        result.outcome = SearchOutcome::Solved;
        result.moves = 0;
        // Proven when the search was exact and ran to its end: every open
        // state's bound reached the solution, or the open list ran dry.
        result.provenOptimal = exact && !cut;
        for (uint32_t i = incumbent; i != 0; i = nodes.parent[i])
            result.codes.push_back(DemoCodeOf(nodes.action[i] & 0x7F));
        std::reverse(result.codes.begin(), result.codes.end());
        // Counted from the path itself: a state's stored count may lag
        // behind a shorter way found to one of its ancestors.
        for (uint8_t c : result.codes) result.moves += c != 6;
    } else {
        result.outcome = cut ? SearchOutcome::OutOfBudget : SearchOutcome::NoSolution;
    }
    return result;
}

}  // namespace

SearchResult SolveSeeded(const Board& start, RuleStepper& rules, const SearchOptions& opt, SearchOnce once) {
    const int NoUpper = 1 << 30;
    if (opt.weight > 1.0 || !opt.seedWithQuickSolution) return once(start, rules, opt, NoUpper);

    // A quick weighted search first, on a small part of the budget: its
    // solution is the best so far should the exact search run out, and it
    // lets the exact search drop every state that cannot beat it.
    SearchOptions quick = opt;
    quick.weight = 3;
    quick.progress = false;
    quick.timeLimitSeconds = opt.timeLimitSeconds > 0 ? opt.timeLimitSeconds * 0.1 : 10;
    quick.memoryLimitMB = opt.memoryLimitMB > 0 ? opt.memoryLimitMB * 0.25 : 1000;
    SearchResult seed = once(start, rules, quick, NoUpper);
    // Having gone through every state it could reach, the quick search has
    // proven that there is no solution at all.
    if (seed.outcome == SearchOutcome::NoSolution) return seed;

    SearchOptions rest = opt;
    if (opt.timeLimitSeconds > 0) rest.timeLimitSeconds = std::max(0.001, opt.timeLimitSeconds - seed.seconds);
    const bool haveSeed = seed.outcome == SearchOutcome::Solved;
    SearchResult exact = once(start, rules, rest, haveSeed ? seed.moves : NoUpper);
    exact.expanded += seed.expanded;
    exact.generated += seed.generated;
    exact.seconds += seed.seconds;
    exact.peakMB = std::max(exact.peakMB, seed.peakMB);
    if (exact.outcome == SearchOutcome::Solved || !haveSeed) return exact;
    // Nothing shorter than the quick solution: it is the answer, proven
    // optimal when the exact search went through to its end.
    exact.provenOptimal = exact.outcome == SearchOutcome::NoSolution;
    exact.outcome = SearchOutcome::Solved;
    exact.codes = seed.codes;
    exact.moves = seed.moves;
    return exact;
}

SearchResult SolveBySteps(const Board& start, RuleStepper& rules, const SearchOptions& opt) {
    return SolveSeeded(start, rules, opt, SolveOnce);
}

}  // namespace solver
