// The main page: Game and Options open their pages; the others are actions.
#include "res/language.h"
#include "ui/menu_pages.h"

Menu* BuildMainPage() {
    Menu* m = CreateMenu(6, nullptr);
    SetMenuItem(*m, 0, IdGame, ItemSubmenu, nullptr, TextGame.Units());
    SetMenuItem(*m, 1, IdOptions, ItemSubmenu, nullptr, TextOptions.Units());
    SetMenuItem(*m, 2, IdHighScores, ItemAction, nullptr, TextHighScores.Units());
    SetMenuItem(*m, 3, IdOrder, ItemAction, nullptr, TextOrder.Units());
    SetMenuItem(*m, 4, IdAbout, ItemAction, nullptr, TextAbout.Units());
    SetMenuItem(*m, 5, IdQuit, ItemAction, nullptr, TextQuit.Units());
    return m;
}
