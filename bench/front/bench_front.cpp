// Front-end figures at 1024 x 768, printed as they are measured:
//   - start-up to the first menu frame on screen (the program's own start-up
//     and one pass of its loop, each run in a fresh process: start-up
//     cannot be repeated inside one);
//   - a menu frame (car scene with emblem, main page, footer, pointer,
//     swap) against an empty clear-and-swap frame, in interleaved rounds,
//     and the same frame with the menu floor's plain passes;
//   - a change of resolution (800 x 600 and back), without the one-second
//     pause that precedes it in the game.
// Medians and quartiles; the load average before and after, since the
// renderer shares the machine's cores with everyone else's work.
// Usage: bench_front [--rounds N] [--frames N] [--starts N]
#include <GL/gl.h>
#include <SDL.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/app.h"
#include "game/state/app_state.h"
#include "gfx/gl_screen.h"
#include "res/options.h"
#include "scene/board_scene.h"
#include "scene/menu_scene.h"
#include "ui/menu_actions.h"
#include "ui/menu_pages.h"
#include "ui/ttf_font.h"

#include "../common/bench_stats.h"
#include "../common/gl_frames.h"

namespace {

using bench::Clock;
using bench::EmptyFrame;
using bench::FrameMs;
using bench::LoadAverage;
using bench::Ms;
using bench::Spread;
using bench::SpreadOf;

// A working directory like the one scripts/prepare-run-dir.sh lays out.
std::string MakeRunDir() {
    char tmpl[] = "/tmp/bench_front_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string cmd = std::string(ZORVATH_SOURCE_DIR) + "/scripts/prepare-run-dir.sh " + ZORVATH_BINARY_DIR +
                            " " + dir + " && printf 'Width=1024\\nHeight=768\\nSpeed=10\\nDifficulty=0\\nHelp=1\\n"
                            "Sound=0\\nMusic=0\\nMipMapping=1\\nReflect=1\\nLang=en\\n' > " + dir + "/config.ini";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "cannot lay out %s\n", dir.c_str());
        std::exit(1);
    }
    return dir;
}


// A key released at once, as a player skips the intro: the intro is a fixed
// seven seconds of animation, which says nothing about the start-up's cost.
// SDL's timer thread pushes the release until the event queue (which comes
// with the video mode) takes it.
Uint32 ReleaseAKey(Uint32 interval, void*) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&e);
    return interval;
}

bool StartProgram() {
    if (!InitTrueType()) return false;
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO) < 0) return false;
    SDL_EnableUNICODE(1);
    SDL_TimerID skip = SDL_AddTimer(5, ReleaseAKey, nullptr);
    const bool started = Startup();
    SDL_RemoveTimer(skip);
    return started;
}

// One process: start-up (the intro skipped by a key) and the first menu
// frame, in milliseconds on stdout.
int StartupChild() {
    const auto t0 = Clock::now();
    if (!StartProgram()) return 1;
    setenv("ZORVATH_FRAMES", "1", 1);
    MainLoop();  // one frame: scene, page, footer, fade, swap
    glFinish();
    const double ms = Ms(Clock::now() - t0);
    Shutdown();
    SDL_Quit();
    TTF_Quit();
    std::printf("startup_ms=%.2f\n", ms);
    return 0;
}

void MenuFrame() {
    g_App.MainPagesShown = true;
    DrawMenuScreen();
    g_App.MainPagesShown = false;
    DrawPointer(400, 300, 16);
    SwapScreen();
    g_App.ScenePhase += 0.05f;
    g_App.MenuTime += 1;
    g_App.MenuSwing = std::cos(g_App.ScenePhase * 3.14159265f * 0.15625f) * 40;
}

// The menu frame as drawn without the floor shortcuts.
void PlainMenuFrame() {
    g_MenuScene.shortcuts = MenuShortcuts{false, false, false, false, false};
    MenuFrame();
    g_MenuScene.shortcuts = MenuShortcuts{};
}

