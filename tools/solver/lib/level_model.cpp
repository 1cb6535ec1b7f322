#include "level_model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace solver {
namespace {

const int StepX[4] = {-1, 1, 0, 0};
const int StepY[4] = {0, 0, -1, 1};

uint64_t SplitMix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline void SetBit(uint64_t* key, int bit) { key[bit >> 6] |= uint64_t(1) << (bit & 63); }
inline bool GetBit(const uint64_t* key, int bit) { return (key[bit >> 6] >> (bit & 63)) & 1; }

bool IsObjectCode(CellCode c) { return c == Objet || c == ObjetOn; }

// Push distances, backwards from every hole: an object reaches x from
// x - D when the car can stand on x - 2D.
// Push distances, backwards from every hole, over (object cell, car side)
// with no other object on the board: after a push the car stands where the
// object was, and before the next push it may walk round the object to any
// side it can reach without crossing the object's cell.
template <typename Open>
void ComputeTables(const LevelModel& m, Open isOpen, PushTables& t) {
    auto openAt = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < GridWidth && y < GridHeight && isOpen(y * GridWidth + x);
    };
    // side[c][s]: which part of the board the cell on side s of c belongs
    // to once c is taken by an object (-1: that cell is not open).
    std::vector<std::array<int, 4>> side(GridCells);
    std::vector<int> mark(GridCells, -1);
    std::vector<int> stack;
    int label = -1;
    for (int c = 0; c < GridCells; ++c) {
        side[c] = {-1, -1, -1, -1};
        if (!isOpen(c)) continue;
        const int firstLabel = label + 1;   // the labels given for this c
        int x = c % GridWidth, y = c / GridWidth;
        for (int s = 0; s < 4; ++s) {
            int nx = x + StepX[s], ny = y + StepY[s];
            if (!openAt(nx, ny)) continue;
            int n = ny * GridWidth + nx;
            if (mark[n] >= firstLabel) {   // reached from an earlier side of c
                side[c][s] = mark[n];
                continue;
            }
            mark[n] = ++label;
            stack.assign(1, n);
            while (!stack.empty()) {
                int v = stack.back();
                stack.pop_back();
                int vx = v % GridWidth, vy = v / GridWidth;
                for (int d = 0; d < 4; ++d) {
                    int wx = vx + StepX[d], wy = vy + StepY[d];
                    if (!openAt(wx, wy)) continue;
                    int w = wy * GridWidth + wx;
                    if (w == c || mark[w] == label) continue;
                    mark[w] = label;
                    stack.push_back(w);
                }
            }
            side[c][s] = label;
        }
    }

    t.pushDist.assign(m.holes.size(), {});
    std::vector<uint16_t> dist(size_t(GridCells) * 4);
    std::deque<int> queue;   // entries: cell * 4 + side
    for (size_t h = 0; h < m.holes.size(); ++h) {
        std::fill(dist.begin(), dist.end(), FarAway);
        queue.clear();
        for (int s = 0; s < 4; ++s) {
            dist[size_t(m.holes[h]) * 4 + s] = 0;
            queue.push_back(m.holes[h] * 4 + s);
        }
        while (!queue.empty()) {
            int e = queue.front();
            queue.pop_front();
            int to = e / 4, s = e % 4;   // object at `to`, car on side s of it
            // It came from the cell on side s, pushed away from the car,
            // which stood one further on side s.
            int fx = to % GridWidth + StepX[s], fy = to / GridWidth + StepY[s];
            int cx = fx + StepX[s], cy = fy + StepY[s];
            if (!openAt(fx, fy) || !openAt(cx, cy)) continue;
            int from = fy * GridWidth + fx;
            // Before that push the car could have been on any side of
            // `from` that joins the pushing side without crossing `from`.
            for (int s2 = 0; s2 < 4; ++s2) {
                if (side[from][s2] < 0 || side[from][s2] != side[from][s]) continue;
                uint16_t& d = dist[size_t(from) * 4 + s2];
                if (d != FarAway) continue;
                d = uint16_t(dist[size_t(e)] + 1);
                queue.push_back(from * 4 + s2);
            }
        }
        auto& table = t.pushDist[h];
        for (int c = 0; c < GridCells; ++c) {
            uint16_t best = FarAway;
            for (int s = 0; s < 4; ++s) best = std::min(best, dist[size_t(c) * 4 + s]);
            table[c] = best;
        }
    }
    for (int c = 0; c < GridCells; ++c) {
        bool reach = false;
        for (auto& d : t.pushDist) reach = reach || d[c] != FarAway;
        t.deadCell[c] = isOpen(c) && !reach;
    }
}

}  // namespace

