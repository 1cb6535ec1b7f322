// The menu widget set: a Menu is a vertical list of entries, each a plain
// entry, a link to another menu, or an option group with its choices. One
// menu is current at a time; PollMenuEvent turns the pointer, key releases
// and clicks of a frame into one result code for the menu dispatcher.
//
// The selection texture that marks the highlighted entry also serves the
// other screens through DrawSelection.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/material.h"

enum MenuItemKind : int { ItemAction = 0, ItemSubmenu = 1, ItemOptionGroup = 2 };

enum MenuEvent : int {
    MenuEventBack = -1,
    MenuEventNone = 0,
    MenuEventMoved = 1,
    MenuEventActivated = 2,
    MenuEventOptionChanged = 3,
    MenuEventIgnored = 4,
};

constexpr int MenuTextUnits = 64;  // 63 units and the terminating zero

struct MenuChoice {
    int id = -1;
    uint16_t text[MenuTextUnits] = {};
    int textId = -1;
};

struct Menu;

struct MenuItem {
    int id = -1;
    int kind = ItemAction;
    uint16_t text[MenuTextUnits] = {};
    int textId = -1;
    bool highlighted = false;
    Menu* owner = nullptr;
    Menu* submenu = nullptr;  // ItemSubmenu
    // ItemOptionGroup
    std::vector<MenuChoice> choices;
    int currentChoiceIndex = 0;
    MenuChoice* currentChoice = nullptr;
};

struct Menu {
    std::vector<MenuItem> items;  // fixed at creation
    MenuItem* currentItem = nullptr;
    int currentIndex = 0;
    int x = 0, y = 0;
    Menu* parent = nullptr;
};

// Menus are created and destroyed here (the destroy frees items and choices).
Menu* CreateMenu(int itemCount, Menu* parent);
void DestroyMenu(Menu* menu);

// Fills an entry and renders its text with the menu font. Texts longer than
// 63 units are cut there.
void SetMenuItem(Menu& menu, int index, int id, int kind, Menu* submenu, const uint16_t* text);
// The choices of an option group; the first is current.
void CreateChoices(MenuItem& item, int count);
void SetChoice(MenuItem& item, int index, int id, const uint16_t* text);
void SetChoiceUtf8(MenuItem& item, int index, int id, const char* text);
// Makes the choice with that id current; false (and no change) without one.
bool SelectChoiceById(MenuItem& item, int id);
// Option groups only (null otherwise); wrap around at both ends.
MenuChoice* NextChoice(MenuItem& item);
MenuChoice* PreviousChoice(MenuItem& item);
MenuItem* FindItemById(Menu& menu, int id);

extern Menu* CurrentMenu;
// The menu becomes current: no highlight but on its first entry.
void SetCurrentMenu(Menu* menu);
void NextItem(Menu& menu);
void PreviousItem(Menu& menu);
// The id the current entry reports; opens a link's submenu; moves an option
// group by direction (1 or -1) and gives its current choice's id.
int ActivateItem(Menu& menu, int direction);

// Row i of a menu lies 36 pixels below row i - 1 (1.5 menu lines).
int MenuRowY(const Menu& menu, int index);
// The entry whose row strictly contains pointer y, or -1.
int MenuItemUnderPointer(const Menu& menu, int pointerY);

// One result per frame; outId and outSecondId as the codes define them.
int PollMenuEvent(int* outId, int* outSecondId);
// Forgets the remembered hover and press (a page shown anew, tests).
void ResetMenuPointer();

// The current menu, in its own 2D mode.
void DrawMenu();

// The highlight picture.
extern Texture SelectionTexture;
bool LoadSelectionTexture();
bool ReloadSelectionTexture();
void FreeSelectionTexture();
// Stretched over the rectangle in white; the caller provides the 2D
// projection (Begin2D).
void DrawSelection(int x0, int y0, int x1, int y1);
