#include "game/controller.h"

#include <cstdio>

#include "game/state/app_state.h"
#include "game/demo.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "game/lifecycle.h"
#include "game/rules.h"
#include "game/undo.h"

int g_ScreenShotCounter = 0;

namespace {
const CameraView MenuView{0, 0, 1.5f};

bool Held(const GameInput& in, int a, int b) { return in.held[a] || in.held[b]; }

// Arrow keys that were down when a push turned out dead. Read literally,
// a held arrow pushes again in the very next frame, so holding it against a
// dead push repeated push and undo every frame (11 moves a frame, hundreds a
// second) and the player never even saw the object stop. Such a key now
// does nothing more until it has been released. Live play only: a playback
// replays its recorded codes, which this does not touch.
struct ArrowLatch {
    bool up = false, down = false, left = false, right = false;
};
ArrowLatch g_DeadPushLatch;

// Drops a latch whose key is up, and masks the held flags of the rest.
void ApplyDeadPushLatch(bool& up, bool& down, bool& left, bool& right) {
    bool* held[4] = {&up, &down, &left, &right};
    bool* latch[4] = {&g_DeadPushLatch.up, &g_DeadPushLatch.down, &g_DeadPushLatch.left,
                      &g_DeadPushLatch.right};
    for (int i = 0; i < 4; ++i) {
        if (!*latch[i]) continue;
        if (!*held[i])
            *latch[i] = false;
        else
            *held[i] = false;
    }
}

void ApplyActiveCamera() { g_GameHooks.ApplyCamera(*ActiveCamera); }

// Lands a running step and runs its at-rest checks, so that an undo or a
// bomb acted on now sees the board that a playback, which only takes inputs
// at rest, will see. True when those checks handled a won level (the level
// in play has changed or the game is over).
bool SettleRunningStep(GameState& g) {
    if (g.moveRemaining == 0) return false;
    FinishRunningStep(g);
    const int holes = FixWedgedObjets(g);
    return CheckLevelWon(g, holes);
}
}  // namespace

void ReleaseDeadPushLatch() { g_DeadPushLatch = ArrowLatch{}; }

