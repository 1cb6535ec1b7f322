#include "scene/menu_scene.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/state/app_state.h"
#include "gfx/gl_screen.h"
#include "res/options.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/theme.h"

MenuScene g_MenuScene;
const char* const MenuSceneDirectory = "zip:data.pak,data/gfx/3d/";

namespace {

const char* const PointerPath = "zip:data.pak,data/gfx/2d/pointeur.png";
const float kPi = float(M_PI);

// The morphs breathe with a period of 128 time units.
float MorphFactor(float time) { return (std::cos(time * kPi / 64) + 1) / 2; }

void PointAtMenuDirectory() {
    SetObjectDirectory(MenuSceneDirectory);
    SetTextureDirectory(MenuSceneDirectory);
    MipmapNewTextures = false;
}

bool LoadMenuObject(Objet3D& o, const char* file) {
    if (o.Load(file)) return true;
    std::fprintf(stderr, "Couldn't load 3D Objet %s", file);
    return false;
}

bool LoadMenuTexture(Texture& t, const char* file) {
    const std::string path = std::string(MenuSceneDirectory) + file;
    if (!t.Load(path.c_str())) {
        std::fprintf(stderr, "Couldn't load Texture %s\n", path.c_str());
        return false;
    }
    t.Upload();
    return true;
}

// After the video mode was reopened the old context's names are gone, and
// a new name handed out meanwhile may equal a stale one: upload under fresh
// names instead of reusing the old numbers.
void UploadFresh(Texture* t) {
    if (!t) return;
    t->glName = -1;
    t->Upload();
}

void UploadObjectTextures(Objet3D& o) {
    for (Material* m : o.materials) {
        UploadFresh(m->baseTexture);
        UploadFresh(m->envTexture);
    }
}

void ReadCornerColour(const Texture& t, float out[3]) {
    SDL_Surface* s = t.surface;
    if (!s || s->w < 1 || s->h < 1) return;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const Uint8* px = static_cast<const Uint8*>(s->pixels);
    Uint32 v = 0;
    std::memcpy(&v, px, s->format->BytesPerPixel < 4 ? s->format->BytesPerPixel : 4);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    out[0] = r / 255.0f;
    out[1] = g / 255.0f;
    out[2] = b / 255.0f;
}

// The haze's alpha, one byte per texel, for finding where it hides the floor;
// `uniform` tells whether all its texels that show have one colour.
std::vector<unsigned char> ReadAlpha(const Texture& t, bool& uniform, float colour[3]) {
    uniform = false;
    SDL_Surface* s = t.surface;
    std::vector<unsigned char> out;
    if (!s || s->w < 1 || s->h < 1) return out;
    out.resize(size_t(s->w) * size_t(s->h));
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const int bpp = s->format->BytesPerPixel;
    bool first = true;
    uniform = true;
    Uint8 colourOf[3] = {0, 0, 0};
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint32 v = 0;
            std::memcpy(&v, row + size_t(x) * size_t(bpp), bpp < 4 ? size_t(bpp) : 4);
            Uint8 r = 0, g = 0, b = 0, a = 0;
            SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
            out[size_t(y) * size_t(s->w) + size_t(x)] = a;
            if (a == 0) continue;
            if (first) {
                colourOf[0] = r, colourOf[1] = g, colourOf[2] = b;
                first = false;
            } else if (r != colourOf[0] || g != colourOf[1] || b != colourOf[2]) {
                uniform = false;
            }
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    for (int c = 0; c < 3; ++c) colour[c] = colourOf[c] / 255.0f;
    return out;
}

void BuildFloorLists() {
    MenuScene& s = g_MenuScene;
    bool uniform = false;
    float colour[3] = {0, 0, 0};
    const std::vector<unsigned char> alpha = ReadAlpha(s.floorShading, uniform, colour);
    const SDL_Surface* surface = s.floorShading.surface;
    if (!surface) {
        s.haze = HazeRadii{};
        BuildMenuFloorLists(s.haze, nullptr, 0, 0, nullptr);
        return;
    }
    s.haze = MeasureHaze(alpha.data(), surface->w, surface->h, 4);
    // Under opaque haze the floor looks like the cleared frame only when the
    // haze there has the clear colour: otherwise it is all drawn.
    bool clearColoured = uniform;
    for (int c = 0; c < 3; ++c)
        clearColoured = clearColoured && std::lround(colour[c] * 255) == std::lround(s.clearColour[c] * 255);
    if (!clearColoured) s.haze.opaque = HazeRadii{}.opaque;
    BuildMenuFloorLists(s.haze, alpha.data(), surface->w, surface->h, uniform ? colour : nullptr);
}

void Bind(const Texture& t) {
    if (t.glName != -1) glBindTexture(GL_TEXTURE_2D, GLuint(t.glName));
}

// One quad on the floor plane y = 0, corners clockwise seen from above.
void FloorQuad(float x0, float z0, float x1, float z1, float s0, float t0, float s1, float t1) {
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(s0, t0);
    glVertex3f(x0, 0, z0);
    glTexCoord2f(s1, t0);
    glVertex3f(x1, 0, z0);
    glTexCoord2f(s1, t1);
    glVertex3f(x1, 0, z1);
    glTexCoord2f(s0, t1);
    glVertex3f(x0, 0, z1);
    glEnd();
}

void DrawCarAndWheels(float time) {
    MenuScene& s = g_MenuScene;
    double modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    s.MenuCarMorph.ComputeEnvMapCoords(modelview);
    s.MenuCarMorph.DrawObject();

    if (s.wheelMaterial) {
        ApplyMaterial(*s.wheelMaterial);
        for (int i = 0; i < 4; ++i) {
            Mesh3D* w = s.wheels[i];
            if (!w) continue;
            const Vector3f& c = s.MenuWheelCentres[i];
            glPushMatrix();
            glTranslatef(c.x, c.y, c.z);
            glRotatef(time * 4, 0, 0, 1);
            glTranslatef(-c.x, -c.y, -c.z);
            w->visible = true;
            w->DrawMeshImmediate();
            w->visible = false;
            glPopMatrix();
        }
        EndMaterial(*s.wheelMaterial);
    }
}

void FloorState() {
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The floor as three quads over each other: floor, haze, car shadow.
void DrawFloorPasses(float time) {
    MenuScene& s = g_MenuScene;
    // The floor slides by one whole texture every 128 time units.
    const float a = -time / 128;
    Bind(s.floor);
    FloorQuad(-4, -4, 4, 4, a, 0, a + 1, 1);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    Bind(s.floorShading);
    FloorQuad(-4, -4, 4, 4, 0, 0, 1, 1);
    // Without its car (between FreeMenuCar and LoadMenuCar) the floor
    // stays, bare.
    if (s.carLoaded) {
        Bind(s.carShadow);
        FloorQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0, 0, 1, 1);
    }
}

// Whether the floor is drawn by the cell lists (any floor shortcut), and
// whether it then comes after what stands on it.
bool FloorByCells() {
    const MenuShortcuts& c = g_MenuScene.shortcuts;
    return (c.clipFloor || c.foldFloor || c.hazeByVertex) && MenuFloorListsBuilt();
}
bool FloorLast() { return g_MenuScene.shortcuts.floorLast && FloorByCells(); }

void DrawCarScene() {
    MenuScene& s = g_MenuScene;
    if (g_App.MenuTime > 128) g_App.MenuTime -= 128;
    const float time = g_App.MenuTime;
    if (s.carLoaded) s.MenuCarMorph.ApplyMorph(MorphFactor(time));

    glPushMatrix();
    glTranslatef(-0.5f, -0.25f, -1.0f);
    glRotatef(25, 1, 0, 0);
    glRotatef(g_App.MenuSwing + 75, 0, 1, 0);
    if (FloorLast()) {
        // The car and its wheels first, so that the floor is not shaded
        // under them; the floor's depth test keeps whatever of the car sinks
        // below the floor hidden, as when the floor came first.
        if (s.carLoaded) {
            FloorState();
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_LIGHTING);
            DrawCarAndWheels(time);
        }
        FloorState();
        DrawMenuFloor(-time / 128, s.carLoaded);
    } else {
        FloorState();
        if (FloorByCells())
            DrawMenuFloor(-time / 128, s.carLoaded);
        else
            DrawFloorPasses(time);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
        if (s.carLoaded) DrawCarAndWheels(time);
    }
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

void DrawEmblem() {
    glPushMatrix();
    glTranslatef(0.27f, 0.25f, 0);
    g_MenuScene.LogoMorph.DrawObject();
    glPopMatrix();
}

}  // namespace

