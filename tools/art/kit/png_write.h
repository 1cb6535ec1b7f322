// RGB / RGBA images of the texture generators and their PNG output (libpng).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Image {
    int width = 0, height = 0, channels = 3;  // 3 = RGB, 4 = RGBA
    std::vector<uint8_t> px;

    Image() = default;
    Image(int w, int h, int c) : width(w), height(h), channels(c), px(size_t(w) * h * c, 0) {}
    uint8_t* At(int x, int y) { return &px[(size_t(y) * width + x) * channels]; }
    const uint8_t* At(int x, int y) const { return &px[(size_t(y) * width + x) * channels]; }
    // Colour components 0..1, clamped and rounded.
    void Set(int x, int y, float r, float g, float b, float a = 1.0f);
};

// Deterministic output: fixed compression settings, no time chunk.
bool WritePng(const Image& img, const std::string& path);
// For the tests and the viewer: reads any 8-bit RGB or RGBA PNG.
bool ReadPng(const std::string& path, Image& img);
bool ReadPngMemory(const uint8_t* data, size_t size, Image& img);

}  // namespace art
