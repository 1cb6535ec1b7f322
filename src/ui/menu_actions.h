// Where a menu choice becomes an action: screens, a new or resumed game,
// quitting, the options, and the change of screen resolution that leaving
// the Options page applies.
#pragma once

// Once per menu frame while no fade runs: reads the frame's menu event and
// acts on it.
void RunMenuActions();
// The effect of one reported event (what RunMenuActions does after polling).
void DispatchMenuEvent(int code, int id, int secondId);

// Switches the video mode and uploads everything again (menu scene, fonts,
// selection, footer, board lists); false when the new mode cannot be opened.
bool ChangeResolution(int width, int height);
// The same without the check for an unchanged size: the mode is opened again
// whatever it was (a switch between window and full screen).
bool ReopenVideoMode(int width, int height);
// Back of the Options page: applies the pending resolution and saves
// config.ini; a failed change ends the program.
void ApplyPendingResolution();
// The pause before a mode switch, in milliseconds (1000; tests shorten it).
extern unsigned ResolutionPauseMs;

// Drops the key and pointer events that piled up under a fade (a quit
// request stays queued).
void DropQueuedInput();
// The main page's Quit: the fade-out starts, the music fades with it.
void RequestQuit();

// Back into the running game from the in-game page.
void ResumeGame();
