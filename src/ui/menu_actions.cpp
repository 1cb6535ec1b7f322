/*
 * Turns what the menu widgets report into effects. RunMenuActions polls one event per call and
 * hands it to DispatchMenuEvent, which plays the sound and passes activated entries to RunAction
 * and changed choices to ChangeOption. Most choices write straight into g_Options, but a
 * resolution is only noted as pending until ApplyPendingResolution switches the mode and saves the
 * configuration. Starting, resuming and quitting work through the flags in g_App.
 */
#include "ui/menu_actions.h"

#include <SDL.h>

#include <cstdio>

#include "game/hooks.h"
#include "game/lifecycle.h"
#include "game/state/app_state.h"
#include "gfx/gl2d.h"
#include "gfx/gl_screen.h"
#include "res/options.h"
#include "scene/board_scene.h"
#include "scene/menu_scene.h"
#include "ui/menu_pages.h"
#include "ui/screens_hooks.h"
#include "ui/ttf_font.h"

unsigned ResolutionPauseMs = 1000;

namespace {

enum MenuSound { SoundMenuMove = 0, SoundMenuClick = 1 };

// Shared by Play, a level code and a solution. The flags are set before StartGame, so it already
// finds the game active and knows whether a demo is to be played back.
void StartFromMenu(int area, int level, bool demo) {
    g_App.GameActive = true;
    g_App.MenuActive = false;
    g_App.DemoPlayback = demo;
    FreeMenuCar();
    StartGame(area, level);
}

void RunAction(int id) {
    // The code and demo screens fill these in through the pointers; they are used just when the
    // screen returns true, so a cancelled screen starts nothing.
    int area = 0, level = 0;
    switch (id) {
        case IdHighScores: g_ScreenHooks.HighScoreScreen(); break;
        case IdOrder: g_ScreenHooks.ShowPages(2); break;
        case IdAbout: g_ScreenHooks.CreditsScreen(); break;
        case IdQuit: RequestQuit(); break;
        case IdPlay: StartFromMenu(0, 0, false); break;
        case IdCode:
            if (g_ScreenHooks.CodeEntryScreen(&area, &level)) StartFromMenu(area, level, false);
            break;
        case IdSolution:
            if (g_ScreenHooks.DemoListScreen(&area, &level)) StartFromMenu(area, level, true);
            break;
        case IdLoad:
        case IdInGameLoad: g_ScreenHooks.LoadScreen(); break;
        case IdOptionsBack: ApplyPendingResolution(); break;
        case IdResume: ResumeGame(); break;
        case IdInGameSave: g_ScreenHooks.SaveScreen(); break;
        case IdInGameQuit: EndGame(); break;
        default: break;  // links (Game, Options, Back) need nothing here
    }
}

void SetPending(int w, int h) {
    g_Options.PendingWidth = w;
    g_Options.PendingHeight = h;
}

void ChangeOption(int choice) {
    switch (choice) {
        // Relies on the three ids being consecutive: IdEasy gives 0, IdNormal 31 - 30 = 1, IdHard
        // 2.
        case IdEasy: case IdNormal: case IdHard: g_Options.Difficulty = choice - IdEasy; break;
        case Id640: SetPending(640, 480); break;
        case Id800: SetPending(800, 600); break;
        case Id1024: SetPending(1024, 768); break;
        case IdHelpOn: g_Options.Help = 1; break;
        case IdHelpOff: g_Options.Help = 0; break;
        case IdMipMapOn: g_Options.MipMapping = 1; break;
        case IdMipMapOff: g_Options.MipMapping = 0; break;
        // A smaller number means a faster game, from 25 for very slow down to 4 for very fast.
        case IdVerySlow: g_Options.Speed = 25; break;
        case IdSlow: g_Options.Speed = 20; break;
        case IdMedium: g_Options.Speed = 12; break;
        case IdFast: g_Options.Speed = 8; break;
        case IdVeryFast: g_Options.Speed = 4; break;
        // The switches themselves are the sound layer's; config.ini keeps
        // the values it was started with.
        case IdMusicOn: g_ScreenHooks.EnableMusic(true); break;
        case IdMusicOff: g_ScreenHooks.EnableMusic(false); break;
        case IdSoundOn: g_ScreenHooks.EnableSounds(true); break;
        case IdSoundOff: g_ScreenHooks.EnableSounds(false); break;
        case IdReflectOn: g_Options.Reflect = 1; break;
        case IdReflectOff: g_Options.Reflect = 0; break;
        default: break;
    }
}

}  // namespace

