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

// An id kept from before a clear draws nothing afterwards.
TEST_F(TextEnv, ClearedIdsDrawNothing) {
    GLFontTTF f;
    const int a = Place(f, 10, 10);
    f.UploadPages();
    f.ClearTexts();
    Place(f, 10, 10);
    f.UploadPages();
    ClearTo(0, 0, 0);
    Begin2D();
    f.DrawText(a, 0, 0, 0, 0, false, false);
    End2D();
    EXPECT_EQ(PixelAt(2, 2), (std::array<int, 3>{0, 0, 0}));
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
