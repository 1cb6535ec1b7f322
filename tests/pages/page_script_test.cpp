// The page script reader: the reading rules as one table, then the limits
// and bad input.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "page_test_util.h"

namespace {

// Directory given to SetPageFrame. The cases name bare files, so the one that expects an open font
// needs DejaVuSans.ttf to be installed here.
const char* FontDir = "/usr/share/fonts/truetype/dejavu/";

// One row of the table: the check runs on the script after it has been read, so a row describes
// input that must give a script, even an empty one.
struct ParseCase {
    const char* what;
    std::u16string script;
    std::function<void(const PageScript&)> check;
};

class PageScriptTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PageScriptTable, Reads) {
    // The frame size and the directory are not passed to Parse, so they must be set first.
    // Pictures larger than the frame are refused; 64 x 64 leaves room for the 8 x 8 and 4 x 4
    // clouds below.
    SetPageFrame(64, 64, FontDir);
    ScriptPtr s(Parse(GetParam().script));
    // Stops here on a null script, because the next line dereferences it.
    ASSERT_TRUE(s);
    GetParam().check(*s);
}

// Clouds keep the bitmap cases free of picture files.
const std::u16string Sky = u"BITMAPS { ciel\n{\nCLOUDS=(10,20,30,8,8)\n}\n }\n";
// Has both FICHIER and SIZE, without which the entry would be dropped and each TEXTE=corps skipped
// with it.
const std::u16string SansFont = u"FONTES { corps\n{\nFICHIER=\"DejaVuSans.ttf\"\nSIZE=20\n}\n }\n";

