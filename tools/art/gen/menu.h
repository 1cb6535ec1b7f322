// The menu scene's art: the background, the menu car, the emblem, the floor
// textures, the pointer and the selection bar. Built from theme 1's
// parameters (the car and the palette are the theme's) overridden and
// extended by the menu's own parameter file.
#pragma once

#include <vector>

#include "gen/models.h"
#include "gen/textures.h"
#include "kit/params.h"

namespace art {

struct MenuArt {
    std::vector<NamedModel> models;      // into data/gfx/3d/
    std::vector<NamedImage> textures;    // into data/gfx/3d/
    std::vector<NamedImage> images2d;    // into data/gfx/2d/
};

MenuArt BuildMenuArt(const Params& p);

// One letter of the emblem as round tube strokes in the x-y plane: baseline
// at y = 0, left edge of its stroke centres at x = 0, cap height `height`.
// Returns the width of its stroke centres, or -1 (and nothing drawn) for a
// character the emblem's alphabet does not have.
float EmblemGlyph(ArtMesh& out, char c, float height, float tubeRadius, int tubeSegments);

}  // namespace art
