// Helpers of the front-end tests: a screen, the build's fonts, pixels.
#pragma once

#include <GL/gl.h>
#include <SDL.h>

#include <array>
#include <string>

#include "gfx/gl2d.h"
#include "gfx/gl_screen.h"

inline std::string StagedFont(const char* name) {
    return std::string(ZORVATH_BINARY_DIR) + "/pak/data/fonts/" + name;
}

inline bool EnsureUiScreen(int w = 640, int h = 480) {
    if (g_Screen.initialised && g_Screen.width == w && g_Screen.height == h) return true;
    bool ok = g_Screen.initialised ? ReopenScreen(w, h, true) : OpenScreen(w, h, true);
    SetScreenSize2D(w, h);
    return ok;
}

// RGB of the back buffer at (x, y) from the top left.
inline std::array<int, 3> PixelAt(int x, int y) {
    unsigned char p[3] = {0, 0, 0};
    glReadPixels(x, g_Screen.height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

inline void ClearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
