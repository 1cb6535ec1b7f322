// zorvath-sfxgen OUTPUT_DIR
//
// Synthesizes the game's ten sound effects and writes them as 16-bit mono
// WAV files at 44.1 kHz into OUTPUT_DIR under the names the game loads.
// Every effect is built from envelopes, filtered noise, pitch sweeps and FM;
// the seeds are fixed, so the files are the same on every build.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "synth.h"

using namespace synth;

namespace {

constexpr int Rate = 44100;

std::vector<double> Render(double seconds, const std::function<double(double t, size_t i)>& f) {
    std::vector<double> x(size_t(seconds * Rate));
    for (size_t i = 0; i < x.size(); ++i) x[i] = f(double(i) / Rate, i);
    return x;
}

// Menu highlight: a soft, short wooden tick, high and quiet so that running
// through a list does not tire.
std::vector<double> MenuTick() {
    Noise n(11);
    Svf f;
    return Render(0.05, [&](double t, size_t) {
        f.Run(n.Next(), 3200, 0.3, Rate);
        double tone = std::sin(TwoPi * 1760 * t) * AttackDecay(t, 0.0008, 0.010);
        return 0.6 * tone + 0.4 * f.band * AttackDecay(t, 0.0005, 0.004);
    });
}

// Menu choice: a firmer two-part click, a bright transient on a short
// lower body, so it reads as "pressed".
std::vector<double> MenuClick() {
    Noise n(23);
    Svf f;
    return Render(0.09, [&](double t, size_t) {
        f.Run(n.Next(), 5000, 0.5, Rate);
        double transient = f.band * AttackDecay(t, 0.0003, 0.003);
        double body = std::sin(TwoPi * (900 - 2500 * t) * t) * AttackDecay(t, 0.001, 0.022);
        double ping = std::sin(TwoPi * 2400 * t) * AttackDecay(t, 0.0005, 0.012) * 0.35;
        return transient + 0.8 * body + ping;
    });
}

// Undo: a rewind swoosh, band-passed noise whose centre sweeps down while a
// soft sine glides upward, as if the move ran backwards.
std::vector<double> Rewind() {
    Noise n(37);
    Svf f;
    const double len = 0.32;
    return Render(len, [&](double t, size_t) {
        double u = t / len;
        double centre = 4000 * std::pow(0.12, u);
        f.Run(n.Next(), centre, 0.35, Rate);
        double shape = std::sin(Pi * std::pow(u, 0.7));
        double glidePhase = TwoPi * (300 * t + 900 * t * t / (2 * len));
        return 0.9 * f.band * shape + 0.25 * std::sin(glidePhase) * shape;
    });
}

// Blocked push: two dull square-ish knocks, low and short: "no".
std::vector<double> ErrorBlocked() {
    Svf f;
    return Render(0.30, [&](double t, size_t) {
        double sum = 0;
        for (double start : {0.0, 0.14}) {
            double lt = t - start;
            if (lt < 0) continue;
            double sq = std::sin(TwoPi * 160 * lt) + std::sin(TwoPi * 480 * lt) / 3 + std::sin(TwoPi * 800 * lt) / 5;
            sum += sq * AttackDecay(lt, 0.002, 0.045);
        }
        f.Run(sum, 1400, 1.0, Rate);
        return f.low;
    });
}

// Dead push or refused bomb: a falling FM "wah-wah" with vibrato, clearly
// unlike the knock above.
std::vector<double> ErrorDead() {
    const double len = 0.55;
    double phase = 0, modPhase = 0;
    return Render(len, [&](double t, size_t) {
        double u = t / len;
        double freq = 620 * std::pow(0.5, u) * (1 + 0.03 * std::sin(TwoPi * 7 * t));
        phase += TwoPi * freq / Rate;
        modPhase += TwoPi * freq * 2 / Rate;
        double index = 2.2 * (1 - u) + 0.3;
        double env = std::min(1.0, t / 0.01) * (u < 0.8 ? 1 : (1 - u) / 0.2);
        double wah = 0.75 + 0.25 * std::sin(TwoPi * 4.5 * t);
        return std::sin(phase + index * std::sin(modPhase)) * env * wah;
    });
}

// Explosion: a pitch-dropping sub thump, a low-passed noise body with a slow
// tail, and sparse crackles. Peak kept low: the rules start it once per
// destroyed wall in the same frame, and those starts add up in the mixer.
std::vector<double> Explosion() {
    Noise n(51), crack(77);
    Svf body, bright;
    double thumpPhase = 0;
    std::vector<double> x = Render(1.6, [&](double t, size_t) {
        double freq = 35 + 90 * std::exp(-t / 0.08);
        thumpPhase += TwoPi * freq / Rate;
        double thump = std::sin(thumpPhase) * AttackDecay(t, 0.002, 0.25);
        double cutoff = 150 + 2500 * std::exp(-t / 0.18);
        double w = n.Next();
        body.Run(w, cutoff, 0.9, Rate);
        double rumble = body.low * AttackDecay(t, 0.004, 0.45);
        bright.Run(w, 6000, 1.2, Rate);
        double burst = bright.band * AttackDecay(t, 0.001, 0.04);
        double c = crack.Next();
        double crackle = (std::fabs(c) > 0.9985 ? c : 0) * 1.2 * AttackDecay(t, 0.05, 0.3) * (t > 0.05);
        return 0.9 * thump + 1.3 * rumble + 0.5 * burst + crackle;
    });
    // Saturate: the five same-frame starts add up sample for sample, so the
    // peak must stay low; a flatter crest keeps the body loud at that peak.
    Normalize(x, 1.0);
    for (double& v : x) v = std::tanh(3.0 * v);
    return x;
}

// FM bell partial: carrier f, modulator ratio r, index decaying with the
// amplitude so the strike is bright and the tail pure.
double Bell(double t, double f, double ratio, double index, double tau) {
    double env = AttackDecay(t, 0.002, tau);
    return std::sin(TwoPi * f * t + index * env * std::sin(TwoPi * f * ratio * t)) * env;
}

// Bomb picked up: a rising two-note chime (G5 then D6).
std::vector<double> PickupChime() {
    return Render(0.7, [&](double t, size_t) {
        double a = Bell(t, 783.99, 3.5, 1.2, 0.18);
        double b = t > 0.08 ? Bell(t - 0.08, 1174.66, 3.5, 1.2, 0.25) : 0;
        return 0.5 * a + 0.6 * b;
    });
}

// Object fixed in its hole: a deep settle, a falling low tone with a
// resonant thud of filtered noise, like a heavy block dropping into place.
std::vector<double> Settle() {
    Noise n(91);
    Svf f;
    double phase = 0;
    return Render(0.8, [&](double t, size_t) {
        double freq = 55 + 70 * std::exp(-t / 0.06);
        phase += TwoPi * freq / Rate;
        double tone = std::sin(phase) * AttackDecay(t, 0.003, 0.22);
        f.Run(n.Next(), 420, 0.25, Rate);
        double thud = f.band * AttackDecay(t, 0.001, 0.06);
        double ring = std::sin(TwoPi * 220 * t) * AttackDecay(t, 0.01, 0.15) * 0.15;
        return tone + 0.8 * thud + ring;
    });
}

// Message box: a clear bell (A5) with a soft fifth above, long tail.
std::vector<double> MessageBell() {
    return Render(1.5, [&](double t, size_t) {
        return 0.7 * Bell(t, 880, 1.4, 2.0, 0.45) + 0.25 * Bell(t, 1318.5, 1.4, 1.0, 0.3) +
               0.15 * std::sin(TwoPi * 440 * t) * AttackDecay(t, 0.004, 0.5);
    });
}

// Push: a short scrape, band-passed noise with a gritty tremolo, a touch of
// a low body under it.
std::vector<double> Scrape() {
    Noise n(103);
    Svf f, g;
    const double len = 0.2;
    return Render(len, [&](double t, size_t) {
        double u = t / len;
        f.Run(n.Next(), 1100 + 500 * u, 0.6, Rate);
        double grit = 0.6 + 0.4 * std::sin(TwoPi * 55 * t) * std::sin(TwoPi * 31 * t);
        double env = std::min(1.0, t / 0.01) * (1 - u) * (1 - u);
        g.Run(n.Next(), 180, 0.8, Rate);
        return f.band * grit * env + 0.6 * g.low * env;
    });
}

struct Effect {
    const char* file;
    std::vector<double> (*make)();
    // Peak of the file, 0..1. The mixer puts a full-scale centred effect at
    // about -7 dBFS of the output, well above the music at its fader's 63;
    // the explosion stays lower because five starts in one frame add up.
    double peak;
};

const Effect Effects[] = {
    {"menuchoix.wav", MenuTick, 0.55},  {"menuclic.wav", MenuClick, 0.8}, {"back.wav", Rewind, 0.85},
    {"error1.wav", ErrorBlocked, 0.9},  {"error2.wav", ErrorDead, 0.8},   {"explo.wav", Explosion, 0.34},
    {"selbomb.wav", PickupChime, 0.8},  {"transfor.wav", Settle, 0.95},   {"message.wav", MessageBell, 0.8},
    {"push.wav", Scrape, 0.85},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorvath-sfxgen OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const Effect& e : Effects) {
        std::vector<double> x = e.make();
        Normalize(x, e.peak);
        EdgeFades(x, Rate);
        const std::string path = dir + "/" + e.file;
        if (!WriteWav(path, ToPcm16(x), Rate, 1)) {
            std::fprintf(stderr, "zorvath-sfxgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
