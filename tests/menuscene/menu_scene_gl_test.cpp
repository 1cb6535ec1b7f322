// The menu scene from this build's data.pak under a real OpenGL context
// (Xvfb + llvmpipe): what it loads, what it draws, the pointer, a reload
// after the video mode was reopened, and the load failures' messages.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "game/state/app_state.h"
#include "gfx/gl_screen.h"
#include "gfx/material.h"
#include "res/options.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/menu_scene.h"
#include "scene/theme.h"

namespace {

constexpr int W = 640, H = 480;

struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // RGB, bottom row first as OpenGL reads it
    const uint8_t* At(int x, int yFromTop) const { return &px[(size_t(h - 1 - yFromTop) * w + x) * 3]; }
};

Frame Grab(int w, int h) {
    glFinish();
    Frame f;
    f.w = w;
    f.h = h;
    f.px.resize(size_t(w) * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, f.px.data());
    return f;
}

bool Differs(const uint8_t* a, const uint8_t* b, int tolerance = 2) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return true;
    return false;
}

// Box (in pixels from the top left) of the pixels where two frames differ.
struct DiffBox {
    int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
DiffBox Compare(const Frame& a, const Frame& b, int tolerance = 2) {
    DiffBox d;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (Differs(a.At(x, y), b.At(x, y), tolerance)) {
                ++d.count;
                d.x0 = std::min(d.x0, x), d.y0 = std::min(d.y0, y);
                d.x1 = std::max(d.x1, x), d.y1 = std::max(d.y1, y);
            }
    return d;
}

// Pixels that are not the frame's clear colour.
int Drawn(const Frame& f) {
    const uint8_t clear[3] = {uint8_t(g_MenuScene.clearColour[0] * 255 + 0.5f),
                              uint8_t(g_MenuScene.clearColour[1] * 255 + 0.5f),
                              uint8_t(g_MenuScene.clearColour[2] * 255 + 0.5f)};
    int n = 0;
    for (size_t i = 0; i < f.px.size(); i += 3) n += Differs(&f.px[i], clear, 3);
    return n;
}

class MenuSceneGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("ZORVATH_WINDOWED", "1", 1);
        ASSERT_EQ(chdir(ZORVATH_BINARY_DIR), 0);
        ASSERT_EQ(InitSceneView(W, H), 1);
    }
    static void TearDownTestSuite() {
        FreeMenuCar();
        FreeMenuScene();
        CloseScreen();
    }
    void SetUp() override {
        ASSERT_EQ(chdir(ZORVATH_BINARY_DIR), 0);
        g_Options.MipMapping = 1;
        ASSERT_EQ(LoadMenuScene(), 1);
        ASSERT_EQ(LoadMenuCar(), 1);
        ApplyCamera(0, 0, 1.5f);
        MenuLightsOn();
    }
    void TearDown() override {
        FreeMenuCar();
        FreeMenuScene();
    }

    static Frame Draw(bool carScene, bool emblem, float time, float swingOrPhase, int w = W, int h = H) {
        g_App.MainPagesShown = carScene;
        g_App.MenuTime = time;
        g_App.MenuSwing = carScene ? swingOrPhase : 0;
        g_App.ScenePhase = carScene ? 0 : swingOrPhase;
        DrawMenuScene(emblem);
        return Grab(w, h);
    }
};

TEST_F(MenuSceneGL, LoadSetsTheSceneConstantsAndFindsTheCarsWheels) {
    const MenuScene& s = g_MenuScene;
    EXPECT_FLOAT_EQ(CellSize, 0.05f);
    EXPECT_FLOAT_EQ(BoardOffset.x, -0.475f);
    EXPECT_FLOAT_EQ(BoardOffset.z, -0.35f);
    EXPECT_TRUE(g_App.MainPagesShown);
    EXPECT_FALSE(g_Theme.ThemeLoaded);
    // The board's four list names exist, distinct.
    const int lists[4] = {FloorList, TileList, BorderList, DetailList};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(lists[i], -1);
        for (int j = 0; j < i; ++j) EXPECT_NE(lists[i], lists[j]);
    }
    // The loader's own mipmap switch is back to the option after loading.
    EXPECT_TRUE(MipmapNewTextures);
    EXPECT_NE(s.pointer.glName, -1);
    EXPECT_NE(s.background.displayList, -1);
    EXPECT_NE(s.MenuCarMorph.morphTarget, nullptr);
    EXPECT_NE(s.LogoMorph.morphTarget, nullptr);
    ASSERT_NE(s.wheelMaterial, nullptr);
    // One wheel per corner, hidden in the body: front ones at -x, right ones at -z.
    const float sx[4] = {-1, -1, 1, 1}, sz[4] = {-1, 1, -1, 1};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(s.wheels[i], nullptr) << i;
        EXPECT_FALSE(s.wheels[i]->visible) << i;
        EXPECT_GT(s.MenuWheelCentres[i].x * sx[i], 0.15f) << i;
        EXPECT_GT(s.MenuWheelCentres[i].z * sz[i], 0.15f) << i;
        EXPECT_GT(s.MenuWheelCentres[i].y, 0.05f) << i;
    }
    // The emblem and its target fill a cube of side 0.4 round the origin.
    Vector3f lo, hi;
    g_MenuScene.logo.ComputeBounds(lo, hi);
    for (float v : {lo.x, lo.y, lo.z}) EXPECT_NEAR(v, -0.2f, 1e-3f);
    for (float v : {hi.x, hi.y, hi.z}) EXPECT_NEAR(v, 0.2f, 1e-3f);
    g_MenuScene.logoMorphTarget.ComputeBounds(lo, hi);
    EXPECT_NEAR(lo.x, -0.2f, 0.05f);
    EXPECT_NEAR(hi.y, 0.2f, 0.08f);
}

