#include "core/app.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game/state/app_state.h"
#include "game/state/devcode.h"
#include "game/state/math3d.h"
#include "game/analysis.h"
#include "game/controller.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "game/lifecycle.h"
#include "game/savegame.h"
#include "game/score.h"
#include "game/undo.h"
#include "gfx/gl2d.h"
#include "gfx/gl_screen.h"
#include "platform/profile_ini.h"
#include "res/options.h"
#include "res/resource.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/theme.h"
#include "sound/sound.h"

// Colours of the intro emblem, read from font.ini's Logo section.
Vector3f g_EmblemColors[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};

namespace {

const CameraView MenuView{0, 0, 1.5f};

// Development switches: a window instead of full screen, and a frame limit
// after which the loop ends by itself (tests, screenshots).
bool WindowedRequested() {
    const char* v = std::getenv("ZORVATH_WINDOWED");
    return v && *v && *v != '0';
}

long FrameLimit() {
    const char* v = std::getenv("ZORVATH_FRAMES");
    if (!v || !*v) return -1;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return (end && *end == 0 && n >= 0) ? n : -1;
}

bool MakeDirectory(const char* name) {
    if (mkdir(name, 0755) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "Couldn't create directory %s\n", name);
    return false;
}

void ReadEmblemColours() {
    char path[ArchivePathSize];
    ResolveResourcePath("zip:data.pak,data/font.ini", path);
    static const char* keys[3] = {"Color1", "Color2", "Color3"};
    for (int i = 0; i < 3; ++i) {
        char value[ProfileValueSize];
        ReadProfileString("Logo", keys[i], "1,1,1", value, sizeof value, path);
        float r = 1, g = 1, b = 1;
        if (std::sscanf(value, "%f,%f,%f", &r, &g, &b) == 3) g_EmblemColors[i] = {r, g, b};
    }
}

void SampleMouse() {
    MouseSample& m = g_App.MouseState;
    int dx = 0, dy = 0;
    SDL_GetRelativeMouseState(&dx, &dy);
    m.buttons = SDL_GetMouseState(&m.x, &m.y);
    m.dx = dx;
    m.dy = dy;
}

void InstallHooks() {
    ResetGameHooks();
    InstallSceneHooks();
    InstallGameFileHooks();
    g_GameHooks.EndProgram = [](int status) { EndProgramFromGame(status); };
    g_GameHooks.PlaySound = PlaySound;
    g_GameHooks.FadeToMusic = FadeToMusic;
    g_GameHooks.SetFadeReplay = [](bool on) { g_Sound.FadeReplay = on; };
}

// Until the menus exist the program goes straight into the first level and
// leaves when the game ends or the player presses Escape.
void StartFirstGame() {
    g_App.GameActive = true;
    g_App.MenuActive = false;
    g_App.DemoPlayback = false;
    StartGame(0, 0);
}

}  // namespace

[[noreturn]] void EndProgramFromGame(int status) {
    Shutdown();
    SDL_Quit();
    TTF_Quit();
    std::exit(status);
}

bool Startup() {
    if (!MakeDirectory("save") || !MakeDirectory("demo")) return false;
    if (!CountThemes()) return false;
    if (!LoadConfig()) return false;
    ReadEmblemColours();

    g_Game.helpEnabled = g_Options.Help != 0;
    g_Game.difficulty = g_Options.Difficulty;
    ResetCameraPresets(true);
    SelectCameraPreset(0);
    g_App.GameActive = false;
    g_App.MenuActive = true;
    g_App.DemoPlayback = false;
    g_App.FadeIn = 100;
    g_App.FadeOut = 0;
    CurrentTheme = -1;
    g_Game.pushedObjet = -1;
    g_Game.area = g_Game.level = 0;
    g_Game.moveRemaining = 0;
    g_Game.playbackDelay = 0;
    g_Options.PendingWidth = g_Options.Width;
    g_Options.PendingHeight = g_Options.Height;

    std::srand(unsigned(std::time(nullptr)));

    if (!InitPile()) return false;
    // The history is a fixed array, so creating it cannot fail.
    ClearUndoHistory(g_UndoHistory, 0);
    if (!InitScore()) return false;
    SDL_ShowCursor(0);

    g_Screen.fullScreen = !WindowedRequested();
    if (!InitSceneView(g_Options.Width, g_Options.Height)) {
        // Leave a configuration the next start can use.
        g_Options.Width = 640;
        g_Options.Height = 480;
        std::fprintf(stderr, "Couldn't initialize OpenGL\n");
        return false;
    }
    SetScreenSize2D(g_Screen.width, g_Screen.height);
    SDL_WM_SetCaption("3DZorvath", "3DZorvath");
    CreateBoardSceneLists();
    ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance);
    if (!InitSound()) return false;
    EnableSounds(g_Options.Sound != 0);
    EnableMusic(g_Options.Music != 0);
    g_Sound.FadeReplay = false;
    InstallHooks();
    return true;
}

