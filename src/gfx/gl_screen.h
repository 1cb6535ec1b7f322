// The window, its OpenGL context and the render state every drawing module
// relies on, plus the small services the scene, the overlays and the main
// loop share (matrices around 2D drawing, view-volume culling, fades, frame
// read-back, screenshots).
//
// Entry points for start-up and the main loop:
//   g_Screen.fieldOfView = 45; g_Screen.zNear = 0.01f; g_Screen.zFar = 1000;
//   if (!OpenScreen(w, h, true)) -> start-up fails
//   per frame: glClear(...), draw, DrawFadeQuad(0, 0, 0, alpha) for a fade,
//              SwapScreen()
//   change of resolution: ReopenScreen(w, h, true), then every owner uploads
//              its textures again and rebuilds its display lists
//   shutdown: CheckGLError(); CloseScreen();
// Full screen is what the game asks for; g_Screen.windowRequested (the
// player's Windowed option) or ZORVATH_WINDOWED=1 in the
// environment opens a window instead (development, tests under Xvfb).
#pragma once

#include <SDL/SDL.h>

#include "game/state/math3d.h"

struct GLScreen {
    SDL_Surface* surface = nullptr;
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    // The player's choice of a window (config.ini's Windowed, Alt+Return):
    // a full-screen request opens a window while it is set.
    bool windowRequested = false;
    float fieldOfView = 45.0f;
    float zNear = 0.01f;
    float zFar = 1000.0f;
    // right, left, bottom, top, far, near; positive side = inside.
    float FrustumPlanes[6][4] = {};
    double ModelviewMatrix[16] = {};
    double projectionMatrix[16] = {};
    double clipMatrix[16] = {};
    double savedModelview[16] = {};
    double savedProjection[16] = {};
    bool initialised = false;
};

extern GLScreen g_Screen;
extern bool EdgeClampSupported;

// First opening of the video mode with the default render state. False when
// SDL video is unavailable, a size is 0, the mode switch is refused or an
// OpenGL error is pending at the end.
bool OpenScreen(int width, int height, bool fullScreen);
// Closes and opens again at a new size; the extension flags stay. Textures
// and display lists of the old context are gone afterwards.
bool ReopenScreen(int width, int height, bool fullScreen);
void CloseScreen();
// Swaps the back buffer to the screen (SDL_GL_SwapBuffers).
void SwapScreen();

// True when no OpenGL error is pending; otherwise prints the error's line.
bool CheckGLError();
// The line CheckGLError prints for an error code ("" for GL_NO_ERROR).
const char* GLErrorMessage(unsigned int code);

void DetectGLExtensions();
// Whole-token, case-sensitive search of a space-separated extension list.
bool HasGLExtension(const char* name, const char* list);

void SaveMatrices();
void RestoreMatrices();
// Pixel projection of the window: origin top left, y down.
void SetOrtho2D();

// Fetches the current matrices and derives clipMatrix and FrustumPlanes.
void UpdateFrustum();
// The same derivation without OpenGL, for the given matrices.
void ComputeClipMatrix(const double modelview[16], const double projection[16], double clip[16]);
void ComputeFrustumPlanes(const double clip[16], float planes[6][4]);
// False when all eight corners are outside one and the same plane.
bool BoxInFrustum(const Vector3f& min, const Vector3f& max);
bool BoxInPlanes(const float planes[6][4], const Vector3f& min, const Vector3f& max);

// Full-screen quad of the given colour; leaves the scene's state (lighting,
// culling, depth test on; blending off).
void DrawFadeQuad(float r, float g, float b, float a);

// Reads a rectangle of the frame buffer into a new 24-bit surface (red in
// the first byte), top row first. Null when no image can be made; the
// caller frees it.
SDL_Surface* ReadScreenRect(int x, int y, int w, int h);
// Writes the whole window as an upright 24-bit BMP.
bool SaveScreenShot(const char* path);
