#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include "game/state/app_state.h"
#include "ui/menu_widgets.h"
#include "ui/ttf_font.h"
#include "ui_test_util.h"

namespace {

std::vector<uint16_t> W(const char* s) {
    std::vector<uint16_t> w;
    while (*s) w.push_back(uint8_t(*s++));
    w.push_back(0);
    return w;
}

void Key(SDLKey key, bool press, bool release) {
    SDL_Event e{};
    e.key.keysym.sym = key;
    if (press) {
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        SDL_PushEvent(&e);
    }
    if (release) {
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
    }
}

void Button(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = Uint16(x);
    e.button.y = Uint16(y);
    SDL_PushEvent(&e);
}

void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = Uint16(x);
    e.motion.y = Uint16(y);
    SDL_PushEvent(&e);
}

struct Poll {
    int code, id, second;
};
Poll PollOnce() {
    Poll p{};
    p.id = p.second = 12345;
    p.code = PollMenuEvent(&p.id, &p.second);
    return p;
}

// Rows of the test menu at y = 100: 100..136, 136..172, 172..208.
class Widgets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(TTF_Init(), 0);
        ASSERT_TRUE(EnsureUiScreen());
        ASSERT_TRUE(g_MenuFont.Open(StagedFont("DejaVuSans-Bold.ttf").c_str(), 20));
    }
    void SetUp() override {
        child = CreateMenu(1, nullptr);
        menu = CreateMenu(3, nullptr);
        child->parent = menu;
        SetMenuItem(*child, 0, 99, ItemAction, nullptr, W("Child").data());
        SetMenuItem(*menu, 0, 7, ItemAction, nullptr, W("Play").data());
        SetMenuItem(*menu, 1, 8, ItemSubmenu, child, W("More").data());
        SetMenuItem(*menu, 2, 20, ItemOptionGroup, nullptr, W("Level").data());
        MenuItem& g = menu->items[2];
        CreateChoices(g, 3);
        SetChoice(g, 0, 30, W("Easy").data());
        SetChoice(g, 1, 31, W("Normal").data());
        SetChoice(g, 2, 32, W("Hard").data());
        menu->x = 320;
        menu->y = 100;
        // Real window events (focus, the pointer entering) must not mix in.
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        g_App.MouseState.y = 400;  // below every row
        ResetMenuPointer();
        SetCurrentMenu(menu);
    }
    void TearDown() override {
        DestroyMenu(menu);
        DestroyMenu(child);
    }
    Menu* menu = nullptr;
    Menu* child = nullptr;
};

TEST_F(Widgets, KeysMoveWrapAndIgnore) {
    Key(SDLK_UP, true, true);  // wraps to the last entry
    Poll p = PollOnce();
    EXPECT_EQ(p.code, MenuEventMoved);
    EXPECT_EQ(p.id, 20);
    EXPECT_EQ(p.second, -1);
    EXPECT_EQ(menu->currentIndex, 2);
    EXPECT_TRUE(menu->items[2].highlighted);
    EXPECT_FALSE(menu->items[0].highlighted);

    Key(SDLK_KP2, true, true);  // keypad down wraps to the first
    EXPECT_EQ(PollOnce().code, MenuEventMoved);
    EXPECT_EQ(menu->currentIndex, 0);

    // Left and right have nothing to change on a plain entry.
    Key(SDLK_RIGHT, true, true);
    EXPECT_EQ(PollOnce().code, MenuEventIgnored);

    // A press without its release, and keys without a meaning, give nothing.
    Key(SDLK_DOWN, true, false);
    Key(SDLK_a, true, true);
    p = PollOnce();
    EXPECT_EQ(p.code, MenuEventNone);
    EXPECT_EQ(p.id, -1);
    EXPECT_EQ(p.second, -1);
    EXPECT_EQ(menu->currentIndex, 0);
}

TEST_F(Widgets, ChoicesWrapAtBothEnds) {
    menu->currentItem->highlighted = false;
    PreviousItem(*menu);  // the option group
    struct Step {
        SDLKey key;
        int choice;
    } steps[] = {{SDLK_LEFT, 32}, {SDLK_RIGHT, 30}, {SDLK_KP6, 31}, {SDLK_RIGHT, 32}, {SDLK_RIGHT, 30}, {SDLK_KP4, 32}};
    for (const Step& s : steps) {
        Key(s.key, true, true);
        Poll p = PollOnce();
        EXPECT_EQ(p.code, MenuEventOptionChanged);
        EXPECT_EQ(p.id, 20);
        EXPECT_EQ(p.second, s.choice);
    }
    // Return on a group moves to its next choice.
    Key(SDLK_RETURN, true, true);
    Poll p = PollOnce();
    EXPECT_EQ(p.code, MenuEventOptionChanged);
    EXPECT_EQ(p.second, 30);
    // Selecting by an id no choice has changes nothing.
    EXPECT_FALSE(SelectChoiceById(menu->items[2], 77));
    EXPECT_EQ(menu->items[2].currentChoice->id, 30);
    EXPECT_TRUE(SelectChoiceById(menu->items[2], 31));
    EXPECT_EQ(menu->items[2].currentChoiceIndex, 1);
}

