// The player's options, read from config.ini at start-up and written back
// when the options menu is left.
#pragma once

#include <string>

class IniFile;

struct GameOptions {
    int Width = 640;
    int Height = 480;
    int Speed = 10;       // frame units per car step; at least 1 after loading
    int Difficulty = 0;   // 0 easy, 1 normal, 2 hard
    int Help = 1;
    int Sound = 1;
    int Music = 1;
    int MipMapping = 0;
    int Reflect = 0;
    std::string Lang = "en";
    // Resolution picked in the options menu, applied on leaving it.
    int PendingWidth = 640;
    int PendingHeight = 480;
};

extern GameOptions g_Options;
extern IniFile g_ConfigIni;

// Reads config.ini into g_Options, then the language texts (and, once the
// text layer exists, the font records). False stops the start-up.
bool LoadConfig();
// Writes the numeric options back into config.ini (atomically).
bool SaveConfig();
