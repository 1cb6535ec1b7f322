// The board scene against a real OpenGL context (Xvfb + llvmpipe), with a
// plain test theme written as loose files into a temporary directory.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "game/state/app_state.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "gfx/gl_screen.h"
#include "res/options.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/theme.h"
#include "test_theme.h"

static std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "(" << +c.r << "," << +c.g << "," << +c.b << ")";
}

namespace {

constexpr int W = 640, H = 480;

// Each theme variant lives in its own directory; the test chdirs into it
// because the theme path is the fixed archive path with loose-file
// precedence.
std::string ThemeDir(const TestThemeOptions& o) {
    std::string dir = MakeTempDir();
    EXPECT_FALSE(dir.empty());
    EXPECT_TRUE(WriteTestTheme(dir, o));
    return dir;
}

class SceneGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("ZORVATH_WINDOWED", "1", 1);
        ASSERT_EQ(InitSceneView(W, H), 1);
        CreateBoardSceneLists();
        char* cwd = getcwd(nullptr, 0);
        home_ = cwd ? cwd : ".";
        std::free(cwd);
        plain_ = ThemeDir({});
    }
    static void TearDownTestSuite() {
        UnloadTheme();
        DeleteBoardSceneLists();
        if (chdir(home_.c_str()) != 0) ADD_FAILURE();
        CloseScreen();
    }
    void SetUp() override {
        g_Game = GameState{};
        g_Options.Reflect = 0;
        ActivePreset = 0;
        g_App.ScenePhase = 0;
        ClearTraceMarks();
    }

    static bool Load(const std::string& dir) {
        if (chdir(dir.c_str()) != 0) return false;
        CountThemes();
        return LoadTheme(0) == 1;
    }

    static void SetGrid(const LevelGrid& g) {
        g_Game.grid = g;
        BuildBoardScene();
        BakeShadows();
    }

    // Draws one frame from a fixed camera and returns the whole window.
    static std::vector<uint8_t> Frame() {
        glClear(GL_COLOR_BUFFER_BIT);
        ApplyCamera(0, -60, 1.2f);
        DrawBoardScene();
        glFinish();
        std::vector<uint8_t> px((size_t)W * H * 3);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    // Window position (GL bottom-left origin) of a board-local point in cells.
    static void Project(float cx, float cyCells, float cz, int& wx, int& wy) {
        ApplyCamera(0, -60, 1.2f);
        glTranslatef(BoardOffset.x, BoardOffset.y, BoardOffset.z);
        double mv[16], pr[16], x, y, z;
        int vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        glGetIntegerv(GL_VIEWPORT, vp);
        const float k = CellSize;
        gluProject(cx * k, cyCells * k, cz * k, mv, pr, vp, &x, &y, &z);
        wx = (int)x;
        wy = (int)y;
    }

    static Rgb At(const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[((size_t)y * W + x) * 3];
        return {p[0], p[1], p[2]};
    }

    static std::string home_, plain_;
};

std::string SceneGL::home_, SceneGL::plain_;

bool Near(Rgb a, Rgb b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

uint8_t DetailAt(int cellX, int cellY, int channel) {
    const SDL_Surface* s = g_Theme.detail.surface;
    int x = (int)((cellX + 0.5f) / 20 * 256), y = (int)((cellY + 0.5f) / 15 * 256);
    return ((const uint8_t*)s->pixels)[y * s->pitch + x * 4 + channel];
}
uint8_t OriginalDetailAt(int cellX, int cellY, int channel) {
    int x = (int)((cellX + 0.5f) / 20 * 256), y = (int)((cellY + 0.5f) / 15 * 256);
    return g_Theme.DetailPixels[(y * 256 + x) * 4 + channel];
}

}  // namespace

