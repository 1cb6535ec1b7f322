#include "ui/window_mode.h"

#include <cstdio>

#include "game/hooks.h"
#include "game/state/app_state.h"
#include "gfx/gl_screen.h"
#include "platform/input_events.h"
#include "res/options.h"
#include "scene/board_scene.h"
#include "scene/theme.h"
#include "ui/menu_actions.h"
#include "ui/screens_hooks.h"

void HandleWindowToggle() {
    if (TakeWindowToggleRequest()) ToggleWindowMode();
}

bool ToggleWindowMode() {
    const bool toWindow = !g_Screen.windowRequested;
    g_Screen.windowRequested = toWindow;
    if (!ReopenVideoMode(g_Options.Width, g_Options.Height)) {
        // The other mode would not open: back to the one that worked.
        std::fprintf(stderr, "couldn't switch to %s\n", toWindow ? "a window" : "full screen");
        g_Screen.windowRequested = !toWindow;
        if (!ReopenVideoMode(g_Options.Width, g_Options.Height)) {
            std::fputs("couldn't change resolution\n", stderr);
            g_GameHooks.EndProgram(0);
        }
        return false;
    }
    // The menu side is back; a game in progress needs its board and overlays too.
    if (g_Theme.ThemeLoaded) {
        RecreateBoardSceneLists();
        ReloadBoardScene();
    }
    g_ScreenHooks.ReloadOverlays();
    if (g_App.GameActive && !g_App.MenuActive) {
        BoardLightsOn();
        ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance);
    }
    g_Options.Windowed = toWindow ? 1 : 0;
    SaveConfig();
    return true;
}
