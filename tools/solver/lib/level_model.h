// What the solver knows about one level before it searches: which cells can
// ever change, how a board state is packed into a few 64-bit words, the
// Zobrist keys, the static push-distance and dead-cell tables, and the lower
// bound on the moves still needed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/level.h"

namespace solver {

constexpr uint16_t FarAway = 0xFFFF;   // no push path at all
constexpr int NoBound = 1 << 30;       // the state can never be won

// The changing part of a running level as the rules see it.
struct Board {
    LevelGrid grid;
    int carX = 0, carY = 0;
    int carriedBomb = 0;   // 0 or the Bomb code 5
};

// Push distances into every hole and the dead cells, for one set of walls.
struct PushTables {
    // pushDist[h][c]: fewest pushes that bring an object from cell c into
    // hole h with no other object in the way. A lower bound for every real
    // push sequence.
    std::vector<std::array<uint16_t, GridCells>> pushDist;
    // No hole can ever be reached from this cell by pushing.
    std::array<bool, GridCells> deadCell{};
};

struct LevelModel {
    // The grid as set up, with every changing cell emptied: objects and
    // bombs removed, destroyable walls kept standing.
    LevelGrid base;
    int startCell = -1;
    // True when the level starts with a bomb on the board or in the car:
    // then every wall piece may still be blown away, so the tables treat
    // walls as open (a tighter rule would have to know which walls a bomb
    // can reach from where, and a wrong guess would cut solvable states).
    bool bombsInPlay = false;

    // Cells an object or the car can ever occupy, and their bit numbers.
    std::vector<int> openCells;
    std::array<int16_t, GridCells> openIndex{};
    // Holes (Hole or ObjetOn at set-up); only they can be fixed.
    std::vector<int> holes;
    std::array<int16_t, GridCells> holeIndex{};
    std::vector<int> bombCells;
    std::array<int16_t, GridCells> bombIndex{};
    std::vector<int> wallCells;   // wall pieces a bomb may destroy
    std::array<int16_t, GridCells> wallIndex{};

    // Packed layout: object bits, fixed bits, bomb bits, wall bits, the
    // carried bomb, then 9 bits of car cell.
    int objectBase = 0, fixedBase = 0, bombBase = 0, wallBase = 0;
    int carriedBit = 0, carBase = 0;
    int words = 1;

    // The tables of the level as set up, every wall piece open when bombs
    // are in play.
    std::vector<std::array<uint16_t, GridCells>> pushDist;
    std::array<bool, GridCells> deadCell{};
    // Once the last bomb is spent the walls can no longer change, so a
    // state without bombs gets the tables of the walls it has left, made
    // on first use and kept by wall set.
    mutable std::unordered_map<std::string, std::unique_ptr<PushTables>> spentTables;
    // The push search's tables: as spentTables, and every fixed hole closed
    // as well (a fixed object never moves again, so no object or car passes
    // it). Kept by the set of closed cells.
    mutable std::unordered_map<std::string, std::unique_ptr<PushTables>> closedTables;

    // carDist[a * GridCells + b]: fewest steps of the car from cell a to
    // cell b over the open cells (objects count as open: pushing one out of
    // the way is a step too). FarAway when b cannot be reached.
    std::vector<uint16_t> carDist;
    // nearDist[a * GridCells + o]: fewest steps from cell a to some cell
    // next to cell o.
    std::vector<uint16_t> nearDist;
    // besideDist[a * GridCells + b]: fewest steps from some open cell next
    // to cell a to some cell next to cell b (0 when a == b), for a on an
    // open cell: the tour bound's legs from one object to the next.
    std::vector<uint16_t> besideDist;

