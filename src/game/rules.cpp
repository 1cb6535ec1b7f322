/*
 * Plays the rules on a GameState: steps, pushes, dead pushes, wedged objects, winning and undo.
 * TryMove judges the two cells ahead and records the undo, then StartCarMove changes the grid and
 * the cell coordinates at once. The drawn positions and the heading catch up frame by frame in
 * AdvanceAnimations until EndStep sets them exactly, so code that reads the grid during a step
 * already sees its end. moveRemaining is 0 at rest and gates new steps, while pushedObjet ties the
 * running step to its entry in the object list. The hole count from FixWedgedObjets goes on to
 * CheckLevelWon.
 */
#include "game/rules.h"

#include <cmath>

#include "game/state/app_state.h"
#include "game/analysis.h"
#include "game/demo.h"
#include "game/hooks.h"
#include "game/lifecycle.h"
#include "game/undo.h"
#include "res/options.h"

namespace {
bool PlayingBack() { return g_App.DemoPlayback; }

int HeadingIndex(float h) {
    // Headings at rest are exact multiples of 90; the rounding only guards
    // against a value carried in from outside.
    int d = int(std::lround(h / 90.0f)) % 4;
    // The remainder keeps the sign of the dividend: -90 gives -1 and becomes 3, while 450 gives 1.
    return d < 0 ? d + 4 : d;
}

void RebuildMatrix(ObjetEntry& o) { QuatToMatrix(o.orientation, o.matrix); }

// Searches by cell whether or not the entry is active. On a miss it returns null and leaves *index
// untouched.
ObjetEntry* ObjetAt(GameState& g, int x, int y, int* index = nullptr) {
    for (int i = 0; i < g.objetCount; ++i) {
        if (g.objets[i].cellX == x && g.objets[i].cellY == y) {
            if (index) *index = i;
            return &g.objets[i];
        }
    }
    return nullptr;
}

// The car, and the object it pushes, land on their cells: the end of a step.
void EndStep(GameState& g) {
    // carX and carY have held the destination since the step began; copying them drops the
    // rounding error and any overshoot of the frame steps.
    g.carPosX = float(g.carX);
    g.carPosY = float(g.carY);
    g.moveRemaining = 0;
    g.lastStep = false;
    g.heading = g.targetHeading;
    g.carVelX = g.carVelY = 0;
    g.turnRate = 0;
    if (g.pushedObjet >= 0 && g.pushedObjet < g.objetCount) {
        ObjetEntry& o = g.objets[g.pushedObjet];
        o.posX = float(o.cellX);
        o.posY = float(o.cellY);
        o.velX = o.velY = 0;
        for (int k = 0; k < 3; ++k) o.rollAngle[k] = o.rollRate[k] = 0;
        // Uses the whole roll from the orientation at the start, not the sum of the frames, so
        // errors do not build up from push to push. fullRollQuat must be read here before it is
        // reset below.
        o.orientation = QuatMultiply(o.startOrientation, o.fullRollQuat);
        RebuildMatrix(o);
        o.rollQuat = QuatIdentity();
        o.fullRollQuat = QuatIdentity();
    }
    g.pushedObjet = -1;
}
}  // namespace

int CountHoles(const LevelGrid& grid) {
    int n = 0;
    for (CellCode c : grid.cells) n += (c == Hole);
    return n;
}

