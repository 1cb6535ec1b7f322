// Packing texts into pages and reading font.ini sections: no GL context.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "ui/ttf_font.h"

namespace {

std::vector<uint8_t> Block(int w, int h, uint8_t alpha = 255) {
    std::vector<uint8_t> px(size_t(w) * h * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i + 3] = alpha;
    return px;
}

int Place(GLFontTTF& f, int w, int h) {
    auto px = Block(w, h);
    return f.PlaceImage(px.data(), w, h, w * 4);
}

// The gap after a text, the wrap of a text that runs past the right edge,
// a new page for a text that does not fit, refusal of one that fits no page.
TEST(TextPages, PlacingFollowsTheFillPosition) {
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

TEST(TextPages, IdsKeepIncreasingAcrossClears) {
    GLFontTTF f;
    const int a = Place(f, 10, 10);
    f.ClearTexts();
    EXPECT_EQ(f.FindSlot(a), nullptr);
    const int b = Place(f, 10, 10);
    EXPECT_GT(b, a);
    EXPECT_EQ(NextTextId(), b + 1);
}

TEST(TextPages, FontSpecFromSections) {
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

}  // namespace
