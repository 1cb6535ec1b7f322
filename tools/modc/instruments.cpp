/*
 * Builds the sample and playing parameters for one named instrument kind. MakeInstrument clears
 * the target and picks a builder, which makes a waveform as doubles and passes it to Looped or
 * OneShot; these scale it, convert it to 16-bit PCM and have Tune set the pitch. Sustained kinds
 * sum harmonics into a short repeating loop and shape the sound with a volume envelope. Plucked
 * and struck kinds have their decay baked into the sample and set no envelope.
 */
#include "instruments.h"

#include <cmath>

#include "../synth/synth.h"

using namespace synth;

namespace {

constexpr int Rate = 44100;
// Looped tones are built at 262 Hz over half a second: 131 whole cycles, and
// 132 for the detuned voices, so every loop closes on itself without a click.
constexpr double LoopHz = 262;
// 22050 samples, half a second. Only a tone with an even whole number of hertz completes whole
// cycles in it, so the detuned voices move by 2 Hz and not by 1.
constexpr size_t LoopSamples = Rate / 2;
constexpr double MiddleC = 261.6256;

// XM plays note C-4 at 8363 Hz times 2^((relative + finetune / 128) / 12).
void Tune(Instrument& in, double nativeHz) {
    // v is the distance in semitones from XM's 8363 Hz to the rate at which this sample sounds as
    // middle C. A 262 Hz loop gives about 28.76, stored as relative note 29 and finetune -31.
    double v = 12 * std::log2(Rate * MiddleC / (nativeHz * 8363.0));
    // Rounding to the nearest semitone keeps the rest within half a semitone, well inside the
    // signed byte that holds finetune.
    in.relativeNote = int(std::floor(v + 0.5));
    in.finetune = int(std::lround((v - in.relativeNote) * 128));
    if (in.finetune > 127) in.finetune = 127;
    if (in.finetune < -128) in.finetune = -128;
}

// Band-limited additive tone over one loop; amp(k) gives harmonic k's level.
template <class F>
std::vector<double> Additive(double hz, F amp, int maxHarmonic) {
    // The callers stop at harmonic 24 at most, about 6.3 kHz, far below half the sample rate, so
    // nothing folds back as aliasing.
    std::vector<double> x(LoopSamples, 0.0);
    for (int k = 1; k <= maxHarmonic; ++k) {
        double a = amp(k);
        if (a == 0) continue;
        double w = TwoPi * hz * k / Rate;
        double phase0 = 0.37 * k * k;  // spread phases: less peaky sum
        for (size_t i = 0; i < x.size(); ++i) x[i] += a * std::sin(w * i + phase0);
    }
    return x;
}

// Takes a waveform that fills LoopSamples with whole cycles. It gets no edge fades, because a fade
// would be heard at each turn of the loop.
void Looped(Instrument& in, std::vector<double> x, double peak) {
    Normalize(x, peak);
    in.pcm = ToPcm16(x);
    in.loop = true;
    in.loopStart = 0;
    in.loopLength = in.pcm.size();
    Tune(in, LoopHz);
}

// For samples that play once and stop. nativeHz is the pitch the waveform really has at Rate,
// which Tune needs to bring C-4 to middle C.
void OneShot(Instrument& in, std::vector<double> x, double peak, double nativeHz) {
    Normalize(x, peak);
    EdgeFades(x, Rate, 0.2, 8);
    in.pcm = ToPcm16(x);
    in.loop = false;
    Tune(in, nativeHz);
}

// Calls f once per sample in rising time order. Generators with filters or a running phase depend
// on that order. f is a plain function pointer, so the lambdas can't capture and keep their state
// behind ctx.
std::vector<double> Render(double seconds, double (*f)(double, void*), void* ctx) {
    std::vector<double> x(size_t(seconds * Rate));
    for (size_t i = 0; i < x.size(); ++i) x[i] = f(double(i) / Rate, ctx);
    return x;
}

void Pad(Instrument& in) {
    // Three soft saws 2 Hz apart: a slow chorus inside the loop.
    auto saw = [](int k) { return std::exp(-k / 5.0) / k; };
    std::vector<double> a = Additive(LoopHz, saw, 20);
    std::vector<double> b = Additive(LoopHz + 2, saw, 20);
    std::vector<double> c = Additive(LoopHz - 2, saw, 20);
    for (size_t i = 0; i < a.size(); ++i) a[i] += 0.8 * b[i] + 0.8 * c[i];
    Looped(in, a, 0.8);
    // Points are tick and level. At 125 bpm a tick lasts 20 ms, so the swell to full level takes
    // 24 ticks, or 0.48 s.
    in.envelope = {{0, 0}, {24, 64}, {60, 52}, {200, 52}};
    // Index into the envelope counted from 0: the level waits at {60, 52} until the key is
    // released, then moves on while fadeout lowers it.
    in.sustainPoint = 2;
    in.fadeout = 500;
    in.volume = 44;
}

void Lead(Instrument& in) {
    // A rounded square: odd harmonics falling fast, a little of the evens,
    // and a slow vibrato that sets in after the attack.
    auto sq = [](int k) { return (k % 2 ? 1.0 : 0.18) * std::exp(-k / 4.0) / k; };
    std::vector<double> a = Additive(LoopHz, sq, 16);
    std::vector<double> b = Additive(LoopHz + 2, sq, 16);
    for (size_t i = 0; i < a.size(); ++i) a[i] += 0.35 * b[i];
    Looped(in, a, 0.8);
    in.envelope = {{0, 0}, {2, 64}, {16, 50}, {120, 44}};
    in.sustainPoint = 2;
    in.fadeout = 1400;
    in.vibratoSweep = 60;
    in.vibratoDepth = 3;
    in.vibratoRate = 14;
    in.volume = 50;
}

void Bass(Instrument& in) {
    // Levels of the first four harmonics are set by hand; the rest get a faint 0.04 / k.
    auto warm = [](int k) { return k == 1 ? 1.0 : k == 2 ? 0.45 : k == 3 ? 0.22 : k == 4 ? 0.1 : 0.04 / k; };
    Looped(in, Additive(LoopHz, warm, 8), 0.9);
    in.envelope = {{0, 64}, {10, 46}, {40, 38}, {200, 30}};
    in.sustainPoint = 2;
    in.fadeout = 2600;
    in.volume = 56;
}

void Chip(Instrument& in) {
    // 25 % pulse, band-limited: bright but not harsh; for arpeggios.
    auto pulse = [](int k) { return std::fabs(std::sin(Pi * k * 0.25)) / k * std::exp(-k / 9.0); };
    // The sine term makes every fourth harmonic vanish, as in a real 25 % pulse. Its sign can be
    // dropped because Additive sets its own phases.
    Looped(in, Additive(LoopHz, pulse, 24), 0.8);
    in.envelope = {{0, 64}, {6, 36}, {24, 20}, {80, 14}};
    in.sustainPoint = 3;
    in.fadeout = 3000;
    in.volume = 34;
}

// Plucked string (Karplus-Strong): a noise burst in a delay line with an
// averaging filter, which lowers the pitch by half a sample.
void Pluck(Instrument& in) {
    const size_t n = 168;
    std::vector<double> line(n);
    Noise noise(7);
    Svf soften;
    // The string's shape when plucked a fifth of the way along, with a
    // little noise for the attack: a strong fundamental, a lively onset.
    for (size_t i = 0; i < n; ++i) {
        double x = double(i) / n;
        // A triangle from 0 up to 1 at a fifth of the length and back to 0. The next lines centre
        // it, giving -0.8 to 0.8 before the noise is added.
        double shape = x < 0.2 ? x / 0.2 : (1 - x) / 0.8;
        soften.Run(noise.Next(), 2500, 1.0, Rate);
        line[i] = (shape - 0.5) * 1.6 + 0.5 * soften.low;
    }
    std::vector<double> x(size_t(1.4 * Rate));
    size_t p = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        size_t q = (p + 1) % n;
        double out = line[p];
        // The two weights add up to 0.997, so even the lowest tones lose a little on each trip
        // round the line, and high ones lose more through the averaging. The old value must be
        // read into out first.
        line[p] = 0.4985 * (line[p] + line[q]);
        p = q;
        x[i] = out;
    }
    // The period is 168.5 samples, which gives about 261.7 Hz.
    OneShot(in, x, 0.85, double(Rate) / (n + 0.5));
    in.volume = 52;
}

