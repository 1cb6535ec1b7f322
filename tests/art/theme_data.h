// The built archive as the art tests see it: every member of theme 1 read
// into memory, models parsed by the game's own .3do reader.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gfx/file/file3do.h"

namespace arttest {

extern const char* const kThemeDir;  // "data/gfx/theme1/"

// The wall files in the order of cell codes 20..35 and the sides each joins
// (bit 0 right, 1 down, 2 left, 3 up), as the game's wall table has them.
struct WallFile {
    const char* file;
    unsigned joins;
};
extern const WallFile kWalls[16];

// Members of data.pak below the theme directory, keyed by the path relative
// to it ("3d/car.3do"). Loaded once; empty when the archive cannot be read.
const std::map<std::string, std::vector<uint8_t>>& ThemeMembers();
std::string PakPath();

// Parses "3d/<file>" with the game's reader; fails the current test when it
// is missing or rejected.
bool LoadModel(const std::string& file, File3do& out);

// The loader's snapped position of a vertex (what the game draws).
Vector3f Snapped(const Vector3f& p);

}  // namespace arttest
