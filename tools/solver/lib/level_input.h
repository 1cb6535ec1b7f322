// Finding the level to solve: an ASCII level source (by level number or
// code) or a compiled level file (by level number).
#pragma once

#include <string>
#include <vector>

#include "game/level.h"

namespace solver {

struct InputLevel {
    LevelGrid grid;     // as the game's level file holds it
    int area = 0;       // counted from 0, from the file name when it has one
    int level = 0;      // counted from 0
    std::string code;   // five letters
    std::string title;  // ASCII sources only
};

// `which` is a level number as the game shows it (1..10) or a level code.
// Area: the digit in "area2.txt" or "level2.lvl", else 1. On failure false
// with a one-line message in `error`.
bool ReadInputLevel(const std::string& path, const std::string& which, InputLevel& out,
                    std::string& error);
// Every level of the file, in order.
bool ReadInputLevels(const std::string& path, std::vector<InputLevel>& out, std::string& error);

}  // namespace solver