bool IsPermanentlySolid(CellCode code, bool bombsInPlay) {
    if (code <= 13 || code == Objet || code == ObjetOn) return false;
    if (IsWallCode(code)) return !bombsInPlay;
    return true;  // ObjetFixed, 16..19, Special, anything else
}

void BuildLevelModel(const Board& start, LevelModel& m) {
    m = LevelModel();
    m.openIndex.fill(-1);
    m.holeIndex.fill(-1);
    m.bombIndex.fill(-1);
    m.wallIndex.fill(-1);
    // The cell an object leaves behind as Start: the last Start of the
    // walk, as the level set-up picks it.
    m.bombsInPlay = start.carriedBomb != 0;
    for (int c = 0; c < GridCells; ++c) {
        if (start.grid.cells[c] == Bomb) m.bombsInPlay = true;
        if (start.grid.cells[c] == Start) m.startCell = c;
    }

    for (int c = 0; c < GridCells; ++c) {
        CellCode code = start.grid.cells[c];
        CellCode empty = code;
        if (!IsPermanentlySolid(code, m.bombsInPlay)) {
            m.openIndex[c] = int16_t(m.openCells.size());
            m.openCells.push_back(c);
            if (code == Hole || code == ObjetOn) {
                m.holeIndex[c] = int16_t(m.holes.size());
                m.holes.push_back(c);
                empty = Hole;
            } else if (IsWallCode(code)) {
                m.wallIndex[c] = int16_t(m.wallCells.size());
                m.wallCells.push_back(c);
            } else if (code == Bomb) {
                m.bombIndex[c] = int16_t(m.bombCells.size());
                m.bombCells.push_back(c);
                empty = Floor;
            } else if (code == Objet) {
                empty = Floor;
            }
            // Codes 3..13 behave as Floor for every rule; an object leaving
            // one turns it into Floor anyway, so the model keeps Floor.
            if (empty <= 13 && empty != Hole) empty = Floor;
            if (c == m.startCell) empty = Start;
        }
        m.base.cells[c] = empty;
    }

    int bit = 0;
    m.objectBase = bit; bit += int(m.openCells.size());
    m.fixedBase = bit;  bit += int(m.holes.size());
    m.bombBase = bit;   bit += int(m.bombCells.size());
    m.wallBase = bit;   bit += int(m.wallCells.size());
    m.carriedBit = bit; bit += 1;
    m.carBase = bit;    bit += 9;
    m.words = (bit + 63) / 64;

    uint64_t seed = 0x5A0C1D2E3F405162ull;
    for (int c = 0; c < GridCells; ++c) {
        m.zObject[c] = SplitMix(seed);
        m.zFixed[c] = SplitMix(seed);
        m.zBomb[c] = SplitMix(seed);
        m.zWall[c] = SplitMix(seed);
        m.zCar[c] = SplitMix(seed);
    }
    m.zCarried = SplitMix(seed);

    m.carDist.assign(size_t(GridCells) * GridCells, FarAway);
    for (int a : m.openCells) {
        uint16_t* dist = &m.carDist[size_t(a) * GridCells];
        std::deque<int> queue{a};
        dist[a] = 0;
        while (!queue.empty()) {
            int c = queue.front();
            queue.pop_front();
            int x = c % GridWidth, y = c / GridWidth;
            for (int d = 0; d < 4; ++d) {
                int nx = x + StepX[d], ny = y + StepY[d];
                if (nx < 0 || ny < 0 || nx >= GridWidth || ny >= GridHeight) continue;
                int n = ny * GridWidth + nx;
                if (m.openIndex[n] < 0 || dist[n] != FarAway) continue;
                dist[n] = uint16_t(dist[c] + 1);
                queue.push_back(n);
            }
        }
    }

    m.nearDist.assign(size_t(GridCells) * GridCells, FarAway);
    for (int a : m.openCells) {
        const uint16_t* from = &m.carDist[size_t(a) * GridCells];
        uint16_t* near = &m.nearDist[size_t(a) * GridCells];
        for (int o = 0; o < GridCells; ++o) {
            int x = o % GridWidth, y = o / GridWidth, best = FarAway;
            for (int d = 0; d < 4; ++d) {
                int nx = x + StepX[d], ny = y + StepY[d];
                if (nx < 0 || ny < 0 || nx >= GridWidth || ny >= GridHeight) continue;
                best = std::min(best, int(from[ny * GridWidth + nx]));
            }
            near[o] = uint16_t(best);
        }
    }

    m.besideDist.assign(size_t(GridCells) * GridCells, FarAway);
    for (int a : m.openCells) {
        uint16_t* beside = &m.besideDist[size_t(a) * GridCells];
        const int x = a % GridWidth, y = a / GridWidth;
        for (int d = 0; d < 4; ++d) {
            const int nx = x + StepX[d], ny = y + StepY[d];
            if (nx < 0 || ny < 0 || nx >= GridWidth || ny >= GridHeight) continue;
            const int n = ny * GridWidth + nx;
            if (m.openIndex[n] < 0) continue;
            const uint16_t* near = &m.nearDist[size_t(n) * GridCells];
            for (int b = 0; b < GridCells; ++b) beside[b] = std::min(beside[b], near[b]);
        }
        beside[a] = 0;
    }

    PushTables open;
    ComputeTables(m, [&](int c) { return m.openIndex[c] >= 0; }, open);
    m.pushDist = std::move(open.pushDist);
    m.deadCell = open.deadCell;
}

