// Demo files: one small file per area and level holding the difficulty, the
// mirroring and the input codes of a won level, replayed by the game.
//
// File layout, little-endian:
//   0  area (int32, written, not used on reading: the file name decides)
//   4  level (int32, likewise)
//   8  difficulty (0, 1, 2)
//   12 mirroredLeftRight (0 or 1)
//   16 mirroredTopBottom (0 or 1)
//   20 length n (0..64000)
//   24 n input codes
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int DemoHeaderBytes = 24;
constexpr int DemoFileMaxCodes = 64000;

struct DemoFileData {
    int32_t area = 0;
    int32_t level = 0;
    int32_t difficulty = 0;
    int32_t mirroredLeftRight = 0;
    int32_t mirroredTopBottom = 0;
    std::vector<uint8_t> codes;
};

// "demo/demo_<area+1>_<level+1>.dem"
std::string DemoFileName(int area, int level);

// A file whose length field lies outside 0..64000, whose codes are cut short,
// or whose difficulty or mirror flags are not among the values the game
// writes is not a demo: false, and out is left as it was.
bool DecodeDemoFile(const uint8_t* data, size_t size, DemoFileData& out);
std::vector<uint8_t> EncodeDemoFile(const DemoFileData& demo);

// Plain file access for the reader side (demo, saved game, score).
enum class FileReadResult { Ok, Missing, Error };
// Reads at most maxBytes of the file at path: a longer file yields its first
// maxBytes, which is all any of the game's readers look at.
FileReadResult ReadFileBytes(const char* path, size_t maxBytes, std::vector<uint8_t>& out);

// Files by path, for the tools and tests. The game's own calls are below.
bool ReadDemoFile(const char* path, DemoFileData& out);
bool WriteDemoFile(const char* path, const DemoFileData& demo);

// The game's demo of (area, level): WriteDemo saves the current recording with
// the running level's difficulty and mirror flags; it refuses (false, one line
// on stderr) a recording that is known not to replay the game it recorded, see
// savegame.h. ReadDemo fills the recording, the difficulty and the mirror
// flags for a playback; on any failure the recording is left empty, so the
// playback ends on its first frame.
bool WriteDemo(int area, int level);
bool ReadDemo(int area, int level);

// The menu's "Solution" action: starts the playback of the demo of
// (area, level) through the normal start of a game.
void StartDemoPlayback(int area, int level);
