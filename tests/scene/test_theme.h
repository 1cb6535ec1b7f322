// A plain theme made on the fly for the scene tests: boxes in flat colours
// (unlit, texture-replaced, so a pixel read back tells exactly what it is)
// and small PNGs, written as loose files under <root>/data/gfx/theme1/, which
// the resource layer prefers over data.pak members of the same path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestThemeOptions {
    float wallMinY = 0.0f;       // lowest y of wall piece 0 as stored in the file
    float reflectStrength = 0.5f;
    float shadowStrength = 0.8f;
    std::string omitFile;        // a file left out, relative to the theme dir
    uint8_t floorAlpha = 255;    // below 255 the floor texture is written with that alpha
    bool noFrontRightWheel = false;  // the car models without "RoueAvD"
};

// Flat colours of the test theme's parts.
struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb WallColour{220, 30, 30};
constexpr Rgb ObjetColour{30, 200, 40};
constexpr Rgb CarColour{240, 220, 20};
constexpr Rgb WheelColour{20, 20, 20};
constexpr Rgb BombColour{250, 120, 0};
constexpr Rgb FloorColour{60, 80, 200};
constexpr Rgb BackgroundColour{0, 0, 0};

// Writes the theme; false when a file cannot be written.
bool WriteTestTheme(const std::string& root, const TestThemeOptions& options = {});

// A PNG of w x h pixels, RGB or RGBA (rowBytes = w * channels).
bool WritePng(const std::string& path, int w, int h, int channels, const std::vector<uint8_t>& pixels);

// A fresh empty directory under TMPDIR (or /tmp).
std::string MakeTempDir();