void RequestQuit() {
    g_App.QuitRequested = true;
    g_App.FadeOut = 100;
    g_ScreenHooks.FadeOutMusic();
}

void DropQueuedInput() {
    // SDL_PeepEvents looks at the queue alone, so waiting input is pumped into it first. The loop
    // then removes one event at a time until none but a quit event is left.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_ALLEVENTS & ~SDL_QUITMASK) > 0) {
    }
}

void ResumeGame() {
    // The menu has its own camera and lights, so those of the board come back before the menu flag
    // is cleared.
    ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance);
    BoardLightsOn();
    g_App.MenuActive = false;
}

void DispatchMenuEvent(int code, int id, int secondId) {
    switch (code) {
        case MenuEventMoved: g_GameHooks.PlaySound(SoundMenuMove); break;
        case MenuEventActivated:
            g_GameHooks.PlaySound(SoundMenuClick);
            RunAction(id);
            break;
        case MenuEventOptionChanged:
            g_GameHooks.PlaySound(SoundMenuClick);
            // For a changed option the choice is the second id; the first names the entry and is
            // not needed.
            ChangeOption(secondId);
            break;
        case MenuEventBack:
            // Without a running game there is nothing to go back to, so the event has no effect
            // here.
            if (g_App.GameActive) ResumeGame();
            break;
        default: break;
    }
}

void RunMenuActions() {
    // Closing the window or SIGTERM (SDL makes a quit event of both) leaves
    // the way Quit does, through the fade-out and the normal shutdown; the
    // widgets would drop it with the other events and leave the program
    // deaf to a termination request.
    SDL_Event quit;
    SDL_PumpEvents();
    if (SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUITMASK) > 0) {
        RequestQuit();
        return;
    }
    int id = -1, second = -1;
    const int code = PollMenuEvent(&id, &second);
    DispatchMenuEvent(code, id, second);
}

bool ChangeResolution(int width, int height) {
    if (g_Screen.surface && g_Screen.width == width && g_Screen.height == height) return true;
    return ReopenVideoMode(width, height);
}

bool ReopenVideoMode(int width, int height) {
    // Stored before the attempt, so the requested size stays in the options even when the mode
    // fails to open.
    g_Options.Width = width;
    g_Options.Height = height;
    // Textures belong to the old video mode and are let go before it is replaced; the same font is
    // uploaded again further down, after the new mode stands.
    g_MenuFont.ReleaseTextures();
    CloseFooterLine();
    if (!ReopenSceneView(width, height)) return false;
    ReloadMenuScene();
    // The 2D size has to be the new one before the next menu frame, since the footer is placed by
    // it.
    SetScreenSize2D(width, height);
    g_IconFont.ReloadPages();
    ReloadSelectionTexture();
    ReloadMenuCar();
    BuildFooterLine();
    g_MenuFont.UploadPages();
    LayoutMenus(width, height);
    MenuLightsOn();
    ApplyCamera(0, 0, 1.5f);
    return true;
}

void ApplyPendingResolution() {
    // Leaving the page without a new size still saves, because the other options may have changed.
    if (g_Options.PendingWidth == g_Options.Width && g_Options.PendingHeight == g_Options.Height) {
        SaveConfig();
        return;
    }
    g_ScreenHooks.PauseMusic();
    SDL_Delay(ResolutionPauseMs);
    if (!ChangeResolution(g_Options.PendingWidth, g_Options.PendingHeight)) {
        std::fputs("couldn't change resolution\n", stderr);
        FreeMenuScene();
        // config.ini keeps the size asked for, as the player chose it.
        SaveConfig();
        // The scene could not be reopened, so the menu cannot go on; the configuration is written
        // before the program is told to end.
        g_GameHooks.EndProgram(0);
        return;
    }
    g_ScreenHooks.ResumeMusic();
    SaveConfig();
}
