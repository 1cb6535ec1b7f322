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
#ifndef GL_COMBINE_ARB
#define GL_COMBINE_ARB 0x8570
#define GL_COMBINE_RGB_ARB 0x8571
#define GL_COMBINE_ALPHA_ARB 0x8572
#define GL_INTERPOLATE_ARB 0x8575
#define GL_CONSTANT_ARB 0x8576
#define GL_PRIMARY_COLOR_ARB 0x8577
#define GL_SOURCE0_RGB_ARB 0x8580
#define GL_SOURCE1_RGB_ARB 0x8581
#define GL_SOURCE2_RGB_ARB 0x8582
#define GL_SOURCE0_ALPHA_ARB 0x8588
#define GL_OPERAND0_RGB_ARB 0x8590
#define GL_OPERAND1_RGB_ARB 0x8591
#define GL_OPERAND2_RGB_ARB 0x8592
#define GL_OPERAND0_ALPHA_ARB 0x8598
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
    bool combine = false;
    ActiveTextureFn activeTexture = nullptr;
};
FloorGL s_GL;

// Lists: the cells under the shadow, the clear middle (no haze), the hazy
// ring, all cells but the shadow's; their layers below.
// The last two carry the haze's alpha at every corner.
enum { CentreList, ClearList, RingList, FullList, VertexRingList, VertexFullList, ListCount };
GLuint s_Lists = 0;           // the first of ListCount consecutive names
bool s_CentreClear = false;   // no haze over any of the shadow's cells
bool s_VertexHaze = false;    // the haze has one colour: s_HazeColour
float s_HazeColour[4] = {0, 0, 0, 1};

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
// HazedFloorLayer: the floor with the corners' haze mixed in, only ever the
// first layer.
enum Layer { FloorLayer, HazeLayer, ShadowLayer, HazedFloorLayer };

void Bind(const Texture& t) {
    if (t.glName != -1) glBindTexture(GL_TEXTURE_2D, GLuint(t.glName));
}

void SetLayer(Layer layer, float scroll) {
    const MenuScene& s = g_MenuScene;
    switch (layer) {
        case FloorLayer:
        case HazedFloorLayer:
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

// The haze image while the lists are compiled, for the corners' alpha
// (null: no colour per corner).
struct HazeSource {
    const unsigned char* alpha = nullptr;
    int width = 0, height = 0;
};

void Corner(float x, float z, const HazeSource& haze) {
    if (haze.alpha) {
        // Where the haze quad's coordinates put this corner.
        const float s = (x + FloorHalf) / (2 * FloorHalf), t = (z + FloorHalf) / (2 * FloorHalf);
        glColor4f(1, 1, 1, SampleHazeAlpha(haze.alpha, haze.width, haze.height, s, t));
    }
    glVertex3f(x, 0, z);
}

void Cell(int i, int j, const HazeSource& haze) {
    const float step = 1.0f / CellsPerUnit;
    const float x0 = -FloorHalf + float(i) * step, x1 = x0 + step;
    const float z0 = -FloorHalf + float(j) * step, z1 = z0 + step;
    // The corners in the order of the floor quad, so the cells face the
    // camera as it did.
    Corner(x0, z0, haze);
    Corner(x1, z0, haze);
    Corner(x1, z1, haze);
    Corner(x0, z1, haze);
}

enum class CellKind { Centre, Clear, Hazy, Hidden };

// The cell's points nearest to and farthest from the centre.
void CellReach(int i, int j, float& nearest, float& farthest) {
    const float step = 1.0f / CellsPerUnit;
    const float x0 = -FloorHalf + float(i) * step, z0 = -FloorHalf + float(j) * step;
    const float nx = std::clamp(0.0f, x0, x0 + step), nz = std::clamp(0.0f, z0, z0 + step);
    nearest = std::hypot(nx, nz);
    farthest = std::hypot(std::max(std::fabs(x0), std::fabs(x0 + step)), std::max(std::fabs(z0), std::fabs(z0 + step)));
}

CellKind Classify(int i, int j, const HazeRadii& haze) {
    const float step = 1.0f / CellsPerUnit;
    const float cx = -FloorHalf + (float(i) + 0.5f) * step, cz = -FloorHalf + (float(j) + 0.5f) * step;
    if (std::fabs(cx) < ShadowHalf && std::fabs(cz) < ShadowHalf) return CellKind::Centre;
    float nearest, farthest;
    CellReach(i, j, nearest, farthest);
    if (nearest >= haze.opaque) return CellKind::Hidden;
    return farthest <= haze.clear ? CellKind::Clear : CellKind::Hazy;
}

void CompileCells(GLuint list, const HazeRadii& haze, bool wanted(CellKind), const HazeSource& source = {}) {
    glNewList(list, GL_COMPILE);
    glNormal3f(0, 1, 0);
    glBegin(GL_QUADS);
    for (int j = 0; j < CellsAcross; ++j)
        for (int i = 0; i < CellsAcross; ++i)
            if (wanted(Classify(i, j, haze))) Cell(i, j, source);
    glEnd();
    glEndList();
}

// Unit 0 mixes the haze colour into the floor texel by the corners' alpha:
// what blending the haze texture over it did.
void CombineCornerHaze() {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, s_HazeColour);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_CONSTANT_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
}

// The layers of one list, bottom first: as many as there are units in one
// pass, the others blended over the same cells after it, which give the
// same depth again.
void DrawLayers(GLuint list, const Layer* layers, int count, int units, float scroll) {
    const int folded = std::min(units, count);
    if (layers[0] == HazedFloorLayer)
        CombineCornerHaze();
    else
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    SetLayer(layers[0], scroll);
    for (int u = 1; u < folded; ++u) LayerOnUnit(u, layers[u], scroll);
    Unit(0);
    glCallList(list);
    if (layers[0] == HazedFloorLayer) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(1, 1, 1, 1);  // the list left the last corner's
    }
    for (int u = folded - 1; u >= 1; --u) ReleaseUnit(u);
    Unit(0);
    if (folded == count) return;

    GLint func = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int l = folded; l < count; ++l) {
        SetLayer(layers[l], scroll);
        glCallList(list);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GLenum(func));
}

}  // namespace

