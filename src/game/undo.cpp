#include "game/undo.h"

#include <cstring>

#include "game/game_state.h"

thread_local UndoHistory g_UndoHistory;

void ClearUndoHistory(UndoHistory& h, int emptyTop) { h.top = emptyTop; }

void PushUndo(UndoHistory& h, const GameState& g, int cellX, int cellY, int code, int carX,
              int carY, int carriedBomb) {
    if (h.top < 0) h.top = 0;
    UndoRecord& r = h.records[h.top];
    r.cellX = uint8_t(cellX);
    r.cellY = uint8_t(cellY);
    r.code = uint8_t(code);
    r.carX = uint8_t(carX);
    r.carY = uint8_t(carY);
    r.carriedBomb = uint8_t(carriedBomb);
    r.heading = g.heading;
    r.entryIndex = 255;
    r.orientation = QuatIdentity();
    if (code == Objet || code == ObjetOn) {
        for (int i = 0; i < g.objetCount; ++i) {
            if (g.objets[i].cellX == cellX && g.objets[i].cellY == cellY) {
                r.entryIndex = uint8_t(i);
                r.orientation = g.objets[i].orientation;
                break;
            }
        }
    } else if (code == Bomb) {
        for (int i = 0; i < g.bombCount; ++i) {
            if (g.bombs[i].cellX == cellX && g.bombs[i].cellY == cellY) {
                r.entryIndex = uint8_t(i);
                break;
            }
        }
    }
    r.group = 1;
    if (++h.top >= UndoCapacity) {
        std::memmove(h.records, h.records + UndoDropCount,
                     sizeof(UndoRecord) * (UndoCapacity - UndoDropCount));
        h.top = UndoCapacity - UndoDropCount;
    }
}

void PushUndo(int cellX, int cellY, int code, int carX, int carY, int carriedBomb) {
    PushUndo(g_UndoHistory, g_Game, cellX, cellY, code, carX, carY, carriedBomb);
}

namespace {
// Puts one record's cell back, with the bomb or object entry standing on it.
// A push onto a bomb cell takes the bomb off the list (the object crushes
// it), so its group's second record, a Bomb, brings the entry back as well:
// entries are restored for every record of a group, not just its first.
bool RestoreCell(const UndoRecord& r, GameState& g) {
    if (r.cellX < GridWidth && r.cellY < GridHeight) g.grid.at(r.cellX, r.cellY) = r.code;
    if (r.code == Bomb && r.entryIndex < g.bombCount) {
        BombEntry& b = g.bombs[r.entryIndex];
        b.cellX = r.cellX;
        b.cellY = r.cellY;
        b.posX = r.cellX;
        b.posY = r.cellY;
        b.active = 1;
    } else if ((r.code == Objet || r.code == ObjetOn) && r.entryIndex < g.objetCount) {
        ObjetEntry& o = g.objets[r.entryIndex];
        o.cellX = r.cellX;
        o.cellY = r.cellY;
        o.posX = r.cellX;
        o.posY = r.cellY;
        o.orientation = r.orientation;
        QuatToMatrix(o.orientation, o.matrix);
        o.active = 1;
    }
    return IsWallCode(r.code);
}
}  // namespace

bool PopUndoGroup(UndoHistory& h, GameState& g) {
    if (h.top <= 0) return false;
    bool wall = false;
    h.top -= 1;
    // Decision: a group whose first record went with the oldest 500 ends at
    // record 0: what remains is restored (the bottom record giving the car)
    // and the walk never reads below the bottom.
    while (h.top > 0 && h.records[h.top].group >= 2) {
        wall |= RestoreCell(h.records[h.top], g);
        h.top -= 1;
    }
    const UndoRecord& first = h.records[h.top];
    wall |= RestoreCell(first, g);
    g.carX = first.carX;
    g.carY = first.carY;
    g.carPosX = first.carX;
    g.carPosY = first.carY;
    g.heading = first.heading;
    g.targetHeading = first.heading;
    g.carriedBomb = first.carriedBomb;
    return wall;
}