TEST_F(Widgets, LinksAndEscape) {
    Key(SDLK_DOWN, true, true);
    PollOnce();
    Key(SDLK_KP_ENTER, true, true);
    Poll p = PollOnce();
    EXPECT_EQ(p.code, MenuEventActivated);
    EXPECT_EQ(p.id, 8);
    EXPECT_EQ(p.second, -1);
    EXPECT_EQ(CurrentMenu, child);

    Key(SDLK_ESCAPE, true, true);
    p = PollOnce();
    EXPECT_EQ(p.code, MenuEventBack);
    EXPECT_EQ(p.id, -1);
    EXPECT_EQ(CurrentMenu, menu);
    EXPECT_EQ(menu->currentIndex, 0);

    // Without a parent the menu stays current, and Escape still reports Back.
    Key(SDLK_ESCAPE, true, true);
    EXPECT_EQ(PollOnce().code, MenuEventBack);
    EXPECT_EQ(CurrentMenu, menu);
}

TEST_F(Widgets, PointerHoverAndBoundaries) {
    // Onto row 1: one Moved, with the ids left as they were; then nothing.
    Motion(10, 150);
    EXPECT_EQ(PollOnce().code, MenuEventNone);  // the motion is read this frame
    Poll p = PollOnce();
    EXPECT_EQ(p.code, MenuEventMoved);
    EXPECT_EQ(p.id, 12345);
    EXPECT_EQ(menu->currentIndex, 1);
    EXPECT_EQ(PollOnce().code, MenuEventNone);

    // Down while the pointer rests on a row is ignored; the highlight stays.
    Key(SDLK_DOWN, true, true);
    EXPECT_EQ(PollOnce().code, MenuEventIgnored);
    EXPECT_EQ(menu->currentIndex, 1);

    // The boundaries between rows belong to neither.
    struct Case {
        int y, row;
    } cases[] = {{100, -1}, {101, 0}, {135, 0}, {136, -1}, {137, 1}, {171, 1}, {172, -1}, {207, 2}, {208, -1}};
    for (const Case& c : cases) EXPECT_EQ(MenuItemUnderPointer(*menu, c.y), c.row) << "y " << c.y;
}

TEST_F(Widgets, ClicksNeedPressAndReleaseOnOneRow) {
    g_App.MouseState.y = 110;
    EXPECT_EQ(PollOnce().code, MenuEventMoved);
    // Press on row 0, release on row 2: nothing.
    Button(true, 10, 110);
    Button(false, 10, 190);
    EXPECT_EQ(PollOnce().code, MenuEventNone);
    // A release alone, on the row pressed before, does not complete that
    // earlier click either.
    Button(false, 10, 110);
    EXPECT_EQ(PollOnce().code, MenuEventNone);
    // Press and release on row 0 chooses it.
    Button(true, 10, 110);
    Button(false, 12, 112);
    Poll p = PollOnce();
    EXPECT_EQ(p.code, MenuEventActivated);
    EXPECT_EQ(p.id, 7);
    // A click on the option group moves its choice.
    g_App.MouseState.y = 180;
    EXPECT_EQ(PollOnce().code, MenuEventMoved);
    Button(true, 600, 180);
    Button(false, 600, 181);
    p = PollOnce();
    EXPECT_EQ(p.code, MenuEventOptionChanged);
    EXPECT_EQ(p.id, 20);
    EXPECT_EQ(p.second, 31);
}

// A quit request is left in the queue for the loop, not dropped.
TEST_F(Widgets, QuitEventStaysQueued) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    Key(SDLK_DOWN, true, true);
    EXPECT_EQ(PollOnce().code, MenuEventNone);
    SDL_Event e;
    ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUITMASK), 1);
    EXPECT_EQ(e.type, SDL_QUIT);
}

TEST_F(Widgets, LongTextsAreCut) {
    std::vector<uint16_t> longText(100, uint16_t('x'));
    longText.back() = 0;
    SetMenuItem(*menu, 0, 7, ItemAction, nullptr, longText.data());
    int n = 0;
    while (menu->items[0].text[n]) ++n;
    EXPECT_EQ(n, 63);
}

}  // namespace
