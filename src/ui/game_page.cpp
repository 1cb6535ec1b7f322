// The Game page: a new game, a level code, the solutions, a saved game.
#include "res/language.h"
#include "ui/menu_pages.h"

Menu* BuildGamePage(Menu* mainPage) {
    Menu* m = CreateMenu(5, mainPage);
    SetMenuItem(*m, 0, IdPlay, ItemAction, nullptr, TextPlay.Units());
    SetMenuItem(*m, 1, IdCode, ItemAction, nullptr, TextCode.Units());
    SetMenuItem(*m, 2, IdSolution, ItemAction, nullptr, TextSolution.Units());
    SetMenuItem(*m, 3, IdLoad, ItemAction, nullptr, TextLoad.Units());
    SetMenuItem(*m, 4, IdGameBack, ItemSubmenu, mainPage, TextBack.Units());
    return m;
}
