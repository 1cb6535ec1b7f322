/*
 * Prepares the surroundings in which the game's file readers and rules can run inside a fuzzer: a
 * scratch directory, replacement hooks and one fixed board. FuzzGameSetUp has to run before an
 * InScratchDir is made, because the guard changes into the path that the set-up leaves in
 * g_ScratchDir. The level-loading hook copies the same board that FuzzBoard returns, so replayed
 * demos and loaded levels share their cells.
 */
#include "fuzz_game_common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "game/analysis.h"
#include "game/hooks.h"
#include "game/savegame.h"
#include "res/options.h"

namespace {

void NoExit(int) {}

char g_ScratchDir[4096];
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
            // Rows from 6 down have no text and become solid wall. The column indexes the string
            // directly, so GridWidth must not outgrow the row texts.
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

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

// libFuzzer ends a run with exit(), so the scratch directory and the slot
// files written into it go with the process instead of piling up in /tmp.
void RemoveScratchDir() {
    // FTW_DEPTH delivers a directory's contents before the directory itself, which remove() needs,
    // and FTW_PHYS keeps the walk from following symbolic links.
    if (g_ScratchDir[0]) nftw(g_ScratchDir, RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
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
    // Below TMPDIR, which the runner points at a RAM-backed directory.
    const char* base = std::getenv("TMPDIR");
    std::snprintf(g_ScratchDir, sizeof g_ScratchDir, "%s/zorvath-fuzz-game-XXXXXX", base && *base ? base : "/tmp");
    // mkdtemp replaces the X's in place, so from here on g_ScratchDir holds the real name.
    if (!mkdtemp(g_ScratchDir)) std::abort();
    std::atexit(RemoveScratchDir);
    mkdir((std::string(g_ScratchDir) + "/save").c_str(), 0755);
    mkdir((std::string(g_ScratchDir) + "/demo").c_str(), 0755);
    ResetGameHooks();
    InstallGameFileHooks();
    // These two assignments follow the calls above so that they win over whatever those put into
    // the same slots.
    g_GameHooks.EndProgram = NoExit;
    g_GameHooks.LoadAreaLevels = FillLevels;
    g_Options.Speed = 1;
    g_Options.Help = 0;
    InitPile();
}

InScratchDir::InScratchDir() {
    // The old directory is kept in one shared buffer, so guards must not nest: an inner one would
    // record the scratch directory as home.
    if (!getcwd(g_HomeDir, sizeof g_HomeDir) || chdir(g_ScratchDir) != 0) std::abort();
}

InScratchDir::~InScratchDir() {
    if (chdir(g_HomeDir) != 0) std::abort();
}