TEST_F(SceneGL, ThemeLoadsScaledModelsAndFillsTheRulesRecord) {
    ASSERT_TRUE(Load(plain_));
    EXPECT_EQ(ThemeCount, 1);
    EXPECT_TRUE(g_Theme.ThemeLoaded);
    EXPECT_FALSE(g_Theme.WallsBelowFloor);
    EXPECT_FLOAT_EQ(g_ThemeRules.BlocRotateVertical.x, 90);
    EXPECT_FLOAT_EQ(g_ThemeRules.BlocRotateHorizontal.z, -90);
    EXPECT_FLOAT_EQ(g_Theme.ReflectStrength, 0.5f);
    EXPECT_EQ(g_Theme.CarMorphType, 1);

    Vector3f lo, hi;
    g_Theme.WallPiece[3].ComputeBounds(lo, hi);
    EXPECT_NEAR(hi.y, 1.0f * CellSize, 1e-4);  // modelled 1 cell high
    g_Theme.floor.ComputeBounds(lo, hi);
    EXPECT_NEAR(hi.x, 1.0f, 2e-3);  // the floor keeps its modelled size
    g_Theme.background.ComputeBounds(lo, hi);
    EXPECT_NEAR(hi.x, 50.0f, 0.01);

    // Wheels hidden in the body, centres from their boxes (front right at
    // x = -0.25, z = 0.3 cells in the model).
    for (Mesh3D* w : g_Theme.wheels) {
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->visible);
    }
    EXPECT_NEAR(g_Theme.WheelCentres[0].x, -0.25f * CellSize, 1e-4);
    EXPECT_NEAR(g_Theme.WheelCentres[0].z, 0.3f * CellSize, 1e-4);
    EXPECT_NEAR(g_Theme.WheelCentres[3].z, -0.3f * CellSize, 1e-4);
    EXPECT_NE(g_Theme.wheelMaterial, nullptr);
    ASSERT_NE(g_Theme.FloorTexture, nullptr);
    EXPECT_EQ(g_Theme.floorMaterial->blendMode, 5);
    EXPECT_EQ(g_Theme.explosionMaterial->blendMode, 2);
    EXPECT_EQ(g_Theme.DetailPixels.size(), 256u * 256u * 4u);
    EXPECT_EQ(g_Theme.trace1.wrapS, GL_CLAMP);
}

TEST_F(SceneGL, ReloadFreesEveryListAndTextureOfTheFirstLoad) {
    ASSERT_TRUE(Load(plain_));
    const int wallList = g_Theme.WallPiece[5].displayList;
    const int startTex = g_Theme.start.glName, detailTex = g_Theme.detail.glName;
    ASSERT_TRUE(glIsList((GLuint)wallList));
    ASSERT_TRUE(glIsTexture((GLuint)startTex));
    UnloadTheme();
    EXPECT_FALSE(g_Theme.ThemeLoaded);
    EXPECT_FALSE(glIsList((GLuint)wallList));
    EXPECT_FALSE(glIsTexture((GLuint)startTex));
    EXPECT_FALSE(glIsTexture((GLuint)detailTex));
    EXPECT_TRUE(g_Theme.DetailPixels.empty());
    ASSERT_TRUE(Load(plain_));
    ASSERT_TRUE(Load(plain_));  // loading over a loaded theme unloads it first
    EXPECT_TRUE(g_Theme.ThemeLoaded);
}

