// Each element's arithmetic on small pages, against pixels worked out by hand.
#include <gtest/gtest.h>

#include <SDL/SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "page_test_util.h"

namespace {

// A script block with hand-made bitmaps (no files): bitmap i is named "b<i>".
struct Fixture {
    PageScript* s = static_cast<PageScript*>(std::calloc(1, sizeof(PageScript)));
    ~Fixture() { FreePageScript(s); }
    PageBitmap& AddBitmap(int w, int h) {
        PageBitmap& b = s->bitmaps[s->bitmapCount];
        b.name[0] = 'b';
        b.name[1] = uint16_t('0' + s->bitmapCount);
        s->bitmapCount++;
        b.width = w;
        b.height = h;
        b.pixels = static_cast<uint8_t*>(std::calloc(size_t(w) * h, 4));
        return b;
    }
    PageElement& Add(int kind, int bitmap = -1) {
        PageElement& e = s->elements[s->elementCount++];
        e.kind = kind;
        if (bitmap >= 0) std::memcpy(e.name, s->bitmaps[bitmap].name, sizeof e.name);
        return e;
    }
    void Draw(TestPage& page) {
        for (int i = 0; i < s->elementCount; ++i) DrawPageElement(page.img, *s, s->elements[i]);
    }
};

void SetGrey(PageBitmap& b, int x, int y, uint8_t v) {
    uint8_t* p = b.pixels + (size_t(y) * b.width + x) * 4;
    p[0] = p[1] = p[2] = v;
}

TEST(PageRender, EmptyCompositionIsABlackPageOfTheFrameSize) {
    SetPageFrame(40, 30, ".");
    ScriptPtr s(Parse(u"COMPOSITION { }"));
    ASSERT_TRUE(s);
    PageImage page = RenderPage(*s);
    ASSERT_NE(page.pixels, nullptr);
    EXPECT_EQ(page.width, 40);
    EXPECT_EQ(page.height, 30);
    int nonZero = 0;
    for (int i = 0; i < 40 * 30 * 4; ++i) nonZero += page.pixels[i] != 0;
    EXPECT_EQ(nonZero, 0);
    FreePageImage(page);
}

TEST(PageRender, MosaicTilesWithOffsetAndWrapsAtTheBitmapSize) {
    Fixture f;
    PageBitmap& b = f.AddBitmap(3, 2);
    for (int i = 0; i < 6; ++i) SetGrey(b, i % 3, i / 3, uint8_t(10 * (i + 1)));
    TestPage a(7, 5), zero(7, 5), same(7, 5);
    PageElement& e = f.Add(ElementMosaic, 0);
    e.x = 1, e.y = 1;
    f.Draw(a);
    // (c, r) takes ((1 + c) mod 3, (1 + r) mod 2).
    EXPECT_EQ(a.At(0, 0)[0], 50);  // bitmap (1, 1)
    EXPECT_EQ(a.At(2, 0)[0], 40);  // bitmap (0, 1)
    EXPECT_EQ(a.At(6, 3)[1], 20);  // bitmap (1, 0)
    e.x = 0, e.y = 0;
    f.Draw(zero);
    e.x = 3, e.y = 2;  // the bitmap's own size: the same page
    f.Draw(same);
    EXPECT_EQ(std::memcmp(zero.img.pixels, same.img.pixels, 7 * 5 * 4), 0);
    e.x = -2, e.y = -1;  // negative offsets wrap the same way
    f.Draw(same);
    EXPECT_EQ(std::memcmp(a.img.pixels, same.img.pixels, 7 * 5 * 4), 0);
    EXPECT_EQ(zero.At(4, 3)[2], 50);  // (1, 1)
    EXPECT_EQ(zero.At(4, 3)[3], 0);   // the fourth byte stays 0
}

TEST(PageRender, StretchIsBilinearWithTruncation) {
    Fixture f;
    PageBitmap& b = f.AddBitmap(2, 2);
    SetGrey(b, 0, 0, 0);
    SetGrey(b, 1, 0, 200);
    SetGrey(b, 0, 1, 100);
    SetGrey(b, 1, 1, 40);
    f.Add(ElementEtirer, 0);
    TestPage p(4, 4);
    f.Draw(p);
    // steps of 1/4: at (2, 1) fx = 0.5, fy = 0.25: top 100, bottom 70, 92.5 -> 92.
    EXPECT_EQ(p.At(2, 1)[0], 92);
    EXPECT_EQ(p.At(0, 0)[0], 0);
    // (3, 3): fx = fy = 0.75: top 150, bottom trunc(0.75 * -60 + 100) = 55, 150 - 71.25 -> 78.
    EXPECT_EQ(p.At(3, 3)[1], 78);
    // A smooth gradient: the top row and the left column rise steadily.
    for (int c = 1; c < 4; ++c) EXPECT_LE(p.At(c - 1, 0)[0], p.At(c, 0)[0]);
    for (int r = 1; r < 4; ++r) EXPECT_LE(p.At(0, r - 1)[0], p.At(0, r)[0]);
    EXPECT_LT(p.At(0, 0)[0], p.At(3, 0)[0]);
}

TEST(PageRender, BitmapShadowCopyAndFrameOnlyForOutlineOne) {
    for (int outline : {0, 1, 2}) {
        Fixture f;
        PageBitmap& b = f.AddBitmap(2, 2);
        for (int i = 0; i < 4; ++i) SetGrey(b, i % 2, i / 2, 77);
        b.outline = outline;
        PageElement& e = f.Add(ElementBitmap, 0);
        e.x = 3, e.y = 4;
        TestPage p(8, 8, 100);
        f.Draw(p);
        EXPECT_EQ(p.At(3, 4)[0], 77);
        EXPECT_EQ(p.At(4, 5)[2], 77);
        const uint8_t frame = outline == 1 ? 255 : 100;
        for (int c = 2; c <= 5; ++c) EXPECT_EQ(p.At(c, 3)[0], frame) << outline << " top " << c;
        for (int c = 2; c <= 5; ++c) EXPECT_EQ(p.At(c, 6)[1], frame) << outline << " bottom " << c;
        EXPECT_EQ(p.At(2, 5)[0], frame);
        EXPECT_EQ(p.At(5, 4)[0], frame);
        EXPECT_EQ(p.At(1, 4)[0], 100);
    }
    // The shadow is three times the offset away with softness 6: (4, 0)
    // puts it at x = 12, and its interior beside a 40 x 40 picture is half.
    Fixture f;
    PageBitmap& b = f.AddBitmap(40, 40);
    b.shadow = 1, b.shadowDx = 4, b.shadowDy = 0;
    f.Add(ElementBitmap, 0);
    TestPage p(60, 60, 200);
    f.Draw(p);
    EXPECT_EQ(p.At(42, 20)[0], 100);
    EXPECT_EQ(p.At(55, 20)[0], 200);
    EXPECT_EQ(p.At(20, 20)[0], 0);  // the picture itself
}

TEST(PageRender, SoftRectShadowFadesOverItsSoftness) {
    TestPage p(30, 30, 200);
    SoftRectShadow(p.img, 5, 5, 20, 20, 6);
    EXPECT_EQ(p.At(15, 15)[0], 100);  // interior: half
    EXPECT_EQ(p.At(5, 5)[0], 200);    // corner: a = 36 < 72, untouched
    // (3, 10) of the rectangle: a = 9 * 12 = 108, l = 0.5, m = 0.875.
    EXPECT_EQ(p.At(8, 15)[1], 175);
    EXPECT_EQ(p.At(4, 15)[2], 200);
    // Writes outside the page are skipped.
    SoftRectShadow(p.img, -10, -10, 60, 60, 6);
    EXPECT_EQ(p.At(15, 15)[0], 50);
}

TEST(PageRender, PanelReachesItsColourOnlyWhenWideEnough) {
    for (int width : {48, 49}) {
        Fixture f;
        PageElement& e = f.Add(ElementCarreDegrade);
        e.x = 10, e.y = 10, e.width = width, e.height = 100;
        e.red = 250, e.green = 100, e.blue = 0;
        TestPage p(160, 160, 0);
        f.Draw(p);
        int maxRed = 0;
        for (int r = 10; r < 110; ++r)
            for (int c = 10; c < 10 + width; ++c) maxRed = std::max(maxRed, int(p.At(c, r)[0]));
        if (width == 48)
            EXPECT_LT(maxRed, 250);
        else
            EXPECT_EQ(maxRed, 250);
        EXPECT_EQ(p.At(10, 10)[0], 0);  // corner: nothing of the colour
    }
    // The shadow lies 16 pixels down and right, under and beside the panel.
    Fixture f;
    PageElement& e = f.Add(ElementCarreDegrade);
    e.x = 0, e.y = 0, e.width = 100, e.height = 100;
    TestPage p(160, 160, 200);
    f.Draw(p);
    // (108, 60) is (92, 44) of the shadow: a = 31 * 48, l = 336 / 1152.
    EXPECT_EQ(p.At(108, 60)[0], 191);
    EXPECT_EQ(p.At(50, 50)[0], 0);  // interior: the panel's black
    EXPECT_EQ(p.At(140, 60)[0], 200);
}

TEST(PageRender, FadedBitmapBlendsItsBorderAndCopiesTinyPictures) {
    Fixture f;
    PageBitmap& big = f.AddBitmap(20, 20);
    PageBitmap& tiny = f.AddBitmap(3, 3);
    for (int i = 0; i < 400; ++i) big.pixels[i * 4] = 240;
    for (int i = 0; i < 9; ++i) tiny.pixels[i * 4 + 1] = 90;
    f.Add(ElementFBitmap, 0);
    PageElement& t = f.Add(ElementFBitmap, 1);
    t.x = 30;
    TestPage p(40, 40, 40);
    f.Draw(p);
    // c = trunc(sqrt(800) * 0.1) = 2: centre full picture, corner untouched,
    // (1, 10): a = 3 * 4 = 12, m = ((12 - 8) / 8)^2 = 0.25: 0.75 * 40 + 0.25 * 240 = 90.
    EXPECT_EQ(p.At(10, 10)[0], 240);
    EXPECT_EQ(p.At(0, 0)[0], 40);
    EXPECT_EQ(p.At(1, 10)[0], 90);
    EXPECT_EQ(p.At(1, 10)[1], 30);
    EXPECT_EQ(p.At(30, 0)[1], 90);  // diagonal under 10: a plain copy
    EXPECT_EQ(p.At(30, 0)[0], 0);
}

TEST(PageRender, WaveHeightIsCentredAndDiesAtTheCorners) {
    // At the centre e = 0: (sin 0 + 1) * 0.5 * A.
    EXPECT_FLOAT_EQ(WaveHeight(50, 40, 10, 7, 100, 80), 5.0f);
    EXPECT_NEAR(WaveHeight(0, 0, 10, 7, 100, 80), 0.0f, 1e-5);
    // Half way to the corner with F = 1: (sin(pi / 2) + 1) * 0.5 * 0.5 * A.
    EXPECT_NEAR(WaveHeight(75, 60, 8, 1, 100, 80), 4.0f, 1e-3);
}

TEST(PageRender, RipplesMovePixelsByTheWaveSlope) {
    Fixture f;
    PageElement& e = f.Add(ElementOnde);
    e.value1 = 0, e.value2 = 5;
    TestPage flat(32, 24);
    for (int i = 0; i < 32 * 24; ++i) flat.img.pixels[i * 4] = uint8_t(i * 7);
    TestPage copy(32, 24);
    std::memcpy(copy.img.pixels, flat.img.pixels, 32 * 24 * 4);
    f.Draw(flat);  // no amplitude: no change
    EXPECT_EQ(std::memcmp(copy.img.pixels, flat.img.pixels, 32 * 24 * 4), 0);

    e.value1 = 40, e.value2 = 3;
    f.Draw(flat);
    int moved = 0;
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 32; ++c) {
            const int sx = std::min(31, std::max(0, int(WaveHeight(c + 1, r, 40, 3, 32, 24) + float(c) -
                                                       WaveHeight(c - 1, r, 40, 3, 32, 24))));
            const int sy = std::min(23, std::max(0, int(WaveHeight(c, r + 1, 40, 3, 32, 24) + float(r) -
                                                       WaveHeight(c, r - 1, 40, 3, 32, 24))));
            ASSERT_EQ(flat.At(c, r)[0], copy.At(sx, sy)[0]) << c << "," << r;
            moved += sx != c || sy != r;
        }
    EXPECT_GT(moved, 100);

