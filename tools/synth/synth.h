// Small synthesis kit shared by the effect generator and the module writer:
// oscillators, a seeded noise source, a state-variable filter, envelopes, and
// a 16-bit PCM WAV writer. Everything is deterministic (fixed seeds), so a
// rebuild gives byte-identical data.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace synth {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2 * Pi;

// xorshift32: white noise in -1..1.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
    double Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s / 4294967295.0) * 2 - 1;
    }
};

// Chamberlin state-variable filter; cutoff and resonance may change per
// sample (sweeps). q is damping: 2 = none, small = ringing.
struct Svf {
    double low = 0, band = 0;
    double high = 0;
    void Run(double in, double cutoffHz, double q, double rate) {
        double f = 2 * std::sin(Pi * std::min(cutoffHz, rate * 0.2) / rate);
        low += f * band;
        high = in - low - q * band;
        band += f * high;
    }
};

// Attack-decay envelope: linear attack, exponential decay with time
// constant tau (seconds), all from t = 0.
inline double AttackDecay(double t, double attack, double tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

// Short cosine fade at both ends so that no sample starts or ends on a jump.
inline void EdgeFades(std::vector<double>& x, double rate, double inMs = 0.5, double outMs = 4) {
    size_t nin = std::min(x.size(), size_t(rate * inMs / 1000));
    size_t nout = std::min(x.size(), size_t(rate * outMs / 1000));
    for (size_t i = 0; i < nin; ++i) x[i] *= 0.5 - 0.5 * std::cos(Pi * i / nin);
    for (size_t i = 0; i < nout; ++i) x[x.size() - 1 - i] *= 0.5 - 0.5 * std::cos(Pi * i / nout);
}

// Scales x so that its peak is `peak` (0..1).
inline void Normalize(std::vector<double>& x, double peak) {
    double m = 0;
    for (double v : x) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (double& v : x) v *= peak / m;
}

inline std::vector<int16_t> ToPcm16(const std::vector<double>& x) {
    std::vector<int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        double v = std::max(-1.0, std::min(1.0, x[i]));
        out[i] = int16_t(std::lround(v * 32767));
    }
    return out;
}

inline void Put16(std::string& b, unsigned v) {
    b += char(v & 0xff);
    b += char((v >> 8) & 0xff);
}
inline void Put32(std::string& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}

// Mono or interleaved stereo 16-bit PCM.
inline bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels) {
    std::string b;
    uint32_t dataBytes = uint32_t(pcm.size() * 2);
    b += "RIFF";
    Put32(b, 36 + dataBytes);
    b += "WAVEfmt ";
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, unsigned(channels));
    Put32(b, uint32_t(rate));
    Put32(b, uint32_t(rate * channels * 2));
    Put16(b, unsigned(channels * 2));
    Put16(b, 16);
    b += "data";
    Put32(b, dataBytes);
    for (int16_t s : pcm) Put16(b, uint16_t(s));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace synth
