/*
 * Looks up one value by reading the INI file from its start on each call; nothing is kept between
 * calls. ReadProfileString opens the file, FindValue walks it line by line through ReadLine and
 * Trim, and Store copies the found value or the default into the caller's buffer.
 */
#include "platform/profile_ini.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// A '\r' goes only at the end, which lets files with CRLF line ends match although they are opened
// in binary mode.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// False only when the file ended before any character was read: an empty line still gives true,
// and so does a last line without a newline.
bool ReadLine(FILE* f, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    return any;
}

size_t Store(const std::string& value, char* out, size_t outSize) {
    if (outSize == 0) return 0;
    size_t n = value.size() < outSize - 1 ? value.size() : outSize - 1;
    std::memcpy(out, value.data(), n);
    out[n] = 0;
    return n;
}

bool FindValue(FILE* f, const char* section, const char* key, std::string& value) {
    std::string line;
    bool inSection = false;
    while (ReadLine(f, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t[0] == '[') {
            // A second header of the wanted section after the first one
            // was searched in vain is not looked at again: first one wins.
            if (inSection) return false;
            size_t close = t.find(']');
            if (close == std::string::npos) continue;
            inSection = strcasecmp(Trim(t.substr(1, close - 1)).c_str(), section) == 0;
            continue;
        }
        if (!inSection) continue;
        // Splitting at the first '=' leaves later ones in the value: "a = b=c" gives the key "a"
        // and the value "b=c".
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        if (strcasecmp(Trim(t.substr(0, eq)).c_str(), key) == 0) {
            value = Trim(t.substr(eq + 1));
            return true;
        }
    }
    return false;
}

}  // namespace

size_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                         char* out, size_t outSize, const char* path) {
    std::string value = defaultValue ? defaultValue : "";
    if (section && key && path) {
        if (FILE* f = std::fopen(path, "rb")) {
            std::string found;
            if (FindValue(f, section, key, found)) value = found;
            std::fclose(f);
        }
    }
    return Store(value, out, outSize);
}
