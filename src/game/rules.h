// The rule operations on a GameState. The controller calls them once per
// frame in a fixed order (game/controller.h); a search program may call them
// on its own copies of a state.
//
// Besides the state they read the options' Speed, g_ThemeRules, whether a
// demo is played back (g_App.DemoPlayback), and they write the undo history
// g_UndoHistory and, when not playing back, the demo recording. Everything
// drawn or heard goes through g_GameHooks (no-ops until the program fills
// them).
//
// Running one step to rest headless: RunStepToRest (below), or by hand:
//   TryMove(g, d);                    // g.deadPushRequest: the push is dead
//   PickUpBomb(g);                    // a bomb is taken as the step starts
//   while (g.moveRemaining != 0) AdvanceAnimations(g, g.moveRemaining);
//   int holes = FixWedgedObjets(g);   // holes == 0: the level is solved
// CheckLevelWon starts the next level through the lifecycle, so a search
// reads the hole count instead of calling it.
#pragma once

#include "game/game_state.h"

// Starts a step, a push, or nothing. Only at rest (moveRemaining == 0).
void TryMove(GameState& g, Direction d);
void StartCarMove(GameState& g, Direction d, bool push);
// The object just pushed is dead: end the step at once, request an undo.
void HandleDeadPush(GameState& g, Direction d);
void AdvanceAnimations(GameState& g, float step);
// Whether an object standing in a hole at (x, y) is wedged there: two of its
// neighbours at a right angle are solid (a fixed object, or code 20 and up:
// walls, special pieces, another object in a hole, outside the board).
bool WedgedInHole(const LevelGrid& grid, int x, int y);
// Fixes wedged objects in holes; returns the number of Hole cells left.
int FixWedgedObjets(GameState& g);
// Handles a won level (not during playback); true when it did, i.e. the
// level in play has changed or the game has ended.
bool CheckLevelWon(GameState& g, int holes);
// Undoes the newest group with its charge of 10 moves. Only when the
// history holds a record; returns whether it did anything.
bool UndoStep(GameState& g);

// Lands a running step at once (car, pushed object and heading on their
// cells), as the last frame of the step would.
void FinishRunningStep(GameState& g);

// Bombs and explosions.
// Takes the bomb under the car; returns the car cell's code as it was
// before (DetonateBomb needs it).
CellCode PickUpBomb(GameState& g);
// Sets the carried bomb off; cellBeforePickUp is what PickUpBomb returned in
// this frame. Ignored without a bomb or while an explosion runs.
void DetonateBomb(GameState& g, CellCode cellBeforePickUp);
void AdvanceExplosion(GameState& g, float step);
void AdvanceBombPulse(GameState& g, float step);

// Headless helpers for tools and tests.
struct StepResult {
    bool started = false;  // a step (or push) began
    bool pushed = false;
    bool dead = false;     // the push was dead and is still on the board
    int holes = 0;         // Hole cells left once at rest
};
// TryMove, PickUpBomb, animation to rest, FixWedgedObjets. A dead push is
// left on the board with deadPushRequest set: the caller decides (UndoStep
// takes it back as the game does, charging 11 moves in all).
StepResult RunStepToRest(GameState& g, Direction d);
// Sets the carried bomb off (standing where the car is) and runs the
// explosion to its end. Returns whether the bomb went off.
bool DetonateToRest(GameState& g);
int CountHoles(const LevelGrid& grid);
