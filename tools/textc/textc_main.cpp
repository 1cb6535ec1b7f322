// zorvath-textc [--lf] [--any-keys] [--lines] SOURCE.txt OUTPUT.txt
//
// Turns a UTF-8 language source into the game's UTF-16LE language file: the
// mark FF FE, then key=value lines ended by CR LF (LF with --lf).
// Source: one key=value per line; lines starting with '#' and blank lines are
// dropped. Refused, with file and line: bad UTF-8, a line without '=', an
// empty key, a key given twice, control characters (the game's reader ends a
// line at the first one, so the rest would be lost silently), a line too long
// for the reader's line buffer, and any key the game reads that is missing
// (the game's own key table; --any-keys skips that check).
// --lines: a plain text read line by line (the credits): every line but the
// '#' comments is kept as it stands, blank lines included (they are gaps);
// only the UTF-8, control-character and length checks apply.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "res/language.h"

namespace {

// The game reads a line of at most 1023 units including its line end.
constexpr size_t ReaderLineUnits = 1023;

int Fail(const std::string& msg) {
    fprintf(stderr, "zorvath-textc: %s\n", msg.c_str());
    return 1;
}

bool ReadAll(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// Appends the UTF-16 units of one UTF-8 line; false on malformed input.
bool Utf8ToUtf16(const std::string& s, std::vector<uint16_t>& out) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else return false;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size()) return false;
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(cp));
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool crlf = true;
    bool requireKeys = true;
    bool plainLines = false;
    std::vector<std::string> pos;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--lf") == 0) crlf = false;
        else if (strcmp(argv[i], "--crlf") == 0) crlf = true;
        else if (strcmp(argv[i], "--any-keys") == 0) requireKeys = false;
        else if (strcmp(argv[i], "--lines") == 0) plainLines = true;
        else pos.push_back(argv[i]);
    }
    if (pos.size() != 2) {
        fprintf(stderr, "usage: zorvath-textc [--lf|--crlf] [--any-keys] [--lines] SOURCE.txt OUTPUT.txt\n");
        return 2;
    }
    const std::string& src = pos[0];
    const std::string& dst = pos[1];

    std::string text;
    if (!ReadAll(src, text)) return Fail(src + ": cannot open");
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

    std::vector<uint16_t> units{0xFEFF};  // written little-endian: FF FE
    std::set<std::string> seen;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    size_t lineCount = 0;
    const size_t endUnits = crlf ? 2 : 1;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string at = src + ":" + std::to_string(lineNo) + ": ";
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (plainLines) {
            if (!line.empty() && line[0] == '#') continue;
            for (unsigned char c : line)
                if (c < 0x20 || c == 0x7F) return Fail(at + "control character (a tab?) in the line");
            std::vector<uint16_t> lineUnits;
            if (!Utf8ToUtf16(line, lineUnits)) return Fail(at + "not valid UTF-8");
            if (lineUnits.size() + endUnits > ReaderLineUnits)
                return Fail(at + "line too long for the game's reader (" + std::to_string(lineUnits.size()) + " units)");
            units.insert(units.end(), lineUnits.begin(), lineUnits.end());
            if (crlf) units.push_back(0x000D);
            units.push_back(0x000A);
            ++lineCount;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) return Fail(at + "no '=' in the line");
        if (eq == 0) return Fail(at + "empty key");
        for (unsigned char c : line)
            if (c < 0x20 || c == 0x7F) return Fail(at + "control character (a tab?) in the line");
        std::string key = line.substr(0, eq);
        if (!seen.insert(key).second) return Fail(at + "key '" + key + "' is given twice");
        std::vector<uint16_t> lineUnits;
        if (!Utf8ToUtf16(line, lineUnits)) return Fail(at + "not valid UTF-8");
        if (lineUnits.size() + endUnits > ReaderLineUnits)
            return Fail(at + "line too long for the game's reader (" + std::to_string(lineUnits.size()) + " units)");
        units.insert(units.end(), lineUnits.begin(), lineUnits.end());
        if (crlf) units.push_back(0x000D);
        units.push_back(0x000A);
    }
    if (requireKeys && !plainLines)
        for (const LanguageKey& k : LanguageKeys)
            if (!seen.count(k.key)) return Fail(src + ": missing key '" + std::string(k.key) + "', which the game reads");

    // A private file next to the target, renamed over it: no half-written
    // text after a failure, and no fixed temporary name to plant a link at.
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (uint16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    if (!WriteFileAtomically(dst, bytes.data(), bytes.size())) return Fail(dst + ": write failed");
    if (plainLines)
        printf("zorvath-textc: %s -> %s (%zu lines)\n", src.c_str(), dst.c_str(), lineCount);
    else
        printf("zorvath-textc: %s -> %s (%zu keys)\n", src.c_str(), dst.c_str(), seen.size());
    return 0;
}
