// The in-game controller: one call per frame while a game or a demo
// playback runs and the menu is not shown.
#pragma once

#include <cstdint>

// SDL 1.2 key symbols the controller knows (the values of SDLKey).
enum GameKey : int {
    KeyBackspace = 8, KeyClear = 12, KeyReturn = 13, KeyEscape = 27, KeySpace = 32,
    KeyB = 98, KeyL = 108, KeyN = 110, KeyS = 115, KeyDelete = 127,
    KeyPad0 = 256, KeyPad1 = 257, KeyPad2 = 258, KeyPad3 = 259, KeyPad4 = 260,
    KeyPad6 = 262, KeyPad7 = 263, KeyPad8 = 264, KeyPad9 = 265, KeyPadPeriod = 266,
    KeyPadEnter = 271,
    KeyUp = 273, KeyDown = 274, KeyRight = 275, KeyLeft = 276, KeyInsert = 277,
    KeyHome = 278, KeyEnd = 279, KeyPageUp = 280, KeyPageDown = 281,
    KeyF1 = 282, KeyF2 = 283, KeyF3 = 284, KeyF5 = 286, KeyF6 = 287, KeyF7 = 288,
    KeyF8 = 289, KeyF10 = 291,
};

constexpr int GameKeyCount = 512;  // above SDLK_LAST
constexpr int MaxKeyReleases = 64;

// One frame of keyboard input: the key releases of the frame's events, in
// order, and the held-key state. The program fills it from SDL; tests script
// it.
struct GameInput {
    int releases[MaxKeyReleases] = {};
    int releaseCount = 0;
    bool held[GameKeyCount] = {};

    void Release(int key) {
        if (releaseCount < MaxKeyReleases) releases[releaseCount++] = key;
    }
    void Hold(int key, bool down = true) {
        if (key >= 0 && key < GameKeyCount) held[key] = down;
    }
};

// Drains the SDL event queue (key releases kept, everything else dropped)
// and reads SDL_GetKeyState.
void ReadGameInputFromSDL(GameInput& in);

// One game frame with this input, on g_Game with g_FrameClock.step.
void RunGameFrame(const GameInput& in);
// The program's form: reads the input from SDL first.
void RunGameFrame();

// Forgets the arrow keys held through a dead push (they act again at once);
// a level set-up calls it, so a new board never inherits the old one's keys.
void ReleaseDeadPushLatch();

// The F10 screenshot counter ("ScreenShot%02d.bmp"), from 0 each run.
extern int g_ScreenShotCounter;
