/*
 * Opens an OpenGL window through SDL, puts its context into a known render state and keeps the
 * shared data in g_Screen. OpenMode does the work for both ways of opening; the initialised flag
 * is raised after it, and CheckGLError refuses to answer without that flag. UpdateFrustum stores
 * the view planes that BoxInFrustum tests against, so the answers hold for the matrices of the
 * last update. Drawing in pixels goes between SaveMatrices and RestoreMatrices, which share one
 * slot and cannot be nested.
 */
#include "gfx/gl_screen.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

GLScreen g_Screen;
bool EdgeClampSupported = false;

namespace {

// The value must be exactly "1"; an unset variable or a word such as "true" leaves a full-screen
// request alone.
bool WindowedRequested() {
    const char* v = std::getenv("ZORVATH_WINDOWED");
    return v && std::strcmp(v, "1") == 0;
}

void SetDefaultRenderState() {
    glClearColor(0, 0, 0, 1);
    glColor4f(1, 1, 1, 1);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glEnable(GL_TEXTURE_2D);
    // Rows of three-byte pixels need not end on a multiple of four: 5 pixels take 15 bytes, and
    // OpenGL's default alignment of 4 would step 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_DITHER);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Clockwise triangles are the front ones, the reverse of OpenGL's default, so geometry wound
    // the other way is culled.
    glFrontFace(GL_CW);
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

// Steps 1 to 9 of the opening; `reopen` adds what ReopenScreen does between them.
bool OpenMode(int width, int height, bool fullScreen, bool reopen) {
    // sdl12-compat draws a full-screen GL mode smaller than the desktop into
    // a framebuffer object of its own and scales that onto a desktop-sized
    // window; what the program draws does not come out whole that way (at
    // 640 x 480 on a larger screen only the lower-left part of the view
    // shows). Without that scaling it opens the mode itself, and a screen
    // that cannot switch shows the whole picture centred.
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_ShowCursor(0);
    if (reopen) g_Screen.initialised = false;
    // A zero height would also be a division by zero in the aspect ratio below.
    if (width == 0 || height == 0) return false;
    g_Screen.width = width;
    g_Screen.height = height;
    g_Screen.fullScreen = fullScreen;

    // SDL reads these attributes when the mode is set, so they have to come before
    // SDL_SetVideoMode.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 32);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);

    // SDL owns the display surface, so the pointer is dropped and not freed. Null after a failed
    // opening tells CloseScreen that there is nothing to clear.
    g_Screen.surface = nullptr;
    Uint32 flags = SDL_OPENGL;
    // Either request for a window overrides fullScreen here, while g_Screen.fullScreen keeps what
    // the caller asked for.
    if (fullScreen && !WindowedRequested() && !g_Screen.windowRequested) flags |= SDL_FULLSCREEN;
    g_Screen.surface = SDL_SetVideoMode(width, height, 0, flags);
    if (!g_Screen.surface) return false;
    if (reopen) SDL_ShowCursor(0);

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The field of view is the vertical angle. The casts matter: 640 / 480 is 1.333 in doubles but
    // 1 in integers, which would stretch the picture.
    gluPerspective(g_Screen.fieldOfView, double(width) / double(height), g_Screen.zNear, g_Screen.zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    SetDefaultRenderState();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    return true;
}

}  // namespace

bool OpenScreen(int width, int height, bool fullScreen) {
    if (!OpenMode(width, height, fullScreen, false)) return false;
    // Needs the context OpenMode has just made, since glGetString has no list to give without one.
    DetectGLExtensions();
    // Has to be set before CheckGLError, which otherwise reports a screen that is not initialised.
    g_Screen.initialised = true;
    return CheckGLError();
}

bool ReopenScreen(int width, int height, bool fullScreen) {
    // The old mode is given up before the new one is tried, so a failure leaves no window to fall
    // back on.
    CloseScreen();
    if (!OpenMode(width, height, fullScreen, true)) return false;
    g_Screen.initialised = true;
    return CheckGLError();
}

void CloseScreen() {
    if (g_Screen.surface) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapBuffers();
    }
    g_Screen.surface = nullptr;
    g_Screen.initialised = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SwapScreen() {
    SDL_GL_SwapBuffers();
}

const char* GLErrorMessage(unsigned int code) {
    switch (code) {
        case GL_NO_ERROR: return "";
        case GL_INVALID_ENUM: return "OpenGL Error : Invalid Enum\n";
        case GL_INVALID_VALUE: return "OpenGL Error : Invalid Value\n";
        case GL_INVALID_OPERATION: return "OpenGL Error : Invalid Operation\n";
        case GL_STACK_OVERFLOW: return "OpenGL Error : Stack Overflow\n";
        case GL_STACK_UNDERFLOW: return "OpenGL Error : Stack UnderFlow\n";
        case GL_OUT_OF_MEMORY: return "OpenGL Error : Out of Memory\n";
        default: return "OpenGL Error : Unknown Error ?\n";
    }
}

bool CheckGLError() {
    if (!g_Screen.initialised) {
        std::fputs("OpenGL Error : Not Initialized !!!\n", stderr);
        return false;
    }
    // glGetError hands out a recorded error and clears it, so the error may stem from any OpenGL
    // call since the previous check.
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR) return true;
    std::fputs(GLErrorMessage(code), stderr);
    return false;
}

bool HasGLExtension(const char* name, const char* list) {
    if (!name || !list || !*list) return false;
    const size_t n = std::strlen(name);
    const char* p = list;
    while (*p) {
        const char* end = std::strchr(p, ' ');
        const size_t len = end ? size_t(end - p) : std::strlen(p);
        // Comparing the length as well keeps a name from matching a longer one that starts with
        // it: GL_EXT_texture is not found in GL_EXT_texture_edge_clamp.
        if (len == n && std::strncmp(p, name, n) == 0) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

void DetectGLExtensions() {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    EdgeClampSupported = HasGLExtension("GL_EXT_texture_edge_clamp", list) ||
                         HasGLExtension("GL_SGIS_texture_edge_clamp", list);
}

void SaveMatrices() {
    glGetDoublev(GL_PROJECTION_MATRIX, g_Screen.savedProjection);
    glGetDoublev(GL_MODELVIEW_MATRIX, g_Screen.savedModelview);
}

// Leaves the modelview matrix selected, as SetOrtho2D does, so later matrix calls do not alter the
// projection.
void RestoreMatrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(g_Screen.savedProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(g_Screen.savedModelview);
}

void SetOrtho2D() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, g_Screen.width, g_Screen.height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// OpenGL stores matrices by column, so this sum over the flat arrays is projection times modelview
// in OpenGL's terms: a point goes through the modelview first. Swapping the arguments gives a
// different matrix.
void ComputeClipMatrix(const double m[16], const double p[16], double clip[16]) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            clip[4 * i + j] = m[4 * i + 0] * p[j] + m[4 * i + 1] * p[4 + j] + m[4 * i + 2] * p[8 + j] +
                              m[4 * i + 3] * p[12 + j];
}

// Clip w of a point is c[3]x + c[7]y + c[11]z + c[15], and clip x uses c[0], c[4], c[8] and c[12].
// The limit x <= w becomes w - x >= 0, which is the right plane: sign -1, k 0. The planes are not
// normalised, so the sign of a result has meaning but its size is no distance.
void ComputeFrustumPlanes(const double c[16], float planes[6][4]) {
    // (plane, sign, k): right -0, left +0, bottom +1, top -1, far -2, near +2
    static const struct {
        double sign;
        int k;
    } rows[6] = {{-1, 0}, {1, 0}, {1, 1}, {-1, 1}, {-1, 2}, {1, 2}};
    for (int p = 0; p < 6; p++) {
        const double s = rows[p].sign;
        const int k = rows[p].k;
        planes[p][0] = float(c[3] + s * c[k]);
        planes[p][1] = float(c[7] + s * c[4 + k]);
        planes[p][2] = float(c[11] + s * c[8 + k]);
        planes[p][3] = float(c[15] + s * c[12 + k]);
    }
}

// Call it once the camera matrices are loaded; boxes tested later must be in the space this
// modelview matrix starts from.
void UpdateFrustum() {
    glGetDoublev(GL_PROJECTION_MATRIX, g_Screen.projectionMatrix);
    glGetDoublev(GL_MODELVIEW_MATRIX, g_Screen.ModelviewMatrix);
    ComputeClipMatrix(g_Screen.ModelviewMatrix, g_Screen.projectionMatrix, g_Screen.clipMatrix);
    ComputeFrustumPlanes(g_Screen.clipMatrix, g_Screen.FrustumPlanes);
}

// The test errs towards drawing: a large box beside a corner of the view can pass although it is
// not visible. A corner exactly on a plane counts as outside, so planes that are still all zero
// reject every box.
bool BoxInPlanes(const float planes[6][4], const Vector3f& mn, const Vector3f& mx) {
    for (int p = 0; p < 6; p++) {
        const float* q = planes[p];
        bool inside = false;
        for (int corner = 0; corner < 8 && !inside; corner++) {
            // The three bits of corner choose between minimum and maximum: corner 5 (binary 101)
            // is mx.x, mn.y, mx.z.
            const float x = (corner & 1) ? mx.x : mn.x;
            const float y = (corner & 2) ? mx.y : mn.y;
            const float z = (corner & 4) ? mx.z : mn.z;
            inside = q[0] * x + q[1] * y + q[2] * z + q[3] > 0;
        }
        if (!inside) return false;
    }
    return true;
}

bool BoxInFrustum(const Vector3f& mn, const Vector3f& mx) {
    return BoxInPlanes(g_Screen.FrustumPlanes, mn, mx);
}

void DrawFadeQuad(float r, float g, float b, float a) {
    // This overwrites the single save slot. Called inside another save and restore pair, it would
    // leave the outer restore with the 2D matrices.
    SaveMatrices();
    SetOrtho2D();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glColor4f(r, g, b, a);
    // A strip needs the corners in zigzag order; going round the edge would leave part of the
    // screen uncovered.
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(0, 0);
    glVertex2f(float(g_Screen.width), 0);
    glVertex2f(0, float(g_Screen.height));
    glVertex2f(float(g_Screen.width), float(g_Screen.height));
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    RestoreMatrices();
}

SDL_Surface* ReadScreenRect(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    if (!image) return nullptr;
    // OpenGL hands rows bottom first and tightly packed (pack alignment 1);
    // the surface wants them top first at its own pitch.
    std::vector<unsigned char> rows;
    try {
        rows.resize(size_t(w) * 3 * size_t(h));
    } catch (const std::bad_alloc&) {
        // The surface is not yet the caller's, so it has to be freed here when the row buffer
        // cannot be had.
        SDL_FreeSurface(image);
        return nullptr;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // In a double-buffered context this reads the back buffer by default, so a frame should be
    // read before SwapScreen.
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    SDL_LockSurface(image);
    const size_t rowBytes = size_t(w) * 3;
    // With h = 480, surface row 0 takes OpenGL row 479 and surface row 479 takes row 0.
    for (int i = 0; i < h; i++)
        std::memcpy(static_cast<unsigned char*>(image->pixels) + size_t(i) * image->pitch,
                    rows.data() + size_t(h - 1 - i) * rowBytes, rowBytes);
    SDL_UnlockSurface(image);
    return image;
}

bool SaveScreenShot(const char* path) {
    SDL_Surface* image = ReadScreenRect(0, 0, g_Screen.width, g_Screen.height);
    if (!image) return false;
    SDL_RWops* out = SDL_RWFromFile(path, "wb");
    // The last argument makes SDL close the stream, so it is not closed again here.
    if (out) SDL_SaveBMP_RW(image, out, 1);
    SDL_FreeSurface(image);
    return true;
}
