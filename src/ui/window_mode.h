// Alt+Return: the game in a window or full screen, in the menus and during
// play, without losing anything. The context is made anew, so everything
// on the card is uploaded again, as after a change of resolution.
#pragma once

// Once a frame from the main loop: acts on a pending Alt+Return.
void HandleWindowToggle();
// Switches between window and full screen now; the choice is kept in
// config.ini's Windowed. False when the mode could not be opened again.
bool ToggleWindowMode();
