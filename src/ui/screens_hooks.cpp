/*
 * Gives each entry of the hook table a function that does nothing or reports a missing screen
 * once, so the menus can call through g_ScreenHooks without testing for null until real functions
 * are assigned.
 */
#include "ui/screens_hooks.h"

#include <cstdio>

namespace {

enum Missing { MissingHighScores, MissingLoad, MissingSave, MissingCode, MissingDemos, MissingCredits, MissingPages, MissingCount };
bool s_Told[MissingCount] = {};

void NotYet(Missing which, const char* name) {
    if (s_Told[which]) return;
    s_Told[which] = true;
    std::fprintf(stderr, "3DZorvath: the %s screen is not there yet\n", name);
}

void NoHighScores() { NotYet(MissingHighScores, "best scores"); }
void NoLoad() { NotYet(MissingLoad, "load"); }
void NoSave() { NotYet(MissingSave, "save"); }
// The pointers are left untouched, so a caller may read area and level only after true.
bool NoCode(int*, int*) {
    NotYet(MissingCode, "code entry");
    return false;
}
bool NoDemos(int*, int*) {
    NotYet(MissingDemos, "demo list");
    return false;
}
void NoCredits() { NotYet(MissingCredits, "credits"); }
void NoPages(int) { NotYet(MissingPages, "information pages"); }

void NoUpdate(float) {}
void NoSwitch(bool) {}
void Silent() {}

constexpr ScreenHooks DefaultScreenHooks() {
    ScreenHooks h{};
    h.HighScoreScreen = NoHighScores;
    h.LoadScreen = NoLoad;
    h.SaveScreen = NoSave;
    h.CodeEntryScreen = NoCode;
    h.DemoListScreen = NoDemos;
    h.CreditsScreen = NoCredits;
    h.ShowPages = NoPages;
    h.DrawHud = Silent;
    h.UpdateMusic = NoUpdate;
    h.EnableSounds = NoSwitch;
    h.EnableMusic = NoSwitch;
    h.PauseMusic = Silent;
    h.ResumeMusic = Silent;
    h.FadeOutMusic = Silent;
    return h;
}

}  // namespace

// DefaultScreenHooks is a constant expression here, so the table is filled before constructors of
// globals run, and an entry set from one of them is not overwritten.
ScreenHooks g_ScreenHooks = DefaultScreenHooks();

void ResetScreenHooks() {
    g_ScreenHooks = DefaultScreenHooks();
    for (bool& t : s_Told) t = false;
}
