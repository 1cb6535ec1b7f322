// Theme 1 through the game's own loader, from the archive of this build,
// under a real OpenGL context; then one level of the game built and drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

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
    ApplyCamera(0, -60, 1.2f);
    DrawBoardScene();
    EXPECT_TRUE(CheckGLError());

    UnloadTheme();
    EXPECT_FALSE(g_Theme.ThemeLoaded);
    DeleteBoardSceneLists();
    CloseScreen();
}
