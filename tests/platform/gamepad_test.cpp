#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "game/controller.h"
#include "platform/input_events.h"

namespace {

struct KeyEv { bool down; int sym; };

std::vector<KeyEv> Translate(const SDL_Event& ev) {
    SDL_Event out[MaxPadKeyEvents];
    int n = TranslatePadEvent(ev, out);
    std::vector<KeyEv> v;
    for (int i = 0; i < n; ++i) v.push_back({out[i].type == SDL_KEYDOWN, int(out[i].key.keysym.sym)});
    return v;
}

SDL_Event Button(int b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.type = e.type;
    e.jbutton.button = Uint8(b);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}
SDL_Event Hat(Uint8 v) {
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.type = e.type;
    e.jhat.value = v;
    return e;
}
SDL_Event Axis(int axis, int value) {
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.type = e.type;
    e.jaxis.axis = Uint8(axis);
    e.jaxis.value = Sint16(value);
    return e;
}

bool operator==(const KeyEv& a, const KeyEv& b) { return a.down == b.down && a.sym == b.sym; }

class Gamepad : public ::testing::Test {
protected:
    void SetUp() override { ResetPadState(); }
};

TEST_F(Gamepad, ButtonsStandForReturnSpaceAndEscape) {
    struct Row { int button; int sym; };
    const Row rows[] = {{0, SDLK_RETURN}, {1, SDLK_SPACE}, {2, SDLK_SPACE}, {3, SDLK_RETURN},
                        {6, SDLK_ESCAPE}, {7, SDLK_ESCAPE}, {9, SDLK_ESCAPE}};
    for (const Row& r : rows) {
        EXPECT_EQ(std::vector<KeyEv>({{true, r.sym}}), Translate(Button(r.button, true))) << r.button;
        EXPECT_EQ(std::vector<KeyEv>({{false, r.sym}}), Translate(Button(r.button, false))) << r.button;
    }
    // Shoulder buttons and a second pad stand for nothing.
    EXPECT_TRUE(Translate(Button(4, true)).empty());
    SDL_Event other = Button(0, true);
    other.jbutton.which = 1;
    EXPECT_TRUE(Translate(other).empty());
}

TEST_F(Gamepad, HatHoldsDirectionsAndReleasesFirst) {
    EXPECT_EQ(std::vector<KeyEv>({{true, SDLK_UP}}), Translate(Hat(SDL_HAT_UP)));
    EXPECT_TRUE(PadHoldsKey(SDLK_UP));
    // The same value again changes nothing.
    EXPECT_TRUE(Translate(Hat(SDL_HAT_UP)).empty());
    // Up-left to down-right in one event: both releases come before both presses.
    Translate(Hat(SDL_HAT_LEFTUP));
    EXPECT_EQ(std::vector<KeyEv>({{false, SDLK_UP}, {false, SDLK_LEFT}, {true, SDLK_DOWN}, {true, SDLK_RIGHT}}),
              Translate(Hat(SDL_HAT_RIGHTDOWN)));
    EXPECT_TRUE(PadHoldsKey(SDLK_DOWN));
    EXPECT_FALSE(PadHoldsKey(SDLK_UP));
    Translate(Hat(SDL_HAT_CENTERED));
    for (int k : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT}) EXPECT_FALSE(PadHoldsKey(k));
}

TEST_F(Gamepad, StickHasAGapBetweenPressAndRelease) {
    struct Row { int axis, value; std::vector<KeyEv> expect; bool heldAfter; int sym; };
    const Row rows[] = {
        {0, PadAxisPress - 1, {}, false, SDLK_RIGHT},                // not far enough
        {0, PadAxisPress + 1, {{true, SDLK_RIGHT}}, true, SDLK_RIGHT},
        {0, PadAxisRelease + 1, {}, true, SDLK_RIGHT},             // in the gap: still held
        {0, PadAxisRelease - 1, {{false, SDLK_RIGHT}}, false, SDLK_RIGHT},
        {0, 32767, {{true, SDLK_RIGHT}}, true, SDLK_RIGHT},
        {0, -32768, {{false, SDLK_RIGHT}, {true, SDLK_LEFT}}, true, SDLK_LEFT},  // swept across
        {1, -20000, {{true, SDLK_UP}}, true, SDLK_UP},
        {1, 20000, {{false, SDLK_UP}, {true, SDLK_DOWN}}, true, SDLK_DOWN},
        {2, 32767, {}, false, SDLK_UP},                             // a third axis: nothing
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.expect, Translate(Axis(r.axis, r.value))) << r.axis << " " << r.value;
        EXPECT_EQ(r.heldAfter, PadHoldsKey(r.sym)) << r.axis << " " << r.value;
    }
}

