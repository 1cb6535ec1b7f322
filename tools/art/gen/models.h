// The theme's 3D models, built from the art parameters.
#pragma once

#include <string>
#include <vector>

#include "kit/mesh.h"
#include "kit/params.h"

namespace art {

struct NamedModel {
    std::string file;  // e.g. "car.3do"
    ArtModel model;
};

// Wall pieces 0..15 in the order of the game's wall codes 20..35, with the
// join bits of each (bit 0 right, 1 down, 2 left, 3 up).
struct WallEntry {
    const char* file;
    unsigned joins;
};
extern const WallEntry kWallTable[16];

std::vector<NamedModel> BuildModels(const Params& p);
// The toy racer alone (the menu scene shows it too), or its squatting target.
ArtModel CarModel(const Params& p, bool morph);

}  // namespace art
