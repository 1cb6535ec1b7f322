/*
 * Turns level text into checked boards, encodes them as binary level records, and prints a level
 * set back as text. ParseLevelSource walks the text line by line and hands each full board to
 * FinishLevel, which replaces the provisional wall and special codes with final ones. The checks
 * on an area's size and on codes shared between sources are separate passes over parsed sources.
 * Encoding checks nothing itself, so a caller has to run those passes first. Parsing and checking
 * stop at the first problem, returning false with an error text that begins with the source's
 * name.
 */
#include "levelc/level_source.h"

#include "game/rules.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

std::string Where(const std::string& name, int line) {
    return name + ":" + std::to_string(line) + ": ";
}

// The length is passed explicitly, so the letters need no terminating zero.
std::string CodeText(const LevelCode& code) { return std::string(code.letters, 5); }

bool StartsWithWord(const std::string& line, const char* word, std::string& rest) {
    size_t n = std::char_traits<char>::length(word);
    if (line.compare(0, n, word) != 0) return false;
    // The word must end here or be followed by a space or tab: "titles" is not "title", while a
    // bare "title" matches and leaves rest empty.
    if (line.size() > n && line[n] != ' ' && line[n] != '\t') return false;
    size_t b = line.find_first_not_of(" \t", n);
    rest = b == std::string::npos ? std::string() : line.substr(b);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
    return true;
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// Board characters; 'S' and '#' are resolved after the whole board is read.
bool CellFromChar(char c, CellCode& out) {
    switch (c) {
        case ' ': case '-': out = Floor; return true;
        case '.': out = Hole; return true;
        case '@': out = Start; return true;
        case 'B': out = Bomb; return true;
        case '$': out = Objet; return true;
        case '*': out = ObjetOn; return true;
        case 'X': out = ObjetFixed; return true;
        case '%': out = 16; return true;
        // Provisional: FinishLevel later picks the wall code that fits the neighbouring walls.
        case '#': out = WallFirst; return true;
        // All four cells of a special block get this code at first, and FinishLevel rewrites the
        // other three.
        case 'S': out = SpecialTopLeft; return true;
        default: return false;
    }
}

// Checks one board and gives walls and special blocks their final codes.
bool FinishLevel(SourceLevel& lv, const int (&rowLines)[GridHeight], const std::string& name,
                 std::string& error) {
    LevelGrid& g = lv.grid;
    const std::string code = CodeText(lv.code);

    // Special blocks: every 'S' not yet claimed must be the top-left of a
    // 2 x 2 block of unclaimed 'S' cells.
    bool claimed[GridCells] = {};
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth; ++x) {
            // The scan runs row by row from the left, so the first unclaimed 'S' it meets can only
            // be a top-left corner. Two rows of "SSSS" therefore split into one block at columns
            // 1-2 and another at columns 3-4.
            if (g.at(x, y) != SpecialTopLeft || claimed[y * GridWidth + x]) continue;
            auto isFreeS = [&](int cx, int cy) {
                // The bounds tests come first so that a block hanging over the right or bottom
                // edge is refused before any cell outside the grid is read.
                return cx < GridWidth && cy < GridHeight && g.at(cx, cy) == SpecialTopLeft &&
                       !claimed[cy * GridWidth + cx];
            };
            if (!isFreeS(x + 1, y) || !isFreeS(x, y + 1) || !isFreeS(x + 1, y + 1)) {
                error = Where(name, rowLines[y]) + "level " + code + ": special piece at column " +
                        std::to_string(x + 1) + " is not a 2x2 block of 'S'";
                return false;
            }
            claimed[y * GridWidth + x] = claimed[y * GridWidth + x + 1] = true;
            claimed[(y + 1) * GridWidth + x] = claimed[(y + 1) * GridWidth + x + 1] = true;
            // The top-left cell needs no write, since its provisional code is already the final
            // one.
            g.at(x + 1, y) = SpecialTopRight;
            g.at(x, y + 1) = SpecialBottomLeft;
            g.at(x + 1, y + 1) = SpecialBottomRight;
        }

    int starts = 0, objets = 0, bombs = 0;
    for (CellCode c : g.cells) {
        if (c == Start) ++starts;
        // An object already standing on its hole counts towards the limit too, but an ObjetFixed
        // cell does not.
        if (c == Objet || c == ObjetOn) ++objets;
        if (c == Bomb) ++bombs;
    }
    const std::string at = Where(name, lv.line) + "level " + code + ": ";
    if (starts == 0) { error = at + "no start cell '@'"; return false; }
    if (starts > 1) { error = at + std::to_string(starts) + " start cells '@' (one allowed)"; return false; }
    if (objets > MaxLevelObjets) {
        error = at + std::to_string(objets) + " objects (at most " + std::to_string(MaxLevelObjets) + ")";
        return false;
    }
    if (bombs > MaxLevelBombs) {
        error = at + std::to_string(bombs) + " bombs (at most " + std::to_string(MaxLevelBombs) + ")";
        return false;
    }

    // Walls join toward every neighbouring wall: a grid tiled this way is the
    // fixed point of the reader's re-tiling, so loading gives it back as is.
    LevelGrid plain = g;
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth; ++x) {
            // Joins are worked out from the unchanged copy while g is being rewritten. A wall at
            // (0, 0) with walls to its right and below gets JoinRight | JoinDown; the board's edge
            // itself adds no join.
            if (!IsWallCode(plain.at(x, y))) continue;
            uint8_t joins = 0;
            if (y > 0 && IsWallCode(plain.at(x, y - 1))) joins |= JoinUp;
            if (y < GridHeight - 1 && IsWallCode(plain.at(x, y + 1))) joins |= JoinDown;
            if (x > 0 && IsWallCode(plain.at(x - 1, y))) joins |= JoinLeft;
            if (x < GridWidth - 1 && IsWallCode(plain.at(x + 1, y))) joins |= JoinRight;
            g.at(x, y) = WallCodeForJoins(joins);
        }
    return true;
}

}  // namespace

