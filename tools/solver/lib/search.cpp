#include "search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace solver {

uint8_t DemoCodeOf(int action) { return action == ActionBomb ? 6 : uint8_t(action + 1); }

namespace {

using Clock = std::chrono::steady_clock;

// Node store: structure of arrays so that a node costs only its packed key
// plus a dozen bytes.
struct NodeStore {
    int words = 1;
    std::vector<uint64_t> keys;
    std::vector<uint64_t> hashes;
    std::vector<uint32_t> parent;
    std::vector<uint16_t> g;
    std::vector<uint16_t> pushBound;
    std::vector<uint8_t> action;   // bit 7: closed
    std::vector<uint32_t> table;   // open addressing, 0 = empty, else index + 1
    size_t mask = 0;

    size_t size() const { return hashes.size(); }
    const uint64_t* key(uint32_t i) const { return &keys[size_t(i) * words]; }

    void Init(int w) {
        words = w;
        table.assign(1 << 16, 0);
        mask = table.size() - 1;
    }

    void Grow() {
        std::vector<uint32_t> bigger(table.size() * 2, 0);
        size_t m = bigger.size() - 1;
        for (uint32_t i = 0; i < hashes.size(); ++i) {
            size_t s = hashes[i] & m;
            while (bigger[s]) s = (s + 1) & m;
            bigger[s] = i + 1;
        }
        table.swap(bigger);
        mask = m;
    }

    // Returns the node index and whether it was added.
    std::pair<uint32_t, bool> FindOrAdd(const uint64_t* k, uint64_t h) {
        size_t s = h & mask;
        while (table[s]) {
            uint32_t i = table[s] - 1;
            if (hashes[i] == h && std::memcmp(key(i), k, sizeof(uint64_t) * words) == 0)
                return {i, false};
            s = (s + 1) & mask;
        }
        uint32_t i = uint32_t(hashes.size());
        keys.insert(keys.end(), k, k + words);
        hashes.push_back(h);
        parent.push_back(0);
        g.push_back(0);
        pushBound.push_back(0);
        action.push_back(0);
        table[s] = i + 1;
        if (hashes.size() * 2 > table.size()) Grow();
        return {i, true};
    }

    size_t Bytes() const {
        return keys.capacity() * 8 + hashes.capacity() * 8 + parent.capacity() * 4 +
               g.capacity() * 2 + pushBound.capacity() * 2 + action.capacity() + table.capacity() * 4;
    }
};

// Open list: one LIFO stack per f value, so that among equal f the deepest
// state is taken first.
struct OpenList {
    std::vector<std::vector<uint32_t>> buckets;
    size_t lowest = 0;
    size_t count = 0;
    void Push(size_t f, uint32_t node) {
        if (f >= buckets.size()) buckets.resize(f + 1);
        buckets[f].push_back(node);
        if (f < lowest) lowest = f;
        ++count;
    }
    bool Pop(uint32_t& node, size_t& f) {
        while (lowest < buckets.size() && buckets[lowest].empty()) ++lowest;
        if (lowest >= buckets.size()) return false;
        node = buckets[lowest].back();
        buckets[lowest].pop_back();
        --count;
        f = lowest;
        return true;
    }
    size_t LowestF() {
        while (lowest < buckets.size() && buckets[lowest].empty()) ++lowest;
        return lowest;
    }
    size_t Bytes() const {
        size_t b = 0;
        for (auto& v : buckets) b += v.capacity() * 4;
        return b;
    }
};

}  // namespace

