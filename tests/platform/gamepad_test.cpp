#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "game/controller.h"
#include "pad_events.h"
#include "platform/input_events.h"

using namespace padtest;

namespace {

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

}  // namespace