void RunGameFrame(const GameInput& in) {
    GameState& g = g_Game;
    const float step = g_FrameClock.step;

    // 1. Per-frame requests.
    bool undoRequest = false, bombRequest = false;
    bool moveRequest[DirectionCount] = {};
    g.deadPushRequest = false;

    // 2. Key releases.
    for (int i = 0; i < in.releaseCount; ++i) {
        const bool playing = g_App.DemoPlayback;
        const bool dev = g_App.DeveloperMode;
        switch (in.releases[i]) {
            case KeyBackspace:
            case KeySpace:
                // Code 5 is appended where the undo is acted on (step 10),
                // after any move this frame starts, as a playback orders it.
                if (!playing) undoRequest = true;
                break;
            case KeyEscape:
            case KeyClear:
                g_GameHooks.ApplyCamera(MenuView);
                g_GameHooks.MenuLightsOn();
                if (!playing) {
                    g_App.MainPagesShown = false;
                    g_App.MenuActive = true;
                    g_GameHooks.SetCurrentMenu(MenuPageId::InGame);
                } else {
                    // The playback is over: nothing of this frame acts on
                    // the ended game.
                    EndGame();
                    return;
                }
                break;
            case KeyReturn:
            case KeyPadEnter:
                if (!playing) bombRequest = true;
                break;
            case KeyF1:
                if (!playing) RestartLevel();
                break;
            case KeyF2:
            case KeyF3:
                if (!playing) {
                    g_GameHooks.ApplyCamera(MenuView);
                    g_GameHooks.MenuLightsOn();
                    if (in.releases[i] == KeyF2)
                        g_GameHooks.LoadScreen();
                    else
                        g_GameHooks.SaveScreen();
                    ApplyActiveCamera();
                    g_GameHooks.BoardLightsOn();
                }
                break;
            case KeyF5:
                CameraPresets[ActivePreset] = DefaultCameraPreset(ActivePreset);
                ApplyActiveCamera();
                break;
            case KeyF6:
            case KeyF7:
            case KeyF8:
                SelectCameraPreset(in.releases[i] - KeyF6);
                ApplyActiveCamera();
                break;
            case KeyB:
                if (dev && !playing) g.carriedBomb = Bomb;
                break;
            case KeyN:
                if (dev && !playing) NextLevel();
                break;
            case KeyS:
                if (dev && !playing) NextArea();
                break;
            case KeyL:
                if (dev) {
                    ApplyActiveCamera();
                    g_GameHooks.BoardLightsOn();
                    g_GameHooks.BakeShadows();
                }
                break;
            case KeyF10:
                if (dev) {
                    char name[32];
                    std::snprintf(name, sizeof name, "ScreenShot%02d.bmp", g_ScreenShotCounter);
                    g_GameHooks.SaveScreenShot(name);
                    g_ScreenShotCounter += 1;
                }
                break;
            default:
                break;
        }
    }

    // 3. Held keys.
    const bool upDown = Held(in, KeyUp, KeyPad8), downDown = Held(in, KeyDown, KeyPad2);
    const bool leftDown = Held(in, KeyLeft, KeyPad4), rightDown = Held(in, KeyRight, KeyPad6);
    bool up = upDown, down = downDown, left = leftDown, right = rightDown;
    if (!g_App.DemoPlayback) ApplyDeadPushLatch(up, down, left, right);
    const bool pitchDown = Held(in, KeyHome, KeyPad7), pitchUp = Held(in, KeyEnd, KeyPad1);
    const bool yawMinus = Held(in, KeyInsert, KeyPad0), yawPlus = Held(in, KeyDelete, KeyPadPeriod);
    const bool nearer = Held(in, KeyPageUp, KeyPad9), farther = Held(in, KeyPageDown, KeyPad3);

    // 4. Move requests.
    if (!g_App.DemoPlayback) {
        if (ActivePreset != 2) {
            moveRequest[North] |= up;
            moveRequest[South] |= down;
            moveRequest[West] |= left;
            moveRequest[East] |= right;
        } else {
            // Arrows as seen from the car; none while it is turning.
            static const struct {
                float heading;
                Direction up, down, left, right;
            } relative[4] = {
                {0, West, East, South, North},
                {90, South, North, East, West},
                {180, East, West, North, South},
                {270, North, South, West, East},
            };
            for (const auto& r : relative) {
                if (g.heading != r.heading) continue;
                moveRequest[r.up] |= up;
                moveRequest[r.down] |= down;
                moveRequest[r.left] |= left;
                moveRequest[r.right] |= right;
            }
        }
    } else if (g.moveRemaining == 0 && g.explosionTimer == 0 && g.playbackDelay == 0) {
        switch (NextPlaybackCode(g_DemoRecording)) {
            case DemoWest: moveRequest[West] = true; break;
            case DemoEast: moveRequest[East] = true; break;
            case DemoNorth: moveRequest[North] = true; break;
            case DemoSouth: moveRequest[South] = true; break;
            case DemoUndo:
                undoRequest = true;
                g.playbackDelay = 50;
                break;
            case DemoBomb: bombRequest = true; break;
            default:
                g_GameHooks.ApplyCamera(MenuView);
                g_GameHooks.MenuLightsOn();
                EndGame();
                return;
        }
    }

    // 5. Keyboard camera (limits tested before the change).
    {
        CameraView& cam = *ActiveCamera;
        bool changed = false;
        if (pitchDown && cam.pitch >= -90) cam.pitch -= step * 0.5f, changed = true;
        if (pitchUp && cam.pitch < -10) cam.pitch += step * 0.5f, changed = true;
        if (yawMinus) cam.yaw -= step * 0.5f, changed = true;
        if (yawPlus) cam.yaw += step * 0.5f, changed = true;
        if (nearer && cam.distance > 0.1f) cam.distance -= step * 0.01f, changed = true;
        if (farther && cam.distance < 2) cam.distance += step * 0.01f, changed = true;
        if (changed) ApplyActiveCamera();
    }

    // 6. Animations. A step whose last frame was already seen (lastStep
    // set in an earlier frame) has had its at-rest checks in that frame.
    const bool stepRunning = g.moveRemaining != 0;
    const bool checkedInLastFrame = g.lastStep;
    AdvanceAnimations(g, step);

    // A frame step as long as the remaining step (a slow frame, a short
    // Speed) sets lastStep and ends the step in the same frame, and a held
    // arrow would then start the next step before the checks below see
    // either. The ended step gets its at-rest checks here, before the next
    // push can take a filler out of a wedge or an object out of the last
    // hole; a playback, which takes its next code only at rest, sees them.
    if (stepRunning && !checkedInLastFrame && g.moveRemaining == 0) {
        const int holes = FixWedgedObjets(g);
        if (CheckLevelWon(g, holes)) return;
    }

    // 7. At most one step starts, the first request in this order.
    static const Direction order[DirectionCount] = {North, South, East, West};
    for (Direction d : order)
        if (moveRequest[d] && g.moveRemaining == 0 && !g.deadPushRequest) TryMove(g, d);
    if (g.deadPushRequest && !g_App.DemoPlayback) {
        g_DeadPushLatch.up |= upDown;
        g_DeadPushLatch.down |= downDown;
        g_DeadPushLatch.left |= leftDown;
        g_DeadPushLatch.right |= rightDown;
    }

    // 8. At-rest checks.
    if (g.moveRemaining == 0 || g.lastStep) {
        const int holes = FixWedgedObjets(g);
        // A won level has been replaced by the next one (or the game has
        // ended): this frame's bomb and undo requests belonged to it.
        if (CheckLevelWon(g, holes)) return;
    }

    // A dead push is taken back before the bombs: a bomb key released in
    // the same frame would otherwise push the explosion's group on top of
    // the push's, the undo below would take the explosion back instead and
    // leave the dead object on the board, and a playback (the push and its
    // undo in one frame, the bomb in a later one) would end elsewhere.
    if (g.deadPushRequest && UndoHistoryHasRecords(g_UndoHistory)) UndoStep(g);
    g.deadPushRequest = false;

    // 9. Bombs. A bomb set off during a step first lands the step (its
    // at-rest checks included), as a playback only sets it off at rest: the
    // explosion's undo records keep the car's heading, which must not be a
    // value from the middle of a turn.
    const CellCode carCellBefore = PickUpBomb(g);
    if (g.carriedBomb != 0 && bombRequest && g.explosionTimer == 0) {
        if (carCellBefore != Bomb && carCellBefore != Hole && SettleRunningStep(g)) return;
        DetonateBomb(g, carCellBefore);
    }

    // 10. Undo: the key's (the dead push has had its own, unrecorded undo
    // above). Decision: a key undo during a step first lands the step with
    // its at-rest checks (else the step's end would overwrite the restored
    // heading and roll the restored object on, and a playback, which undoes
    // at rest, would end elsewhere); then the code is recorded (also with
    // nothing to undo: the playback replays it as a harmless request) and
    // the undo runs.
    if (undoRequest) {
        if (UndoHistoryHasRecords(g_UndoHistory) && SettleRunningStep(g)) return;
        if (!g_App.DemoPlayback) AppendDemoCode(DemoUndo);
        if (UndoHistoryHasRecords(g_UndoHistory)) UndoStep(g);
    }
}
