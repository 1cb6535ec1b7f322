// The board: a 20 x 15 grid of one-byte cell codes, ten levels per area file.
#pragma once

#include <cstdint>
#include <string>

constexpr int GridWidth = 20;
constexpr int GridHeight = 15;
constexpr int GridCells = GridWidth * GridHeight;
constexpr int LevelsPerArea = 10;
constexpr int AreaCount = 2;

using CellCode = uint8_t;

// Cell codes (3, 4 and 6..13 behave as floor; 16..19 are solid, no wall).
enum : CellCode {
    Floor = 0,
    Hole = 1,
    Start = 2,
    Bomb = 5,
    Objet = 14,
    ObjetFixed = 15,
    WallFirst = 20,   // 20..35: the sixteen wall pieces
    WallLast = 35,
    SpecialTopLeft = 36,
    SpecialTopRight = 37,
    SpecialBottomLeft = 38,
    SpecialBottomRight = 39,
    ObjetOn = 100,
    Outside = 255,    // a neighbour beyond the edge; never stored
};

inline bool IsWallCode(int c) { return c >= WallFirst && c <= WallLast; }

// The sides toward which a wall piece continues into the neighbouring cell.
enum : uint8_t { JoinUp = 1, JoinDown = 2, JoinLeft = 4, JoinRight = 8 };
// Joins of a wall code 20..35 (0 for any other code).
uint8_t WallJoinsOf(int code);
// The wall code whose joins are exactly `joins` (a JoinUp.. mask).
CellCode WallCodeForJoins(uint8_t joins);

struct LevelGrid {
    CellCode cells[GridCells] = {};
    CellCode& at(int x, int y) { return cells[y * GridWidth + x]; }
    CellCode at(int x, int y) const { return cells[y * GridWidth + x]; }
};

struct LevelCode {
    char letters[5] = {};
};

struct LevelSet {
    LevelGrid grids[LevelsPerArea];
    LevelCode codes[LevelsPerArea];
};

extern LevelSet g_LevelSet;

// The byte XORed into every stored code letter, together with the raw low
// byte of the matching top-row cell.
extern const uint8_t LevelCodeScramble;

// "zip:data.pak,data/level/level" + (area + 1) + ".lvl"
std::string LevelFilePath(int area);
bool LoadLevelFile(const char* plainPath);
// Same reader into any set (tools and tests keep several sets at once).
bool LoadLevelFileInto(const char* plainPath, LevelSet& set);
CellCode AutoTileWall(int level, int x, int y);
CellCode AutoTileWallIn(const LevelGrid& grid, int x, int y);
void MirrorLeftRight(int level);
void MirrorTopBottom(int level);
void MirrorGridLeftRight(LevelGrid& grid);
void MirrorGridTopBottom(LevelGrid& grid);

struct LevelLookup {
    bool found = false;
    int area = 0;
    int level = 0;
};
LevelLookup FindLevelByCode(const char letters[5]);