TEST_F(MenuSceneGL, CarSceneDrawsTheCarAndTheEmblemOnlyWhenAsked) {
    const Frame with = Draw(true, true, 40, 10);
    const Frame without = Draw(true, false, 40, 10);
    EXPECT_GT(Drawn(without), W * H / 3) << "floor and car cover a good part of the view";
    // The emblem floats up and to the right of the view's centre, nowhere else.
    const DiffBox d = Compare(with, without);
    EXPECT_GT(d.count, 2000);
    EXPECT_GE(d.x0, W / 2);
    EXPECT_LE(d.y1, H / 2);
    // The swing turns the car (and the floor under it).
    const Frame swung = Draw(true, false, 40, -30);
    EXPECT_GT(Compare(swung, without).count, 5000);
}

TEST_F(MenuSceneGL, OtherPagesShowOnlyTheTurningBackground) {
    const Frame a = Draw(false, false, 40, 30);
    EXPECT_EQ(Drawn(a), W * H) << "the background fills the whole view";
    // No car: the same frame once the menu car is gone.
    FreeMenuCar();
    const Frame noCar = Draw(false, false, 40, 30);
    EXPECT_EQ(Compare(a, noCar, 0).count, 0);
    // It turns with the scene phase.
    const Frame turned = Draw(false, false, 40, 60);
    EXPECT_GT(Compare(a, turned).count, W * H / 4);
}

TEST_F(MenuSceneGL, MenuTimeWrapsBeforeTheCarSceneUsesIt) {
    // 128.5 is taken back to 0.5: the floor and the morphs are where they
    // were at 0.5 (only the wheels, 4 degrees a unit, are not).
    Draw(true, false, 128.5f, 0);
    EXPECT_FLOAT_EQ(g_App.MenuTime, 0.5f);
    Draw(true, false, 100, 0);
    EXPECT_FLOAT_EQ(g_App.MenuTime, 100);
    // The background path leaves the clock alone.
    Draw(false, false, 200, 0);
    EXPECT_FLOAT_EQ(g_App.MenuTime, 200);
    // Over the floor's lower part, away from car and wheels, a wrapped time
    // draws what the time it wrapped to draws.
    const Frame early = Draw(true, false, 0.5f, 0);
    const Frame wrapped = Draw(true, false, 128.5f, 0);
    const Frame later = Draw(true, false, 64.5f, 0);
    int same = 0, moved = 0;
    for (int x = W / 2; x < W; x += 4) {
        same += !Differs(early.At(x, H - 8), wrapped.At(x, H - 8), 3);
        moved += Differs(early.At(x, H - 8), later.At(x, H - 8), 3);
    }
    EXPECT_EQ(same, W / 8);
    EXPECT_GT(moved, W / 32) << "the floor slides between 0.5 and 64.5";
}

