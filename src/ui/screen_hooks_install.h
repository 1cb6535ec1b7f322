// Puts the game screens, the HUD and the in-game messages into the two hook
// tables: g_GameHooks (what the rules and the lifecycle call) and
// g_ScreenHooks (what the menus call). Called by start-up once the other
// layers have put theirs in.
#pragma once

void InstallGameScreens();
