// Figures for the board scene, printed as they are measured:
//   - a frame of the busiest shipped level at 1024 x 768, with and without
//     the reflection pass, against an empty clear-and-swap frame, and two
//     reference frames (one flat and one floor-textured quad over the
//     screen) that show the least any board frame can cost;
//   - a level start (UnloadTheme, LoadTheme, SetUpLevel with both steps of
//     BuildBoardScene) from data.pak.
// Frames are timed in interleaved rounds and reported by medians and
// quartiles; "--rounds N", "--frames N" (per kind and round) and
// "--starts N" (level starts) trade run time against steadiness.
// With "--shots DIR AREA:LEVEL:PRESET[:REFLECT]..." it instead draws those
// levels (area and level counted from 1, camera preset 0..2, reflection 0 or
// 1) and writes DIR/level_A_L_pP[_r].png for each, to judge the art and
// layout by eye.
// Runs in the build directory next to data.pak. While data.pak holds no
// theme yet, the plain test theme is written as loose files into a scratch
// directory next to a link to data.pak, and the output says so.
#include <GL/gl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>
#include <string>

#include "../../tests/scene/test_theme.h"
#include "game/state/app_state.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "game/lifecycle.h"
#include "gfx/gl_screen.h"
#include "res/options.h"
#include "res/archive_cache.h"
#include "res/resource.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/floor_fold.h"
#include "scene/theme.h"

#include "../common/bench_stats.h"

namespace {

using bench::Clock;
using bench::Ms;
using bench::Spread;
using bench::SpreadOf;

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

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Milliseconds per call over `calls` calls in a row; `cpu`, when given,
// receives the processor time of all the process's threads per call (the
// renderer's worker threads included), which machine load moves far less.
template <class F>
double TimeCalls(int calls, F f, double* cpu = nullptr) {
    const double c0 = ProcessCpuMs();
    auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) f();
    const double wall = Ms(Clock::now() - t0) / calls;
    if (cpu) *cpu = (ProcessCpuMs() - c0) / calls;
    return wall;
}


// One dot per step, a count every ten.
void Progress(int done, int total) {
    if ((done + 1) % 10 == 0 || done + 1 == total)
        std::printf("%d", done + 1);
    else
        std::printf(".");
    std::fflush(stdout);
}

struct Options {
    int rounds = 21;  // odd, so the median is one round's figure
    int frames = 10;
    int starts = 21;
    int mipmap = 1;  // as the shipped config.ini has it
};

// "--rounds N", "--frames N", "--starts N", "--mipmap 0|1"; false on
// anything else.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        int* field = a == "--rounds"   ? &o.rounds
                     : a == "--frames" ? &o.frames
                     : a == "--starts" ? &o.starts
                     : a == "--mipmap" ? &o.mipmap
                                       : nullptr;
        if (!field || i + 1 >= argc) return false;
        *field = std::atoi(argv[i + 1]);
        if (*field < (field == &o.mipmap ? 0 : 1) || (field == &o.mipmap && *field > 1)) return false;
    }
    return true;
}

// The machine's load, the cores it has and the cores this run may use.
struct Machine {
    double load1 = -1, load5 = -1, load15 = -1;
    int cores = 0, usable = 0;
};

Machine ReadMachine() {
    Machine m;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &m.load1, &m.load5, &m.load15) != 3) m.load1 = -1;
        std::fclose(f);
    }
    m.cores = int(sysconf(_SC_NPROCESSORS_ONLN));
    cpu_set_t set;
    CPU_ZERO(&set);
    m.usable = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : m.cores;
    return m;
}

// Every figure is only as good as the machine was quiet: the load is
// printed with it, and a warning when more than half the cores were busy.
void PrintMachine(const char* when) {
    const Machine m = ReadMachine();
    std::printf("%s: load average %.2f %.2f %.2f, %d cores, this run on %d%s\n", when, m.load1, m.load5, m.load15,
                m.cores, m.usable, m.usable < m.cores ? " (pinned)" : "");
    if (m.load1 > m.cores / 2.0)
        std::printf("WARNING: load %.2f exceeds half of the %d cores: the figures below are from a busy machine\n",
                    m.load1, m.cores);
    std::fflush(stdout);
}

}  // namespace