TEST_F(SceneGL, MissingTextureStopsTheLoadNamingItsFullPath) {
    TestThemeOptions o;
    o.omitFile = "texture/shadow.png";
    std::string dir = ThemeDir(o);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    CountThemes();
    testing::internal::CaptureStderr();
    int result = LoadTheme(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(g_Theme.ThemeLoaded);
    EXPECT_NE(err.find("Couldn't load Texture zip:data.pak,data/gfx/theme1/texture/shadow.png\n"), std::string::npos)
        << err;
    // The textures loaded before the failure are gone again.
    EXPECT_EQ(g_Theme.start.glName, -1);
    EXPECT_EQ(g_Theme.WallPiece[0].displayList, -1);
}

TEST_F(SceneGL, MissingThemeIniAndMissingModelFail) {
    struct Case { const char* omit; const char* message; };
    const Case cases[] = {
        {"theme.ini", "Configuration File zip:data.pak,data/gfx/theme1/theme.ini not found\n"},
        {"3d/carmorph.3do", "Couldn't load 3D Objet carmorph.3do"},
    };
    for (const Case& c : cases) {
        TestThemeOptions o;
        o.omitFile = c.omit;
        std::string dir = ThemeDir(o);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        ThemeCount = 1;  // as if the theme had been counted at start-up
        testing::internal::CaptureStderr();
        int result = LoadTheme(0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0) << c.omit;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        if (std::string(c.omit) == "theme.ini") {
            // Counted again, the directory holds no theme at all, which is
            // not a numbering error; the load then fails without a message.
            EXPECT_EQ(CountThemes(), 1);
            EXPECT_EQ(ThemeCount, 0);
            testing::internal::CaptureStderr();
            EXPECT_EQ(LoadTheme(0), 0);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        }
    }
}

TEST_F(SceneGL, WallsBelowFloorOnlyBelowMinusATenthOfACell) {
    EXPECT_FALSE(ComputeWallsBelowFloor(-0.1f * CellSize, CellSize));
    EXPECT_TRUE(ComputeWallsBelowFloor(std::nextafter(-0.1f * CellSize, -1.0f), CellSize));
    EXPECT_FALSE(ComputeWallsBelowFloor(0, CellSize));

    // Through the loader: -0.0995 in the file snaps to exactly -0.1 cell.
    struct Case { float fileMinY; bool below; };
    for (Case c : {Case{-0.0995f, false}, Case{-0.5f, true}}) {
        TestThemeOptions o;
        o.wallMinY = c.fileMinY;
        ASSERT_TRUE(Load(ThemeDir(o)));
        Vector3f lo, hi;
        g_Theme.WallPiece[0].ComputeBounds(lo, hi);
        if (!c.below) {
            ASSERT_EQ(lo.y, -0.1f * CellSize) << "the fixture must sit exactly on the limit";
        }
        EXPECT_EQ(g_Theme.WallsBelowFloor, c.below) << c.fileMinY;
    }
}

TEST_F(SceneGL, BakedShadowDarkensUnderAWallAndLeavesAnEmptyBoardAlone) {
    ASSERT_TRUE(Load(plain_));
    SetGrid(LevelGrid{});
    const SDL_Surface* s = g_Theme.detail.surface;
    for (int y = 0; y < 256; ++y)
        ASSERT_EQ(std::memcmp((const uint8_t*)s->pixels + y * s->pitch, &g_Theme.DetailPixels[y * 1024], 1024), 0)
            << "row " << y;

    LevelGrid g;
    g.at(5, 5) = 20;
    g.at(12, 9) = 20;
    SetGrid(g);
    for (auto [cx, cy] : {std::pair{5, 5}, std::pair{12, 9}}) {
        EXPECT_LT(DetailAt(cx, cy, 0), OriginalDetailAt(cx, cy, 0) * 0.5) << cx;
        EXPECT_GT(DetailAt(cx, cy, 3), OriginalDetailAt(cx, cy, 3) + 100) << cx;
    }
    // A cell away from both walls is untouched, and a rebuild without the
    // walls gives the plain detail back (the bake starts from DetailPixels).
    EXPECT_EQ(DetailAt(15, 2, 0), OriginalDetailAt(15, 2, 0));
    SetGrid(LevelGrid{});
    EXPECT_EQ(DetailAt(5, 5, 0), OriginalDetailAt(5, 5, 0));
}

TEST_F(SceneGL, WallsInPitsCastNoShadowButTheSpecialPieceDoes) {
    TestThemeOptions o;
    o.wallMinY = -0.5f;
    ASSERT_TRUE(Load(ThemeDir(o)));
    ASSERT_TRUE(g_Theme.WallsBelowFloor);
    LevelGrid g;
    g.at(4, 4) = 20;
    g.at(12, 8) = SpecialTopLeft;
    g.at(13, 8) = SpecialTopRight;
    g.at(12, 9) = SpecialBottomLeft;
    g.at(13, 9) = SpecialBottomRight;
    SetGrid(g);
    EXPECT_EQ(DetailAt(4, 4, 0), OriginalDetailAt(4, 4, 0));
    EXPECT_LT(DetailAt(12, 8, 0), OriginalDetailAt(12, 8, 0) * 0.5);
    EXPECT_LT(DetailAt(13, 9, 0), OriginalDetailAt(13, 9, 0) * 0.5);
    // The special stands at the corner point: its culling box is shifted too.
    ASSERT_EQ(StaticEntries.count, 2);
    const StaticEntry& sp = StaticEntries.entries[0];
    EXPECT_EQ(sp.code, SpecialTopLeft);
    EXPECT_NEAR((sp.boxMin.x + sp.boxMax.x) / 2, 12.5f * CellSize, 1e-4);
    EXPECT_NEAR((sp.boxMin.z + sp.boxMax.z) / 2, 8.5f * CellSize, 1e-4);
}

TEST_F(SceneGL, FrameShowsWallsObjectsAndCarWhereTheGridHasThem) {
    ASSERT_TRUE(Load(plain_));
    LevelGrid g;
    const std::pair<int, int> walls[] = {{2, 3}, {10, 7}, {17, 12}};
    for (auto [x, y] : walls) g.at(x, y) = 20;
    g.at(6, 10) = Objet;
    g_Game.objets[0].active = 1;
    g_Game.objets[0].cellX = 6, g_Game.objets[0].cellY = 10;
    g_Game.objets[0].posX = 6, g_Game.objets[0].posY = 10;
    g_Game.objetCount = 1;
    g.at(3, 8) = ObjetFixed;  // drawn as the object in a hole, from the grid
    g.at(16, 6) = Bomb;
    g_Game.bombs[0].active = 1;
    g_Game.bombs[0].cellX = 16, g_Game.bombs[0].cellY = 6;
    g_Game.bombs[0].posX = 16, g_Game.bombs[0].posY = 6;
    g_Game.bombCount = 1;
    g_Game.carX = 14, g_Game.carY = 4;
    g_Game.carPosX = 14, g_Game.carPosY = 4;
    SetGrid(g);
    std::vector<uint8_t> px = Frame();

    int x, y;
    for (auto [cx, cy] : walls) {
        Project((float)cx, 1.0f, (float)cy, x, y);
        EXPECT_TRUE(Near(At(px, x, y), WallColour)) << cx << "," << cy << " " << At(px, x, y);
    }
    Project(6, 0.65f, 10, x, y);
    EXPECT_TRUE(Near(At(px, x, y), ObjetColour)) << At(px, x, y);
    Project(14, 0.45f, 4, x, y);
    EXPECT_TRUE(Near(At(px, x, y), CarColour)) << At(px, x, y);
    Project(3, 0.2f, 8, x, y);
    EXPECT_TRUE(Near(At(px, x, y), ObjetColour)) << At(px, x, y);
    Project(16, 0.4f, 6, x, y);
    EXPECT_TRUE(Near(At(px, x, y), BombColour)) << At(px, x, y);
    // Empty cells show neither.
    for (auto [cx, cy] : {std::pair{5, 5}, std::pair{12, 2}}) {
        Project((float)cx, 0, (float)cy, x, y);
        Rgb c = At(px, x, y);
        EXPECT_FALSE(Near(c, WallColour, 40) || Near(c, ObjetColour, 40)) << c;
    }
    // An object moved off the list is not drawn.
    g_Game.objetCount = 0;
    px = Frame();
    Project(6, 0.65f, 10, x, y);
    EXPECT_FALSE(Near(At(px, x, y), ObjetColour, 40));
}

// The wheels are drawn from lists compiled with the first build step. They
// must show beside the body after every rebuild and theme reload, and the
// fallback that draws them (and the walls) one by one must give the same
// picture.
TEST_F(SceneGL, WheelsShowFromTheirListsAfterReloadAndLikeTheOneByOneDrawing) {
    LevelGrid g;
    g.at(4, 4) = 20;
    g_Game.carPosX = 10, g_Game.carPosY = 7;
    // Front left wheel (x -0.35..-0.15, z 0.25..0.35, top 0.2): its outer
    // part sticks out of the body on the camera's side.
    auto wheelPixel = [](const std::vector<uint8_t>& px) {
        int x, y;
        Project(10 - 0.25f, 0.2f, 7 + 0.33f, x, y);
        return At(px, x, y);
    };
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load ? "after a reload" : "first load");
        UnloadTheme();
        ASSERT_TRUE(Load(plain_));
        SetGrid(g);
        const std::vector<uint8_t> listed = Frame();
        EXPECT_TRUE(Near(wheelPixel(listed), WheelColour)) << wheelPixel(listed);
        InvalidateStaticBatch();
        const std::vector<uint8_t> oneByOne = Frame();
        EXPECT_TRUE(Near(wheelPixel(oneByOne), WheelColour)) << wheelPixel(oneByOne);
        EXPECT_EQ(listed, oneByOne);
    }
}

