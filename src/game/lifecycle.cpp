#include "game/lifecycle.h"
#include "game/rules.h"

#include <cstdio>
#include <cstdlib>

#include "game/state/app_state.h"
#include "game/controller.h"
#include "game/demo.h"
#include "game/hooks.h"
#include "game/undo.h"
#include "res/options.h"
#include "res/resource.h"

namespace {
const CameraView MenuView{0, 0, 1.5f};

// A level file or theme that cannot be loaded while a game runs ends the
// program (normal shutdown, status 0).
bool LoadAreaOrEnd(int area) {
    if (g_GameHooks.LoadAreaLevels(area)) return true;
    std::fprintf(stderr, "Fichier niveau %s introuvable\n", LevelFilePath(area).c_str());
    g_GameHooks.EndProgram(0);
    return false;
}

bool LoadThemeOrEnd() {
    if (g_GameHooks.LoadTheme(0)) return true;
    g_GameHooks.EndProgram(0);
    return false;
}

bool SetUpLevelOrEnd() {
    if (SetUpLevel()) return true;
    g_GameHooks.EndProgram(0);
    return false;
}
}  // namespace

bool LoadAreaLevelFile(int area) {
    char plain[ArchivePathSize];
    // The result is not tested: a failed resolution leaves the archive path
    // in plain, which then fails to open with the loader's own message.
    ResolveResourcePath(LevelFilePath(area).c_str(), plain);
    return LoadLevelFile(plain);
}

bool FindStartCell(const LevelGrid& grid, int& x, int& y) {
    bool found = false;
    for (int i = 0; i < GridCells; ++i) {
        if (grid.cells[i] != Start) continue;
        x = i % GridWidth;  // a later Start replaces an earlier one
        y = i / GridWidth;
        found = true;
    }
    return found;
}

bool BuildEntityLists(GameState& g) {
    int objets = 0, bombs = 0;
    for (CellCode c : g.grid.cells) {
        objets += (c == Objet || c == ObjetOn);
        bombs += (c == Bomb);
    }
    g.objetCount = 0;
    g.bombCount = 0;
    // Decision: a level with more entities than the lists hold is refused
    // whole rather than capped (the level compiler never makes one).
    if (objets > MaxObjets) {
        std::fprintf(stderr, "Level %d of area %d refused: %d objects (at most %d)\n", g.level + 1,
                     g.area + 1, objets, MaxObjets);
        return false;
    }
    if (bombs > MaxBombs) {
        std::fprintf(stderr, "Level %d of area %d refused: %d bombs (at most %d)\n", g.level + 1,
                     g.area + 1, bombs, MaxBombs);
        return false;
    }
    for (int i = 0; i < GridCells; ++i) {
        const CellCode c = g.grid.cells[i];
        const int x = i % GridWidth, y = i / GridWidth;
        if (c == Objet || c == ObjetOn) {
            ObjetEntry& o = g.objets[g.objetCount++];
            o = ObjetEntry{};
            o.active = 1;
            o.cellX = x;
            o.cellY = y;
            o.posX = float(x);
            o.posY = float(y);
        } else if (c == Bomb) {
            BombEntry& b = g.bombs[g.bombCount++];
            b = BombEntry{};
            b.active = 1;
            b.cellX = x;
            b.cellY = y;
            b.posX = float(x);
            b.posY = float(y);
            b.bob = 0;
            b.phase = float(std::rand() % 128);
        }
    }
    return true;
}

bool SetUpLevelFrom(GameState& g, const LevelGrid& levelGrid, bool demoPlayback, int fallbackStartX,
                    int fallbackStartY, bool requireHole) {
    // A level without an empty hole is won the moment the car stands still,
    // with 0 moves over the level's real best score (the level compiler
    // never makes one). A saved game may be taken in the step that filled
    // the last hole, so its grid is let through.
    if (requireHole && CountHoles(levelGrid) == 0) {
        std::fprintf(stderr, "Level %d of area %d refused: no hole\n", g.level + 1, g.area + 1);
        return false;
    }
    g.moves = 0;
    ClearUndoHistory(g_UndoHistory, -1);
    g.carriedBomb = 0;
    g.heading = g.targetHeading = 0;
    g.grid = levelGrid;
    g.moveRemaining = 0;
    g.lastStep = false;
    g.explosionCount = 0;
    g.carVelX = g.carVelY = 0;
    g.turnRate = 0;
    g.pushedObjet = -1;
    g.deadPushRequest = false;
    // A level never inherits a running explosion or playback pause from the
    // level or game before it.
    g.explosionTimer = 0;
    g.playbackDelay = 0;
    for (ExplosionEntry& e : g.explosions) e = ExplosionEntry{};

    bool firstBomb = true;
    for (int i = 0; i < GridCells; ++i) {
        CellCode& c = g.grid.cells[i];
        if (c == Bomb) {
            if (g.difficulty == Hard || (g.difficulty == Normal && !firstBomb)) c = Floor;
            firstBomb = false;
        }
        g.restartGrid.cells[i] = c;
    }

    if (demoPlayback) {
        if (g.difficulty == Hard) {
            if (g.mirroredLeftRight) MirrorGridLeftRight(g.grid);
            if (g.mirroredTopBottom) MirrorGridTopBottom(g.grid);
        }
    } else {
        g.mirroredLeftRight = g.mirroredTopBottom = false;
        if (g.difficulty == Hard) {
            if (std::rand() % 2 == 1) {
                g.mirroredLeftRight = true;
                MirrorGridLeftRight(g.grid);
            }
            if (std::rand() % 2 == 1) {
                g.mirroredTopBottom = true;
                MirrorGridTopBottom(g.grid);
            }
        }
    }

    // The start cell comes from the grid as it now stands. A saved grid may
    // hide it under an object: then the loader's fallback (the level's own
    // start), never a value left over from an earlier level.
    int sx = -1, sy = -1;
    if (!FindStartCell(g.grid, sx, sy) && OnBoard(fallbackStartX, fallbackStartY)) {
        sx = fallbackStartX;
        sy = fallbackStartY;
    }
    g.startX = sx;
    g.startY = sy;
    // A grid with no start at all (never shipped) puts the car at 0, 0.
    g.carX = sx >= 0 ? sx : 0;
    g.carY = sy >= 0 ? sy : 0;
    g.carPosX = float(g.carX);
    g.carPosY = float(g.carY);

    if (!BuildEntityLists(g)) return false;

    g.carHeight = 0;
    g_GameHooks.BuildBoardScene();
    g_GameHooks.BakeShadows();
    g_GameHooks.ClearTraceMarks();
    return true;
}

