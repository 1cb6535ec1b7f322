/*
 * Holds the shared application state, turns tick counts into frame steps and manages three camera
 * views. ActiveCamera points into CameraPresets, so a reset of the selected preset takes effect
 * without selecting it again. ResetFrameClock sets the starting tick; without it the next
 * StepFrameClock measures from whatever tick was stored last.
 */
#include "game/state/app_state.h"

#include <SDL.h>

FrameClock g_FrameClock;
AppState g_App;
CameraView CameraPresets[3] = {{0, -60, 1.2f}, {0, -50, 0.6f}, {0, -30, 0.25f}};
int ActivePreset = 0;
CameraView* ActiveCamera = &CameraPresets[0];

CameraView DefaultCameraPreset(int preset) {
    static const CameraView defaults[3] = {{0, -60, 1.2f}, {0, -50, 0.6f}, {0, -30, 0.25f}};
    if (preset < 0 || preset > 2) preset = 0;
    return defaults[preset];
}

void ResetCameraPresets(bool includePresetTwo) {
    CameraPresets[0] = DefaultCameraPreset(0);
    CameraPresets[1] = DefaultCameraPreset(1);
    if (includePresetTwo) CameraPresets[2] = DefaultCameraPreset(2);
}

void SelectCameraPreset(int preset) {
    if (preset < 0 || preset > 2) return;
    ActivePreset = preset;
    ActiveCamera = &CameraPresets[preset];
}

void ResetFrameClockAt(FrameClock& clock, uint32_t nowTicks) { clock.lastTicks = nowTicks; }

void StepFrameClockAt(FrameClock& clock, uint32_t nowTicks) {
    // Unsigned difference: survives the 49-day wrap of the tick counter.
    const uint32_t elapsed = nowTicks - clock.lastTicks;
    // Milliseconds times 60/1000: 16 ms gives 0.96 of a frame, and the cap below takes over from
    // 334 ms.
    float step = float(elapsed) * 0.06f;
    if (step > 20.0f) step = 20.0f;  // one long frame never jumps more than 1/3 s
    clock.step = step;
    clock.lastTicks = nowTicks;
}

void ResetFrameClock() { ResetFrameClockAt(g_FrameClock, SDL_GetTicks()); }
void StepFrameClock() { StepFrameClockAt(g_FrameClock, SDL_GetTicks()); }

// The buttons act independently, so holding both tilts and zooms with the same dy. True means one
// of them was held, even if the mouse stood still or a limit stopped the view.
bool DragCamera(CameraView& view, int presetIndex, const MouseSample& mouse) {
    bool changed = false;
    if (mouse.buttons & 1) {
        if (presetIndex != 1) view.yaw -= mouse.dx * 0.2f;
        view.pitch += mouse.dy * 0.2f;
        if (view.pitch < -90) view.pitch = -90;
        if (view.pitch > -10) view.pitch = -10;
        changed = true;
    }
    if (mouse.buttons & 4) {
        view.distance += mouse.dy * 0.004f;
        if (view.distance < 0.1f) view.distance = 0.1f;
        if (view.distance > 2) view.distance = 2;
        changed = true;
    }
    return changed;
}