const std::vector<std::array<uint16_t, GridCells>>& PushDistFor(const LevelModel& m, const Board& b) {
    if (!m.bombsInPlay || b.carriedBomb) return m.pushDist;
    for (int c : m.bombCells)
        if (b.grid.cells[c] == Bomb) return m.pushDist;
    std::string walls(m.wallCells.size(), '0');
    for (size_t i = 0; i < m.wallCells.size(); ++i)
        if (IsWallCode(b.grid.cells[m.wallCells[i]])) walls[i] = '1';
    auto it = m.spentTables.find(walls);
    if (it != m.spentTables.end()) return it->second->pushDist;
    // A bounded cache; wall sets beyond it keep the open tables, which
    // are weaker but still a lower bound.
    if (m.spentTables.size() >= 4096) return m.pushDist;
    auto tables = std::make_unique<PushTables>();
    ComputeTables(m, [&](int c) {
        return m.openIndex[c] >= 0 && !(m.wallIndex[c] >= 0 && walls[m.wallIndex[c]] == '1');
    }, *tables);
    return m.spentTables.emplace(walls, std::move(tables)).first->second->pushDist;
}

uint64_t EncodeBoard(const LevelModel& m, const Board& b, uint64_t* key) {
    std::memset(key, 0, sizeof(uint64_t) * m.words);
    uint64_t hash = 0;
    for (size_t i = 0; i < m.openCells.size(); ++i) {
        int c = m.openCells[i];
        CellCode code = b.grid.cells[c];
        if (code == Objet || code == ObjetOn || code == ObjetFixed) {
            SetBit(key, m.objectBase + int(i));
            hash ^= m.zObject[c];
            if (code == ObjetFixed && m.holeIndex[c] >= 0) {
                SetBit(key, m.fixedBase + m.holeIndex[c]);
                hash ^= m.zFixed[c];
            }
        } else if (code == Bomb && m.bombIndex[c] >= 0) {
            SetBit(key, m.bombBase + m.bombIndex[c]);
            hash ^= m.zBomb[c];
        } else if (IsWallCode(code) && m.wallIndex[c] >= 0) {
            SetBit(key, m.wallBase + m.wallIndex[c]);
            hash ^= m.zWall[c];
        }
    }
    if (b.carriedBomb) {
        SetBit(key, m.carriedBit);
        hash ^= m.zCarried;
    }
    int car = b.carY * GridWidth + b.carX;
    for (int k = 0; k < 9; ++k)
        if ((car >> k) & 1) SetBit(key, m.carBase + k);
    hash ^= m.zCar[car];
    return hash;
}

