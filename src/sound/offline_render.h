// Renders music and effects through the game's own MikMod driver without an
// audio device: for the level checks of the shipped music, the mixing
// benchmark and the render tool. Open the layer with AudioGlueInitOffline
// first and close it with AudioGlueQuit afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MODULE;
struct SAMPLE;

struct LevelStats {
    int peak = 0;              // largest |sample|, 0..32768
    double rms = 0;            // over all samples, 0..32768
    size_t clipped = 0;        // samples at full scale (|s| >= 32767)
    double silentSeconds = 0;  // longest run of 50 ms windows with an RMS below -60 dBFS
};

LevelStats MeasureLevels(const std::vector<int16_t>& stereo, int rate);
double ToDbfs(double level);  // 0..32768 to dB below full scale

// An effect started at a time of the render, as Sample_Play would in game.
struct Cue {
    double at;
    SAMPLE* sample;
};

struct RenderResult {
    int numpos = 0;
    // When the song first went back from a later order position to an
    // earlier one (its loop), or -1 if it never did within the render.
    double loopSeconds = -1;
};

constexpr int OfflineRate = 44100;

// Plays the module (wrapping) at the player's volume (the game's music
// plays at 63) for `seconds` into interleaved 16-bit stereo; the module may
// be null for effects alone. The module is started and stopped, not freed.
RenderResult RenderModule(MODULE* module, double seconds, int volume, const std::vector<Cue>& cues,
                          std::vector<int16_t>& out);

// Module file on disk (or an archive path) into the offline layer; null with
// the reason in error.
MODULE* LoadModulePath(const std::string& path, std::string& error);
SAMPLE* LoadSamplePath(const std::string& path, std::string& error);
