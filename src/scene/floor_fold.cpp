#include "scene/floor_fold.h"

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/level.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/theme.h"

BoardShortcuts g_BoardShortcuts;

namespace {

#ifndef GL_TEXTURE0_ARB
#define GL_TEXTURE0_ARB 0x84C0
#endif
#ifndef GL_MAX_TEXTURE_UNITS_ARB
#define GL_MAX_TEXTURE_UNITS_ARB 0x84E2
#endif

using ActiveTextureFn = void(APIENTRY*)(GLenum);
using MultiTexCoord2fFn = void(APIENTRY*)(GLenum, GLfloat, GLfloat);

struct FoldGL {
    bool probed = false;
    bool supported = false;
    ActiveTextureFn activeTexture = nullptr;
    MultiTexCoord2fFn multiTexCoord2f = nullptr;
};
FoldGL s_GL;

// Texture names of the three detail variants and the folded geometry list;
// 0 while not made.
GLuint s_Twice = 0, s_Mirror = 0, s_MirrorAlpha = 0, s_Unmirrored = 0;
GLuint s_FoldList = 0, s_TwiceList = 0;
bool s_VariantsValid = false;
bool s_FoldListValid = false;
bool s_TwiceListValid = false;
float s_VariantsReflect = 0;  // the strength the mirror variants were made for

bool HasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
    return false;
}

uint8_t ToByte(float v) {
    if (v <= 0) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

void Unit(int i) { s_GL.activeTexture(GL_TEXTURE0_ARB + GLenum(i)); }

// One variant with the detail texture's own sampling, so the folded pass
// samples the same texels the detail list would.
void UploadVariant(GLuint name, GLenum format, GLint internalFormat, const uint8_t* pixels) {
    const Texture& d = g_Theme.detail;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, d.wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, d.wrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, d.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, d.mipmap ? GL_LINEAR : d.minFilter);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, ShadowSize, ShadowSize, 0, format, GL_UNSIGNED_BYTE, pixels);
}

// Unit 0 as the floor list leaves it: the floor material applied, its base
// texture bound with its own mode.
void FloorOnUnit0() {
    const Theme& t = g_Theme;
    ApplyMaterial(*t.floorMaterial);
    glBindTexture(GL_TEXTURE_2D, GLuint(t.FloorTexture->glName));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, t.FloorTexture->envMode);
}

void BindOnUnit(int unit, GLuint name, GLint mode) {
    Unit(unit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}

void ReleaseUnits(int upTo) {
    for (int u = upTo; u >= 1; --u) {
        Unit(u);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_TEXTURE_2D);
    }
    Unit(0);
}

}  // namespace

void MakeDetailVariants(const uint8_t* baked, int texels, float reflectStrength, uint8_t* twice, uint8_t* mirror,
                        uint8_t* mirrorAlpha, uint8_t* unmirrored) {
    // The second floor of the mirror pass is blended with alpha 1 - reflect.
    const float floorAlpha = 1.0f - reflectStrength;
    for (int i = 0; i < texels; ++i) {
        const uint8_t* s = baked + size_t(i) * 4;
        const float a = s[3] / 255.0f;
        for (int c = 0; c < 3; ++c)
            twice[size_t(i) * 4 + c] = mirror[size_t(i) * 4 + c] = unmirrored[size_t(i) * 4 + c] = s[c];
        // Floor, detail, second floor and detail again where no mirror
        // image lies between them.
        unmirrored[size_t(i) * 4 + 3] = ToByte(a * (1.0f + reflectStrength * (1.0f - a)));
        twice[size_t(i) * 4 + 3] = ToByte(1.0f - (1.0f - a) * (1.0f - a));
        const float opacity = 1.0f - (1.0f - a) * (1.0f - floorAlpha);
        mirror[size_t(i) * 4 + 3] = ToByte(opacity > 0 ? a / opacity : 0.0f);
        mirrorAlpha[i] = ToByte(opacity);
    }
}

bool FoldSupported() {
    if (s_GL.probed) return s_GL.supported;
    s_GL.probed = true;
    s_GL.supported = false;
    if (!HasExtension("GL_ARB_multitexture")) return false;
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    if (units < 3) return false;
    s_GL.activeTexture = reinterpret_cast<ActiveTextureFn>(SDL_GL_GetProcAddress("glActiveTextureARB"));
    s_GL.multiTexCoord2f = reinterpret_cast<MultiTexCoord2fFn>(SDL_GL_GetProcAddress("glMultiTexCoord2fARB"));
    s_GL.supported = s_GL.activeTexture && s_GL.multiTexCoord2f;
    return s_GL.supported;
}

void ForgetFoldSupport() { s_GL = FoldGL{}; }

void CreateFoldObjects() {
    DeleteFoldObjects();
    GLuint names[4];
    glGenTextures(4, names);
    s_Twice = names[0];
    s_Mirror = names[1];
    s_MirrorAlpha = names[2];
    s_Unmirrored = names[3];
    s_FoldList = glGenLists(1);
    s_TwiceList = glGenLists(1);
}