namespace {

// Flips what one cell's code adds to a packed state and its hash, as
// EncodeBoard sets it.
inline void FlipCell(const LevelModel& m, uint64_t* key, uint64_t& hash, int c, CellCode code) {
    const int i = m.openIndex[c];
    if (i < 0) return;
    auto flip = [&](int bit) { key[bit >> 6] ^= uint64_t(1) << (bit & 63); };
    if (code == Objet || code == ObjetOn || code == ObjetFixed) {
        flip(m.objectBase + i);
        hash ^= m.zObject[c];
        if (code == ObjetFixed && m.holeIndex[c] >= 0) {
            flip(m.fixedBase + m.holeIndex[c]);
            hash ^= m.zFixed[c];
        }
    } else if (code == Bomb && m.bombIndex[c] >= 0) {
        flip(m.bombBase + m.bombIndex[c]);
        hash ^= m.zBomb[c];
    } else if (IsWallCode(code) && m.wallIndex[c] >= 0) {
        flip(m.wallBase + m.wallIndex[c]);
        hash ^= m.zWall[c];
    }
}

}  // namespace

void PatchPackedCell(const LevelModel& m, uint64_t* key, uint64_t& hash, int cell, CellCode before,
                     CellCode after) {
    FlipCell(m, key, hash, cell, before);
    FlipCell(m, key, hash, cell, after);
}

void SetPackedCar(const LevelModel& m, uint64_t* key, int car) {
    const int at = m.carBase & 63;
    if (at + 9 <= 64) {   // the car's nine bits in one word: one masked write
        uint64_t& word = key[m.carBase >> 6];
        word = (word & ~(uint64_t(0x1FF) << at)) | (uint64_t(car & 0x1FF) << at);
        return;
    }
    for (int k = 0; k < 9; ++k) {
        int bit = m.carBase + k;
        uint64_t mask = uint64_t(1) << (bit & 63);
        if ((car >> k) & 1) key[bit >> 6] |= mask;
        else key[bit >> 6] &= ~mask;
    }
}

namespace {

// Calls f(i) for every bit i in [0, count) of the packed range starting at
// bit `base` that equals `value`.
template <typename F>
void ForEachBit(const uint64_t* key, int base, int count, bool value, F f) {
    for (int i = 0; i < count;) {
        int bit = base + i;
        int inWord = bit & 63;
        int take = std::min(64 - inWord, count - i);
        uint64_t w = key[bit >> 6] >> inWord;
        if (!value) w = ~w;
        if (take < 64) w &= (uint64_t(1) << take) - 1;
        while (w) {
            int j = __builtin_ctzll(w);
            f(i + j);
            w &= w - 1;
        }
        i += take;
    }
}

}  // namespace

void DecodeBoard(const LevelModel& m, const uint64_t* key, Board& b) {
    b.grid = m.base;
    // Blown walls first, then bombs, then objects, which may stand on
    // either.
    ForEachBit(key, m.wallBase, int(m.wallCells.size()), false,
               [&](int i) { b.grid.cells[m.wallCells[i]] = Floor; });
    ForEachBit(key, m.bombBase, int(m.bombCells.size()), true,
               [&](int i) { b.grid.cells[m.bombCells[i]] = Bomb; });
    ForEachBit(key, m.objectBase, int(m.openCells.size()), true, [&](int i) {
        int c = m.openCells[i];
        int h = m.holeIndex[c];
        b.grid.cells[c] = h < 0 ? Objet : GetBit(key, m.fixedBase + h) ? ObjetFixed : ObjetOn;
    });
    b.carriedBomb = GetBit(key, m.carriedBit) ? Bomb : 0;
    int car = 0;
    for (int k = 0; k < 9; ++k)
        if (GetBit(key, m.carBase + k)) car |= 1 << k;
    b.carX = car % GridWidth;
    b.carY = car / GridWidth;
}

