// The undo history: cell records in groups; one undo takes back one group.
#pragma once

#include <cstdint>

#include "game/state/math3d.h"

struct GameState;

constexpr int UndoCapacity = 2000;
constexpr int UndoDropCount = 500;

struct UndoRecord {
    uint8_t group = 0;  // 1 starts a group, 2 or more continues it
    uint8_t cellX = 0, cellY = 0;
    uint8_t code = 0;   // the cell's code before the change
    uint8_t carX = 0, carY = 0;
    uint8_t carriedBomb = 0;
    float heading = 0;
    uint8_t entryIndex = 255;  // object or bomb entry on the cell, 255 none
    Quat orientation;          // the object's, when code is Objet/ObjetOn
};

struct UndoHistory {
    UndoRecord records[UndoCapacity];
    int32_t top = 0;  // records in use; -1 and 0 both mean empty
};

// One per thread: the solver runs the rules on several threads at once.
extern thread_local UndoHistory g_UndoHistory;

inline bool UndoHistoryHasRecords(const UndoHistory& h) { return h.top > 0; }

// Appends a record with group 1; the heading, entry index and orientation
// are taken from the state. To continue a group, set the newest record's
// group (index top - 1) to 2 or more right after the call. A full history
// drops its oldest 500 records.
void PushUndo(UndoHistory& h, const GameState& g, int cellX, int cellY, int code, int carX,
              int carY, int carriedBomb);
void PushUndo(int cellX, int cellY, int code, int carX, int carY, int carriedBomb);

// Restores and removes the newest group (only call when top > 0). Returns
// whether a restored cell was a wall piece (the caller bakes shadows then).
bool PopUndoGroup(UndoHistory& h, GameState& g);

// Level set-up empties with -1, game start and start-up with 0.
void ClearUndoHistory(UndoHistory& h, int emptyTop);