// The scene alone, to tell what the page and the footer add.
void SceneFrame() {
    g_App.MainPagesShown = true;
    DrawMenuScene(true);
    g_App.MainPagesShown = false;
    SwapScreen();
    g_App.ScenePhase += 0.05f;
    g_App.MenuTime += 1;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15, frames = 20, starts = 7;
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--starts") && i + 1 < argc) starts = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--startup-child")) child = true;
    }
    if (child) return StartupChild();

    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
    const std::string dir = MakeRunDir();
    if (chdir(dir.c_str()) != 0) return 1;
    setenv("ZORVATH_WINDOWED", "1", 1);
    std::printf("bench_front: 1024x768, load average %s\n", LoadAverage().c_str());

    // Start-up, each in its own process.
    std::vector<double> startMs;
    std::printf("start-up to first menu frame: ");
    for (int i = 0; i < starts; ++i) {
        const std::string cmd = std::string("'") + self + "' --startup-child";
        FILE* p = popen(cmd.c_str(), "r");
        double ms = -1;
        if (p) {
            char line[512];
            while (std::fgets(line, sizeof line, p))
                if (std::sscanf(line, "startup_ms=%lf", &ms) == 1) break;
            pclose(p);
        }
        if (ms < 0) {
            std::printf("\nstart-up failed in run %d\n", i + 1);
            return 1;
        }
        startMs.push_back(ms);
        std::printf("%.0f ", ms);
        std::fflush(stdout);
    }
    const Spread s = SpreadOf(startMs);
    std::printf("\n  median %.1f ms (q1 %.1f, q3 %.1f) over %d starts; target at most 500 ms\n", s.median, s.q1, s.q3,
                starts);

    if (!StartProgram()) return 1;
    SetCurrentMenu(MainPage);
    ApplyCamera(0, 0, 1.5f);
    MenuLightsOn();
    for (int i = 0; i < 10; ++i) MenuFrame();  // warm-up

    std::vector<double> menu, empty, scene, ratio, sceneRatio, plainRatio;
    std::printf("menu frame vs empty frame, %d rounds of %d frames each: ", rounds, frames);
    for (int r = 0; r < rounds; ++r) {
        const double e = FrameMs(frames, EmptyFrame);
        const double m = FrameMs(frames, MenuFrame);
        const double c = FrameMs(frames, SceneFrame);
        plainRatio.push_back(FrameMs(frames, PlainMenuFrame) / e);
        scene.push_back(c);
        sceneRatio.push_back(c / e);
        empty.push_back(e);
        menu.push_back(m);
        ratio.push_back(m / e);
        std::printf(r % 5 == 4 ? "%d" : ".", r + 1);
        std::fflush(stdout);
    }
    const Spread sm = SpreadOf(menu), se = SpreadOf(empty), sr = SpreadOf(ratio);
    std::printf("\n  menu frame %.3f ms (q1 %.3f, q3 %.3f), empty frame %.3f ms (q1 %.3f, q3 %.3f)\n", sm.median, sm.q1,
                sm.q3, se.median, se.q1, se.q3);
    std::printf("  ratio %.2f (q1 %.2f, q3 %.2f); target at most 2.5\n", sr.median, sr.q1, sr.q3);
    const Spread sc0 = SpreadOf(scene), scr = SpreadOf(sceneRatio);
    std::printf("  of which the 3D scene alone: %.3f ms, ratio %.2f (q1 %.2f, q3 %.2f)\n", sc0.median, scr.median,
                scr.q1, scr.q3);
    const Spread spr = SpreadOf(plainRatio);
    std::printf("  the menu frame with the plain floor passes: ratio %.2f (q1 %.2f, q3 %.2f)\n", spr.median, spr.q1,
                spr.q3);

    std::vector<double> change;
    std::printf("change of resolution (1024x768 -> 800x600 -> 1024x768): ");
    for (int r = 0; r < 5; ++r) {
        for (int size : {800, 1024}) {
            const auto t0 = Clock::now();
            if (!ChangeResolution(size, size == 800 ? 600 : 768)) {
                std::printf("\nchange to %d failed\n", size);
                return 1;
            }
            MenuFrame();
            glFinish();
            change.push_back(Ms(Clock::now() - t0));
        }
        std::printf(".");
        std::fflush(stdout);
    }
    const Spread sc = SpreadOf(change);
    std::printf("\n  median %.1f ms (q1 %.1f, q3 %.1f, worst %.1f) with the first frame after it; target at most 300 ms\n",
                sc.median, sc.q1, sc.q3, *std::max_element(change.begin(), change.end()));
    std::printf("load average after: %s\n", LoadAverage().c_str());
    Shutdown();
    SDL_Quit();
    TTF_Quit();
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
