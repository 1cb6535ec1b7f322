// The one place where the menus call screens and sound layers that are
// built on their own: the game screens (best scores, load, save, code entry,
// demo list, credits), the information pages, and the music switches.
// Every entry starts as a stand-in; a screen that is not there yet says so
// once on standard error and returns as if left without a choice. The
// program start-up (or the module that builds a screen) puts the real one
// in.
#pragma once

struct ScreenHooks {
    void (*HighScoreScreen)();
    void (*LoadScreen)();
    void (*SaveScreen)();
    // True with an area and level when the player entered a valid code.
    bool (*CodeEntryScreen)(int* area, int* level);
    // True with an area and level when the player chose a demo to watch.
    bool (*DemoListScreen)(int* area, int* level);
    void (*CreditsScreen)();
    // The information page viewer, starting at a page number.
    void (*ShowPages)(int page);
    // The head-up display of a game frame, inside Begin2D/End2D.
    void (*DrawHud)();

    // Sound layer calls the menus make besides g_GameHooks.PlaySound.
    void (*UpdateMusic)(float step);
    void (*EnableSounds)(bool on);
    void (*EnableMusic)(bool on);
    void (*PauseMusic)();
    void (*ResumeMusic)();
    void (*FadeOutMusic)();
};

extern ScreenHooks g_ScreenHooks;

// Every entry back to its stand-in (and the "not there yet" notes armed
// again, for tests).
void ResetScreenHooks();
