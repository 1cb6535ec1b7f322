// The ASCII level source: parsing, the checks, the compiled bytes and the
// dump, measured against the game's own reader.
#include <gtest/gtest.h>

#include <set>

#include "levelc/level_source.h"
#include "test_util.h"

namespace {

// Fifteen rows with every board character and all sixteen wall pieces.
const char* const kShowcase[GridHeight] = {
    "#####  #  #         ",
    "# # #     #  SS     ",
    "#####  ##    SS     ",
    "# # #               ",
    "#####       ###     ",
    "  @                 ",
    "  ##  $ * .     -   ",
    "                    ",
    "  B        #  X %   ",
    "                    ",
    "  SSSS  $$          ",
    "  SSSS              ",
    "                .  B",
    "    #   ##          ",
    "",
};

// Builds one level's source text: the code line, `header` verbatim, then GridHeight rows. An empty
// row still takes a line, so without a header board row y lands on text line y + 2, which the
// expected error positions below rely on. `rows` must hold GridHeight strings, and a non-empty
// header must end in a newline.
std::string Level(const std::string& code, const char* const* rows, const std::string& header = "") {
    std::string s = "level " + code + "\n" + header;
    for (int y = 0; y < GridHeight; ++y) s += std::string(rows[y]) + "\n";
    return s;
}

// A small valid board: one start, one object, one hole.
const char* const kSmall[GridHeight] = {
    "########", "#@ $ . #", "########", "", "", "", "", "", "", "", "", "", "", "", "",
};

std::string TenLevels(const char* prefix = "LVLA") {
    std::string s;
    for (int l = 0; l < LevelsPerArea; ++l)
        s += Level(std::string(prefix).substr(0, 4) + static_cast<char>('A' + l), kSmall) + "\n";
    return s;
}

// Gives the cell a character must parse to when that depends on the character alone. '#' and 'S'
// are left out because their codes depend on the neighbours. Blank and '-' both fall through to
// Floor.
CellCode Expected(char c) {
    switch (c) {
        case '.': return Hole;
        case '@': return Start;
        case 'B': return Bomb;
        case '$': return Objet;
        case '*': return ObjetOn;
        case 'X': return ObjetFixed;
        case '%': return 16;
        default: return Floor;
    }
}

TEST(LevelSource, ParsesCharactersWallsAndSpecialBlocks) {
    LevelSource src;
    std::string err;
    const std::string text = "; comment\n\n" +
                             Level("SHOWS", kShowcase, "title All of it\nnote one\r\nnote two\n; in between\n");
    ASSERT_TRUE(ParseLevelSource(text, "show.txt", src, err)) << err;
    ASSERT_EQ(src.levels.size(), 1u);
    const SourceLevel& lv = src.levels[0];
    EXPECT_EQ(std::string(lv.code.letters, 5), "SHOWS");
    EXPECT_EQ(lv.title, "All of it");
    EXPECT_EQ(lv.notes, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(lv.line, 3);

    std::set<int> wallKinds;
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth; ++x) {
            // Rows may stop early or be empty; the cells after their end must parse as blanks.
            char c = x < static_cast<int>(strlen(kShowcase[y])) ? kShowcase[y][x] : ' ';
            CellCode got = lv.grid.at(x, y);
            if (c == '#') {
                EXPECT_TRUE(IsWallCode(got)) << x << "," << y;
                wallKinds.insert(got);
                // The stored piece joins toward exactly the neighbouring walls.
                auto wall = [&](int cx, int cy) {
                    return cx >= 0 && cy >= 0 && cx < GridWidth && cy < GridHeight &&
                           IsWallCode(lv.grid.at(cx, cy));
                };
                // Cells beyond the edge count as no wall. At (0, 0) the walls to the right and
                // below give JoinDown | JoinRight; the lone wall at (7, 0) has no joins, and (2,
                // 2) has all four.
                uint8_t j = (wall(x, y - 1) ? JoinUp : 0) | (wall(x, y + 1) ? JoinDown : 0) |
                            (wall(x - 1, y) ? JoinLeft : 0) | (wall(x + 1, y) ? JoinRight : 0);
                EXPECT_EQ(WallJoinsOf(got), j) << x << "," << y;
            } else if (c != 'S') {
                EXPECT_EQ(got, Expected(c)) << "'" << c << "' at " << x << "," << y;
            }
        }
    // Four directions, each joined or not, give 2^4 = 16 combinations, and the board holds each at
    // least once.
    EXPECT_EQ(wallKinds.size(), 16u);
    // Special blocks: 36 37 / 38 39, a 4x2 run being two blocks.
    for (auto [bx, by] : {std::pair{13, 1}, std::pair{2, 10}, std::pair{4, 10}}) {
        // Blocks are paired from the left end of a run: in the SSSS at column 2 the piece at
        // column 4 starts a second block.
        EXPECT_EQ(lv.grid.at(bx, by), SpecialTopLeft) << bx;
        EXPECT_EQ(lv.grid.at(bx + 1, by), SpecialTopRight) << bx;
        EXPECT_EQ(lv.grid.at(bx, by + 1), SpecialBottomLeft) << bx;
        EXPECT_EQ(lv.grid.at(bx + 1, by + 1), SpecialBottomRight) << bx;
    }
}

// Compile, write, load with the game's reader: the same grid and code.
TEST(LevelSource, CompiledFileLoadsBackExactly) {
    std::string text;
    const char* codes[LevelsPerArea] = {"SHOWA", "SHOWB", "SMALL", "QWERT", "ZZZZZ",
                                        "AAAAA", "MNOPQ", "SHOWC", "LASTB", "LASTA"};
    // Levels 2, 5 and 8 get the small board. No blank line separates the levels, so a code line
    // may come right after the fifteenth row of the level before it.
    for (int l = 0; l < LevelsPerArea; ++l) text += Level(codes[l], l % 3 == 2 ? kSmall : kShowcase);
    LevelSource src;
    std::string err;
    ASSERT_TRUE(ParseLevelSource(text, "area.txt", src, err)) << err;
    ASSERT_TRUE(CheckAreaSource(src, err)) << err;

    std::vector<uint8_t> bytes = EncodeLevelFile(src);
    // Ten records of 605 bytes: 5 code letters plus 20 * 15 cells of two bytes.
    ASSERT_EQ(bytes.size(), 6050u);
    TempDir dir;
    WriteFile(dir / "area.lvl", bytes);
    LevelSet set;
    ASSERT_TRUE(LoadLevelFileInto((dir / "area.lvl").c_str(), set));
    for (int l = 0; l < LevelsPerArea; ++l) {
        EXPECT_EQ(std::string(set.codes[l].letters, 5), codes[l]);
        EXPECT_EQ(memcmp(&set.grids[l], &src.levels[l].grid, sizeof(LevelGrid)), 0) << "level " << l;
    }

    // The dump is a source for the same bytes.
    LevelSource again;
    ASSERT_TRUE(ParseLevelSource(DumpLevelSet(set), "dump", again, err)) << err;
    EXPECT_EQ(EncodeLevelFile(again), bytes);
}

std::string LevelFromRows(const std::string& code, const std::vector<std::string>& rows) {
    std::vector<const char*> ptrs;
    for (const std::string& r : rows) ptrs.push_back(r.c_str());
    return Level(code, ptrs.data());
}

// kSmall with one row replaced.
std::string SmallWithRow(int y, const std::string& row) {
    std::vector<std::string> rows(kSmall, kSmall + GridHeight);
    rows[y] = row;
    return LevelFromRows("ABCDE", rows);
}

// Five full rows of objects (100), the start and a hole; `extra` goes on
// row 6.
std::string ManyObjects(const std::string& extra) {
    std::vector<std::string> rows(GridHeight, "");
    for (int y = 0; y < 5; ++y) rows[y] = std::string(20, '$');
    rows[6] = "@ . " + extra;
    return LevelFromRows("ABCDE", rows);
}

// 100 objects and four bombs are exactly at the limits and pass. The 101 objects and five bombs in
// the table below show the other side.
TEST(LevelSource, ObjectAndBombLimitsAreInclusive) {
    LevelSource src;
    std::string err;
    EXPECT_TRUE(ParseLevelSource(ManyObjects("BBBB"), "x", src, err)) << err;
}

struct Refusal {
    const char* name;
    std::string text;
    const char* message;  // the expected start of the message
};

TEST(LevelSource, RefusesBadLevelsNamingFileAndLine) {
    const std::vector<Refusal> cases = {
        {"no start", SmallWithRow(1, "#  $ . #"), "bad.txt:1: level ABCDE: no start cell"},
        {"two starts", SmallWithRow(4, "@"), "bad.txt:1: level ABCDE: 2 start cells"},
        {"101 objects", ManyObjects("*"), "bad.txt:1: level ABCDE: 101 objects (at most 100)"},
        {"five bombs", SmallWithRow(4, "BBBBB"), "bad.txt:1: level ABCDE: 5 bombs (at most 4)"},
        {"special block one row high", SmallWithRow(4, "SS"), "bad.txt:6: level ABCDE: special piece at column 1"},
        {"special block three wide", SmallWithRow(4, "SSS"), "bad.txt:6: level ABCDE: special piece"},
        {"row too long", SmallWithRow(7, std::string(21, '#')), "bad.txt:9: row of 21 characters"},
        {"unknown character", SmallWithRow(7, "  o"), "bad.txt:9: unknown board character 'o' in column 3"},
        {"tab", SmallWithRow(7, "\t"), "bad.txt:9: unknown board character 0x09 in column 1"},
        {"lower-case code", "level abcde\n", "bad.txt:1: bad level code 'abcde'"},
        {"short code", "level ABCD\n", "bad.txt:1: bad level code 'ABCD'"},
        {"code with a digit", "level ABC1E\n", "bad.txt:1: bad level code"},
        {"garbage outside a level", "; ok\nhello\n", "bad.txt:2: expected 'level CODE'"},
        {"too few rows", "level ABCDE\n#@$.#\n\n", "bad.txt:3: level ABCDE ends after 2 of 15 rows"},
        {"second title", "level ABCDE\ntitle a\ntitle b\n", "bad.txt:3: level ABCDE has a second title"},
        {"duplicate code", Level("ABCDE", kSmall) + "\n" + Level("ABCDE", kSmall),
         "bad.txt:18: duplicate level code ABCDE (first used on line 1)"},
    };
    for (const Refusal& c : cases) {
        LevelSource src;
        std::string err;
        EXPECT_FALSE(ParseLevelSource(c.text, "bad.txt", src, err)) << c.name;
        // rfind from position 0 tests that err starts with the message.
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << c.name << ": got '" << err << "'";
    }
}

TEST(LevelSource, AreaNeedsTenLevelsAndCodesUniqueAcrossFiles) {
    LevelSource nine, ten, other;
    std::string err;
    std::string text = TenLevels();
    ASSERT_TRUE(ParseLevelSource(text, "ten.txt", ten, err)) << err;
    EXPECT_TRUE(CheckAreaSource(ten, err));

    // Cutting at the last 'level ' leaves nine complete levels. They still parse, because the
    // count is left to CheckAreaSource.
    ASSERT_TRUE(ParseLevelSource(text.substr(0, text.rfind("level ")), "nine.txt", nine, err)) << err;
    EXPECT_FALSE(CheckAreaSource(nine, err));
    EXPECT_EQ(err, "nine.txt: 9 levels (an area holds exactly 10)");

    ASSERT_TRUE(ParseLevelSource(TenLevels("OTHR"), "other.txt", other, err));
    EXPECT_TRUE(CheckCodesUnique({&ten, &other}, err)) << err;
    other.levels[7].code = ten.levels[2].code;
    EXPECT_FALSE(CheckCodesUnique({&ten, &other}, err));
    EXPECT_EQ(err, "other.txt:" + std::to_string(other.levels[7].line) +
                       ": level code LVLAC is already used at ten.txt:" + std::to_string(ten.levels[2].line));
}

// A level without an empty hole parses (as a position) but no area may
// hold one: the game would count it won before the first move.
TEST(LevelSource, AreaLevelsNeedAnEmptyHole) {
    const struct {
        // Each row is as long as the one it replaces. '*' is a hole already filled and 'X' does
        // not count as an empty one; the last row has no object either.
        const char* row;
    } cases[] = {{"#@ $   #"}, {"#@ * X #"}, {"#@     #"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::string text = TenLevels();
        // The sixth level's second row holds its object and hole.
        size_t at = 0;
        // Each search starts one past the last hit, so six rounds end at the sixth level.
        for (int i = 0; i < 6; ++i) at = text.find("#@ $ . #", at + 1);
        text.replace(at, 8, c.row);
        LevelSource src;
        std::string err;
        ASSERT_TRUE(ParseLevelSource(text, "area.txt", src, err)) << err;
        EXPECT_FALSE(CheckAreaSource(src, err));
        EXPECT_EQ(err, "area.txt:" + std::to_string(src.levels[5].line) + ": level LVLAF: no empty hole '.'");
    }
}

TEST(LevelSource, RecordLayoutAndScrambling) {
    LevelGrid g;
    g.at(0, 0) = 23;
    g.at(3, 0) = Hole;
    g.at(19, 14) = ObjetOn;
    LevelCode code;
    memcpy(code.letters, "PQRST", 5);
    uint8_t rec[LevelRecordBytes];
    EncodeLevelRecord(code, g, rec);
    // Letter i is XORed with the low byte of cell i and a constant, so reading a code back needs
    // the cells as well.
    EXPECT_EQ(rec[0], 'P' ^ 23 ^ LevelCodeScramble);
    EXPECT_EQ(rec[1], 'Q' ^ 0 ^ LevelCodeScramble);
    EXPECT_EQ(rec[3], 'S' ^ Hole ^ LevelCodeScramble);
    // The cells follow the five letters row by row, two bytes each with the low byte first: (0, 0)
    // is at bytes 5 and 6, and (19, 14) fills the last two.
    EXPECT_EQ(rec[5], 23);
    EXPECT_EQ(rec[6], 0);
    EXPECT_EQ(rec[LevelRecordBytes - 2], ObjetOn);
    EXPECT_EQ(rec[LevelRecordBytes - 1], 0);
}

TEST(LevelSource, DumpMarksCodesWithoutACharacter) {
    LevelSet set;
    set.grids[0].at(4, 2) = 9;
    set.grids[0].at(5, 2) = 200;
    // The literal is split because \x takes in every hex digit that follows, and D and E are hex
    // digits.
    memcpy(set.codes[0].letters, "AB\x01" "DE", 5);
    std::string dump = DumpLevelSet(set, 1);
    EXPECT_EQ(dump.substr(0, 12), "level AB?DE\n");
    // Codes 9 and 200 each become '?', as the letter 0x01 did above. Empty rows are written as
    // '-', which parses as floor, and blanks after the last filled cell are dropped.
    EXPECT_NE(dump.find("\n-\n-\n    ??\n"), std::string::npos) << dump;
}

TEST(LevelSource, ShippedAreasParseAndAreUnique) {
    LevelSource a1, a2;
    std::string err;
    ASSERT_TRUE(ReadLevelSourceFile(ZORVATH_SOURCE_DIR "/data/levels/area1.txt", a1, err)) << err;
    ASSERT_TRUE(ReadLevelSourceFile(ZORVATH_SOURCE_DIR "/data/levels/area2.txt", a2, err)) << err;
    // Each area must pass alone before the codes of both are compared.
    EXPECT_TRUE(CheckAreaSource(a1, err)) << err;
    EXPECT_TRUE(CheckAreaSource(a2, err)) << err;
    EXPECT_TRUE(CheckCodesUnique({&a1, &a2}, err)) << err;
}

}  // namespace