    // Shaded ripples with no light direction are plain ripples; with one,
    // slopes facing it are brighter.
    Fixture g;
    PageElement& s = g.Add(ElementOndeOmbree);
    s.value1 = 40, s.value2 = 3;
    TestPage shaded(32, 24), plain(32, 24);
    std::memcpy(shaded.img.pixels, copy.img.pixels, 32 * 24 * 4);
    std::memcpy(plain.img.pixels, copy.img.pixels, 32 * 24 * 4);
    g.Draw(shaded);
    f.Draw(plain);
    EXPECT_EQ(std::memcmp(shaded.img.pixels, plain.img.pixels, 32 * 24 * 4), 0);
    TestPage grey(32, 24, 100);
    s.x = 2048, s.y = 0;
    g.Draw(grey);
    // b = trunc(gx * 2048) / 2048 + 1 at (8, 12).
    const float gx = WaveHeight(9, 12, 40, 3, 32, 24) - WaveHeight(7, 12, 40, 3, 32, 24);
    const int expect = std::min(255, std::max(0, int(100 * (float(int(gx * 2048)) / 2048 + 1))));
    EXPECT_EQ(grey.At(8, 12)[0], expect);
    EXPECT_NE(expect, 100);
}

TEST(PageRender, EmbossSpotDoublesItsCentreAndDarkensBeyondItsRadius) {
    Fixture f;
    PageElement& e = f.Add(ElementEmboss);
    e.x = 10, e.y = 8, e.value2 = 6, e.red = 1, e.green = 1, e.blue = 1;
    TestPage p(40, 30, 100);
    f.Draw(p);
    EXPECT_EQ(p.At(10, 8)[0], 200);  // map 255 at the centre: x 2
    EXPECT_EQ(p.At(30, 25)[1], 0);   // beyond the radius
    // 3 pixels away: d = 0.5, map = 150, f = 150/255: trunc(100 * 2 * 0.588) = 117.
    EXPECT_EQ(p.At(13, 8)[2], 117);
    // A slope moves the spot: a brighter column to the right shifts u.
    TestPage q(40, 30, 100);
    for (int r = 0; r < 30; ++r) q.At(11, r)[0] = 103;  // height +3 to the right of column 10
    f.Draw(q);
    EXPECT_EQ(q.At(10, 8)[1], 117);  // reads the map 3 to the right, like (13, 8)
}

