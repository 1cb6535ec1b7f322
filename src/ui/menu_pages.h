// The four menu pages (main, Game, Options, in-game), built once at
// start-up from the language texts, where each stands on the screen, the
// footer line below them, and the menu screen drawn every menu frame.
//
//   start-up:  LoadFonts(); BuildMenus(); LoadSelectionTexture(); ...
//              BuildFooterLine();
//   menu frame: DrawMenuScreen();   (scene, page, footer)
//   resolution change: CloseFooterLine(); ...new mode...; BuildFooterLine();
//              LayoutMenus(w, h);
//   shutdown:  CloseFooterLine(); FreeMenus();
#pragma once

#include "game/hooks.h"
#include "ui/menu_widgets.h"
#include "ui/ttf_font.h"

struct GameOptions;

// Entry and choice ids the menu actions dispatch on.
enum MenuId : int {
    IdGame = 0, IdOptions = 1, IdHighScores = 2, IdOrder = 3, IdAbout = 4, IdQuit = 5,
    IdPlay = 10, IdCode = 12, IdSolution = 13, IdLoad = 14, IdGameBack = 15,
    IdDifficulty = 20, IdResolution = 21, IdMipMapping = 22, IdReflect = 23, IdHelp = 24, IdSpeed = 25,
    IdSound = 26, IdMusic = 27, IdOptionsBack = 28,
    IdEasy = 30, IdNormal = 31, IdHard = 32,
    Id640 = 40, Id800 = 41, Id1024 = 42,
    IdHelpOn = 50, IdHelpOff = 51,
    IdResume = 60, IdInGameLoad = 62, IdInGameSave = 63, IdInGameQuit = 64,
    IdMipMapOn = 70, IdMipMapOff = 71,
    IdVerySlow = 80, IdSlow = 81, IdMedium = 82, IdFast = 83, IdVeryFast = 84,
    IdMusicOn = 90, IdMusicOff = 91, IdSoundOn = 92, IdSoundOff = 93,
    IdReflectOn = 100, IdReflectOff = 101,
};

extern Menu* MainPage;
extern Menu* GamePage;
extern Menu* OptionsPage;
extern Menu* InGamePage;

// The page builders, one file each; BuildMenus calls them in this order.
Menu* BuildMainPage();
Menu* BuildGamePage(Menu* mainPage);
Menu* BuildOptionsPage(Menu* mainPage);
Menu* BuildInGamePage(Menu* mainPage);

bool BuildMenus();
void FreeMenus();
// Page positions for a screen of width x height pixels.
void LayoutMenus(int width, int height);
// The choices the Options page shows for these options: the setting in
// effect (a Speed between two choices shows the nearest, the slower of two
// equally near); what is stored does not change.
void SetInitialChoices(Menu& optionsPage, const GameOptions& options);
// The Speed choice shown for a stored speed.
int SpeedChoiceFor(int speed);

// The line at the foot of the menu screen.
struct FooterLineText {
    GLFontTTF font;
    int textId = -1;
};
extern FooterLineText FooterLine;
bool BuildFooterLine();
void CloseFooterLine();

// One menu frame's picture: scene, current page, footer (no swap).
void DrawMenuScreen();

// The page the game asks for (Escape during a game, end of a game).
void ShowMenuPage(MenuPageId page);