// Some rows are built from Sky and SansFont during static initialisation, which follows the order
// of definition, so both strings must stay above this table.
const ParseCase Cases[] = {
    {"only an empty composition", u"COMPOSITION\n{\n}\n",
     [](const PageScript& s) {
         EXPECT_EQ(s.fontCount, 0);
         EXPECT_EQ(s.bitmapCount, 0);
         EXPECT_EQ(s.elementCount, 0);
     }},
    {"font without SIZE or FICHIER is dropped and TEXTE finds no font",
     u"FONTES {\n a\n{\nFICHIER=\"DejaVuSans.ttf\"\n}\n b\n{\nSIZE=12\n}\n }\n"
     u"COMPOSITION { TEXTE=a (1,2) \"x\" }",
     [](const PageScript& s) {
         // Entry a lacks SIZE and entry b lacks FICHIER, so neither is stored, and the text that
         // names a is dropped too.
         EXPECT_EQ(s.fontCount, 0);
         EXPECT_EQ(s.elementCount, 0);
     }},
    {"a stored font is opened, sized and styled",
     u"FONTES { titre\n{\nFICHIER=\"DejaVuSans.ttf\"\nSIZE=40\nOMBRAGE=(3,-4)\nOUTLINE=2\n"
     u"DEGRADE=(1,2,3)/(4,5,6)\n}\n }\n",
     [](const PageScript& s) {
         ASSERT_EQ(s.fontCount, 1);
         const PageFont& f = s.fonts[0];
         EXPECT_EQ(Units(f.name), u"titre");
         EXPECT_STREQ(f.file, "DejaVuSans.ttf");
         EXPECT_NE(f.font, nullptr);
         EXPECT_EQ(f.size, 40);
         EXPECT_EQ(f.shadow, 1);
         EXPECT_EQ(f.shadowDx, 3);
         EXPECT_EQ(f.shadowDy, -4);
         EXPECT_EQ(f.outline, 2);
         EXPECT_EQ(f.colourMode, 1);
         // The two triples of DEGRADE fill colour1 and colour2 in order: the third number of
         // (1,2,3) is 3 and the first of (4,5,6) is 4.
         EXPECT_EQ(f.colour1[2], 3);
         EXPECT_EQ(f.colour2[0], 4);
     }},
    {"GRAS and ITALIQUE on one line give bold, on two lines the later wins",
     u"FONTES { a\n{\nFICHIER=\"DejaVuSans.ttf\"\nSIZE=10\nITALIQUE GRAS\n}\n"
     u" b\n{\nFICHIER=\"DejaVuSans.ttf\"\nSIZE=10\nGRAS\nITALIQUE\n}\n }\n",
     [](const PageScript& s) {
         ASSERT_EQ(s.fontCount, 2);
         // Bold wins within a line whatever the order of the words: ITALIQUE stands first here and
         // the style is still 1.
         EXPECT_EQ(s.fonts[0].style, 1);
         // A later line replaces the style and does not add to it: 1 followed by 2 gives 2, not 3.
         EXPECT_EQ(s.fonts[1].style, 2);
     }},
    {"keywords count anywhere in the line, even inside the file name",
     u"FONTES { a\n{\nFICHIER=\"SINUS_GRAS.ttf\"\nSIZE=10\n}\n }\n",
     [](const PageScript& s) {
         ASSERT_EQ(s.fontCount, 1);
         // The file name SINUS_GRAS.ttf holds both keywords, so GRAS sets the style and SINUS the
         // colour mode with no line of their own.
         EXPECT_EQ(s.fonts[0].style, 1);
         EXPECT_EQ(s.fonts[0].colourMode, 2);
         EXPECT_EQ(s.fonts[0].font, nullptr);  // no such file: kept, with no open font
     }},
    {"every value of a line is read after its first =",
     u"FONTES { a\n{\nFICHIER=\"DejaVuSans.ttf\"\nSIZE=12 OUTLINE=3\n}\n }\n",
     [](const PageScript& s) {
         ASSERT_EQ(s.fontCount, 1);
         EXPECT_EQ(s.fonts[0].size, 12);
         // Both keywords are found in the line, but each number is taken after the first = sign,
         // so OUTLINE gets the 12 of SIZE and not its own 3.
         EXPECT_EQ(s.fonts[0].outline, 12);
     }},
    {"keywords on the closing line count for fonts but not for bitmaps",
     u"FONTES { a\n{\nFICHIER=\"DejaVuSans.ttf\"\nSIZE=10 }\n }\n"
     u"BITMAPS { b\n{\nCLOUDS=(1,1,1,4,4)\nOUTLINE=1 }\n }\n",
     [](const PageScript& s) {
         ASSERT_EQ(s.fontCount, 1);
         EXPECT_EQ(s.fonts[0].size, 10);
         ASSERT_EQ(s.bitmapCount, 1);
         // OUTLINE=1 shares its line with the closing brace, which ends a bitmap entry unread, so
         // the field keeps 0. The font above does get its SIZE=10 from such a line.
         EXPECT_EQ(s.bitmaps[0].outline, 0);
     }},
    {"an empty bitmap entry is not stored, an entry with a line is",
     u"BITMAPS { vide\n{\n}\n ciel\n{\nCLOUDS=(255,0,0,4,2)\nOMBRAGE=(2,3)\nOUTLINE=1\n}\n }\n",
     [](const PageScript& s) {
         // Nothing stands between the braces of vide, so it takes no slot and ciel becomes entry
         // 0.
         ASSERT_EQ(s.bitmapCount, 1);
         const PageBitmap& b = s.bitmaps[0];
         EXPECT_EQ(Units(b.name), u"ciel");
         EXPECT_EQ(b.kind, 1);
         EXPECT_EQ(b.width, 4);
         EXPECT_EQ(b.height, 2);
         ASSERT_NE(b.pixels, nullptr);
         EXPECT_EQ(b.pixels[1], 0);  // red clouds: no green
         EXPECT_EQ(b.shadow, 1);
         EXPECT_EQ(b.shadowDy, 3);
         EXPECT_EQ(b.outline, 1);
     }},
    {"the later of FICHIER and CLOUDS decides the kind",
     u"BITMAPS { a\n{\nCLOUDS=(1,1,1,4,4)\nFICHIER=\"nothing.png\"\n}\n"
     u" b\n{\nFICHIER=\"nothing.png\"\nCLOUDS=(1,1,1,4,4)\n}\n }\n",
     [](const PageScript& s) {
         ASSERT_EQ(s.bitmapCount, 1);  // a became a missing file and is dropped
         EXPECT_EQ(Units(s.bitmaps[0].name), u"b");
         EXPECT_EQ(s.bitmaps[0].kind, 1);
     }},
    {"every element kind with its fields",
     Sky + SansFont +
         u"COMPOSITION {\n MOSAIC=ciel (1,2)\n ETIRER=ciel (3,4)\n TEXTE=corps (5,6) \"Bonjour\"\n"
         u" BITMAP=ciel (7,8)\n FBITMAP=ciel (9,10)\n ONDEOMBREE=(11,12) (13,14)\n ONDE=(15,16)\n"
         u" EMBOSS=(17,18,19) (20,21,22)\n CARREDEGRADE=COULEUR(23,24,25) (26,27) (28,29)\n}\n",
     [](const PageScript& s) {
         ASSERT_EQ(s.elementCount, 9);
         const PageElement* e = s.elements;
         // Written as numbers in script order, which pins the values themselves. ONDEOMBREE
         // contains ONDE and FBITMAP contains BITMAP, so this also shows that the longer keyword
         // is not taken for the shorter one.
         const int kinds[9] = {1, 4, 2, 3, 7, 9, 8, 10, 5};
         for (int i = 0; i < 9; ++i) EXPECT_EQ(e[i].kind, kinds[i]) << i;
         EXPECT_EQ(Units(e[0].name), u"ciel");
         EXPECT_EQ(e[0].x, 1);
         EXPECT_EQ(e[1].y, 4);
         EXPECT_EQ(Units(e[2].name), u"corps");
         EXPECT_EQ(e[2].x, 5);
         EXPECT_EQ(Units(e[2].text), u"Bonjour");
         EXPECT_EQ(e[4].y, 10);
         // The first pair of ONDEOMBREE goes to value1 and value2, the second to x and y.
         EXPECT_EQ(e[5].value1, 11);
         EXPECT_EQ(e[5].value2, 12);
         EXPECT_EQ(e[5].x, 13);
         EXPECT_EQ(e[6].value2, 16);
         // The first triple of EMBOSS is spread over x, y and value2; the second is the colour, so
         // blue is 22.
         EXPECT_EQ(e[7].x, 17);
         EXPECT_EQ(e[7].y, 18);
         EXPECT_EQ(e[7].value2, 19);
         EXPECT_EQ(e[7].blue, 22);
         // The colour comes first in CARREDEGRADE, then the position (26,27), then width and
         // height (28,29).
         EXPECT_EQ(e[8].red, 23);
         EXPECT_EQ(e[8].x, 26);
         EXPECT_EQ(e[8].height, 29);
     }},
    {"a name holding an element keyword takes the first kind of the table",
     u"BITMAPS { MOSAICfond\n{\nCLOUDS=(1,1,1,4,4)\n}\n }\nCOMPOSITION { BITMAP=MOSAICfond (3,3) }",
     [](const PageScript& s) {
         ASSERT_EQ(s.elementCount, 1);
         // The keyword is searched for in the whole of BITMAP=MOSAICfond, which holds both MOSAIC
         // and BITMAP. The table order decides, not the position in the text, while the name is
         // still what follows the = sign.
         EXPECT_EQ(s.elements[0].kind, ElementMosaic);
         EXPECT_EQ(Units(s.elements[0].name), u"MOSAICfond");
     }},
    {"a text over three tokens keeps single spaces",
     SansFont + u"COMPOSITION { TEXTE=corps (0,0) \"Pousse \t\t les\n\n   objets\" }",
     [](const PageScript& s) {
         ASSERT_EQ(s.elementCount, 1);
         // The quoted text is split at spaces, tabs and line ends and joined again with one space,
         // so the original spacing is lost.
         EXPECT_EQ(Units(s.elements[0].text), u"Pousse les objets");
     }},
    {"non-ASCII text and names stay 16-bit",
     u"FONTES { \u00e9crit\n{\nFICHIER=\"DejaVuSans.ttf\"\nSIZE=20\n}\n }\n"
     u"COMPOSITION { TEXTE=\u00e9crit (0,0) \"D\u00e9j\u00e0\u2026\" }",
     [](const PageScript& s) {
         // The element is stored only if its accented font name matches the one in FONTES.
         ASSERT_EQ(s.elementCount, 1);
         EXPECT_EQ(Units(s.elements[0].text), u"D\u00e9j\u00e0\u2026");
     }},
    {"unknown words are skipped, sections repeat and END stops",
     u"hello FONTES { a\n{\nFICHIER=\"x.ttf\"\nSIZE=9\n}\n } junk FONTES { b\n{\nFICHIER=\"y.ttf\"\nSIZE=9\n}\n }"
     u" END FONTES { c\n{\nFICHIER=\"z.ttf\"\nSIZE=9\n}\n }",
     [](const PageScript& s) {
         // Both FONTES sections add to the same table; the third stands after END and is not read.
         ASSERT_EQ(s.fontCount, 2);
         EXPECT_EQ(Units(s.fonts[1].name), u"b");
     }},
    {"nothing is read after the composition",
     u"COMPOSITION { } FONTES { a\n{\nFICHIER=\"x.ttf\"\nSIZE=9\n}\n }",
     [](const PageScript& s) { EXPECT_EQ(s.fontCount, 0); }},
    {"an element naming an undefined picture is skipped, the next one kept",
     Sky + u"COMPOSITION { MOSAIC=nuage (0,0) MOSAIC=ciel (0,0) }",
     [](const PageScript& s) {
         // The skipped element leaves no gap: ciel moves into slot 0.
         ASSERT_EQ(s.elementCount, 1);
         EXPECT_EQ(Units(s.elements[0].name), u"ciel");
     }},
    {"keywords without = are skipped",
     u"FONTES { a\n{\nFICHIER=\"DejaVuSans.ttf\"\nSIZE 30\n}\n b\n{\nFICHIER \"DejaVuSans.ttf\"\nSIZE=8\n}\n }\n" + Sky +
         u"COMPOSITION { MOSAIC (1,1) ONDE(3,4) CARREDEGRADE }",
     [](const PageScript& s) {
         // Each entry loses one of the two values it needs: a its SIZE, b its FICHIER.
         EXPECT_EQ(s.fontCount, 0);
         EXPECT_EQ(s.elementCount, 0);
     }},
};