void Bell(Instrument& in) {
    struct C {
    } c;
    auto f = [](double t, void*) {
        double env = AttackDecay(t, 0.002, 0.6);
        // The modulation depth has its own, shorter envelope, so the bright partials fade before
        // the tone itself. The 3.5 ratio puts them off the harmonic series, which sounds metallic.
        double idx = 1.8 * AttackDecay(t, 0.001, 0.25);
        return std::sin(TwoPi * MiddleC * t + idx * std::sin(TwoPi * MiddleC * 3.5 * t)) * env +
               0.3 * std::sin(TwoPi * MiddleC * 2 * t) * AttackDecay(t, 0.002, 0.3);
    };
    OneShot(in, Render(2.0, f, &c), 0.8, MiddleC);
    in.volume = 40;
}

struct NoiseCtx {
    Noise n{1};
    Svf a, b;
    // Running oscillator phase for Kick and Snare. Hat has no oscillator and carries its decay
    // time here.
    double phase = 0;
};

void Kick(Instrument& in) {
    NoiseCtx c;
    auto f = [](double t, void* p) {
        NoiseCtx& k = *static_cast<NoiseCtx*>(p);
        // The pitch falls from 155 Hz towards 45 Hz and is near 85 Hz after 35 ms. With a moving
        // pitch the phase has to be summed step by step; hz times t would bend it wrongly.
        double hz = 45 + 110 * std::exp(-t / 0.035);
        k.phase += TwoPi * hz / Rate;
        k.a.Run(k.n.Next(), 2500, 1.0, Rate);
        return std::sin(k.phase) * AttackDecay(t, 0.001, 0.16) + 0.25 * k.a.low * AttackDecay(t, 0.0005, 0.006);
    };
    OneShot(in, Render(0.45, f, &c), 0.95, MiddleC);
    in.volume = 60;
}

