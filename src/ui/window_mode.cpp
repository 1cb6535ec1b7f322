#include "ui/window_mode.h"

#include <cstdio>

#include "game/hooks.h"
#include "game/state/app_state.h"
#include "gfx/gl_screen.h"
#include "platform/input_events.h"
#include "res/options.h"
#include "scene/board_scene.h"
#include "scene/theme.h"
#include "ui/hud.h"
#include "ui/menu_actions.h"

namespace {

// What the menu side (ReopenVideoMode) does not bring back: the board of a
// game in progress (the menu scene has made its list names anew already),
// the HUD's texts, the camera and lights of the game.
void ReloadGameSide() {
    if (g_Theme.ThemeLoaded) ReloadBoardScene();
    g_HudFonts.numbers.UploadPages();
    g_HudFonts.labels.UploadPages();
    if (g_App.GameActive && !g_App.MenuActive) {
        BoardLightsOn();
        ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance);
    }
}

}  // namespace

void HandleWindowToggle() {
    if (TakeWindowToggleRequest()) ToggleWindowMode();
}

bool ToggleWindowMode() {
    const bool toWindow = !g_Screen.windowRequested;
    // Texture names belong to the context that is about to go: the HUD's
    // pages are let go while it still exists (their pixels stay), and the
    // frozen picture of a level start simply ends.
    g_HudFonts.numbers.ReleaseTextures();
    g_HudFonts.labels.ReleaseTextures();
    ReleaseTransition();
    g_Screen.windowRequested = toWindow;
    bool switched = ReopenVideoMode(g_Options.Width, g_Options.Height);
    if (!switched) {
        // The other mode would not open: back to the one that worked.
        std::fprintf(stderr, "couldn't switch to %s\n", toWindow ? "a window" : "full screen");
        g_Screen.windowRequested = !toWindow;
        if (!ReopenVideoMode(g_Options.Width, g_Options.Height)) {
            std::fputs("couldn't change resolution\n", stderr);
            g_GameHooks.EndProgram(0);
            return false;
        }
    }
    ReloadGameSide();
    if (!switched) return false;
    g_Options.Windowed = toWindow ? 1 : 0;
    SaveConfig();
    return true;
}