TEST(PageRender, CloudsTileSeamlessly) {
    const int W = 33, H = 20;
    std::srand(7);
    std::vector<uint8_t> grid(size_t(W + 1) * (H + 1));
    ASSERT_TRUE(GenerateCloudGrid(W, H, grid.data()));
    for (int c = 0; c <= W; ++c) EXPECT_EQ(grid[size_t(H) * (W + 1) + c], grid[c]) << c;
    for (int r = 0; r <= H; ++r) EXPECT_EQ(grid[size_t(r) * (W + 1) + W], grid[size_t(r) * (W + 1)]) << r;
    // No cell of the pixel area is left unset by the subdivision...
    int unset = 0;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) unset += grid[size_t(r) * (W + 1) + c] == 0;
    EXPECT_LT(unset, W * H / 50);
    // ...and the seam of a tiled picture is no harsher than its inside.
    std::srand(7);
    uint8_t* px = GenerateClouds(255, 128, 0, W, H);
    ASSERT_NE(px, nullptr);
    int seam = 0, inside = 0;
    for (int r = 0; r < H; ++r) {
        seam = std::max(seam, std::abs(px[(size_t(r) * W + W - 1) * 4] - px[size_t(r) * W * 4]));
        for (int c = 1; c < W; ++c)
            inside = std::max(inside, std::abs(px[(size_t(r) * W + c) * 4] - px[(size_t(r) * W + c - 1) * 4]));
    }
    EXPECT_LE(seam, inside);
    EXPECT_EQ(px[(5 * W + 5) * 4 + 1], grid[5 * (W + 1) + 5] * 128 / 255);
    EXPECT_EQ(px[(5 * W + 5) * 4 + 2], 0);
    std::free(px);
}

