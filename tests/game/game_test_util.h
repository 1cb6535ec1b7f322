// Small boards from text and a recorder behind every hook, for the scenario
// tests of the rules and the controller.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state/app_state.h"
#include "game/analysis.h"
#include "game/controller.h"
#include "game/demo.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "game/lifecycle.h"
#include "game/rules.h"
#include "game/undo.h"
#include "res/options.h"

// Board characters: ' ' or '-' floor, '#' wall (shaped from its neighbours
// as the level loader does), '.' hole, '$' object, '*' object in a hole,
// '@' start, 'B' bomb, 'X' fixed object, '%' solid block. Missing rows and
// columns are floor.
LevelGrid GridFromRows(const std::vector<std::string>& rows);
std::string GridToText(const LevelGrid& grid);

// Everything the hooks were asked to do.
struct HookLog {
    std::vector<int> sounds;
    std::vector<HelpTopic> help;
    std::vector<std::string> calls;  // names of the other hooks, in order
    struct Mark {
        int kind, x, y;
        float angle;
    };
    std::vector<Mark> marks;
    std::vector<std::string> screenshots;
    std::vector<int> areasLoaded;
    int exitStatus = -1;
    int count(const std::string& name) const;
    int soundCount(int index) const;
};
extern HookLog g_Log;

// Area levels served to LoadAreaLevels: area a gets areaLevels[a].
extern std::vector<std::vector<LevelGrid>> g_TestAreas;

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the board into level `level` of the set and sets it up as a level
    // of a running game.
    void Play(const std::vector<std::string>& rows, int difficulty = Easy, int level = 0);

    // One frame of 1 frame unit with this input.
    void Frame(const GameInput& in = GameInput{});
    void Frames(int n, const GameInput& in = GameInput{});
    // Holds the arrow for the frame that starts the step, then runs frames
    // with no key until the car is at rest.
    void Step(int key);
    void Press(int key);  // releases the key in one frame
    void RunToRest(int maxFrames = 200);

    static GameInput Held(int key) {
        GameInput in;
        in.Hold(key);
        return in;
    }
    static GameInput Released(int key) {
        GameInput in;
        in.Release(key);
        return in;
    }

    CellCode Cell(int x, int y) const { return g_Game.grid.at(x, y); }
};
