// The menu scene drawn with its fragment-saving shortcuts must look like the
// plain passes (floor, haze and car shadow as three quads, the car over
// them): this build's data.pak at 1024 x 768, several moments of the scroll,
// the morph and the swing, compared pixel by pixel.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/state/app_state.h"
#include "gfx/gl_screen.h"
#include "res/options.h"
#include "scene/board_scene.h"
#include "scene/menu_floor.h"
#include "scene/menu_scene.h"
#include "../scene/test_theme.h"

namespace {

constexpr int W = 1024, H = 768;

struct Diff {
    int worst = 0;      // largest difference of one channel
    long visible = 0;   // pixels with a channel off by more than VisibleStep
    long long sum = 0;  // of the largest channel difference of every pixel
};
// One blend in the texture units instead of two in the frame buffer rounds
// differently, a level or two; the haze from the cells' corners is a straight
// line between them where the filtered texture bends a little, up to about
// three. More than this on a pixel could be seen.
constexpr int VisibleStep = 6;
// Where the car stands on the floor, its depth and the floor's tie: the car
// drawn first may keep or lose a pixel there that it lost or kept before.
// Isolated pixels like these are no visible change; a wrong pass changes
// whole surfaces, thousands of pixels.
constexpr long ScatteredPixels = W * H / 10000;

Diff Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Diff d;
    for (size_t i = 0; i < a.size(); i += 3) {
        int m = 0;
        for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(int(a[i + c]) - int(b[i + c])));
        d.worst = std::max(d.worst, m);
        if (m > VisibleStep) ++d.visible;
        d.sum += m;
    }
    return d;
}

class MenuPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("ZORVATH_WINDOWED", "1", 1);
        ASSERT_EQ(chdir(ZORVATH_BINARY_DIR), 0);
        ASSERT_EQ(InitSceneView(W, H), 1);
        g_Options.MipMapping = 1;
        ASSERT_EQ(LoadMenuScene(), 1);
        ASSERT_EQ(LoadMenuCar(), 1);
    }
    static void TearDownTestSuite() {
        g_MenuScene.shortcuts = MenuShortcuts{};
        FreeMenuCar();
        FreeMenuScene();
        CloseScreen();
    }

    static std::vector<uint8_t> Frame(const MenuShortcuts& cut, bool carScene, float time, float swing) {
        g_MenuScene.shortcuts = cut;
        ApplyCamera(0, 0, 1.5f);
        MenuLightsOn();
        g_App.MainPagesShown = carScene;
        g_App.MenuTime = time;
        g_App.MenuSwing = swing;
        g_App.ScenePhase = swing;
        DrawMenuScene(carScene);
        DrawPointer(600, 400, 16);
        glFinish();
        std::vector<uint8_t> px(size_t(W) * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        g_MenuScene.shortcuts = MenuShortcuts{};
        return px;
    }
};

const MenuShortcuts Plain{false, false, false, false, false};
const MenuShortcuts ClipOnly{true, false, false, true, false};
const MenuShortcuts FoldOnly{false, true, false, true, false};
const MenuShortcuts FloorLastUnfolded{true, false, true, true, false};
const MenuShortcuts VertexHazeOnly{false, false, false, true, true};
const MenuShortcuts FoldedTextureHaze{true, true, true, true, false};
const MenuShortcuts OneUnit{true, true, true, false, true};  // as on a context without multitexturing
const MenuShortcuts All{};

struct Moment {
    float time, swing;
};
// The start, the turn of the swing at both sides, and the floor scroll and
// the morphs near the end of their 128-unit period.
const Moment Moments[] = {{0, 40}, {37, -40}, {90.5f, 12}, {127.5f, -25}};

