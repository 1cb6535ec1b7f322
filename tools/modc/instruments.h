// The module writer's synthesized instruments: one 16-bit sample each, with
// its loop, tuning, volume envelope and vibrato, ready for an XM instrument.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EnvPoint {
    int tick;
    int value;  // 0..64
};

struct Instrument {
    std::string name;
    std::vector<int16_t> pcm;
    bool loop = false;
    size_t loopStart = 0, loopLength = 0;  // in samples
    int volume = 64;                       // sample volume 0..64
    int panning = 128;
    int relativeNote = 0, finetune = 0;    // tuning so that C-4 sounds at 261.63 Hz
    std::vector<EnvPoint> envelope;        // empty: no volume envelope
    int sustainPoint = -1;
    int fadeout = 0;
    int vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

// Known kinds: pad, lead, bass, pluck, bell, chip, kick, snare, hat, openhat,
// clap. False for an unknown kind.
bool MakeInstrument(const std::string& kind, Instrument& out);