void Snare(Instrument& in) {
    NoiseCtx c;
    c.n = Noise(29);
    auto f = [](double t, void* p) {
        NoiseCtx& k = *static_cast<NoiseCtx*>(p);
        k.a.Run(k.n.Next(), 4200, 0.9, Rate);
        double hz = 185 + 40 * std::exp(-t / 0.02);
        k.phase += TwoPi * hz / Rate;
        return 0.9 * (k.a.band + 0.5 * k.a.high) * AttackDecay(t, 0.001, 0.07) +
               0.6 * std::sin(k.phase) * AttackDecay(t, 0.001, 0.05);
    };
    OneShot(in, Render(0.3, f, &c), 0.8, MiddleC);
    in.volume = 46;
}

void Clap(Instrument& in) {
    NoiseCtx c;
    c.n = Noise(41);
    auto f = [](double t, void* p) {
        NoiseCtx& k = *static_cast<NoiseCtx*>(p);
        k.a.Run(k.n.Next(), 1600, 0.5, Rate);
        double env = 0;
        // Three short bursts 11 ms apart, then a longer tail from 30 ms. AttackDecay is called
        // with negative times until each one starts.
        for (double s : {0.0, 0.011, 0.022}) env += AttackDecay(t - s, 0.0005, 0.006);
        env += 0.6 * AttackDecay(t - 0.03, 0.001, 0.09);
        return k.a.band * env;
    };
    OneShot(in, Render(0.3, f, &c), 0.75, MiddleC);
    in.volume = 40;
}

void Hat(Instrument& in, double seconds, double tau, uint32_t seed) {
    NoiseCtx c;
    c.n = Noise(seed);
    // Hands tau to the lambda through the context, since it can't capture it.
    c.phase = tau;
    auto f = [](double t, void* p) {
        NoiseCtx& k = *static_cast<NoiseCtx*>(p);
        k.a.Run(k.n.Next(), 7000, 0.6, Rate);
        return k.a.high * AttackDecay(t, 0.0005, k.phase);
    };
    OneShot(in, Render(seconds, f, &c), 0.6, MiddleC);
    in.volume = 26;
    in.panning = 150;
}

}  // namespace

bool MakeInstrument(const std::string& kind, Instrument& out) {
    // Clears whatever the caller left in out, so a builder sets only what differs from the
    // defaults. An unknown kind also leaves out cleared, apart from its name.
    out = Instrument{};
    out.name = kind;
    if (kind == "pad") Pad(out);
    else if (kind == "lead") Lead(out);
    else if (kind == "bass") Bass(out);
    else if (kind == "chip") Chip(out);
    else if (kind == "pluck") Pluck(out);
    else if (kind == "bell") Bell(out);
    else if (kind == "kick") Kick(out);
    else if (kind == "snare") Snare(out);
    else if (kind == "clap") Clap(out);
    else if (kind == "hat") Hat(out, 0.08, 0.018, 61);
    else if (kind == "openhat") Hat(out, 0.4, 0.12, 67);
    else return false;
    return true;
}
