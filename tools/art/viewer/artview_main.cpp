// zorvath-artview: renders theme 1 to a PNG, for judging the art by eye.
//
//   zorvath-artview model FILE.3do OUT.png [YAW PITCH DISTANCE] [MORPH]
//       one model of the theme, under the theme's own lights, on a grey
//       ground; MORPH (0..1) blends towards the file's morph target
//       (car, objet, objeton).
//   zorvath-artview level AREA LEVEL OUT.png [PRESET]
//       the board of a level (numbers from 1) as the game draws it, from
//       camera preset 0, 1 or 2 (default 0).
//
// Reads data.pak (or loose files under data/) from the working directory,
// like the game. Needs an X display: run it through scripts/with-display.sh.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>

#include "game/state/app_state.h"
#include "game/state/math3d.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "gfx/gl_screen.h"
#include "gfx/objet3d.h"
#include "kit/png_write.h"
#include "res/options.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"

#include "scene/theme.h"

namespace {

constexpr int W = 800, H = 600;

bool SaveFrame(const char* path) {
    glFinish();
    art::Image img(W, H, 3);
    std::vector<uint8_t> px(size_t(W) * H * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    for (int y = 0; y < H; ++y) std::memcpy(img.At(0, y), &px[size_t(H - 1 - y) * W * 3], size_t(W) * 3);
    if (!art::WritePng(img, path)) return false;
    std::printf("artview: wrote %s\n", path);
    return true;
}

const char* MorphTargetOf(const std::string& file) {
    if (file == "car.3do") return "carmorph.3do";
    if (file == "objet.3do") return "objetmorph.3do";
    if (file == "objeton.3do") return "objetonmorph.3do";
    return nullptr;
}

int ViewModel(int argc, char** argv) {
    const std::string file = argv[2];
    const float yaw = argc > 4 ? float(std::atof(argv[4])) : 30.0f;
    const float pitch = argc > 5 ? float(std::atof(argv[5])) : -35.0f;
    const float dist = argc > 6 ? float(std::atof(argv[6])) : 0.15f;
    const float morph = argc > 7 ? float(std::atof(argv[7])) : 0.0f;
    // The theme's object is loaded anew from the theme's own directories.
    Objet3D start, target, shown;
    if (!start.Load(file.c_str())) return 1;
    const bool scaled = file != "sol.3do" && file != "fond.3do";
    const Vector3f zero{0, 0, 0}, k{CellSize, CellSize, CellSize};
    if (scaled) start.OffsetAndScale(zero, k);
    Objet3D* draw = &start;
    if (const char* t = MorphTargetOf(file); t && morph != 0.0f) {
        if (!target.Load(t)) return 1;
        target.OffsetAndScale(zero, k);
        shown.CopyFrom(start);
        shown.SetMorphPair(start, target);
        shown.ApplyMorph(morph);
        draw = &shown;
    }
    Vector3f lo, hi;
    draw->ComputeBounds(lo, hi);
    std::printf("artview: %s: %u vertices, %u triangles, box (%.3f %.3f %.3f)..(%.3f %.3f %.3f) cells\n", file.c_str(),
                start.vertexCount, start.triangleCount, lo.x / CellSize, lo.y / CellSize, lo.z / CellSize,
                hi.x / CellSize, hi.y / CellSize, hi.z / CellSize);

    glClearColor(0.55f, 0.58f, 0.62f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    ApplyCamera(yaw, pitch, dist);
    ApplyThemeLightPositions(g_Theme);
    glTranslatef(-(lo.x + hi.x) / 2, 0, -(lo.z + hi.z) / 2);
    // A ground square of three cells for scale, one cell ruled.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glBegin(GL_QUADS);
    glColor3f(0.78f, 0.78f, 0.74f);
    const float g = 1.5f * CellSize;
    glVertex3f(-g, 0, -g);
    glVertex3f(g, 0, -g);
    glVertex3f(g, 0, g);
    glVertex3f(-g, 0, g);
    glEnd();
    glColor3f(1, 1, 1);
    glEnable(GL_LIGHTING);
    double mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    draw->ComputeEnvMapCoords(mv);
    draw->DrawObject();
    return 0;
}

int ViewLevel(int argc, char** argv) {
    const int area = std::atoi(argv[2]) - 1, level = std::atoi(argv[3]) - 1;
    const int preset = argc > 5 ? std::atoi(argv[5]) : 0;
    if (area < 0 || area >= AreaCount || level < 0 || level >= LevelsPerArea || preset < 0 || preset > 2) {
        std::fprintf(stderr, "artview: no such level or preset\n");
        return 2;
    }
    if (!LoadAreaLevelFile(area)) return 1;
    g_Game = GameState{};
    g_Game.area = area;
    g_Game.level = level;
    if (!SetUpLevelFrom(g_Game, g_LevelSet.grids[level], false)) return 1;
    const Uint32 before = SDL_GetTicks();
    BuildBoardScene();
    BakeShadows();
    std::printf("artview: board built and shadows baked in %u ms\n", unsigned(SDL_GetTicks() - before));
    if (const char* dump = std::getenv("ARTVIEW_DETAIL")) {
        // The detail texture with the baked shadows, as uploaded.
        const SDL_Surface* s = g_Theme.detail.surface;
        art::Image img(s->w, s->h, 4);
        for (int y = 0; y < s->h; ++y)
            std::memcpy(img.At(0, y), static_cast<const uint8_t*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
        art::WritePng(img, dump);
    }
    // A little morph and a facing that shows the car's side.
    g_Game.MorphClock = 20;
    if (const char* t = std::getenv("ARTVIEW_ACTION")) {
        // A frame in the middle of things: the first object halfway through a
        // roll south, an explosion `t` (0 .. -1) old beside the car, tyre
        // traces of a turn behind it.
        if (g_Game.objetCount > 0) {
            ObjetEntry& o = g_Game.objets[0];
            const Vector3f r = g_Theme.BlocRotateVertical;
            QuatToMatrix(QuatFromEuler(r.x * 0.5f, r.y * 0.5f, r.z * 0.5f), o.matrix);
            o.posY += 0.5f;
        }
        ExplosionEntry& e = g_Game.explosions[0];
        e.active = 1;
        e.posX = g_Game.carPosX + 1;
        e.posY = g_Game.carPosY;
        e.progress = float(std::atof(t));
        g_Game.explosionCount = 1;
        AddTraceMark(0, g_Game.carX, g_Game.carY - 1, 0);
        AddTraceMark(1, g_Game.carX, g_Game.carY - 2, 90);
        AddTraceMark(0, g_Game.carX + 1, g_Game.carY - 2, 90);
    }
    ResetCameraPresets(true);
    ActivePreset = preset;
    const CameraView v = CameraPresets[preset];
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyCamera(v.yaw, v.pitch, v.distance);
    DrawBoardScene();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool model = argc >= 4 && std::strcmp(argv[1], "model") == 0;
    const bool level = argc >= 5 && std::strcmp(argv[1], "level") == 0;
    if (!model && !level) {
        std::fprintf(stderr,
                     "usage: %s model FILE.3do OUT.png [YAW PITCH DISTANCE] [MORPH]\n"
                     "       %s level AREA LEVEL OUT.png [PRESET]\n",
                     argv[0], argv[0]);
        return 2;
    }
    setenv("ZORVATH_WINDOWED", "1", 1);
    g_Options.Reflect = std::getenv("ARTVIEW_REFLECT") ? 1 : 0;
    if (InitSceneView(W, H) != 1) return 1;
    CreateBoardSceneLists();
    const Uint32 before = SDL_GetTicks();
    if (CountThemes() != 1 || LoadTheme(0) != 1) {
        std::fprintf(stderr, "artview: theme 1 does not load\n");
        return 1;
    }
    std::printf("artview: theme 1 loaded in %u ms\n", unsigned(SDL_GetTicks() - before));
    const int rc = model ? ViewModel(argc, argv) : ViewLevel(argc, argv);
    const char* out = model ? argv[3] : argv[4];
    const bool saved = rc == 0 && SaveFrame(out);
    UnloadTheme();
    DeleteBoardSceneLists();
    CloseScreen();
    return saved ? 0 : 1;
}