void DeleteFoldObjects() {
    GLuint names[4] = {s_Twice, s_Mirror, s_MirrorAlpha, s_Unmirrored};
    if (s_Twice) glDeleteTextures(4, names);
    if (s_FoldList) glDeleteLists(s_FoldList, 1);
    if (s_TwiceList) glDeleteLists(s_TwiceList, 1);
    s_Twice = s_Mirror = s_MirrorAlpha = s_Unmirrored = s_FoldList = s_TwiceList = 0;
    s_VariantsValid = s_FoldListValid = s_TwiceListValid = false;
}

void CompileFoldedFloor(const LevelGrid& grid, bool wallsBelowFloor) {
    s_FoldListValid = false;
    if (!s_FoldList || !FoldSupported()) return;
    glNewList(s_FoldList, GL_COMPILE);
    glNormal3f(0, 1, 0);
    for (const FloorRect& r : ComputeFloorRects(grid, wallsBelowFloor)) {
        if (r.merged) continue;
        // The floor's repeating coordinates on unit 0, the detail's
        // board-wide ones on units 1 and 2: both are linear over the
        // rectangle, so one quad carries what the per-cell detail quads did.
        const FlatQuad floor = MakeFlatQuad(r.column, r.row, r.width, r.height, false, CellSize);
        const FlatQuad wide = MakeFlatQuad(r.column, r.row, r.width, r.height, true, CellSize);
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i < 4; ++i) {
            s_GL.multiTexCoord2f(GL_TEXTURE0_ARB, floor.tex[i][0], floor.tex[i][1]);
            s_GL.multiTexCoord2f(GL_TEXTURE0_ARB + 1, wide.tex[i][0], wide.tex[i][1]);
            s_GL.multiTexCoord2f(GL_TEXTURE0_ARB + 2, wide.tex[i][0], wide.tex[i][1]);
            glVertex3f(floor.pos[i][0], floor.pos[i][1], floor.pos[i][2]);
        }
        glEnd();
    }
    glEndList();
    s_FoldListValid = true;
}

void UploadDetailVariants(const uint8_t* baked, float reflectStrength) {
    s_VariantsValid = false;
    if (!s_Twice) return;
    const int texels = ShadowSize * ShadowSize;
    std::vector<uint8_t> twice(size_t(texels) * 4), mirror(size_t(texels) * 4), alpha(static_cast<size_t>(texels)),
        unmirrored(size_t(texels) * 4);
    MakeDetailVariants(baked, texels, reflectStrength, twice.data(), mirror.data(), alpha.data(), unmirrored.data());
    UploadVariant(s_Twice, GL_RGBA, GL_RGBA8, twice.data());
    UploadVariant(s_Mirror, GL_RGBA, GL_RGBA8, mirror.data());
    UploadVariant(s_MirrorAlpha, GL_ALPHA, GL_ALPHA8, alpha.data());
    UploadVariant(s_Unmirrored, GL_RGBA, GL_RGBA8, unmirrored.data());
    s_VariantsReflect = reflectStrength;
    s_VariantsValid = true;
}

bool FloorFoldUsable(bool mirror) {
    const Theme& t = g_Theme;
    if (!g_BoardShortcuts.foldedFloor || !g_BoardShortcuts.multitexture || !s_FoldListValid || !s_VariantsValid ||
        !FoldSupported())
        return false;
    if (mirror && s_VariantsReflect != t.ReflectStrength) return false;
    const Material* m = t.floorMaterial;
    // The fold replaces the unlit detail drawn over the floor; a floor whose
    // texture is not modulated, that is environment-mapped or not textured
    // would not give the same colour under it.
    return m && (m->flags & MatTextured) && !(m->flags & MatEnvMap) && t.FloorTexture &&
           t.FloorTexture->glName != -1 && t.FloorTexture->envMode == GL_MODULATE && t.detail.glName != -1;
}

void DrawFoldedFloor(FoldedDetail detail) {
    FloorOnUnit0();
    glDisable(GL_BLEND);
    // Decal: the detail's colour over the lit floor by the detail's alpha,
    // the floor's own alpha kept.
    const GLuint texture = detail == FoldedDetail::Once    ? GLuint(g_Theme.detail.glName)
                           : detail == FoldedDetail::Twice ? s_Twice
                                                           : s_Unmirrored;
    BindOnUnit(1, texture, GL_DECAL);
    Unit(0);
    glCallList(s_FoldList);
    ReleaseUnits(1);
}

void DrawFoldedMirrorFloor() {
    FloorOnUnit0();  // full alpha: the opacity comes from unit 2
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    BindOnUnit(1, s_Mirror, GL_DECAL);
    // An alpha texture under modulate keeps the colour and multiplies the
    // alpha: 1 from the floor times the baked opacity.
    BindOnUnit(2, s_MirrorAlpha, GL_MODULATE);
    Unit(0);
    glCallList(s_FoldList);
    ReleaseUnits(2);
}

GLuint DetailTwiceTexture() { return s_Twice; }
GLuint DetailTwiceList() { return s_TwiceList; }
void SetDetailTwiceCompiled(bool valid) { s_TwiceListValid = valid; }

bool DrawDetailTwice() {
    if (!g_BoardShortcuts.foldedFloor || !s_VariantsValid || !s_TwiceListValid) return false;
    glCallList(s_TwiceList);
    return true;
}

void DrawFloorDepth() {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glCallList(s_FoldList);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
