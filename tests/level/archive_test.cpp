// The data.pak that the build made: the level files, font.ini and the fonts it
// names are there and readable the way the game reads them.
#include <SDL/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "game/level.h"
#include "platform/profile_ini.h"
#include "res/resource.h"

namespace {

// The build directory is a string literal supplied by the build, joined to the file name at
// compile time, so the test does not depend on the working directory.
const std::string kPak = ZORVATH_BINARY_DIR "/data.pak";

// Builds the "zip:archive,member" form that the resource functions take.
std::string Member(const std::string& name) { return "zip:" + kPak + "," + name; }

// The set of codes outlives the area loop, so a code repeated in the other area fails as well.
// Loading an area replaces the global level set, which is why its levels are checked before the
// next one is read.
TEST(DataPak, HoldsBothAreasWithDistinctCodes) {
    std::set<std::string> codes;
    for (int area = 0; area < AreaCount; ++area) {
        char plain[ArchivePathSize];
        const std::string name = "data/level/level" + std::to_string(area + 1) + ".lvl";
        ASSERT_TRUE(ResolveResourcePath(Member(name).c_str(), plain)) << name;
        ASSERT_TRUE(LoadLevelFile(plain)) << name;
        for (int l = 0; l < LevelsPerArea; ++l) {
            // The length is passed explicitly, so the five letters need no terminating zero.
            std::string code(g_LevelSet.codes[l].letters, 5);
            for (char c : code) EXPECT_TRUE(c >= 'A' && c <= 'Z') << name << " " << l;
            EXPECT_TRUE(codes.insert(code).second) << code;
            int starts = 0, holes = 0;
            for (CellCode c : g_LevelSet.grids[l].cells) {
                starts += c == Start;
                holes += c == Hole;
            }
            // A level needs exactly one start cell, but may have any number of holes above zero.
            EXPECT_EQ(starts, 1) << code;
            EXPECT_GT(holes, 0) << code;
        }
    }
}

// Follows each font entry from the settings to an opened font. The fallback values are chosen to
// fail the checks, so a missing key is reported instead of passing unnoticed.
TEST(DataPak, FontIniNamesFontsThatOpen) {
    char ini[ArchivePathSize];
    ASSERT_TRUE(ResolveResourcePath(Member("data/font.ini").c_str(), ini));
    // Copy it: resolving the font members below reuses the extracted file.
    std::string copy = testing::TempDir() + "font-ini-copy.ini";
    {
        FILE* in = fopen(ini, "rb");
        FILE* out = fopen(copy.c_str(), "wb");
        ASSERT_TRUE(in && out);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
        fclose(in);
        fclose(out);
    }
    ASSERT_EQ(TTF_Init(), 0);
    const char* sections[] = {"FontGameBig",  "FontGameSmall", "FontGameSmallNumber", "FontCreditBig",
                              "FontCreditSmall", "FontCopyright", "FontMenuBig",      "FontMenuSmall"};
    for (const char* s : sections) {
        char font[ProfileValueSize], size[ProfileValueSize], top[ProfileValueSize], bottom[ProfileValueSize],
            shadow[ProfileValueSize];
        ReadProfileString(s, "Font", "", font, sizeof font, copy.c_str());
        // The fallback of 8 parses as a number but lies below the accepted range of 10 to 32, so a
        // missing size still fails.
        ReadProfileString(s, "Size", "8", size, sizeof size, copy.c_str());
        ReadProfileString(s, "ColorTop", "", top, sizeof top, copy.c_str());
        ReadProfileString(s, "ColorBottom", "", bottom, sizeof bottom, copy.c_str());
        ReadProfileString(s, "ShadowOffset", "", shadow, sizeof shadow, copy.c_str());
        int points = 0, sx = 0, sy = 0;
        float r, g, b;
        EXPECT_EQ(sscanf(size, "%d", &points), 1) << s;
        EXPECT_TRUE(points >= 10 && points <= 32) << s << " size " << points;
        for (const char* c : {top, bottom}) {
            // Stops the test on a bad colour, because the range check that follows would otherwise
            // read components that were never set.
            ASSERT_EQ(sscanf(c, "%f,%f,%f", &r, &g, &b), 3) << s << " '" << c << "'";
            for (float v : {r, g, b}) EXPECT_TRUE(v >= 0 && v <= 1) << s;
        }
        EXPECT_EQ(sscanf(shadow, "%d,%d", &sx, &sy), 2) << s;

        SDL_RWops* rw = OpenResourceStream(("zip:" + kPak + "," + font).c_str());
        ASSERT_NE(rw, nullptr) << s << ": " << font;
        // The 1 hands the stream over to SDL_ttf, which closes it with the font or when opening
        // fails, so it must not be closed here.
        TTF_Font* f = TTF_OpenFontRW(rw, 1, points);
        EXPECT_NE(f, nullptr) << s << ": " << font;
        if (f) TTF_CloseFont(f);
    }
    // The logo colours are only required to parse as three numbers; their range is not checked.
    for (const char* key : {"Color1", "Color2", "Color3"}) {
        char v[ProfileValueSize];
        ReadProfileString("Logo", key, "", v, sizeof v, copy.c_str());
        float r, g, b;
        EXPECT_EQ(sscanf(v, "%f,%f,%f", &r, &g, &b), 3) << key;
    }
    TTF_Quit();
    remove(copy.c_str());

    // The fonts' licence travels with them.
    SDL_RWops* licence = OpenResourceStream(Member("data/fonts/DejaVu-copyright.txt").c_str());
    // Asserted, not just expected, so that a null stream never reaches the close call.
    ASSERT_NE(licence, nullptr);
    SDL_RWclose(licence);
}

}  // namespace
