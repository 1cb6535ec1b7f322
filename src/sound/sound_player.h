// The player calls the sound layer makes, as one table: the program uses
// MikMod through our SDL glue; the fader tests put a recorder in, so the
// state machine is checked call by call without an audio device.
#pragma once

struct SDL_RWops;
struct MODULE;
struct SAMPLE;

struct SoundPlayer {
    bool (*Init)();     // opens the device and the player; false: no sound
    bool (*IsReady)();
    void (*Quit)();
    MODULE* (*LoadModule)(SDL_RWops* stream);  // null: MikMod_errno says why
    void (*FreeModule)(MODULE* module);
    void (*StartModule)(MODULE* module);
    // Rewinds to song position 0, row 0; the player keeps running.
    void (*RewindModule)(MODULE* module);
    int (*SongPosition)(MODULE* module);
    void (*SetVolume)(int volume);  // the player's volume, 0..128
    SAMPLE* (*LoadSample)(SDL_RWops* stream);
    void (*FreeSample)(SAMPLE* sample);
    void (*PlaySample)(SAMPLE* sample);  // start 0, critical
    const char* (*ErrorText)();          // MikMod's text for MikMod_errno
};

extern SoundPlayer g_SoundPlayer;

// The MikMod player behind our SDL glue (the program's choice).
SoundPlayer MikModSoundPlayer();
