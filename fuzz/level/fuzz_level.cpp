// The level file reader over arbitrary bytes: it must never read past its
// buffers, and whatever it loads must follow the format's rules.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/level.h"
#include "scratch_file.h"

static std::string TempPath() { return FuzzScratchFile("level"); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
    // A short input with an even first byte is repeated up to a whole file
    // (plus a few bytes), so that full loads are reached at once instead of
    // after the fuzzer has grown its inputs past 6050 bytes; the other short
    // inputs are written as they are and exercise the short-file paths.
    std::vector<uint8_t> bytes(input, input + inputSize);
    if (inputSize > 0 && inputSize < 6050 && (input[0] & 1) == 0) {
        bytes.resize(6050 + input[inputSize - 1] % 700);
        for (size_t i = inputSize; i < bytes.size(); ++i) bytes[i] = input[i % inputSize];
    }
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();

    static const std::string path = TempPath();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    fclose(f);

    static LevelSet set;
    const bool ok = LoadLevelFileInto(path.c_str(), set);
    if (ok != (size >= 6050)) abort();
    if (!ok) return 0;
    for (int level = 0; level < LevelsPerArea; ++level) {
        const uint8_t* rec = data + level * 605;
        for (int i = 0; i < GridCells; ++i) {
            const uint8_t raw = rec[5 + 2 * i];
            const CellCode got = set.grids[level].cells[i];
            // Walls stay walls (re-tiled), everything else is kept as stored.
            if (IsWallCode(raw) ? !IsWallCode(got) : got != raw) abort();
        }
        for (int k = 0; k < 5; ++k)
            if (static_cast<uint8_t>(set.codes[level].letters[k]) != (rec[k] ^ rec[5 + 2 * k] ^ LevelCodeScramble))
                abort();
    }
    return 0;
}
