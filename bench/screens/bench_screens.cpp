// The head-up display's share of a game frame at 1024 x 768 on area 1
// level 1, printed as it is measured:
//   - a game frame without the HUD (board scene and swap), with it (the
//     four icons, three numbers and their labels), and with it after its
//     texts were rendered anew, which is what a frame in which a move lands
//     costs (BuildHudTexts runs once per move, never per frame);
// in interleaved rounds, medians and quartiles, with the load average before
// and after: the software renderer shares the machine with everyone's work.
// Usage: bench_screens [--rounds N] [--frames N]
#include <GL/gl.h>
#include <SDL.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/app.h"
#include "game/state/app_state.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "game/lifecycle.h"
#include "gfx/gl2d.h"
#include "gfx/gl_screen.h"
#include "scene/board_scene.h"
#include "scene/menu_scene.h"
#include "ui/hud.h"
#include "ui/ttf_font.h"

#include "../common/bench_stats.h"
#include "../common/gl_frames.h"

namespace {

using bench::Clock;
using bench::FrameMs;
using bench::LoadAverage;
using bench::Ms;
using bench::Spread;
using bench::SpreadOf;

void BoardFrame() {
    DrawBoardScene();
    SwapScreen();
}

void HudFrame() {
    DrawBoardScene();
    Begin2D();
    DrawHud();
    End2D();
    SwapScreen();
}

void MoveFrame() {
    ++g_Game.moves;
    BuildHudTexts();
    HudFrame();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15, frames = 20;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    }
    char tmpl[] = "/tmp/bench_screens_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string cmd = std::string(ZORVATH_SOURCE_DIR) + "/scripts/prepare-run-dir.sh " + ZORVATH_BINARY_DIR +
                            " " + dir + " && printf 'Width=1024\\nHeight=768\\nSpeed=10\\nDifficulty=0\\nHelp=0\\n"
                            "Sound=0\\nMusic=0\\nMipMapping=1\\nReflect=1\\nLang=en\\n' > " + dir + "/config.ini";
    if (std::system(cmd.c_str()) != 0 || chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "cannot lay out %s\n", dir.c_str());
        return 1;
    }
    setenv("ZORVATH_WINDOWED", "1", 1);
    if (!InitTrueType() || SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO) < 0 || !Startup()) return 1;

    std::printf("bench_screens: 1024 x 768, area 1 level 1, %d rounds of %d frames each\n", rounds, frames);
    std::printf("load average before: %s\n", LoadAverage().c_str());
    // The level-start message would wait for a key.
    g_GameHooks.LevelStartMessage = [] {};
    g_App.GameActive = true;
    g_App.MenuActive = false;
    FreeMenuCar();
    StartGame(0, 0);
    ReleaseTransition();

    std::vector<double> board, hud, move;
    for (int r = 0; r < rounds; ++r) {
        board.push_back(FrameMs(frames, BoardFrame));
        hud.push_back(FrameMs(frames, HudFrame));
        move.push_back(FrameMs(frames, MoveFrame));
        std::printf("  round %2d: board %.2f ms, with HUD %.2f ms, move frame %.2f ms\n", r + 1, board.back(),
                    hud.back(), move.back());
        std::fflush(stdout);
    }
    const Spread b = SpreadOf(board), h = SpreadOf(hud), m = SpreadOf(move);
    std::printf("board frame      median %.2f ms (q1 %.2f, q3 %.2f)\n", b.median, b.q1, b.q3);
    std::printf("with the HUD     median %.2f ms (q1 %.2f, q3 %.2f), %.2fx the board frame\n", h.median, h.q1, h.q3,
                h.median / b.median);
    std::printf("move frame       median %.2f ms (q1 %.2f, q3 %.2f), %.2fx the HUD frame\n", m.median, m.q1, m.q3,
                m.median / h.median);
    std::printf("load average after: %s\n", LoadAverage().c_str());
    g_GameHooks.HighScoreScreen = [] {};  // it would wait for a key
    EndGame();
    Shutdown();
    SDL_Quit();
    TTF_Quit();
    std::string rm = "rm -rf " + dir;
    if (std::system(rm.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", dir.c_str());
    return 0;
}
