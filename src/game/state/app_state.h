// Application-wide state shared by the loop, the rules and the scenes.
// These are the program's few named globals; everything else is owned by the
// subsystem that creates it.
#pragma once

#include <cstdint>

struct FrameClock {
    uint32_t lastTicks = 0;
    float step = 0;  // frame units of 1/60 s, at most 20
};

struct MouseSample {
    int x = 0, y = 0;
    int dx = 0, dy = 0;
    uint32_t buttons = 0;  // SDL_GetMouseState bits: 1 left, 4 right
};

struct AppState {
    bool MenuActive = false;
    bool GameActive = false;
    bool DemoPlayback = false;
    bool QuitRequested = false;
    float FadeIn = 0;
    float FadeOut = 0;
    bool DeveloperMode = false;
    bool MainPagesShown = false;
    float ScenePhase = 0;
    float MenuTime = 0;
    float MenuSwing = 0;
    MouseSample MouseState;
};

struct CameraView {
    float yaw = 0;
    float pitch = 0;
    float distance = 1;
};

extern FrameClock g_FrameClock;
extern AppState g_App;
extern CameraView CameraPresets[3];
extern int ActivePreset;
extern CameraView* ActiveCamera;

// The default views of F6, F7 and F8.
CameraView DefaultCameraPreset(int preset);
void ResetCameraPresets(bool includePresetTwo);
void SelectCameraPreset(int preset);

// Frame clock. The *At forms take the tick count explicitly so they can be
// tested without a timer; the plain forms read SDL_GetTicks.
void ResetFrameClockAt(FrameClock& clock, uint32_t nowTicks);
void StepFrameClockAt(FrameClock& clock, uint32_t nowTicks);
void ResetFrameClock();
void StepFrameClock();

// Mouse camera of the game (left drag turns, right drag zooms). Returns true
// when the active view changed.
bool DragCamera(CameraView& view, int presetIndex, const MouseSample& mouse);
