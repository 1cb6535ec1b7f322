// Composition of a page script into one picture, on the CPU in byte
// arithmetic, at the page size of SetPageFrame.
#pragma once

#include <cstdint>

#include "pages/page_script.h"

// A page picture: width x height pixels of red, green, blue and a fourth
// byte that stays 0, rows from the top. Owned by the caller (std::free).
struct PageImage {
    int width = 0, height = 0;
    uint8_t* pixels = nullptr;
};

// The elements in composition order on a black page; pixels is null when the
// memory cannot be had.
PageImage RenderPage(const PageScript& script);
void FreePageImage(PageImage& image);

// Seamless plasma clouds of width x height pixels in the given colour
// (std::malloc'd, 4 bytes a pixel); uses rand(). Null for a size below 1.
uint8_t* GenerateClouds(int red, int green, int blue, int width, int height);
// The (width + 1) x (height + 1) plasma grid the clouds are made from,
// row-major; its last row and column repeat its first ones.
bool GenerateCloudGrid(int width, int height, uint8_t* grid);

// One text at half its rendered size, outlined and coloured as the font
// says; the shadow pass halves the page under the glyphs instead. Yields the
// drawn width in page pixels (0 for a font that is not open).
int DrawPageText(PageImage& page, const uint16_t* text, int x, int y, const PageFont& font, bool shadowPass);

// Darkens the rectangle to half in its interior, fading out over about
// `softness` pixels towards its edges.
void SoftRectShadow(PageImage& page, int x0, int y0, int w, int h, int softness);

// Height of the page-centred ripples at (px, py) for amplitude and frequency.
float WaveHeight(int px, int py, int amplitude, int frequency, int pageWidth, int pageHeight);

// The element drawing steps, one each, for tests and the fuzzer.
void DrawPageElement(PageImage& page, const PageScript& script, const PageElement& element);
