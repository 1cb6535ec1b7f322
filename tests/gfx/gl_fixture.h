// Shared helpers of the tests that need a real OpenGL context.
#pragma once

#include <GL/gl.h>

#include <array>

#include "gfx/gl_screen.h"

// The screen at the given size (opened once, reopened on a size change).
inline bool EnsureScreen(int w = 640, int h = 480) {
    if (g_Screen.initialised && g_Screen.width == w && g_Screen.height == h) return true;
    g_Screen.fieldOfView = 45.0f;
    g_Screen.zNear = 0.01f;
    g_Screen.zFar = 1000.0f;
    if (g_Screen.initialised) return ReopenScreen(w, h, true);
    return OpenScreen(w, h, true);
}

// RGB of the back buffer at (x, y) counted from the top left.
inline std::array<int, 3> Pixel(int x, int y) {
    unsigned char p[3] = {0, 0, 0};
    glReadPixels(x, g_Screen.height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// Identity matrices and a plain, unlit, untextured state for drawing tests.
inline void PlainState() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    while (glGetError() != GL_NO_ERROR) {
    }
}
