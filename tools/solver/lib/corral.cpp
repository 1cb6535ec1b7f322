#include "corral.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace solver {
namespace {

inline bool IsLoose(int code) { return code == Objet || code == ObjetOn; }

// The cells the car walks to from `from` on `grid` (by the probed codes);
// returns the lowest of them, which names the region.
// Only the model's open cells can ever be walked.
int WalkRegion(const LevelModel& model, const LevelGrid& grid, const StepTable& steps, int from, CellSet& reached) {
    CellSet walkable;
    for (int c : model.openCells)
        if (steps.walks[0][grid.cells[c]]) walkable.Set(c);
    reached = CellSet();
    reached.Set(from);
    CellSet frontier = reached;
    for (;;) {
        CellSet next;
        for (int a = 0; a < 4; ++a) {
            const CellSet s = Stepped(frontier, a, steps.landing);
            for (int i = 0; i < CellWords; ++i) next.w[i] |= s.w[i];
        }
        uint64_t any = 0;
        for (int i = 0; i < CellWords; ++i) {
            next.w[i] &= walkable.w[i] & ~reached.w[i];
            reached.w[i] |= next.w[i];
            any |= next.w[i];
        }
        if (!any) break;
        frontier = next;
    }
    for (int i = 0; i < CellWords; ++i)
        if (reached.w[i]) return i * 64 + __builtin_ctzll(reached.w[i]);
    return from;
}

// The game's dead-push test reads other objects; taking objects off the
// board makes its answer "dead" rarer in every case but one: along the
// pushed object's row or column, an object standing in a hole (fixed on
// the fuller board but not on the emptier one, or a hole filled there by an
// object taken off) can lengthen or shorten the stretch of wall it looks
// along. A dead push beside such a cell is not trusted.
bool DeadPushTrusted(const LevelGrid& grid, int cell) {
    const int x = cell % GridWidth, y = cell / GridWidth;
    for (int i = 0; i < GridWidth; ++i) {
        const int c = grid.cells[y * GridWidth + i];
        if (c == ObjetOn || c == ObjetFixed) return false;
    }
    for (int j = 0; j < GridHeight; ++j) {
        const int c = grid.cells[j * GridWidth + x];
        if (c == ObjetOn || c == ObjetFixed) return false;
    }
    return true;
}

enum class SubResult { Lost, Open, Budget };

// The corral's objects alone on the board: can they reach a board with at
// most `spare` of them off holes, or push one of them out of the corral?
SubResult SearchCorral(const LevelModel& model, RuleStepper& rules, const StepTable& steps, const Board& start,
                       const char* inCorral, int spare, int budget) {
    std::vector<Board> boards{start};
    std::unordered_set<std::string> seen;
    CellSet reached, reachedNext;
    auto keyOf = [&](const Board& b, int region) {
        std::string k;
        for (int c : model.openCells)
            if (b.grid.cells[c] == Objet || b.grid.cells[c] == ObjetOn || b.grid.cells[c] == ObjetFixed) {
                k += char(c & 0xFF);
                k += char((c >> 8) | (b.grid.cells[c] == ObjetFixed ? 0x80 : 0));
            }
        k += char(region & 0xFF);
        k += char(region >> 8);
        return k;
    };
    seen.insert(keyOf(start, WalkRegion(model, start.grid, steps, start.carY * GridWidth + start.carX, reached)));
    Board at, next;
    for (size_t i = 0; i < boards.size(); ++i) {
        const Board cur = boards[i];
        WalkRegion(model, cur.grid, steps, cur.carY * GridWidth + cur.carX, reached);
        at = cur;
        for (int c : model.openCells) {
            if (!reached.Has(c)) continue;
            for (int a = 0; a < 4; ++a) {
                const int n = steps.neighbour[c][a];
                if (n < 0 || !IsLoose(cur.grid.cells[n])) continue;
                at.carX = c % GridWidth;
                at.carY = c / GridWidth;
                const StepKind k = rules.Apply(at, a, next);
                if (k == StepKind::DeadPush) {
                    const int b = steps.neighbour[n][a];
                    // The board the rules took back, for the test's view.
                    LevelGrid pushed = cur.grid;
                    pushed.cells[b] = Objet;
                    pushed.cells[n] = cur.grid.cells[n] == ObjetOn ? CellCode(Hole) : CellCode(Floor);
                    if (!DeadPushTrusted(pushed, b)) return SubResult::Open;
                    continue;
                }
                if (k != StepKind::Changed) continue;
                int off = 0;
                for (int d : model.openCells) {
                    const int code = next.grid.cells[d];
                    if (code == Objet) ++off;
                    // One of the corral's objects outside it (the objects
                    // fixed before the corral was looked at never move).
                    if (!inCorral[d] && (IsLoose(code) || (code == ObjetFixed && start.grid.cells[d] != ObjetFixed)))
                        return SubResult::Open;
                }
                if (off <= spare) return SubResult::Open;
                const int region = WalkRegion(model, next.grid, steps, next.carY * GridWidth + next.carX, reachedNext);
                if (!seen.insert(keyOf(next, region)).second) continue;
                if (int(boards.size()) >= budget) return SubResult::Budget;
                boards.push_back(next);
            }
        }
    }
    return SubResult::Lost;
}

}  // namespace