TEST_F(MenuPixels, ShortcutsKeepThePictureOfTheCarScene) {
    ASSERT_GE(MenuFloorUnits(), 3) << "the renderer under test offers three texture units";
    ASSERT_TRUE(MenuFloorHazeByVertex()) << "the shipped haze has one colour and the renderer can combine";
    for (bool car : {true, false}) {
        if (!car) FreeMenuCar();  // the bare floor, between a game's start and the menu's return
        for (const Moment& m : Moments) {
            const std::vector<uint8_t> plain = Frame(Plain, true, m.time, m.swing);
            for (const MenuShortcuts& cut : {ClipOnly, FoldOnly, FloorLastUnfolded, VertexHazeOnly, FoldedTextureHaze, OneUnit, All}) {
                const Diff d = Compare(plain, Frame(cut, true, m.time, m.swing));
                SCOPED_TRACE(::testing::Message()
                             << (car ? "car" : "no car") << ", time " << m.time << ", swing " << m.swing << ", clip "
                             << cut.clipFloor << ", fold " << cut.foldFloor << ", floor last " << cut.floorLast
                             << ", multitexture " << cut.multitexture << ", haze by vertex " << cut.hazeByVertex << ": worst channel difference " << d.worst);
                EXPECT_LE(d.visible, ScatteredPixels);
                EXPECT_LT(double(d.sum) / (W * H), 0.5);
            }
        }
    }
    ASSERT_EQ(LoadMenuCar(), 1);
}

// The other pages' background does not use the floor: the shortcuts leave it
// exactly as it was.
TEST_F(MenuPixels, BackgroundPagesAreUntouched) {
    for (const Moment& m : Moments) {
        const Diff d = Compare(Frame(Plain, false, m.time, m.swing), Frame(All, false, m.time, m.swing));
        EXPECT_EQ(d.worst, 0) << "scene phase " << m.swing;
    }
}

// A haze whose opaque ring is not of one colour (here a gradient from red to
// green) shows that ring on the floor, unlike the cleared frame: nothing of
// the floor may be left out then, and the corners cannot carry it.
TEST_F(MenuPixels, HazeOfManyColoursIsDrawnWhereItIsOpaque) {
    char tmpl[] = "/tmp/zorvath_menu_haze_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    ASSERT_EQ(std::system(("cp " ZORVATH_BINARY_DIR "/data.pak " + dir + "/ && mkdir -p " + dir + "/data/gfx/3d").c_str()),
              0);
    constexpr int N = 256;
    std::vector<uint8_t> rgba(size_t(N) * N * 4);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float r = std::hypot((x + 0.5f) / N - 0.5f, (y + 0.5f) / N - 0.5f);
            uint8_t* p = &rgba[(size_t(y) * N + x) * 4];
            p[0] = uint8_t(255 - x);
            p[1] = uint8_t(x);
            p[2] = 64;
            p[3] = r < 0.16f ? 0 : r > 0.4f ? 255 : uint8_t((r - 0.16f) / 0.24f * 255);
        }
    ASSERT_TRUE(WritePng(dir + "/data/gfx/3d/solmenushadow.png", N, N, 4, rgba));

    FreeMenuCar();
    FreeMenuScene();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const bool loaded = LoadMenuScene() == 1 && LoadMenuCar() == 1;
    if (loaded) {
        EXPECT_FALSE(MenuFloorHazeByVertex());
        const Moment m = Moments[1];
        const Diff d = Compare(Frame(Plain, true, m.time, m.swing), Frame(All, true, m.time, m.swing));
        EXPECT_LE(d.visible, ScatteredPixels) << "worst channel difference " << d.worst;
    }
    FreeMenuCar();
    FreeMenuScene();
    ASSERT_EQ(chdir(ZORVATH_BINARY_DIR), 0);
    std::system(("rm -rf " + dir).c_str());
    ASSERT_TRUE(loaded);
    ASSERT_EQ(LoadMenuScene(), 1);
    ASSERT_EQ(LoadMenuCar(), 1);
}

// The clipping must have something to leave out with the shipped haze, or
// the test above compares nothing new: a clear middle round the car's
// shadow, an opaque ring short of the floor's edges.
TEST_F(MenuPixels, ShippedHazeIsClearInTheMiddleAndOpaqueOutside) {
    const HazeRadii& h = g_MenuScene.haze;
    EXPECT_GT(h.clear, 0.5f * std::sqrt(2.0f));
    EXPECT_LT(h.clear, h.opaque);
    EXPECT_LT(h.opaque, 4.0f);
}

