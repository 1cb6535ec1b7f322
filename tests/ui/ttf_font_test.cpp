#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "ui/ttf_font.h"
#include "ui_test_util.h"

namespace {

// A solid block of w x h with full coverage.
std::vector<uint8_t> Block(int w, int h, uint8_t alpha = 255) {
    std::vector<uint8_t> px(size_t(w) * h * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i + 3] = alpha;
    return px;
}

int Place(GLFontTTF& f, int w, int h) {
    auto px = Block(w, h);
    return f.PlaceImage(px.data(), w, h, w * 4);
}

class TextEnv : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(TTF_Init(), 0);
        ASSERT_TRUE(EnsureUiScreen());
    }
};

// The gap after a text, the wrap of a text that runs past the right edge,
// a new page for a text that does not fit, refusal of one that fits no page.
TEST_F(TextEnv, PlacingFollowsTheFillPosition) {
    GLFontTTF f;
    const int a = Place(f, 100, 20);
    ASSERT_GE(a, 0);
    const TextSlot* sa = f.FindSlot(a);
    EXPECT_EQ(sa->column, 0);
    EXPECT_EQ(sa->rowTop, 0);
    EXPECT_EQ(f.lastPage->column, 108);

    // 108 + 200 passes 256: the text continues on the next row.
    const int b = Place(f, 200, 20);
    const TextSlot* sb = f.FindSlot(b);
    EXPECT_EQ(sb->column, 108);
    EXPECT_EQ(sb->rowTop, 0);
    EXPECT_EQ(f.lastPage->rowTop, 20);
    EXPECT_EQ(f.lastPage->column, 52 + 8);
    EXPECT_EQ(f.PageCount(), 1);

    // The row top moves only when a text wraps: a text reaching row 256
    // from there needs a new page.
    const int c = Place(f, 50, 220);
    EXPECT_EQ(f.FindSlot(c)->rowTop, 20);
    EXPECT_EQ(f.FindSlot(c)->column, 60);
    const int d = Place(f, 50, 236);
    EXPECT_EQ(f.PageCount(), 2);
    EXPECT_EQ(f.FindSlot(d)->rowTop, 0);
    EXPECT_EQ(f.FindSlot(d)->column, 0);

    // 256 rows never fit (rowTop + h reaches 256); nor do 3 rows of 90.
    EXPECT_EQ(Place(f, 10, 256), -1);
    EXPECT_EQ(Place(f, 600, 90), -1);
    EXPECT_EQ(f.PageCount(), 2);

    // Coverage becomes white with the source alpha.
    auto px = Block(4, 4, 0);
    px[3] = 0, px[7] = 128;
    const int e = f.PlaceImage(px.data(), 4, 4, 16);
    const TextPage* page = nullptr;
    const TextSlot* se = f.FindSlot(e, &page);
    const uint8_t* p0 = page->image + (size_t(se->rowTop) * 256 + se->column) * 4;
    EXPECT_EQ(p0[0], 0);
    EXPECT_EQ(p0[3], 0);
    const uint8_t* p1 = p0 + 4;
    EXPECT_EQ(p1[0], 255);
    EXPECT_EQ(p1[3], 128);
}