HazeRadii MeasureHaze(const unsigned char* alpha, int width, int height, float floorHalfSize) {
    HazeRadii r;
    r.opaque = floorHalfSize * 2;  // beyond the corners (at half size * sqrt 2)
    if (!alpha || width < 4 || height < 4) return r;
    // Texture units from the middle: the farthest texel not opaque, the
    // nearest not transparent.
    float farthest = 0, nearest = 1;
    bool wraps = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char a = alpha[size_t(y) * size_t(width) + size_t(x)];
            const float u = (float(x) + 0.5f) / float(width) - 0.5f;
            const float v = (float(y) + 0.5f) / float(height) - 0.5f;
            const float d = std::hypot(u, v);
            if (a != 0) nearest = std::min(nearest, d);
            if (a == 255) continue;
            // Linear filtering reaches one texel out, and across the border
            // to the other side when the texture repeats.
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) wraps = true;
            farthest = std::max(farthest, d);
        }
    // A sample mixes the texels whose centres lie within one texel on each
    // axis, so within sqrt 2 texels; one and a half of the larger texel side
    // keeps on the safe side.
    const float margin = 1.5f / float(std::min(width, height));
    if (!wraps) r.opaque = (farthest + margin) * 2 * floorHalfSize;
    // Short of the border, so that no sample in the clear middle wraps.
    const float clear = std::min(nearest - margin, 0.5f - 2 * margin);
    r.clear = clear > 0 ? clear * 2 * floorHalfSize : 0;
    return r;
}

int MenuFloorUnits() {
    if (s_GL.probed) return s_GL.units;
    s_GL.probed = true;
    s_GL.units = 1;
    s_GL.combine = HasExtension("GL_ARB_texture_env_combine");
    if (!HasExtension("GL_ARB_multitexture")) return 1;
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    s_GL.activeTexture = reinterpret_cast<ActiveTextureFn>(SDL_GL_GetProcAddress("glActiveTextureARB"));
    if (!s_GL.activeTexture) return 1;
    s_GL.units = std::max(1, int(units));
    return s_GL.units;
}