int CountEmptyHoles(const Board& b) {
    int n = 0;
    for (CellCode c : b.grid.cells) n += c == Hole;
    return n;
}

int CountEmptyHoles(const LevelModel& m, const Board& b) {
    int n = 0;
    for (int c : m.holes) n += b.grid.cells[c] == Hole;
    return n;
}

int MovableObjectCells(const LevelModel& m, const uint64_t* key, const Board& b, int16_t* cells) {
    int n = 0;
    ForEachBit(key, m.objectBase, int(m.openCells.size()), true, [&](int i) {
        const int c = m.openCells[i];
        if (IsObjectCode(b.grid.cells[c])) cells[n++] = int16_t(c);
    });
    return n;
}

int ObjectCells(const LevelModel& m, const uint64_t* key, int16_t* cells) {
    int n = 0;
    ForEachBit(key, m.objectBase, int(m.openCells.size()), true, [&](int i) { cells[n++] = int16_t(m.openCells[i]); });
    return n;
}

namespace {

// The movable objects' cells of a board, found by looking at every open cell.
int ScanObjectCells(const LevelModel& m, const Board& b, int16_t* cells) {
    int n = 0;
    for (int c : m.openCells)
        if (IsObjectCode(b.grid.cells[c])) cells[n++] = int16_t(c);
    return n;
}

}  // namespace

namespace {

// Cheapest assignment of every hole left (rows) to a distinct object
// (columns) by cost(row, column); NoBound when some hole gets none.
template <typename Cost>
int CheapestAssignment(int n, int k, Cost cost0) {
    // Hungarian method, holes as rows (n <= k), potentials u, v.
    const int Inf = 1 << 20;  // larger than any real sum, smaller than overflow
    // Only the first n + 1 and k + 1 entries are used: cleared alone.
    int u[GridCells + 1], v[GridCells + 1], p[GridCells + 1], way[GridCells + 1];
    std::fill(u, u + n + 1, 0);
    std::fill(v, v + k + 1, 0);
    std::fill(p, p + k + 1, 0);
    std::fill(way, way + k + 1, 0);
    int minv[GridCells + 1];
    char used[GridCells + 1];
    auto cost = [&](int i, int j) {
        int d = cost0(i - 1, j - 1);
        return d >= int(FarAway) ? Inf : d;
    };
    for (int i = 1; i <= n; ++i) {
        p[0] = i;
        int j0 = 0;
        std::fill(minv, minv + k + 1, 1 << 29);
        std::fill(used, used + k + 1, 0);
        do {
            used[j0] = 1;
            int i0 = p[j0], delta = 1 << 29, j1 = 0;
            for (int j = 1; j <= k; ++j) {
                if (used[j]) continue;
                int cur = cost(i0, j) - u[i0] - v[j];
                if (cur < minv[j]) { minv[j] = cur; way[j] = j0; }
                if (minv[j] < delta) { delta = minv[j]; j1 = j; }
            }
            for (int j = 0; j <= k; ++j) {
                if (used[j]) { u[p[j]] += delta; v[j] -= delta; }
                else minv[j] -= delta;
            }
            j0 = j1;
        } while (p[j0] != 0);
        do {
            int j1 = way[j0];
            p[j0] = p[j1];
            j0 = j1;
        } while (j0);
    }
    int total = 0;
    for (int j = 1; j <= k; ++j)
        if (p[j]) {
            int c = cost(p[j], j);
            if (c >= Inf) return NoBound;
            total += c;
        }
    return total;
}

// The holes still to fill (their index in m.holes) and the cells of the
// objects that could fill them.
void GatherOpenHolesAndObjects(const LevelModel& m, const Board& b, int* rows, int& n, int* cols, int& k) {
    for (size_t h = 0; h < m.holes.size(); ++h) {
        CellCode c = b.grid.cells[m.holes[h]];
        if (c == Hole || c == ObjetOn) rows[n++] = int(h);
    }
    for (int c : m.openCells)
        if (IsObjectCode(b.grid.cells[c])) cols[k++] = c;
}

// The same with the objects' cells given.
void GatherOpenHoles(const LevelModel& m, const Board& b, int* rows, int& n) {
    for (size_t h = 0; h < m.holes.size(); ++h) {
        CellCode c = b.grid.cells[m.holes[h]];
        if (c == Hole || c == ObjetOn) rows[n++] = int(h);
    }
}

}  // namespace

