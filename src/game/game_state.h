// The running level: the grid in play, the car, the step animation and the
// object, bomb and explosion lists that the board scene draws.
//
// GameState is a plain value: the rule operations (game/rules.h) take it by
// reference, so a search program can copy a state, try a move on the copy and
// throw it away. The one instance the program plays is g_Game.
#pragma once

#include <cstdint>

#include "game/state/math3d.h"
#include "game/level.h"

enum Direction : int { West = 0, East = 1, North = 2, South = 3 };

constexpr int DirectionCount = 4;
constexpr int DirStepX[DirectionCount] = {-1, 1, 0, 0};
constexpr int DirStepY[DirectionCount] = {0, 0, -1, 1};
// Heading of the car at rest after a step in each direction, in degrees.
constexpr float DirHeading[DirectionCount] = {0.0f, 180.0f, 270.0f, 90.0f};
// Demo input code of a move (1..4); 5 is the undo key, 6 the bomb key.
inline uint8_t DirDemoCode(Direction d) { return uint8_t(int(d) + 1); }

enum Difficulty : int { Easy = 0, Normal = 1, Hard = 2 };

constexpr int MaxObjets = 100;
constexpr int MaxBombs = 4;
constexpr int MaxExplosions = 8;

struct ObjetEntry {
    int32_t active = 0;   // 1 while pushable, 0 once fixed in its hole
    int32_t inView = 0;   // set by the scene's view test; never read by the rules
    int32_t cellX = 0, cellY = 0;
    float posX = 0, posY = 0;
    float velX = 0, velY = 0;
    float rollAngle[3] = {0, 0, 0};  // degrees
    float rollRate[3] = {0, 0, 0};   // degrees per frame unit
    Quat orientation;
    Quat startOrientation;
    Quat rollQuat;
    Quat fullRollQuat;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct BombEntry {
    int32_t active = 0;
    int32_t inView = 0;
    int32_t cellX = 0, cellY = 0;
    float posX = 0, posY = 0;
    float bob = 0;    // height above the floor in cells, 0..0.5
    float phase = 0;  // frame units; a random 0..127 at set-up
};

struct ExplosionEntry {
    int32_t active = 0;
    int32_t cellX = 0, cellY = 0;
    float posX = 0, posY = 0;
    float progress = 0;
    float progressRate = 0;
};

struct GameState {
    int32_t area = 0;
    int32_t level = 0;
    int32_t difficulty = Easy;
    // The player's own difficulty, kept while a demo plays with the one it
    // was recorded on, and given back when the playback ends.
    int32_t playerDifficulty = Easy;

    bool helpEnabled = false;
    bool helpObjetPending = false;
    bool helpBlockPending = false;
    bool helpBombPending = false;

    // The grid in play. It is this state's own copy of LevelSet[level] (taken
    // by SetUpLevel), so copying a GameState copies its board too.
    LevelGrid grid;
    LevelGrid restartGrid;  // the level as set up, before any mirroring

    int32_t carX = 0, carY = 0;  // changes at the start of a step
    float carPosX = 0, carPosY = 0;
    float heading = 0, targetHeading = 0;
    int32_t startX = -1, startY = -1;  // -1: the level has no start cell
    int32_t moves = 0;
    int32_t carriedBomb = 0;  // 0 or Bomb (5)

    // Step animation.
    float moveRemaining = 0;
    bool lastStep = false;
    float carVelX = 0, carVelY = 0;
    float turnRate = 0;
    float wheelAngle = 0, wheelRate = 0;
    int32_t pushedObjet = -1;

    // Set by HandleDeadPush: the controller takes the push back this frame.
    // A search program reads it after TryMove to skip dead pushes.
    bool deadPushRequest = false;

    float explosionTimer = 0;
    float playbackDelay = 0;
    float MorphClock = 0;
    float carHeight = 0;

    bool mirroredLeftRight = false;
    bool mirroredTopBottom = false;

    ObjetEntry objets[MaxObjets];
    int32_t objetCount = 0;
    BombEntry bombs[MaxBombs];
    int32_t bombCount = 0;
    ExplosionEntry explosions[MaxExplosions];
    int32_t explosionCount = 0;
};

extern GameState g_Game;

// Cell of the grid, Outside (255) for a position beyond the board.
inline CellCode CellAt(const LevelGrid& grid, int x, int y) {
    if (x < 0 || y < 0 || x >= GridWidth || y >= GridHeight) return Outside;
    return grid.at(x, y);
}
inline bool OnBoard(int x, int y) { return x >= 0 && y >= 0 && x < GridWidth && y < GridHeight; }
