// The screens of the records kept on disk: loading and saving the ten
// slots, the best-score table one area at a time, and the name entry after a
// beaten best score. Each runs its own loop and returns to its caller.
#pragma once

// True when a saved game was loaded and started (the main loop then goes on
// in game mode); false when the player left.
bool LoadScreen();
void SaveScreen();
// F1 resets the area shown and writes the score file.
void HighScoreScreen();
// The name for the best score of (area, level); starts from RememberedName
// and leaves the typed name there. The caller writes the score file.
void NameEntryScreen(int area, int level);
