// The push search: A* whose states are the boards right after a change of
// the grid (a push, a bomb taken or set off), each with the car's cell.
// Between two such states the car only walks, and the cheapest walk to
// every cell is a breadth-first search over the steps the game's rules let
// it take on that grid. Far fewer states are stored than when every car
// cell is a state of its own, and the bound is worked out once per push.
//
// Expanding a state (its walk, the rules' transitions from every cell it
// reaches, the bounds of the results) is done by worker threads, a batch of
// states of the lowest f at a time, each worker with its own rule stepper
// and level model; the one thread that owns the tables then merges the
// results in batch order, so the answer does not depend on the threads.
#include "search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "corral.h"
#include "step_table.h"
#include "game/analysis.h"
#include "search_store.h"

namespace solver {
namespace {

using Clock = std::chrono::steady_clock;
using namespace store;

// A board that the search keeps: its packed key and what a worker worked
// out for it.
struct Found {
    uint32_t parent = 0;     // the state expanded (index in the store)
    uint16_t cost = 0;       // moves from the parent: the walk, and 1 unless a bomb went off
    uint16_t from = 0;       // the car's cell when it acted
    uint8_t action = 0;
    uint16_t push = 0;       // push bound, DeadMark when the board cannot be won
    uint16_t rest = 0;       // the whole bound (push, walk, tour)
    bool won = false;
    bool skip = false;       // already stored as short or lost: nothing to merge
    uint64_t hash = 0;
    size_t keyAt = 0;        // offset of its key in the batch's key buffer
};

// The parts of a child's bound that depend on its grid and carried bomb
// only, not on where the car stands: many children of a batch share a grid
// (the same push reached from both sides of a corral, a board reached by
// pushes in another order), so a worker keeps them by the grid's hash and
// packed key with the car left out. Checked against the whole key, so a
// hash collision only costs a recomputation.
// Kept small and in one piece: a lookup is one or two cache lines. A grid
// with more objects than an entry holds is not kept.
constexpr int GridBoundObjects = 16;
struct GridBound {
    uint64_t hash = 0;
    int push = 0;                 // StrongPushBound, NoBound when lost
    bool valid = false;
    bool noEmptyHole = false;     // CountEmptyHoles == 0
    int16_t objectCount = 0;
    int16_t objects[GridBoundObjects] = {};   // the objects' cells, for the walk bound
    TourTails tour;
};

class GridBoundCache {
public:
    // Starts small and grows as the misses mount, up to MaxBits: a search
    // of a few hundred states does not clear megabytes for it (the entries
    // are dropped when it grows; they are only a cache).
    static constexpr int FirstBits = 10, MaxBits = 16;
    void Init(int words) {
        words_ = words;
        Resize(FirstBits);
    }
    // The entry for this car-less key: filled (valid) on a hit, else
    // cleared for the caller to fill.
    GridBound& Find(const uint64_t* key, uint64_t hash, bool& hit) {
        if (bits_ < MaxBits && misses > (uint64_t(1) << bits_) * 4) Resize(bits_ + 2);
        const size_t slot = size_t((hash ^ (hash >> 29)) & ((size_t(1) << bits_) - 1));
        GridBound& e = entries_[slot];
        uint64_t* k = &keys_[slot * words_];
        hit = e.valid && e.hash == hash && SameKey(k, key, words_);
        if (!hit) {
            e.valid = false;
            e.hash = hash;
            std::copy(key, key + words_, k);
        }
        return e;
    }
    void Prefetch(uint64_t hash) const {
        __builtin_prefetch(&entries_[size_t((hash ^ (hash >> 29)) & ((size_t(1) << bits_) - 1))]);
    }
    uint64_t hits = 0, misses = 0;

private:
    void Resize(int bits) {
        bits_ = std::min(bits, MaxBits);
        entries_.assign(size_t(1) << bits_, GridBound());
        keys_.assign((size_t(1) << bits_) * words_, 0);
    }
    int words_ = 1;
    int bits_ = FirstBits;
    std::vector<GridBound> entries_;
    std::vector<uint64_t> keys_;
};

// A step that acts, from cell `from` toward n (and b beyond).
struct PushCandidate {
    int16_t from, n, b;
    uint8_t action;
    uint64_t hash;   // of the board the push would make, 0 when not known
};

// One worker's own things: the rules, a level model (its table caches are
// not shared), and a cache of the car's walking steps by grid.
struct Worker {
    GridBoundCache bounds;
    // The children of the state being expanded, waiting for their bounds.
    std::vector<uint64_t> pendingHash, pendingGridKey;
    std::vector<Board> pendingBoard;
    std::unique_ptr<RuleStepper> ownRules;
    RuleStepper* rules = nullptr;
    LevelModel model;
    StepTable steps;
    std::vector<Found> found;
    std::vector<uint64_t> keys;
    std::vector<uint64_t> baseKey;   // the expanded state's key without its car
    // What the walk finds on the cells off the model's open ones, without
    // and with a bomb carried.
    CellSet fixedWalkable[2], fixedActing[2];
    // On a level without bombs only objects change, and the walk's cells
    // follow from the empty board's (the model's base) and the objects.
    bool objectsOnlyChange = false;
    CellSet emptyWalkable, emptyActing;
    uint64_t generated = 0, skippedUnmade = 0;
    // The corral test (it walks by `steps` too): its budget per sub-search
    // (0: not used), what it did and the answers it keeps.
    int corralBudget = 0;
    CorralCounts corral;
    CorralMemo corralMemo;
    std::vector<uint64_t> predicted;   // the packed board a push would make
    // The steps that act from the cells a walk reaches (at most four per cell).
    PushCandidate candidates[GridCells * 4];
    // Scratch for one expansion.
    uint16_t dist[GridCells];   // set on the cells the walk reaches
};

struct Shared {
    const SearchOptions* opt = nullptr;
    bool exact = true;
};

// Expands one state: walks the car from its cell, tries every action that
// changes the board from every cell it reaches, and works out the bound of
// each result. Results go to w.found / w.keys.
void Expand(Worker& w, const NodeStore& nodes, const uint64_t* stateKey, uint64_t parentHash,
            int parentG, uint32_t index) {
    const LevelModel& m = w.model;
    const int W = m.words;
    Board cur;
    DecodeBoard(m, stateKey, cur);
    const int car0 = cur.carY * GridWidth + cur.carX;
    const int carried = cur.carriedBomb ? 1 : 0;
    // The parent's key and hash without its car and carried bomb: a
    // child's are patched from them cell by cell.
    uint64_t* baseKey = w.baseKey.data();
    std::copy(stateKey, stateKey + W, baseKey);
    uint64_t baseHash = parentHash ^ m.zCar[car0] ^ (cur.carriedBomb ? m.zCarried : 0);
    SetPackedCar(m, baseKey, 0);
    if (cur.carriedBomb) baseKey[m.carriedBit >> 6] &= ~(uint64_t(1) << (m.carriedBit & 63));
    // Without a bomb on the board or in the car, a push changes the
    // object's two cells and, through the fixing walk, only holes: the
    // child's key is patched from those alone.
    const bool bombless = !m.bombsInPlay;
    auto addChild = [&](const Board& next, int cost, int from, int action) {
        Found f;
        f.parent = index;
        f.cost = uint16_t(cost);
        f.from = uint16_t(from);
        f.action = uint8_t(action);
        f.keyAt = w.keys.size();
        w.keys.insert(w.keys.end(), baseKey, baseKey + W);
        uint64_t* k = &w.keys[f.keyAt];
        uint64_t hash = baseHash;
        auto patch = [&](int c) {
            if (cur.grid.cells[c] != next.grid.cells[c]) PatchPackedCell(m, k, hash, c, cur.grid.cells[c], next.grid.cells[c]);
        };
        const int n = action == ActionBomb ? -1 : w.steps.neighbour[from][action];
        if (bombless && n >= 0 && IsObjectCell(cur.grid.cells[n])) {
            patch(n);
            patch(w.steps.neighbour[n][action]);
            for (int h : m.holes)
                if (h != n && h != w.steps.neighbour[n][action]) patch(h);
        } else {
            // The cells that changed, eight at a time (whole words, so that
            // the loads are plain ones; the last few cells on their own).
            static_assert(sizeof(CellCode) == 1, "cells are bytes");
            constexpr int Whole = GridCells / 8 * 8;
            for (int c0 = 0; c0 < Whole; c0 += 8) {
                uint64_t a, b;
                std::memcpy(&a, cur.grid.cells + c0, 8);
                std::memcpy(&b, next.grid.cells + c0, 8);
                uint64_t d = a ^ b;
                while (d) {
                    const int c = c0 + (__builtin_ctzll(d) >> 3);
                    PatchPackedCell(m, k, hash, c, cur.grid.cells[c], next.grid.cells[c]);
                    d &= ~(uint64_t(0xFF) << ((c - c0) * 8));
                }
            }
            for (int c = Whole; c < GridCells; ++c) patch(c);
        }
        if (next.carriedBomb) {
            k[m.carriedBit >> 6] |= uint64_t(1) << (m.carriedBit & 63);
            hash ^= m.zCarried;
        }
        // The key and hash without the car, for the grid's bound.
        w.pendingGridKey.insert(w.pendingGridKey.end(), k, k + W);
        w.pendingHash.push_back(hash);
        const int car = next.carY * GridWidth + next.carX;
        SetPackedCar(m, k, car);
        f.hash = hash ^ m.zCar[car];
        // Looked up once every child of the state is made, so that the
        // memory of the store's and the bound cache's slots is on its way
        // meanwhile.
        nodes.Prefetch(f.hash);
        w.bounds.Prefetch(hash);
        ++w.generated;
        w.pendingBoard.push_back(next);
        w.found.push_back(f);
    };
    const size_t firstFound = w.found.size();
    w.pendingHash.clear();
    w.pendingBoard.clear();
    w.pendingGridKey.clear();
    // The bounds of the children, in the order they were made.
    auto boundChildren = [&] {
        for (size_t p = 0; p < w.pendingHash.size(); ++p) {
            Found& f = w.found[firstFound + p];
            const Board& next = w.pendingBoard[p];
            const uint64_t* k = &w.keys[f.keyAt];
            // A state already stored as short or shorter, or known to be
            // lost, needs no bound (the store is only read while workers
            // run; the merge looks again).
            const uint32_t known = nodes.Find(k, f.hash);
            if (known != NoRoom && (nodes.pushBound[known] == DeadMark || nodes.g[known] <= parentG + f.cost)) {
                f.skip = true;
                continue;
            }
            bool hit = false;
            GridBound* entry = &w.bounds.Find(&w.pendingGridKey[p * W], w.pendingHash[p], hit);
            if (!hit) {
                ++w.bounds.misses;
                GridBound& e = *entry;
                int16_t objects[GridCells];
                const int count = MovableObjectCells(m, k, next, objects);
                const auto& closed = ClosedPushDistFor(m, next);
                e.push = StrongPushBound(m, next, objects, count, closed);
                e.noEmptyHole = CountEmptyHoles(m, next) == 0;
                e.tour.count = 0;
                e.objectCount = 0;
                if (e.push > 0 && e.push < NoBound)
                    ComputeTourTails(m, next, e.tour, &closed, true, objects, count);
                if (count <= GridBoundObjects) {
                    e.objectCount = int16_t(count);
                    std::copy(objects, objects + count, e.objects);
                    e.valid = true;
                } else {
                    // Too many objects for an entry: the bound of this
                    // child from the list made here.
                    const int push = e.push;
                    if (push >= NoBound) {
                        f.push = DeadMark;
                        continue;
                    }
                    f.push = uint16_t(push);
                    f.won = push == 0 && e.noEmptyHole;
                    int h = push + WalkBoundFrom(m, objects, count, next.carX, next.carY, push);
                    if (push > 0) h = std::max(h, TourBoundFrom(m, e.tour, next.carX, next.carY));
                    f.rest = uint16_t(std::min(h, 0xFFFE));
                    continue;
                }
            } else {
                ++w.bounds.hits;
            }
            const GridBound& gb = *entry;
            const int push = gb.push;
            if (push >= NoBound) {
                f.push = DeadMark;
            } else {
                f.push = uint16_t(push);
                f.won = push == 0 && gb.noEmptyHole;
                int h = push + WalkBoundFrom(m, gb.objects, gb.objectCount, next.carX, next.carY, push);
                if (push > 0) h = std::max(h, TourBoundFrom(m, gb.tour, next.carX, next.carY));
                f.rest = uint16_t(std::min(h, 0xFFFE));
            }
        }
    };
    // A bomb set off where it destroys nothing only empties the car; with
    // no bomb left on the board to take instead, every rule then acts as
    // it would with the bomb still carried, which can do all that and set
    // it off later: such a state is never needed.
    bool noBombOnBoard = true;
    for (int c : m.bombCells) noBombOnBoard = noBombOnBoard && cur.grid.cells[c] != Bomb;
    // The cells the car may walk onto and those where a step acts, by the
    // code each holds; then the walk, a layer at a time.
    // Cells off the model's open ones never change (nothing moves onto
    // them or takes them away), so only the open cells are looked at here,
    // the rest coming from the level as set up.
    const uint8_t* kind = w.steps.kind[carried];
    CellSet walkable, acting;
    int16_t objects[GridCells];
    int objectCount = -1;   // known only where only objects change
    if (w.objectsOnlyChange) {
        // Only objects differ from the level's empty board: each one takes
        // its cell from the walk and, unless fixed, acts.
        walkable = w.emptyWalkable;
        acting = w.emptyActing;
        const uint8_t* cells = cur.grid.cells;
        const int count = objectCount = ObjectCells(m, stateKey, objects);
        for (int j = 0; j < count; ++j) {
            const int c = objects[j];
            const uint64_t bit = uint64_t(1) << (c & 63);
            walkable.w[c >> 6] &= ~bit;
            if (kind[cells[c]] == StepTable::Acts) acting.w[c >> 6] |= bit;
            else acting.w[c >> 6] &= ~bit;
        }
    } else {
        walkable = w.fixedWalkable[carried];
        acting = w.fixedActing[carried];
        for (int c : m.openCells) {
            const uint8_t k = kind[cur.grid.cells[c]];
            walkable.w[c >> 6] |= uint64_t(k == StepTable::Walks) << (c & 63);
            acting.w[c >> 6] |= uint64_t(k == StepTable::Acts) << (c & 63);
        }
    }
    // The cells next to an acting one (the only ones whose walking
    // distance is read), or all when a bomb may go off anywhere.
    CellSet nearActing;
    static const int Back[4] = {1, 0, 3, 2};
    if (cur.carriedBomb) {
        for (uint64_t& x : nearActing.w) x = ~uint64_t(0);
    } else {
        for (int a = 0; a < 4; ++a) {
            const CellSet s = Stepped(acting, Back[a], w.steps.landing);
            for (int i = 0; i < CellWords; ++i) nearActing.w[i] |= s.w[i];
        }
    }
    CellSet reached, frontier;
    reached.Set(car0);
    frontier.Set(car0);
    w.dist[car0] = 0;
    for (uint16_t d = 1; !frontier.Empty(); ++d) {
        const CellSet w0 = Stepped<0>(frontier, w.steps.landing), e = Stepped<1>(frontier, w.steps.landing);
        const CellSet n = Stepped<2>(frontier, w.steps.landing), s = Stepped<3>(frontier, w.steps.landing);
        CellSet next;
        for (int i = 0; i < CellWords; ++i) next.w[i] = w0.w[i] | e.w[i] | n.w[i] | s.w[i];
        CellSet read;
        for (int i = 0; i < CellWords; ++i) {
            next.w[i] &= walkable.w[i] & ~reached.w[i];
            reached.w[i] |= next.w[i];
            read.w[i] = next.w[i] & nearActing.w[i];
        }
        read.ForEach([&](int c) { w.dist[c] = d; });
        frontier = next;
    }
    // A state whose bound leaves it open may still have objects shut in a
    // corral that can never be emptied: then it has no child worth making.
    // Asked here, where the car's walk is known, once per state expanded.
    static_assert(CellWords * 64 >= GridCells, "the walk's cells, a bit each");
    if (w.corralBudget > 0 &&
        CorralDead(m, *w.rules, w.steps, cur, w.corralBudget, &w.corralMemo, &w.corral, reached.w,
                   objectCount >= 0 ? objects : nullptr, std::max(objectCount, 0)))
        return;
    auto codeAt = [&](int n) { return n < 0 ? int(Outside) : int(cur.grid.cells[n]); };
    Board to;
    // On a level where only objects change, a push moves its object from
    // cell n to cell b and nothing else, unless coming to rest fixes an
    // object: the board it makes is known before the rules are asked. When
    // the rules say that board is at rest and it is stored already as short
    // or shorter (or lost), the push could only be dropped, and it is
    // dropped unmade; every push that is kept is made by the rules.
    // The candidates are gathered first, so that their slots in the store
    // are on their way while the others are worked out.
    PushCandidate* candidates = w.candidates;
    int candidateCount = 0;
    for (int a = 0; a < 4; ++a) {
        CellSet from = Stepped(acting, Back[a], w.steps.landing);
        for (int i = 0; i < CellWords; ++i) from.w[i] &= reached.w[i];
        from.ForEach([&](int c) {
            const int n = w.steps.neighbour[c][a];
            const int b = w.steps.neighbour[n][a];
            const bool push = IsObjectCell(cur.grid.cells[n]);
            // A push toward a cell that takes no object is refused.
            if (push && !w.steps.takesObject[codeAt(b)]) return;
            PushCandidate& e = candidates[candidateCount++];
            e = {int16_t(c), int16_t(n), int16_t(b), uint8_t(a), 0};
            if (push && w.objectsOnlyChange && m.openIndex[b] >= 0) {
                e.hash = baseHash ^ m.zObject[n] ^ m.zObject[b] ^ m.zCar[n];
                nodes.Prefetch(e.hash);
            }
        });
    }
    for (int i = 0; i < candidateCount; ++i) {
        const PushCandidate& e = candidates[i];
        const int c = e.from, n = e.n, b = e.b, a = e.action;
        if (e.hash != 0) {
            uint64_t* k = w.predicted.data();
            std::copy(baseKey, baseKey + W, k);
            const int in = m.objectBase + m.openIndex[n], out = m.objectBase + m.openIndex[b];
            k[in >> 6] ^= uint64_t(1) << (in & 63);
            k[out >> 6] ^= uint64_t(1) << (out & 63);
            SetPackedCar(m, k, n);
            const uint32_t known = nodes.Find(k, e.hash);
            if (known != NoRoom && (nodes.pushBound[known] == DeadMark || nodes.g[known] <= parentG + w.dist[c] + 1)) {
                const CellCode wasN = cur.grid.cells[n], wasB = cur.grid.cells[b];
                cur.grid.cells[n] = wasN == ObjetOn ? Hole : Floor;
                cur.grid.cells[b] = wasB == Hole ? ObjetOn : Objet;
                const bool atRest = w.rules->AtRest(cur.grid);
                cur.grid.cells[n] = wasN;
                cur.grid.cells[b] = wasB;
                if (atRest) {
                    ++w.skippedUnmade;
                    continue;
                }
            }
        }
        cur.carX = c % GridWidth;
        cur.carY = c / GridWidth;
        if (w.rules->Apply(cur, a, to) == StepKind::Changed) addChild(to, w.dist[c] + 1, c, a);
    }
    if (cur.carriedBomb) {
        reached.ForEach([&](int c) {
            cur.carX = c % GridWidth;
            cur.carY = c / GridWidth;
            if (w.rules->Apply(cur, ActionBomb, to) == StepKind::Changed &&
                !(noBombOnBoard && std::memcmp(to.grid.cells, cur.grid.cells, GridCells) == 0))
                addChild(to, w.dist[c], c, ActionBomb);
        });
    }
    boundChildren();
}

// A fixed set of threads that run one function over the indices of a
// batch, each thread with its own worker.
class Pool {
public:
    explicit Pool(int threads) {
        for (int t = 1; t < threads; ++t) threads_.emplace_back([this, t] { Loop(t); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            ++generation_;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }
    // Runs job(thread, i) for i in [0, count), spread over the threads.
    void Run(size_t count, const std::function<void(int, size_t)>& job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &job;
            count_ = count;
            next_ = 0;
            busy_ = int(threads_.size());
            ++generation_;
        }
        wake_.notify_all();
        Work(0);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        job_ = nullptr;
    }

private:
    void Work(int t) {
        for (;;) {
            size_t i = next_.fetch_add(1);
            if (i >= count_) break;
            (*job_)(t, i);
        }
    }
    void Loop(int t) {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
                if (stop_) break;
            }
            Work(t);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (--busy_ == 0) done_.notify_one();
            }
        }
        // The dead-position test's path buffer of this thread.
        FreePile();
    }
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int, size_t)>* job_ = nullptr;
    size_t count_ = 0;
    std::atomic<size_t> next_{0};
    int busy_ = 0;
    uint64_t generation_ = 0;
    bool stop_ = false;
};