// Does no checks of its own: the caller has found the way free, has set targetHeading (the turn is
// measured from it) and, for a push, has made sure that both cells ahead are on the board.
void StartCarMove(GameState& g, Direction d, bool push) {
    g.moves += 1;
    g_GameHooks.BuildHudTexts();

    // A Speed below 1 would divide by zero or run the step backwards.
    const int speed = g_Options.Speed < 1 ? 1 : g_Options.Speed;
    float duration = float(speed);
    // The share of the step done per unit of time. With Speed 10 it is 0.1 for 10 units, which
    // makes one cell; a half turn takes 0.05 for 20 units, still one cell, and turns 9 degrees per
    // unit.
    float e = 1.0f / float(speed);
    g.turnRate = 0;
    const int from = HeadingIndex(g.heading), to = HeadingIndex(g.targetHeading);
    const int turn = (to - from + 4) % 4;  // quarter turns the positive way
    if (turn == 1) {
        g.turnRate = 90.0f * e;
    } else if (turn == 3) {
        // Three quarter turns one way are driven as one the other way: from index 0 to 3 the
        // heading runs down to -90, and EndStep then replaces it with targetHeading.
        g.turnRate = -90.0f * e;
    } else if (turn == 2) {
        e *= 0.5f;
        duration *= 2.0f;
        g.turnRate = 180.0f * e;
    }

    const int dx = DirStepX[d], dy = DirStepY[d];
    const int x0 = g.carX, y0 = g.carY;
    if (push) {
        const int px = x0 + dx, py = y0 + dy, qx = px + dx, qy = py + dy;
        CellCode& p = g.grid.at(px, py);
        // The cell the object leaves gets back what it covered. ObjetOn tells of a hole, but a
        // covered Start is known just from startX and startY.
        if (p == ObjetOn)
            p = Hole;
        else if (px == g.startX && py == g.startY)
            p = Start;
        else
            p = Floor;
        CellCode& q = g.grid.at(qx, qy);
        if (q == Bomb) {
            // The object crushes the bomb: it leaves the grid, so it leaves
            // the list too (undo of the push brings both back).
            for (int i = 0; i < g.bombCount; ++i) {
                if (g.bombs[i].active && g.bombs[i].cellX == qx && g.bombs[i].cellY == qy) {
                    g.bombs[i].active = 0;
                    break;
                }
            }
        }
        // A crushed bomb's cell ends as plain Objet; only a hole gives ObjetOn.
        q = (q == Hole) ? ObjetOn : Objet;

        int index = -1;
        g.pushedObjet = -1;
        // The list entry still has the old cell, so it is looked up there before it moves. Without
        // an entry pushedObjet stays -1 and the push changes the grid alone.
        if (ObjetEntry* o = ObjetAt(g, px, py, &index)) {
            g.pushedObjet = index;
            o->cellX = qx;
            o->cellY = qy;
            o->velX = float(dx) * e;
            o->velY = float(dy) * e;
            const bool vertical = (d == North || d == South);
            const Vector3f& r = vertical ? g_ThemeRules.BlocRotateVertical : g_ThemeRules.BlocRotateHorizontal;
            const float s = (d == South || d == East) ? 1.0f : -1.0f;
            const float full[3] = {s * r.x, s * r.y, s * r.z};
            for (int k = 0; k < 3; ++k) {
                o->rollAngle[k] = 0;
                o->rollRate[k] = full[k] * e;
            }
            o->fullRollQuat = QuatFromEuler(full[0], full[1], full[2]);
            o->startOrientation = o->orientation;
            RebuildMatrix(*o);
        }
    }

    g.carX += dx;
    g.carY += dy;
    g.moveRemaining = duration;
    g.lastStep = false;
    g.carVelX = float(dx) * e;
    g.carVelY = float(dy) * e;
    // Over the whole duration this adds up to 90 degrees, at any Speed and for a half turn as
    // well.
    g.wheelRate = 90.0f * e;

    // The mark belongs to the cell just left, hence x0 and y0: carX and carY have already moved
    // on.
    if (CellAt(g.grid, x0, y0) == Floor) {
        if (turn == 1 || turn == 3) {
            // Turning mark: the angle depends on the move and the heading it
            // turns from.
            float angle = 0;
            // In a quarter turn the old heading can have just two values, two apart, so testing
            // for one of them settles the other.
            switch (d) {
                case North: angle = (from == 0) ? 90.0f : 180.0f; break;
                case South: angle = (from == 0) ? 0.0f : 270.0f; break;
                case East: angle = (from == 1) ? 90.0f : 0.0f; break;
                case West: angle = (from == 1) ? 180.0f : 270.0f; break;
            }
            g_GameHooks.AddTraceMark(1, x0, y0, angle);
        } else {
            g_GameHooks.AddTraceMark(0, x0, y0, (d == North || d == South) ? 0.0f : 90.0f);
        }
    }
}

