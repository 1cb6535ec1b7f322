// The controller's input from SDL: the frame's key releases and the held
// keys. Kept apart so that the rules and their tests never need a window.
#include <SDL.h>

#include "game/controller.h"

void ReadGameInputFromSDL(GameInput& in) {
    in.releaseCount = 0;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_KEYUP) in.Release(int(ev.key.keysym.sym));
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyState(&count);
    for (int k = 0; k < GameKeyCount; ++k) in.held[k] = keys && k < count && keys[k];
}

void RunGameFrame() {
    static GameInput input;
    ReadGameInputFromSDL(input);
    RunGameFrame(input);
}