void EmblemNormalisation(const Vector3f& mn, const Vector3f& mx, float side, Vector3f& centre, Vector3f& scale) {
    const float lo[3] = {mn.x, mn.y, mn.z}, hi[3] = {mx.x, mx.y, mx.z};
    float s[3];
    float smallest = 0;
    for (int i = 0; i < 3; ++i) {
        const float extent = hi[i] - lo[i];
        s[i] = extent > 0 ? side / extent : 0;
        if (s[i] > 0 && (smallest == 0 || s[i] < smallest)) smallest = s[i];
    }
    for (float& v : s)
        if (v == 0) v = smallest > 0 ? smallest : 1;
    centre = Vector3f{(mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2};
    scale = Vector3f{s[0], s[1], s[2]};
}

int LoadMenuScene() {
    MenuScene& s = g_MenuScene;
    g_Theme.ThemeLoaded = false;
    g_App.MenuSwing = 0;
    g_App.MenuTime = 0;
    g_App.MainPagesShown = true;
    MipmapNewTextures = g_Options.MipMapping != 0;
    CellSize = 0.05f;
    BoardOffset = Vector3f{-0.475f, 0, -0.35f};
    g_App.ScenePhase = 0;

    // The board's names come first so that they are the same after every
    // start; names made before (a second load) are given back.
    RecreateBoardSceneLists();

    PointAtMenuDirectory();
    // A missing pointer only hides the pointer; the menus still work.
    if (s.pointer.Load(PointerPath)) s.pointer.Upload();

    if (!LoadMenuObject(s.background, "fondmenu.3do")) return 0;
    s.background.BuildDisplayList();

    if (!LoadMenuTexture(s.floor, "solmenu.png")) return 0;
    if (!LoadMenuTexture(s.floorShading, "solmenushadow.png")) return 0;
    ReadCornerColour(s.floorShading, s.clearColour);
    if (!LoadMenuTexture(s.carShadow, "shadowcar.png")) return 0;
    ForgetMenuFloorUnits();
    BuildFloorLists();

    MipmapNewTextures = g_Options.MipMapping != 0;
    return 1;
}

int LoadMenuCar() {
    MenuScene& s = g_MenuScene;
    FreeMenuCar();
    PointAtMenuDirectory();

    if (!LoadMenuObject(s.car, "carmenu.3do")) return 0;
    if (!LoadMenuObject(s.carMorphTarget, "carmenumorph.3do")) return 0;
    s.MenuCarMorph.CopyFrom(s.car);
    s.MenuCarMorph.SetMorphPair(s.car, s.carMorphTarget);
    FindCarWheels(s.MenuCarMorph, s.wheels, s.MenuWheelCentres);
    s.wheelMaterial = s.wheels[0] ? s.wheels[0]->material : nullptr;

    const char* emblemFiles[2] = {"logo.3do", "logomorph.3do"};
    Objet3D* emblems[2] = {&s.logo, &s.logoMorphTarget};
    for (int i = 0; i < 2; ++i)
        if (!emblems[i]->Load(emblemFiles[i])) {
            std::fprintf(stderr, "Couldn't load 3D Object data/gfx/3d/%s\n", emblemFiles[i]);
            return 0;
        }
    Vector3f lo, hi, centre, scale;
    s.logo.ComputeBounds(lo, hi);
    EmblemNormalisation(lo, hi, 0.4f, centre, scale);
    s.logo.OffsetAndScale(centre, scale);
    s.logoMorphTarget.OffsetAndScale(centre, scale);
    s.LogoMorph.CopyFrom(s.logo);
    s.LogoMorph.SetMorphPair(s.logo, s.logoMorphTarget);

    s.carLoaded = true;
    MipmapNewTextures = g_Options.MipMapping != 0;
    return 1;
}

void FreeMenuCar() {
    MenuScene& s = g_MenuScene;
    s.carLoaded = false;
    s.car.Clear();
    s.MenuCarMorph.Clear();
    s.carMorphTarget.Clear();
    s.LogoMorph.Clear();
    s.logo.Clear();
    s.logoMorphTarget.Clear();
    for (Mesh3D*& w : s.wheels) w = nullptr;
    s.wheelMaterial = nullptr;
}

void ReloadMenuScene() {
    MenuScene& s = g_MenuScene;
    RecreateBoardSceneLists();
    // The old context took the list with it: a new name, not a delete.
    s.background.displayList = -1;
    UploadObjectTextures(s.background);
    s.background.BuildDisplayList();
    for (Texture* t : {&s.pointer, &s.floor, &s.floorShading, &s.carShadow})
        if (t->surface) UploadFresh(t);
    ForgetMenuFloorUnits();
    ForgetMenuFloorLists();
    BuildFloorLists();
}

void ReloadMenuCar() {
    MenuScene& s = g_MenuScene;
    UploadObjectTextures(s.LogoMorph);
    UploadObjectTextures(s.car);
}

void FreeMenuScene() {
    MenuScene& s = g_MenuScene;
    DeleteBoardSceneLists();
    DeleteMenuFloorLists();
    s.background.Clear();
    s.pointer.Reset();
    s.floor.Reset();
    s.floorShading.Reset();
    s.carShadow.Reset();
}

void DrawMenuScene(bool showEmblem) {
    MenuScene& s = g_MenuScene;
    glClearColor(s.clearColour[0], s.clearColour[1], s.clearColour[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    if (s.carLoaded) s.LogoMorph.ApplyMorph(MorphFactor(g_App.MenuTime));

    glMatrixMode(GL_MODELVIEW);
    // With the floor drawn last the emblem comes first too, so that the
    // floor is not shaded where the emblem hides it either.
    const bool emblem = showEmblem && s.carLoaded;
    const bool emblemFirst = emblem && g_App.MainPagesShown && FloorLast();
    if (emblemFirst) {
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
        DrawEmblem();
    }
    glPushMatrix();
    if (!g_App.MainPagesShown) {
        glPushMatrix();
        glRotatef(g_App.ScenePhase, 0, 1, 0);
        if (s.background.displayList != -1)
            glCallList(GLuint(s.background.displayList));
        else
            s.background.DrawObjectImmediate();
        glPopMatrix();
    } else {
        DrawCarScene();
    }
    glPopMatrix();

    if (emblem && !emblemFirst) DrawEmblem();
}

void DrawPointer(int x, int y, int halfSize) {
    const Texture& t = g_MenuScene.pointer;
    if (t.glName == -1) return;
    const float s = float(halfSize);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // The pixel projection flips y, which turns the square's winding.
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    SaveMatrices();
    SetOrtho2D();
    Bind(t);
    glTranslatef(float(x) + s, float(y) + s, 0);
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(0, 0);
    glVertex2f(-s, -s);
    glTexCoord2f(1, 0);
    glVertex2f(s, -s);
    glTexCoord2f(1, 1);
    glVertex2f(s, s);
    glTexCoord2f(0, 1);
    glVertex2f(-s, s);
    glEnd();
    RestoreMatrices();
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
