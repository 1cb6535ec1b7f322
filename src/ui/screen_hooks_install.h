// Puts the game screens, the HUD and the in-game messages into the two hook
// tables: g_GameHooks (what the rules and the lifecycle call) and
// g_ScreenHooks (what the menus call). Called by start-up once the other
// layers have put theirs in.
#pragma once

void InstallGameScreens();

// What a game left open when the program ends in the middle of one (a quit
// event, a fatal error): the HUD fonts and the transition picture, freed
// while the TrueType layer and the GL context still exist.
void FreeGameScreens();