// Codes up to 13 let the car in, and also let a pushed object in. The step starts, a push starts,
// or the grid stays as it is.
void TryMove(GameState& g, Direction d) {
    if (g.moveRemaining != 0) return;
    const int dx = DirStepX[d], dy = DirStepY[d];
    const int ax = g.carX + dx, ay = g.carY + dy;
    const int bx = ax + dx, by = ay + dy;
    const int a = CellAt(g.grid, ax, ay);
    const int b = CellAt(g.grid, bx, by);
    // Set before StartCarMove, which reads it. A blocked move changes it too, but heading stays,
    // as no step runs.
    g.targetHeading = DirHeading[d];

    if (a <= 13) {
        // Recorded before the step, while the car's cell and the grid are still the old ones. A
        // step onto a code below 3, or with a bomb carried, leaves no record and cannot be undone
        // by itself.
        if (a >= 3 && g.carriedBomb == 0) PushUndo(g_UndoHistory, g, ax, ay, a, g.carX, g.carY, g.carriedBomb);
        StartCarMove(g, d, false);
        // In a playback the recording is the source of the moves, so nothing may be added to it.
        if (!PlayingBack()) AppendDemoCode(DirDemoCode(d));
        return;
    }

    bool pushed = false;
    if (OnBoard(bx, by) && (a == Objet || a == ObjetOn)) {
        if (b <= 13) {
            PushUndo(g_UndoHistory, g, ax, ay, a, g.carX, g.carY, g.carriedBomb);
            PushUndo(g_UndoHistory, g, bx, by, b, g.carX, g.carY, g.carriedBomb);
            // Marks the two records as one group, so that a single undo restores both the object's
            // old cell and the one it was pushed to.
            g_UndoHistory.records[g_UndoHistory.top - 1].group = 2;
            StartCarMove(g, d, true);
            if (!PlayingBack()) AppendDemoCode(DirDemoCode(d));
            g_GameHooks.PlaySound(SoundPush);
            pushed = true;
        } else if (b == Objet) {
            // Only a second loose object behind the first gives this sound; other obstacles block
            // the push silently.
            g_GameHooks.PlaySound(SoundError1);
            if (g.helpEnabled && !PlayingBack() && g.helpObjetPending) {
                g_GameHooks.HelpMessage(HelpTopic::Objet);
                g.helpObjetPending = false;
            }
        }
    }
    if (pushed) {
        // The car now stands where the object was, so the cell ahead holds the object: a car in
        // column 3 that pushed from 4 to 5 is at 4, and ox is 5.
        const int ox = g.carX + dx, oy = g.carY + dy;
        if (CellAt(g.grid, ox, oy) == Objet && IsDeadPosition(g.grid, ox, oy)) HandleDeadPush(g, d);
    }
}

// Lands the step without animating it. The push stays on the grid, in the move count and in the
// undo history until the caller answers deadPushRequest with UndoStep.
void HandleDeadPush(GameState& g, Direction d) {
    g.carPosX = float(g.carX);
    g.carPosY = float(g.carY);
    g.moveRemaining = 0;
    g.lastStep = false;
    g.carVelX = g.carVelY = 0;
    g.turnRate = 0;
    g.heading = g.targetHeading;
    if (g.pushedObjet >= 0 && g.pushedObjet < g.objetCount) {
        ObjetEntry& o = g.objets[g.pushedObjet];
        o.posX = float(o.cellX);
        o.posY = float(o.cellY);
        o.velX = o.velY = 0;
        // The roll never happened: the undo that follows restores the
        // orientation from its record anyway.
        for (int k = 0; k < 3; ++k) o.rollAngle[k] = o.rollRate[k] = 0;
        o.rollQuat = QuatIdentity();
        o.fullRollQuat = QuatIdentity();
    }
    g.pushedObjet = -1;
    g_GameHooks.PlaySound(SoundError2);
    if (!g.helpEnabled || PlayingBack()) {
        g_GameHooks.HudPause(20.0f);
    } else if (g.helpBlockPending) {
        // With help on, the message comes once; later dead pushes give just the sound.
        g_GameHooks.HelpMessage(HelpTopic::Blocked);
        g.helpBlockPending = false;
    }
    g.deadPushRequest = true;
}

