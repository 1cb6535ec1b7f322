#include "ui/menu_widgets.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>

#include "game/state/app_state.h"
#include "gfx/gl2d.h"
#include "gfx/gl_screen.h"
#include "ui/ttf_font.h"
#include "platform/input_events.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

Menu* CurrentMenu = nullptr;
Texture SelectionTexture;

namespace {

constexpr const char* SelectionPath = "zip:data.pak,data/gfx/2d/selection.png";

// The entry under the pointer at the last poll, and the one the left button
// went down on.
int s_HoverIndex = -1;
int s_PressedIndex = -1;

void CopyText(uint16_t (&dst)[MenuTextUnits], const uint16_t* src) {
    int n = 0;
    if (src)
        for (; n < MenuTextUnits - 1 && src[n]; ++n) dst[n] = src[n];
    dst[n] = 0;
}

int TextLength(const uint16_t* t) {
    int n = 0;
    while (t[n]) ++n;
    return n;
}

void Highlight(Menu& menu, int index) {
    if (menu.currentItem) menu.currentItem->highlighted = false;
    menu.currentIndex = index;
    menu.currentItem = &menu.items[size_t(index)];
    menu.currentItem->highlighted = true;
}

void DrawItem(const MenuItem& item, int x, int y) {
    const int L = TextLength(item.text) * MenuLineHeight;
    const int F = g_MenuFont.pointSize;
    const int W = Screen2DWidth;
    switch (item.kind) {
        case ItemAction:
        case ItemSubmenu:
            if (item.highlighted) DrawSelection(x - L / 2, y, x + L / 2, y + F);
            g_MenuFont.DrawText(item.textId, x - W / 2, y, W, F, true, true);
            break;
        case ItemOptionGroup:
            if (item.highlighted)
                DrawSelection((W / 2 - L) / 2 - MenuLineHeight / 2, y, L + (W / 2 - L + MenuLineHeight) / 2, y + F);
            g_MenuFont.DrawText(item.textId, 0, y, W / 2, F, true, true);
            if (item.currentChoice) g_MenuFont.DrawText(item.currentChoice->textId, W / 2, y, W - W / 2, F, true, true);
            break;
        default:
            break;
    }
}

}  // namespace

Menu* CreateMenu(int itemCount, Menu* parent) {
    Menu* m = new Menu;
    m->items.resize(size_t(itemCount > 0 ? itemCount : 0));
    for (MenuItem& it : m->items) it.owner = m;
    m->parent = parent;
    if (!m->items.empty()) m->currentItem = &m->items[0];
    return m;
}

void DestroyMenu(Menu* menu) {
    if (CurrentMenu == menu) CurrentMenu = nullptr;
    delete menu;
}

void SetMenuItem(Menu& menu, int index, int id, int kind, Menu* submenu, const uint16_t* text) {
    if (index < 0 || size_t(index) >= menu.items.size()) return;
    MenuItem& it = menu.items[size_t(index)];
    it.id = id;
    it.kind = kind;
    it.submenu = submenu;
    it.owner = &menu;
    CopyText(it.text, text);
    it.textId = g_MenuFont.RenderText(it.text);
}

void CreateChoices(MenuItem& item, int count) {
    item.choices.assign(size_t(count > 0 ? count : 0), MenuChoice{});
    item.currentChoiceIndex = 0;
    item.currentChoice = item.choices.empty() ? nullptr : &item.choices[0];
}

void SetChoice(MenuItem& item, int index, int id, const uint16_t* text) {
    if (index < 0 || size_t(index) >= item.choices.size()) return;
    MenuChoice& c = item.choices[size_t(index)];
    c.id = id;
    CopyText(c.text, text);
    c.textId = g_MenuFont.RenderText(c.text);
}

void SetChoiceUtf8(MenuItem& item, int index, int id, const char* text) {
    uint16_t wide[MenuTextUnits];
    int n = 0;
    for (; n < MenuTextUnits - 1 && text[n]; ++n) wide[n] = uint8_t(text[n]);
    wide[n] = 0;
    SetChoice(item, index, id, wide);
}

bool SelectChoiceById(MenuItem& item, int id) {
    for (size_t i = 0; i < item.choices.size(); ++i) {
        if (item.choices[i].id == id) {
            item.currentChoiceIndex = int(i);
            item.currentChoice = &item.choices[i];
            return true;
        }
    }
    return false;
}

