#include "fuzz_game_common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "game/analysis.h"
#include "game/hooks.h"
#include "game/savegame.h"
#include "res/options.h"

namespace {

void NoExit(int) {}

char g_ScratchDir[64];
char g_HomeDir[4096];

LevelGrid MakeBoard() {
    const char* rows[] = {
        "####################",
        "#S  o .    #       #",
        "#  ##  o  .  B     #",
        "#   o.   ###   o . #",
        "#     ####   ##    #",
        "####################",
    };
    LevelGrid g;
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth; ++x) {
            char c = y < 6 ? rows[y][x] : '#';
            g.at(x, y) = c == ' ' ? CellCode(Floor) : c == '.' ? CellCode(Hole) : c == 'o' ? CellCode(Objet) : c == 'S' ? CellCode(Start)
                       : c == 'B' ? CellCode(Bomb) : CellCode(WallFirst);
        }
    // Walls as the level reader shapes them.
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth; ++x)
            if (IsWallCode(g.at(x, y))) g.at(x, y) = AutoTileWallIn(g, x, y);
    return g;
}

bool FillLevels(int) {
    for (LevelGrid& g : g_LevelSet.grids) g = FuzzBoard();
    return true;
}

}  // namespace

const LevelGrid& FuzzBoard() {
    static const LevelGrid board = MakeBoard();
    return board;
}

void FuzzGameSetUp() {
    static bool done = false;
    if (done) return;
    done = true;
    std::strcpy(g_ScratchDir, "/tmp/zorvath-fuzz-XXXXXX");
    if (!mkdtemp(g_ScratchDir)) std::abort();
    mkdir((std::string(g_ScratchDir) + "/save").c_str(), 0755);
    mkdir((std::string(g_ScratchDir) + "/demo").c_str(), 0755);
    ResetGameHooks();
    InstallGameFileHooks();
    g_GameHooks.EndProgram = NoExit;
    g_GameHooks.LoadAreaLevels = FillLevels;
    g_Options.Speed = 1;
    g_Options.Help = 0;
    InitPile();
}

InScratchDir::InScratchDir() {
    if (!getcwd(g_HomeDir, sizeof g_HomeDir) || chdir(g_ScratchDir) != 0) std::abort();
}

InScratchDir::~InScratchDir() {
    if (chdir(g_HomeDir) != 0) std::abort();
}