// The first floor pass is drawn unblended when it is opaque; a floor texture
// with alpha must still let the sky through it, with and without the mirror.
TEST_F(SceneGL, FloorTextureWithAlphaStaysBlended) {
    TestThemeOptions seeThrough;
    seeThrough.floorAlpha = 100;
    const std::string dirs[2] = {plain_, ThemeDir(seeThrough)};
    for (int reflect = 0; reflect < 2; ++reflect) {
        SCOPED_TRACE(reflect ? "reflection on" : "reflection off");
        g_Options.Reflect = reflect;
        Rgb floor[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(Load(dirs[i]));
            SetGrid(LevelGrid{});
            int x, y;
            Project(10, 0, 7, x, y);
            floor[i] = At(Frame(), x, y);
        }
        // Over the black sky the see-through floor is much darker.
        EXPECT_LT(floor[1].b * 10, floor[0].b * 7) << floor[0] << " " << floor[1];
    }
}

TEST_F(SceneGL, ReflectionChangesTheFloorAndStrengthZeroSwitchesItOff) {
    ASSERT_TRUE(Load(plain_));
    LevelGrid g;
    for (int x = 6; x < 14; ++x) g.at(x, 5) = 21;
    SetGrid(g);
    g_Game.carPosX = 2, g_Game.carPosY = 13;

    g_Options.Reflect = 0;
    std::vector<uint8_t> off = Frame();
    g_Options.Reflect = 1;
    std::vector<uint8_t> on = Frame();

    // The mirror image of the wall's front face lies under the floor in
    // front of it; seen from above-front it shows on the floor of row 6.
    int x, y;
    Project(10, -0.5f, 5.5f, x, y);
    Rgb a = At(off, x, y), b = At(on, x, y);
    EXPECT_GT(b.r, a.r + 30) << a << " -> " << b;
    Project(10, 0, 11, x, y);  // far from any wall: no reflection there
    EXPECT_TRUE(Near(At(off, x, y), At(on, x, y), 40)) << At(off, x, y) << " " << At(on, x, y);

    g_Theme.ReflectStrength = 0;
    std::vector<uint8_t> zero = Frame();
    EXPECT_EQ(zero, off);
}

