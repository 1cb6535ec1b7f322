/*
 * Keeps the best-score table in memory and moves it to and from a fixed-size file of little-endian
 * records. InitScore has to come first: it allocates the table behind g_ScoreTable and fills it
 * with defaults, then with whatever the file holds. A result enters through IsBetterScore, which
 * stores the move count, and SetScoreName, which stores the player. Both change memory only, so
 * WriteScoreFile must follow for the result to last.
 */
#include "game/score.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "game/demo_file.h"
#include "platform/atomic_file.h"

const char DefaultScoreName[] = "QMB GAMES";
const char ScoreFileName[] = "score.qmb";

ScoreTable* g_ScoreTable = nullptr;
char RememberedName[ScoreNameBytes] = {};

namespace {

void ResetEntry(ScoreEntry& e) {
    e.bestMoves = DefaultBestMoves;
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, DefaultScoreName, sizeof DefaultScoreName);
}

bool ValidLevel(int area, int level) {
    return area >= 0 && area < AreaCount && level >= 0 && level < LevelsPerArea;
}

int32_t ReadLe32(const uint8_t* p) {
    // Widened to unsigned before the shifts, because a byte promoted to int could be shifted into
    // the sign bit by 24. Bytes 10 27 00 00 (hex) give 0x2710, which is 10000.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void WriteLe32(uint8_t* p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

}  // namespace

void ResetScoreEntries(ScoreTable& table) {
    for (auto& area : table.entries)
        for (auto& e : area) ResetEntry(e);
}

int DecodeScoreFile(const uint8_t* data, size_t size, ScoreTable& table) {
    // A record cut short by the end of the file is not taken: half a name or
    // a three-byte move count would put garbage into the table.
    int records = 0;
    for (int i = 0; i < ScoreEntryCount; ++i) {
        size_t at = static_cast<size_t>(i) * ScoreRecordBytes;
        // With 50 bytes the records at 0 and 24 fit, the one at 48 would end at 72, and the result
        // is 2.
        if (at + ScoreRecordBytes > size) break;
        ScoreEntry& e = table.entries[i / LevelsPerArea][i % LevelsPerArea];
        // The entry is one byte longer than the name field in the file, so clearing it first
        // leaves a terminator behind a full 20-character name.
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, data + at, ScoreNameFileBytes);
        e.bestMoves = ReadLe32(data + at + ScoreNameFileBytes);
        ++records;
    }
    return records;
}

void EncodeScoreFile(const ScoreTable& table, uint8_t out[ScoreFileBytes]) {
    for (int i = 0; i < ScoreEntryCount; ++i) {
        const ScoreEntry& e = table.entries[i / LevelsPerArea][i % LevelsPerArea];
        uint8_t* rec = out + i * ScoreRecordBytes;
        // Bytes after the name's terminator are written as zeros whatever the
        // entry held there, so the file is the name padded with zeros.
        size_t len = strnlen(e.name, ScoreNameFileBytes);
        std::memset(rec, 0, ScoreNameFileBytes);
        std::memcpy(rec, e.name, len);
        WriteLe32(rec + ScoreNameFileBytes, e.bestMoves);
    }
}

bool InitScore() {
    if (!g_ScoreTable) g_ScoreTable = new (std::nothrow) ScoreTable;
    if (!g_ScoreTable) {
        std::fprintf(stderr, "InitScore : out of memory\n");
        return false;
    }
    std::memset(RememberedName, 0, sizeof RememberedName);
    ReadScoreFile();
    return true;
}

// Clearing the pointer turns the other calls into no-ops and lets InitScore allocate again.
void FreeScoreTable() {
    delete g_ScoreTable;
    g_ScoreTable = nullptr;
}

void ResetScoreTable() {
    if (g_ScoreTable) ResetScoreEntries(*g_ScoreTable);
}

void ResetAreaScores(int area) {
    if (!g_ScoreTable || area < 0 || area >= AreaCount) return;
    for (auto& e : g_ScoreTable->entries[area]) ResetEntry(e);
}

void ReadScoreFile() {
    if (!g_ScoreTable) return;
    ResetScoreTable();
    std::vector<uint8_t> bytes;
    FileReadResult r = ReadFileBytes(ScoreFileName, ScoreFileBytes, bytes);
    if (r == FileReadResult::Missing) {
        WriteScoreFile();
        return;
    }
    // When an existing file cannot be read, the defaults stay in memory and the file is not
    // rewritten here. A short file leaves defaults in the levels it does not reach.
    if (r == FileReadResult::Ok) DecodeScoreFile(bytes.data(), bytes.size(), *g_ScoreTable);
}

bool WriteScoreFile() {
    if (!g_ScoreTable) return false;
    uint8_t bytes[ScoreFileBytes];
    EncodeScoreFile(*g_ScoreTable, bytes);
    if (!WriteFileAtomically(ScoreFileName, bytes, sizeof bytes)) {
        std::fprintf(stderr, "Couldn't save scores %s\n", ScoreFileName);
        return false;
    }
    return true;
}

// Stores as well as tests: a true result has already replaced the count, while the name is still
// the previous holder's until SetScoreName runs. A tie returns false, so beating the default 10000
// takes 9999 moves or fewer.
bool IsBetterScore(int area, int level, int moves) {
    if (!g_ScoreTable || !ValidLevel(area, level)) return false;
    ScoreEntry& e = g_ScoreTable->entries[area][level];
    if (moves >= e.bestMoves) return false;
    e.bestMoves = moves;
    return true;
}

void SetScoreName(int area, int level, const char* name) {
    if (!g_ScoreTable || !ValidLevel(area, level) || !name) return;
    ScoreEntry& e = g_ScoreTable->entries[area][level];
    // The callers pass 21-byte buffers; stopping at the terminator keeps a
    // shorter literal from being read past its end, and the last byte stays
    // the terminator whatever the source held.
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, name, strnlen(name, ScoreNameBytes - 1));
}
