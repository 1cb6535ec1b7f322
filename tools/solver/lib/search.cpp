#include "search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace solver {

uint8_t DemoCodeOf(int action) { return action == ActionBomb ? 6 : uint8_t(action + 1); }

namespace {

using Clock = std::chrono::steady_clock;

// Grows in fixed chunks, so that memory rises smoothly with the states
// stored instead of doubling at once near the budget.
template <typename T>
class Chunked {
public:
    static constexpr size_t ChunkBits = 16;
    explicit Chunked(size_t width = 1) : width_(width) {}
    void SetWidth(size_t w) { width_ = w; }
    T* At(size_t i) { return &chunks_[i >> ChunkBits][(i & Mask) * width_]; }
    const T* At(size_t i) const { return &chunks_[i >> ChunkBits][(i & Mask) * width_]; }
    T& operator[](size_t i) { return *At(i); }
    const T& operator[](size_t i) const { return *At(i); }
    // Makes room for element i (elements are added in order).
    T* Add(size_t i) {
        if ((i >> ChunkBits) >= chunks_.size())
            chunks_.emplace_back(new T[(size_t(1) << ChunkBits) * width_]());
        return At(i);
    }
    size_t Bytes() const { return chunks_.size() * (size_t(1) << ChunkBits) * width_ * sizeof(T); }
    size_t ChunkBytes() const { return (size_t(1) << ChunkBits) * width_ * sizeof(T); }

private:
    static constexpr size_t Mask = (size_t(1) << ChunkBits) - 1;
    size_t width_;
    std::vector<std::unique_ptr<T[]>> chunks_;
};

// Node store: structure of arrays so that a node costs only its packed key
// plus a dozen bytes.
constexpr uint32_t NoRoom = 0xFFFFFFFFu;
constexpr uint16_t DeadMark = 0xFFFF;   // pushBound of a state that cannot be won

struct NodeStore {
    int words = 1;
    size_t count = 0;
    Chunked<uint64_t> keys;
    Chunked<uint64_t> hashes;
    Chunked<uint32_t> parent;
    Chunked<uint16_t> g;
    Chunked<uint16_t> pushBound;
    Chunked<uint8_t> action;   // bit 7: closed
    // Open addressing; a slot holds the high half of the hash beside the
    // node index + 1 (0 = empty), so most probes never touch the nodes.
    std::vector<uint64_t> table;
    size_t mask = 0;
    size_t byteLimit = 0;      // 0: none
    bool full = false;         // no room for another state within the limit

    size_t size() const { return count; }
    const uint64_t* key(uint32_t i) const { return keys.At(i); }
    void Prefetch(uint64_t h) const { __builtin_prefetch(&table[h & mask]); }

    static uint64_t Slot(uint64_t h, uint32_t i) { return (h & 0xFFFFFFFF00000000ull) | (uint64_t(i) + 1); }

    void Init(int w, size_t limit) {
        words = w;
        keys.SetWidth(w);
        byteLimit = limit;
        table.assign(1 << 16, 0);
        mask = table.size() - 1;
    }

    size_t PerChunkBytes() const {
        return keys.ChunkBytes() + hashes.ChunkBytes() + parent.ChunkBytes() + g.ChunkBytes() +
               pushBound.ChunkBytes() + action.ChunkBytes();
    }

    void Grow() {
        std::vector<uint64_t> bigger(table.size() * 2, 0);
        size_t m = bigger.size() - 1;
        for (uint32_t i = 0; i < count; ++i) {
            size_t s = hashes[i] & m;
            while (bigger[s]) s = (s + 1) & m;
            bigger[s] = Slot(hashes[i], i);
        }
        table.swap(bigger);
        mask = m;
    }

