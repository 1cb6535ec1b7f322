#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "game/controller.h"
#include "pad_events.h"
#include "platform/input_events.h"

using namespace padtest;

namespace {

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

TEST_F(PadThroughSdl, AltReleaseOfTheSwitchIsNoKeyOfItsOwn) {
    // A message that ends on any key must stay open through Alt+Return,
    // whichever key is let go first; a later Alt alone is a key again.
    TakeWindowToggleRequest();
    const SDL_Event events[] = {Key(true, SDLK_LALT, KMOD_LALT),     Key(true, SDLK_RETURN, KMOD_LALT),
                                Key(false, SDLK_LALT, KMOD_NONE),    Key(false, SDLK_RETURN, KMOD_NONE),
                                Key(true, SDLK_RALT, KMOD_RALT),     Key(true, SDLK_KP_ENTER, KMOD_RALT),
                                Key(false, SDLK_KP_ENTER, KMOD_RALT), Key(false, SDLK_RALT, KMOD_NONE),
                                Key(true, SDLK_LALT, KMOD_LALT),     Key(false, SDLK_LALT, KMOD_NONE)};
    for (SDL_Event e : events) ASSERT_EQ(0, SDL_PushEvent(&e));
    std::vector<KeyEv> seen;
    SDL_Event ev;
    while (PollInputEvent(&ev))
        if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) seen.push_back({ev.type == SDL_KEYDOWN, int(ev.key.keysym.sym)});
    EXPECT_EQ(std::vector<KeyEv>({{true, SDLK_LALT}, {true, SDLK_RALT}, {true, SDLK_LALT}, {false, SDLK_LALT}}), seen);
    EXPECT_TRUE(TakeWindowToggleRequest());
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