// ValuesIn copies the rows, so this must come after the table has been built.
INSTANTIATE_TEST_SUITE_P(Rules, PageScriptTable, ::testing::ValuesIn(Cases));

// Runs f and returns what it wrote to stderr. A failed ASSERT inside f leaves only the lambda, so
// the capture is still ended. Calls must not be nested, as gtest allows one stderr capture at a
// time.
std::string CaptureStderr(const std::function<void()>& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
}

// Counts line ends, so a message without a final newline would not be counted.
int LineCount(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(PageScriptInput, NotUtf16GivesNoScriptAndNamesIt) {
    const uint8_t plain[] = "COMPOSITION { }";
    // The size leaves out the terminating zero of the literal. The first two bytes are C and O,
    // which are no byte-order mark.
    std::string err = CaptureStderr([&] { EXPECT_EQ(ParsePageScript(plain, sizeof plain - 1, "page.txt"), nullptr); });
    EXPECT_EQ(err, "page.txt : Not a Unicode UTF16 File\n");
    // Either byte may carry the mark; the reading is little-endian either way.
    const uint8_t big[] = {0xFE, 0xFF, 'E', 0, 'N', 0, 'D', 0};
    ScriptPtr s(ParsePageScript(big, sizeof big, "big.txt"));
    EXPECT_TRUE(s);
}

TEST(PageScriptInput, MissingFileGivesNoScriptQuietly) {
    SetPageFrame(64, 64, "/nonexistent-dir");
    // Unlike a file with the wrong encoding, a file that cannot be found is not reported.
    std::string err = CaptureStderr([] { EXPECT_EQ(LoadPageScript("scriptorder2_xx.txt"), nullptr); });
    EXPECT_EQ(err, "");
}

TEST(PageScriptLimits, BeyondTheTablesAndLinesOneMessage) {
    SetPageFrame(64, 64, FontDir);
    std::u16string text = Sky + u"COMPOSITION {";
    // Each value1 is the last digit of its index, which shows which elements survive: slot 255
    // holds 5 if the first 256 are kept, but would hold 9 if the last 256 were.
    for (int i = 0; i < 300; ++i) text += u" ONDE=(" + std::u16string(1, char16_t('0' + i % 10)) + u",1)";
    text += u" }";
    std::string err;
    err = CaptureStderr([&] {
        ScriptPtr s(Parse(text));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->elementCount, 256);
        EXPECT_EQ(s->elements[255].value1, 5);
    });
    // 44 elements are too many, yet they share a single message. It carries the name that Parse
    // hands over.
    EXPECT_EQ(LineCount(err), 1);
    EXPECT_NE(err.find("test script"), std::string::npos);

    // 300 fonts: 256 kept; lines, names and texts beyond 255 are cut.
    std::u16string fonts = u"FONTES {";
    // Entries of the same name are not merged, so 300 times f does overflow the table. A font file
    // that is not there does not matter, since the entry is kept without an open font.
    for (int i = 0; i < 300; ++i) fonts += u" f\n{\nFICHIER=\"none.ttf\"\nSIZE=9\n}\n";
    // Two of these and a space make 801 units, well over the 255 that a text keeps.
    const std::u16string longWord(400, u'w');
    fonts += u" }\n" + Sky + u"COMPOSITION { TEXTE=f (0,0) \"" + longWord + u" " + longWord + u"\" }";
    err = CaptureStderr([&] {
        ScriptPtr s(Parse(fonts));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->fontCount, 256);
        ASSERT_EQ(s->elementCount, 1);
        EXPECT_EQ(Units(s->elements[0].text).size(), 255u);
    });
    // The full font table and the cut text together still give one line.
    EXPECT_EQ(LineCount(err), 1);

    // FICHIER stands before the 600 filler letters, so it survives the cut, and the next line
    // supplies the size.
    std::u16string longLine = u"FONTES { a\n{\nFICHIER=\"DejaVuSans.ttf\" " + std::u16string(600, u'x') +
                              u" SIZE=99\nSIZE=11\n}\n }";
    err = CaptureStderr([&] {
        ScriptPtr s(Parse(longLine));
        ASSERT_TRUE(s);
        ASSERT_EQ(s->fontCount, 1);
        EXPECT_EQ(s->fonts[0].size, 11);  // the cut part of the long line is gone
    });
    EXPECT_EQ(LineCount(err), 1);
}

