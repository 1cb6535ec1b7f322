// The INI line reader and IniFile over arbitrary bytes.
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_common.h"
#include "res/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0) {
        std::string copy(reinterpret_cast<const char*>(data), size);
        // The stream reads straight from copy's buffer, so copy has to outlive it.
        if (FILE* f = fmemopen(&copy[0], copy.size(), "r")) {
            for (;;) {
                IniLine line = ReadIniLine(f);
                if (line.entry && (line.key.size() + line.value.size() > IniLineBufferSize - 3)) __builtin_trap();
                // Tested after the entry check, so that a last line which also carries an entry is
                // still examined.
                if (line.end) break;
            }
            std::fclose(f);
        }
    }
    const std::string path = WriteInput("fuzz.ini", data, size);
    IniFile ini;
    ini.Load(path.c_str());
    std::string value;
    for (const char* key : {"Width", "Speed", "Lang", ""}) {
        // Set runs only for a key that Get has found, so it exercises replacing a value, not
        // adding one.
        if (ini.Get(key, value)) ini.Set(key, "1");
    }
    return 0;
}
