#include "game_adapter.h"

#include <cstring>
#include <memory>

#include "game/state/app_state.h"
#include "game/analysis.h"
#include "game/demo.h"
#include "game/hooks.h"
#include "game/lifecycle.h"
#include "game/rules.h"
#include "game/undo.h"

namespace solver {
namespace {

// The dead-position test needs its path buffer; the program makes it at
// start-up, the solver on first use.
void EnsurePile() {
    if (!g_Pile.column) InitPile();
}

// Nothing of the search may be recorded as a player's demo, and the undo
// history only grows: both are emptied before every transition.
void ResetSideRecords() {
    g_UndoHistory.top = 0;
    g_DemoRecording.length = 0;
}

// Whether the fixing walk would fix anything on this grid: an object in a
// hole wedged at a corner (the walk's own test). The walk only changes such
// objects, and fixing one is all that can make another one wedged, so on a
// grid without one it leaves every cell as it is. The few objects in holes
// are found far faster than the walk visits every cell.
bool WedgedAt(const LevelGrid& grid, int i) { return WedgedInHole(grid, i % GridWidth, i / GridWidth); }

// An object stands in a hole only where a hole was: given the level's
// holes, only they are looked at.
bool AnyObjectWedged(const LevelGrid& grid, const std::vector<int>& holeCells) {
    if (!holeCells.empty()) {
        for (int i : holeCells)
            if (grid.cells[i] == ObjetOn && WedgedAt(grid, i)) return true;
        return false;
    }
    const CellCode* cells = grid.cells;
    const CellCode* end = cells + GridCells;
    for (const CellCode* p = cells; (p = static_cast<const CellCode*>(std::memchr(p, ObjetOn, size_t(end - p)))); ++p)
        if (WedgedAt(grid, int(p - cells))) return true;
    return false;
}

void BoardFromState(const GameState& g, Board& b) {
    b.grid = g.grid;
    b.carX = g.carX;
    b.carY = g.carY;
    b.carriedBomb = g.carriedBomb;
}

}  // namespace

bool SetUpBoard(const LevelGrid& levelGrid, const SetUpChoice& choice, Board& start) {
    EnsurePile();
    auto g = std::make_unique<GameState>();
    g->difficulty = choice.difficulty;
    g->mirroredLeftRight = choice.mirrorLeftRight;
    g->mirroredTopBottom = choice.mirrorTopBottom;
    // As a playback: the mirroring comes from the flags, not from rand().
    // The solver also starts from positions where every hole is already
    // filled (its tests do); the game refuses such a level, the search
    // counts it solved in 0 moves.
    if (!SetUpLevelFrom(*g, levelGrid, true, -1, -1, false)) return false;
    ResetSideRecords();
    FixWedgedObjets(*g);
    BoardFromState(*g, start);
    return true;
}

GameRuleStepper::GameRuleStepper() : state_(new GameState()) { EnsurePile(); }
GameRuleStepper::~GameRuleStepper() { delete state_; }

// The rules' side records (undo history, demo recording, the dead test's
// path) are per thread in the game library, so a fresh stepper is all a
// thread needs.
std::unique_ptr<RuleStepper> GameRuleStepper::Clone() const { return std::make_unique<GameRuleStepper>(); }

bool GameRuleStepper::AtRest(const LevelGrid& grid) { return !AnyObjectWedged(grid, holeCells_); }

void GameRuleStepper::KnowLevel(bool noBombs, const std::vector<int>& holeCells) {
    noBombs_ = noBombs;
    holeCells_ = holeCells;
}

void GameRuleStepper::Load(const Board& from) {
    GameState& g = *state_;
    g.grid = from.grid;
    listsChecked_ = false;
    g.carX = from.carX;
    g.carY = from.carY;
    g.carPosX = float(from.carX);
    g.carPosY = float(from.carY);
    g.carriedBomb = from.carriedBomb;
    g.heading = g.targetHeading = 0;
    g.moveRemaining = 0;
    g.lastStep = false;
    g.carVelX = g.carVelY = g.turnRate = 0;
    g.pushedObjet = -1;
    g.deadPushRequest = false;
    g.explosionTimer = 0;
    g.explosionCount = 0;
    g.playbackDelay = 0;
    g.helpEnabled = false;
    ResetSideRecords();
}

// The object and bomb lists, as BuildEntityLists makes them for the grid in
// play. The rules only look into them to find the entry on a cell that is
// pushed or whose bomb is taken, so a plain step does without them.
void GameRuleStepper::EnsureLists() {
    // Whether the lists in play were built for this grid is only asked
    // here, so a step that needs no lists costs no comparison.
    if (!listsChecked_) {
        listsCurrent_ = listsValid_ && std::memcmp(listsBuiltFor_.cells, state_->grid.cells, GridCells) == 0;
        listsChecked_ = true;
    }
    if (listsCurrent_) return;
    GameState& g = *state_;
    if (snapshotValid_ && std::memcmp(snapshotGrid_.cells, g.grid.cells, GridCells) == 0) {
        std::copy(snapshotObjets_, snapshotObjets_ + snapshotObjetCount_, g.objets);
        std::copy(snapshotBombs_, snapshotBombs_ + snapshotBombCount_, g.bombs);
        g.objetCount = snapshotObjetCount_;
        g.bombCount = snapshotBombCount_;
    } else {
        BuildEntityLists(g);
        snapshotGrid_ = g.grid;
        std::copy(g.objets, g.objets + g.objetCount, snapshotObjets_);
        std::copy(g.bombs, g.bombs + g.bombCount, snapshotBombs_);
        snapshotObjetCount_ = g.objetCount;
        snapshotBombCount_ = g.bombCount;
        snapshotValid_ = true;
    }
    listsBuiltFor_ = g.grid;
    listsValid_ = listsCurrent_ = true;
}

StepKind GameRuleStepper::Apply(const Board& from, int action, Board& to) {
    Load(from);
    GameState& g = *state_;
    // On a grid without a bomb the lists would only carry the objects'
    // animation (where each one rolls between two cells, its orientation),
    // and no rule reads them to decide what a step does: the pushed cells,
    // the dead test and the fixing walk all go by the grid. So the step runs
    // with empty lists there, and the game skips the roll's maths along with
    // them. With a bomb about, the bomb list is the game's to keep.
    const bool bombAbout = !noBombs_ && (from.carriedBomb || std::memchr(g.grid.cells, Bomb, GridCells) != nullptr);
    if (action == ActionBomb) {
        EnsureLists();
    } else {
        CellCode ahead = CellAt(g.grid, g.carX + DirStepX[action], g.carY + DirStepY[action]);
        if (ahead == Objet || ahead == ObjetOn || ahead == Bomb) {
            if (bombAbout) {
                EnsureLists();
            } else {
                g.objetCount = 0;
                g.bombCount = 0;
                listsValid_ = listsCurrent_ = false;
            }
        }
    }
    bool gridChanged;
    if (action == ActionBomb) {
        if (!DetonateToRest(g)) return StepKind::Refused;
        gridChanged = std::memcmp(from.grid.cells, g.grid.cells, GridCells) != 0;
    } else {
        // RunStepToRest by hand, so that a plain step skips the fixing walk:
        // a step that changes no cell cannot wedge anything, the state it
        // starts from being settled already.
        const int before = g.moves;
        TryMove(g, Direction(action));
        if (g.moves == before) return StepKind::Refused;
        if (g.deadPushRequest) {
            listsValid_ = false;
            return StepKind::DeadPush;
        }
        PickUpBomb(g);
        // The step lands at once, as its last frame would land it: the
        // frames in between only move the car and the object on screen.
        FinishRunningStep(g);
        // The fixing walk only ever turns an object standing in a hole into
        // a fixed one: on a grid without such an object it changes nothing,
        // and a scan for the code is far cheaper than the walk.
        gridChanged = std::memcmp(from.grid.cells, g.grid.cells, GridCells) != 0;
        if (gridChanged && AnyObjectWedged(g.grid, holeCells_)) FixWedgedObjets(g);
    }
    BoardFromState(g, to);
    // The fixing walk only turns objects into fixed ones: it never brings a
    // changed grid back to the one the step started from.
    bool same = !gridChanged && from.carriedBomb == to.carriedBomb;
    // A change of the grid went through the lists too (a pushed object's
    // cell, a taken bomb): they no longer match any grid they were built for.
    if (!same) listsValid_ = false;
    return same ? StepKind::Walked : StepKind::Changed;
}

}  // namespace solver
