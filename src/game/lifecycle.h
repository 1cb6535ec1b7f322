// Starting, setting up, restarting and advancing levels, and ending a game,
// on g_Game.
#pragma once

#include "game/game_state.h"

// Set up for a demo playback or a new game; the caller has set GameActive,
// cleared MenuActive and set or cleared DemoPlayback.
void StartGame(int area, int level);
// Prepares g_Game for LevelSet[g_Game.level]. False when the level holds
// more objects or bombs than the lists take (message printed, nothing
// written past the lists); the callers then end the program as for a level
// file that cannot be loaded.
//
// The fallback start cell is for a grid that hides its Start under an
// object (a saved game): the loader passes the start cell of the level's own
// data. Without one, such a grid gets no start cell (startX = startY = -1)
// rather than a stale one from an earlier level.
//
// A level with no empty hole is refused as well (one line on stderr).
bool SetUpLevel();
// The same for the grid of a saved game (in LevelSet), which may hold no
// empty hole: it can be saved in the step that fills the last one.
bool SetUpSavedLevel(int fallbackStartX, int fallbackStartY);
// The same on any state, from the given grid (the state's level data).
bool SetUpLevelFrom(GameState& g, const LevelGrid& levelGrid, bool demoPlayback,
                    int fallbackStartX = -1, int fallbackStartY = -1, bool requireHole = true);
bool BuildEntityLists(GameState& g);
void RestartLevel();
bool NextLevel();
bool NextArea();
void EndGame();

// The last Start cell of the grid in row-major order; false when it has none.
bool FindStartCell(const LevelGrid& grid, int& x, int& y);

// Loads area's level file into g_LevelSet: LevelFilePath resolved to a plain
// file, then LoadLevelFile. The default of g_GameHooks.LoadAreaLevels.
bool LoadAreaLevelFile(int area);
