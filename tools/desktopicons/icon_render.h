// The desktop icons: the game's emblem, drawn on the CPU as glossy tubes over
// a rounded dusk tile, so the build needs no display.
#pragma once

#include <vector>

#include "kit/png_write.h"

namespace art {

struct IconPoint { float x, y; };
struct IconStroke {
    std::vector<IconPoint> points;  // emblem units, y up
    float radius;                   // tube radius in emblem units
    float r, g, b;                  // tube colour
};

// Reads a table laid out as the intro emblem's: runs of (x, y, z) points,
// a point with z below -0.5 ends a run, two such points in a row end the
// table. Radii and colours follow the emblem's parts (closed runs thinner).
std::vector<IconStroke> StrokesFromEmblemTable(const float (*table)[3], int entries,
                                               const float colours[3][3]);

// size x size RGBA: a rounded tile with the strokes fitted inside its margin.
Image RenderIcon(const std::vector<IconStroke>& strokes, int size);

}  // namespace art
