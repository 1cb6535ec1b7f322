/*
 * Moves demo recordings between g_DemoRecording and disk. Saving gathers the codes and the
 * settings of g_Game into a DemoFileData, encodes it as six 32-bit header values followed by one
 * byte per code, and writes the file. Loading goes the other way and checks the header before any
 * setting reaches g_Game. Both directions work on the globals of the game in play, so a load
 * replaces the recording held in memory.
 */
#include "game/demo_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/state/app_state.h"
#include "game/demo.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "game/le_bytes.h"
#include "game/lifecycle.h"
#include "game/savegame.h"
#include "platform/atomic_file.h"

// ReadDemo copies a decoded file into the fixed codes array without a length check of its own;
// this equality keeps that copy in bounds.
static_assert(DemoFileMaxCodes == DemoCapacity, "a demo file holds one recording");

std::string DemoFileName(int area, int level) {
    // The separator is already the platform's: the native form of the name
    // is the name itself here.
    char name[64];
    // Area and level count from 0 in the program and from 1 in the name: area 0, level 4 gives
    // demo/demo_1_5.dem.
    std::snprintf(name, sizeof name, "%s_%d_%d%s", "demo/demo", area + 1, level + 1, ".dem");
    return name;
}

// Fills out only after every check has passed, so a rejected file leaves it untouched.
bool DecodeDemoFile(const uint8_t* data, size_t size, DemoFileData& out) {
    if (size < static_cast<size_t>(DemoHeaderBytes)) return false;
    int32_t difficulty = ReadLe32(data + 8);
    int32_t mirrorLR = ReadLe32(data + 12);
    int32_t mirrorTB = ReadLe32(data + 16);
    int32_t length = ReadLe32(data + 20);
    if (length < 0 || length > DemoFileMaxCodes) return false;
    // The earlier checks make this comparison sound: size is at least the header, so the
    // subtraction cannot wrap, and length is not negative, so the cast keeps its value. Bytes
    // after the last code are ignored.
    if (size - DemoHeaderBytes < static_cast<size_t>(length)) return false;
    if (difficulty < Easy || difficulty > Hard) return false;
    if ((mirrorLR != 0 && mirrorLR != 1) || (mirrorTB != 0 && mirrorTB != 1)) return false;
    out.area = ReadLe32(data);
    out.level = ReadLe32(data + 4);
    out.difficulty = difficulty;
    out.mirroredLeftRight = mirrorLR;
    out.mirroredTopBottom = mirrorTB;
    out.codes.assign(data + DemoHeaderBytes, data + DemoHeaderBytes + length);
    return true;
}

std::vector<uint8_t> EncodeDemoFile(const DemoFileData& demo) {
    std::vector<uint8_t> out;
    // An overlong recording is cut, and the header gets the cut count, so the stored length
    // matches the codes that follow.
    size_t n = demo.codes.size() > static_cast<size_t>(DemoFileMaxCodes) ? DemoFileMaxCodes
                                                                           : demo.codes.size();
    out.reserve(DemoHeaderBytes + n);
    AppendLe32(out, demo.area);
    AppendLe32(out, demo.level);
    AppendLe32(out, demo.difficulty);
    AppendLe32(out, demo.mirroredLeftRight);
    AppendLe32(out, demo.mirroredTopBottom);
    AppendLe32(out, static_cast<int32_t>(n));
    out.insert(out.end(), demo.codes.begin(), demo.codes.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

// Reads at most maxBytes; a longer file is cut there and still gives Ok. Missing is kept apart
// from Error so that a caller can treat an absent file differently.
FileReadResult ReadFileBytes(const char* path, size_t maxBytes, std::vector<uint8_t>& out) {
    out.clear();
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return errno == ENOENT ? FileReadResult::Missing : FileReadResult::Error;
    out.resize(maxBytes);
    size_t got = maxBytes ? std::fread(out.data(), 1, maxBytes, f) : 0;
    // The error flag has to be read while the stream is still open.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    out.resize(got);
    if (failed) {
        out.clear();
        return FileReadResult::Error;
    }
    return FileReadResult::Ok;
}

bool ReadDemoFile(const char* path, DemoFileData& out) {
    std::vector<uint8_t> bytes;
    if (ReadFileBytes(path, DemoHeaderBytes + DemoFileMaxCodes, bytes) != FileReadResult::Ok)
        return false;
    return DecodeDemoFile(bytes.data(), bytes.size(), out);
}

bool WriteDemoFile(const char* path, const DemoFileData& demo) {
    std::vector<uint8_t> bytes = EncodeDemoFile(demo);
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}

bool WriteDemo(int area, int level) {
    std::string name = DemoFileName(area, level);
    // A recording that would replay to another end than the game it
    // recorded (after a saved game was loaded in this level, or after a
    // developer key) is not written: a demo that shows something else than
    // what was played is worse than none, and the old file, if any, stays.
    if (!RecordingReplaysLiveGame()) {
        std::fprintf(stderr, "Demo %s not saved: it would not replay this game\n", name.c_str());
        return false;
    }
    DemoFileData demo;
    demo.area = area;
    demo.level = level;
    demo.difficulty = g_Game.difficulty;
    demo.mirroredLeftRight = g_Game.mirroredLeftRight ? 1 : 0;
    demo.mirroredTopBottom = g_Game.mirroredTopBottom ? 1 : 0;
    int n = g_DemoRecording.length;
    if (n < 0) n = 0;
    if (n > DemoCapacity) n = DemoCapacity;
    demo.codes.assign(g_DemoRecording.codes, g_DemoRecording.codes + n);
    if (!WriteDemoFile(name.c_str(), demo)) {
        std::fprintf(stderr, "Couldn't save demo %s\n", name.c_str());
        return false;
    }
    return true;
}

bool ReadDemo(int area, int level) {
    std::string name = DemoFileName(area, level);
    // Cleared before the file is tried, so a failed load leaves an empty recording, while the
    // settings in g_Game stay as they were.
    ClearDemoRecording();
    DemoFileData demo;
    if (!ReadDemoFile(name.c_str(), demo)) {
        std::fprintf(stderr, "Couldn't load demo %s\n", name.c_str());
        return false;
    }
    g_Game.difficulty = demo.difficulty;
    g_Game.mirroredLeftRight = demo.mirroredLeftRight != 0;
    g_Game.mirroredTopBottom = demo.mirroredTopBottom != 0;
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!demo.codes.empty()) std::memcpy(g_DemoRecording.codes, demo.codes.data(), demo.codes.size());
    g_DemoRecording.length = static_cast<int32_t>(demo.codes.size());
    g_DemoRecording.position = 0;
    return true;
}

// With DemoPlayback set, RunGameFrame takes its moves from the recording and appends no codes to
// it. The flags are set before StartGame, so the start-up already runs as a playback.
void StartDemoPlayback(int area, int level) {
    g_App.GameActive = true;
    g_App.MenuActive = false;
    g_App.DemoPlayback = true;
    // FreeMenuCar belongs to the menu action that calls this.
    StartGame(area, level);
}
