/*
 * Fills the two hook tables with the game's screens and messages, and frees what they may still
 * hold at the end. Loading, saving and the high scores go into both tables, so the menus and a
 * running game reach the same screens.
 */
#include "ui/screen_hooks_install.h"

#include "game/hooks.h"
#include "ui/hud.h"
#include "ui/menu_screens.h"
#include "ui/record_screens.h"
#include "ui/screens_hooks.h"

void InstallGameScreens() {
    GameHooks& g = g_GameHooks;
    g.BuildHudTexts = BuildHudTexts;
    g.FreeHudTexts = CloseHudFonts;
    // The topic travels as its integer value, so the HelpTopic enumerators must keep the numbers
    // that HelpMessage expects.
    g.HelpMessage = [](HelpTopic topic) { HelpMessage(static_cast<int>(topic)); };
    g.HudPause = HudPause;
    g.LevelWonMessage = LevelWonMessage;
    g.GameWonScreen = GameWonScreen;
    g.SaveDemoQuestion = SaveDemoQuestion;
    g.LevelStartMessage = LevelStartMessage;
    g.CaptureTransition = CaptureTransition;
    // The in-game F2: a loaded game starts from inside the screen, so its
    // result is not needed here.
    g.LoadScreen = [] { LoadScreen(); };
    g.SaveScreen = SaveScreen;
    g.HighScoreScreen = HighScoreScreen;
    g.NameEntryScreen = NameEntryScreen;

    ScreenHooks& s = g_ScreenHooks;
    s.HighScoreScreen = HighScoreScreen;
    s.LoadScreen = [] { LoadScreen(); };
    s.SaveScreen = SaveScreen;
    s.CodeEntryScreen = CodeEntryScreen;
    s.DemoListScreen = DemoListScreen;
    s.CreditsScreen = CreditsScreen;
    s.DrawHud = DrawHud;
}

void FreeGameScreens() {
    CloseHudFonts();
    ReleaseTransition();
}