    // Returns the node index and whether it was added; when the store is
    // full, an unknown state is not added (NoRoom, false).
    std::pair<uint32_t, bool> FindOrAdd(const uint64_t* k, uint64_t h) {
        size_t s = h & mask;
        const uint64_t tag = h & 0xFFFFFFFF00000000ull;
        while (uint64_t e = table[s]) {
            if ((e & 0xFFFFFFFF00000000ull) == tag) {
                uint32_t i = uint32_t(e & 0xFFFFFFFFu) - 1;
                if (hashes[i] == h && std::memcmp(key(i), k, sizeof(uint64_t) * words) == 0)
                    return {i, false};
            }
            s = (s + 1) & mask;
        }
        if (full) return {NoRoom, false};
        uint32_t i = uint32_t(count);
        if ((i & ((1u << Chunked<uint8_t>::ChunkBits) - 1)) == 0 && i > 0 && byteLimit &&
            Bytes() + PerChunkBytes() > byteLimit) {
            full = true;
            return {NoRoom, false};
        }
        std::copy(k, k + words, keys.Add(i));
        *hashes.Add(i) = h;
        *parent.Add(i) = 0;
        *g.Add(i) = 0;
        *pushBound.Add(i) = 0;
        *action.Add(i) = 0;
        ++count;
        table[s] = Slot(h, i);
        if (count * 2 > table.size()) {
            // Near the limit the table fills up to 7/8 instead of doubling.
            if (byteLimit && Bytes() + table.size() * 8 > byteLimit) {
                if (count * 8 > table.size() * 7) full = true;
            } else {
                Grow();
            }
        }
        return {i, true};
    }

    size_t Bytes() const {
        return keys.Bytes() + hashes.Bytes() + parent.Bytes() + g.Bytes() + pushBound.Bytes() +
               action.Bytes() + table.capacity() * 8;
    }
};

// Open list: stacks by f, and within one f by the bound h, so that among
// equal f the state closest to a win (smallest h, i.e. deepest) is taken
// first, the newest of those first.
struct OpenList {
    struct Layer {
        std::vector<std::vector<uint32_t>> byH;
        size_t lowestH = 0;
        size_t count = 0;
    };
    std::vector<Layer> layers;
    size_t lowest = 0;
    size_t count = 0;
    void Push(size_t f, size_t h, uint32_t node) {
        if (f >= layers.size()) layers.resize(f + 1);
        Layer& l = layers[f];
        if (h >= l.byH.size()) l.byH.resize(h + 1);
        l.byH[h].push_back(node);
        if (l.count == 0 || h < l.lowestH) l.lowestH = h;
        ++l.count;
        if (f < lowest) lowest = f;
        ++count;
    }
    bool Pop(uint32_t& node, size_t& f) {
        if (LowestF() >= layers.size()) return false;
        Layer& l = layers[lowest];
        while (l.byH[l.lowestH].empty()) ++l.lowestH;
        node = l.byH[l.lowestH].back();
        l.byH[l.lowestH].pop_back();
        --l.count;
        --count;
        f = lowest;
        return true;
    }
    size_t LowestF() {
        while (lowest < layers.size() && layers[lowest].count == 0) ++lowest;
        return lowest;
    }
    size_t Bytes() const {
        size_t b = 0;
        for (auto& l : layers)
            for (auto& v : l.byH) b += v.capacity() * 4;
        return b;
    }
};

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
                if (incumbent == NoNode || g2 < nodes.g[incumbent]) incumbent = m;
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

SearchResult Solve(const Board& start, RuleStepper& rules, const SearchOptions& opt) {
    const int NoUpper = 1 << 30;
    if (opt.weight > 1.0 || !opt.seedWithQuickSolution) return SolveOnce(start, rules, opt, NoUpper);

    // A quick weighted search first, on a small part of the budget: its
    // solution is the best so far should the exact search run out, and it
    // lets the exact search drop every state that cannot beat it.
    SearchOptions quick = opt;
    quick.weight = 3;
    quick.progress = false;
    quick.timeLimitSeconds = opt.timeLimitSeconds > 0 ? opt.timeLimitSeconds * 0.1 : 10;
    quick.memoryLimitMB = opt.memoryLimitMB > 0 ? opt.memoryLimitMB * 0.25 : 1000;
    SearchResult seed = SolveOnce(start, rules, quick, NoUpper);
    // Having gone through every state it could reach, the quick search has
    // proven that there is no solution at all.
    if (seed.outcome == SearchOutcome::NoSolution) return seed;

    SearchOptions rest = opt;
    if (opt.timeLimitSeconds > 0) rest.timeLimitSeconds = std::max(0.001, opt.timeLimitSeconds - seed.seconds);
    const bool haveSeed = seed.outcome == SearchOutcome::Solved;
    SearchResult exact = SolveOnce(start, rules, rest, haveSeed ? seed.moves : NoUpper);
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

}  // namespace solver
