// zorvath-menuview: renders the menu scene to a PNG, for judging its art.
//
//   zorvath-menuview OUT.png [car|background] [TIME] [SWING|PHASE] [W H]
//       car (default): the main page's scene with the emblem at MenuTime
//       TIME and swing SWING; background: the other pages' turning
//       background at ScenePhase PHASE. A sample selection bar over a
//       menu row and the pointer are drawn over it, where the menus put
//       them.
//
// Reads data.pak from the working directory like the game. Needs an X
// display: run it through scripts/with-display.sh.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>

#include "game/state/app_state.h"
#include "gfx/gl2d.h"
#include "gfx/gl_screen.h"
#include "gfx/material.h"
#include "kit/png_write.h"
#include "scene/board_scene.h"
#include "scene/menu_scene.h"

namespace {

bool SaveFrame(const char* path, int w, int h) {
    glFinish();
    art::Image img(w, h, 3);
    std::vector<uint8_t> px(size_t(w) * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    for (int y = 0; y < h; ++y) std::memcpy(img.At(0, y), &px[size_t(h - 1 - y) * w * 3], size_t(w) * 3);
    if (!art::WritePng(img, path)) return false;
    std::printf("menuview: wrote %s\n", path);
    return true;
}

// The selection bar as the widgets stretch it over a highlighted entry.
void DrawSampleSelection(const Texture& t, int w, int h) {
    if (t.glName == -1) return;
    Begin2D();
    glBindTexture(GL_TEXTURE_2D, GLuint(t.glName));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float L = 8 * 24, F = 28, x = float(w) / 2, y = float(h) * 0.55f;
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 0);
    glVertex2f(x - L / 2, y);
    glTexCoord2f(1, 0);
    glVertex2f(x + L / 2, y);
    glTexCoord2f(0, 1);
    glVertex2f(x - L / 2, y + F);
    glTexCoord2f(1, 1);
    glVertex2f(x + L / 2, y + F);
    glEnd();
    End2D();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [car|background] [TIME] [SWING|PHASE] [W H]\n", argv[0]);
        return 2;
    }
    const bool car = argc < 3 || std::strcmp(argv[2], "background") != 0;
    const float time = argc > 3 ? float(std::atof(argv[3])) : 40;
    const float angle = argc > 4 ? float(std::atof(argv[4])) : 0;
    const int w = argc > 6 ? std::atoi(argv[5]) : 1024, h = argc > 6 ? std::atoi(argv[6]) : 768;
    setenv("ZORVATH_WINDOWED", "1", 1);
    if (InitSceneView(w, h) != 1) return 1;
    SetScreenSize2D(w, h);
    const Uint32 before = SDL_GetTicks();
    if (LoadMenuScene() != 1 || LoadMenuCar() != 1) return 1;
    std::printf("menuview: menu scene loaded in %u ms\n", unsigned(SDL_GetTicks() - before));
    Texture selection;
    if (selection.Load("zip:data.pak,data/gfx/2d/selection.png")) selection.Upload();

    ApplyCamera(0, 0, 1.5f);
    MenuLightsOn();
    g_App.MainPagesShown = car;
    g_App.MenuTime = time;
    if (car)
        g_App.MenuSwing = angle;
    else
        g_App.ScenePhase = angle;
    DrawMenuScene(car);
    DrawSampleSelection(selection, w, h);
    DrawPointer(w / 2 + 60, h / 2 + 50, 16);
    const bool saved = SaveFrame(argv[1], w, h);
    selection.Reset();
    FreeMenuCar();
    FreeMenuScene();
    CloseScreen();
    return saved ? 0 : 1;
}
