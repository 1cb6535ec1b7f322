// Geometry builders shared by the model generators. All sizes are in board
// cell units (one cell = 1), y up, the floor at y = 0.
#pragma once

#include <functional>

#include "mesh.h"

namespace art {

// Deterministic hash noise (no library random generator, so the output is the
// same on every machine and every run).
float Hash01(uint32_t x);
float ValueNoise2(float x, float y, uint32_t seed);  // 0..1
// The same, repeating every `period` units in x and y (textures that tile).
float ValueNoise2Tiled(float x, float y, int period, uint32_t seed);
float Fbm2Tiled(float x, float y, int period, int octaves, uint32_t seed);  // 0..1
float ValueNoise3(float x, float y, float z, uint32_t seed);

// A box of half extents `half` around `centre` whose edges and corners are
// rounded with radius `r` (r <= every half extent). `zoneSegs` segments per
// rounded quarter, `midSegs` over the flat middle of each face. Each face gets
// its own 0..1 texture square.
void RoundedBox(ArtMesh& m, V3 centre, V3 half, float r, int zoneSegs, int midSegs);

// Surface of revolution about the y axis. `profile` holds (radius, y) pairs
// walked from the top of the outer surface downwards; a radius of 0 closes the
// surface at the axis. `uvOf` gives each vertex its texture coordinates from
// its position, its angle fraction (0..1) and its profile fraction (0..1).
using UvFn = std::function<V2(V3 p, float around, float along)>;
void Lathe(ArtMesh& m, const std::vector<V2>& profile, int segments, const UvFn& uvOf);

// Profile of a sphere of radius r for Lathe: stacks + 1 points from the top
// pole to the bottom one, the poles on the axis.
std::vector<V2> SphereProfile(float r, int stacks);

// Sphere by subdivided icosahedron; `radiusOf` gives the radius per unit
// direction (lumps, spikes). Texture coordinates from `uvOf` (around = longitude).
void IcoSphere(ArtMesh& m, V3 centre, int subdivisions, const std::function<float(V3 dir)>& radiusOf,
               const UvFn& uvOf);

// A straight tube of circular section through the points of `path`.
void Tube(ArtMesh& m, const std::vector<V3>& path, float radius, int segments);

// Wall piece of the board: joins bit 0 right (+x), 1 down (+z), 2 left (-x),
// 3 up (-z). Joined sides run at full cross-section to the cell border and are
// left open there, so the neighbour's matching open side closes the seam;
// other sides end in a round cap. `sides` gets the vertical face and the
// rounded top edge, `top` the flat top.
struct WallShape {
    float halfWidth;  // of the wall band
    float height;
    float bevel;      // radius of the rounded top edge
    float fillet;     // radius of the inside corners where two arms meet
    int arcSegs;      // per quarter circle
    int bevelSegs;
};
void WallPiece(ArtMesh& sides, ArtMesh& top, unsigned joins, const WallShape& shape);

}  // namespace art
