// raw_levels FILE.raw [FROM_SECONDS [TO_SECONDS]]
// Levels of a 44.1 kHz 16-bit stereo raw file (SDL's disk audio output):
// "peak P rms R first F length L" with peak and RMS in 0..32768 over the
// range, F the first time (seconds from the start of the file) a sample is
// not zero, or -1, and L the file's length in seconds. A negative time
// counts back from the end of the file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sound/offline_render.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) return 1;
    std::vector<int16_t> all;
    int16_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 2, 4096, f)) > 0) all.insert(all.end(), buf, buf + n);
    std::fclose(f);
    const double length = double(all.size() / 2) / 44100;
    double from = argc > 2 ? std::atof(argv[2]) : 0, to = argc > 3 ? std::atof(argv[3]) : length;
    if (from < 0) from = std::max(0.0, length + from);
    if (to < 0) to = std::max(0.0, length + to);
    size_t a = std::min(all.size(), size_t(from * 44100) * 2), b = std::min(all.size(), size_t(to * 44100) * 2);
    std::vector<int16_t> part(all.begin() + long(a), all.begin() + long(b));
    double first = -1;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] != 0) {
            first = double(i / 2) / 44100;
            break;
        }
    LevelStats st = MeasureLevels(part, 44100);
    std::printf("peak %d rms %.1f first %.3f length %.2f\n", st.peak, st.rms, first, length);
    return 0;
}
