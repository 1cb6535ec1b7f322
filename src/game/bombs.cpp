// Taking and setting off bombs, and their animation.
#include <cmath>

#include "game/state/app_state.h"
#include "game/demo.h"
#include "game/hooks.h"
#include "game/rules.h"
#include "game/undo.h"

// Returns what the car's cell held before the pick-up, since the cell is Floor afterwards.
// RunGameFrame hands that code to DetonateBomb, which therefore refuses to fire in the frame a
// bomb is taken.
CellCode PickUpBomb(GameState& g) {
    const CellCode before = CellAt(g.grid, g.carX, g.carY);
    if (g.carriedBomb != 0 || before != Bomb) return before;
    g.carriedBomb = Bomb;
    g_GameHooks.PlaySound(SoundSelectBomb);
    if (g.helpEnabled && !g_App.DemoPlayback && g.helpBombPending) {
        g_GameHooks.HelpMessage(HelpTopic::Bomb);
        g.helpBombPending = false;
    }
    g.grid.at(g.carX, g.carY) = Floor;
    // The entry is only switched off, so the other indices stay valid and AdvanceBombPulse passes
    // over it.
    for (int i = 0; i < g.bombCount; ++i) {
        if (g.bombs[i].cellX == g.carX && g.bombs[i].cellY == g.carY) {
            g.bombs[i].active = 0;
            break;
        }
    }
    return before;
}

void DetonateBomb(GameState& g, CellCode cellBeforePickUp) {
    if (g.carriedBomb == 0 || g.explosionTimer != 0) return;
    if (cellBeforePickUp == Bomb || cellBeforePickUp == Hole) {
        g_GameHooks.PlaySound(SoundError2);
        return;
    }
    if (!g_App.DemoPlayback) AppendDemoCode(DemoBomb);
    g.explosionTimer = 60;

    const int x = g.carX, y = g.carY;
    enum { N, S, W, E, NN, SS, WW, EE, NW, NE, SW, SE, Around };
    static const int off[Around][2] = {{0, -1}, {0, 1},  {-1, 0}, {1, 0},  {0, -2},  {0, 2},
                                       {-2, 0}, {2, 0},  {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    int cell[Around];
    // The cells are read before the first wall falls, so each side is judged on the board as it
    // was.
    for (int i = 0; i < Around; ++i) cell[i] = CellAt(g.grid, x + off[i][0], y + off[i][1]);

    struct Side {
        int adjacent, flank1, flank2, rederive[3];
    };
    static const Side sides[4] = {
        {N, NW, NE, {NN, NE, NW}},
        {S, SW, SE, {SS, SE, SW}},
        {W, NW, SW, {WW, NW, SW}},
        {E, NE, SE, {EE, NE, SE}},
    };

    int records = 0;  // records of this explosion's undo group so far
    // Must run before the cell changes, because it saves the current code. Records after the first
    // carry their running number as group, up to 16 when all four sides fall (4 walls with 3
    // neighbours each). A corner such as NW can be recorded twice, by N and by W.
    auto record = [&](int cx, int cy) {
        PushUndo(g_UndoHistory, g, cx, cy, g.grid.at(cx, cy), g.carX, g.carY, g.carriedBomb);
        ++records;
        if (records > 1) g_UndoHistory.records[g_UndoHistory.top - 1].group = uint8_t(records);
    };

    int destroyed = 0;
    for (const Side& s : sides) {
        // A hole on either flank protects the wall: with a Hole at NW, both N and W stay.
        if (!IsWallCode(cell[s.adjacent]) || cell[s.flank1] == Hole || cell[s.flank2] == Hole) continue;
        const int ax = x + off[s.adjacent][0], ay = y + off[s.adjacent][1];
        record(ax, ay);
        g.grid.at(ax, ay) = Floor;
        if (g.explosionCount < MaxExplosions) {
            ExplosionEntry& e = g.explosions[g.explosionCount++];
            e.active = 1;
            e.cellX = ax;
            e.cellY = ay;
            e.posX = float(ax);
            e.posY = float(ay);
            e.progress = 0;
            e.progressRate = -1.0f / 60.0f;
        }
        ++destroyed;
        for (int k : s.rederive) {
            if (!IsWallCode(cell[k])) continue;
            const int cx = x + off[k][0], cy = y + off[k][1];
            record(cx, cy);
            g.grid.at(cx, cy) = AutoTileWallIn(g.grid, cx, cy);
        }
    }

    g_GameHooks.PlaySound(SoundExplosion);
    for (int i = 0; i < destroyed; ++i) g_GameHooks.PlaySound(SoundExplosion);
    g_GameHooks.BuildBoardScene();
    g_GameHooks.BakeShadows();
    // Cleared last, so that the undo records above still hold the carried bomb.
    g.carriedBomb = 0;
}

void AdvanceExplosion(GameState& g, float step) {
    if (g.explosionTimer == 0) return;
    g.explosionTimer -= step;
    for (int i = 0; i < g.explosionCount; ++i)
        if (g.explosions[i].active) g.explosions[i].progress += step * g.explosions[i].progressRate;
    // At step 1 the timer falls from 60 to 0 while progress goes from 0 to -1. The tolerance
    // absorbs float remainders, since only an exact 0 lets another bomb go off.
    if (g.explosionTimer <= 0.001f) {
        g.explosionTimer = 0;
        for (int i = 0; i < g.explosionCount; ++i) {
            g.explosions[i].progress = -1;
            g.explosions[i].active = 0;
        }
        g.explosionCount = 0;
    }
}

void AdvanceBombPulse(GameState& g, float step) {
    for (int i = 0; i < g.bombCount; ++i) {
        BombEntry& b = g.bombs[i];
        if (!b.active) continue;
        b.phase += step;
        // Swings between 0.5 and 0 with a period of 128: phase 0 gives 0.5, 32 gives 0.25, 64
        // gives 0.
        b.bob = float((std::cos(b.phase * M_PI / 64.0) + 1.0) * 0.25);
    }
}