// A small state machine: cur is null between levels, and once a "level" line sets it, header lines
// and then exactly GridHeight rows follow. Text without levels succeeds with an empty list. On
// failure out keeps what was read so far, possibly with an unfinished last level, so it must not
// be used.
bool ParseLevelSource(const std::string& text, const std::string& name, LevelSource& out,
                      std::string& error) {
    out.name = name;
    out.levels.clear();
    std::map<std::string, int> seen;  // code -> line of its level

    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Points into out.levels, where adding a level may move the elements. It is cleared when a
    // board is full, before the next emplace_back can leave it dangling.
    SourceLevel* cur = nullptr;
    int rows = 0;             // board rows read for the current level
    bool inHeader = false;    // title/note lines may still follow
    int rowLines[GridHeight] = {};

    while (std::getline(in, line)) {
        ++lineNo;
        // getline leaves the '\r' of a CRLF line end, which would otherwise be refused as a board
        // character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comment lines are dropped even between board rows and do not count as rows.
        if (!line.empty() && line[0] == ';') continue;

        std::string rest;
        if (cur && inHeader) {
            if (StartsWithWord(line, "title", rest)) {
                if (!cur->title.empty()) {
                    error = Where(name, lineNo) + "level " + CodeText(cur->code) + " has a second title";
                    return false;
                }
                cur->title = rest;
                continue;
            }
            if (StartsWithWord(line, "note", rest)) {
                cur->notes.push_back(rest);
                continue;
            }
            // The line falls through and is read as a row, so a blank line here is a row of floor,
            // not a separator. From now on "note" is board text too and fails on its 'n'.
            inHeader = false;  // the first board row
        }

        if (cur) {
            // Shorter rows are fine: cells past the end of the line keep the value the new grid
            // started with.
            if (line.size() > static_cast<size_t>(GridWidth)) {
                error = Where(name, lineNo) + "row of " + std::to_string(line.size()) +
                        " characters (at most " + std::to_string(GridWidth) + ")";
                return false;
            }
            for (size_t x = 0; x < line.size(); ++x) {
                CellCode c;
                if (!CellFromChar(line[x], c)) {
                    char buf[96];
                    unsigned char uc = static_cast<unsigned char>(line[x]);
                    // Only printable ASCII is shown as itself; a tab is reported as 0x09. The
                    // unsigned type keeps bytes above 0x7F from turning negative and printing as
                    // long hex numbers.
                    if (uc >= 0x20 && uc < 0x7F)
                        snprintf(buf, sizeof buf, "unknown board character '%c' in column %zu", uc, x + 1);
                    else
                        snprintf(buf, sizeof buf, "unknown board character 0x%02X in column %zu", uc, x + 1);
                    error = Where(name, lineNo) + buf;
                    return false;
                }
                cur->grid.at(static_cast<int>(x), rows) = c;
            }
            // Stored per row because comment lines may lie between rows, so a row's line can't be
            // computed from the level's first line.
            rowLines[rows] = lineNo;
            if (++rows == GridHeight) {
                if (!FinishLevel(*cur, rowLines, name, error)) return false;
                // The level is complete; the next line that is neither blank nor a comment must
                // start a new one, so a surplus row is reported as a missing "level".
                cur = nullptr;
            }
            continue;
        }

        if (IsBlank(line)) continue;
        if (!StartsWithWord(line, "level", rest)) {
            error = Where(name, lineNo) + "expected 'level CODE', found '" + line + "'";
            return false;
        }
        // The copy into letters below reads five characters of rest, so the length must be settled
        // here.
        bool good = rest.size() == 5;
        for (char c : rest) good = good && c >= 'A' && c <= 'Z';
        if (!good) {
            error = Where(name, lineNo) + "bad level code '" + rest + "' (five capital letters A-Z)";
            return false;
        }
        auto dup = seen.find(rest);
        if (dup != seen.end()) {
            error = Where(name, lineNo) + "duplicate level code " + rest + " (first used on line " +
                    std::to_string(dup->second) + ")";
            return false;
        }
        seen[rest] = lineNo;
        out.levels.emplace_back();
        cur = &out.levels.back();
        cur->line = lineNo;
        for (int k = 0; k < 5; ++k) cur->code.letters[k] = rest[k];
        rows = 0;
        inHeader = true;
    }
    // The text ended inside a board. Trailing floor rows can't be left out; each needs its line,
    // even an empty one.
    if (cur) {
        error = Where(name, lineNo) + "level " + CodeText(cur->code) + " ends after " +
                std::to_string(rows) + " of " + std::to_string(GridHeight) + " rows";
        return false;
    }
    return true;
}