// A car model without its first wheel still shows the other three: the wheel
// loop must not hang on the first wheel's material.
TEST_F(SceneGL, CarWithoutItsFirstWheelDrawsTheOtherWheels) {
    TestThemeOptions o;
    o.noFrontRightWheel = true;
    ASSERT_TRUE(Load(ThemeDir(o)));
    ASSERT_EQ(g_Theme.wheels[0], nullptr);
    ASSERT_NE(g_Theme.wheels[2], nullptr);
    SetGrid(LevelGrid{});
    g_Game.carPosX = 10, g_Game.carPosY = 7;
    const std::vector<uint8_t> px = Frame();
    int x, y;
    // Rear right wheel (x 0.15..0.35, z 0.25..0.35 around the car's centre),
    // on the camera's side of the body.
    Project(10 + 0.25f, 0.2f, 7 + 0.33f, x, y);
    EXPECT_TRUE(Near(At(px, x, y), WheelColour)) << At(px, x, y);
    // Where the missing wheel would be, the floor shows.
    Project(10 - 0.25f, 0.1f, 7 + 0.33f, x, y);
    EXPECT_FALSE(Near(At(px, x, y), WheelColour, 20)) << At(px, x, y);
}

// Camera follow: presets 1 and 2 move the board so that the car stands at the
// world origin (its floor one cell below), preset 2 also turns the board so
// that heading + 90 degrees about the downward axis lines the view up with
// the car. A wall two cells to the car's right (+x) must land where that
// move and turn put it.
TEST_F(SceneGL, FollowPresetsCentreTheCarAndTurnWithItsHeading) {
    ASSERT_TRUE(Load(plain_));
    const int carX = 4, carY = 10;
    LevelGrid g;
    g.at(carX + 2, carY) = 20;
    SetGrid(g);
    g_Game.carPosX = carX, g_Game.carPosY = carY;

    auto projectWorld = [](float x, float y, float z, int& wx, int& wy) {
        ApplyCamera(0, -60, 1.2f);
        double mv[16], pr[16], px, py, pz;
        int vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        glGetIntegerv(GL_VIEWPORT, vp);
        gluProject(x, y, z, mv, pr, vp, &px, &py, &pz);
        wx = (int)px;
        wy = (int)py;
    };
    const float k = CellSize;
    // Where the wall's centre ends up, in cells from the car, on the floor plane.
    struct Case { int preset; float heading; float wallX, wallZ; };
    const Case cases[] = {
        {1, 0, 2, 0}, {1, 90, 2, 0},  // moved only
        {2, 0, 0, 2},                 // turned by 90 degrees: right of the car is toward the viewer
        {2, 90, -2, 0},               // turned by 180 degrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << c.preset << " heading " << c.heading);
        ActivePreset = c.preset;
        g_Game.heading = c.heading;
        const std::vector<uint8_t> px = Frame();
        int x, y;
        projectWorld(0, -k + 0.3f * k, 0, x, y);  // inside the car's body
        EXPECT_TRUE(Near(At(px, x, y), CarColour)) << At(px, x, y);
        projectWorld(c.wallX * k, -k + 0.95f * k, c.wallZ * k, x, y);  // just under the wall's top
        EXPECT_TRUE(Near(At(px, x, y), WallColour)) << At(px, x, y);
    }
    // Preset 0 leaves the board where it is: the car is not at the origin.
    ActivePreset = 0;
    const std::vector<uint8_t> px = Frame();
    int x, y;
    projectWorld(0, -k + 0.3f * k, 0, x, y);
    EXPECT_FALSE(Near(At(px, x, y), CarColour, 20)) << At(px, x, y);
}

