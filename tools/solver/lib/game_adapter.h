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

private:
    void Load(const Board& from);
    GameState* state_;
    LevelGrid listsBuiltFor_;  // the grid the entity lists were built from
    bool listsValid_ = false;
};

}  // namespace solver