// Where the haze, linearly filtered, is wholly transparent and wholly
// opaque: a ring between two radii, a stray texel, a texel near the border
// that would wrap, and images that are all one or the other.
TEST(MeasureHaze, BoundsEveryTexelThatIsNeitherClearNorOpaque) {
    constexpr int N = 64;
    constexpr float Texel = 8.0f / N;  // in floor units: the texture spans 8
    struct Hole {
        int x, y;
        unsigned char a;
    };
    auto image = [](float inner, float outer, Hole hole) {
        std::vector<unsigned char> a(size_t(N) * N);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const float r = std::hypot((x + 0.5f) / N - 0.5f, (y + 0.5f) / N - 0.5f);
                a[size_t(y) * N + x] = r < inner ? 0 : r < outer ? 128 : 255;
            }
        if (hole.x >= 0) a[size_t(hole.y) * N + hole.x] = hole.a;
        return a;
    };
    const float stray = std::hypot(40.5f / N - 0.5f, 12.5f / N - 0.5f) * 8;  // of the texel (40, 12)
    const float nearStray = std::hypot(33.5f / N - 0.5f, 31.5f / N - 0.5f) * 8;  // of the texel (33, 31)
    struct Case {
        const char* what;
        float inner, outer;
        Hole hole;
        float clearFrom, clearTo, opaqueFrom, opaqueTo;
    } cases[] = {
        {"ring", 0.1f, 0.25f, {-1, -1, 0}, 0.1f * 8 - 2 * Texel, 0.1f * 8, 0.25f * 8, 0.25f * 8 + 2 * Texel},
        {"stray half-transparent texel outside", 0.1f, 0.25f, {40, 12, 254}, 0.6f, 0.8f, stray, stray + 2 * Texel},
        {"stray texel in the middle", 0.1f, 0.25f, {33, 31, 1}, 0, nearStray, 1.9f, 2.2f},
        {"not opaque near the border", 0.1f, 0.25f, {1, 30, 200}, 0.6f, 0.8f, 8, 8},
        {"all opaque", 0, 0, {-1, -1, 0}, 0, 0, 0, 2 * Texel},
        {"all transparent", 1, 1, {-1, -1, 0}, 3.5f, 4, 8, 8},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> a = image(c.inner, c.outer, c.hole);
        const HazeRadii r = MeasureHaze(a.data(), N, N, 4);
        SCOPED_TRACE(c.what);
        EXPECT_GE(r.clear, c.clearFrom);
        EXPECT_LE(r.clear, c.clearTo);
        EXPECT_GE(r.opaque, c.opaqueFrom);
        EXPECT_LE(r.opaque, c.opaqueTo);
    }
}

// The corners' haze must be what the texture unit samples there: at texel
// centres the texel itself, halfway between two their mean, and across the
// border the other side's texels (the texture repeats).
TEST(SampleHazeAlpha, FiltersLinearlyAndRepeats) {
    const unsigned char a[2 * 2] = {0, 255,  // row t = 0
                                    51, 102};
    struct Case {
        float s, t, expected;
    } cases[] = {
        {0.25f, 0.25f, 0}, {0.75f, 0.25f, 1}, {0.25f, 0.75f, 0.2f}, {0.75f, 0.75f, 0.4f},
        {0.5f, 0.25f, 0.5f}, {0.5f, 0.5f, (0 + 1 + 0.2f + 0.4f) / 4},
        {0.0f, 0.25f, 0.5f},   // between the last texel of the row and the first
        {1.25f, -0.75f, 0},    // a whole repeat away
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SampleHazeAlpha(a, 2, 2, c.s, c.t), c.expected, 1e-5f) << "at " << c.s << ", " << c.t;
}

}  // namespace
