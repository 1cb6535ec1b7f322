#include "scene/menu_floor.h"

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/menu_scene.h"

namespace {

#ifndef GL_TEXTURE0_ARB
#define GL_TEXTURE0_ARB 0x84C0
#endif
#ifndef GL_MAX_TEXTURE_UNITS_ARB
#define GL_MAX_TEXTURE_UNITS_ARB 0x84E2
#endif

using ActiveTextureFn = void(APIENTRY*)(GLenum);

// The floor quad of the menu scene: 8 x 8 units centred on the origin, one
// floor texture and one haze texture over it; the car shadow covers the
// middle unit square.
constexpr float FloorHalf = 4.0f;
constexpr float ShadowHalf = 0.5f;
// Cells of a quarter unit: the square under the shadow is made of whole
// cells, and the cells hugging the haze's opaque ring add little.
constexpr int CellsPerUnit = 4;
constexpr int CellsAcross = int(2 * FloorHalf) * CellsPerUnit;

struct FloorGL {
    bool probed = false;
    int units = 1;
    ActiveTextureFn activeTexture = nullptr;
};
FloorGL s_GL;

// Lists: the cells under the shadow, the other cells inside the visible
// radius, and all the other cells (for drawing without the clipping).
GLuint s_Centre = 0, s_Ring = 0, s_FullRing = 0;

bool HasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
    return false;
}

void Unit(int i) {
    if (s_GL.activeTexture) s_GL.activeTexture(GL_TEXTURE0_ARB + GLenum(i));
}

// Texture coordinates as linear functions of the floor's object x and z:
// s = x * scale + s0, t = z * scale + t0. The floor quad's own coordinates
// are exactly such functions, so generating them over the cells gives the
// same texel at every pixel as the one big quad did.
void GenerateCoords(float scale, float s0, float t0) {
    const float sPlane[4] = {scale, 0, 0, s0};
    const float tPlane[4] = {0, 0, scale, t0};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, sPlane);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, tPlane);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

void StopGenerating() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

// What each layer samples and where.
enum Layer { FloorLayer, HazeLayer, ShadowLayer };

void Bind(const Texture& t) {
    if (t.glName != -1) glBindTexture(GL_TEXTURE_2D, GLuint(t.glName));
}

void SetLayer(Layer layer, float scroll) {
    const MenuScene& s = g_MenuScene;
    switch (layer) {
        case FloorLayer:
            Bind(s.floor);
            GenerateCoords(0.5f / FloorHalf, 0.5f + scroll, 0.5f);
            break;
        case HazeLayer:
            Bind(s.floorShading);
            GenerateCoords(0.5f / FloorHalf, 0.5f, 0.5f);
            break;
        case ShadowLayer:
            Bind(s.carShadow);
            GenerateCoords(0.5f / ShadowHalf, 0.5f, 0.5f);
            break;
    }
}

// A layer on a unit above 0: decal lays its colour over what the units
// below made by its alpha, the colour the blended pass gave; the alpha of
// the floor stays.
void LayerOnUnit(int unit, Layer layer, float scroll) {
    Unit(unit);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    SetLayer(layer, scroll);
}

void ReleaseUnit(int unit) {
    Unit(unit);
    StopGenerating();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
}

void Cell(int i, int j) {
    const float step = 1.0f / CellsPerUnit;
    const float x0 = -FloorHalf + float(i) * step, x1 = x0 + step;
    const float z0 = -FloorHalf + float(j) * step, z1 = z0 + step;
    // The corners in the order of the floor quad, so the cells face the
    // camera as it did.
    glVertex3f(x0, 0, z0);
    glVertex3f(x1, 0, z0);
    glVertex3f(x1, 0, z1);
    glVertex3f(x0, 0, z1);
}

enum class CellKind { Centre, Visible, Hidden };

CellKind Classify(int i, int j, float radius) {
    const float step = 1.0f / CellsPerUnit;
    const float x0 = -FloorHalf + float(i) * step, z0 = -FloorHalf + float(j) * step;
    const float cx = x0 + step / 2, cz = z0 + step / 2;
    if (std::fabs(cx) < ShadowHalf && std::fabs(cz) < ShadowHalf) return CellKind::Centre;
    // The cell's point nearest to the centre.
    const float nx = std::clamp(0.0f, x0, x0 + step), nz = std::clamp(0.0f, z0, z0 + step);
    return std::hypot(nx, nz) < radius ? CellKind::Visible : CellKind::Hidden;
}

