// The level file reader, wall tiling, mirroring and the code lookup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include "game/level.h"
#include "test_util.h"

namespace {

constexpr size_t kRecord = 605;

// A level file built byte by byte, so the reader is tested against the
// format itself rather than against our compiler.
struct RawLevelFile {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kRecord * LevelsPerArea, 0);

    void SetCell(int level, int x, int y, uint16_t stored) {
        size_t at = level * kRecord + 5 + 2 * (y * GridWidth + x);
        bytes[at] = stored & 0xFF;
        bytes[at + 1] = stored >> 8;
    }
    // Stores the code scrambled against the cells as they stand now, so set
    // the top-row cells first.
    void SetCode(int level, const char* letters) {
        for (int k = 0; k < 5; ++k)
            bytes[level * kRecord + k] =
                static_cast<uint8_t>(letters[k]) ^ bytes[level * kRecord + 5 + 2 * k] ^ LevelCodeScramble;
    }
    void FillCodes(char first) {
        for (int l = 0; l < LevelsPerArea; ++l) {
            char c[5] = {first, first, first, first, static_cast<char>('A' + l)};
            SetCode(l, c);
        }
    }
};

std::string CodeOf(const LevelSet& set, int level) { return std::string(set.codes[level].letters, 5); }

TEST(LevelFile, ExactSizeLoadsShortFailsLongerReadsTenRecords) {
    TempDir dir;
    RawLevelFile f;
    f.SetCell(9, 19, 14, Hole);  // the very last cell of the tenth record
    f.FillCodes('K');

    const std::string exact = dir / "exact.lvl";
    WriteFile(exact, f.bytes);
    LevelSet set;
    ASSERT_TRUE(LoadLevelFileInto(exact.c_str(), set));
    EXPECT_EQ(set.grids[9].at(19, 14), Hole);
    EXPECT_EQ(CodeOf(set, 9), "KKKKJ");

    std::vector<uint8_t> shortBytes(f.bytes.begin(), f.bytes.end() - 1);
    const std::string shortPath = dir / "short.lvl";
    WriteFile(shortPath, shortBytes);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadLevelFileInto(shortPath.c_str(), set));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error while reading level " + shortPath + "\n");

    std::vector<uint8_t> longer = f.bytes;
    longer.insert(longer.end(), kRecord + 17, 0xEE);  // an eleventh record and more
    const std::string longPath = dir / "long.lvl";
    WriteFile(longPath, longer);
    LevelSet other;
    ASSERT_TRUE(LoadLevelFileInto(longPath.c_str(), other));
    EXPECT_EQ(memcmp(&other, &set, sizeof set), 0);
}