bool CorralDead(const LevelModel& model, RuleStepper& rules, const StepTable& steps, const Board& board, int budget,
                CorralMemo* memo, CorralCounts* counts, const uint64_t* reachedCells, const int16_t* objectCells,
                int objectCellCount) {
    if (budget <= 0 || board.carriedBomb) return false;
    // Bombs only lie on the level's bomb cells, holes are the level's, and
    // objects only ever stand on the open cells.
    for (int c : model.bombCells)
        if (board.grid.cells[c] == Bomb) return false;
    int spare = 0;
    int objects[GridCells], objectCount = 0;
    if (objectCells) {
        for (int j = 0; j < objectCellCount; ++j)
            if (IsLoose(board.grid.cells[objectCells[j]])) objects[objectCount++] = objectCells[j];
    } else {
        for (int c : model.openCells)
            if (IsLoose(board.grid.cells[c])) objects[objectCount++] = c;
    }
    for (int j = 0; j < objectCount; ++j) spare += board.grid.cells[objects[j]] == Objet;
    for (int c : model.holes) spare -= board.grid.cells[c] == Hole;
    if (spare < 0) return false;   // the bound finds these lost already
    CellSet reached;
    if (reachedCells) {
        std::copy(reachedCells, reachedCells + CellWords, reached.w);
    } else {
        WalkRegion(model, board.grid, steps, board.carY * GridWidth + board.carX, reached);
    }
    int lowestReached = 0;
    for (int i = CellWords - 1; i >= 0; --i)
        if (reached.w[i]) lowestReached = i * 64 + __builtin_ctzll(reached.w[i]);
    // An object the car can push, from where it stands now, onto a cell it
    // reaches leaves its corral at once: such a corral is not worth a search.
    char pushOut[GridCells] = {};
    for (int j = 0; j < objectCount; ++j) {
        const int c = objects[j];
        for (int a = 0; a < 4; ++a) {
            const int from = steps.neighbour[c][a ^ 1], to = steps.neighbour[c][a];
            if (from >= 0 && to >= 0 && reached.Has(from) && reached.Has(to) && steps.takesObject[board.grid.cells[to]])
                pushOut[c] = 1;
        }
    }
    char done[GridCells] = {};
    char inCorral[GridCells] = {};
    int cells[GridCells], lastCount = 0;
    for (int j = 0; j < objectCount; ++j) {
        const int seed = objects[j];
        if (done[seed] || board.grid.cells[seed] != Objet || pushOut[seed]) continue;
        // The corral round this object: the cells the car cannot reach that
        // hold an object or could be walked, joined by sides.
        for (int i = 0; i < lastCount; ++i) inCorral[cells[i]] = 0;
        int count = 0, off = 0;
        bool open = false;
        cells[count++] = seed;
        inCorral[seed] = 1;
        for (int i = 0; i < count; ++i) {
            const int c = cells[i];
            done[c] = 1;
            off += board.grid.cells[c] == Objet;
            open = open || pushOut[c];
            for (int a = 0; a < 4; ++a) {
                const int n = steps.neighbour[c][a];
                if (n < 0 || inCorral[n] || reached.Has(n)) continue;
                const int code = board.grid.cells[n];
                if (!IsLoose(code) && !steps.walks[0][code]) continue;
                inCorral[n] = 1;
                cells[count++] = n;
            }
        }
        lastCount = count;
        if (off <= spare || open) continue;
        // A board found lost is lost whatever corral it came from (its
        // every push was followed), so the answer is kept by the board
        // searched: the corral's objects, the fixed ones (only ever in the
        // level's holes, or where they stood from the start) and the car's
        // region. That region on the emptier board holds the car's region
        // here, so the lowest cell of this one names it.
        std::string key;
        if (memo) {
            int mine[GridCells], mineCount = 0;
            for (int i = 0; i < count; ++i)
                if (IsLoose(board.grid.cells[cells[i]])) mine[mineCount++] = cells[i];
            std::sort(mine, mine + mineCount);
            key.reserve(2 * (mineCount + model.holes.size()) + 3);
            for (int i = 0; i < mineCount; ++i) {
                key += char(mine[i] & 0xFF);
                key += char((mine[i] >> 8) | (board.grid.cells[mine[i]] == ObjetOn ? 0x40 : 0));
            }
            for (int c : model.holes)
                if (board.grid.cells[c] == ObjetFixed) {
                    key += char(c & 0xFF);
                    key += char((c >> 8) | 0x80);
                }
            key += char(spare);
            key += char(lowestReached & 0xFF);
            key += char(lowestReached >> 8);
            auto it = memo->lost.find(key);
            if (it != memo->lost.end()) {
                ++memo->hits;
                if (it->second) return true;
                continue;
            }
        }
        // The board with this corral's objects only.
        Board alone = board;
        for (int i = 0; i < objectCount; ++i) {
            const int c = objects[i];
            if (inCorral[c]) continue;
            alone.grid.cells[c] = board.grid.cells[c] == ObjetOn ? CellCode(Hole) : CellCode(Floor);
        }
        if (counts) ++counts->tried;
        const SubResult r = SearchCorral(model, rules, steps, alone, inCorral, spare, budget);
        if (r == SubResult::Budget && counts) ++counts->cutOff;
        if (memo) {
            if (memo->lost.size() >= CorralMemo::MaxEntries) memo->lost.clear();
            // Only "lost" is a fact of the board alone; an open answer may
            // depend on the corral, but any open answer is safe to give.
            memo->lost.emplace(std::move(key), r == SubResult::Lost);
        }
        if (r == SubResult::Lost) {
            if (counts) ++counts->dead;
            return true;
        }
    }
    return false;
}

}  // namespace solver
