/*
 * Carries the program from start to exit: ZorvathMain starts the libraries, Startup builds
 * everything the game needs, MainLoop runs frames until a quit has faded out, and Shutdown
 * releases it all. The fields of g_App steer each frame, choosing between menu and board and
 * holding the fades and the quit request. InstallHooks ties the game rules and menus to scene,
 * screens and sound through tables of callbacks. When the game itself ends the program,
 * EndProgramFromGame cleans up and exits without returning to the loop.
 */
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
#include "gfx/emblem.h"
#include "gfx/gl2d.h"
#include "gfx/gl_screen.h"
#include "pages/gl/page_viewer.h"
#include "platform/profile_ini.h"
#include "res/options.h"
#include "res/resource.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/menu_scene.h"
#include "scene/theme.h"
#include "sound/sound.h"
#include "ui/menu_actions.h"
#include "ui/menu_pages.h"
#include "ui/menu_widgets.h"
#include "ui/modal_loop.h"
#include "ui/screen_hooks_install.h"
#include "ui/screens_hooks.h"
#include "ui/ttf_font.h"
#include "ui/window_mode.h"
#include "platform/input_events.h"

// Colours of the intro emblem, read from font.ini's Logo section.
Vector3f g_EmblemColors[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};

namespace {

const CameraView MenuView{0, 0, 1.5f};

// Development switch: a frame limit after which the loop ends by itself
// (tests, screenshots).
long FrameLimit() {
    const char* v = std::getenv("ZORVATH_FRAMES");
    if (!v || !*v) return -1;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    // Only a complete, non-negative number counts: "300" gives 300, while "300x" and "-5" give -1,
    // which MainLoop takes as no limit.
    return (end && *end == 0 && n >= 0) ? n : -1;
}

bool MakeDirectory(const char* name) {
    // EEXIST is the normal outcome on later starts, when the directory is already there.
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
        // All three numbers must parse. With "1,0.5" sscanf returns 2 and the colour keeps its
        // earlier value.
        if (std::sscanf(value, "%f,%f,%f", &r, &g, &b) == 3) g_EmblemColors[i] = {r, g, b};
    }
}

void InstallHooks() {
    // The reset comes first, so that it cannot undo the assignments that follow.
    ResetGameHooks();
    InstallSceneHooks();
    InstallGameFileHooks();
    g_GameHooks.EndProgram = [](int status) { EndProgramFromGame(status); };
    g_GameHooks.SetCurrentMenu = ShowMenuPage;
    // The game reaches the screens through the front end's call sites, so
    // whoever fills those serves both.
    g_GameHooks.LoadScreen = [] { g_ScreenHooks.LoadScreen(); };
    // These lambdas read g_ScreenHooks when they are called, not now, so they can be set before
    // InstallGameScreens runs below.
    g_GameHooks.SaveScreen = [] { g_ScreenHooks.SaveScreen(); };
    g_GameHooks.HighScoreScreen = [] { g_ScreenHooks.HighScoreScreen(); };
    // A car that cannot be loaded ends the program, because the hook returns nothing through which
    // the game could learn of the failure.
    g_GameHooks.LoadMenuCar = [] {
        if (!LoadMenuCar()) EndProgramFromGame(0);
    };
    g_GameHooks.SaveScreenShot = SaveScreenShot;
    InstallGameScreens();
    // The main page's Order entry opens the information pages.
    g_ScreenHooks.ShowPages = [](int page) { ShowPages(page); };
    // The sound layer, for the rules and for the menus.
    g_GameHooks.PlaySound = PlaySound;
    g_GameHooks.FadeToMusic = FadeToMusic;
    g_GameHooks.SetFadeReplay = [](bool on) { g_Sound.FadeReplay = on; };
    g_ScreenHooks.UpdateMusic = UpdateMusic;
    g_ScreenHooks.EnableSounds = EnableSounds;
    g_ScreenHooks.EnableMusic = EnableMusic;
    g_ScreenHooks.PauseMusic = PauseMusic;
    g_ScreenHooks.ResumeMusic = ResumeMusic;
    g_ScreenHooks.FadeOutMusic = FadeOutMusic;
}

