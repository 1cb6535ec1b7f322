// Utf16TextFile and TextTable over arbitrary bytes.
#include <cstdio>
#include <unistd.h>

#include "fuzz_common.h"
#include "res/language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both readers below open this same file, each with its own parser state.
    const std::string path = WriteInput("fuzz.txt", data, size);

    Utf16TextFile file;
    if (file.Open(path.c_str())) {
        WideText line;
        while (file.ReadLine(line)) {
            // A line of exactly MaxLineUnits is still allowed.
            if (line.Length() > Utf16TextFile::MaxLineUnits) __builtin_trap();
            for (size_t i = 0; i < line.Length(); ++i) {
                if (line[i] < 0x20) __builtin_trap();  // lines end at their first control unit
            }
        }
    }
    TextTable table;
    if (table.Load(path.c_str())) {
        WideText out;
        for (const char* key : {"Play", "Game", "", "MessageGameWin"}) table.Find(key, out);
        // Looks up each key the input itself defined, which the fixed names above would rarely
        // hit. The key is copied first, so the search does not use the table's own string as its
        // argument.
        for (const TextEntry* e = table.First(); e; e = e->next) {
            WideText copy = e->key;
            table.Find(copy, out);
        }
    }
    return 0;
}