// The path doubles as the source name in messages. Binary mode passes the bytes on unchanged, and
// the parser deals with CRLF itself.
bool ReadLevelSourceFile(const std::string& path, LevelSource& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot open";
        return false;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    return ParseLevelSource(ss.str(), path, out, error);
}

bool CheckAreaSource(const LevelSource& src, std::string& error) {
    // EncodeLevelFile would leave missing levels as zero bytes and silently drop surplus ones, so
    // the count is enforced here.
    if (src.levels.size() != static_cast<size_t>(LevelsPerArea)) {
        error = src.name + ": " + std::to_string(src.levels.size()) + " levels (an area holds exactly " +
                std::to_string(LevelsPerArea) + ")";
        return false;
    }
    // A level without an empty hole is won before the first move, with 0
    // moves over its best score; the game refuses it. (Boards without one
    // still parse: the solver and its tests use them as positions.)
    for (const SourceLevel& lv : src.levels) {
        if (CountHoles(lv.grid) == 0) {
            error = Where(src.name, lv.line) + "level " + CodeText(lv.code) + ": no empty hole '.'";
            return false;
        }
    }
    return true;
}

// ParseLevelSource already refuses repeats within one text; this catches them across sources. The
// later use in list order is the one reported, together with the place of the first.
bool CheckCodesUnique(const std::vector<const LevelSource*>& sources, std::string& error) {
    std::map<std::string, std::string> seen;  // code -> "file:line"
    for (const LevelSource* s : sources)
        for (const SourceLevel& lv : s->levels) {
            std::string code = CodeText(lv.code);
            std::string here = s->name + ":" + std::to_string(lv.line);
            auto it = seen.find(code);
            if (it != seen.end()) {
                error = here + ": level code " + code + " is already used at " + it->second;
                return false;
            }
            seen[code] = here;
        }
    return true;
}

// Writes 5 + 2 * GridCells bytes, and out must have room for them. The grid should already have
// its final wall and special codes, as the cells are stored unchanged.
void EncodeLevelRecord(const LevelCode& code, const LevelGrid& grid, uint8_t* out) {
    for (int k = 0; k < 5; ++k)
        out[k] = static_cast<uint8_t>(code.letters[k]) ^ grid.cells[k] ^ LevelCodeScramble;
    for (int i = 0; i < GridCells; ++i) {
        // A cell takes two bytes, its code and then a zero: cell 0 lies at offsets 5 and 6, cell 1
        // at 7 and 8.
        out[5 + 2 * i] = grid.cells[i];
        out[5 + 2 * i + 1] = 0;
    }
}

std::vector<uint8_t> EncodeLevelFile(const LevelSource& src) {
    std::vector<uint8_t> bytes(LevelFileBytes, 0);
    for (int i = 0; i < LevelsPerArea && i < static_cast<int>(src.levels.size()); ++i)
        EncodeLevelRecord(src.levels[i].code, src.levels[i].grid, &bytes[i * LevelRecordBytes]);
    return bytes;
}

// The reverse of CellFromChar, but lossy: joined walls all become '#' and the four special corners
// 'S', which FinishLevel works out again on parsing. The '?' for other codes is refused by the
// parser, so such a dump doesn't read back.
char CellToSourceChar(CellCode code) {
    if (IsWallCode(code)) return '#';
    switch (code) {
        case Floor: return ' ';
        case Hole: return '.';
        case Start: return '@';
        case Bomb: return 'B';
        case Objet: return '$';
        case ObjetOn: return '*';
        case ObjetFixed: return 'X';
        case 16: return '%';
        case SpecialTopLeft: case SpecialTopRight:
        case SpecialBottomLeft: case SpecialBottomRight: return 'S';
        default: return '?';
    }
}

std::string DumpLevelSet(const LevelSet& set, int levelCount) {
    std::string out;
    for (int l = 0; l < levelCount && l < LevelsPerArea; ++l) {
        // The parser skips blank lines between levels, so this separator is not taken for a board
        // row.
        if (l) out += '\n';
        out += "level ";
        for (char c : set.codes[l].letters) out += (c >= 'A' && c <= 'Z') ? c : '?';
        out += '\n';
        for (int y = 0; y < GridHeight; ++y) {
            std::string row;
            for (int x = 0; x < GridWidth; ++x) row += CellToSourceChar(set.grids[l].at(x, y));
            while (!row.empty() && row.back() == ' ') row.pop_back();
            // An empty line is a valid all-floor row, but '-' keeps it visible.
            out += row.empty() ? std::string("-") : row;
            out += '\n';
        }
    }
    return out;
}
