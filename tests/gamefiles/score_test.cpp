// The best-score table and its file "score.qmb".
#include <gtest/gtest.h>

#include <cstring>

#include "files_support.h"
#include "game/score.h"

namespace {

// Checks the best-score table in memory against the bytes of its file in both directions,
// including short, overlong and failed writes. The table is a global behind g_ScoreTable, so the
// fixture frees it before and after each test and InitScore has to come before any use of its
// entries. IsBetterScore is more than a question: when it answers true it has also stored the new
// move count, and the tests use it as the setter. A record takes 24 bytes, a 20-byte name and a
// 32-bit count, and the 20 records run through the levels of area 0 and then those of area 1.
class ScoreTest : public ::testing::Test {
protected:
    void SetUp() override { FreeScoreTable(); }
    void TearDown() override { FreeScoreTable(); }
    ScratchDir dir;
};

void ExpectDefault(const ScoreEntry& e) {
    EXPECT_STREQ(e.name, "QMB GAMES");
    EXPECT_EQ(e.bestMoves, 10000);
}

// A score file whose record i holds the name "P<i>" and i + 1 moves.
std::vector<uint8_t> NumberedScoreFile(size_t bytes) {
    std::vector<uint8_t> f(bytes, 0);
    // Fills whole records alone and leaves the rest zero: with 250 bytes, records 0 to 9 are
    // written and the last 10 bytes stay 0.
    for (size_t i = 0; (i + 1) * ScoreRecordBytes <= bytes; ++i) {
        std::snprintf(reinterpret_cast<char*>(&f[i * ScoreRecordBytes]), ScoreNameFileBytes, "P%zu", i);
        PutLe32(f, i * ScoreRecordBytes + ScoreNameFileBytes, static_cast<int32_t>(i + 1));
    }
    return f;
}

TEST_F(ScoreTest, StartWithoutFileCreatesTheDefaultTable) {
    ASSERT_TRUE(InitScore());
    std::vector<uint8_t> f = ReadAll("score.qmb");
    ASSERT_EQ(f.size(), 480u);
    for (int i = 0; i < ScoreEntryCount; ++i) {
        const uint8_t* rec = &f[i * ScoreRecordBytes];
        // Both strings are built with an explicit length of 20, so the 11 zero bytes after the
        // 9-character name are compared too.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec), 20), std::string("QMB GAMES\0\0\0\0\0\0\0\0\0\0\0", 20));
        EXPECT_EQ(GetLe32(f, i * ScoreRecordBytes + 20), 10000);
    }
    // The last entry of the table, to show that the memory is filled as well as the file.
    ExpectDefault(g_ScoreTable->entries[1][9]);
}

TEST_F(ScoreTest, TwentyCharacterNamesAndScoresSurviveWriteAndRead) {
    ASSERT_TRUE(InitScore());
    const char longName[] = "ABCDEFGHIJ klmnop123";  // 20 characters
    // The array's size counts the terminator, so 21 means a name that fills the file field
    // exactly.
    static_assert(sizeof longName == 21, "20 characters");
    SetScoreName(0, 3, longName);
    SetScoreName(1, 9, "Zed");
    ASSERT_TRUE(IsBetterScore(0, 3, 42));
    ASSERT_TRUE(IsBetterScore(1, 9, 7));
    ASSERT_TRUE(WriteScoreFile());

    std::vector<uint8_t> f = ReadAll("score.qmb");
    ASSERT_EQ(f.size(), 480u);
    EXPECT_EQ(std::memcmp(&f[3 * 24], longName, 20), 0);  // no terminator in the file

    // Wipes the table so that the values checked below can come from nowhere but the file.
    ResetScoreTable();
    ReadScoreFile();
    // The file has no terminator for this name, so reading must add one; otherwise the text would
    // run on past the name.
    EXPECT_STREQ(g_ScoreTable->entries[0][3].name, longName);
    EXPECT_EQ(g_ScoreTable->entries[0][3].bestMoves, 42);
    EXPECT_STREQ(g_ScoreTable->entries[1][9].name, "Zed");
    EXPECT_EQ(g_ScoreTable->entries[1][9].bestMoves, 7);
    // The neighbour after the full-length name must be untouched by it.
    ExpectDefault(g_ScoreTable->entries[0][4]);
}

TEST_F(ScoreTest, ShortAndLongFilesTakeOnlyWholeRecords) {
    struct Case {
        size_t bytes;
        int recordsTaken;
    } cases[] = {{0, 0}, {23, 0}, {240, 10}, {250, 10}, {479, 19}, {480, 20}, {600, 20}};
    ASSERT_TRUE(InitScore());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<uint8_t> f = NumberedScoreFile(c.bytes);
        // Past the twentieth record the bytes would be record 20, 21...
        WriteAll("score.qmb", f);
        ReadScoreFile();
        for (int i = 0; i < ScoreEntryCount; ++i) {
            // Record 13, for example, is area 1, level 3. Entries that the file doesn't reach must
            // hold the defaults.
            const ScoreEntry& e = g_ScoreTable->entries[i / 10][i % 10];
            if (i < c.recordsTaken) {
                EXPECT_EQ(e.name, "P" + std::to_string(i));
                EXPECT_EQ(e.bestMoves, i + 1);
            } else {
                ExpectDefault(e);
            }
        }
    }
}

