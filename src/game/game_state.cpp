/*
 * Holds the played level's state, starting with startX and startY at -1.
 */
#include "game/game_state.h"

GameState g_Game;