TEST_F(MenuSceneGL, PointerCoversItsThirtyTwoPixelSquareOnly) {
    struct Case {
        int x, y;
    } cases[] = {{0, 0}, {200, 120}, {W - 32, H - 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pointer at " << c.x << "," << c.y);
        const Frame bare = Draw(false, false, 0, 0);
        DrawPointer(c.x, c.y, 16);
        const Frame with = Grab(W, H);
        const DiffBox d = Compare(bare, with, 0);
        EXPECT_GT(d.count, 60);
        EXPECT_GE(d.x0, c.x);
        EXPECT_GE(d.y0, c.y);
        EXPECT_LE(d.x1, c.x + 31);
        EXPECT_LE(d.y1, c.y + 31);
        // The arrow's tip is on the corner pixel itself.
        EXPECT_TRUE(Differs(bare.At(c.x, c.y), with.At(c.x, c.y), 0));
    }
    // The pointer leaves the scene's state behind it.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(CheckGLError());
}

TEST_F(MenuSceneGL, ReloadAfterAResolutionChangeDrawsAsAFreshLoad) {
    ASSERT_EQ(ReopenSceneView(800, 600), 1);
    ReloadMenuScene();
    ReloadMenuCar();
    ApplyCamera(0, 0, 1.5f);
    MenuLightsOn();
    const Frame carReloaded = Draw(true, true, 30, 12, 800, 600);
    const Frame bgReloaded = Draw(false, false, 30, 45, 800, 600);
    EXPECT_TRUE(CheckGLError());
    const int lists[4] = {FloorList, TileList, BorderList, DetailList};
    for (int l : lists) EXPECT_NE(l, -1);

    FreeMenuCar();
    FreeMenuScene();
    ASSERT_EQ(LoadMenuScene(), 1);
    ASSERT_EQ(LoadMenuCar(), 1);
    const Frame carFresh = Draw(true, true, 30, 12, 800, 600);
    const Frame bgFresh = Draw(false, false, 30, 45, 800, 600);
    EXPECT_EQ(Compare(carReloaded, carFresh, 1).count, 0);
    EXPECT_EQ(Compare(bgReloaded, bgFresh, 1).count, 0);
    EXPECT_GT(Drawn(carFresh), 800 * 600 / 3);

    ASSERT_EQ(ReopenSceneView(W, H), 1);
    ReloadMenuScene();
    ReloadMenuCar();
}

// --- load failures ----------------------------------------------------------------
// A loose file beside data.pak takes precedence over the archive member, so a
// broken copy of one file in a scratch directory makes exactly that load fail.

class MenuSceneFailures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("ZORVATH_WINDOWED", "1", 1);
        ASSERT_EQ(chdir(ZORVATH_BINARY_DIR), 0);
        ASSERT_EQ(InitSceneView(320, 240), 1);
    }
    static void TearDownTestSuite() {
        if (chdir(ZORVATH_BINARY_DIR) != 0) ADD_FAILURE();
        CloseScreen();
    }
};

std::string ScratchWithBrokenFile(const std::string& member) {
    char tmpl[] = "/tmp/zorvath_menu_XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) return "";
    const std::string d = dir;
    if (std::system(("cp " ZORVATH_BINARY_DIR "/data.pak " + d + "/ && mkdir -p " + d + "/data/gfx/3d").c_str()) != 0)
        return "";
    std::ofstream(d + "/" + member) << "not a model, not a picture";
    return d;
}

TEST_F(MenuSceneFailures, EachFailedLoadNamesTheFileThatFailed) {
    struct Case {
        const char* member;
        bool car;  // fails in LoadMenuCar rather than LoadMenuScene
        const char* message;
    } cases[] = {
        {"data/gfx/3d/fondmenu.3do", false, "Couldn't load 3D Objet fondmenu.3do"},
        {"data/gfx/3d/solmenu.png", false, "Couldn't load Texture zip:data.pak,data/gfx/3d/solmenu.png\n"},
        {"data/gfx/3d/solmenushadow.png", false, "Couldn't load Texture zip:data.pak,data/gfx/3d/solmenushadow.png\n"},
        {"data/gfx/3d/shadowcar.png", false, "Couldn't load Texture zip:data.pak,data/gfx/3d/shadowcar.png\n"},
        {"data/gfx/3d/carmenu.3do", true, "Couldn't load 3D Objet carmenu.3do"},
        {"data/gfx/3d/carmenumorph.3do", true, "Couldn't load 3D Objet carmenumorph.3do"},
        {"data/gfx/3d/logo.3do", true, "Couldn't load 3D Object data/gfx/3d/logo.3do\n"},
        {"data/gfx/3d/logomorph.3do", true, "Couldn't load 3D Object data/gfx/3d/logomorph.3do\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const std::string dir = ScratchWithBrokenFile(c.member);
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
        ::testing::internal::CaptureStderr();
        const int scene = LoadMenuScene();
        const int car = scene ? LoadMenuCar() : 0;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(scene, c.car ? 1 : 0);
        EXPECT_EQ(car, 0);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        if (c.car) {
            EXPECT_EQ(err.find("title.3do"), std::string::npos) << err;
        }
        // What was loaded before the failure is released without harm.
        FreeMenuCar();
        FreeMenuScene();
        EXPECT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
    }
    // A missing pointer does not stop the scene.
    const std::string dir = ScratchWithBrokenFile("data/gfx/2d/pointeur.png.unused");
    ASSERT_EQ(std::system(("mkdir -p " + dir + "/data/gfx/2d && echo broken > " + dir + "/data/gfx/2d/pointeur.png")
                              .c_str()),
              0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_EQ(LoadMenuScene(), 1);
    EXPECT_EQ(g_MenuScene.pointer.glName, -1);
    DrawPointer(0, 0, 16);  // draws nothing, and does not fail
    EXPECT_TRUE(CheckGLError());
    FreeMenuScene();
    EXPECT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
