// Saved games: ten slots, each a file holding the level in play as it stands,
// the car, the move count, the carried bomb and the demo recording of the
// level so far.
//
// File layout, little-endian:
//   0   area (int32, 0..1)         4   level (int32, 0..9)
//   8   difficulty (0, 1, 2)       12  moves
//   16  carriedBomb (0 or 5)       20  carX (0..19)     24  carY (0..14)
//   28  heading (float)
//   32  300 grid cells, row-major
//   332 recording length n (0..64000)
//   336 n input codes
//   336 + n: mirroredLeftRight, mirroredTopBottom (int32 each, 0 or 1)
// The two mirror flags follow the recording so that a reader that stops after
// the codes still reads the file; a file without them loads unmirrored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/level.h"

constexpr int SaveSlotCount = 10;
constexpr int SavedGameHeaderBytes = 336;
constexpr int SavedGameTrailerBytes = 8;
// The largest move count a saved game may hold. Even a dead push and its undo
// every frame (11 moves a frame) take over two weeks of play to get there,
// and the count still has room to grow by far more than any game adds
// before it could overflow.
constexpr int32_t MaxSavedMoves = 1000000000;

struct SavedGameFile {
    int32_t area = 0;
    int32_t level = 0;
    int32_t difficulty = 0;
    int32_t moves = 0;
    int32_t carriedBomb = 0;
    int32_t carX = 0, carY = 0;
    float heading = 0;
    LevelGrid grid;
    std::vector<uint8_t> codes;
    bool hasMirrorFlags = false;
    bool mirroredLeftRight = false;
    bool mirroredTopBottom = false;
};

// One line of the load and save screens: slot is -1 when the slot is empty
// (no file, or a file that is not a valid saved game and cannot be loaded).
struct SaveSlotInfo {
    int slot = -1;
    int area = 0;
    int level = 0;
    int difficulty = 0;
};
extern SaveSlotInfo g_SaveSlots[SaveSlotCount];

// "save/save" + two-digit slot + ".qmb"
std::string SaveSlotFileName(int slot);

// Rejects a file shorter than its fields, or whose area, level, difficulty,
// move count (0..MaxSavedMoves), carried bomb, car cell or recording length
// lies outside the values the game
// writes, or whose grid holds more objects or bombs than a level may; out is
// then left as it was.
bool DecodeSavedGame(const uint8_t* data, size_t size, SavedGameFile& out);
std::vector<uint8_t> EncodeSavedGame(const SavedGameFile& save);

void ListSaveSlots();
// The running game into the slot (replacing the file atomically). False, with
// one line on stderr, when it could not be written; the old file then stays.
bool WriteSavedGame(int slot);
// Reads the slot into the game: the saved state into g_Game, the saved
// area's level file into g_LevelSet with the saved grid in place of its
// level, and the recording. False (one line on stderr, nothing changed) for
// an empty or invalid slot: the caller must not start the game then.
bool ReadSavedGame(int slot);
// Starts the game just read, keeping its loaded state.
void StartLoadedGame();

// Whether the recording in memory replays to the state of the running game:
// it is replayed headless from the level's own data with the game's
// difficulty and mirror flags and the outcome compared (grid cell for cell,
// car, heading, moves, carried bomb; a replay that filled every hole first
// gets the fixing of a won level, which a playback never runs). Play from a level's start replays exactly; what can
// break it is a game loaded from a slot (the loaded game has no undo
// history, so an undo that did nothing after loading undoes a real change in
// playback; a restart after loading goes back to the loaded position, which a
// playback never sees) and the developer keys. Called by WriteDemo after a
// won level; a thousand inputs replay in a few milliseconds.
bool RecordingReplaysLiveGame();

// Points the score and demo entries of g_GameHooks at this code.
void InstallGameFileHooks();
