/*
 * Reads key = value text into a map and hands the values out as numbers, vectors, colours or text.
 * Lookups do not fail on the spot: the first key that is absent or malformed is remembered, and
 * the caller checks Ok() after its reads.
 */
#include "params.h"

#include <cstdio>
#include <fstream>

namespace art {

static std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool Params::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "Cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        line = Trim(line);
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "%s:%d: expected key = value\n", path.c_str(), lineNo);
            return false;
        }
        // Splits at the first '=', so a value may contain more of them. A repeated key overwrites
        // the earlier value, also across several Load calls.
        values_[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return true;
}

const std::string* Params::Find(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        // Only the first bad key is kept; later ones do not replace it.
        if (missing_.empty()) missing_ = key;
        return nullptr;
    }
    return &it->second;
}

float Params::Num(const std::string& key) const {
    const std::string* s = Find(key);
    float v = 0;
    if (s && std::sscanf(s->c_str(), "%f", &v) != 1 && missing_.empty()) missing_ = key;
    return v;
}

V3 Params::Vec(const std::string& key) const {
    const std::string* s = Find(key);
    V3 v;
    // Spaces in the format match any run of blanks, including none. "1, 2" converts two numbers,
    // so it returns {1, 2, 0} and records the key.
    if (s && std::sscanf(s->c_str(), "%f , %f , %f", &v.x, &v.y, &v.z) != 3 && missing_.empty()) missing_ = key;
    return v;
}

Rgb Params::Colour(const std::string& key) const {
    const V3 v = Vec(key);
    return {v.x, v.y, v.z};
}

const std::string& Params::Text(const std::string& key) const {
    // Static, because the returned reference must outlive the call.
    static const std::string empty;
    const std::string* s = Find(key);
    return s ? *s : empty;
}

}  // namespace art
