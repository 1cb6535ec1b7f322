// The intro emblem: glossy tubes swept along a built-in table of polylines,
// split into three environment-mapped meshes by colour, spun into place at
// start-up, held, and faded to black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/state/math3d.h"
#include "gfx/objet3d.h"

struct Texture;

// Entries of three floats (x, y, z): z below -0.5 ends a polyline, and a
// second such entry right after ends the table.
extern const float EmblemPoints[][3];
extern const size_t EmblemPointCount;  // entries, terminators included

struct EmblemPolyline {
    std::vector<Vector3f> points;  // as in the table
    bool closed = false;           // first and last point within 0.01
};

struct EmblemTriangle {
    int part = 0;
    uint32_t v[3] = {0, 0, 0};
};

constexpr size_t EmblemSweepRoom = 10000;  // vertices and triangles each

struct EmblemSweep {
    std::vector<Vector3f> vertices;
    std::vector<EmblemTriangle> triangles;
};

std::vector<EmblemPolyline> ReadEmblemPolylines(const float (*table)[3], size_t entries);
// Tubes of n segments around every polyline (radius and part by its place in
// the list and whether it is closed). False when the sweep would exceed its
// room; what fitted is kept.
bool SweepTubes(const std::vector<EmblemPolyline>& lines, int n, float r, EmblemSweep& out);

// The 128 x 128 environment image: the colour on a dark rim, a sharp white
// highlight in the middle.
bool MakeEmblemImage(Texture& texture, const Vector3f& colour);

struct Emblem {
    Mesh3D meshes[3];
};

// Builds the meshes with the materials "LOGO1".."LOGO3" tinted by the three
// colours (font.ini's Logo section). Needs the OpenGL context for the images.
bool BuildEmblem(Emblem& emblem, const Vector3f colours[3]);
// One frame of the emblem at the given spin angle and depth (no clear, no swap).
void DrawEmblem(Emblem& emblem, float angle, float depth, bool spinning);

// The frame clock the intro runs on; tests give a fixed step.
struct IntroClock {
    void (*reset)();
    void (*step)();
};
// Plays the intro; a key release ends it after the current frame. Yields the
// frames drawn.
int PlayIntro(Emblem& emblem);
int PlayIntroWith(Emblem& emblem, const IntroClock& clock);
void FreeEmblem(Emblem& emblem);