const char* PageName() {
    if (CurrentMenu == MainPage) return "main";
    if (CurrentMenu == GamePage) return "game";
    if (CurrentMenu == OptionsPage) return "options";
    if (CurrentMenu == InGamePage) return "in-game";
    return "none";
}

}  // namespace

[[noreturn]] void EndProgramFromGame(int status) {
    // Our own resources go before SDL and TTF are shut down, since releasing fonts and sound still
    // needs those libraries.
    Shutdown();
    SDL_Quit();
    TTF_Quit();
    std::exit(status);
}

// Stops at the first step that fails and frees nothing itself; the caller runs Shutdown in either
// case. The order matters: settings are copied only after LoadConfig, and textures and menus are
// built only once InitSceneView has made a GL context.
bool Startup() {
    if (!MakeDirectory("save") || !MakeDirectory("demo")) return false;
    if (!CountThemes()) return false;
    RegisterFontRecordsLoader();
    if (!LoadConfig()) return false;
    ReadEmblemColours();

    g_Game.helpEnabled = g_Options.Help != 0;
    g_Game.difficulty = g_Options.Difficulty;
    ResetCameraPresets(true);
    SelectCameraPreset(0);
    g_App.GameActive = false;
    g_App.MenuActive = true;
    g_App.DemoPlayback = false;
    // Fades count down from 100 in units of the frame step. At 100 the menu is covered in black,
    // at 25 the cover has an alpha of 0.25.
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

    g_Screen.windowRequested = g_Options.Windowed != 0;
    if (!InitSceneView(g_Options.Width, g_Options.Height)) {
        // Leave a configuration the next start can use.
        g_Options.Width = 640;
        g_Options.Height = 480;
        std::fprintf(stderr, "Couldn't initialize OpenGL\n");
        return false;
    }
    SetScreenSize2D(g_Screen.width, g_Screen.height);
    // The intro emblem is built, played once and freed at once.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        Emblem emblem;
        BuildEmblem(emblem, g_EmblemColors);
        PlayIntro(emblem);
        FreeEmblem(emblem);
    }
    SDL_WM_SetCaption("3DZorvath", "3DZorvath");
    if (!LoadFonts()) return false;
    if (!BuildMenus()) return false;
    if (!LoadSelectionTexture()) return false;
    // The menu scene also creates the board's display-list names.
    if (!LoadMenuScene()) return false;
    if (!LoadMenuCar()) return false;
    ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance);
    if (!InitSound()) return false;
    EnableSounds(g_Options.Sound != 0);
    EnableMusic(g_Options.Music != 0);
    g_Sound.FadeReplay = false;
    // Up to this point the sound functions are called directly. MainLoop reaches them through the
    // hooks, so this must be done before it starts.
    InstallHooks();
    if (!BuildFooterLine()) return false;
    return true;
}