// Texts need a real font: the packed DejaVu Sans.
class PageText : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TTF_WasInit()) TTF_Init();
        std::memset(&font, 0, sizeof font);
        font.font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 96);
        ASSERT_NE(font.font, nullptr);
        font.colourMode = 1;
        font.colour1[0] = 255, font.colour2[0] = 255;  // red, top to bottom
    }
    void TearDown() override { TTF_CloseFont(font.font); }
    PageFont font;
    const std::vector<uint16_t> block = Wide(std::u16string(12, u'\u2588'));  // solid glyphs
};

TEST_F(PageText, HalfSizeWidthAndOutlineRim) {
    int w = 0, h = 0;
    TTF_SizeUNICODE(font.font, block.data(), &w, &h);
    for (int outline : {0, 1, 3}) {
        font.outline = outline;
        TestPage p(400, 120, 255);
        EXPECT_EQ(DrawPageText(p.img, block.data(), 10, 10, font, false), (w + 2 * outline) / 2);
        // Red glyphs on white keep red at 255 everywhere unless black rim
        // cells are mixed in.
        int dark = 0, glyph = 0;
        for (int i = 0; i < 400 * 120; ++i) {
            const uint8_t* q = p.img.pixels + i * 4;
            dark += q[0] < 255;
            glyph += q[0] == 255 && q[1] == 0;
        }
        EXPECT_GT(glyph, 5000) << outline;
        if (outline == 0)
            EXPECT_LT(dark, 20);  // only cells of coverage exactly 128
        else
            EXPECT_GT(dark, 400) << outline;  // a rim all round
    }
}