TEST(LevelFile, MissingFileFailsWithItsMessage) {
    TempDir dir;
    const std::string path = dir / "none.lvl";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadLevelFile(path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** Couldn't load level " + path + "\n");
}

TEST(LevelFile, HighByteIgnoredAndOddCodesKept) {
    TempDir dir;
    RawLevelFile f;
    f.SetCell(0, 10, 7, 0x0114);  // a lone wall piece 20 with a stray high byte
    f.SetCell(0, 3, 3, 0x0201);   // Hole
    f.SetCell(0, 5, 5, 77);       // no meaning: kept, solid
    f.SetCell(0, 6, 5, 0xFF03);   // floor-like code 3
    f.FillCodes('A');
    const std::string path = dir / "a.lvl";
    WriteFile(path, f.bytes);
    LevelSet set;
    ASSERT_TRUE(LoadLevelFileInto(path.c_str(), set));
    EXPECT_EQ(set.grids[0].at(10, 7), 20);
    EXPECT_EQ(set.grids[0].at(3, 3), Hole);
    EXPECT_EQ(set.grids[0].at(5, 5), 77);
    EXPECT_EQ(set.grids[0].at(6, 5), 3);
}

// The code is unscrambled with the raw low bytes of cells 0..4, before those
// cells are re-tiled: a wall stored as 23 (joins everywhere) with nothing
// around it becomes 20, but the code must still use 23.
TEST(LevelFile, CodeUsesRawTopRowBytes) {
    TempDir dir;
    RawLevelFile f;
    f.SetCell(0, 0, 0, 0x0317);  // 23, high byte 3
    f.SetCell(0, 2, 0, 0x0022);  // 34 (down, left, right), alone
    f.SetCell(0, 4, 0, Hole);
    f.SetCode(0, "QZXWV");
    const std::string path = dir / "code.lvl";
    WriteFile(path, f.bytes);
    LevelSet set;
    ASSERT_TRUE(LoadLevelFileInto(path.c_str(), set));
    EXPECT_EQ(CodeOf(set, 0), "QZXWV");
    EXPECT_EQ(set.grids[0].at(0, 0), 20);
    EXPECT_EQ(set.grids[0].at(2, 0), 20);
}

struct TileCase {
    const char* name;
    std::vector<std::tuple<int, int, uint16_t>> stored;  // x, y, stored code
    int x, y;
    CellCode expected;
};

// Loading tiles in place, row-major: a cell sees the re-tiled codes above and
// to the left and the file's codes below and to the right.
TEST(LevelFile, WallTilingOnLoad) {
    const std::vector<TileCase> cases = {
        {"alone", {{5, 5, 23}}, 5, 5, 20},
        // (4, 5) is re-tiled first and loses its right join (its neighbour
        // 20 does not continue left), so (5, 5) sees no wall continuing
        // toward it from the left.
        {"left neighbour read after re-tiling", {{4, 5, 28}, {5, 5, 20}, {6, 5, 29}}, 5, 5, 28},
        {"right neighbour without a left join", {{5, 5, 20}, {6, 5, 28}}, 5, 5, 20},
        {"below joins up", {{5, 5, 20}, {5, 6, 31}}, 5, 5, 30},
        {"below joins up, then tiles from above", {{5, 5, 20}, {5, 6, 31}}, 5, 6, 31},
        // The upper cell already lost its down join when the lower one is
        // handled, so the lower one must not join up.
        {"above read after re-tiling", {{5, 5, 30}, {5, 6, 20}}, 5, 6, 20},
        {"consistent cross centre", {{5, 4, 30}, {4, 5, 28}, {5, 5, 23}, {6, 5, 29}, {5, 6, 31}}, 5, 5, 23},
        {"left column never joins left", {{0, 5, 20}, {1, 5, 29}}, 0, 5, 28},
        {"right column never joins right", {{19, 5, 29}}, 19, 5, 20},
        {"bottom row never joins down", {{5, 14, 22}}, 5, 14, 20},
        {"non-wall neighbours give no join", {{5, 5, 20}, {5, 6, ObjetFixed}, {6, 5, SpecialTopLeft}}, 5, 5, 20},
    };
    TempDir dir;
    for (const TileCase& c : cases) {
        RawLevelFile f;
        for (auto [x, y, v] : c.stored) f.SetCell(0, x, y, v);
        WriteFile(dir / "t.lvl", f.bytes);
        LevelSet set;
        ASSERT_TRUE(LoadLevelFileInto((dir / "t.lvl").c_str(), set)) << c.name;
        EXPECT_EQ(set.grids[0].at(c.x, c.y), c.expected) << c.name;
    }
}

// Row 0 must not look "up" into the bytes stored before the grid: the code
// bytes, or the previous record's last row.
TEST(LevelFile, TopRowNeverJoinsUpward) {
    TempDir dir;
    RawLevelFile f;
    for (int x = 0; x < GridWidth; ++x) f.SetCell(0, x, 14, 22);  // level 0's bottom row: vertical walls
    for (int l = 0; l < 2; ++l) f.SetCell(l, 7, 0, 20);
    for (int k = 0; k < 5; ++k) f.bytes[kRecord + k] = 22;  // level 1's code bytes look like walls too
    f.bytes[4] = 22;
    WriteFile(dir / "top.lvl", f.bytes);
    LevelSet set;
    ASSERT_TRUE(LoadLevelFileInto((dir / "top.lvl").c_str(), set));
    EXPECT_EQ(set.grids[0].at(7, 0), 20);
    EXPECT_EQ(set.grids[1].at(7, 0), 20);
}

TEST(AutoTileWall, WorksOnTheGlobalSetAsItStands) {
    g_LevelSet = LevelSet();
    LevelGrid& row = g_LevelSet.grids[0];
    row.at(4, 5) = 28;
    row.at(5, 5) = 33;
    row.at(6, 5) = 29;
    EXPECT_EQ(AutoTileWall(0, 5, 5), 21);  // left 28, right 29, nothing above or below
    EXPECT_EQ(AutoTileWall(0, 10, 10), 20);  // alone

    LevelGrid& g = g_LevelSet.grids[3];
    g.at(8, 8) = 20;  // its own code plays no part
    g.at(8, 7) = 30;  // continues down
    g.at(9, 8) = 29;  // continues left
    g.at(7, 8) = 29;  // continues left only: no join toward (8, 8)
    EXPECT_EQ(AutoTileWall(3, 8, 8), 26);  // up, right
    EXPECT_EQ(WallJoinsOf(AutoTileWall(3, 8, 8)), JoinUp | JoinRight);
}

LevelGrid PatternGrid() {
    LevelGrid g;
    for (int i = 0; i < GridCells; ++i) g.cells[i] = static_cast<CellCode>((i * 37 + 11) % 256);
    return g;
}

TEST(Mirror, TwiceGivesBackTheGrid) {
    const LevelGrid start = PatternGrid();
    LevelGrid g = start;
    MirrorGridLeftRight(g);
    EXPECT_NE(memcmp(&g, &start, sizeof g), 0);
    MirrorGridLeftRight(g);
    EXPECT_EQ(memcmp(&g, &start, sizeof g), 0);
    MirrorGridTopBottom(g);
    EXPECT_NE(memcmp(&g, &start, sizeof g), 0);
    MirrorGridTopBottom(g);
    EXPECT_EQ(memcmp(&g, &start, sizeof g), 0);

    g_LevelSet.grids[2] = start;
    MirrorLeftRight(2);
    MirrorTopBottom(2);
    MirrorLeftRight(2);
    MirrorTopBottom(2);
    EXPECT_EQ(memcmp(&g_LevelSet.grids[2], &start, sizeof start), 0);
}

// A tiled wall layout with every piece kind and a special block: after
// mirroring, every wall must still be the piece its neighbours call for, and
// the special block's top-left code must sit top-left again.
TEST(Mirror, KeepsWallJoinsAndSpecialBlockConsistent) {
    static const char* rows[GridHeight] = {
        "#####  #  #         ",
        "# # #     #  SS     ",
        "#####  ##    SS     ",
        "# # #               ",
        "#####       ###     ",
        "                    ",
        "   #  ##         #  ",
        "   #  ##         #  ",
        "                 ## ",
        "                    ",
        "                    ",
        "                    ",
        "                    ",
        "                    ",
        "                    ",
    };
    LevelGrid g;
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth; ++x) {
            char c = rows[y][x];
            g.at(x, y) = c == '#' ? WallFirst : c == 'S' ? SpecialTopLeft : Floor;
        }
    // Tile until stable (two passes reach the fixed point from all-20 walls).
    for (int pass = 0; pass < 2; ++pass) {
        LevelGrid walls = g;
        for (int y = 0; y < GridHeight; ++y)
            for (int x = 0; x < GridWidth; ++x) {
                if (!IsWallCode(g.at(x, y))) continue;
                uint8_t j = 0;
                if (y > 0 && IsWallCode(walls.at(x, y - 1))) j |= JoinUp;
                if (y < GridHeight - 1 && IsWallCode(walls.at(x, y + 1))) j |= JoinDown;
                if (x > 0 && IsWallCode(walls.at(x - 1, y))) j |= JoinLeft;
                if (x < GridWidth - 1 && IsWallCode(walls.at(x + 1, y))) j |= JoinRight;
                g.at(x, y) = WallCodeForJoins(j);
            }
    }
    g.at(13, 1) = SpecialTopLeft;
    g.at(14, 1) = SpecialTopRight;
    g.at(13, 2) = SpecialBottomLeft;
    g.at(14, 2) = SpecialBottomRight;

    std::set<int> kinds;
    for (CellCode c : g.cells)
        if (IsWallCode(c)) kinds.insert(c);
    ASSERT_EQ(kinds.size(), 16u) << "the fixture should hold every wall piece";

    auto consistent = [](const LevelGrid& m) {
        for (int y = 0; y < GridHeight; ++y)
            for (int x = 0; x < GridWidth; ++x)
                if (IsWallCode(m.at(x, y)) && AutoTileWallIn(m, x, y) != m.at(x, y)) return false;
        return true;
    };
    ASSERT_TRUE(consistent(g));

    LevelGrid lr = g;
    MirrorGridLeftRight(lr);
    EXPECT_TRUE(consistent(lr));
    EXPECT_EQ(lr.at(5, 1), SpecialTopLeft);
    EXPECT_EQ(lr.at(6, 1), SpecialTopRight);
    EXPECT_EQ(lr.at(5, 2), SpecialBottomLeft);
    EXPECT_EQ(lr.at(6, 2), SpecialBottomRight);
    EXPECT_EQ(lr.at(19, 0), 25);  // the top-left corner (down, right) is now top-right: down, left
    EXPECT_EQ(lr.at(15, 0), 24);

    LevelGrid tb = g;
    MirrorGridTopBottom(tb);
    EXPECT_TRUE(consistent(tb));
    EXPECT_EQ(tb.at(13, 12), SpecialTopLeft);
    EXPECT_EQ(tb.at(14, 12), SpecialTopRight);
    EXPECT_EQ(tb.at(13, 13), SpecialBottomLeft);
    EXPECT_EQ(tb.at(14, 13), SpecialBottomRight);
}

