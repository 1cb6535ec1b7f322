// What objects, bitmaps and the icon font put on the screen.
#include <gtest/gtest.h>

#include "gfx/gl2d.h"
#include "gfx/objet3d.h"
#include "gl_fixture.h"
#include "test_images.h"

namespace {

// Gives each test an open screen and one directory for models and textures. The screen comes
// first, as the tests draw and read pixels through its context. TearDown clears the material table
// because materials are shared by name and "blanc" serves more than one test; the test's own
// objects are destroyed by then.
class DrawGL : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        ASSERT_TRUE(EnsureScreen());
        dir = TestDir("draw");
        SetObjectDirectory(dir.c_str());
        SetTextureDirectory(dir.c_str());
        SetScreenSize2D(g_Screen.width, g_Screen.height);
    }
    void TearDown() override { ClearMaterials(); }
    // Writes the model, then loads it by its bare name, which the object directory set in SetUp
    // completes. The path is plain concatenation, so dir has to end in a separator.
    bool Load(Objet3D& o, const char* file, const File3do& f) {
        return Write3doFile((dir + file).c_str(), f) && o.Load(file);
    }
};

// Leaves room for small rounding differences. A pixel can be neither White nor Black, so failing
// one test does not imply the other.
bool White(const std::array<int, 3>& p) {
    return p[0] > 250 && p[1] > 250 && p[2] > 250;
}
bool Black(const std::array<int, 3>& p) {
    return p[0] < 5 && p[1] < 5 && p[2] < 5;
}

}  // namespace

TEST_F(DrawGL, HiddenMeshesAreSkippedByEveryPath) {
    // Two unlit white quads in clip space: left and right of the centre.
    File3do f;
    // With 640 pixels across, x maps to (x + 1) * 320: the left quad covers columns 32 to 288 and
    // the right one 352 to 608. Columns 160 and 480 are their middles, and 320 lies in the gap.
    f.meshes = {QuadMesh("gauche", "blanc", -0.9f, -0.5f, -0.1f, 0.5f), QuadMesh("droite", "blanc", 0.1f, -0.5f, 0.9f, 0.5f)};
    f.materials = {PlainMaterial("blanc", 1)};
    f.materials[0].ambient[0] = 0.1f;
    Objet3D o;
    ASSERT_TRUE(Load(o, "pair.3do", f));
    Mesh3D* right = o.FindMesh("droite");
    const int L = 160, R = 480;
    struct Path {
        const char* what;
        void (*draw)(const Objet3D&);
    } paths[] = {
        {"DrawObject", [](const Objet3D& x) { x.DrawObject(); }},
        {"DrawObjectImmediate", [](const Objet3D& x) { x.DrawObjectImmediate(); }},
        {"DrawObjectGeometry", [](const Objet3D& x) { x.DrawObjectGeometry(false, 0); }},
    };
    for (const Path& p : paths) {
        for (bool shown : {true, false}) {
            right->visible = shown;
            // The clear in PlainState wipes the previous pass, so a hidden quad cannot seem drawn
            // because of an older frame.
            PlainState();
            glEnable(GL_CULL_FACE);  // front faces are the clockwise ones
            p.draw(o);
            EXPECT_TRUE(White(Pixel(L, 240))) << p.what;
            EXPECT_EQ(shown, White(Pixel(R, 240))) << p.what << (shown ? " shown" : " hidden");
            EXPECT_TRUE(Black(Pixel(320, 240))) << p.what;
        }
    }

    // A list compiled while the mesh was hidden keeps it hidden.
    right->visible = false;
    o.BuildDisplayList();
    ASSERT_NE(-1, o.displayList);
    right->visible = true;
    PlainState();
    glCallList(GLuint(o.displayList));
    EXPECT_TRUE(White(Pixel(L, 240)));
    EXPECT_FALSE(White(Pixel(R, 240)));
    // Kept aside because Clear sets displayList back to -1, and the old name is still needed to
    // see that the list was deleted.
    const int list = o.displayList;
    o.BuildDisplayList();  // compiled again into the same name
    EXPECT_EQ(list, o.displayList);
    PlainState();
    glCallList(GLuint(o.displayList));
    EXPECT_TRUE(White(Pixel(R, 240)));
    o.Clear();
    EXPECT_EQ(-1, o.displayList);
    EXPECT_FALSE(glIsList(GLuint(list)));
    EXPECT_TRUE(CheckGLError());
}