MenuChoice* NextChoice(MenuItem& item) {
    if (item.kind != ItemOptionGroup || item.choices.empty()) return nullptr;
    item.currentChoiceIndex = (item.currentChoiceIndex + 1) % int(item.choices.size());
    item.currentChoice = &item.choices[size_t(item.currentChoiceIndex)];
    return item.currentChoice;
}

MenuChoice* PreviousChoice(MenuItem& item) {
    if (item.kind != ItemOptionGroup || item.choices.empty()) return nullptr;
    const int n = int(item.choices.size());
    item.currentChoiceIndex = (item.currentChoiceIndex + n - 1) % n;
    item.currentChoice = &item.choices[size_t(item.currentChoiceIndex)];
    return item.currentChoice;
}

MenuItem* FindItemById(Menu& menu, int id) {
    for (MenuItem& it : menu.items)
        if (it.id == id) return &it;
    return nullptr;
}

void SetCurrentMenu(Menu* menu) {
    CurrentMenu = menu;
    if (!menu || menu->items.empty()) return;
    for (MenuItem& it : menu->items) it.highlighted = false;
    menu->currentItem = nullptr;
    Highlight(*menu, 0);
}

void NextItem(Menu& menu) {
    if (menu.items.empty()) return;
    Highlight(menu, (menu.currentIndex + 1) % int(menu.items.size()));
}

void PreviousItem(Menu& menu) {
    if (menu.items.empty()) return;
    const int n = int(menu.items.size());
    Highlight(menu, (menu.currentIndex + n - 1) % n);
}

int ActivateItem(Menu& menu, int direction) {
    MenuItem* it = menu.currentItem;
    if (!it) return -1;
    switch (it->kind) {
        case ItemAction:
            return it->id;
        case ItemSubmenu:
            if (it->submenu) SetCurrentMenu(it->submenu);
            return it->id;
        case ItemOptionGroup: {
            if (direction == 1) NextChoice(*it);
            if (direction == -1) PreviousChoice(*it);
            return it->currentChoice ? it->currentChoice->id : -1;
        }
        default:
            return -1;
    }
}

int MenuRowY(const Menu& menu, int index) { return menu.y + int(1.5f * float(index * MenuLineHeight)); }

int MenuItemUnderPointer(const Menu& menu, int pointerY) {
    for (int i = 0; i < int(menu.items.size()); ++i) {
        const float top = float(menu.y) + 1.5f * float(i * MenuLineHeight);
        const float bottom = float(menu.y) + 1.5f * float(i * MenuLineHeight + MenuLineHeight);
        if (float(pointerY) > top && float(pointerY) < bottom) return i;
    }
    return -1;
}

void ResetMenuPointer() {
    s_HoverIndex = -1;
    s_PressedIndex = -1;
}

namespace {

int Activate(Menu& menu, int* outId, int* outSecondId) {
    MenuItem* it = menu.currentItem;
    if (it && it->kind == ItemOptionGroup) {
        MenuChoice* c = NextChoice(*it);
        *outId = it->id;
        *outSecondId = c ? c->id : -1;
        return MenuEventOptionChanged;
    }
    *outId = ActivateItem(menu, 0);
    *outSecondId = -1;
    return MenuEventActivated;
}

int ChangeChoice(Menu& menu, bool next, int* outId, int* outSecondId) {
    MenuItem* it = menu.currentItem;
    if (!it || it->kind != ItemOptionGroup) return MenuEventIgnored;
    MenuChoice* c = next ? NextChoice(*it) : PreviousChoice(*it);
    *outId = it->id;
    *outSecondId = c ? c->id : -1;
    return MenuEventOptionChanged;
}

}  // namespace

