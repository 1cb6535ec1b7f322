// The ASCII level parser over arbitrary text: no crash, and every level it
// accepts compiles to a record the game's reader gives back unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "levelc/level_source.h"
#include "scratch_file.h"

static std::string TempPath() { return FuzzScratchFile("levelsrc"); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LevelSource src;
    std::string error;
    if (!ParseLevelSource(std::string(reinterpret_cast<const char*>(data), size), "fuzz", src, error)) {
        // A rejected text must come with a message for the user.
        if (error.empty()) abort();
        return 0;
    }
    // Accepted text may hold no level at all, and front() below needs at least one.
    if (src.levels.empty()) return 0;
    while (src.levels.size() < static_cast<size_t>(LevelsPerArea)) src.levels.push_back(src.levels.front());
    // Surplus levels are cut off, while a short source has been padded with its first level: A, B
    // becomes A, B, A, A and so on.
    src.levels.resize(LevelsPerArea);

    static const std::string path = TempPath();
    std::vector<uint8_t> bytes = EncodeLevelFile(src);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    fclose(f);
    static LevelSet set;
    if (!LoadLevelFileInto(path.c_str(), set)) abort();
    for (int l = 0; l < LevelsPerArea; ++l) {
        // The comparison covers the walls as well, so the parser's wall tiles must already be the
        // ones the loader settles on.
        if (memcmp(&set.grids[l], &src.levels[l].grid, sizeof(LevelGrid)) != 0) abort();
        if (memcmp(set.codes[l].letters, src.levels[l].code.letters, 5) != 0) abort();
    }
    return 0;
}