TEST_F(Gamepad, HatAndStickHoldTogether) {
    Translate(Hat(SDL_HAT_UP));
    // The stick pressing up too sends no second press; letting the hat go while
    // the stick still holds sends no release.
    EXPECT_TRUE(Translate(Axis(1, -30000)).empty());
    EXPECT_TRUE(Translate(Hat(SDL_HAT_CENTERED)).empty());
    EXPECT_TRUE(PadHoldsKey(SDLK_UP));
    EXPECT_EQ(std::vector<KeyEv>({{false, SDLK_UP}}), Translate(Axis(1, 0)));
}

class PadThroughSdl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        ASSERT_NE(nullptr, SDL_SetVideoMode(64, 64, 0, 0)) << SDL_GetError();
        ResetPadState();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {}
    }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(PadThroughSdl, EventsBecomeKeysAndHeldDirectionsDriveTheCar) {
    SDL_Event e = Hat(SDL_HAT_LEFT);
    ASSERT_EQ(0, SDL_PushEvent(&e));
    e = Button(0, true);
    SDL_PushEvent(&e);
    e = Button(0, false);
    SDL_PushEvent(&e);

    std::vector<KeyEv> seen;
    SDL_Event ev;
    while (PollInputEvent(&ev)) {
        ASSERT_TRUE(ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) << int(ev.type);
        seen.push_back({ev.type == SDL_KEYDOWN, int(ev.key.keysym.sym)});
    }
    EXPECT_EQ(std::vector<KeyEv>({{true, SDLK_LEFT}, {true, SDLK_RETURN}, {false, SDLK_RETURN}}), seen);

    // The game's input: the held direction as a held arrow, the button's
    // release as a key release.
    e = Button(1, true);
    SDL_PushEvent(&e);
    e = Button(1, false);
    SDL_PushEvent(&e);
    GameInput in;
    ReadGameInputFromSDL(in);
    EXPECT_TRUE(in.held[KeyLeft]);
    EXPECT_FALSE(in.held[KeyRight]);
    ASSERT_EQ(1, in.releaseCount);
    EXPECT_EQ(int(KeySpace), in.releases[0]);

    // With the hat back in the middle the car stops.
    e = Hat(SDL_HAT_CENTERED);
    SDL_PushEvent(&e);
    ReadGameInputFromSDL(in);
    EXPECT_FALSE(in.held[KeyLeft]);
}

}  // namespace

namespace {

SDL_Event Key(bool down, SDLKey sym, SDLMod mod) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

TEST_F(PadThroughSdl, AltReturnAsksForTheWindowAndIsNoReturn) {
    TakeWindowToggleRequest();
    SDL_Event e = Key(true, SDLK_RETURN, KMOD_LALT);
    SDL_PushEvent(&e);
    e = Key(false, SDLK_RETURN, KMOD_LALT);
    SDL_PushEvent(&e);
    // Alt let go before Return: the release still belongs to the switch.
    e = Key(true, SDLK_KP_ENTER, KMOD_RALT);
    SDL_PushEvent(&e);
    e = Key(false, SDLK_KP_ENTER, KMOD_NONE);
    SDL_PushEvent(&e);
    // A plain Return afterwards is a Return again.
    e = Key(true, SDLK_RETURN, KMOD_NONE);
    SDL_PushEvent(&e);
    e = Key(false, SDLK_RETURN, KMOD_NONE);
    SDL_PushEvent(&e);

    std::vector<KeyEv> seen;
    SDL_Event ev;
    while (PollInputEvent(&ev))
        if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) seen.push_back({ev.type == SDL_KEYDOWN, int(ev.key.keysym.sym)});
    EXPECT_EQ(std::vector<KeyEv>({{true, SDLK_RETURN}, {false, SDLK_RETURN}}), seen);
    EXPECT_TRUE(TakeWindowToggleRequest());
    EXPECT_FALSE(TakeWindowToggleRequest());  // once per press
}

TEST_F(PadThroughSdl, ReturnReleaseLostInTheSwitchDoesNotEatTheNextReturn) {
    // Switching the window at the press recreates it: the release of that
    // Return is never delivered. The next Return the player presses must
    // still choose the menu entry or set off the bomb.
    TakeWindowToggleRequest();
    SDL_Event e = Key(true, SDLK_RETURN, KMOD_LALT);
    SDL_PushEvent(&e);
    SDL_Event ev;
    while (PollInputEvent(&ev)) {}
    ASSERT_TRUE(TakeWindowToggleRequest());
    e = Key(true, SDLK_RETURN, KMOD_NONE);
    SDL_PushEvent(&e);
    e = Key(false, SDLK_RETURN, KMOD_NONE);
    SDL_PushEvent(&e);

    std::vector<KeyEv> seen;
    while (PollInputEvent(&ev))
        if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) seen.push_back({ev.type == SDL_KEYDOWN, int(ev.key.keysym.sym)});
    EXPECT_EQ(std::vector<KeyEv>({{true, SDLK_RETURN}, {false, SDLK_RETURN}}), seen);
}

}  // namespace