int PollMenuEvent(int* outId, int* outSecondId) {
    int dummyA, dummyB;
    if (!outId) outId = &dummyA;
    if (!outSecondId) outSecondId = &dummyB;
    Menu* menu = CurrentMenu;

    // 1. The pointer: the row under it becomes the highlight. A row span
    //    the whole screen width, so only y is tested.
    int hovered = menu ? MenuItemUnderPointer(*menu, g_App.MouseState.y) : -1;
    if (hovered >= 0) {
        Highlight(*menu, hovered);
        if (hovered != s_HoverIndex) {
            s_HoverIndex = hovered;
            return MenuEventMoved;
        }
        s_HoverIndex = hovered;
    }

    // 2. The frame's events, until one has a result.
    SDL_Event ev;
    while (PollInputEvent(&ev)) {
        if (ev.type == SDL_QUIT) {
            // Not the widgets' to drop: it stays queued for the caller,
            // which ends the program with it.
            SDL_PushEvent(&ev);
            break;
        }
        if (!menu) continue;
        switch (ev.type) {
            case SDL_KEYUP:
                switch (ev.key.keysym.sym) {
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        return Activate(*menu, outId, outSecondId);
                    case SDLK_ESCAPE:
                        if (menu->parent) SetCurrentMenu(menu->parent);
                        *outId = *outSecondId = -1;
                        return MenuEventBack;
                    case SDLK_DOWN:
                    case SDLK_KP2:
                    case SDLK_UP:
                    case SDLK_KP8: {
                        // The pointer holds the highlight while it rests on a row.
                        if (hovered >= 0) return MenuEventIgnored;
                        const bool down = ev.key.keysym.sym == SDLK_DOWN || ev.key.keysym.sym == SDLK_KP2;
                        if (down)
                            NextItem(*menu);
                        else
                            PreviousItem(*menu);
                        *outId = menu->currentItem ? menu->currentItem->id : -1;
                        *outSecondId = -1;
                        return MenuEventMoved;
                    }
                    case SDLK_LEFT:
                    case SDLK_KP4:
                        return ChangeChoice(*menu, false, outId, outSecondId);
                    case SDLK_RIGHT:
                    case SDLK_KP6:
                        return ChangeChoice(*menu, true, outId, outSecondId);
                    default:
                        break;
                }
                break;
            case SDL_MOUSEMOTION:
                // Keeps the pointer of the next poll where the events put it.
                g_App.MouseState.x = ev.motion.x;
                g_App.MouseState.y = ev.motion.y;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT) {
                    const int under = MenuItemUnderPointer(*menu, ev.button.y);
                    if (under >= 0) s_PressedIndex = under;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT) {
                    const int under = MenuItemUnderPointer(*menu, ev.button.y);
                    const int pressed = s_PressedIndex;
                    // Any release ends the press: a click that began on
                    // another row, or before this page was shown, chooses
                    // nothing.
                    s_PressedIndex = -1;
                    if (under >= 0 && under == pressed) {
                        Highlight(*menu, under);
                        return Activate(*menu, outId, outSecondId);
                    }
                }
                break;
            default:
                break;
        }
    }
    *outId = *outSecondId = -1;
    return MenuEventNone;
}

void DrawMenu() {
    Menu* menu = CurrentMenu;
    if (!menu) return;
    Begin2D();
    for (int i = 0; i < int(menu->items.size()); ++i) DrawItem(menu->items[size_t(i)], menu->x, MenuRowY(*menu, i));
    End2D();
}

bool LoadSelectionTexture() {
    SelectionTexture.Reset();
    if (!SelectionTexture.Load(SelectionPath)) return false;  // prints "Couldn't load texture %s"
    const int wrap = EdgeClampSupported ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    SelectionTexture.wrapS = wrap;
    SelectionTexture.wrapT = wrap;
    return SelectionTexture.Upload();
}

bool ReloadSelectionTexture() {
    if (!SelectionTexture.surface) return false;
    SelectionTexture.glName = -1;  // the old context took its name with it
    return SelectionTexture.Upload();
}

void FreeSelectionTexture() { SelectionTexture.Reset(); }

void DrawSelection(int x0, int y0, int x1, int y1) {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    if (SelectionTexture.glName != -1) glBindTexture(GL_TEXTURE_2D, GLuint(SelectionTexture.glName));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, SelectionTexture.envMode);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(float(x0), float(y0));
    glTexCoord2f(1, 0);
    glVertex2f(float(x1), float(y0));
    glTexCoord2f(1, 1);
    glVertex2f(float(x1), float(y1));
    glTexCoord2f(0, 1);
    glVertex2f(float(x0), float(y1));
    glEnd();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
}