int PushBound(const LevelModel& m, const Board& b) {
    int rows[GridCells], cols[GridCells];
    int n = 0, k = 0;
    GatherOpenHolesAndObjects(m, b, rows, n, cols, k);
    if (n == 0) return 0;
    if (k < n) return NoBound;

    const auto& table = PushDistFor(m, b);
    // Every open hole needs an object it can be reached from.
    for (int i = 0; i < n; ++i) {
        const auto& dist = table[rows[i]];
        bool any = false;
        for (int j = 0; j < k && !any; ++j) any = dist[cols[j]] != FarAway;
        if (!any) return NoBound;
    }
    return CheapestAssignment(n, k, [&](int i, int j) { return int(table[rows[i]][cols[j]]); });
}

namespace {

// Whether a bomb is still on the board or in the car.
bool BombsLeft(const LevelModel& m, const Board& b) {
    if (!m.bombsInPlay) return false;
    if (b.carriedBomb) return true;
    for (int c : m.bombCells)
        if (b.grid.cells[c] == Bomb) return true;
    return false;
}

}  // namespace

const std::vector<std::array<uint16_t, GridCells>>& ClosedPushDistFor(const LevelModel& m, const Board& b) {
    const bool wallsStand = m.bombsInPlay && !BombsLeft(m, b);
    std::string closed(m.holes.size() + (wallsStand ? m.wallCells.size() : 0), '0');
    bool any = false;
    for (size_t i = 0; i < m.holes.size(); ++i)
        if (b.grid.cells[m.holes[i]] == ObjetFixed) closed[i] = '1', any = true;
    if (wallsStand)
        for (size_t i = 0; i < m.wallCells.size(); ++i)
            if (IsWallCode(b.grid.cells[m.wallCells[i]])) closed[m.holes.size() + i] = '1', any = true;
    if (!any) return m.pushDist;
    auto it = m.closedTables.find(closed);
    if (it != m.closedTables.end()) return it->second->pushDist;
    if (m.closedTables.size() >= 4096) return PushDistFor(m, b);
    auto tables = std::make_unique<PushTables>();
    ComputeTables(m, [&](int c) {
        if (m.openIndex[c] < 0) return false;
        if (m.holeIndex[c] >= 0 && closed[m.holeIndex[c]] == '1') return false;
        return !(wallsStand && m.wallIndex[c] >= 0 && closed[m.holes.size() + m.wallIndex[c]] == '1');
    }, *tables);
    return m.closedTables.emplace(closed, std::move(tables)).first->second->pushDist;
}

namespace {

struct FrozenTest {
    // path is only read below depth: left as it is, not cleared per test.
    FrozenTest(const Board& board, bool solidWalls) : b(board), wallsSolid(solidWalls) {}
    const Board& b;
    bool wallsSolid;
    int path[GridCells];
    int depth = 0;

    CellCode At(int x, int y) const {
        if (x < 0 || y < 0 || x >= GridWidth || y >= GridHeight) return Outside;
        return b.grid.cells[y * GridWidth + x];
    }
    // Never free again: walls only while no bomb is left to blow them.
    bool Solid(CellCode c) const {
        if (c <= 13 || IsObjectCode(c)) return false;
        if (IsWallCode(c)) return wallsSolid;
        return true;
    }
    bool OnPath(int cell) const {
        for (int i = 0; i < depth; ++i)
            if (path[i] == cell) return true;
        return false;
    }
    // Blocks the object next to it on this axis: solid, an object whose
    // own freezing is being proven further up (it stands only if that
    // proof holds), or an object that is frozen itself.
    bool Blocks(int x, int y) {
        CellCode c = At(x, y);
        if (Solid(c)) return true;
        if (!IsObjectCode(c)) return false;
        int cell = y * GridWidth + x;
        return OnPath(cell) || Frozen(x, y);
    }
    bool Frozen(int x, int y) {
        if (depth >= GridCells) return false;
        path[depth++] = y * GridWidth + x;
        bool frozen = (Blocks(x - 1, y) || Blocks(x + 1, y)) && (Blocks(x, y - 1) || Blocks(x, y + 1));
        --depth;
        return frozen;
    }
};

}  // namespace