// The car's walk from `from` to `to` on `board`'s grid, as direction codes,
// found again through the rules (a shortest one).
bool WalkCodes(RuleStepper& rules, const Board& board, int from, int to, std::vector<uint8_t>& out) {
    int prev[GridCells], prevAction[GridCells];
    std::fill(prev, prev + GridCells, -1);
    int queue[GridCells], head = 0, tail = 0;
    queue[tail++] = from;
    prev[from] = from;
    Board at = board, next;
    while (head < tail && prev[to] < 0) {
        int c = queue[head++];
        at.carX = c % GridWidth;
        at.carY = c / GridWidth;
        for (int a = 0; a < 4; ++a) {
            if (rules.Apply(at, a, next) != StepKind::Walked) continue;
            int n = next.carY * GridWidth + next.carX;
            if (prev[n] >= 0) continue;
            prev[n] = c;
            prevAction[n] = a;
            queue[tail++] = n;
        }
    }
    if (prev[to] < 0) return false;
    std::vector<uint8_t> codes;
    for (int c = to; c != from; c = prev[c]) codes.push_back(DemoCodeOf(prevAction[c]));
    out.insert(out.end(), codes.rbegin(), codes.rend());
    return true;
}

constexpr size_t BatchSize = 1024;

SearchResult SolveOnce(const Board& start, RuleStepper& rules, const SearchOptions& opt, int upper) {
    SearchResult result;
    auto t0 = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };

    // The caller's stepper is told of this level below; it forgets it on
    // the way out, as it may step other boards afterwards.
    struct Forget {
        RuleStepper& rules;
        ~Forget() { rules.KnowLevel(false, {}); }
    } forget{rules};
    // Workers: the first uses the caller's stepper; the others get clones
    // when the stepper can make them.
    int threads = std::max(1, opt.threads);
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < threads; ++t) {
        auto w = std::make_unique<Worker>();
        if (t == 0) {
            w->rules = &rules;
        } else {
            w->ownRules = rules.Clone();
            if (!w->ownRules) break;
            w->rules = w->ownRules.get();
        }
        BuildLevelModel(start, w->model);
        w->bounds.Init(w->model.words);
        w->baseKey.assign(w->model.words, 0);
        w->predicted.assign(w->model.words, 0);
        w->rules->KnowLevel(false, {});   // the probe's boards are not the level
        ProbeSteps(*w->rules, w->steps);
        w->corralBudget = opt.corralBudget;
        w->rules->KnowLevel(!w->model.bombsInPlay, w->model.holes);
        for (int carried = 0; carried < 2; ++carried)
            for (int c = 0; c < GridCells; ++c) {
                if (w->model.openIndex[c] >= 0) continue;
                const uint8_t k = w->steps.kind[carried][start.grid.cells[c]];
                if (k == StepTable::Walks) w->fixedWalkable[carried].Set(c);
                if (k == StepTable::Acts) w->fixedActing[carried].Set(c);
            }
        // An object is never walked onto, so taking its cell from the walk
        // is what the rules do (checked on the codes it can carry).
        w->objectsOnlyChange = !w->model.bombsInPlay && start.carriedBomb == 0;
        for (int code : {int(Objet), int(ObjetOn), int(ObjetFixed)})
            w->objectsOnlyChange = w->objectsOnlyChange && w->steps.kind[0][code] != StepTable::Walks;
        for (int c = 0; c < GridCells; ++c) {
            const uint8_t k = w->steps.kind[0][w->model.base.cells[c]];
            if (k == StepTable::Walks) w->emptyWalkable.Set(c);
            if (k == StepTable::Acts) w->emptyActing.Set(c);
        }
        workers.push_back(std::move(w));
    }
    threads = int(workers.size());
    const LevelModel& model = workers[0]->model;
    const int W = model.words;
    const bool exact = opt.weight <= 1.0;
    auto fOf = [&](int g, int h) -> size_t {
        return exact ? size_t(g + h) : size_t(g + std::lround(opt.weight * h));
    };

    NodeStore nodes;
    nodes.withFrom = true;
    nodes.Init(W, opt.memoryLimitMB > 0 ? size_t(opt.memoryLimitMB * 1048576.0 * 0.9) : 0);
    OpenList open;
    std::vector<uint64_t> key(W);

    int startPush = StrongPushBound(model, start);
    result.startBound = startPush >= NoBound ? -1 : startPush + WalkBound(model, start, startPush);
    if (startPush > 0 && startPush < NoBound) {
        TourTails tour;
        ComputeTourTails(model, start, tour, &ClosedPushDistFor(model, start), true);
        result.startBound = std::max(result.startBound, TourBoundFrom(model, tour, start.carX, start.carY));
    }
    uint64_t h0 = EncodeBoard(model, start, key.data());
    nodes.FindOrAdd(key.data(), h0);
    nodes.pushBound[0] = uint16_t(std::min(startPush, 0xFFFF));

    const uint32_t NoNode = 0xFFFFFFFFu;
    uint32_t incumbent = NoNode;
    if (CountEmptyHoles(start) == 0) {
        incumbent = 0;
    } else if (startPush < NoBound) {
        open.Push(fOf(0, result.startBound), size_t(result.startBound), 0);
    }
    auto bestKnown = [&]() -> int {
        return incumbent != NoNode ? std::min<int>(upper, nodes.g[incumbent]) : upper;
    };

    Pool pool(threads);
    std::vector<uint32_t> batch;
    std::vector<int> batchG;
    std::vector<uint64_t> batchKeys;
    bool cut = false;
    double nextReport = 1.0;
    bool reported = false;
    size_t peakBytes = 0;
    uint64_t sinceCheck = 0;
    uint64_t batches = 0, reopened = 0;
    double mergeSeconds = 0;
    for (;;) {
        // A batch: states of the lowest f only, so that the order of
        // expansion stays that of A*. Entries left by states since closed
        // are dropped on the way, a whole layer of them too.
        batch.clear();
        batchG.clear();
        size_t lowest = 0;
        bool done = false;
        while (batch.empty()) {
            if (incumbent != NoNode && (!exact || open.LowestF() >= nodes.g[incumbent])) { done = true; break; }
            if (open.count == 0) break;
            lowest = open.LowestF();
            size_t f = 0;
            while (batch.size() < BatchSize && open.count > 0 && open.LowestF() == lowest) {
                uint32_t n;
                if (!open.Pop(n, f)) break;
                if (nodes.action[n] & 0x80) continue;   // stale entry of a closed node
                nodes.action[n] |= 0x80;
                batch.push_back(n);
                batchG.push_back(nodes.g[n]);
            }
        }
        if (done) break;
        if (batch.empty()) break;
        result.expanded += batch.size();
        ++batches;
        batchKeys.resize(batch.size() * W);
        for (size_t i = 0; i < batch.size(); ++i) std::copy(nodes.key(batch[i]), nodes.key(batch[i]) + W, &batchKeys[i * W]);

        // Each worker collects its results; they are merged in batch order.
        std::vector<std::vector<std::pair<size_t, size_t>>> spans(threads);   // per worker: (batch item, first found)
        for (auto& w : workers) {
            w->found.clear();
            w->keys.clear();
        }
        std::vector<std::pair<int, size_t>> where(batch.size());   // worker and first found of each item
        std::vector<size_t> ends(batch.size());
        pool.Run(batch.size(), [&](int t, size_t i) {
            Worker& w = *workers[t];
            size_t first = w.found.size();
            Expand(w, nodes, &batchKeys[i * W], nodes.hashes[batch[i]], batchG[i], uint32_t(i));
            where[i] = {t, first};
            ends[i] = w.found.size();
        });

        const auto mergeStart = Clock::now();
        for (size_t i = 0; i < batch.size() && !cut; ++i) {
            const Worker& w = *workers[where[i].first];
            const uint32_t n = batch[i];
            const int g = batchG[i];
            for (size_t j = where[i].second; j < ends[i]; ++j) {
                // The slots of the children a few ahead, on their way.
                if (j + 4 < ends[i]) nodes.Prefetch(w.found[j + 4].hash);
                const Found& c = w.found[j];
                if (c.skip) continue;
                const int g2 = g + c.cost;
                if (g2 > 0xFFFE) continue;
                // A state that cannot beat the best solution known is not
                // even stored: reached again as short, it is cut again here
                // (its bound is kept by the worker's cache), and reached
                // shorter it is taken as new.
                if (exact && c.push != DeadMark && !c.won && g2 + c.rest >= bestKnown()) continue;
                const uint64_t* childKey = &w.keys[c.keyAt];
                auto [m, added] = nodes.FindOrAdd(childKey, c.hash);
                if (m == NoRoom) {
                    cut = true;
                    break;
                }
                if (!added && (nodes.pushBound[m] == DeadMark || nodes.g[m] <= g2)) continue;
                if (!added && (nodes.action[m] & 0x80)) ++reopened;
                nodes.g[m] = uint16_t(g2);
                nodes.parent[m] = n;
                nodes.from[m] = c.from;
                nodes.action[m] = c.action;   // open again if it was taken
                nodes.pushBound[m] = c.push;
                if (c.push == DeadMark) {
                    nodes.action[m] |= 0x80;
                    continue;
                }
                if (c.won) {
                    // Only a win shorter than the solution the search was
                    // given counts (see the search by steps).
                    if (g2 < upper && (incumbent == NoNode || incumbent == m || g2 < nodes.g[incumbent])) incumbent = m;
                    nodes.action[m] |= 0x80;   // a won level is not expanded
                    continue;
                }
                if (exact && g2 + c.rest >= bestKnown()) continue;
                open.Push(fOf(g2, c.rest), size_t(c.rest), m);
            }
        }
        mergeSeconds += std::chrono::duration<double>(Clock::now() - mergeStart).count();
        for (auto& w : workers) {
            result.generated += w->generated;
            w->generated = 0;
        }
        if (cut) break;
        if (nodes.size() >= 0xFFFFFFF0u) { cut = true; break; }

        sinceCheck += batch.size();
        if (sinceCheck >= 64) {
            sinceCheck = 0;
            double t = elapsed();
            size_t bytes = nodes.Bytes() + open.Bytes();
            peakBytes = std::max(peakBytes, bytes);
            if ((opt.timeLimitSeconds > 0 && t > opt.timeLimitSeconds) ||
                (opt.memoryLimitMB > 0 && bytes > opt.memoryLimitMB * 1048576.0)) {
                cut = true;
                break;
            }
            if (opt.progress && t >= nextReport) {
                int best = bestKnown();
                char bestText[32] = "";
                if (best < (1 << 30)) std::snprintf(bestText, sizeof bestText, "  best %d", best);
                std::fprintf(stderr, "\r%s%.0f s  expanded %llu  stored %llu  open %zu  f %zu%s  %.0f states/s  %.0f MB   ",
                             opt.label, t, (unsigned long long)result.expanded,
                             (unsigned long long)nodes.size(), open.count, lowest, bestText,
                             result.expanded / t, bytes / 1048576.0);
                std::fflush(stderr);
                nextReport = t + 1.0;
                reported = true;
            }
        }
    }
    if (reported) std::fprintf(stderr, "\n");
    // ZORVATH_SOLVER_STATS=1: how often the grid bound cache saved the work.
    if (std::getenv("ZORVATH_SOLVER_STATS")) {
        std::fprintf(stderr, "batches: %llu, %.1f states each; merged in %.3f s of %.3f s; %llu closed states reached again shorter\n",
                     (unsigned long long)batches, batches ? double(result.expanded) / batches : 0.0,
                     mergeSeconds, elapsed(), (unsigned long long)reopened);
        for (auto& w : workers) std::fprintf(stderr, "pushes dropped unmade: %llu\n", (unsigned long long)w->skippedUnmade);
        for (auto& w : workers) std::fprintf(stderr, "bound cache: %llu hits %llu misses\n", (unsigned long long)w->bounds.hits, (unsigned long long)w->bounds.misses);
        for (auto& w : workers)
            std::fprintf(stderr, "corral sub-searches: %llu, lost %llu, cut by budget %llu, answered from memory %llu\n", (unsigned long long)w->corral.tried,
                         (unsigned long long)w->corral.dead, (unsigned long long)w->corral.cutOff, (unsigned long long)w->corralMemo.hits);
    }

    result.stored = nodes.size();
    result.seconds = elapsed();
    peakBytes = std::max(peakBytes, nodes.Bytes() + open.Bytes());
    result.peakMB = peakBytes / 1048576.0;
    if (incumbent != NoNode) {
        result.outcome = SearchOutcome::Solved;
        result.provenOptimal = exact && !cut;
        // The path back to the start, then forward: each state's walk to
        // where the car acted, found again on its parent's board, and the
        // action itself.
        std::vector<uint32_t> path;
        for (uint32_t i = incumbent; i != 0; i = nodes.parent[i]) path.push_back(i);
        std::reverse(path.begin(), path.end());
        Board board = start;
        for (uint32_t i : path) {
            const int car = board.carY * GridWidth + board.carX;
            const int from = nodes.from[i];
            const int action = nodes.action[i] & 0x7F;
            WalkCodes(rules, board, car, from, result.codes);
            result.codes.push_back(DemoCodeOf(action));
            Board at = board, next;
            at.carX = from % GridWidth;
            at.carY = from / GridWidth;
            rules.Apply(at, action, next);
            board = next;
        }
        result.moves = 0;
        for (uint8_t c : result.codes) result.moves += c != 6;
    } else {
        result.outcome = cut ? SearchOutcome::OutOfBudget : SearchOutcome::NoSolution;
    }
    return result;
}

}  // namespace

SearchResult Solve(const Board& start, RuleStepper& rules, const SearchOptions& opt) {
    return SolveSeeded(start, rules, opt, SolveOnce);
}

}  // namespace solver
