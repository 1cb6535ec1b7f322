// The search tables shared by both searches: a node store of packed states
// under their hash, kept within a byte budget, and an open list by f and h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace solver {
namespace store {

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
// Packed keys are a few words: compared in place, not through a library call.
inline bool SameKey(const uint64_t* a, const uint64_t* b, int words) {
    for (int i = 0; i < words; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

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
    // The car's cell when it acted (the push search only: its moves start
    // with a walk to that cell).
    bool withFrom = false;
    Chunked<uint16_t> from;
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
               pushBound.ChunkBytes() + action.ChunkBytes() + (withFrom ? from.ChunkBytes() : 0);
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

    // The node of a known state, or NoRoom; never changes the store, so
    // threads may look up while nobody adds.
    uint32_t Find(const uint64_t* k, uint64_t h) const {
        size_t s = h & mask;
        const uint64_t tag = h & 0xFFFFFFFF00000000ull;
        while (uint64_t e = table[s]) {
            if ((e & 0xFFFFFFFF00000000ull) == tag) {
                uint32_t i = uint32_t(e & 0xFFFFFFFFu) - 1;
                // The slot's tag already matched the high half of the
                // hash; the key decides (its hash would be one more miss).
                if (SameKey(key(i), k, words)) return i;
            }
            s = (s + 1) & mask;
        }
        return NoRoom;
    }

    // Returns the node index and whether it was added; when the store is
    // full, an unknown state is not added (NoRoom, false).
    std::pair<uint32_t, bool> FindOrAdd(const uint64_t* k, uint64_t h) {
        size_t s = h & mask;
        const uint64_t tag = h & 0xFFFFFFFF00000000ull;
        while (uint64_t e = table[s]) {
            if ((e & 0xFFFFFFFF00000000ull) == tag) {
                uint32_t i = uint32_t(e & 0xFFFFFFFFu) - 1;
                if (SameKey(key(i), k, words)) return {i, false};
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
        if (withFrom) *from.Add(i) = 0;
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
               action.Bytes() + from.Bytes() + table.capacity() * 8;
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

}  // namespace store
}  // namespace solver
