// The board drawn with its fragment-saving shortcuts must look like the
// plain passes: shipped theme and levels from data.pak, three camera
// presets, with and without the mirror image, compared pixel by pixel.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/hooks.h"
#include "game/level.h"
#include "game/lifecycle.h"
#include "game/state/app_state.h"
#include "gfx/gl_screen.h"
#include "res/options.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/floor_fold.h"
#include "scene/theme.h"
#include "test_theme.h"

namespace {

constexpr int W = 1024, H = 768;

struct Diff {
    int worst = 0;      // largest difference of one channel
    long visible = 0;   // pixels with a channel off by more than VisibleStep
    long clumped = 0;   // visible ones whose 2 x 2 block is visible throughout
    long long sum = 0;  // of the largest channel difference of every pixel
};
// Rounding differs between one blend of a folded alpha and two blends, and
// between a texel fetched on one unit or another: a level or two. More than
// this on a pixel is a change someone could see.
constexpr int VisibleStep = 6;
// Where a solid's foot meets the floor, or a mirrored one's, the two depths
// are equal up to rounding, and the order of the passes decides a tie there
// now and then. Such pixels are isolated or lie along a foot line, one pixel
// wide (a few dozen at most at this size); a pass that is wrong changes
// whole surfaces, and even a missing trace mark or shadow is a patch of
// hundreds of pixels, with 2 x 2 blocks throughout.
constexpr long ScatteredPixels = W * H / 10000;

Diff Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Diff d;
    std::vector<uint8_t> off(size_t(W) * H, 0);
    for (size_t i = 0; i < a.size(); i += 3) {
        int m = 0;
        for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(int(a[i + c]) - int(b[i + c])));
        d.worst = std::max(d.worst, m);
        if (m > VisibleStep) ++d.visible, off[i / 3] = 1;
        d.sum += m;
    }
    for (int y = 0; y + 1 < H; ++y)
        for (int x = 0; x + 1 < W; ++x) {
            const size_t i = size_t(y) * W + x;
            if (off[i] && off[i + 1] && off[i + W] && off[i + W + 1]) ++d.clumped;
        }
    return d;
}

class ShortcutPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("ZORVATH_WINDOWED", "1", 1);
        ASSERT_EQ(chdir(ZORVATH_BINARY_DIR), 0);
        ASSERT_EQ(InitSceneView(W, H), 1);
        CreateBoardSceneLists();
        InstallSceneHooks();
        g_GameHooks.EndProgram = [](int) { std::abort(); };
        g_Options.Speed = 10;
        ASSERT_EQ(CountThemes(), 1);
        ASSERT_GE(ThemeCount, 1) << "data.pak holds no theme";
    }
    static void TearDownTestSuite() {
        g_BoardShortcuts = BoardShortcuts{};
        UnloadTheme();
        DeleteBoardSceneLists();
        CloseScreen();
    }

    static void StartLevel(int area, int level) {
        ASSERT_TRUE(LoadAreaLevelFile(area));
        g_Game.area = area;
        g_Game.level = level;
        CurrentTheme = 0;
        ASSERT_EQ(LoadTheme(0), 1);
        ASSERT_TRUE(SetUpLevel());
        g_Game.MorphClock = 20;
        g_App.ScenePhase = 33;
    }

    // One frame over a cleared screen.
    static std::vector<uint8_t> Frame(int preset, bool reflect, BoardShortcuts shortcuts) {
        g_BoardShortcuts = shortcuts;
        g_Options.Reflect = reflect ? 1 : 0;
        SelectCameraPreset(preset);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance);
        DrawBoardScene();
        glFinish();
        std::vector<uint8_t> px(size_t(W) * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        g_BoardShortcuts = BoardShortcuts{};
        return px;
    }
};

const BoardShortcuts Plain{false, false, false, false, false};
const BoardShortcuts SkyOnly{true, false, false, false, false};
const BoardShortcuts SingleTexture{true, true, true, false, false};  // as without three texture units
const BoardShortcuts Folded{true, true, false, true, false};
const BoardShortcuts FloorFirst{true, true, true, true, false};
const BoardShortcuts All{true, true, true, true, true};

// Things in motion on the busiest board: the car turning between two cells
// over fading tyre traces, an object tipped over its edge, a bomb's blast
// grown past its model (the lower half of both below the floor plane, which
// the floor hides), so that the flat marks, the shadows and the explosion
// meet the solids as in a game.
void SetThingsInMotion() {
    g_Game.carPosX += 0.4f;
    g_Game.heading += 35;
    const int c = int(g_Game.carPosX), r = int(g_Game.carPosY);
    AddTraceMark(0, c, r, 90);
    AddTraceMark(1, c - 1, r, 45);
    AddTraceMark(0, c + 1, r, 0);
    FadeTraceMarks(30);
    ASSERT_GT(g_Game.objetCount, 0);
    const float a = 0.45f;  // radians
    float* m = g_Game.objets[0].matrix;
    m[0] = std::cos(a), m[1] = std::sin(a), m[4] = -std::sin(a), m[5] = std::cos(a);
    ASSERT_LT(g_Game.explosionCount, MaxExplosions);
    ExplosionEntry& x = g_Game.explosions[g_Game.explosionCount++];
    x.active = 1;
    x.posX = g_Game.objets[0].posX + 1;
    x.posY = g_Game.objets[0].posY;
    x.progress = -0.3f;
}

// Area 2 level 9 is the busiest shipped board; area 1 level 8 and area 2
// level 10 are the other screenshot levels. Each from all three presets.
TEST_F(ShortcutPixels, ShortcutsKeepThePictureOfEveryPreset) {
    struct Case {
        int area, level;
        bool inMotion;
    } levels[] = {{1, 8, false}, {0, 7, false}, {1, 9, false}, {1, 8, true}};
    ASSERT_TRUE(FoldSupported()) << "the renderer under test offers three texture units";
    for (const Case& c : levels) {
        StartLevel(c.area, c.level);
        if (c.inMotion) {
            ASSERT_NO_FATAL_FAILURE(SetThingsInMotion());
        }
        for (int preset = 0; preset < 3; ++preset) {
            for (bool reflect : {false, true}) {
                const std::vector<uint8_t> plain = Frame(preset, reflect, Plain);
                for (const BoardShortcuts& s : {SkyOnly, SingleTexture, Folded, FloorFirst, All}) {
                    const Diff d = Compare(plain, Frame(preset, reflect, s));
                    SCOPED_TRACE(::testing::Message() << "area " << c.area + 1 << " level " << c.level + 1
                                                      << (c.inMotion ? " in motion" : "") << " preset "
                                                      << preset << (reflect ? " with" : " without")
                                                      << " reflection, fold " << s.foldedFloor
                                                      << ", once per pixel " << s.floorOncePerPixel
                                                      << ", multitexture " << s.multitexture
                                                      << ", solids first " << s.solidsFirst);
                    // Without the mirror image, with the floor drawn first
                    // and nothing cutting through it, no depth ties arise:
                    // the same picture exactly.
                    if (reflect || s.solidsFirst || c.inMotion)
                        EXPECT_LE(d.visible, ScatteredPixels) << "worst channel difference " << d.worst;
                    else
                        EXPECT_EQ(d.visible, 0) << "worst channel difference " << d.worst;
                    EXPECT_EQ(d.clumped, 0) << d.visible << " pixels differ visibly";
                    // Rounding moves the floor by about a level: on average
                    // over the frame, under one.
                    EXPECT_LT(double(d.sum) / (W * H), 1.0);
                }
            }
        }
    }
}

}  // namespace
