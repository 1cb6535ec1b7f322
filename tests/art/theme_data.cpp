/*
 * Reads the theme's members out of the built zip archive into memory for the art tests.
 * ThemeMembers fills a function-local map on its first call; LoadModel looks a model up there,
 * parses it and reports failures to the running test.
 */
#include "theme_data.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

namespace arttest {

const char* const kThemeDir = "data/gfx/theme1/";

enum : unsigned { R = 1, D = 2, L = 4, U = 8 };
// Bit s of joins stands for side s: R | L is 5, so testing 1u << side finds sides 0 and 2 joined.
const WallFile kWalls[16] = {
    {"mur_blocf.3do", 0},          {"mur_blocdgo.3do", R | L},     {"mur_blochbo.3do", U | D},
    {"mur_blocco.3do", U | D | L | R}, {"mur_blocdbo.3do", R | D}, {"mur_blocbgo.3do", D | L},
    {"mur_blochdo.3do", U | R},    {"mur_blochgo.3do", U | L},     {"mur_blocdo.3do", R},
    {"mur_blocgo.3do", L},         {"mur_blocbo.3do", D},          {"mur_blocho.3do", U},
    {"mur_blocgf.3do", U | D | R}, {"mur_blocdf.3do", U | D | L},  {"mur_blochf.3do", D | L | R},
    {"mur_blocbf.3do", U | L | R},
};

std::string PakPath() { return std::string(ZORVATH_BINARY_DIR) + "/data.pak"; }

const std::map<std::string, std::vector<uint8_t>>& ThemeMembers() {
    static std::map<std::string, std::vector<uint8_t>> members;
    static bool loaded = false;
    if (loaded) return members;
    // Set before the open, so a failed attempt is not repeated and later calls return the same
    // map.
    loaded = true;
    unzFile zip = unzOpen64(PakPath().c_str());
    if (!zip) return members;
    const std::string prefix = kThemeDir;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        const std::string n = name;
        if (n.compare(0, prefix.size(), prefix) != 0 || n.back() == '/') continue;
        std::vector<uint8_t> bytes(size_t(info.uncompressed_size));
        if (unzOpenCurrentFile(zip) != UNZ_OK) break;
        const int got = bytes.empty() ? 0 : unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size()));
        unzCloseCurrentFile(zip);
        // A short read or a negative error code ends the loop before the member is stored; an
        // empty member passes as 0 == 0.
        if (got != int(bytes.size())) break;
        members[n.substr(prefix.size())] = std::move(bytes);
    }
    unzClose(zip);
    return members;
}

// ADD_FAILURE is non-fatal, so the caller runs on and learns of the failure from the result.
bool LoadModel(const std::string& file, File3do& out) {
    const auto& m = ThemeMembers();
    auto it = m.find("3d/" + file);
    if (it == m.end()) {
        ADD_FAILURE() << file << " is not in " << PakPath();
        return false;
    }
    std::string error;
    if (!Parse3do(it->second.data(), it->second.size(), out, error)) {
        ADD_FAILURE() << file << " rejected by the reader: " << error;
        return false;
    }
    return true;
}

Vector3f Snapped(const Vector3f& p) { return SnapVertex(p); }

}  // namespace arttest
