// zorvath-replay LEVELFILE LEVELINDEX DEMOFILE [--step UNITS]
//
// Plays a demo file on one level of a level file, headless, through the
// game's own controller and rules with a fixed frame step, and prints the
// end state as one JSON object. LEVELINDEX is the level within the file as
// the program counts it, 0..9 (the demo file's own level field). The exit
// status is 0 when the playback ran to its end, whether the level was won or
// not (see "won" in the output); 1 for a bad --step (0.06..20, the steps the
// game's clock gives) or file, 2 for a wrong command line.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/demo_file.h"
#include "game/level.h"
#include "game/replay.h"

namespace {

const char Usage[] = "usage: zorvath-replay LEVELFILE LEVELINDEX DEMOFILE [--step UNITS]\n";

bool ParseInt(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (errno || end == s || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The frame steps the game's clock gives: one millisecond (0.06 frame
// units) up to its cap of 20. A smaller step no longer moves the
// animations' float counters, so the playback would never end.
constexpr float MinStep = 0.06f, MaxStep = 20.0f;

bool ParseStep(const char* s, float& out) {
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(s, &end);
    if (errno || end == s || *end || !std::isfinite(v) || !(v >= MinStep && v <= MaxStep)) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* positional[3] = {};
    int count = 0;
    float step = 1.0f;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--step") == 0) {
            if (i + 1 >= argc || !ParseStep(argv[i + 1], step)) {
                std::fprintf(stderr, "zorvath-replay: --step must be a number of frame units from %g to %g, not \"%s\"\n",
                             MinStep, MaxStep, i + 1 < argc ? argv[i + 1] : "");
                return 1;
            }
            ++i;
        } else if (count < 3) {
            positional[count++] = argv[i];
        } else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    if (count != 3) {
        std::fputs(Usage, stderr);
        return 2;
    }
    long levelIndex = 0;
    if (!ParseInt(positional[1], 0, LevelsPerArea - 1, levelIndex)) {
        std::fprintf(stderr, "zorvath-replay: LEVELINDEX must be 0..%d, not \"%s\"\n", LevelsPerArea - 1,
                     positional[1]);
        return 2;
    }

    static LevelSet set;
    // The reader prints its own one-line message on failure.
    if (!LoadLevelFileInto(positional[0], set)) return 1;

    DemoFileData demo;
    if (!ReadDemoFile(positional[2], demo)) {
        std::fprintf(stderr, "zorvath-replay: %s is not a readable demo file\n", positional[2]);
        return 1;
    }

    ReplayResult result;
    int level = static_cast<int>(levelIndex);
    if (!ReplayDemo(set.grids[level], demo.area, level, demo, step, result)) {
        // No frame run: the level set-up refused the level and said why.
        if (result.frames > 0)
            std::fprintf(stderr, "zorvath-replay: the playback did not end within %ld frames\n",
                         result.frames);
        return 1;
    }
    std::printf("%s\n", ReplayResultJson(result).c_str());
    return 0;
}
