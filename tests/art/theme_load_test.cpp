// Theme 1 through the game's own loader, from the archive of this build,
// under a real OpenGL context; then one level of the game built and drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <GL/gl.h>

#include "game/state/app_state.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "gfx/gl_screen.h"
#include "res/options.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/theme.h"

TEST(ThemeLoad, ThemeOneLoadsFromTheArchiveAndDrawsALevel) {
    ASSERT_EQ(chdir(ZORVATH_BINARY_DIR), 0);
    setenv("ZORVATH_WINDOWED", "1", 1);
    ASSERT_EQ(InitSceneView(320, 240), 1);
    CreateBoardSceneLists();
    EXPECT_EQ(CountThemes(), 1);
    EXPECT_EQ(ThemeCount, 1);
    ASSERT_EQ(LoadTheme(0), 1);

    EXPECT_FALSE(g_Theme.WallsBelowFloor);
    EXPECT_EQ(g_Theme.DetailPixels.size(), size_t(256 * 256 * 4));
    EXPECT_NE(g_Theme.FloorTexture, nullptr);
    EXPECT_NE(g_Theme.explosionMaterial, nullptr);
    // Morph pairs the loader accepted (same mesh counts) are linked.
    EXPECT_NE(g_Theme.CarMorph.morphTarget, nullptr);
    EXPECT_NE(g_Theme.ObjetMorphs[3].morphTarget, nullptr);
    EXPECT_NE(g_Theme.ObjetOnMorphs[3].morphTarget, nullptr);
    // Four wheels, hidden on the body, centred one on each corner of the car.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(g_Theme.wheels[i], nullptr) << i;
        EXPECT_FALSE(g_Theme.wheels[i]->visible);
        EXPECT_GT(std::fabs(g_Theme.WheelCentres[i].x), 0.1f * CellSize);
        EXPECT_GT(std::fabs(g_Theme.WheelCentres[i].z), 0.1f * CellSize);
    }
    // Scaled objects come out in cells of CellSize: a wall piece spans one cell.
    Vector3f lo, hi;
    g_Theme.WallPiece[3].ComputeBounds(lo, hi);
    EXPECT_NEAR(hi.x - lo.x, CellSize, 0.01f * CellSize);

    // A real level, built, baked and drawn with the mirror pass on.
    ASSERT_TRUE(LoadAreaLevelFile(0));
    g_Game = GameState{};
    ASSERT_TRUE(SetUpLevelFrom(g_Game, g_LevelSet.grids[0], false));
    BuildBoardScene();
    BakeShadows();
    g_Options.Reflect = 1;
    // The scene never clears the colour buffer: the background alone must
    // cover every pixel the board leaves, from the three presets and from the
    // far ends of the mouse camera (pitch -10 .. -90, distance up to 2).
    const struct {
        int preset;
        CameraView view;
    } views[] = {{0, DefaultCameraPreset(0)}, {1, DefaultCameraPreset(1)}, {2, DefaultCameraPreset(2)},
                 {0, {45, -10, 2}},           {0, {0, -90, 2}},           {2, {180, -10, 0.1f}}};
    std::vector<uint8_t> px(320 * 240 * 3);
    for (const auto& v : views) {
        SCOPED_TRACE(::testing::Message() << "preset " << v.preset << " pitch " << v.view.pitch);
        ActivePreset = v.preset;
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ApplyCamera(v.view.yaw, v.view.pitch, v.view.distance);
        DrawBoardScene();
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        int uncovered = 0;
        for (size_t i = 0; i < px.size(); i += 3) uncovered += px[i] == 255 && px[i + 1] == 0 && px[i + 2] == 255;
        EXPECT_EQ(uncovered, 0);
    }
    ActivePreset = 0;
    glClearColor(0, 0, 0, 1);
    EXPECT_TRUE(CheckGLError());

    UnloadTheme();
    EXPECT_FALSE(g_Theme.ThemeLoaded);
    DeleteBoardSceneLists();
    CloseScreen();
}