TEST_F(DrawGL, TransparentMaterialsBlendWithTheirAlpha) {
    File3do f;
    f.meshes = {QuadMesh("vitre", "vitre", -1, -1, 1, 1)};
    f.materials = {PlainMaterial("vitre", 1, 1, 0.5f)};
    Objet3D o;
    ASSERT_TRUE(Load(o, "vitre.3do", f));
    EXPECT_EQ(5, o.MeshAt(0)->material->blendMode);
    PlainState();
    o.DrawObject();
    const auto p = Pixel(320, 240);
    // White at alpha 0.5 over the black clear gives 255 * 0.5 = 127.5, with 2 steps of tolerance.
    EXPECT_NEAR(128, p[0], 2);
    // Drawing must leave depth writes on and blending off, or the next object would inherit the
    // state.
    GLboolean mask;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(DrawGL, AMorphInstanceDrawsItsBlendedShape) {
    // A quad that slides from the left half of clip space to the right half.
    File3do s, e;
    s.meshes = {QuadMesh("corps", "blanc", -0.9f, -0.2f, -0.5f, 0.2f)};
    s.materials = {PlainMaterial("blanc", 1)};
    e = s;
    e.meshes[0] = QuadMesh("corps", "blanc", 0.5f, -0.2f, 0.9f, 0.2f);
    Objet3D start, end, inst;
    ASSERT_TRUE(Load(start, "s.3do", s));
    ASSERT_TRUE(Load(end, "e.3do", e));
    inst.CopyFrom(start);
    ASSERT_TRUE(inst.SetMorphPair(start, end));
    // The quad is 128 pixels wide and starts at column 32, 256 or 480 for the three factors. At
    // 0.5 its edges are halfway, -0.2 to 0.2, so it covers 256 to 384 and only column 320 is
    // white.
    struct Case {
        float t;
        int x;  // a column covered only at this factor
    } cases[] = {{0, 70}, {0.5f, 320}, {1, 570}};
    for (const Case& c : cases) {
        inst.ApplyMorph(c.t);
        PlainState();
        inst.DrawObject();
        for (const Case& other : cases) EXPECT_EQ(&other == &c, White(Pixel(other.x, 240))) << "t " << c.t;
    }
}

TEST_F(DrawGL, PicturesAreCutIntoTilesAndFillTheScreen) {
    GLBitmap2D page;
    std::vector<uint8_t> rgba(size_t(1280) * 1024 * 4, 200);
    ASSERT_TRUE(page.SetFromRGBA(rgba.data(), 1280, 1024));
    ASSERT_TRUE(page.MakeTiles(256, 256));
    // 1280 / 256 = 5 and 1024 / 256 = 4, so 20 tiles without a partly filled one.
    EXPECT_EQ(5, page.tilesAcross);
    EXPECT_EQ(4, page.tilesDown);
    EXPECT_EQ(20u, page.tileTextures.size());
    page.Release();
    EXPECT_EQ(nullptr, page.image);
    EXPECT_TRUE(page.tileTextures.empty());

    // A frozen frame: left half red, right half blue, resampled to 768 x 512.
    PlainState();
    // Has to follow PlainState, which resets the projection; the vertices below are in screen
    // pixels.
    SetOrtho2D();
    glBegin(GL_QUADS);
    glColor3f(1, 0, 0);
    glVertex2f(0, 0), glVertex2f(320, 0), glVertex2f(320, 480), glVertex2f(0, 480);
    glColor3f(0, 0, 1);
    glVertex2f(320, 0), glVertex2f(640, 0), glVertex2f(640, 480), glVertex2f(320, 480);
    glEnd();
    GLBitmap2D frozen;
    ASSERT_TRUE(frozen.GrabScreen(640, 480));
    ASSERT_TRUE(frozen.Resample(768, 512));
    EXPECT_TRUE(frozen.ownsPixels);
    EXPECT_EQ(768, frozen.image->w);
    ASSERT_TRUE(frozen.MakeTiles(256, 256));
    EXPECT_EQ(3, frozen.tilesAcross);
    EXPECT_EQ(2, frozen.tilesDown);

    PlainState();
    frozen.DrawFullScreen(1.0f);
    // The samples keep away from column 320, where resampling may mix the colours; (639, 479)
    // checks that the last tile reaches the corner.
    EXPECT_EQ((std::array<int, 3>{255, 0, 0}), Pixel(100, 240));
    EXPECT_EQ((std::array<int, 3>{0, 0, 255}), Pixel(540, 240));
    EXPECT_EQ((std::array<int, 3>{0, 0, 255}), Pixel(639, 479));
    // PlainState had switched lighting and the depth test off, so DrawFullScreen turns them on
    // itself instead of restoring what it found.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(CheckGLError());
}

TEST_F(DrawGL, IconFontDrawsItsGlyphs) {
    // Four 48 x 48 glyphs, each its own opaque colour.
    const uint8_t colours[4][3] = {{255, 255, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 4 * 48; x++) {
            // Each row runs across all four glyphs, so x / 48 picks the glyph: column 100 falls in
            // glyph 2, green.
            const uint8_t* c = colours[x / 48];
            rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
        }
    ASSERT_TRUE(WritePng(dir + "icons.png", 4 * 48, 48, 6, rgba));
    // PNG colour type 2 is RGB without alpha, unlike type 6 above, which is RGBA.
    ASSERT_TRUE(WritePng(dir + "icons24.png", 1, 1, 2, {1, 2, 3}));

    GLFont2D font;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(font.LoadFont((dir + "icons24.png").c_str(), 48, 48, 4));
    EXPECT_EQ("File " + dir + "icons24.png : not 32 bpp !\n", testing::internal::GetCapturedStderr());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(font.LoadFont((dir + "none.png").c_str(), 48, 48, 4));
    EXPECT_EQ("Couldn't load texture " + dir + "none.png\n", testing::internal::GetCapturedStderr());

    ASSERT_TRUE(font.LoadFont((dir + "icons.png").c_str(), 48, 48, 4));
    EXPECT_EQ(1, font.pageCount);
    EXPECT_NE(-1, font.pageTextures[0]);
    EXPECT_EQ(-1, font.pageTextures[1]);

    PlainState();
    Begin2D();
    // A glyph's number is its character code minus 32: '!' (33) gives 1, red, and '#' (35) gives
    // 3, blue. Each character advances by 48 pixels, including those without a glyph.
    font.DrawString(10, 20, "!#Az");  // 'A' and 'z' have no glyph here: glyph 0
    End2D();
    const int y = 20 + 24;
    EXPECT_EQ((std::array<int, 3>{255, 0, 0}), Pixel(10 + 24, y));
    EXPECT_EQ((std::array<int, 3>{0, 0, 255}), Pixel(10 + 48 + 24, y));
    EXPECT_EQ((std::array<int, 3>{255, 255, 0}), Pixel(10 + 96 + 24, y));
    EXPECT_EQ((std::array<int, 3>{255, 255, 0}), Pixel(10 + 144 + 24, y));
    // One sample lies past the fourth glyph and the next one below the text, at row 80 where the
    // glyphs end at row 67.
    EXPECT_TRUE(Black(Pixel(10 + 192 + 24, y)));
    EXPECT_TRUE(Black(Pixel(10 + 24, 20 + 60)));

    // After a change of video mode the pages come back from the kept image.
    const int before = font.pageTextures[0];
    ASSERT_TRUE(font.ReloadPages());
    EXPECT_NE(-1, font.pageTextures[0]);
    EXPECT_TRUE(glIsTexture(GLuint(font.pageTextures[0])));
    (void)before;
    font.Release();
    EXPECT_EQ(-1, font.pageTextures[0]);
    // Release drops the kept image as well, so there is nothing left to rebuild the pages from.
    EXPECT_FALSE(font.ReloadPages());
}
