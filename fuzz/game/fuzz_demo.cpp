// The demo reader over arbitrary bytes, and the playback of whatever it
// accepts on a small level through the real controller and rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_game_common.h"
#include "game/demo_file.h"
#include "game/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzGameSetUp();
    DemoFileData demo;
    if (!DecodeDemoFile(data, size, demo)) return 0;
    if (demo.codes.size() > static_cast<size_t>(DemoFileMaxCodes) || demo.difficulty < 0 || demo.difficulty > 2 ||
        (demo.mirroredLeftRight & ~1) || (demo.mirroredTopBottom & ~1))
        std::abort();

    // What is accepted writes back to the same bytes (up to the codes).
    std::vector<uint8_t> again = EncodeDemoFile(demo);
    if (again.size() > size || !std::equal(again.begin(), again.end(), data)) std::abort();

    // Keep a run short: the playback of the first few hundred codes.
    if (demo.codes.size() > 400) demo.codes.resize(400);
    ReplayResult r;
    if (!ReplayDemo(FuzzBoard(), 0, 0, demo, 20.0f, r)) std::abort();
    if (r.carX < 0 || r.carX >= GridWidth || r.carY < 0 || r.carY >= GridHeight) std::abort();
    return 0;
}
