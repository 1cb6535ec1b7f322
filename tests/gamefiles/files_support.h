// Shared pieces of the game-file tests: a scratch working directory with the
// "save" and "demo" folders the program creates at start-up, byte helpers,
// and a way to make writes fail on a file system that root can always write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ScratchDir {
public:
    ScratchDir();  // creates and enters a fresh directory with save/ and demo/
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string oldCwd_;
};

std::vector<uint8_t> ReadAll(const std::string& path);  // empty when missing
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes);
bool Exists(const std::string& path);

void PutLe32(std::vector<uint8_t>& bytes, size_t at, int32_t v);
int32_t GetLe32(const std::vector<uint8_t>& bytes, size_t at);

// While alive, every file write past maxBytes fails (as on a full disk).
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long maxBytes);
    ~FileSizeLimit();

private:
    unsigned long oldSoft_;
    void (*oldHandler_)(int);
};

#include "game/level.h"

// A board from text rows: '#' wall, ' ' floor, '.' hole, 'o' object,
// '*' object in a hole, 'S' start, 'B' bomb, 'X' fixed object. Rows and
// columns left out are walls.
LevelGrid BoardFromText(const std::vector<std::string>& rows);

// A level file of ten records as the game reads it; levels past the given
// grids repeat the last one. Every level gets the five-letter code.
void WriteLevelFile(const std::string& path, const std::vector<LevelGrid>& grids,
                    const char* code = "ABCDE");