TEST(PageScriptLimits, PicturesOfNoSizeOrLargerThanThePageAreRefused) {
    char dir[] = "/tmp/pages-test-XXXXXX";
    // mkdtemp writes the final name into dir, which is why it is an array and not a pointer to a
    // literal.
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string base = std::string(dir) + "/";
    const auto writeBmp = [&](const char* name, int w, int h) {
        // The masks put red in the lowest byte; the checks below expect red, green, blue in the
        // page's pixels.
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF, 0xFF00, 0xFF0000, 0);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 10, 20, 30));
        ASSERT_EQ(SDL_SaveBMP(s, (base + name).c_str()), 0);
        SDL_FreeSurface(s);
    };
    writeBmp("small.bmp", 4, 3);
    writeBmp("wide.bmp", 33, 2);
    SetPageFrame(32, 32, base.c_str());
    std::string err = CaptureStderr([&] {
        ScriptPtr s(Parse(u"BITMAPS { a\n{\nFICHIER=\"small.bmp\"\n}\n b\n{\nFICHIER=\"wide.bmp\"\n}\n"
                          u" c\n{\nCLOUDS=(1,1,1,0,4)\n}\n d\n{\nCLOUDS=(1,1,1,4,40)\n}\n }"));
        ASSERT_TRUE(s);
        // Only a fits the 32 x 32 frame: b is 33 wide, c has width 0 and d is 40 high.
        ASSERT_EQ(s->bitmapCount, 1);
        const PageBitmap& b = s->bitmaps[0];
        EXPECT_EQ(b.width, 4);
        EXPECT_EQ(b.height, 3);
        EXPECT_EQ(b.pixels[0], 10);
        EXPECT_EQ(b.pixels[1], 20);
        EXPECT_EQ(b.pixels[2], 30);
    });
    EXPECT_EQ(LineCount(err), 1);
    std::remove((base + "small.bmp").c_str());
    std::remove((base + "wide.bmp").c_str());
    // rmdir removes only an empty directory, so both pictures go first.
    rmdir(dir);
}