void MainLoop() {
    const long frameLimit = FrameLimit();
    long frames = 0;
    ResetFrameClock();
    SetCurrentMenu(MainPage);
    ApplyCamera(MenuView.yaw, MenuView.pitch, MenuView.distance);
    MenuLightsOn();

    // A quit request alone does not end the loop: the fade-out has to reach 0 first. With FadeOut
    // at 100 and a step of 1 that takes 100 more frames.
    while (!(g_App.QuitRequested && g_App.FadeOut == 0)) {
        // Alt+Return, asked for in the previous frame's events.
        HandleWindowToggle();
        StepFrameClock();
        const float step = g_FrameClock.step;
        g_ScreenHooks.UpdateMusic(step);
        if (g_App.FadeIn != 0) {
            // The value is clamped to exactly 0 because the tests below compare with 0. The queue
            // is dropped once, in the frame where the fade ends, as this block is skipped from
            // then on.
            g_App.FadeIn -= step;
            if (g_App.FadeIn < 0) g_App.FadeIn = 0;
            // Keys pressed while the menu faded in were not meant for it.
            if (g_App.FadeIn == 0) DropQueuedInput();
        }
        if (g_App.FadeOut != 0) {
            g_App.FadeOut -= step;
            // Without the clamp, 0.5 less a step of 1 would leave -0.5, and the loop's test for 0
            // could miss the end of the fade.
            if (g_App.FadeOut < 0) g_App.FadeOut = 0;
        }
        SampleMouseState();

        if (g_App.MenuActive) {
            // The flag is raised only around DrawMenuScreen and is false again for the rest of the
            // frame.
            g_App.MainPagesShown = CurrentMenu == MainPage || CurrentMenu == GamePage;
            DrawMenuScreen();
            g_App.MainPagesShown = false;
            if (g_App.FadeIn != 0)
                DrawFadeQuad(0, 0, 0, g_App.FadeIn * 0.01f);
            else if (g_App.FadeOut == 0)
                DrawPointer(g_App.MouseState.x, g_App.MouseState.y, 16);
            // The black cover grows as FadeOut falls: 75 gives an alpha of 0.25, 0 gives full
            // black. The QuitRequested test keeps the screen black in the last frame, when FadeOut
            // is already 0; otherwise the menu would flash up once more.
            if (g_App.FadeOut != 0 || g_App.QuitRequested) DrawFadeQuad(0, 0, 0, 1 - g_App.FadeOut * 0.01f);
            SwapScreen();
            g_App.ScenePhase += step * 0.05f;
            g_App.MenuTime += step;
            // The swing stays between -40 and 40. One full cycle takes 12.8 units of ScenePhase,
            // which at 0.05 per step is 256 steps.
            g_App.MenuSwing = std::cos(g_App.ScenePhase * float(M_PI) * 0.15625f) * 40;
            // While a fade runs the events stay queued: nothing acts under it.
            if (g_App.FadeIn == 0 && g_App.FadeOut == 0 && !g_App.QuitRequested) RunMenuActions();
        } else if (g_App.GameActive) {
            FadeTraceMarks(step);
            DrawBoardScene();
            Begin2D();
            g_ScreenHooks.DrawHud();
            End2D();
            SwapScreen();
            g_App.ScenePhase += step * 0.02f;
            // The rules run after the swap, so what they change becomes visible in the next frame.
            RunGameFrame();
            // Sampled again so that dragging uses the mouse as it is after the game frame, not as
            // it was before drawing.
            SampleMouseState();
            if (g_App.MouseState.buttons & (1 | 4)) {
                if (DragCamera(*ActiveCamera, ActivePreset, g_App.MouseState))
                    ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance);
            }
        }

        ++frames;
        // The test comes after the frame has been drawn, so a limit of 0 still gives one frame.
        if (frameLimit >= 0 && frames >= frameLimit) {
            // Tests and screenshot scripts read this line to know where the
            // run ended.
            std::printf("3DZorvath: frame limit %ld reached, %s, area %d level %d, moves %d, %s, page %s\n", frames,
                        g_App.GameActive ? "game running" : "no game", g_Game.area + 1, g_Game.level + 1,
                        g_Game.moves, g_App.MenuActive ? "menu" : "playing", PageName());
            std::fflush(stdout);
            // Both values together meet the loop's end condition at once, without a fade-out.
            g_App.QuitRequested = true;
            g_App.FadeOut = 0;
        }
    }
}

// Also runs after a Startup that stopped halfway, so a release added here must cope with a
// resource that was never made.
void Shutdown() {
    CloseFooterLine();
    FreeScoreTable();
    FreePile();
    ClearUndoHistory(g_UndoHistory, 0);
    // After an early failure this says that no context was ever made.
    CheckGLError();
    UnloadTheme();
    FreeGameScreens();
    FreeFonts();
    FreeMenuScene();
    FreeMenuCar();
    CloseSound();
    FreeSelectionTexture();
    FreeMenus();
    // The screen closes last, because deleting textures and display lists needs a live GL context.
    CloseScreen();
}

int ZorvathMain(int argc, char** argv) {
    if (!InitTrueType()) return 1;
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO) < 0) {
        std::fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
        TTF_Quit();
        return 1;
    }
    SDL_EnableUNICODE(1);
    // A pad plugged in plays like the keyboard; without one nothing changes.
    OpenGamepad();
    g_App.DeveloperMode = IsDeveloperCommandLine(argc, argv, DeveloperAccessCode());

    // MainLoop is entered only after a complete Startup, since it uses the hooks, menus and scene
    // without checking them.
    if (Startup()) MainLoop();
    Shutdown();
    CloseGamepad();
    SDL_Quit();
    TTF_Quit();
    return 0;
}