void MainLoop() {
    const long frameLimit = FrameLimit();
    long frames = 0;
    ResetFrameClock();
    ApplyCamera(MenuView.yaw, MenuView.pitch, MenuView.distance);
    MenuLightsOn();

    while (!(g_App.QuitRequested && g_App.FadeOut == 0)) {
        StepFrameClock();
        const float step = g_FrameClock.step;
        UpdateMusic(step);
        if (g_App.FadeIn != 0) {
            g_App.FadeIn -= step;
            if (g_App.FadeIn < 0) g_App.FadeIn = 0;
        }
        if (g_App.FadeOut != 0) {
            g_App.FadeOut -= step;
            if (g_App.FadeOut < 0) g_App.FadeOut = 0;
        }
        SampleMouse();

        if (g_App.MenuActive) {
            // The menu screen: for now a game is started at once, and
            // coming back here ends the program. Left with Escape, the
            // board is still loaded and fades out under the game's own
            // camera; after the end of a game there is nothing to show.
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (g_App.GameActive && frames > 0) {
                ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance);
                BoardLightsOn();
                DrawBoardScene();
            }
            if (g_App.FadeOut != 0 || g_App.QuitRequested) DrawFadeQuad(0, 0, 0, 1 - g_App.FadeOut * 0.01f);
            SwapScreen();
            g_App.ScenePhase += step * 0.05f;
            g_App.MenuTime += step;
            g_App.MenuSwing = std::cos(g_App.ScenePhase * float(M_PI) * 0.15625f) * 40;
            if (!g_App.QuitRequested) {
                if (frames == 0) {
                    StartFirstGame();
                } else {
                    g_App.QuitRequested = true;
                    g_App.FadeOut = 100;
                    FadeOutMusic();
                }
            }
        } else if (g_App.GameActive) {
            FadeTraceMarks(step);
            DrawBoardScene();
            if (g_App.FadeIn != 0) DrawFadeQuad(0, 0, 0, g_App.FadeIn * 0.01f);
            SwapScreen();
            g_App.ScenePhase += step * 0.02f;
            RunGameFrame();
            SampleMouse();
            if (g_App.MouseState.buttons & (1 | 4)) {
                if (DragCamera(*ActiveCamera, ActivePreset, g_App.MouseState))
                    ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance);
            }
        }

        ++frames;
        if (frameLimit >= 0 && frames >= frameLimit) {
            // Tests and screenshot scripts read this line to know where the
            // run ended.
            std::printf("3DZorvath: frame limit %ld reached, %s, area %d level %d, moves %d\n", frames,
                        g_App.GameActive ? "game running" : "no game", g_Game.area + 1, g_Game.level + 1,
                        g_Game.moves);
            std::fflush(stdout);
            g_App.QuitRequested = true;
            g_App.FadeOut = 0;
        }
    }
}

void Shutdown() {
    FreeScoreTable();
    FreePile();
    ClearUndoHistory(g_UndoHistory, 0);
    if (g_Screen.surface) CheckGLError();
    UnloadTheme();
    DeleteBoardSceneLists();
    CloseSound();
    CloseScreen();
}

int ZorvathMain(int argc, char** argv) {
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "Couldn't initialize TTF: %s\n", SDL_GetError());
        return 1;
    }
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO) < 0) {
        std::fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
        TTF_Quit();
        return 1;
    }
    SDL_EnableUNICODE(1);
    g_App.DeveloperMode = IsDeveloperCommandLine(argc, argv, DeveloperAccessCode());

    if (Startup()) MainLoop();
    Shutdown();
    SDL_Quit();
    TTF_Quit();
    return 0;
}
