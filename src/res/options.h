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
    // 1: play in a window instead of full screen (Alt+Return switches).
    int Windowed = 0;
    std::string Lang = "en";
    // Resolution picked in the options menu, applied on leaving it.
    int PendingWidth = 640;
    int PendingHeight = 480;
};

// The ranges config.ini values must lie in; LoadConfig takes a value
// outside them back to its default (one line on stderr). Speed values below
// 1 still become 1 first.
constexpr int MinScreenWidth = 320, MaxScreenWidth = 7680;
constexpr int MinScreenHeight = 200, MaxScreenHeight = 4320;
constexpr int MaxSpeed = 1000;  // frame units per step: about 17 seconds

extern GameOptions g_Options;
extern IniFile g_ConfigIni;  // config.ini as read, kept for writing it back

// Reads config.ini into g_Options, then the language texts, then the font
// records (through the loader the text layer registers). False stops the
// start-up. An unreadable config.ini ends the program (ReportFatalError).
bool LoadConfig();
// The first part of LoadConfig alone: config.ini into g_Options.
bool LoadConfigOptions();
// Writes the numeric options back into config.ini (atomically: a failed
// save leaves the old file) and returns whether that worked. Keys that the
// file did not have are not added.
bool SaveConfig();

// The font records live in the text layer, which this library cannot call
// directly. That layer registers its reader here once before start-up;
// LoadConfig runs it after the language texts and fails when it fails.
using FontRecordsLoader = bool (*)();
void SetFontRecordsLoader(FontRecordsLoader loader);