void AdvanceAnimations(GameState& g, float step) {
    g.MorphClock += step;
    // Once per frame: the playback pause runs down with the frame clock.
    if (PlayingBack() && g.playbackDelay != 0) {
        g.playbackDelay -= step;
        // The tolerance keeps a rounding remainder from costing one more frame.
        if (g.playbackDelay <= 0.001f) g.playbackDelay = 0;
    }
    AdvanceExplosion(g, step);
    if (g.moveRemaining != 0) {
        g.moveRemaining -= step;
        g.wheelAngle += g.wheelRate * step;
        g.carPosX += g.carVelX * step;
        g.carPosY += g.carVelY * step;
        g.heading += g.turnRate * step;
        if (g.pushedObjet >= 0 && g.pushedObjet < g.objetCount) {
            ObjetEntry& o = g.objets[g.pushedObjet];
            o.posX += o.velX * step;
            o.posY += o.velY * step;
            for (int k = 0; k < 3; ++k) o.rollAngle[k] += o.rollRate[k] * step;
            o.rollQuat = QuatFromEuler(o.rollAngle[0], o.rollAngle[1], o.rollAngle[2]);
            // Computed from the start orientation each frame rather than turned further, so that
            // it stays consistent with rollAngle.
            o.orientation = QuatMultiply(o.startOrientation, o.rollQuat);
            RebuildMatrix(o);
        }
        // Announces that the next frame of this length ends the step. With 10 left and a step of
        // 4, the rest goes 6, 2 (flag set), -2 (landed). CheckLevelWon may act on the flag;
        // EndStep clears it, so it must come after.
        if (g.moveRemaining <= step) g.lastStep = true;
        if (g.moveRemaining <= 0.001f) EndStep(g);
    }
    AdvanceBombPulse(g, step);
}

void FinishRunningStep(GameState& g) {
    if (g.moveRemaining == 0) return;
    // Adds the rest of the wheels' turn, which has to happen before EndStep zeroes moveRemaining.
    g.wheelAngle += g.wheelRate * g.moveRemaining;
    EndStep(g);
}

bool WedgedInHole(const LevelGrid& grid, int x, int y) {
    auto solid = [&](int dx, int dy) {
        const int c = CellAt(grid, x + dx, y + dy);
        return c == ObjetFixed || c >= 20;
    };
    const bool u = solid(0, -1), dn = solid(0, 1), l = solid(-1, 0), r = solid(1, 0);
    // Solid cells on opposite sides are not enough, since the object might still be pushed along
    // the other axis.
    return (u && r) || (r && dn) || (dn && l) || (l && u);
}

int FixWedgedObjets(GameState& g) {
    int holes = 0;
    bool fixed = false;
    for (int y = 0; y < GridHeight; ++y) {
        for (int x = 0; x < GridWidth; ++x) {
            const CellCode c = g.grid.at(x, y);
            if (c == Hole) {
                ++holes;
                continue;
            }
            if (c != ObjetOn) continue;
            if (WedgedInHole(g.grid, x, y)) {
                g_GameHooks.PlaySound(SoundTransform);
                // Set, not added: several objects fixed in one pass still give one pause, which
                // AdvanceAnimations runs down.
                if (PlayingBack()) g.playbackDelay = 50;
                g.grid.at(x, y) = ObjetFixed;
                // The entry is switched off but stays in the list, so indexes such as pushedObjet
                // keep their meaning.
                if (ObjetEntry* o = ObjetAt(g, x, y)) o->active = 0;
                fixed = true;
            }
        }
    }
    if (fixed) g_GameHooks.BuildBoardScene();
    return holes;
}