// FindLevelByCode reads "data/level/level<N>.lvl" below the working
// directory (a loose file wins over data.pak, which is absent here).
class FindLevelByCodeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(oldCwd_, sizeof oldCwd_), nullptr);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(oldCwd_), 0); }

    static void WriteArea(int area, const std::vector<std::string>& codes) {
        RawLevelFile f;
        for (int l = 0; l < LevelsPerArea; ++l) f.SetCode(l, codes[l].c_str());
        WriteFile("data/level/level" + std::to_string(area + 1) + ".lvl", f.bytes);
    }
    static std::vector<std::string> Codes(const char* prefix) {
        std::vector<std::string> v;
        for (int l = 0; l < LevelsPerArea; ++l) v.push_back(std::string(prefix) + static_cast<char>('A' + l));
        return v;
    }

    TempDir dir_;
    char oldCwd_[4096];
};

TEST_F(FindLevelByCodeTest, FindsFirstMatchInAreaThenLevelOrder) {
    auto a1 = Codes("BBBB"), a2 = Codes("CCCC");
    a1[4] = "SHARE";
    a1[7] = "SHARE";
    a2[0] = "SHARE";
    a2[6] = "ONLYB";
    WriteArea(0, a1);
    WriteArea(1, a2);

    struct Case { const char* code; bool found; int area, level; };
    const Case cases[] = {
        {"BBBBA", true, 0, 0}, {"BBBBJ", true, 0, 9}, {"CCCCD", true, 1, 3},
        {"ONLYB", true, 1, 6}, {"SHARE", true, 0, 4}, {"AAAAA", false, 0, 0},
        {"bbbba", false, 0, 0},
    };
    for (const Case& c : cases) {
        LevelLookup r = FindLevelByCode(c.code);
        EXPECT_EQ(r.found, c.found) << c.code;
        if (c.found) {
            EXPECT_EQ(r.area, c.area) << c.code;
            EXPECT_EQ(r.level, c.level) << c.code;
        }
    }
    // The last file read stays in the set.
    EXPECT_EQ(FindLevelByCode("AAAAA").found, false);
    EXPECT_EQ(CodeOf(g_LevelSet, 6), "ONLYB");
}

