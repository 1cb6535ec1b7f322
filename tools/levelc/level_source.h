// The ASCII level source (data/levels/README.md) and its compiled form: the
// level compiler, the level tests and the solver all read sources through
// this library, so there is one parser and one encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/level.h"

constexpr int MaxLevelObjets = 100;  // Objet + ObjetOn cells
constexpr int MaxLevelBombs = 4;
constexpr int LevelRecordBytes = 5 + GridCells * 2;
constexpr int LevelFileBytes = LevelRecordBytes * LevelsPerArea;

struct SourceLevel {
    LevelCode code;
    std::string title;
    std::vector<std::string> notes;
    // The grid as the game holds it after loading: every wall cell already
    // carries its joins toward all neighbouring walls.
    LevelGrid grid;
    int line = 0;  // line of the "level" header, for messages
};

struct LevelSource {
    std::string name;  // the file name used in messages
    std::vector<SourceLevel> levels;
};

// Parses and checks every level of one source text (any number of levels).
// On failure returns false with `error` = "NAME:LINE: message".
bool ParseLevelSource(const std::string& text, const std::string& name, LevelSource& out,
                      std::string& error);
bool ReadLevelSourceFile(const std::string& path, LevelSource& out, std::string& error);

// An area file holds exactly LevelsPerArea levels, each with at least one
// empty hole.
bool CheckAreaSource(const LevelSource& src, std::string& error);
// No code may appear twice across all the given sources.
bool CheckCodesUnique(const std::vector<const LevelSource*>& sources, std::string& error);

// One 605-byte record: scrambled code, then 300 little-endian cells.
void EncodeLevelRecord(const LevelCode& code, const LevelGrid& grid, uint8_t* out);
// The whole file (LevelFileBytes bytes) of an area that passed CheckAreaSource.
std::vector<uint8_t> EncodeLevelFile(const LevelSource& src);

// The ASCII character of a cell code; '?' for codes the format has no
// character for (they only come from files we did not write).
char CellToSourceChar(CellCode code);
// The ASCII form of a loaded set, which compiles back to the same file.
std::string DumpLevelSet(const LevelSet& set, int levelCount = LevelsPerArea);