    std::array<uint64_t, GridCells> zObject{}, zFixed{}, zBomb{}, zWall{}, zCar{};
    uint64_t zCarried = 0;
};

// True when an object or the car may never stand on this code, whatever
// happens (bombs only destroy wall pieces).
bool IsPermanentlySolid(CellCode code, bool bombsInPlay);

// Builds the model from the board as the level set-up left it.
void BuildLevelModel(const Board& start, LevelModel& model);

// Packs the board into model.words words and returns its Zobrist hash.
uint64_t EncodeBoard(const LevelModel& model, const Board& board, uint64_t* key);
// Changes a packed state and its hash for one cell whose code went from
// `before` to `after` (the car and the carried bomb are set apart).
void PatchPackedCell(const LevelModel& model, uint64_t* key, uint64_t& hash, int cell, CellCode before,
                     CellCode after);
// Replaces the car cell of a packed state (its hash changes by
// zCar[old] ^ zCar[new]).
void SetPackedCar(const LevelModel& model, uint64_t* key, int carCell);
// Rebuilds a board (grid, car and carried bomb) from a packed state.
void DecodeBoard(const LevelModel& model, const uint64_t* key, Board& board);

// Holes left empty, as the game counts them.
int CountEmptyHoles(const Board& board);
// The same over the level's holes only (no rule makes a hole elsewhere).
int CountEmptyHoles(const LevelModel& model, const Board& board);
// The cells of the objects that may still move (not fixed), read from the
// object bits of the board's packed state; returns how many.
int MovableObjectCells(const LevelModel& model, const uint64_t* key, const Board& board, int16_t* cells);
// The cells of every object, fixed ones too, from the packed state alone.
int ObjectCells(const LevelModel& model, const uint64_t* key, int16_t* cells);

// The tables that hold for this state (see spentTables).
const std::vector<std::array<uint16_t, GridCells>>& PushDistFor(const LevelModel& model,
                                                                  const Board& board);

// The tables with every fixed hole closed, and the walls that still stand
// closed too once the last bomb is spent.
const std::vector<std::array<uint16_t, GridCells>>& ClosedPushDistFor(const LevelModel& model,
                                                                        const Board& board);

// Objects that can never move again, whatever the car does: each is held
// on both axes by a solid cell or by another such object (while a bomb is
// in play walls do not count as solid). frozen[c] is set for their cells.
void FindFrozenObjects(const LevelModel& model, const Board& board, std::array<bool, GridCells>& frozen);

// The push search's bound: PushBound over ClosedPushDistFor, in which a
// frozen object can only serve the hole it stands in. NoBound when the
// holes left cannot all be filled that way.
int StrongPushBound(const LevelModel& model, const Board& board);
// The same with the movable objects' cells given (MovableObjectCells).
int StrongPushBound(const LevelModel& model, const Board& board, const int16_t* objects, int count);
// And with the tables of ClosedPushDistFor(model, board) given.
int StrongPushBound(const LevelModel& model, const Board& board, const int16_t* objects, int count,
                    const std::vector<std::array<uint16_t, GridCells>>& table);

// The push part of the bound: a cheapest assignment of every hole not yet
// fixed to a distinct movable object by push distance (an object already in
// its hole costs 0). NoBound when some hole can get no object at all.
int PushBound(const LevelModel& model, const Board& board);
// The walk part: steps the car needs before it can push anything, i.e. to
// reach a cell next to an object (only counted when a push is still needed,
// i.e. pushBound > 0).
int WalkBound(const LevelModel& model, const Board& board, int pushBound);
// The same from a list of the movable objects' cells.
int WalkBoundFrom(const LevelModel& model, const std::vector<int>& objectCells, int carX, int carY,
                  int pushBound);
int WalkBoundFrom(const LevelModel& model, const int16_t* objectCells, int count, int carX, int carY,
                  int pushBound);

// A second bound, on all moves, pushes and walks alike. When every movable
// object is needed for a hole, each one not yet in a hole must be pushed,
// so the car has to come next to each of them at least once, and it gets
// next to each first while that object still stands where it stands now.
// Any solution is at least as long as the shortest tour from the car's cell
// through one neighbour cell of each such object, plus the pushes the last
// object of the tour still needs (they all come after its first visit).
// With pushesFromEveryVisit (the push search's): take the objects in the
// order the car first comes next to them; every push of an object and of
// those after it in the order comes after that first visit, so a solution
// is at least as long as the walk of its tour up to any object plus the
// fewest pushes that object and the ones after it still need. The bound is
// then the least over the tours of the largest of these sums.
// Computed in two parts:
// TourTails gives, per object, the shortest tour starting next to it (it
// depends on the objects only, so a step of the car can reuse it), and
// TourBoundFrom adds the car's walk to the tour's first object.
// The DP is exponential in the number of objects to visit; beyond this many
// the tour is not used (the other bound still holds).
constexpr int MaxTourObjects = 9;
struct TourTails {
    int count = 0;                         // 0: the bound does not apply
    int objects[MaxTourObjects] = {};      // cells of the objects to visit
    uint16_t tail[MaxTourObjects] = {};    // per object, the tour starting next to it
};
// Fills `tails` (no objects when the bound does not apply).
// `table`: the push distances to use (default: PushDistFor).
void ComputeTourTails(const LevelModel& model, const Board& board, TourTails& tails,
                      const std::vector<std::array<uint16_t, GridCells>>* table = nullptr,
                      bool pushesFromEveryVisit = false);
// The same with the movable objects' cells given (MovableObjectCells).
void ComputeTourTails(const LevelModel& model, const Board& board, TourTails& tails,
                      const std::vector<std::array<uint16_t, GridCells>>* table, bool pushesFromEveryVisit,
                      const int16_t* objects, int count);
int TourBoundFrom(const LevelModel& model, const TourTails& tails, int carX, int carY);

}  // namespace solver
