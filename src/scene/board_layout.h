// What the board scene derives from a grid without touching OpenGL: the
// static drawables, the floor rectangles, the start and arrival marks, the
// border faces, the shadow blur and combine, the tyre-trace list and the
// morph factors. The GL side (board_scene.h) compiles and draws these, so
// everything here can be checked headless.
#pragma once

#include <cstdint>
#include <vector>

#include "game/state/math3d.h"
#include "game/level.h"

class Objet3D;

// World size of one board cell and the move from board-local coordinates
// (cell (c, r) centred at (c * CellSize, 0, r * CellSize)) into the world.
// Both are set once at start-up and never change afterwards.
extern float CellSize;
extern Vector3f BoardOffset;

// --- static drawables --------------------------------------------------------

// Cell code of the special piece's anchor cell: the piece stands at the corner
// point it shares with its right and lower neighbours (37..39 are the rest of
// the 2 x 2 block and draw nothing themselves).
constexpr int SpecialCode = SpecialTopLeft;

struct StaticEntry {
    int visible = 0;  // set each frame by the view-volume test
    int code = 0;     // 20..35 wall piece, 15 object in a hole, 36 special
    float x = 0, z = 0;
    Vector3f boxMin, boxMax;
    Objet3D* object = nullptr;
};

constexpr int MaxStaticEntries = GridCells;

struct StaticEntryList {
    StaticEntry entries[MaxStaticEntries];
    int count = 0;
};

extern StaticEntryList StaticEntries;

// One drawable with its model box (in board units, i.e. already scaled).
struct StaticModel {
    Objet3D* object = nullptr;
    Vector3f min, max;
};

struct StaticModelSet {
    StaticModel walls[16];
    StaticModel objetOn;
    StaticModel special;
};

// Entries grouped by code: 15 first, then 36, then 20..35, each group in
// row-major order.
void FillStaticEntries(const LevelGrid& grid, const StaticModelSet& models, StaticEntryList& out);

// --- floor -------------------------------------------------------------------

// Where the floor and its detail overlay are laid: everywhere, or only under
// the walls when the theme's walls reach below the floor plane (they then
// stand in pits and the rest of the board is open).
inline bool IsFloorLayCell(CellCode c, bool wallsBelowFloor) {
    return !wallsBelowFloor || IsWallCode(c);
}

struct FloorRect {
    int column = 0, row = 0, width = 0, height = 0;
    bool merged = false;  // absorbed into the rectangle of a later row
};

// Runs of floor cells per row, merged downwards with identical runs of the
// row above. The result is in creation order (row by row); only the entries
// with merged == false are drawn.
std::vector<FloorRect> ComputeFloorRects(const LevelGrid& grid, bool wallsBelowFloor);

// --- start and arrival marks -------------------------------------------------

enum class TileKind { Arrival, Start };

struct TileMark {
    TileKind kind;
    int column, row;
};

// Marks in scan order; the texture is switched whenever the kind changes,
// starting with the arrival texture bound.
std::vector<TileMark> ComputeTileMarks(const LevelGrid& grid);

// --- border ------------------------------------------------------------------

struct BorderVertex {
    float x, y, z, u, v;
};

struct BorderFace {
    float nx, ny, nz;
    BorderVertex corners[4];
};

// The four outer faces of the board (world coordinates), one cell deep,
// left, right, far, near.
void ComputeBorderFaces(float cellSize, BorderFace out[4]);

// --- quads ---------------------------------------------------------------------

// One flat quad over cells [x, x + w) x [y, y + h) at y = 0, as a triangle
// strip of four corners, with repeating (one texture per cell) or board-wide
// texture coordinates.
struct FlatQuad {
    float pos[4][3];
    float tex[4][2];
};
FlatQuad MakeFlatQuad(int x, int y, int w, int h, bool boardWide, float cellSize);

// --- shadows -------------------------------------------------------------------

constexpr int ShadowSize = 256;

// Projection onto the plane P = (0, 1, 0, 0) from the homogeneous light L:
// M = (P . L) I - L P^T, column-major for glMultMatrixf.
void ShadowMatrix(const float light[4], float m[16]);

// The colour the shadow casters are drawn with: white moved toward the
// shadow colour by the strength.
Vector3f ShadowCasterColour(const Vector3f& shadowColour, float strength);

// 3 x 3 blur (1 2 1 / 2 4 2 / 1 2 1, >> 4) of a 256 x 256 RGB image, outer
// ring kept. Reads `src`, writes `dst` (which must not alias it).
void BlurShadow(const uint8_t* src, uint8_t* dst);

// Bakes the blurred shadow image (RGB) into the detail pixels (RGBA):
// colours multiplied, alpha raised where it is dark.
void CombineShadow(const uint8_t* shadowRgb, const uint8_t* detailRgba, uint8_t* outRgba);

// --- tyre traces -----------------------------------------------------------------

struct TraceMark {
    int kind = 0;  // 0 straight (trace1.png), other values turning (trace2.png)
    int column = 0, row = 0;
    float angle = 0;
    float opacity = 1.0f;
};

constexpr int MaxTraceMarks = 16;

struct TraceMarkList {
    TraceMark marks[MaxTraceMarks];
    int count = 0;
};

extern TraceMarkList TraceMarks;

// Appends a mark with full opacity; dropped when 16 exist.
void AddTraceMark(int kind, int column, int row, float angle);
// Every mark fades by step / (Speed * 15); marks that reach 0 are removed.
void FadeTraceMarks(float step);
void ClearTraceMarks();
// Forms on any list, for tests and tools.
void AddTraceMarkTo(TraceMarkList& list, int kind, int column, int row, float angle);
void FadeTraceMarksIn(TraceMarkList& list, float step, int speed);

// --- morph factor -------------------------------------------------------------

// Type 0: a smooth swing (cos(p pi / 64) + 1) / 2; any other type: a ramp
// (trunc(p) mod 128) / 128 that restarts every 128 units.
float MorphFactor(float phase, int morphType);
// The car's factor: its ramp runs half a period (64 units) ahead of the
// objects' first instance; its swing is in step with it.
float CarMorphFactor(float clock, int morphType);
