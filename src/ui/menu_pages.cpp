/*
 * Builds the four menu pages, places them for the screen size, and draws the menu frame with its
 * footer. The pages are globals that BuildMenus creates and FreeMenus destroys and sets back to
 * null. LayoutMenus moves existing pages without rebuilding them, so it also serves a change of
 * resolution.
 */
#include "ui/menu_pages.h"

#include "gfx/gl2d.h"
#include "res/language.h"
#include "res/options.h"
#include "scene/menu_scene.h"

Menu* MainPage = nullptr;
Menu* GamePage = nullptr;
Menu* OptionsPage = nullptr;
Menu* InGamePage = nullptr;
FooterLineText FooterLine;

bool BuildMenus() {
    // Allows the menus to be built again without keeping the old pages. The main page then comes
    // first, because the others take it as their way back.
    FreeMenus();
    MainPage = BuildMainPage();
    GamePage = BuildGamePage(MainPage);
    OptionsPage = BuildOptionsPage(MainPage);
    InGamePage = BuildInGamePage(MainPage);
    // The main page's links, now that their pages exist.
    MainPage->items[0].submenu = GamePage;
    MainPage->items[1].submenu = OptionsPage;
    SetInitialChoices(*OptionsPage, g_Options);
    LayoutMenus(Screen2DWidth, Screen2DHeight);
    // Every entry was rendered into the menu font's pages.
    g_MenuFont.UploadPages();
    return true;
}

void FreeMenus() {
    for (Menu** m : {&MainPage, &GamePage, &OptionsPage, &InGamePage}) {
        DestroyMenu(*m);
        *m = nullptr;
    }
}

void LayoutMenus(int W, int H) {
    const int line = MenuLineHeight;
    // Pages not built yet are skipped.
    if (MainPage) {
        MainPage->x = int(0.7 * W);
        MainPage->y = int((H - 3 * line) / 2);
    }
    if (GamePage) {
        GamePage->x = int(0.7 * W);
        GamePage->y = int((H - 3 * line) / 2);
    }
    if (OptionsPage) {
        OptionsPage->x = W / 2;
        // Measured from the bottom edge: with H = 480 and a line of 20 pixels the page would start
        // at 150.
        OptionsPage->y = int(H - 16.5 * line);
    }
    if (InGamePage) {
        InGamePage->x = W / 2;
        InGamePage->y = int((H - 6 * line) / 2);
    }
}

bool BuildFooterLine() {
    CloseFooterLine();
    // A footer font that does not open is no failure: the id stays -1 and the menu goes on without
    // the line.
    if (!FooterLine.font.Open(g_FontCopyright.path, g_FontCopyright.size)) return true;
    ApplyFontSpec(FooterLine.font, g_FontCopyright);
    FooterLine.textId = FooterLine.font.RenderText(TextCopyright.Units());
    FooterLine.font.UploadPages();
    return true;
}

void CloseFooterLine() {
    FooterLine.font.Close();
    FooterLine.textId = -1;
}

void DrawMenuScreen() {
    const bool showEmblem = CurrentMenu == MainPage || CurrentMenu == GamePage;
    DrawMenuScene(showEmblem);
    DrawMenu();
    Begin2D();
    FooterLine.font.DrawText(FooterLine.textId, 0, Screen2DHeight - MenuLineHeight, Screen2DWidth, MenuLineHeight,
                             true, true);
    End2D();
}

void ShowMenuPage(MenuPageId page) {
    SetCurrentMenu(page == MenuPageId::InGame ? InGamePage : MainPage);
}
