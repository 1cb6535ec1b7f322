// Driving the real game headless for the game-file tests: hooks that record
// instead of drawing, and frame-by-frame input helpers.
#pragma once

#include <string>
#include <vector>

#include "game/controller.h"
#include "game/game_state.h"

struct DriverLog {
    int endProgramCalls = 0;
    int demoQuestions = 0;               // levels won (the save-demo question)
    std::vector<bool> demoWrites;        // what WriteDemo returned each time
    bool writeDemoOnWin = true;
};
extern DriverLog g_DriverLog;

// Default hooks with the game-file entries, an exit that only counts, and a
// save-demo question that always answers yes. Also resets the options the
// rules read (Speed 4, Help off), the application flags and the pile.
void InstallDriverHooks();

// A new game as the menu starts one, with the given difficulty option.
void BeginGame(int area, int level, int difficulty);

// One frame with one frame unit.
void Frame(const GameInput& in = GameInput{});
// Holds the arrow for d for one frame, then runs frames until the car is at
// rest again. False when no step started.
bool Step(Direction d);
void PressKey(int key);  // releases the key in one frame

// Starts the playback of the demo file of (area, level) and runs it to its
// end; false when it did not end within a generous number of frames.
bool PlayDemo(int area, int level);

// The end of a replay against the live game, cell for cell; a replay that
// left no hole gets the fixing of a won level first (a playback never
// handles the win, the live game fixes every object in its hole).
bool SameEndGrid(const LevelGrid& replayed, const LevelGrid& live);
std::string GridText(const LevelGrid& g);
