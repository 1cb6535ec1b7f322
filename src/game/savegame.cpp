#include "game/savegame.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/state/app_state.h"
#include "game/demo.h"
#include "game/demo_file.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "game/le_bytes.h"
#include "game/lifecycle.h"
#include "game/replay.h"
#include "game/score.h"
#include "platform/atomic_file.h"
#include "res/options.h"
#include "res/resource.h"

SaveSlotInfo g_SaveSlots[SaveSlotCount];

namespace {

// The level's own data for the level of the last saved game loaded in this
// run, as its level file holds it. Kept because the loaded grid takes its
// place in LevelSet: it is where the start cell hidden under an object is
// found, and what a recording is replayed from to check it.
struct LoadedLevelOrigin {
    bool valid = false;
    int area = 0;
    int level = 0;
    LevelGrid grid;
};
LoadedLevelOrigin g_Origin;

int32_t FloatBits(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

float BitsFloat(int32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

constexpr size_t MaxSavedGameBytes = SavedGameHeaderBytes + DemoCapacity + SavedGameTrailerBytes;

bool ReadSlot(int slot, SavedGameFile& out) {
    if (slot < 0 || slot >= SaveSlotCount) return false;
    std::vector<uint8_t> bytes;
    if (ReadFileBytes(SaveSlotFileName(slot).c_str(), MaxSavedGameBytes, bytes) != FileReadResult::Ok)
        return false;
    return DecodeSavedGame(bytes.data(), bytes.size(), out);
}

// The start cell of the level's own data, on the board as the loaded game
// shows it (mirrored as it was played).
bool OriginStartCell(bool mirrorLR, bool mirrorTB, int& x, int& y) {
    LevelGrid g = g_Origin.grid;
    if (mirrorLR) MirrorGridLeftRight(g);
    if (mirrorTB) MirrorGridTopBottom(g);
    return FindStartCell(g, x, y);
}

bool LoadAreaOrReport(int area) {
    if (g_GameHooks.LoadAreaLevels(area)) return true;
    std::fprintf(stderr, "Fichier niveau %s introuvable\n", LevelFilePath(area).c_str());
    return false;
}

// The replay's end as the live game shows it. A playback never handles a won
// level, so a replay that filled every hole keeps its objects in their holes
// unfixed where the live game's won-level handling fixed them all; short of
// that, a fixed object and one that can still be pushed out of its hole are
// different boards, and the grids must agree cell for cell.
bool SameEndGrid(const ReplayResult& r, const LevelGrid& live) {
    for (int i = 0; i < GridCells; ++i) {
        CellCode c = r.grid.cells[i];
        if (r.won && c == ObjetOn) c = ObjetFixed;
        if (c != live.cells[i]) return false;
    }
    return true;
}

void CallWriteScoreFile() { WriteScoreFile(); }

}  // namespace

std::string SaveSlotFileName(int slot) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%02d%s", "save/save", slot, ".qmb");
    char native[ArchivePathSize];
    ToNativePath(native, name);
    return native;
}

bool DecodeSavedGame(const uint8_t* data, size_t size, SavedGameFile& out) {
    if (size < static_cast<size_t>(SavedGameHeaderBytes)) return false;
    SavedGameFile s;
    s.area = ReadLe32(data);
    s.level = ReadLe32(data + 4);
    s.difficulty = ReadLe32(data + 8);
    s.moves = ReadLe32(data + 12);
    s.carriedBomb = ReadLe32(data + 16);
    s.carX = ReadLe32(data + 20);
    s.carY = ReadLe32(data + 24);
    s.heading = BitsFloat(ReadLe32(data + 28));
    int32_t length = ReadLe32(data + 332);

    if (s.area < 0 || s.area >= AreaCount) return false;
    if (s.level < 0 || s.level >= LevelsPerArea) return false;
    if (s.difficulty < Easy || s.difficulty > Hard) return false;
    // A negative count would become a negative best score, and one near
    // INT_MAX overflows on the next move.
    if (s.moves < 0 || s.moves > MaxSavedMoves) return false;
    if (s.carriedBomb != 0 && s.carriedBomb != Bomb) return false;
    if (!OnBoard(s.carX, s.carY)) return false;
    if (!std::isfinite(s.heading)) return false;
    if (length < 0 || length > DemoCapacity) return false;
    if (size - SavedGameHeaderBytes < static_cast<size_t>(length)) return false;

    std::memcpy(s.grid.cells, data + 32, GridCells);
    int objets = 0, bombs = 0;
    for (CellCode c : s.grid.cells) {
        if (c == Objet || c == ObjetOn) ++objets;
        if (c == Bomb) ++bombs;
    }
    if (objets > MaxObjets || bombs > MaxBombs) return false;

    const uint8_t* codes = data + SavedGameHeaderBytes;
    s.codes.assign(codes, codes + length);
    size_t rest = size - SavedGameHeaderBytes - static_cast<size_t>(length);
    if (rest >= static_cast<size_t>(SavedGameTrailerBytes)) {
        int32_t lr = ReadLe32(codes + length);
        int32_t tb = ReadLe32(codes + length + 4);
        if ((lr == 0 || lr == 1) && (tb == 0 || tb == 1)) {
            s.hasMirrorFlags = true;
            s.mirroredLeftRight = lr == 1;
            s.mirroredTopBottom = tb == 1;
        }
    }
    out = std::move(s);
    return true;
}

std::vector<uint8_t> EncodeSavedGame(const SavedGameFile& save) {
    std::vector<uint8_t> out;
    size_t n = save.codes.size() > static_cast<size_t>(DemoCapacity) ? DemoCapacity : save.codes.size();
    out.reserve(SavedGameHeaderBytes + n + SavedGameTrailerBytes);
    AppendLe32(out, save.area);
    AppendLe32(out, save.level);
    AppendLe32(out, save.difficulty);
    AppendLe32(out, save.moves);
    AppendLe32(out, save.carriedBomb);
    AppendLe32(out, save.carX);
    AppendLe32(out, save.carY);
    AppendLe32(out, FloatBits(save.heading));
    out.insert(out.end(), save.grid.cells, save.grid.cells + GridCells);
    AppendLe32(out, static_cast<int32_t>(n));
    out.insert(out.end(), save.codes.begin(), save.codes.begin() + static_cast<std::ptrdiff_t>(n));
    AppendLe32(out, save.mirroredLeftRight ? 1 : 0);
    AppendLe32(out, save.mirroredTopBottom ? 1 : 0);
    return out;
}

void ListSaveSlots() {
    for (int slot = 0; slot < SaveSlotCount; ++slot) {
        SaveSlotInfo& info = g_SaveSlots[slot];
        info = SaveSlotInfo{};
        SavedGameFile s;
        // A damaged file is listed as empty: the load screen only loads what
        // it lists, so a file that ReadSavedGame would refuse never gets as
        // far as stopping the menu car.
        if (!ReadSlot(slot, s)) continue;
        info.slot = slot;
        info.area = s.area;
        info.level = s.level;
        info.difficulty = s.difficulty;
    }
}

bool WriteSavedGame(int slot) {
    if (slot < 0 || slot >= SaveSlotCount) return false;
    const GameState& g = g_Game;
    SavedGameFile s;
    s.area = g.area;
    s.level = g.level;
    s.difficulty = g.difficulty;
    s.moves = g.moves;
    s.carriedBomb = g.carriedBomb;
    s.carX = g.carX;
    s.carY = g.carY;
    // The car's cell and the grid already hold the end of a running step;
    // the heading it will have then goes with them, not the one of the
    // frame in which the save screen opened.
    s.heading = g.moveRemaining != 0 ? g.targetHeading : g.heading;
    s.grid = g.grid;
    int n = g_DemoRecording.length;
    if (n < 0) n = 0;
    if (n > DemoCapacity) n = DemoCapacity;
    s.codes.assign(g_DemoRecording.codes, g_DemoRecording.codes + n);
    s.mirroredLeftRight = g.mirroredLeftRight;
    s.mirroredTopBottom = g.mirroredTopBottom;
    std::vector<uint8_t> bytes = EncodeSavedGame(s);
    std::string name = SaveSlotFileName(slot);
    if (!WriteFileAtomically(name, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "Couldn't save game %s\n", name.c_str());
        return false;
    }
    return true;
}

bool ReadSavedGame(int slot) {
    SavedGameFile s;
    if (!ReadSlot(slot, s)) {
        std::fprintf(stderr, "Couldn't load game %s\n", SaveSlotFileName(slot).c_str());
        return false;
    }
    if (!LoadAreaOrReport(s.area)) {
        g_GameHooks.EndProgram(0);
        return false;
    }
    g_Origin.valid = true;
    g_Origin.area = s.area;
    g_Origin.level = s.level;
    g_Origin.grid = g_LevelSet.grids[s.level];

    GameState& g = g_Game;
    g.area = s.area;
    g.level = s.level;
    g.difficulty = s.difficulty;
    g.moves = s.moves;
    g.carriedBomb = s.carriedBomb;
    g.carX = s.carX;
    g.carY = s.carY;
    g.heading = s.heading;
    g.mirroredLeftRight = s.mirroredLeftRight;
    g.mirroredTopBottom = s.mirroredTopBottom;
    g_LevelSet.grids[s.level] = s.grid;

    ClearDemoRecording();
    if (!s.codes.empty()) std::memcpy(g_DemoRecording.codes, s.codes.data(), s.codes.size());
    g_DemoRecording.length = static_cast<int32_t>(s.codes.size());
    g_DemoRecording.position = 0;
    return true;
}

void StartLoadedGame() {
    GameState& g = g_Game;
    g_GameHooks.CaptureTransition();
    ResetCameraPresets(false);
    SelectCameraPreset(0);
    g_App.GameActive = true;
    g_App.MenuActive = false;
    g.helpEnabled = g_Options.Help != 0;
    g.moveRemaining = 0;
    g.pushedObjet = -1;

    g_GameHooks.BuildHudTexts();
    if (!g_GameHooks.LoadTheme(0)) {
        g_GameHooks.EndProgram(0);
        return;
    }

    const int carX = g.carX, carY = g.carY;
    const float heading = g.heading;
    const int difficulty = g.difficulty, carriedBomb = g.carriedBomb, moves = g.moves;
    const bool mirrorLR = g.mirroredLeftRight, mirrorTB = g.mirroredTopBottom;

    // The saved grid may hide its Start under an object; the level's own
    // data still has it, on the board mirrored as it was played (only Hard
    // mirrors, as in a playback).
    int startX = -1, startY = -1;
    const bool hard = difficulty == Hard;
    if (!g_Origin.valid || g_Origin.area != g.area || g_Origin.level != g.level ||
        !OriginStartCell(hard && mirrorLR, hard && mirrorTB, startX, startY)) {
        startX = startY = -1;
    }

    // Easy for the set-up: the saved grid keeps its bombs and is not
    // mirrored again.
    g.difficulty = Easy;
    if (!SetUpSavedLevel(startX, startY)) {
        g_GameHooks.EndProgram(0);
        return;
    }
    g.carX = carX;
    g.carY = carY;
    g.carPosX = static_cast<float>(carX);
    g.carPosY = static_cast<float>(carY);
    g.heading = g.targetHeading = heading;
    g.difficulty = difficulty;
    g.carriedBomb = carriedBomb;
    g.moves = moves;
    // The set-up cleared the mirror flags; the demo of this level needs them.
    g.mirroredLeftRight = mirrorLR;
    g.mirroredTopBottom = mirrorTB;

    g_GameHooks.BoardLightsOn();
    g_GameHooks.ApplyCamera(*ActiveCamera);
    g_GameHooks.SetFadeReplay(true);
    g_GameHooks.FadeToMusic(1);
    g_GameHooks.LevelStartMessage();
}

bool RecordingReplaysLiveGame() {
    const GameState& g = g_Game;
    if (g.level < 0 || g.level >= LevelsPerArea || g.area < 0 || g.area >= AreaCount) return false;
    // The level's own data: for a level loaded from a slot the copy taken
    // when it was read (its place in LevelSet holds the saved grid, or the
    // restart copy after F1), otherwise LevelSet itself, which a game never
    // changes but for the restart copy put back by F1 (the same level with
    // the difficulty's bombs already taken away, which set-up keeps as is).
    const bool loaded = g_Origin.valid && g_Origin.area == g.area && g_Origin.level == g.level;
    const LevelGrid& origin = loaded ? g_Origin.grid : g_LevelSet.grids[g.level];
    DemoFileData demo;
    demo.area = g.area;
    demo.level = g.level;
    demo.difficulty = g.difficulty;
    demo.mirroredLeftRight = g.mirroredLeftRight ? 1 : 0;
    demo.mirroredTopBottom = g.mirroredTopBottom ? 1 : 0;
    int n = g_DemoRecording.length;
    if (n < 0) n = 0;
    if (n > DemoCapacity) n = DemoCapacity;
    demo.codes.assign(g_DemoRecording.codes, g_DemoRecording.codes + n);

    ReplayResult r;
    // The largest frame step the clock gives: the outcome does not depend on
    // it, and the check runs in the pause after a won level.
    if (!ReplayDemo(origin, g.area, g.level, demo, 20.0f, r)) return false;
    float heading = g.moveRemaining != 0 ? g.targetHeading : g.heading;
    if (r.carX != g.carX || r.carY != g.carY || r.moves != g.moves ||
        r.carriedBomb != g.carriedBomb || r.heading != heading)
        return false;
    return SameEndGrid(r, g.grid);
}

void InstallGameFileHooks() {
    g_GameHooks.IsBetterScore = IsBetterScore;
    g_GameHooks.WriteScoreFile = CallWriteScoreFile;
    g_GameHooks.ReadDemo = ReadDemo;
}
