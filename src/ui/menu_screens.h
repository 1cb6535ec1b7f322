// Three screens of the menu: typing a level's five-letter code, choosing a
// recorded demo to watch, and the scrolling credits.
#pragma once

// True with the area and level whose code was typed; false on Escape or a
// code that matches no level.
bool CodeEntryScreen(int* area, int* level);
// True with the demo chosen (area = page, level = row); false when left.
bool DemoListScreen(int* area, int* level);
void CreditsScreen();
