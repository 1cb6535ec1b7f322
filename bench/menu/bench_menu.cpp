// Figures for the menu scene at 1024 x 768, printed as they are measured:
//   - a menu frame with the car scene and the emblem (DrawMenuScene with the
//     main pages shown, the pointer, the swap), the same frame drawn with the
//     plain passes (the floor shortcuts of menu_floor.h off), and a frame of
//     the other pages' turning background, each against an empty
//     clear-and-swap frame timed in the same interleaved rounds;
//   - LoadMenuScene + LoadMenuCar from data.pak, and the reload after the
//     video mode was reopened (ReloadMenuScene + ReloadMenuCar).
// Medians and quartiles over the rounds; "--rounds N" and "--frames N" (per
// kind and round) trade run time against steadiness. The load average of
// the machine is printed before and after: the renderer shares its cores
// with everyone else's work, so read the ratio with it.
// Runs in the build directory next to data.pak, under
// scripts/with-display.sh (Xvfb + llvmpipe).
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "game/state/app_state.h"
#include "gfx/gl_screen.h"
#include "res/options.h"
#include "scene/board_scene.h"
#include "scene/menu_scene.h"

#include "../common/bench_stats.h"
#include "../common/gl_frames.h"

namespace {

using bench::Clock;
using bench::LoadAverage;
using bench::Ms;
using bench::Spread;
using bench::SpreadOf;

void Progress(int done, int total) {
    std::printf((done + 1) % 10 == 0 || done + 1 == total ? "%d" : ".", done + 1);
    std::fflush(stdout);
}

// The main loop's own clock steps, so the scene moves as in the game.
void StepScene() {
    g_App.ScenePhase += 0.05f;
    g_App.MenuTime += 1;
    g_App.MenuSwing = std::cos(g_App.ScenePhase * 3.14159265f * 0.15625f) * 40;
}

double EmptyFrames(int n) { return bench::FrameMs(n, bench::EmptyFrame); }

double MenuFrames(int n, bool carScene, bool plain = false) {
    g_MenuScene.shortcuts = plain ? MenuShortcuts{false, false, false, false, false} : MenuShortcuts{};
    const double ms = bench::FrameMs(n, [carScene] {
        g_App.MainPagesShown = carScene;
        DrawMenuScene(carScene);
        DrawPointer(600, 400, 16);
        SwapScreen();
        StepScene();
    });
    g_MenuScene.shortcuts = MenuShortcuts{};
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 31, frames = 15;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
    }
    setenv("ZORVATH_WINDOWED", "1", 1);
    std::printf("bench_menu: load average before: %s\n", LoadAverage().c_str());
    if (InitSceneView(1024, 768) != 1) return 1;
    g_Options.MipMapping = 1;

    auto t0 = Clock::now();
    if (LoadMenuScene() != 1 || LoadMenuCar() != 1) return 1;
    std::printf("bench_menu: LoadMenuScene + LoadMenuCar: %.1f ms\n", Ms(Clock::now() - t0));
    ApplyCamera(0, 0, 1.5f);
    MenuLightsOn();

    // Warm-up: the renderer compiles its shaders on first use.
    EmptyFrames(5);
    MenuFrames(5, true);
    MenuFrames(5, false);
    MenuFrames(5, true, true);

    std::vector<double> empty, car, plain, background, carRatio, plainRatio, backgroundRatio;
    std::printf("bench_menu: %d rounds of %d frames per kind: ", rounds, frames);
    for (int r = 0; r < rounds; ++r) {
        const double e = EmptyFrames(frames);
        const double c = MenuFrames(frames, true);
        const double b = MenuFrames(frames, false);
        const double p = MenuFrames(frames, true, true);
        empty.push_back(e);
        car.push_back(c);
        plain.push_back(p);
        plainRatio.push_back(p / e);
        background.push_back(b);
        carRatio.push_back(c / e);
        backgroundRatio.push_back(b / e);
        Progress(r, rounds);
    }
    std::printf("\n");
    const Spread se = SpreadOf(empty), sc = SpreadOf(car), sb = SpreadOf(background);
    const Spread rc = SpreadOf(carRatio), rb = SpreadOf(backgroundRatio);
    const Spread sp = SpreadOf(plain), rp = SpreadOf(plainRatio);
    std::printf("bench_menu: empty clear-and-swap frame: %.2f ms (quartiles %.2f .. %.2f)\n", se.median, se.q1, se.q3);
    std::printf("bench_menu: car scene + emblem + pointer: %.2f ms (%.2f .. %.2f), ratio %.2f x (%.2f .. %.2f)\n",
                sc.median, sc.q1, sc.q3, rc.median, rc.q1, rc.q3);
    std::printf("bench_menu: the same, plain floor passes: %.2f ms (%.2f .. %.2f), ratio %.2f x (%.2f .. %.2f)\n",
                sp.median, sp.q1, sp.q3, rp.median, rp.q1, rp.q3);
    std::printf("bench_menu: background + pointer:         %.2f ms (%.2f .. %.2f), ratio %.2f x (%.2f .. %.2f)\n",
                sb.median, sb.q1, sb.q3, rb.median, rb.q1, rb.q3);

    std::vector<double> reloads;
    for (int i = 0; i < 5; ++i) {
        const int w = i % 2 ? 1024 : 800, h = i % 2 ? 768 : 600;
        t0 = Clock::now();
        if (ReopenSceneView(w, h) != 1) return 1;
        const double reopen = Ms(Clock::now() - t0);
        t0 = Clock::now();
        ReloadMenuScene();
        ReloadMenuCar();
        reloads.push_back(Ms(Clock::now() - t0));
        std::printf("bench_menu: to %d x %d: mode reopened in %.1f ms, menu scene reloaded in %.1f ms\n", w, h, reopen,
                    reloads.back());
    }
    std::printf("bench_menu: load average after: %s\n", LoadAverage().c_str());
    FreeMenuCar();
    FreeMenuScene();
    CloseScreen();
    return 0;
}