TEST_F(PageText, ShadowPassHalvesThePageUnderTheGlyphs) {
    TestPage p(400, 120, 200);
    DrawPageText(p.img, block.data(), 10, 10, font, true);
    int halved = 0, other = 0;
    for (int i = 0; i < 400 * 120; ++i) {
        const uint8_t v = p.img.pixels[i * 4];
        halved += v == 100;
        other += v != 100 && v != 200 && (v < 100 || v > 200);
    }
    EXPECT_GT(halved, 500);
    EXPECT_EQ(other, 0);
}

TEST_F(PageText, SinusShiftsTheBandsAlongASineOf180Pixels) {
    font.colour1[0] = 0, font.colour2[0] = 250;
    font.colour1[1] = 0, font.colour2[1] = 250;
    TestPage plain(400, 120), wavy(400, 120);
    DrawPageText(plain.img, block.data(), 0, 0, font, false);
    font.colourMode = 2;
    DrawPageText(wavy.img, block.data(), 0, 0, font, false);
    // k = 45: sin is just under 1, so row j shows the colour of row j + 6;
    // at k = 135 it is just above -1: row j - 7.
    for (int j = 15; j < 25; ++j) {
        EXPECT_EQ(wavy.At(45, j)[1], plain.At(45, j + 6)[1]) << j;
        EXPECT_EQ(wavy.At(135, j)[1], plain.At(135, j - 7)[1]) << j;
    }
    EXPECT_NE(wavy.At(45, 20)[1], plain.At(45, 20)[1]);
}

TEST_F(PageText, FontThatIsNotOpenDrawsNothing) {
    PageFont closed = font;
    closed.font = nullptr;
    TestPage p(50, 50, 9);
    EXPECT_EQ(DrawPageText(p.img, block.data(), 0, 0, closed, false), 0);
    EXPECT_EQ(p.At(5, 5)[0], 9);
}

}  // namespace
