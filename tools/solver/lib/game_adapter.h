// The solver's transitions, made by the game's own rule operations on a
// private GameState: set-up, steps run to rest, dead pushes, bombs.
#pragma once

#include "game/game_state.h"
#include "level_model.h"
#include "search.h"

namespace solver {

struct SetUpChoice {
    int difficulty = Hard;
    // Mirroring applies on Hard only, as in a demo playback.
    bool mirrorLeftRight = false;
    bool mirrorTopBottom = false;
};

// Sets the level up as the game does for the given difficulty (bombs
// removed, the board mirrored as chosen) and settles it as the first frame
// at rest would (objects wedged in holes fixed). False when the game refuses
// the level (too many objects or bombs).
bool SetUpBoard(const LevelGrid& levelGrid, const SetUpChoice& choice, Board& start);

class GameRuleStepper : public RuleStepper {
public:
    GameRuleStepper();
    ~GameRuleStepper() override;
    StepKind Apply(const Board& from, int action, Board& to) override;
    std::unique_ptr<RuleStepper> Clone() const override;
    void KnowLevel(bool noBombs, const std::vector<int>& holeCells) override;
    bool AtRest(const LevelGrid& grid) override;

private:
    void Load(const Board& from);
    void EnsureLists();
    GameState* state_;
    LevelGrid listsBuiltFor_;  // the grid the entity lists were built from
    bool listsValid_ = false;    // the lists are as built for listsBuiltFor_
    bool listsCurrent_ = false;  // ... and that is the grid in play
    bool listsChecked_ = false;  // listsCurrent_ holds for the board loaded last
    // From KnowLevel: no bomb ever, and where the holes are (empty: not
    // known, every cell is looked at).
    bool noBombs_ = false;
    std::vector<int> holeCells_;
    // The lists BuildEntityLists made for the last grid it was given: a
    // state's moves all start from one grid, so after a push they are put
    // back from here rather than built again.
    LevelGrid snapshotGrid_;
    ObjetEntry snapshotObjets_[MaxObjets];
    BombEntry snapshotBombs_[MaxBombs];
    int snapshotObjetCount_ = 0, snapshotBombCount_ = 0;
    bool snapshotValid_ = false;
};

}  // namespace solver