// An explosion starts at its modelled size and fully bright (t = 0), grows to
// twice its size by t = -1/3 and has faded out completely at t = -1.
TEST_F(SceneGL, ExplosionGrowsFromItsModelledSizeAndFadesOut) {
    ASSERT_TRUE(Load(plain_));
    SetGrid(LevelGrid{});
    g_Game.carPosX = 2, g_Game.carPosY = 2;
    const std::vector<uint8_t> none = Frame();
    ExplosionEntry& e = g_Game.explosions[0];
    e.active = 1;
    e.posX = 10, e.posY = 7;
    g_Game.explosionCount = 1;

    int cx, cy, sx, sy;
    Project(10, 0.5f, 7, cx, cy);         // the centre of the cell, half a cell up
    Project(10 + 0.9f, 0.5f, 7, sx, sy);  // beyond the modelled box's reach (at most 0.71 cell)
    struct Case { float t; bool centreLit, sideLit; };
    const Case cases[] = {{0, true, false}, {-1.0f / 3, true, true}, {-1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        e.progress = c.t;
        const std::vector<uint8_t> px = Frame();
        // Drawn additively in the car's yellow: red rises well above the floor's.
        auto lit = [&](int x, int y) { return At(px, x, y).r > At(none, x, y).r + 80; };
        EXPECT_EQ(lit(cx, cy), c.centreLit) << At(none, cx, cy) << " -> " << At(px, cx, cy);
        EXPECT_EQ(lit(sx, sy), c.sideLit) << At(none, sx, sy) << " -> " << At(px, sx, sy);
        if (c.t == -1) {
            EXPECT_EQ(px, none);
        }
    }
    // Full strength at t = 0: the floor plus the whole yellow, saturated.
    e.progress = 0;
    EXPECT_TRUE(Near(At(Frame(), cx, cy), Rgb{255, 255, 255}, 40)) << At(Frame(), cx, cy);
}

// Start and arrival marks from the compiled TileList (the texture switched
// back and forth along the scan), and tyre traces laid on the floor at their
// cell, as strong as their opacity.
TEST_F(SceneGL, MarksAndTyreTracesLandOnTheirCells) {
    ASSERT_TRUE(Load(plain_));
    LevelGrid g;
    g.at(4, 6) = Start;
    g.at(7, 6) = Hole;
    g.at(10, 6) = Start;
    g.at(13, 6) = ObjetFixed;  // an arrival mark under the fixed object
    g.at(5, 9) = Hole;
    SetGrid(g);
    g_Game.carPosX = 17, g_Game.carPosY = 13;
    const std::vector<uint8_t> plain = Frame();
    int x, y;
    const Rgb StartColour{255, 255, 255}, ArrivalColour{255, 0, 255};
    struct Cell { int c, r; Rgb colour; };
    for (const Cell& m : {Cell{4, 6, StartColour}, Cell{7, 6, ArrivalColour}, Cell{10, 6, StartColour},
                          Cell{5, 9, ArrivalColour}}) {
        // Off the centre, clear of the detail pattern's strongest texels.
        Project(m.c + 0.3f, 0, m.r + 0.3f, x, y);
        EXPECT_TRUE(Near(At(plain, x, y), m.colour, 12)) << m.c << "," << m.r << " " << At(plain, x, y);
    }

    AddTraceMark(0, 8, 11, 0);
    AddTraceMark(1, 12, 11, 45);
    TraceMarks.marks[1].opacity = 0.5f;
    const std::vector<uint8_t> traced = Frame();
    auto blue = [&](const std::vector<uint8_t>& px, int c, int r) {
        int wx, wy;
        Project((float)c, 0, (float)r, wx, wy);
        return (int)At(px, wx, wy).b;
    };
    // Black traces, alpha 200 / 255 at full opacity: the floor keeps about a
    // fifth of its colour there, about three fifths at half opacity.
    EXPECT_NEAR(blue(traced, 8, 11), blue(plain, 8, 11) * (1 - 200.0 / 255), 8);
    EXPECT_NEAR(blue(traced, 12, 11), blue(plain, 12, 11) * (1 - 100.0 / 255), 8);
    EXPECT_EQ(blue(traced, 10, 11), blue(plain, 10, 11));  // between them: untouched
    ClearTraceMarks();
    EXPECT_EQ(Frame(), plain);
}

// The shadow bake reads and writes exactly 256 x 256 RGBA detail pixels, so a
// detail image of another size or without alpha is refused like a missing one.
TEST_F(SceneGL, DetailImageOfTheWrongShapeIsRefused) {
    struct Case { int size, channels; };
    for (Case c : {Case{128, 4}, Case{256, 3}}) {
        SCOPED_TRACE(testing::Message() << c.size << " x " << c.size << " x " << c.channels);
        const std::string dir = ThemeDir({});
        ASSERT_TRUE(WritePng(dir + "/data/gfx/theme1/texture/detail.png", c.size, c.size, c.channels,
                             std::vector<uint8_t>((size_t)c.size * c.size * c.channels, 128)));
        ASSERT_EQ(chdir(dir.c_str()), 0);
        CountThemes();
        testing::internal::CaptureStderr();
        const int result = LoadTheme(0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(g_Theme.ThemeLoaded);
        EXPECT_TRUE(g_Theme.DetailPixels.empty());
        EXPECT_NE(err.find("Couldn't load Texture zip:data.pak,data/gfx/theme1/texture/detail.png\n"), std::string::npos)
            << err;
    }
}

// Asked for again while nothing it was made from has changed, the theme is
// kept (same lists and textures) but starts the level as a fresh load does;
// a changed theme file, the mipmap option or a new GL context load it anew.
TEST_F(SceneGL, ThemeAskedForAgainIsKeptUntilAFileOrTheMipmapOptionChanges) {
    const std::string dir = ThemeDir({});
    ASSERT_TRUE(Load(dir));
    const int wallList = g_Theme.WallPiece[5].displayList, startTex = g_Theme.start.glName;
    g_Theme.ReflectStrength = 0;                // as a test or a frame may leave them
    g_Theme.explosionMaterial->alpha = 1.7f;
    g_Theme.floorMaterial->alpha = 0.3f;
    g_Game.wheelAngle = 33;
    // A mark in the decoded detail pixels tells a kept theme from one read
    // again (list and texture names may come back the same after a free).
    const uint8_t marked = uint8_t(g_Theme.DetailPixels[7] ^ 0x5A);
    g_Theme.DetailPixels[7] = marked;

    ASSERT_EQ(LoadTheme(0), 1);
    EXPECT_EQ(g_Theme.DetailPixels[7], marked) << "kept, not read again";
    EXPECT_EQ(g_Theme.WallPiece[5].displayList, wallList);
    EXPECT_EQ(g_Theme.start.glName, startTex);
    EXPECT_TRUE(glIsList((GLuint)wallList));
    EXPECT_FLOAT_EQ(g_Theme.ReflectStrength, 0.5f);
    EXPECT_FLOAT_EQ(g_Theme.explosionMaterial->alpha, 0.5f);
    EXPECT_FLOAT_EQ(g_Theme.floorMaterial->alpha, 1.0f);
    EXPECT_EQ(g_Game.wheelAngle, 0);

    // Another shadow image under the same name: read again.
    ASSERT_TRUE(WritePng(dir + "/data/gfx/theme1/texture/shadow.png", 4, 4, 4, std::vector<uint8_t>(64, 255)));
    ASSERT_EQ(LoadTheme(0), 1);
    EXPECT_EQ(g_Theme.shadow.surface->w, 4);
    EXPECT_NE(g_Theme.DetailPixels[7], marked);
    EXPECT_FALSE(glIsList((GLuint)wallList)) << "the first load's lists are freed";

    // A texture a model names (the floor's) changes too.
    const std::string floorTex = g_Theme.FloorTexture->name;
    ASSERT_EQ(floorTex.rfind("zip:data.pak,", 0), 0u) << floorTex;
    ASSERT_TRUE(WritePng(dir + "/" + floorTex.substr(13), 2, 2, 3, std::vector<uint8_t>(12, 7)));
    ASSERT_EQ(LoadTheme(0), 1);
    EXPECT_EQ(g_Theme.FloorTexture->surface->w, 2);

    const int before = g_Options.MipMapping;
    g_Options.MipMapping = before ? 0 : 1;
    ASSERT_EQ(LoadTheme(0), 1);
    EXPECT_EQ(g_Theme.start.mipmap, g_Options.MipMapping != 0);
    g_Options.MipMapping = before;
    ASSERT_EQ(LoadTheme(0), 1);
    EXPECT_EQ(g_Theme.start.mipmap, before != 0);
}
