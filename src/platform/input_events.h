// The first game pad, seen by the game as the keyboard: its directions are the
// arrow keys (held, so a held direction steps again like a held key) and its
// buttons are Return, Space and Escape. Menus, screens and the game read events
// through PollInputEvent, which turns pad events into key events, and the game
// merges the held directions into its held-key state. With no pad plugged in
// nothing changes.
//
// The same reader takes Alt+Return (window <-> full screen) out of the
// stream, so that no menu, screen or game sees it as Return; the main loop
// asks for it once a frame with TakeWindowToggleRequest.
#pragma once

#include <SDL.h>

// Opens the joystick subsystem and the first pad, if any. False when there
// is none (not an error: the keyboard alone is fine).
bool OpenGamepad();
void CloseGamepad();

// SDL_PollEvent with the pad's events turned into SDL_KEYDOWN / SDL_KEYUP
// events of the keys they stand for (pad events that stand for nothing are
// dropped), and Alt+Return (its press and its release) taken out.
int PollInputEvent(SDL_Event* ev);

// True once after Alt+Return was pressed.
bool TakeWindowToggleRequest();

// Translates one pad event into the key events it stands for, releases first
// (a hat rolled from one diagonal to the opposite one changes all four
// directions at once). Returns how many were written to out. Also updates the
// held directions.
constexpr int MaxPadKeyEvents = 4;
int TranslatePadEvent(const SDL_Event& ev, SDL_Event out[MaxPadKeyEvents]);

// Whether the pad holds the given key (only the four arrows can be held).
bool PadHoldsKey(int sym);

// Forgets every held direction (a pad unplugged, a test's fresh start).
void ResetPadState();

// Axis travel (of 32767) past which a stick counts as a direction, and below
// which it counts as released again: the gap keeps a resting stick that
// hovers around the threshold from chattering.
constexpr int PadAxisPress = 16000;
constexpr int PadAxisRelease = 12000;
