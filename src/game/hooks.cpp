/*
 * Supplies the callback table through which the rules and lifecycle reach sound, screens and
 * files, filled with fallbacks that mostly do nothing. DefaultHooks builds it for both start-up
 * and reset, so the two cannot drift apart.
 */
#include "game/hooks.h"

#include <cstdlib>

#include "game/lifecycle.h"

ThemeRules g_ThemeRules;

namespace {
void NoSound(int) {}
void NoMusic(int) {}
void Nothing() {}
void NoHelp(HelpTopic) {}
void NoPause(float) {}
void NoFade(bool) {}
void NoMark(int, int, int, float) {}
// True, because StartGame and NextLevel end the program when a theme fails to load.
bool ThemeLoaded(int) { return true; }
void NoCamera(const CameraView&) {}
void NoMenu(MenuPageId) {}
void NoNameEntry(int, int) {}
bool NoScreenShot(const char*) { return false; }
// False makes NextLevel skip the name entry and the score file.
bool NoBetterScore(int, int, int) { return false; }
bool NoDemo(int, int) { return false; }
void ExitProgram(int status) { std::exit(status); }
}  // namespace

constexpr GameHooks DefaultHooks() {
    // The empty braces null every pointer, so a hook added to the struct but not assigned below
    // would be a null call.
    GameHooks h{};
    h.PlaySound = NoSound;
    h.FadeToMusic = NoMusic;
    h.BuildHudTexts = Nothing;
    h.FreeHudTexts = Nothing;
    h.HelpMessage = NoHelp;
    h.HudPause = NoPause;
    h.LevelWonMessage = Nothing;
    h.GameWonScreen = Nothing;
    h.SaveDemoQuestion = Nothing;
    h.LevelStartMessage = Nothing;
    h.CaptureTransition = Nothing;
    h.SetFadeReplay = NoFade;
    h.BuildBoardScene = Nothing;
    h.BakeShadows = Nothing;
    h.AddTraceMark = NoMark;
    h.ClearTraceMarks = Nothing;
    h.LoadTheme = ThemeLoaded;
    h.UnloadTheme = Nothing;
    h.ApplyCamera = NoCamera;
    h.BoardLightsOn = Nothing;
    h.MenuLightsOn = Nothing;
    h.SetCurrentMenu = NoMenu;
    h.LoadScreen = Nothing;
    h.SaveScreen = Nothing;
    h.HighScoreScreen = Nothing;
    h.NameEntryScreen = NoNameEntry;
    h.LoadMenuCar = Nothing;
    h.SaveScreenShot = NoScreenShot;
    h.IsBetterScore = NoBetterScore;
    h.WriteScoreFile = Nothing;
    h.ReadDemo = NoDemo;
    h.LoadAreaLevels = LoadAreaLevelFile;
    h.EndProgram = ExitProgram;
    return h;
}

// Constant-initialised: the table is usable before main() runs.
GameHooks g_GameHooks = DefaultHooks();

// Also drops the hooks the program installed; g_ThemeRules keeps its values.
void ResetGameHooks() { g_GameHooks = DefaultHooks(); }
