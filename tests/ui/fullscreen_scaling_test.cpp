// A full-screen mode smaller than the X screen must show the whole picture
// (scaled or letterboxed), not a corner of it. Runs on its own 1280 x 1024
// X server: each mode gets four coloured quadrants, and the screen as X
// shows it must hold all four, in place, with nothing cut.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

#include "gfx/gl_screen.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb RootPixel(Display* d, XImage* img, int x, int y) {
    (void)d;
    const unsigned long p = XGetPixel(img, x, y);
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}

int Classify(const Rgb& c) {  // 0 black, 1 red, 2 green, 3 blue, 4 white, -1 other
    auto hi = [](int v) { return v > 200; };
    auto lo = [](int v) { return v < 50; };
    if (lo(c.r) && lo(c.g) && lo(c.b)) return 0;
    if (hi(c.r) && lo(c.g) && lo(c.b)) return 1;
    if (lo(c.r) && hi(c.g) && lo(c.b)) return 2;
    if (lo(c.r) && lo(c.g) && hi(c.b)) return 3;
    if (hi(c.r) && hi(c.g) && hi(c.b)) return 4;
    return -1;
}

void DrawQuadrants(int w, int h) {
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int q = 0; q < 4; ++q) {
        const float x0 = (q % 2) * w / 2.0f, y0 = (q / 2) * h / 2.0f;
        glColor3fv(colours[q]);
        glBegin(GL_QUADS);
        glVertex2f(x0, y0);
        glVertex2f(x0 + w / 2.0f, y0);
        glVertex2f(x0 + w / 2.0f, y0 + h / 2.0f);
        glVertex2f(x0, y0 + h / 2.0f);
        glEnd();
    }
}

TEST(FullScreen, WholePictureAtEverySize) {
    unsetenv("ZORVATH_WINDOWED");
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    const int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
    ASSERT_EQ(sw, 1280);
    ASSERT_EQ(sh, 1024);
    const int sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (const auto& s : sizes) {
        const int w = s[0], h = s[1];
        ASSERT_TRUE(g_Screen.initialised ? ReopenScreen(w, h, true) : OpenScreen(w, h, true)) << w;
        for (int i = 0; i < 5; ++i) {
            DrawQuadrants(w, h);
            SwapScreen();
            SDL_Delay(50);
        }
        SDL_PumpEvents();
        XSync(dpy, False);
        XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, sw, sh, AllPlanes, ZPixmap);
        ASSERT_NE(img, nullptr);
        // The box of everything that is not black, and each colour's box.
        int minX = sw, minY = sh, maxX = -1, maxY = -1;
        int box[5][4];
        for (auto& b : box) b[0] = sw, b[1] = sh, b[2] = -1, b[3] = -1;
        for (int y = 0; y < sh; y += 2) {
            for (int x = 0; x < sw; x += 2) {
                const int c = Classify(RootPixel(dpy, img, x, y));
                if (c <= 0) continue;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                int* b = box[c];
                b[0] = std::min(b[0], x), b[1] = std::min(b[1], y), b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
            }
        }
        XDestroyImage(img);
        ASSERT_GE(maxX, 0) << w << "x" << h << ": nothing shown";
        const int shownW = maxX - minX + 2, shownH = maxY - minY + 2;
        // At least the mode's own size, the mode's aspect, inside the screen.
        EXPECT_GE(shownW, w - 4) << w << "x" << h;
        EXPECT_GE(shownH, h - 4) << w << "x" << h;
        EXPECT_NEAR(double(shownW) / shownH, double(w) / h, 0.03) << w << "x" << h;
        // Every quadrant present, where it belongs, a quarter of the picture.
        const int midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
        for (int q = 0; q < 4; ++q) {
            const int* b = box[q + 1];
            ASSERT_GE(b[2], 0) << w << "x" << h << ": quadrant " << q << " missing";
            const bool right = q % 2, bottom = q / 2;
            EXPECT_NEAR(right ? b[0] : b[2], midX, 4) << w << "x" << h << " quadrant " << q;
            EXPECT_NEAR(bottom ? b[1] : b[3], midY, 4) << w << "x" << h << " quadrant " << q;
            EXPECT_NEAR(right ? b[2] : b[0], right ? maxX : minX, 2) << w << "x" << h << " quadrant " << q;
            EXPECT_NEAR(bottom ? b[3] : b[1], bottom ? maxY : minY, 2) << w << "x" << h << " quadrant " << q;
        }
    }
    CloseScreen();
    XCloseDisplay(dpy);
}

}  // namespace