TEST_F(FindLevelByCodeTest, AAAAAIsFoundWhenALevelCarriesIt) {
    auto a2 = Codes("CCCC");
    a2[9] = "AAAAA";
    WriteArea(0, Codes("BBBB"));
    WriteArea(1, a2);
    LevelLookup r = FindLevelByCode("AAAAA");
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.area, 1);
    EXPECT_EQ(r.level, 9);
}

// An area whose file does not load must not be searched: the set still holds
// the codes of whatever was read before, which belong to another area.
TEST_F(FindLevelByCodeTest, SkipsAnAreaThatDidNotLoad) {
    WriteArea(1, Codes("CCCC"));  // no level1.lvl at all
    g_LevelSet = LevelSet();
    memcpy(g_LevelSet.codes[5].letters, "STALE", 5);
    testing::internal::CaptureStderr();
    LevelLookup stale = FindLevelByCode("STALE");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(stale.found);
    EXPECT_NE(err.find("*** Couldn't load level "), std::string::npos);

    // Area 2 short: its first records overwrite the set before the read
    // fails; none of them may be reported.
    WriteArea(0, Codes("BBBB"));
    RawLevelFile f;
    for (int l = 0; l < LevelsPerArea; ++l) f.SetCode(l, "HALFA");
    f.bytes.resize(kRecord * 3 + 100);
    WriteFile("data/level/level2.lvl", f.bytes);
    testing::internal::CaptureStderr();
    LevelLookup half = FindLevelByCode("HALFA");
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(half.found);
    EXPECT_TRUE(FindLevelByCode("BBBBC").found);
}

TEST(LevelFilePath, NamesTheArchiveMember) {
    EXPECT_EQ(LevelFilePath(0), "zip:data.pak,data/level/level1.lvl");
    EXPECT_EQ(LevelFilePath(1), "zip:data.pak,data/level/level2.lvl");
}

TEST(WallJoins, EveryCodeMapsToItsOwnJoins) {
    std::set<int> masks;
    for (int c = WallFirst; c <= WallLast; ++c) {
        masks.insert(WallJoinsOf(c));
        EXPECT_EQ(WallCodeForJoins(WallJoinsOf(c)), c);
    }
    EXPECT_EQ(masks.size(), 16u);
    EXPECT_EQ(WallJoinsOf(21), JoinLeft | JoinRight);
    EXPECT_EQ(WallJoinsOf(32), JoinUp | JoinDown | JoinRight);
    EXPECT_EQ(WallJoinsOf(35), JoinUp | JoinLeft | JoinRight);
    EXPECT_EQ(WallJoinsOf(Floor), 0);
}

}  // namespace