void CompileCells(GLuint list, float radius, bool wanted(CellKind)) {
    glNewList(list, GL_COMPILE);
    glNormal3f(0, 1, 0);
    glBegin(GL_QUADS);
    for (int j = 0; j < CellsAcross; ++j)
        for (int i = 0; i < CellsAcross; ++i)
            if (wanted(Classify(i, j, radius))) Cell(i, j);
    glEnd();
    glEndList();
}

}  // namespace

float OpaqueHazeRadius(const unsigned char* alpha, int width, int height, float floorHalfSize) {
    const float never = floorHalfSize * 2;  // beyond the corners (at half size * sqrt 2)
    if (!alpha || width < 4 || height < 4) return never;
    float farthest = 0;  // texture units, from the middle, of a texel not opaque
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (alpha[size_t(y) * size_t(width) + size_t(x)] == 255) continue;
            // Linear filtering reaches one texel out, and across the border
            // to the other side when the texture repeats.
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return never;
            const float u = (float(x) + 0.5f) / float(width) - 0.5f;
            const float v = (float(y) + 0.5f) / float(height) - 0.5f;
            farthest = std::max(farthest, std::hypot(u, v));
        }
    // A sample mixes the texels whose centres lie within one texel on each
    // axis, so within sqrt 2 texels; one and a half of the larger texel side
    // keeps on the safe side.
    const float texel = 1.0f / float(std::min(width, height));
    return (farthest + 1.5f * texel) * 2 * floorHalfSize;
}

int MenuFloorUnits() {
    if (s_GL.probed) return s_GL.units;
    s_GL.probed = true;
    s_GL.units = 1;
    if (!HasExtension("GL_ARB_multitexture")) return 1;
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    s_GL.activeTexture = reinterpret_cast<ActiveTextureFn>(SDL_GL_GetProcAddress("glActiveTextureARB"));
    if (!s_GL.activeTexture) return 1;
    s_GL.units = std::max(1, int(units));
    return s_GL.units;
}

void ForgetMenuFloorUnits() { s_GL = FloorGL{}; }

void BuildMenuFloorLists(float opaqueRadius) {
    DeleteMenuFloorLists();
    s_Centre = glGenLists(3);
    if (!s_Centre) return;
    s_Ring = s_Centre + 1;
    s_FullRing = s_Centre + 2;
    CompileCells(s_Centre, opaqueRadius, [](CellKind k) { return k == CellKind::Centre; });
    CompileCells(s_Ring, opaqueRadius, [](CellKind k) { return k == CellKind::Visible; });
    CompileCells(s_FullRing, opaqueRadius, [](CellKind k) { return k != CellKind::Centre; });
}

void DeleteMenuFloorLists() {
    if (s_Centre) glDeleteLists(s_Centre, 3);
    s_Centre = s_Ring = s_FullRing = 0;
}

void ForgetMenuFloorLists() { s_Centre = s_Ring = s_FullRing = 0; }

bool MenuFloorListsBuilt() { return s_Centre != 0; }

void DrawMenuFloor(float scroll, bool withShadow) {
    const MenuShortcuts& cut = g_MenuScene.shortcuts;
    const int units = cut.foldFloor && cut.multitexture ? std::min(MenuFloorUnits(), 3) : 1;
    const GLuint ring = cut.clipFloor ? s_Ring : s_FullRing;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    // Layers 0 .. units - 1 in the first, opaque pass; the rest blended over
    // the same cells, which give the same depth again.
    const Layer layers[3] = {FloorLayer, HazeLayer, ShadowLayer};
    const int centreLayers = withShadow ? 3 : 2;
    const int folded = std::min(units, 2);  // the ring has two layers
    const int foldedCentre = std::min(units, centreLayers);

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    SetLayer(FloorLayer, scroll);
    if (folded > 1) LayerOnUnit(1, HazeLayer, scroll);
    Unit(0);
    glCallList(ring);
    if (foldedCentre > 2) LayerOnUnit(2, ShadowLayer, scroll);
    Unit(0);
    glCallList(s_Centre);
    for (int u = foldedCentre - 1; u >= 1; --u) ReleaseUnit(u);
    Unit(0);

    if (folded < 2 || foldedCentre < centreLayers) {
        GLint func = GL_LESS;
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (folded < 2) {
            SetLayer(HazeLayer, scroll);
            glCallList(ring);
        }
        for (int l = foldedCentre; l < centreLayers; ++l) {
            SetLayer(layers[l], scroll);
            glCallList(s_Centre);
        }
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDepthFunc(GLenum(func));
    }
    StopGenerating();
}
