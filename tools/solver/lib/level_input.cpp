/*
 * Turns a level file into a list of InputLevel records and picks one of them on request. The
 * path's ending chooses the reader: compiled sets yield LevelsPerArea entries without titles,
 * sources yield as many as they hold. Both kinds take their area from the file name, not from the
 * contents. Looking up a single level loads the whole file first, then searches the list.
 */
#include "level_input.h"

#include <cctype>
#include <cstdlib>

#include "levelc/level_source.h"

namespace solver {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The area number in "area2.txt" / "level2.lvl": the last run of digits of
// the file name, counted from 1.
int AreaFromName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    int area = 0;
    bool found = false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (std::isdigit((unsigned char)name[i])) {
            // A digit after a non-digit starts a new run, so "v3_area12.txt" ends with 12; `found`
            // also keeps i - 1 from being read at index 0.
            if (!found || !std::isdigit((unsigned char)name[i - 1])) area = 0;
            area = area * 10 + (name[i] - '0');
            found = true;
            // Capping at each digit keeps a long run from overflowing the int.
            if (area > 1000) area = 1000;
        }
    }
    return found && area >= 1 ? area - 1 : 0;
}

}  // namespace

bool ReadInputLevels(const std::string& path, std::vector<InputLevel>& out, std::string& error) {
    // Both failure returns come before the first push_back, so a failed read leaves `out` empty.
    out.clear();
    int area = AreaFromName(path);
    if (EndsWith(path, ".lvl")) {
        LevelSet set;
        if (!LoadLevelFileInto(path.c_str(), set)) {
            error = "cannot read level file " + path;
            return false;
        }
        for (int l = 0; l < LevelsPerArea; ++l) {
            InputLevel in;
            in.grid = set.grids[l];
            in.area = area;
            in.level = l;
            in.code.assign(set.codes[l].letters, 5);
            out.push_back(in);
        }
        return true;
    }
    LevelSource src;
    if (!ReadLevelSourceFile(path, src, error)) return false;
    for (size_t l = 0; l < src.levels.size(); ++l) {
        InputLevel in;
        in.grid = src.levels[l].grid;
        in.area = area;
        in.level = int(l);
        in.code.assign(src.levels[l].code.letters, 5);
        in.title = src.levels[l].title;
        out.push_back(in);
    }
    return true;
}

bool ReadInputLevel(const std::string& path, const std::string& which, InputLevel& out,
                    std::string& error) {
    std::vector<InputLevel> all;
    if (!ReadInputLevels(path, all, error)) return false;
    // An empty `which` counts as a code, not a number.
    bool number = !which.empty();
    for (char c : which) number = number && std::isdigit((unsigned char)c);
    for (const auto& in : all) {
        // "3" matches level index 2; codes must match exactly, including case, and the first match
        // wins.
        if (number ? in.level + 1 == std::atoi(which.c_str()) : in.code == which) {
            out = in;
            return true;
        }
    }
    error = "no level " + which + " in " + path + " (it holds " + std::to_string(all.size()) +
            " levels)";
    return false;
}

}  // namespace solver
