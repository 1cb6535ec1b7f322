// CPU side of the 2D layer: bilinear resampling, font page layout and glyph
// rectangles, and the bitmap's refusal without an image.
#include <gtest/gtest.h>

#include "gfx/gl2d.h"

namespace {

// Grey image (all three channels equal) from one value per pixel.
std::vector<uint8_t> Grey(const std::vector<int>& v) {
    std::vector<uint8_t> out;
    for (int x : v) out.insert(out.end(), {uint8_t(x), uint8_t(x), uint8_t(x)});
    return out;
}

std::vector<int> Channel0(const std::vector<uint8_t>& rgb) {
    std::vector<int> out;
    for (size_t i = 0; i < rgb.size(); i += 3) out.push_back(rgb[i]);
    return out;
}

std::vector<int> Resampled(const std::vector<int>& src, int W, int H, int w, int h) {
    std::vector<uint8_t> in = Grey(src), out(size_t(w) * h * 3);
    ResampleBilinear(in.data(), W, H, W * 3, out.data(), w, h);
    return Channel0(out);
}

}  // namespace

TEST(Resample, HandWorkedCases) {
    struct Case {
        const char* what;
        std::vector<int> src;
        int W, H, w, h;
        std::vector<int> want;
    } cases[] = {
        // fx = 0, 0.5, 1, 1.5; the last column has no right neighbour.
        {"double a row", {0, 100}, 2, 1, 4, 1, {0, 50, 100, 100}},
        // fx = 0, 1.3333334, 2.6666667: 13.33 and 26.67 truncate, not round.
        {"shrink a row", {0, 10, 20, 30}, 4, 1, 3, 1, {0, 13, 26}},
        {"double a column", {0, 100}, 1, 2, 1, 4, {0, 50, 100, 100}},
        // Pixel (1, 1): top 50, bottom 150, result 100. Pixel (3, 1) lies
        // past the last column: right and below-right both fall back to
        // the pixel itself, so bottom = 0.5 * 200 + 0.5 * 100 and the
        // result is 125; pixel (1, 3) likewise past the last row.
        {"double a square", {0, 100, 100, 200}, 2, 2, 4, 4,
         {0, 50, 100, 100, 50, 100, 150, 125, 100, 150, 200, 200, 100, 125, 200, 200}},
        // The horizontal blends are truncated before the vertical one:
        // pixel (1, 1) has top = trunc(0.5) = 0, bottom = trunc(1.5) = 1,
        // result trunc(0.5) = 0 where plain bilinear gives 1.
        {"truncation order", {0, 1, 0, 3}, 2, 2, 4, 4,
         {0, 0, 1, 1, 0, 0, 2, 1, 0, 1, 3, 3, 0, 0, 3, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, Resampled(c.src, c.W, c.H, c.w, c.h)) << c.what;
}

TEST(Resample, OwnSizeCopiesAndTheUpscaledCornerIsTheSourceCorner) {
    // 7 x 5 with padded source rows: the pitch is respected.
    const int W = 7, H = 5, pitch = 24;
    std::vector<uint8_t> src(size_t(pitch) * H, 0xEE), out(size_t(W) * H * 3);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W * 3; x++) src[size_t(y) * pitch + x] = uint8_t(y * 40 + x * 7);
    ResampleBilinear(src.data(), W, H, pitch, out.data(), W, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W * 3; x++) ASSERT_EQ(src[size_t(y) * pitch + x], out[size_t(y) * W * 3 + x]);

    const int bw = 640, bh = 480, w = 768, h = 512;
    std::vector<uint8_t> big(size_t(bw) * bh * 3);
    for (size_t i = 0; i < big.size(); i++) big[i] = uint8_t(i * 31 % 251);
    uint8_t* corner = &big[(size_t(bh - 1) * bw + bw - 1) * 3];
    corner[0] = 11, corner[1] = 222, corner[2] = 133;
    std::vector<uint8_t> up(size_t(w) * h * 3);
    ResampleBilinear(big.data(), bw, bh, bw * 3, up.data(), w, h);
    const uint8_t* last = &up[(size_t(h - 1) * w + w - 1) * 3];
    EXPECT_EQ(11, last[0]);
    EXPECT_EQ(222, last[1]);
    EXPECT_EQ(133, last[2]);
}

TEST(BitmapFont, LayoutAndGlyphRectangles) {
    GLFont2D font;
    ASSERT_TRUE(font.SetLayout(48, 48, 4));
    EXPECT_EQ(5, font.glyphsPerRow);
    EXPECT_EQ(5, font.rowsPerPage);
    EXPECT_EQ(25, font.glyphsPerPage);
    EXPECT_EQ(1, font.pageCount);
    const FontGlyph& bang = font.glyphs[1];
    EXPECT_EQ(0, bang.page);
    EXPECT_FLOAT_EQ(48.0f / 256, bang.s0);
    EXPECT_FLOAT_EQ(0, bang.t0);
    EXPECT_FLOAT_EQ(96.0f / 256, bang.s1);
    EXPECT_FLOAT_EQ(48.0f / 256, bang.t1);

    ASSERT_TRUE(font.SetLayout(16, 32, 300));  // 16 per row, 8 rows, 128 per page
    EXPECT_EQ(3, font.pageCount);
    const FontGlyph& g = font.glyphs[128 + 16 * 2 + 3];  // page 1, row 2, column 3
    EXPECT_EQ(1, g.page);
    EXPECT_FLOAT_EQ(48.0f / 256, g.s0);
    EXPECT_FLOAT_EQ(64.0f / 256, g.t0);
    EXPECT_FLOAT_EQ(64.0f / 256, g.s1);
    EXPECT_FLOAT_EQ(96.0f / 256, g.t1);

    EXPECT_TRUE(font.SetLayout(256, 256, 16));
    struct Bad {
        int w, h, n;
    } bad[] = {{256, 256, 17}, {0, 16, 4}, {16, 0, 4}, {257, 16, 4}, {16, 300, 4}, {16, 16, 0}};
    for (const Bad& b : bad) EXPECT_FALSE(font.SetLayout(b.w, b.h, b.n)) << b.w << "x" << b.h << " n " << b.n;
}

TEST(BitmapFont, CharactersWithoutAGlyphDrawGlyphZero) {
    GLFont2D icons;
    ASSERT_TRUE(icons.SetLayout(48, 48, 4));
    struct Case {
        char c;
        int glyph;
    } iconCases[] = {{' ', 0}, {'!', 1}, {'"', 2}, {'#', 3}, {'$', 0}, {'A', 0}, {'\t', 0}, {'\x7f', 0}, {'\xe9', 0}};
    for (const Case& c : iconCases) EXPECT_EQ(c.glyph, icons.GlyphOf(c.c)) << int(c.c);
    GLFont2D full;
    ASSERT_TRUE(full.SetLayout(8, 8, 95));
    EXPECT_EQ(33, full.GlyphOf('A'));
    EXPECT_EQ(94, full.GlyphOf('~'));
    EXPECT_EQ(0, full.GlyphOf('\x7f'));
    EXPECT_EQ(' ', full.CharTable[0]);
    EXPECT_EQ('~', full.CharTable[94]);
}

TEST(BitmapFont, PagesTakeTheCellsRowByRow) {
    // 20 glyphs of 16 x 16 in one row, glyph i filled with (i, 2i, 3i, 100 + i).
    GLFont2D font;
    font.image = SDL_CreateRGBSurface(SDL_SWSURFACE, 20 * 16, 16, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    ASSERT_NE(nullptr, font.image);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 20 * 16; x++) {
            uint8_t* p = static_cast<uint8_t*>(font.image->pixels) + y * font.image->pitch + x * 4;
            const int i = x / 16;
            p[0] = uint8_t(i), p[1] = uint8_t(2 * i), p[2] = uint8_t(3 * i), p[3] = uint8_t(100 + i);
        }
    ASSERT_TRUE(font.SetLayout(16, 16, 20));
    std::vector<uint8_t> page(256 * 256 * 4, 0xAA);
    font.BuildPage(0, page.data());
    auto at = [&](int x, int y) { return &page[(size_t(y) * 256 + x) * 4]; };
    EXPECT_EQ(3, at(3 * 16 + 5, 7)[0]);     // glyph 3 in the first row of cells
    EXPECT_EQ(17, at(1 * 16 + 2, 16 + 9)[0]);  // glyph 17 in the second row
    EXPECT_EQ(117, at(1 * 16 + 2, 16 + 9)[3]);
    EXPECT_EQ(51, at(1 * 16 + 2, 16 + 9)[2]);
    for (int i = 0; i < 4; i++) EXPECT_EQ(0, at(10 * 16, 40)[i]);  // cells after the last glyph stay empty

    GLFont2D icons;  // 48-pixel cells leave a transparent margin right and below
    icons.image = SDL_CreateRGBSurface(SDL_SWSURFACE, 4 * 48, 48, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    SDL_FillRect(icons.image, nullptr, 0xFFFFFFFF);
    ASSERT_TRUE(icons.SetLayout(48, 48, 4));
    icons.BuildPage(0, page.data());
    EXPECT_EQ(255, at(47, 47)[3]);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(0, at(245, 10)[i]);
        EXPECT_EQ(0, at(10, 245)[i]);
    }
}

TEST(Bitmap2D, TilesNeedAnImage) {
    GLBitmap2D b;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(b.MakeTiles(256, 256));
    EXPECT_EQ("GLBitmap2D : image non charg\xE9" "e\n", testing::internal::GetCapturedStderr());
    EXPECT_TRUE(b.tileTextures.empty());
    EXPECT_FALSE(b.SetFromRGBA(nullptr, 4, 4));
}