bool CheckLevelWon(GameState& g, int holes) {
    // holes must be the count for the present grid. The grid already holds the end of the step, so
    // a win can be handled in its last frame.
    if (PlayingBack() || !(g.moveRemaining == 0 || g.lastStep) || holes != 0) return false;
    bool any = false;
    // Objects that fill a hole without being wedged are fixed too; SameEndGrid in savegame.cpp
    // relies on this when it compares a won game with its replay.
    for (int i = 0; i < GridCells; ++i) {
        if (g.grid.cells[i] != ObjetOn) continue;
        g.grid.cells[i] = ObjetFixed;
        if (ObjetEntry* o = ObjetAt(g, i % GridWidth, i / GridWidth)) o->active = 0;
        any = true;
    }
    if (any) g_GameHooks.BuildBoardScene();

    if (g.area == AreaCount - 1 && g.level == LevelsPerArea - 1) {
        g_GameHooks.GameWonScreen();
        g_GameHooks.SaveDemoQuestion();
        if (g_GameHooks.IsBetterScore(g.area, g.level, g.moves)) {
            g_GameHooks.NameEntryScreen(g.area, g.level);
            g_GameHooks.WriteScoreFile();
        }
        EndGame();
    } else {
        g_GameHooks.LevelWonMessage();
        // Asked before NextLevel, while the state and the recording still belong to the level just
        // won.
        g_GameHooks.SaveDemoQuestion();
        if (NextLevel()) g_GameHooks.LevelStartMessage();
    }
    return true;
}

bool UndoStep(GameState& g) {
    // Cleared even when there is nothing to undo, so that a request does not linger.
    g.deadPushRequest = false;
    if (!UndoHistoryHasRecords(g_UndoHistory)) return false;
    // Decision: an undo during a running step first lands that step (car,
    // pushed object and heading on their cells); otherwise the rest of the
    // animation would roll the restored object on. The controller has run
    // the step's at-rest checks before it calls this.
    FinishRunningStep(g);
    // The charge is added to the running count, so undoing never makes the score better.
    g.moves += 10;
    g_GameHooks.PlaySound(SoundBack);
    g_GameHooks.BuildHudTexts();
    const bool wall = PopUndoGroup(g_UndoHistory, g);
    g_GameHooks.BuildBoardScene();
    if (wall) g_GameHooks.BakeShadows();
    return true;
}

StepResult RunStepToRest(GameState& g, Direction d) {
    StepResult r;
    if (g.moveRemaining != 0) FinishRunningStep(g);
    const int before = g.moves;
    const int ax = g.carX + DirStepX[d], ay = g.carY + DirStepY[d];
    // Read before TryMove, which rewrites this cell in a push.
    const int a = CellAt(g.grid, ax, ay);
    g.deadPushRequest = false;
    TryMove(g, d);
    // TryMove returns nothing; a raised move count shows that StartCarMove ran.
    r.started = g.moves != before;
    r.pushed = r.started && (a == Objet || a == ObjetOn);
    r.dead = g.deadPushRequest;
    PickUpBomb(g);
    while (g.moveRemaining != 0) AdvanceAnimations(g, g.moveRemaining);
    // Runs after a blocked or dead push as well, so holes is filled in every case.
    r.holes = FixWedgedObjets(g);
    return r;
}

bool DetonateToRest(GameState& g) {
    if (g.carriedBomb == 0) return false;
    // The bomb goes off at the car's cell, so a running step is landed first; a running explosion
    // is then played out, because DetonateBomb ignores a call during one.
    if (g.moveRemaining != 0) FinishRunningStep(g);
    while (g.explosionTimer != 0) AdvanceExplosion(g, g.explosionTimer);
    const CellCode c = CellAt(g.grid, g.carX, g.carY);
    DetonateBomb(g, c);
    const bool wentOff = g.carriedBomb == 0;
    while (g.explosionTimer != 0) AdvanceExplosion(g, g.explosionTimer);
    return wentOff;
}
