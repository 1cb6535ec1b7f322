// The score-file reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/score.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScoreTable table;
    // Entries that a short input does not reach keep their reset values, and the checks below
    // cover them too.
    ResetScoreEntries(table);
    int records = DecodeScoreFile(data, size, table);
    if (records < 0 || records > ScoreEntryCount) std::abort();
    // A reader that counted a partly filled last record would be caught here.
    if (static_cast<size_t>(records) * ScoreRecordBytes > size) std::abort();
    for (auto& area : table.entries)
        for (auto& e : area)
            if (e.name[ScoreNameBytes - 1] != 0) std::abort();  // always terminated

    // Writing the table and reading it back gives the same table.
    uint8_t file[ScoreFileBytes];
    EncodeScoreFile(table, file);
    ScoreTable back;
    ResetScoreEntries(back);
    // The encoder writes the whole table, so the full count must come back even when the input
    // held fewer records.
    if (DecodeScoreFile(file, sizeof file, back) != ScoreEntryCount) std::abort();
    for (int a = 0; a < AreaCount; ++a)
        for (int l = 0; l < LevelsPerArea; ++l) {
            const ScoreEntry& x = table.entries[a][l];
            const ScoreEntry& y = back.entries[a][l];
            // strcmp stops at the terminator, so bytes behind it in the name may differ.
            if (x.bestMoves != y.bestMoves || std::strcmp(x.name, y.name) != 0) std::abort();
        }
    return 0;
}
