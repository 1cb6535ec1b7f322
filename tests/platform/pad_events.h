// Synthetic pad and key events for the game pad tests.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/input_events.h"

namespace padtest {

struct KeyEv { bool down; int sym; };

// Runs one event through TranslatePadEvent and keeps only what the tests compare. Held directions
// are remembered between calls, so the result depends on the events sent before; ResetPadState
// gives a known start.
inline std::vector<KeyEv> Translate(const SDL_Event& ev) {
    SDL_Event out[MaxPadKeyEvents];
    int n = TranslatePadEvent(ev, out);
    std::vector<KeyEv> v;
    for (int i = 0; i < n; ++i) v.push_back({out[i].type == SDL_KEYDOWN, int(out[i].key.keysym.sym)});
    return v;
}

inline SDL_Event Button(int b, bool down) {
    // Zeroing leaves jbutton.which at 0, the first pad; a test for another pad sets it afterwards.
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.type = e.type;
    e.jbutton.button = Uint8(b);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}
inline SDL_Event Hat(Uint8 v) {
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.type = e.type;
    e.jhat.value = v;
    return e;
}
inline SDL_Event Axis(int axis, int value) {
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.type = e.type;
    e.jaxis.axis = Uint8(axis);
    e.jaxis.value = Sint16(value);
    return e;
}

// Lets EXPECT_EQ compare whole vectors, so order and number of keys count too.
inline bool operator==(const KeyEv& a, const KeyEv& b) { return a.down == b.down && a.sym == b.sym; }


}  // namespace padtest