namespace {
bool SetUpGameLevel(int fallbackStartX, int fallbackStartY, bool requireHole) {
    GameState& g = g_Game;
    ReleaseDeadPushLatch();
    if (g.level < 0 || g.level >= LevelsPerArea) {
        std::fprintf(stderr, "Level %d of area %d refused: no such level\n", g.level + 1, g.area + 1);
        return false;
    }
    return SetUpLevelFrom(g, g_LevelSet.grids[g.level], g_App.DemoPlayback, fallbackStartX,
                          fallbackStartY, requireHole);
}
}  // namespace

bool SetUpLevel() { return SetUpGameLevel(-1, -1, true); }

bool SetUpSavedLevel(int fallbackStartX, int fallbackStartY) {
    return SetUpGameLevel(fallbackStartX, fallbackStartY, false);
}

void StartGame(int area, int level) {
    GameState& g = g_Game;
    g_GameHooks.CaptureTransition();
    ResetCameraPresets(false);
    SelectCameraPreset(0);

    g.helpEnabled = g_Options.Help != 0;
    g.difficulty = g_Options.Difficulty;
    g.playerDifficulty = g.difficulty;
    g.area = area;
    g.level = level;
    g.moveRemaining = 0;
    g.pushedObjet = -1;
    g.helpObjetPending = g.helpBlockPending = g.helpBombPending = g.helpEnabled;
    g_GameHooks.BuildHudTexts();

    ClearUndoHistory(g_UndoHistory, 0);
    ClearDemoRecording();

    if (!LoadAreaOrEnd(area)) return;
    if (g_App.DemoPlayback) {
        // A missing demo leaves the recording empty: the playback ends on
        // its first frame.
        if (!g_GameHooks.ReadDemo(area, level)) ClearDemoRecording();
        g_DemoRecording.position = 0;
    }
    if (!LoadThemeOrEnd()) return;
    if (!SetUpLevelOrEnd()) return;
    // The texts built above still counted the previous game's moves.
    g_GameHooks.BuildHudTexts();

    g_GameHooks.BoardLightsOn();
    g_GameHooks.ApplyCamera(CameraPresets[0]);
    g_GameHooks.SetFadeReplay(true);
    g_GameHooks.FadeToMusic(1);
    g_GameHooks.LevelStartMessage();
}

void RestartLevel() {
    GameState& g = g_Game;
    // The board goes back to the level as it was set up; set-up then
    // applies the difficulty again (on Hard with a new mirroring).
    if (g.level >= 0 && g.level < LevelsPerArea) g_LevelSet.grids[g.level] = g.restartGrid;
    if (!SetUpLevelOrEnd()) return;
    ClearDemoRecording();
    g_GameHooks.BuildHudTexts();  // the move count is back at 0
    g_GameHooks.LevelStartMessage();
}

bool NextLevel() {
    GameState& g = g_Game;
    g_GameHooks.CaptureTransition();
    if (g_GameHooks.IsBetterScore(g.area, g.level, g.moves)) {
        g_GameHooks.NameEntryScreen(g.area, g.level);
        g_GameHooks.WriteScoreFile();
    }
    ClearDemoRecording();
    bool result = true;
    if (g.level >= LevelsPerArea - 1) {
        g.level = 0;
        result = NextArea();
    } else {
        g.level += 1;
    }
    if (!LoadThemeOrEnd()) return result;
    if (!SetUpLevelOrEnd()) return result;
    g_GameHooks.BuildHudTexts();
    return result;
}

bool NextArea() {
    GameState& g = g_Game;
    if (g.area >= AreaCount - 1) return false;
    g.area += 1;
    g.level = 0;
    if (!LoadAreaOrEnd(g.area)) return true;
    g_GameHooks.BuildHudTexts();
    return true;
}

void EndGame() {
    GameState& g = g_Game;
    const bool wasPlayback = g_App.DemoPlayback;
    g_GameHooks.FreeHudTexts();
    g_GameHooks.UnloadTheme();
    if (wasPlayback) g.difficulty = g.playerDifficulty;
    g_App.GameActive = false;
    g_App.MenuActive = true;
    g_App.DemoPlayback = false;
    g_GameHooks.ApplyCamera(MenuView);
    g_GameHooks.MenuLightsOn();
    g_GameHooks.LoadMenuCar();
    if (!wasPlayback) g_GameHooks.SetCurrentMenu(MenuPageId::Main);
    g_GameHooks.SetFadeReplay(false);
    g_GameHooks.FadeToMusic(0);
    if (!wasPlayback) g_GameHooks.HighScoreScreen();
}
