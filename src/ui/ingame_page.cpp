// The page Escape opens during a game: resume, load, save, leave the game.
#include "res/language.h"
#include "ui/menu_pages.h"

Menu* BuildInGamePage(Menu* mainPage) {
    Menu* m = CreateMenu(4, nullptr);
    SetMenuItem(*m, 0, IdResume, ItemAction, nullptr, TextPlay.Units());
    SetMenuItem(*m, 1, IdInGameLoad, ItemAction, nullptr, TextLoad.Units());
    SetMenuItem(*m, 2, IdInGameSave, ItemAction, nullptr, TextSave.Units());
    SetMenuItem(*m, 3, IdInGameQuit, ItemSubmenu, mainPage, TextQuit.Units());
    return m;
}