// The cases build on each other: the 9999 stored by the third makes the fourth a tie, so their
// order matters.
TEST_F(ScoreTest, OnlyStrictlyFewerMovesBeatTheStoredBest) {
    ASSERT_TRUE(InitScore());
    struct Case {
        int area, level, moves;
        bool better;
        int stored;
    } cases[] = {
        {0, 0, 10000, false, 10000}, {0, 0, 10500, false, 10000}, {0, 0, 9999, true, 9999},
        {0, 0, 9999, false, 9999},   // a tie keeps the earlier holder
        {0, 0, 12, true, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBetterScore(c.area, c.level, c.moves), c.better) << c.moves;
        EXPECT_EQ(g_ScoreTable->entries[c.area][c.level].bestMoves, c.stored);
    }
    // Levels outside the table are never better and change nothing.
    EXPECT_FALSE(IsBetterScore(2, 0, 1));
    EXPECT_FALSE(IsBetterScore(0, 10, 1));
    EXPECT_FALSE(IsBetterScore(-1, 0, 1));
}

TEST_F(ScoreTest, ResettingAnAreaLeavesTheOtherOne) {
    ASSERT_TRUE(InitScore());
    SetScoreName(0, 1, "Ann");
    // Called for its side effect of storing the 5 moves; the answer is not needed.
    IsBetterScore(0, 1, 5);
    SetScoreName(1, 1, "Bob");
    IsBetterScore(1, 1, 6);
    // Both names sit at level 1, so the area is all that separates the entry to wipe from the one
    // to keep.
    ResetAreaScores(1);
    EXPECT_STREQ(g_ScoreTable->entries[0][1].name, "Ann");
    EXPECT_EQ(g_ScoreTable->entries[0][1].bestMoves, 5);
    ExpectDefault(g_ScoreTable->entries[1][1]);
}

TEST_F(ScoreTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
    ASSERT_TRUE(InitScore());
    IsBetterScore(0, 0, 3);
    ASSERT_TRUE(WriteScoreFile());
    std::vector<uint8_t> before = ReadAll("score.qmb");

    // The memory now holds 2 moves and the file still 3, so an overwritten file would show.
    IsBetterScore(0, 0, 2);
    testing::internal::CaptureStderr();
    bool ok;
    {
        FileSizeLimit full(100);  // the disk fills up after 100 bytes
        // A full table needs 480 bytes, so the write fails partway. The old file must survive
        // that, and the limit ends with the block before it is read back.
        ok = WriteScoreFile();
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find("score.qmb"), std::string::npos) << err;
    EXPECT_EQ(ReadAll("score.qmb"), before);
}

TEST_F(ScoreTest, InitScoreClearsTheRememberedName) {
    // The name is a global of its own, so it is set first to make the clearing visible.
    std::strcpy(RememberedName, "Someone");
    ASSERT_TRUE(InitScore());
    EXPECT_STREQ(RememberedName, "");
}

}  // namespace