// Draws the level as set up from one camera preset and writes the window.
bool Shot(const std::string& dir, int area, int level, int preset, bool reflect) {
    if (!LoadAreaLevelFile(area)) return false;
    g_Game.area = area;
    g_Game.level = level;
    CurrentTheme = 0;
    if (!LoadTheme(0) || !SetUpLevel()) return false;
    SelectCameraPreset(preset);
    g_Options.Reflect = reflect ? 1 : 0;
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
    std::snprintf(name, sizeof name, "/level_%d_%d_p%d%s.png", area + 1, level + 1, preset, reflect ? "_r" : "");
    bool ok = WritePng(dir + name, img->w, img->h, 3, px);
    SDL_FreeSurface(img);
    std::printf("%s%s\n", dir.c_str(), name);
    return ok;
}

int main(int argc, char** argv) {
    std::string shotDir = argc >= 3 && std::string(argv[1]) == "--shots" ? argv[2] : "";
    Options opt;
    if (shotDir.empty() && !ParseOptions(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: bench_scene [--rounds N] [--frames N] [--starts N]\n"
                     "       bench_scene --shots DIR AREA:LEVEL:PRESET[:REFLECT]...\n");
        return 1;
    }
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
    g_Options.MipMapping = opt.mipmap;
    if (CountThemes() != 1 || ThemeCount < 1) {
        std::fprintf(stderr, "bench_scene: no theme\n");
        return 1;
    }

    if (!shotDir.empty()) {
        for (int i = 3; i < argc; ++i) {
            int a = 0, l = 0, p = 0, r = 0;
            if (std::sscanf(argv[i], "%d:%d:%d:%d", &a, &l, &p, &r) < 3 || a < 1 || a > AreaCount || l < 1 ||
                l > LevelsPerArea || p < 0 || p > 2 || !Shot(shotDir, a - 1, l - 1, p, r != 0)) {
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

    PrintMachine("before");
    std::printf("options: MipMapping %d, Speed %d; multitexture fold %s\n", g_Options.MipMapping, g_Options.Speed,
                FoldSupported() ? "available" : "not available");

    // Level starts. Cold: from the menu, the theme read from scratch. Again:
    // the same level set up once more with the theme asked for again (a
    // loaded game). Next: the following level of the area, as after a win.
    auto failed = [] {
        std::fprintf(stderr, "bench_scene: level start failed\n");
        std::exit(1);
    };
    auto cold = [&] {
        UnloadTheme();
        CurrentTheme = 0;
        if (!LoadTheme(0) || !SetUpLevel()) failed();
    };
    auto again = [&] {
        CurrentTheme = 0;
        if (!LoadTheme(0) || !SetUpLevel()) failed();
    };
    const int busiestLevel = g_Game.level;
    auto next = [&] {
        g_Game.level = (g_Game.level + 1) % LevelsPerArea;
        CurrentTheme = 0;
        if (!LoadTheme(0) || !SetUpLevel()) failed();
    };
    auto setUpOnly = [&] {
        if (!SetUpLevel()) failed();
    };
    cold();  // warm-up
    struct StartKind {
        const char* name;
        std::function<void()> run;
        std::vector<double> ms;
    } kinds[] = {{"cold (unload, load theme, set up, build, bake)", cold, {}},
                 {"same level again (load theme, set up)", again, {}},
                 {"next level (load theme, set up)", next, {}},
                 {"set up, build and bake alone", setUpOnly, {}}};
    std::printf("level starts, %d rounds of each kind in turn: ", opt.starts);
    for (int i = 0; i < opt.starts; ++i) {
        for (StartKind& k : kinds) {
            if (&k == &kinds[2]) g_Game.level = busiestLevel;  // the next level after the busiest
            k.ms.push_back(TimeCalls(1, k.run));
            g_Game.level = busiestLevel;
        }
        Progress(i, opt.starts);
    }
    std::printf("\n");
    again();
    const long readsBefore = ArchiveDirectoryReads();
    for (int i = 0; i < 3; ++i) cold();
    std::printf("  archive directory reads in three cold starts: %ld\n", ArchiveDirectoryReads() - readsBefore);
    for (const StartKind& k : kinds) {
        const Spread st = SpreadOf(k.ms);
        std::printf("  %-48s median %6.2f ms, quartiles %6.2f .. %6.2f, best %6.2f%s\n", k.name, st.median, st.q1,
                    st.q3, st.best, &k == &kinds[1] || &k == &kinds[2] ? "  (target <= 25 ms)" : "");
    }
    std::printf("  statics %d, objects %d, bombs %d\n", StaticEntries.count, g_Game.objetCount, g_Game.bombCount);
    std::fflush(stdout);

    // The kinds of frame are measured in interleaved rounds, each round
    // timing a block of frames of every kind in a rotating order, so that a
    // change of machine load during the run weighs on all of them alike.
    // Each round also gives its own ratios to its own empty block; the
    // median of those ratios is the figure least moved by load that drifts
    // between rounds. The scene is timed with the plain passes, with the sky
    // behind the board alone, and with every shortcut (what the game draws),
    // each without and with the mirror image.
    SelectCameraPreset(0);
    auto emptyFrame = [] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SwapScreen();
    };
    auto sceneFrame = [] {
        g_Game.MorphClock += 1;
        FadeTraceMarks(1);
        ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance);
        DrawBoardScene();
        SwapScreen();
    };
    // Two reference frames show what any picture of the board must pay at
    // the least: one quad over the whole screen, flat, and with the floor's
    // own texture and filtering. The floor covers most of the screen from
    // every preset, so a board frame cannot cost less than the textured one.
    auto coverQuad = [](bool textured) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_STENCIL_TEST);
        for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_PLANE0 + i);
        glEnable(GL_DEPTH_TEST);
        if (textured && g_Theme.FloorTexture && g_Theme.FloorTexture->glName > 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, GLuint(g_Theme.FloorTexture->glName));
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        glColor3f(0.6f, 0.6f, 0.6f);
        glBegin(GL_QUADS);  // as many repeats across as the board has cells
        glTexCoord2f(0, 0), glVertex3f(-1, -1, 0.5f);
        glTexCoord2f(20, 0), glVertex3f(1, -1, 0.5f);
        glTexCoord2f(20, 15), glVertex3f(1, 1, 0.5f);
        glTexCoord2f(0, 15), glVertex3f(-1, 1, 0.5f);
        glEnd();
        glPopAttrib();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    };
    auto flatFrame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        coverQuad(false);
        SwapScreen();
    };
    auto texturedFrame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        coverQuad(true);
        SwapScreen();
    };
    struct FrameKind {
        const char* name;
        BoardShortcuts shortcuts;
        int reflect;  // -1: the empty frame, -2 and -3: the reference quads
    };
    const FrameKind frameKinds[] = {{"empty clear-and-swap", {}, -1},
                                    {"plain passes, no reflection", {false, false, false, false, false}, 0},
                                    {"sky behind, no reflection", {true, false, false, false, false}, 0},
                                    {"no multitexture, no reflection", {true, true, true, false, false}, 0},
                                    {"+ folded floor, floor first", {true, true, true, true, false}, 0},
                                    {"all shortcuts, no reflection", {true, true, true, true, true}, 0},
                                    {"plain passes, reflection", {false, false, false, false, false}, 1},
                                    {"sky behind, reflection", {true, false, false, false, false}, 1},
                                    {"+ folded floor, reflection", {true, true, false, true, false}, 1},
                                    {"all shortcuts, reflection", {true, true, true, true, true}, 1},
                                    {"one flat quad over the screen", {}, -2},
                                    {"floor texture over the screen", {}, -3}};
    constexpr int AllNoReflection = 5, PlainReflection = 6, AllReflection = 9, FlatQuad = 10, TexturedQuad = 11;
    constexpr int K = int(sizeof frameKinds / sizeof frameKinds[0]);
    static_assert(K == TexturedQuad + 1, "the named rows above must follow the table");
    auto block = [&](int kind, double* cpu) {
        const FrameKind& f = frameKinds[kind];
        if (f.reflect == -1) return TimeCalls(opt.frames, emptyFrame, cpu);
        if (f.reflect == -2) return TimeCalls(opt.frames, flatFrame, cpu);
        if (f.reflect == -3) return TimeCalls(opt.frames, texturedFrame, cpu);
        g_BoardShortcuts = f.shortcuts;
        g_Options.Reflect = f.reflect;
        const double t = TimeCalls(opt.frames, sceneFrame, cpu);
        g_BoardShortcuts = BoardShortcuts{};
        return t;
    };
    double unused;
    for (int kind = 0; kind < K; ++kind) block(kind, &unused);  // warm-up: shaders, caches
    {
        // A reference quad that some leftover state (a clip plane, culling)
        // throws away would time nothing: check it reaches the screen.
        unsigned char cleared[4] = {}, covered[4] = {};
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glReadPixels(g_Screen.width / 2, g_Screen.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, cleared);
        coverQuad(true);
        glReadPixels(g_Screen.width / 2, g_Screen.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, covered);
        const bool drawn = std::memcmp(cleared, covered, 3) != 0;
        std::printf("reference quads: %s, floor texture %s\n", drawn ? "drawn" : "NOT DRAWN (figures void)",
                    g_Theme.FloorTexture && g_Theme.FloorTexture->glName > 0 ? "bound" : "missing (flat)");
    }
    std::vector<double> ms[K], cpu[K], ratio[K];
    PrintMachine("before the frames");
    std::printf("frames at %dx%d, %d rounds of %d frames of each kind: ", g_Screen.width, g_Screen.height, opt.rounds,
                opt.frames);
    for (int r = 0; r < opt.rounds; ++r) {
        double t[K], c[K];
        for (int i = 0; i < K; ++i) {
            const int kind = (r + i) % K;
            t[kind] = block(kind, &c[kind]);
        }
        for (int kind = 0; kind < K; ++kind) {
            ms[kind].push_back(t[kind]);
            cpu[kind].push_back(c[kind]);
            ratio[kind].push_back(t[kind] / t[0]);
        }
        Progress(r, opt.rounds);
    }
    std::printf("\n");
    std::printf("  %-30s %9s %18s %9s %9s   %s\n", "frame", "median", "quartiles", "best", "cpu", 
                "x empty (median of rounds, quartiles)");
    Spread rp[K];
    for (int kind = 0; kind < K; ++kind) {
        const Spread sp = SpreadOf(ms[kind]);
        rp[kind] = SpreadOf(ratio[kind]);
        std::printf("  %-30s %6.3f ms %7.3f .. %6.3f %6.3f ms %6.2f ms", frameKinds[kind].name, sp.median, sp.q1, sp.q3,
                    sp.best, SpreadOf(cpu[kind]).median);
        if (kind > 0) std::printf("   %.2f  (%.2f .. %.2f)", rp[kind].median, rp[kind].q1, rp[kind].q3);
        std::printf("\n");
    }
    std::printf("  (cpu: processor time of all the process's threads per frame, median)\n");
    PrintMachine("after");
    std::printf("scene frame with reflection (ReflectStrength %.2f): %.2f x empty  (target <= 3), plain passes %.2f\n",
                g_Theme.ReflectStrength, rp[AllReflection].median, rp[PlainReflection].median);
    std::printf("scene frame without reflection: %.2f x empty  (target <= 2), plain passes %.2f\n",
                rp[AllNoReflection].median, rp[1].median);
    std::printf("least any board frame costs: one textured quad over the screen %.2f x empty, a flat one %.2f x\n",
                rp[TexturedQuad].median, rp[FlatQuad].median);

    UnloadTheme();
    DeleteBoardSceneLists();
    CloseScreen();
    return 0;
}
