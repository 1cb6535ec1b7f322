// Renders music and effects through the game's own MikMod driver without an
// audio device: for the level checks of the shipped music, the mixing
// benchmark and the render tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LevelStats {
    int peak = 0;         // largest |sample|, 0..32768
    double rms = 0;       // over all samples, 0..32768
    size_t clipped = 0;   // samples at full scale (|s| >= 32767)
    double silentSeconds = 0;  // longest stretch with a 50 ms RMS below -60 dBFS
};

LevelStats MeasureLevels(const std::vector<int16_t>& stereo, int rate);

// Opens an offline layer at 44100 Hz (no device), loads the module file and
// renders `seconds` of it at the player's volume (the game's music plays at
// 63) into interleaved stereo. The layer is closed again at the end.
// False with a reason in `error` when the layer or the file fails.
bool RenderModuleFile(const std::string& path, double seconds, int volume, std::vector<int16_t>& out,
                      std::string& error, int* numpos = nullptr);
