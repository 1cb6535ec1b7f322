// The best-score table: for every level of every area the fewest moves with
// which it was won and the name of the player who did it, kept in "score.qmb".
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/level.h"

constexpr int ScoreNameBytes = 21;      // 20 characters and a terminating zero
constexpr int ScoreNameFileBytes = 20;  // a 20-character name has no zero in the file
constexpr int ScoreRecordBytes = ScoreNameFileBytes + 4;
constexpr int ScoreEntryCount = AreaCount * LevelsPerArea;
constexpr int ScoreFileBytes = ScoreEntryCount * ScoreRecordBytes;  // 480
constexpr int32_t DefaultBestMoves = 10000;
extern const char DefaultScoreName[];   // "QMB GAMES"
extern const char ScoreFileName[];      // "score.qmb"

struct ScoreEntry {
    char name[ScoreNameBytes];
    int32_t bestMoves;
};

struct ScoreTable {
    ScoreEntry entries[AreaCount][LevelsPerArea];
};

// Null until InitScore and after FreeScoreTable.
extern ScoreTable* g_ScoreTable;
// The name last typed on the name-entry screen; offered again next time.
extern char RememberedName[ScoreNameBytes];

bool InitScore();
void FreeScoreTable();
void ResetScoreTable();
void ResetAreaScores(int area);
// Reads "score.qmb" into the table (defaults first); a missing file is
// created with the defaults.
void ReadScoreFile();
// Replaces "score.qmb" with the table; false (and one line on stderr) when the
// file could not be written, in which case the old file is left untouched.
bool WriteScoreFile();
// Stores moves as the level's best when strictly fewer than the stored one.
bool IsBetterScore(int area, int level, int moves);
void SetScoreName(int area, int level, const char* name);

// The file format on its own, for the reader above, the tests and the fuzzer.
// Decoding fills every whole record present (at most twenty) over the
// defaults already in the table and ignores a trailing partial record and
// anything past 480 bytes; returns the number of records taken.
int DecodeScoreFile(const uint8_t* data, size_t size, ScoreTable& table);
void EncodeScoreFile(const ScoreTable& table, uint8_t out[ScoreFileBytes]);
void ResetScoreEntries(ScoreTable& table);
