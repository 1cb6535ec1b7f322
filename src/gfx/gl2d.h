// Drawing in screen pixels over (or instead of) the 3D scene: the 2D overlay
// state, full-screen pictures cut into 256 x 256 textures, and the bitmap
// icon font of the head-up display.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// Size of the current video mode for the 2D layers; start-up and every
// change of resolution call SetScreenSize2D.
extern int Screen2DWidth;
extern int Screen2DHeight;
void SetScreenSize2D(int width, int height);

// Pixel projection with the origin at the top left, no depth test, no
// culling, no lighting, alpha blending and texturing on, colour white.
void Begin2D();
// The matrices of before Begin2D; blending off; depth test, culling and
// lighting on.
void End2D();

// Bilinear resampling of a 24-bit image (rows of srcPitch bytes) to a
// w x h image with rows of w * 3 bytes, with the game's truncating
// arithmetic. Both sizes must be positive.
void ResampleBilinear(const uint8_t* src, int srcW, int srcH, int srcPitch, uint8_t* dst, int w, int h);

class GLBitmap2D {
public:
    SDL_Surface* image = nullptr;  // 24 bits, red first, rows top first
    bool ownsPixels = false;
    int tileWidth = 0, tileHeight = 0;
    int tilesAcross = 0, tilesDown = 0;
    std::vector<unsigned int> tileTextures;  // row by row from the top left

    GLBitmap2D() = default;
    ~GLBitmap2D();
    GLBitmap2D(const GLBitmap2D&) = delete;
    GLBitmap2D& operator=(const GLBitmap2D&) = delete;

    void Release();
    // Copy of the frame buffer rectangle (0, 0, w, h).
    bool GrabScreen(int w, int h);
    bool Resample(int w, int h);
    // Copies red, green and blue of each 4-byte pixel.
    bool SetFromRGBA(const uint8_t* pixels, int w, int h);
    // Tile sizes must be powers of two (the game uses 256 x 256).
    bool MakeTiles(int tileW, int tileH);
    void DrawFullScreen(float alpha) const;
};

struct FontGlyph {
    int page = 0;
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
};

constexpr int kFontPageSize = 256;
constexpr int kMaxFontPages = 16;

class GLFont2D {
public:
    std::string name;
    SDL_Surface* image = nullptr;  // 32-bit RGBA, alpha = coverage
    char CharTable[96];            // ' ' to '~' in code order
    int glyphWidth = 0, glyphHeight = 0, glyphCount = 0;
    int glyphsPerRow = 0, rowsPerPage = 0, glyphsPerPage = 0, pageCount = 0;
    int pageTextures[kMaxFontPages];
    std::vector<FontGlyph> glyphs;

    GLFont2D();
    ~GLFont2D();
    GLFont2D(const GLFont2D&) = delete;
    GLFont2D& operator=(const GLFont2D&) = delete;

    // The image holds one row of glyphWidth x glyphHeight cells. Layouts
    // that cannot work (a cell wider or taller than a page, more than 16
    // pages, an image too small for its glyphs) are refused.
    bool LoadFont(const char* path, int glyphWidth, int glyphHeight, int glyphCount);
    // New page textures from the kept image (after the video mode was reopened).
    bool ReloadPages();
    void Release();
    // Draws an 8-bit string from (x, y); characters without a glyph draw glyph 0.
    void DrawString(float x, float y, const char* text) const;
    // The glyph a character is drawn with.
    int GlyphOf(char c) const;

    // Layout fields and glyph rectangles from the cell size and count;
    // false for a layout that cannot work.
    bool SetLayout(int glyphWidth, int glyphHeight, int glyphCount);
    // One 256 x 256 RGBA page from `image` into `out`.
    void BuildPage(int page, uint8_t* out) const;

private:
    bool BuildPages();
};