TEST_F(TextEnv, IdsKeepIncreasingAcrossClears) {
    GLFontTTF f;
    const int a = Place(f, 10, 10);
    f.UploadPages();
    f.ClearTexts();
    EXPECT_EQ(f.FindSlot(a), nullptr);
    const int b = Place(f, 10, 10);
    EXPECT_GT(b, a);
    EXPECT_EQ(NextTextId(), b + 1);
    // A kept id from before the clear draws nothing.
    f.UploadPages();
    ClearTo(0, 0, 0);
    Begin2D();
    f.DrawText(a, 0, 0, 0, 0, false, false);
    End2D();
    EXPECT_EQ(PixelAt(2, 2), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(TextEnv, FontSpecFromSections) {
    const char* path = "font_spec_test.ini";
    {
        std::ofstream out(path);
        out << "[Full]\nFont=data/fonts/x.ttf\nSize=20\nColorTop=1,0,0\nColorBottom=1,1,0\nShadowOffset=2,3\n"
               "[NoFont]\nSize=12\n";
    }
    FontSpec full;
    LoadFontSpec(path, full, "Full");
    EXPECT_STREQ(full.path, "zip:data.pak,data/fonts/x.ttf");
    EXPECT_EQ(full.size, 20);
    EXPECT_FLOAT_EQ(full.colorTop[1], 0);
    EXPECT_FLOAT_EQ(full.colorBottom[1], 1);
    EXPECT_EQ(full.shadowOffset[0], 2);
    EXPECT_EQ(full.shadowOffset[1], 3);

    FontSpec bare;
    LoadFontSpec(path, bare, "NoFont");
    EXPECT_STREQ(bare.path, "zip:data.pak,");
    EXPECT_EQ(bare.size, 12);
    EXPECT_FLOAT_EQ(bare.colorTop[0], 1);
    EXPECT_EQ(bare.shadowOffset[0], 0);
    GLFontTTF f;
    EXPECT_FALSE(f.Open(bare.path, bare.size));
    EXPECT_EQ(f.RenderTextUtf8("x"), -1);
    std::remove(path);
}

// A full block glyph, drawn with red on top and yellow at the bottom: the
// green channel grows from top to bottom while red stays full.
TEST_F(TextEnv, GradientRunsFromTopToBottom) {
    GLFontTTF f;
    ASSERT_TRUE(f.Open(StagedFont("DejaVuSans.ttf").c_str(), 48));
    f.SetTopColor(1, 0, 0);
    f.SetBottomColor(1, 1, 0);
    const uint16_t block[] = {0x2588, 0};
    const int id = f.RenderText(block);
    ASSERT_GE(id, 0);
    f.UploadPages();
    const TextSlot* s = f.FindSlot(id);
    ClearTo(0, 0, 0);
    Begin2D();
    f.DrawText(id, 20, 20, 0, 0, false, false);
    End2D();
    // Find the glyph's rows in the middle column.
    const int cx = 20 + s->width / 2;
    int first = -1, last = -1;
    for (int y = 20; y < 20 + s->height; ++y) {
        if (PixelAt(cx, y)[0] > 200) {
            if (first < 0) first = y;
            last = y;
        }
    }
    ASSERT_GT(last - first, 20);
    const auto top = PixelAt(cx, first + 1), bottom = PixelAt(cx, last - 1);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[1], 80);
    EXPECT_GT(bottom[0], 200);
    EXPECT_GT(bottom[1], 170);
    EXPECT_LT(bottom[2], 40);
}

// Shadow only when both offsets are non-zero.
TEST_F(TextEnv, ShadowNeedsBothOffsets) {
    GLFontTTF f;
    ASSERT_TRUE(f.Open(StagedFont("DejaVuSans.ttf").c_str(), 32));
    const uint16_t block[] = {0x2588, 0};
    const int id = f.RenderText(block);
    f.UploadPages();
    const TextSlot* s = f.FindSlot(id);
    struct Case {
        int dx, dy;
        bool shadow;
    } cases[] = {{2, 0, false}, {0, 2, false}, {1, 1, true}, {3, 3, true}};
    for (const Case& c : cases) {
        f.shadowOffset[0] = c.dx;
        f.shadowOffset[1] = c.dy;
        ClearTo(0.5f, 0.5f, 0.5f);
        Begin2D();
        f.DrawText(id, 30, 30, 0, 0, false, false);
        End2D();
        // Scan the column just right of the glyph's right edge for a dark
        // pixel: only the shadow puts one there.
        int rightEdge = -1;
        const int midY = 30 + s->height / 2;
        for (int x = 30; x < 30 + s->width; ++x)
            if (PixelAt(x, midY)[0] > 240) rightEdge = x;
        ASSERT_GT(rightEdge, 30);
        bool dark = false;
        for (int x = rightEdge + 1; x <= rightEdge + 3; ++x) dark = dark || PixelAt(x, midY + 4)[0] < 40;
        EXPECT_EQ(dark, c.shadow) << "offset " << c.dx << "," << c.dy;
    }
}

// A text that wraps inside its page is drawn on screen exactly like the same
// text placed at the start of an empty page.
TEST_F(TextEnv, WrappedTextDrawsUnbroken) {
    GLFontTTF plain, packed;
    ASSERT_TRUE(plain.Open(StagedFont("DejaVuSans.ttf").c_str(), 20));
    ASSERT_TRUE(packed.Open(StagedFont("DejaVuSans.ttf").c_str(), 20));
    const int whole = plain.RenderTextUtf8("Wrapped text 0123");
    const TextSlot* sw = plain.FindSlot(whole);
    ASSERT_LT(sw->width, 200);
    // An empty spacer of the same height fills the row so that the text
    // has to run past the right edge.
    auto spacer = Block(256 - sw->width / 2 - 8, sw->height, 0);
    packed.PlaceImage(spacer.data(), 256 - sw->width / 2 - 8, sw->height, (256 - sw->width / 2 - 8) * 4);
    const int wrapped = packed.RenderTextUtf8("Wrapped text 0123");
    const TextSlot* sr = packed.FindSlot(wrapped);
    ASSERT_EQ(sr->rowTop, 0);
    ASSERT_GT(sr->column + sr->width, 256);
    ASSERT_EQ(packed.lastPage->rowTop, sr->height);
    plain.UploadPages();
    packed.UploadPages();

    ClearTo(0, 0, 0);
    Begin2D();
    plain.DrawText(whole, 10, 10, 0, 0, false, false);
    packed.DrawText(wrapped, 10, 60, 0, 0, false, false);
    End2D();
    std::vector<unsigned char> a(size_t(sw->width) * sw->height * 3), b(a.size());
    glReadPixels(10, g_Screen.height - 10 - sw->height, sw->width, sw->height, GL_RGB, GL_UNSIGNED_BYTE, a.data());
    glReadPixels(10, g_Screen.height - 60 - sw->height, sw->width, sw->height, GL_RGB, GL_UNSIGNED_BYTE, b.data());
    int lit = 0;
    for (unsigned char v : a) lit += v > 128;
    EXPECT_GT(lit, 100);
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    EXPECT_EQ(differing, 0) << "of " << a.size() << " bytes, column " << sr->column;
}

TEST_F(TextEnv, CentringUsesTruncatingHalves) {
    GLFontTTF f;
    ASSERT_TRUE(f.Open(StagedFont("DejaVuSans.ttf").c_str(), 20));
    const uint16_t block[] = {0x2588, 0};
    const int id = f.RenderText(block);
    f.UploadPages();
    const TextSlot* s = f.FindSlot(id);
    // The glyph's leftmost lit column, drawn plain and centred in a box.
    auto leftmost = [&](int x, int boxW) {
        ClearTo(0, 0, 0);
        Begin2D();
        f.DrawText(id, x, 100, boxW, 0, true, false);
        End2D();
        for (int px = 0; px < 640; ++px)
            if (PixelAt(px, 100 + s->height / 2)[0] > 128) return px;
        return -1;
    };
    const int plain = leftmost(0, s->width);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(leftmost(0, s->width + 41), plain + 20);
    EXPECT_EQ(leftmost(100, s->width + 10), plain + 105);
}

}  // namespace
