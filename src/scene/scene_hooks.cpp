// The scene's side of the game's hook table.
#include "game/hooks.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/theme.h"

namespace {

// Every level start dresses the board with the theme it asks for (always 0).
bool HookLoadTheme(int index) {
    CurrentTheme = index;
    return LoadTheme(index) == 1;
}

// Leaving play (or reloading): no theme is current until the next level start.
void HookUnloadTheme() {
    UnloadTheme();
    CurrentTheme = -1;
}

void HookApplyCamera(const CameraView& v) { ApplyCamera(v.yaw, v.pitch, v.distance); }

}  // namespace

void InstallSceneHooks() {
    g_GameHooks.BuildBoardScene = BuildBoardScene;
    g_GameHooks.BakeShadows = BakeShadows;
    g_GameHooks.AddTraceMark = AddTraceMark;
    g_GameHooks.ClearTraceMarks = ClearTraceMarks;
    g_GameHooks.LoadTheme = HookLoadTheme;
    g_GameHooks.UnloadTheme = HookUnloadTheme;
    g_GameHooks.ApplyCamera = HookApplyCamera;
    g_GameHooks.BoardLightsOn = BoardLightsOn;
    g_GameHooks.MenuLightsOn = MenuLightsOn;
}