void FindFrozenObjects(const LevelModel& m, const Board& b, std::array<bool, GridCells>& frozen) {
    frozen.fill(false);
    FrozenTest t(b, !BombsLeft(m, b));
    for (int c : m.openCells)
        if (IsObjectCode(b.grid.cells[c])) frozen[c] = t.Frozen(c % GridWidth, c / GridWidth);
}

int StrongPushBound(const LevelModel& m, const Board& b) {
    int16_t objects[GridCells];
    const int count = ScanObjectCells(m, b, objects);
    return StrongPushBound(m, b, objects, count);
}

int StrongPushBound(const LevelModel& m, const Board& b, const int16_t* objects, int count) {
    return StrongPushBound(m, b, objects, count, ClosedPushDistFor(m, b));
}

int StrongPushBound(const LevelModel& m, const Board& b, const int16_t* objects, int count,
                    const std::vector<std::array<uint16_t, GridCells>>& table) {
    int rows[GridCells];
    int n = 0;
    GatherOpenHoles(m, b, rows, n);
    if (n == 0) return 0;
    const int k = count;
    if (k < n) return NoBound;
    const int16_t* cols = objects;
    // Only the objects' cells of `frozen` are set or read.
    std::array<bool, GridCells> frozen;
    {
        FrozenTest t(b, !BombsLeft(m, b));
        for (int j = 0; j < k; ++j) frozen[cols[j]] = t.Frozen(cols[j] % GridWidth, cols[j] / GridWidth);
    }
    auto cost = [&](int i, int j) -> int {
        const int cell = cols[j];
        if (frozen[cell]) return cell == m.holes[rows[i]] ? 0 : int(FarAway);
        return table[rows[i]][cell];
    };
    for (int i = 0; i < n; ++i) {
        bool any = false;
        for (int j = 0; j < k && !any; ++j) any = cost(i, j) != int(FarAway);
        if (!any) return NoBound;
    }
    return CheapestAssignment(n, k, cost);
}

int WalkBoundFrom(const LevelModel& m, const std::vector<int>& objects, int carX, int carY,
                  int pushBound) {
    if (pushBound <= 0 || pushBound >= NoBound || objects.empty()) return 0;
    const uint16_t* near = &m.nearDist[size_t(carY * GridWidth + carX) * GridCells];
    int best = FarAway;
    for (int c : objects) best = std::min(best, int(near[c]));
    return best == FarAway ? 0 : best;
}

int WalkBoundFrom(const LevelModel& m, const int16_t* objects, int count, int carX, int carY,
                  int pushBound) {
    if (pushBound <= 0 || pushBound >= NoBound || count == 0) return 0;
    const uint16_t* near = &m.nearDist[size_t(carY * GridWidth + carX) * GridCells];
    int best = FarAway;
    for (int i = 0; i < count; ++i) best = std::min(best, int(near[objects[i]]));
    return best == FarAway ? 0 : best;
}

int WalkBound(const LevelModel& m, const Board& b, int pushBound) {
    std::vector<int> objects;
    for (int c : m.openCells)
        if (IsObjectCode(b.grid.cells[c])) objects.push_back(c);
    return WalkBoundFrom(m, objects, b.carX, b.carY, pushBound);
}

namespace {

// Fewest car steps from cell a to some open cell next to cell o.
inline int DistanceToNeighbour(const LevelModel& m, int a, int o) {
    return m.nearDist[size_t(a) * GridCells + o];
}

}  // namespace

