// Level files: ten 605-byte records per area, read into g_LevelSet.
#include "game/level.h"

#include <cstdio>
#include <cstring>

#include "res/resource.h"

LevelSet g_LevelSet;

// Any value works as long as the level compiler and this reader agree; a
// non-letter keeps the stored code bytes from reading as plain text.
const uint8_t LevelCodeScramble = 0x3C;

namespace {

constexpr int RecordCodeBytes = 5;

// Joins of each wall code, indexed by code - 20.
constexpr uint8_t kWallJoins[16] = {
    0,                                          // 20 none
    JoinLeft | JoinRight,                       // 21
    JoinUp | JoinDown,                          // 22
    JoinUp | JoinDown | JoinLeft | JoinRight,   // 23
    JoinDown | JoinRight,                       // 24
    JoinDown | JoinLeft,                        // 25
    JoinUp | JoinRight,                         // 26
    JoinUp | JoinLeft,                          // 27
    JoinRight,                                  // 28
    JoinLeft,                                   // 29
    JoinDown,                                   // 30
    JoinUp,                                     // 31
    JoinUp | JoinDown | JoinRight,              // 32
    JoinUp | JoinDown | JoinLeft,               // 33
    JoinDown | JoinLeft | JoinRight,            // 34
    JoinUp | JoinLeft | JoinRight,              // 35
};

bool HasJoin(CellCode code, uint8_t side) { return (WallJoinsOf(code) & side) != 0; }

// The one place where an archive path becomes a plain file for the level
// reader (a loose data/level file wins over the archive member).
std::string ResolveLevelPath(const std::string& path) {
    char out[ArchivePathSize];
    ResolveResourcePath(path.c_str(), out);  // on failure out keeps the input, which then fails to open
    return out;
}

}  // namespace

uint8_t WallJoinsOf(int code) {
    if (!IsWallCode(code)) return 0;
    return kWallJoins[code - WallFirst];
}

CellCode WallCodeForJoins(uint8_t joins) {
    joins &= JoinUp | JoinDown | JoinLeft | JoinRight;
    for (int i = 0; i < 16; ++i)
        if (kWallJoins[i] == joins) return static_cast<CellCode>(WallFirst + i);
    return WallFirst;  // unreachable: the table covers all sixteen subsets
}

std::string LevelFilePath(int area) {
    char buf[64];
    snprintf(buf, sizeof buf, "%s%d%s", "zip:data.pak,data/level/level", area + 1, ".lvl");
    return buf;
}

CellCode AutoTileWallIn(const LevelGrid& grid, int x, int y) {
    uint8_t joins = 0;
    if (y > 0 && HasJoin(grid.at(x, y - 1), JoinDown)) joins |= JoinUp;
    if (y < GridHeight - 1 && HasJoin(grid.at(x, y + 1), JoinUp)) joins |= JoinDown;
    if (x > 0 && HasJoin(grid.at(x - 1, y), JoinRight)) joins |= JoinLeft;
    if (x < GridWidth - 1 && HasJoin(grid.at(x + 1, y), JoinLeft)) joins |= JoinRight;
    return WallCodeForJoins(joins);
}

CellCode AutoTileWall(int level, int x, int y) {
    return AutoTileWallIn(g_LevelSet.grids[level], x, y);
}

bool LoadLevelFileInto(const char* plainPath, LevelSet& set) {
    FILE* f = fopen(plainPath, "rb");
    if (!f) {
        fprintf(stderr, "*** Couldn't load level %s\n", plainPath);
        return false;
    }
    for (int level = 0; level < LevelsPerArea; ++level) {
        uint8_t code[RecordCodeBytes];
        uint8_t raw[GridCells * 2];
        if (fread(code, 1, RecordCodeBytes, f) != RecordCodeBytes ||
            fread(raw, 2, GridCells, f) != static_cast<size_t>(GridCells)) {
            fclose(f);
            fprintf(stderr, "Error while reading level %s\n", plainPath);
            return false;
        }
        LevelGrid& grid = set.grids[level];
        for (int i = 0; i < GridCells; ++i) grid.cells[i] = raw[i * 2];  // low byte only
        // In place, row-major: cells above and to the left are already
        // re-tiled, those below and to the right still hold the file's codes.
        for (int y = 0; y < GridHeight; ++y)
            for (int x = 0; x < GridWidth; ++x)
                if (IsWallCode(grid.at(x, y))) grid.at(x, y) = AutoTileWallIn(grid, x, y);
        for (int k = 0; k < RecordCodeBytes; ++k)
            set.codes[level].letters[k] = static_cast<char>(code[k] ^ raw[k * 2] ^ LevelCodeScramble);
    }
    fclose(f);
    return true;
}

bool LoadLevelFile(const char* plainPath) { return LoadLevelFileInto(plainPath, g_LevelSet); }

namespace {

void SwapCodes(LevelGrid& grid, const CellCode (*pairs)[2], int count) {
    for (CellCode& c : grid.cells) {
        for (int i = 0; i < count; ++i) {
            if (c == pairs[i][0]) { c = pairs[i][1]; break; }
            if (c == pairs[i][1]) { c = pairs[i][0]; break; }
        }
    }
}

}  // namespace

void MirrorGridLeftRight(LevelGrid& grid) {
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth / 2; ++x) {
            CellCode t = grid.at(x, y);
            grid.at(x, y) = grid.at(GridWidth - 1 - x, y);
            grid.at(GridWidth - 1 - x, y) = t;
        }
    static const CellCode pairs[][2] = {{24, 25}, {26, 27}, {28, 29}, {32, 33}, {36, 37}, {38, 39}};
    SwapCodes(grid, pairs, 6);
}

void MirrorGridTopBottom(LevelGrid& grid) {
    for (int y = 0; y < GridHeight / 2; ++y)
        for (int x = 0; x < GridWidth; ++x) {
            CellCode t = grid.at(x, y);
            grid.at(x, y) = grid.at(x, GridHeight - 1 - y);
            grid.at(x, GridHeight - 1 - y) = t;
        }
    static const CellCode pairs[][2] = {{24, 26}, {25, 27}, {30, 31}, {34, 35}, {36, 38}, {37, 39}};
    SwapCodes(grid, pairs, 6);
}

void MirrorLeftRight(int level) { MirrorGridLeftRight(g_LevelSet.grids[level]); }
void MirrorTopBottom(int level) { MirrorGridTopBottom(g_LevelSet.grids[level]); }

LevelLookup FindLevelByCode(const char letters[5]) {
    LevelLookup result;
    for (int area = 0; area < AreaCount; ++area) {
        std::string plain = ResolveLevelPath(LevelFilePath(area));
        // An area whose file did not load leaves the previous area's codes
        // in the set; comparing them would report the wrong area.
        if (!LoadLevelFile(plain.c_str())) continue;
        for (int level = 0; level < LevelsPerArea; ++level) {
            if (memcmp(g_LevelSet.codes[level].letters, letters, 5) == 0) {
                result.found = true;
                result.area = area;
                result.level = level;
                return result;
            }
        }
    }
    return result;
}