SearchResult Solve(const Board& start, RuleStepper& rules, const SearchOptions& opt) {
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
    nodes.Init(W);
    OpenList open;
    std::vector<uint64_t> key(W), parentKey(W);
    std::vector<int> parentObjects;

    int startPush = PushBound(model, start);
    result.startBound = startPush >= NoBound ? -1 : startPush + WalkBound(model, start, startPush);
    uint64_t h0 = EncodeBoard(model, start, key.data());
    nodes.FindOrAdd(key.data(), h0);
    nodes.pushBound[0] = uint16_t(std::min(startPush, 0xFFFF));

    const uint32_t NoNode = 0xFFFFFFFFu;
    uint32_t incumbent = NoNode;   // best goal generated so far
    if (CountEmptyHoles(start) == 0) {
        incumbent = 0;
    } else if (startPush < NoBound) {
        open.Push(fOf(0, result.startBound), 0);
    }

    bool cut = false;
    double nextReport = 1.0;
    bool reported = false;
    size_t peakBytes = 0;
    Board cur, next;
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

        if ((result.expanded & 4095) == 0) {
            double t = elapsed();
            size_t bytes = nodes.Bytes() + open.Bytes();
            peakBytes = std::max(peakBytes, bytes);
            if ((opt.timeLimitSeconds > 0 && t > opt.timeLimitSeconds) ||
                (opt.memoryLimitMB > 0 && bytes > opt.memoryLimitMB * 1048576.0)) {
                cut = true;
                break;
            }
            if (opt.progress && t >= nextReport) {
                std::fprintf(stderr, "\r%s%.0f s  expanded %llu  stored %llu  open %zu  f %zu  %.0f states/s  %.0f MB   ",
                             opt.label, t, (unsigned long long)result.expanded,
                             (unsigned long long)nodes.size(), open.count, f, result.expanded / t,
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
        parentObjects.clear();
        for (int c : model.openCells)
            if (cur.grid.cells[c] == Objet || cur.grid.cells[c] == ObjetOn) parentObjects.push_back(c);
        for (int a = 0; a < ActionCount; ++a) {
            if (a == ActionBomb && !cur.carriedBomb) continue;
            StepKind kind = rules.Apply(cur, a, next);
            if (kind == StepKind::Refused || kind == StepKind::DeadPush) continue;
            ++result.generated;
            const bool walked = kind == StepKind::Walked;
            int push = walked ? parentPush : PushBound(model, next);
            if (push >= NoBound) continue;   // some hole can never be filled
            int h = push + (walked ? WalkBoundFrom(model, parentObjects, next.carX, next.carY, push)
                                   : WalkBound(model, next, push));
            int g2 = g + (a == ActionBomb ? 0 : 1);
            if (g2 > 0xFFFE) continue;
            if (incumbent != NoNode && exact && g2 + h >= nodes.g[incumbent]) continue;

            uint64_t hash;
            if (walked) {
                // Only the car moved: patch the parent's key and hash.
                const int car = next.carY * GridWidth + next.carX;
                std::copy(parentKey.begin(), parentKey.end(), key.begin());
                SetPackedCar(model, key.data(), car);
                hash = parentHash ^ model.zCar[parentCar] ^ model.zCar[car];
            } else {
                hash = EncodeBoard(model, next, key.data());
            }
            auto [m, added] = nodes.FindOrAdd(key.data(), hash);
            if (!added) {
                if ((nodes.action[m] & 0x80) || nodes.g[m] <= g2) continue;
            }
            nodes.g[m] = uint16_t(g2);
            nodes.parent[m] = n;
            nodes.action[m] = uint8_t(a);
            nodes.pushBound[m] = uint16_t(push);
            if (push == 0 && CountEmptyHoles(next) == 0) {
                if (incumbent == NoNode || g2 < nodes.g[incumbent]) incumbent = m;
                nodes.action[m] |= 0x80;   // a won level is not expanded
                continue;
            }
            open.Push(fOf(g2, h), m);
        }
        if (nodes.size() >= 0xFFFFFFF0u) { cut = true; break; }
    }
    if (reported) std::fprintf(stderr, "\n");

    result.stored = nodes.size();
    result.seconds = elapsed();
    peakBytes = std::max(peakBytes, nodes.Bytes() + open.Bytes());
    result.peakMB = peakBytes / 1048576.0;
    if (incumbent != NoNode) {
        result.outcome = SearchOutcome::Solved;
        result.moves = nodes.g[incumbent];
        // Proven when the search was exact and ran to its end: every open
        // state's bound reached the solution, or the open list ran dry.
        result.provenOptimal = exact && !cut;
        for (uint32_t i = incumbent; i != 0; i = nodes.parent[i])
            result.codes.push_back(DemoCodeOf(nodes.action[i] & 0x7F));
        std::reverse(result.codes.begin(), result.codes.end());
    } else {
        result.outcome = cut ? SearchOutcome::OutOfBudget : SearchOutcome::NoSolution;
    }
    return result;
}

}  // namespace solver
