// Figures for the board scene, printed as they are measured:
//   - a frame of the busiest shipped level at 1024 x 768, with and without
//     the reflection pass, against an empty clear-and-swap frame;
//   - a level start (UnloadTheme, LoadTheme, SetUpLevel with both steps of
//     BuildBoardScene) from data.pak.
// With "--shots DIR AREA:LEVEL:PRESET..." it instead draws those levels
// (area and level counted from 1, camera preset 0..2) and writes
// DIR/level_A_L_pP.png for each, to judge the art and layout by eye.
// Runs in the build directory next to data.pak. While data.pak holds no
// theme yet, the plain test theme is written as loose files into a scratch
// directory next to a link to data.pak, and the output says so.
#include <GL/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "../../tests/scene/test_theme.h"
#include "core/state/app_state.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "game/lifecycle.h"
#include "gfx/gl_screen.h"
#include "res/options.h"
#include "res/resource.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/theme.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool ArchiveHasTheme() {
    SDL_RWops* rw = OpenResourceStream("zip:data.pak,data/gfx/theme1/theme.ini");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

// Static drawables plus moving things: what a frame has to draw.
int Busyness(const LevelGrid& g) {
    int n = 0;
    for (CellCode c : g.cells)
        if (IsWallCode(c) || c == ObjetFixed || c == SpecialTopLeft || c == Objet || c == ObjetOn || c == Bomb) ++n;
    return n;
}

template <class F>
double TimePerCall(int calls, F f) {
    f();  // warm-up
    auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) f();
    return Ms(Clock::now() - t0) / calls;
}

}  // namespace

// Draws the level as set up from one camera preset and writes the window.
bool Shot(const std::string& dir, int area, int level, int preset) {
    if (!LoadAreaLevelFile(area)) return false;
    g_Game.area = area;
    g_Game.level = level;
    CurrentTheme = 0;
    if (!LoadTheme(0) || !SetUpLevel()) return false;
    SelectCameraPreset(preset);
    g_Game.MorphClock = 20;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance);
    DrawBoardScene();
    glFinish();
    SDL_Surface* img = ReadScreenRect(0, 0, g_Screen.width, g_Screen.height);
    if (!img) return false;
    std::vector<uint8_t> px((size_t)img->w * img->h * 3);
    for (int y = 0; y < img->h; ++y)
        std::memcpy(&px[(size_t)y * img->w * 3], (const uint8_t*)img->pixels + (size_t)y * img->pitch, (size_t)img->w * 3);
    char name[256];
    std::snprintf(name, sizeof name, "/level_%d_%d_p%d.png", area + 1, level + 1, preset);
    bool ok = WritePng(dir + name, img->w, img->h, 3, px);
    SDL_FreeSurface(img);
    std::printf("%s%s\n", dir.c_str(), name);
    return ok;
}

int main(int argc, char** argv) {
    std::string shotDir = argc >= 3 && std::string(argv[1]) == "--shots" ? argv[2] : "";
    if (!shotDir.empty() && shotDir[0] != '/') {
        char* cwd = getcwd(nullptr, 0);
        shotDir = std::string(cwd) + "/" + shotDir;
        std::free(cwd);
    }
    setenv("ZORVATH_WINDOWED", "1", 1);
    if (chdir(ZORVATH_BINARY_DIR) != 0) {
        std::fprintf(stderr, "bench_scene: cannot enter %s\n", ZORVATH_BINARY_DIR);
        return 1;
    }
    const bool realTheme = ArchiveHasTheme();
    if (!realTheme) {
        std::string dir = MakeTempDir();
        if (dir.empty() || !WriteTestTheme(dir) ||
            symlink((std::string(ZORVATH_BINARY_DIR) + "/data.pak").c_str(), (dir + "/data.pak").c_str()) != 0 ||
            chdir(dir.c_str()) != 0) {
            std::fprintf(stderr, "bench_scene: cannot prepare the test theme\n");
            return 1;
        }
    }
    std::printf("theme: %s\n", realTheme ? "theme 1 from data.pak" : "plain test theme (data.pak has no theme yet)");

    if (!InitSceneView(1024, 768)) {
        std::fprintf(stderr, "bench_scene: cannot open 1024x768\n");
        return 1;
    }
    CreateBoardSceneLists();
    InstallSceneHooks();
    g_GameHooks.EndProgram = [](int status) {
        std::fprintf(stderr, "bench_scene: level start failed\n");
        std::exit(1);
    };
    g_Options.Speed = 10;
    if (CountThemes() != 1 || ThemeCount < 1) {
        std::fprintf(stderr, "bench_scene: no theme\n");
        return 1;
    }

    if (!shotDir.empty()) {
        for (int i = 3; i < argc; ++i) {
            int a = 0, l = 0, p = 0;
            if (std::sscanf(argv[i], "%d:%d:%d", &a, &l, &p) != 3 || a < 1 || a > AreaCount || l < 1 ||
                l > LevelsPerArea || p < 0 || p > 2 || !Shot(shotDir, a - 1, l - 1, p)) {
                std::fprintf(stderr, "bench_scene: cannot shoot %s\n", argv[i]);
                return 1;
            }
        }
        return 0;
    }

    // The busiest level of both areas.
    int bestArea = 0, bestLevel = 0, best = -1;
    for (int area = 0; area < AreaCount; ++area) {
        if (!LoadAreaLevelFile(area)) continue;
        for (int level = 0; level < LevelsPerArea; ++level) {
            int b = Busyness(g_LevelSet.grids[level]);
            if (b > best) best = b, bestArea = area, bestLevel = level;
        }
    }
    if (best < 0 || !LoadAreaLevelFile(bestArea)) {
        std::fprintf(stderr, "bench_scene: no level file\n");
        return 1;
    }
    g_Game.area = bestArea;
    g_Game.level = bestLevel;
    std::printf("level: area %d level %d (%d walls, pieces and objects)\n", bestArea + 1, bestLevel + 1, best);
    std::fflush(stdout);

    // Level start.
    auto levelStart = [] {
        UnloadTheme();
        CurrentTheme = 0;
        if (!LoadTheme(0) || !SetUpLevel()) {
            std::fprintf(stderr, "bench_scene: level start failed\n");
            std::exit(1);
        }
    };
    double start = TimePerCall(20, levelStart);
    std::printf("level start (unload, load theme, set up, build, bake): %.2f ms  (target <= 100 ms)\n", start);
    std::printf("  statics %d, objects %d, bombs %d\n", StaticEntries.count, g_Game.objetCount, g_Game.bombCount);
    std::fflush(stdout);

    const int frames = 200;
    double empty = TimePerCall(frames, [] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SwapScreen();
    });
    std::printf("empty clear-and-swap frame: %.3f ms\n", empty);
    std::fflush(stdout);

    SelectCameraPreset(0);
    auto sceneFrame = [] {
        g_Game.MorphClock += 1;
        FadeTraceMarks(1);
        ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance);
        DrawBoardScene();
        SwapScreen();
    };
    g_Options.Reflect = 0;
    double plain = TimePerCall(frames, sceneFrame);
    std::printf("scene frame without reflection: %.3f ms  (%.2f x empty)\n", plain, plain / empty);
    std::fflush(stdout);
    g_Options.Reflect = 1;
    double mirrored = TimePerCall(frames, sceneFrame);
    std::printf("scene frame with reflection (ReflectStrength %.2f): %.3f ms  (%.2f x empty, target <= 3)\n",
                g_Theme.ReflectStrength, mirrored, mirrored / empty);

    UnloadTheme();
    DeleteBoardSceneLists();
    CloseScreen();
    return 0;
}
