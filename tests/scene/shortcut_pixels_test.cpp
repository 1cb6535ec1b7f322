// The board drawn with its fragment-saving shortcuts must look like the
// plain passes: shipped theme and levels from data.pak, three camera
// presets, with and without the mirror image, compared pixel by pixel.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
#include "scene/board_scene.h"
#include "scene/floor_fold.h"
#include "scene/theme.h"
#include "test_theme.h"

namespace {

constexpr int W = 1024, H = 768;

struct Diff {
    int worst = 0;     // largest difference of one channel
    long visible = 0;  // pixels with a channel off by more than VisibleStep
    long long sum = 0;  // of the largest channel difference of every pixel
};
// Rounding differs between one blend of a folded alpha and two blends, and
// between a texel fetched on one unit or another: a level or two. More than
// this on a pixel is a change someone could see.
constexpr int VisibleStep = 6;
// With the mirror image the floor now leaves its depth, where the walls used
// to be drawn over a floor without depth: a wall's foot, standing on that
// very plane, loses a tie with it here and there. Isolated pixels like these
// (a few dozen at most at this size) are not a visible change; a pass that
// is wrong changes whole surfaces, thousands of pixels.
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

const BoardShortcuts Plain{false, false, false, false};
const BoardShortcuts SkyOnly{true, false, false, false};
const BoardShortcuts SingleTexture{true, true, true, false};  // as without three texture units
const BoardShortcuts Folded{true, true, false, true};
const BoardShortcuts All{true, true, true, true};

// Area 2 level 9 is the busiest shipped board; area 1 level 8 and area 2
// level 10 are the other screenshot levels. Each from all three presets.
TEST_F(ShortcutPixels, ShortcutsKeepThePictureOfEveryPreset) {
    struct Case {
        int area, level;
    } levels[] = {{1, 8}, {0, 7}, {1, 9}};
    ASSERT_TRUE(FoldSupported()) << "the renderer under test offers three texture units";
    for (const Case& c : levels) {
        StartLevel(c.area, c.level);
        for (int preset = 0; preset < 3; ++preset) {
            for (bool reflect : {false, true}) {
                const std::vector<uint8_t> plain = Frame(preset, reflect, Plain);
                for (const BoardShortcuts& s : {SkyOnly, SingleTexture, Folded, All}) {
                    const Diff d = Compare(plain, Frame(preset, reflect, s));
                    SCOPED_TRACE(::testing::Message() << "area " << c.area + 1 << " level " << c.level + 1 << " preset "
                                                      << preset << (reflect ? " with" : " without")
                                                      << " reflection, fold " << s.foldedFloor
                                                      << ", once per pixel " << s.floorOncePerPixel
                                                      << ", multitexture " << s.multitexture);
                    if (reflect)
                        EXPECT_LE(d.visible, ScatteredPixels) << "worst channel difference " << d.worst;
                    else
                        EXPECT_EQ(d.visible, 0) << "worst channel difference " << d.worst;
                    // Rounding moves the floor by about a level: on average
                    // over the frame, under one.
                    EXPECT_LT(double(d.sum) / (W * H), 1.0);
                }
            }
        }
    }
}

}  // namespace
