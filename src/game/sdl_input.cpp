// The controller's input from SDL: the frame's key releases and the held
// keys. Kept apart so that the rules and their tests never need a window.
#include <SDL.h>

#include <initializer_list>

#include "game/state/app_state.h"
#include "game/controller.h"
#include "platform/input_events.h"

void ReadGameInputFromSDL(GameInput& in) {
    in.releaseCount = 0;
    SDL_Event ev;
    while (PollInputEvent(&ev)) {
        if (ev.type == SDL_KEYUP) in.Release(int(ev.key.keysym.sym));
        // The window's close button, and SIGTERM or Ctrl+C, which SDL turns
        // into this event: dropping it like the other events would leave a
        // game that cannot be closed or terminated. It ends the program the
        // way the menu's Quit does, through the normal shutdown.
        if (ev.type == SDL_QUIT) {
            g_App.QuitRequested = true;
            g_App.FadeOut = 0;
        }
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyState(&count);
    for (int k = 0; k < GameKeyCount; ++k) in.held[k] = keys && k < count && keys[k];
    // A pad's held direction drives the car like a held arrow key.
    for (int k : {int(KeyUp), int(KeyDown), int(KeyLeft), int(KeyRight)})
        if (PadHoldsKey(k)) in.held[k] = true;
}

void RunGameFrame() {
    static GameInput input;
    ReadGameInputFromSDL(input);
    RunGameFrame(input);
}
