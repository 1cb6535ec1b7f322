#include "ui/modal_loop.h"

#include "game/state/app_state.h"
#include "gfx/gl_screen.h"
#include "ui/screens_hooks.h"
#include "platform/input_events.h"

void SampleMouseState() {
    MouseSample& m = g_App.MouseState;
    int dx = 0, dy = 0;
    SDL_GetRelativeMouseState(&dx, &dy);
    m.buttons = SDL_GetMouseState(&m.x, &m.y);
    m.dx = dx;
    m.dy = dy;
}

void ModalScreen::Run() {
    done_ = false;
    ResetFrameClock();
    while (!done_) {
        StepFrameClock();
        const float step = g_FrameClock.step;
        if (updateMusic) g_ScreenHooks.UpdateMusic(step);
        SampleMouseState();
        Update(step);
        if (done_) break;
        Draw();
        SwapScreen();
        if (!readEvents) continue;
        SDL_Event e;
        while (!done_ && PollInputEvent(&e)) {
            if (e.type == SDL_QUIT) {
                // The window was closed or the program told to end: the
                // screen gives way and leaves the event queued, so every
                // screen its caller opens next gives way too, down to the
                // menu or the game, which end the program.
                SDL_PushEvent(&e);
                done_ = true;
                break;
            }
            HandleEvent(e);
        }
    }
}
