#include "platform/input_events.h"

#include <cstdio>

namespace {

SDL_Joystick* g_Pad = nullptr;

// Held directions, by source: the hat and the first stick may both be used.
enum Dir { Up, Down, Left, Right, DirCount };
bool g_HatHeld[DirCount] = {};
bool g_AxisHeld[DirCount] = {};

const SDLKey DirKey[DirCount] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};

bool g_WindowToggle = false;
bool g_SwallowReturnUp = false;
// The Alt of Alt+Return is let go after the switch: that release is no key
// of its own either (a message that ends on any key would close with it).
bool g_SwallowAltUp = false;

bool IsReturn(SDLKey k) { return k == SDLK_RETURN || k == SDLK_KP_ENTER; }
bool IsAlt(SDLKey k) { return k == SDLK_LALT || k == SDLK_RALT; }

bool Held(int d) { return g_HatHeld[d] || g_AxisHeld[d]; }

SDL_Event KeyEvent(bool down, SDLKey sym) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = KMOD_NONE;
    e.key.keysym.unicode = 0;
    return e;
}

// Buttons in the usual order of today's pads: south (0) sets off the bomb and
// confirms in menus, east (1) and west (2) undo, north (3) confirms too; the
// small middle buttons (6 and up: back, start, guide) are Escape. The shoulder
// buttons stand for nothing.
SDLKey ButtonKey(int button) {
    switch (button) {
        case 0: case 3: return SDLK_RETURN;
        case 1: case 2: return SDLK_SPACE;
        case 4: case 5: return SDLK_UNKNOWN;
        default: return SDLK_ESCAPE;
    }
}

// Sets a held direction from one source and emits the key event of a change
// of the combined state.
int SetHeld(bool* source, int d, bool on, SDL_Event* out) {
    bool before = Held(d);
    source[d] = on;
    bool after = Held(d);
    if (before == after) return 0;
    *out = KeyEvent(after, DirKey[d]);
    return 1;
}

}  // namespace

bool OpenGamepad() {
    if (!(SDL_WasInit(SDL_INIT_JOYSTICK) & SDL_INIT_JOYSTICK) &&
        SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    if (SDL_NumJoysticks() < 1) return false;
    g_Pad = SDL_JoystickOpen(0);
    if (!g_Pad) return false;
    SDL_JoystickEventState(SDL_ENABLE);
    std::fprintf(stderr, "Game pad: %s\n", SDL_JoystickName(0) ? SDL_JoystickName(0) : "(unnamed)");
    return true;
}

void CloseGamepad() {
    if (g_Pad) SDL_JoystickClose(g_Pad);
    g_Pad = nullptr;
    ResetPadState();
}

void ResetPadState() {
    for (int d = 0; d < DirCount; ++d) g_HatHeld[d] = g_AxisHeld[d] = false;
}

bool PadHoldsKey(int sym) {
    for (int d = 0; d < DirCount; ++d)
        if (DirKey[d] == sym) return Held(d);
    return false;
}

int TranslatePadEvent(const SDL_Event& ev, SDL_Event out[MaxPadKeyEvents]) {
    int n = 0;
    switch (ev.type) {
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            if (ev.jbutton.which != 0) return 0;
            SDLKey k = ButtonKey(ev.jbutton.button);
            if (k == SDLK_UNKNOWN) return 0;
            out[0] = KeyEvent(ev.type == SDL_JOYBUTTONDOWN, k);
            return 1;
        }
        case SDL_JOYHATMOTION: {
            if (ev.jhat.which != 0 || ev.jhat.hat != 0) return 0;
            Uint8 v = ev.jhat.value;
            bool want[DirCount] = {(v & SDL_HAT_UP) != 0, (v & SDL_HAT_DOWN) != 0,
                                   (v & SDL_HAT_LEFT) != 0, (v & SDL_HAT_RIGHT) != 0};
            // Releases before presses, so a roll from one side to the next
            // never shows two directions at once to a menu.
            for (int d = 0; d < DirCount; ++d)
                if (!want[d]) n += SetHeld(g_HatHeld, d, false, &out[n]);
            for (int d = 0; d < DirCount; ++d)
                if (want[d]) n += SetHeld(g_HatHeld, d, true, &out[n]);
            return n;
        }
        case SDL_JOYAXISMOTION: {
            if (ev.jaxis.which != 0 || ev.jaxis.axis > 1) return 0;
            int v = ev.jaxis.value;
            int neg = ev.jaxis.axis == 0 ? Left : Up;
            int pos = ev.jaxis.axis == 0 ? Right : Down;
            bool negOn = g_AxisHeld[neg] ? v < -PadAxisRelease : v < -PadAxisPress;
            bool posOn = g_AxisHeld[pos] ? v > PadAxisRelease : v > PadAxisPress;
            // Release first (the stick swept through the middle in one event).
            if (!negOn) n += SetHeld(g_AxisHeld, neg, false, &out[n]);
            if (!posOn) n += SetHeld(g_AxisHeld, pos, false, &out[n]);
            if (negOn) n += SetHeld(g_AxisHeld, neg, true, &out[n]);
            if (posOn) n += SetHeld(g_AxisHeld, pos, true, &out[n]);
            return n;
        }
        default:
            return 0;
    }
}

int PollInputEvent(SDL_Event* ev) {
    // Key events made from one pad event wait here for the next calls.
    static SDL_Event pending[MaxPadKeyEvents];
    static int pendingCount = 0, pendingNext = 0;
    for (;;) {
        if (pendingNext < pendingCount) {
            *ev = pending[pendingNext++];
            return 1;
        }
        pendingCount = pendingNext = 0;
        if (!SDL_PollEvent(ev)) return 0;
        switch (ev->type) {
            case SDL_JOYAXISMOTION: case SDL_JOYBALLMOTION: case SDL_JOYHATMOTION:
            case SDL_JOYBUTTONDOWN: case SDL_JOYBUTTONUP:
                pendingCount = TranslatePadEvent(*ev, pending);
                continue;
            case SDL_KEYDOWN:
                if (IsReturn(ev->key.keysym.sym) && (ev->key.keysym.mod & KMOD_ALT)) {
                    g_WindowToggle = true;
                    g_SwallowReturnUp = true;
                    g_SwallowAltUp = true;
                    continue;
                }
                // A new press of Return: the release of the switch's Return
                // is not coming any more (the window it went to was replaced
                // at the press), and this press's release is the player's.
                if (IsReturn(ev->key.keysym.sym)) g_SwallowReturnUp = false;
                if (IsAlt(ev->key.keysym.sym)) g_SwallowAltUp = false;
                return 1;
            case SDL_KEYUP:
                // The release that belongs to Alt+Return is no Return of its
                // own (it would set off a bomb or choose a menu entry).
                if (IsReturn(ev->key.keysym.sym) && g_SwallowReturnUp) {
                    g_SwallowReturnUp = false;
                    continue;
                }
                if (IsAlt(ev->key.keysym.sym) && g_SwallowAltUp) {
                    g_SwallowAltUp = false;
                    continue;
                }
                return 1;
            default:
                return 1;
        }
    }
}

bool TakeWindowToggleRequest() {
    bool r = g_WindowToggle;
    g_WindowToggle = false;
    return r;
}