bool CombineSupported() {
    MenuFloorUnits();
    return s_GL.combine;
}

void ForgetMenuFloorUnits() { s_GL = FloorGL{}; }

float SampleHazeAlpha(const unsigned char* alpha, int width, int height, float s, float t) {
    // Texel centres at (i + 0.5) / width; repeating on both axes.
    const float x = s * float(width) - 0.5f, y = t * float(height) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float wx = x - fx, wy = y - fy;
    auto at = [&](int i, int j) {
        i = ((i % width) + width) % width;
        j = ((j % height) + height) % height;
        return float(alpha[size_t(j) * size_t(width) + size_t(i)]) / 255.0f;
    };
    const int i = int(fx), j = int(fy);
    return (at(i, j) * (1 - wx) + at(i + 1, j) * wx) * (1 - wy) + (at(i, j + 1) * (1 - wx) + at(i + 1, j + 1) * wx) * wy;
}

void BuildMenuFloorLists(const HazeRadii& haze, const unsigned char* alpha, int width, int height,
                         const float* hazeColour) {
    DeleteMenuFloorLists();
    s_Lists = glGenLists(ListCount);
    if (!s_Lists) return;
    CompileCells(s_Lists + CentreList, haze, [](CellKind k) { return k == CellKind::Centre; });
    CompileCells(s_Lists + ClearList, haze, [](CellKind k) { return k == CellKind::Clear; });
    CompileCells(s_Lists + RingList, haze, [](CellKind k) { return k == CellKind::Hazy; });
    CompileCells(s_Lists + FullList, haze, [](CellKind k) { return k != CellKind::Centre; });
    s_VertexHaze = hazeColour && alpha && width > 0 && height > 0;
    if (s_VertexHaze) {
        std::copy(hazeColour, hazeColour + 3, s_HazeColour);
        const HazeSource source{alpha, width, height};
        CompileCells(s_Lists + VertexRingList, haze, [](CellKind k) { return k == CellKind::Hazy; }, source);
        CompileCells(s_Lists + VertexFullList, haze, [](CellKind k) { return k != CellKind::Centre; }, source);
    }
    s_CentreClear = ShadowHalf * std::sqrt(2.0f) <= haze.clear;
}

void DeleteMenuFloorLists() {
    if (s_Lists) glDeleteLists(s_Lists, ListCount);
    s_Lists = 0;
}

void ForgetMenuFloorLists() { s_Lists = 0; }

bool MenuFloorListsBuilt() { return s_Lists != 0; }

bool MenuFloorHazeByVertex() {
    return g_MenuScene.shortcuts.hazeByVertex && s_VertexHaze && s_Lists && CombineSupported();
}

void DrawMenuFloor(float scroll, bool withShadow) {
    const MenuShortcuts& cut = g_MenuScene.shortcuts;
    const int units = cut.foldFloor && cut.multitexture ? std::min(MenuFloorUnits(), 3) : 1;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    static const Layer floorOnly[] = {FloorLayer};
    static const Layer hazy[] = {FloorLayer, HazeLayer};
    static const Layer shaded[] = {FloorLayer, HazeLayer, ShadowLayer};
    static const Layer clearShaded[] = {FloorLayer, ShadowLayer};
    static const Layer hazedFloor[] = {HazedFloorLayer};
    const bool byVertex = MenuFloorHazeByVertex();
    if (cut.clipFloor) DrawLayers(s_Lists + ClearList, floorOnly, 1, units, scroll);
    if (byVertex)
        DrawLayers(s_Lists + (cut.clipFloor ? VertexRingList : VertexFullList), hazedFloor, 1, units, scroll);
    else
        DrawLayers(s_Lists + (cut.clipFloor ? RingList : FullList), hazy, 2, units, scroll);
    const bool centreHaze = !(cut.clipFloor && s_CentreClear);
    if (withShadow)
        DrawLayers(s_Lists + CentreList, centreHaze ? shaded : clearShaded, centreHaze ? 3 : 2, units, scroll);
    else
        DrawLayers(s_Lists + CentreList, centreHaze ? hazy : floorOnly, centreHaze ? 2 : 1, units, scroll);
    StopGenerating();
}