void ComputeTourTails(const LevelModel& m, const Board& b, TourTails& t,
                      const std::vector<std::array<uint16_t, GridCells>>* chosen, bool pushesFromEveryVisit) {
    int16_t objects[GridCells];
    const int count = ScanObjectCells(m, b, objects);
    ComputeTourTails(m, b, t, chosen, pushesFromEveryVisit, objects, count);
}

void ComputeTourTails(const LevelModel& m, const Board& b, TourTails& t,
                      const std::vector<std::array<uint16_t, GridCells>>* chosen, bool pushesFromEveryVisit,
                      const int16_t* objects, int count) {
    t.count = 0;
    int movable = count, openHoles = 0, k = 0;
    for (int c : m.holes) openHoles += b.grid.cells[c] == Hole || b.grid.cells[c] == ObjetOn;
    for (int i = 0; i < count; ++i) {
        const int c = objects[i];
        if (b.grid.cells[c] == Objet) {   // not in a hole
            if (k == MaxTourObjects) return;
            t.objects[k++] = c;
        }
    }
    // With a spare object any one object may stay where it is.
    if (movable != openHoles || k == 0) return;
    // between[i][j]: fewest steps from next to object i to next to object j.
    int between[MaxTourObjects][MaxTourObjects];
    for (int i = 0; i < k; ++i) {
        const uint16_t* beside = &m.besideDist[size_t(t.objects[i]) * GridCells];
        for (int j = 0; j < k; ++j) between[i][j] = beside[t.objects[j]];
    }
    // Ordering the objects by the first time the car comes next to each:
    // no object moves before that time (only the car pushes, one object at
    // a time), so every push of that object and of all the objects visited
    // after it comes later. A solution is therefore at least as long as its
    // walk to any object of the order plus the pushes the objects from
    // there on still need, and the longest of these counts.
    // tail[mask][i]: the least, over the orders of the objects in mask that
    // start next to object i, of the longest such sum from i on.
    const int full = (1 << k) - 1;
    const auto& table = chosen ? *chosen : PushDistFor(m, b);
    int pushes[MaxTourObjects];
    for (int i = 0; i < k; ++i) {
        int p = FarAway;
        for (const auto& dist : table) p = std::min(p, int(dist[t.objects[i]]));
        pushes[i] = p;
    }
    // Only the entries of objects in their mask are read.
    int tail[(1 << MaxTourObjects) * MaxTourObjects];
    int pushSum[1 << MaxTourObjects];
    pushSum[0] = 0;
    for (int mask = 1; mask <= full; ++mask) {
        const int low = __builtin_ctz(mask);
        pushSum[mask] = std::min(int(FarAway), pushSum[mask & (mask - 1)] + pushes[low]);
    }
    for (int i = 0; i < k; ++i) tail[size_t(1 << i) * k + i] = pushes[i];
    for (int mask = 1; mask <= full; ++mask) {
        if ((mask & (mask - 1)) == 0) continue;
        for (int bits = mask; bits; bits &= bits - 1) {
            const int i = __builtin_ctz(bits);
            const int rest = mask & ~(1 << i);
            int best = FarAway;
            for (int others = rest; others; others &= others - 1) {
                const int j = __builtin_ctz(others);
                if (between[i][j] < FarAway) best = std::min(best, between[i][j] + tail[size_t(rest) * k + j]);
            }
            if (best >= int(FarAway)) best = FarAway;
            else if (pushesFromEveryVisit) best = std::max(best, pushSum[mask]);
            tail[size_t(mask) * k + i] = best;
        }
    }
    t.count = k;
    for (int i = 0; i < k; ++i) t.tail[i] = uint16_t(std::min(tail[size_t(full) * k + i], int(FarAway)));
}

int TourBoundFrom(const LevelModel& m, const TourTails& t, int carX, int carY) {
    int best = FarAway;
    const int car = carY * GridWidth + carX;
    for (int i = 0; i < t.count; ++i) {
        if (t.tail[i] == FarAway) continue;
        best = std::min(best, DistanceToNeighbour(m, car, t.objects[i]) + t.tail[i]);
    }
    return best == FarAway ? 0 : best;
}

}  // namespace solver