TEST(PageScriptPaths, DotDotCollapsesInsideItsRoot) {
    struct {
        const char* in;
        const char* out;  // null: refused
    } cases[] = {
        {"zip:data.pak,data/order/../fonts/DejaVuSans.ttf", "zip:data.pak,data/fonts/DejaVuSans.ttf"},
        {"ZIP:data.pak,data/order/x.png", "ZIP:data.pak,data/order/x.png"},
        {"zip:data.pak,data/../../etc/passwd", nullptr},
        {"./../x", nullptr},
        {"a/b/../../c", "c"},
        {"/usr/share/../lib", "/usr/lib"},
        {"/../etc", nullptr},
    };
    // A .. removes the directory before it, and the path is refused once none is left. In
    // data/../../etc/passwd the first .. uses up data and the second would leave the archive;
    // a/b/../../c ends as c. The archive prefix is kept as spelled.
    for (const auto& c : cases) {
        char out[256];
        const bool ok = CollapseDotDot(c.in, out, sizeof out);
        EXPECT_EQ(ok, c.out != nullptr) << c.in;
        // The text is compared only for an accepted path that has an expected result; the check
        // above already reports a wrong verdict.
        if (ok && c.out) {
            EXPECT_STREQ(out, c.out) << c.in;
        }
    }
}

}  // namespace
