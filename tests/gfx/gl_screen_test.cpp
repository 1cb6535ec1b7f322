// The window and its render state, read back from a real context.
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/material.h"
#include "gl_fixture.h"

namespace {

// Only for state that has a single value: GL writes as many integers as the state holds, so
// GL_VIEWPORT with its four would overrun v. The initial 0 is what comes back if GL rejects the
// query.
int GetInt(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

// A file that can't be opened gives an empty vector, so callers check the size before they index
// into it.
std::vector<uint8_t> ReadFile(const char* path) {
    std::vector<uint8_t> b;
    FILE* f = std::fopen(path, "rb");
    if (!f) return b;
    // Kept as int because EOF must stay distinct from the byte 0xFF, which a pixel value of 255
    // puts in the file.
    int c;
    while ((c = std::fgetc(f)) != EOF) b.push_back(uint8_t(c));
    std::fclose(f);
    return b;
}

// Puts the lowest byte first whatever the host's byte order: 80 02 00 00 (hex) gives 0x280 = 640.
// The caller must know that at + 3 lies inside b.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Top half red, bottom half blue in window pixels.
void DrawTwoHalves() {
    PlainState();
    SetOrtho2D();
    const float w = float(g_Screen.width), h = float(g_Screen.height);
    glBegin(GL_QUADS);
    glColor3f(1, 0, 0);
    glVertex2f(0, 0), glVertex2f(w, 0), glVertex2f(w, h / 2), glVertex2f(0, h / 2);
    glColor3f(0, 0, 1);
    glVertex2f(0, h / 2), glVertex2f(w, h / 2), glVertex2f(w, h), glVertex2f(0, h);
    glEnd();
    // The current colour outlives glEnd, so without this later drawing would stay blue.
    glColor3f(1, 1, 1);
}

}  // namespace

TEST(GLScreen, OpeningSetsTheDefaultRenderState) {
    // The refused open below is expected to leave no surface, which can only be checked if none
    // was open before.
    if (g_Screen.initialised) CloseScreen();
    EXPECT_FALSE(OpenScreen(0, 480, true));
    EXPECT_EQ(nullptr, g_Screen.surface);
    EXPECT_FALSE(g_Screen.initialised);

    // These three fields feed the projection matrix that is checked further down, so they must be
    // set before the screen opens.
    g_Screen.fieldOfView = 45.0f;
    g_Screen.zNear = 0.01f;
    g_Screen.zFar = 1000.0f;
    ASSERT_TRUE(OpenScreen(640, 480, true));
    EXPECT_TRUE(g_Screen.initialised);
    EXPECT_TRUE(g_Screen.fullScreen);
    ASSERT_NE(nullptr, g_Screen.surface);
    EXPECT_EQ(0u, g_Screen.surface->flags & SDL_FULLSCREEN);  // ZORVATH_WINDOWED=1 in the tests
    // An argument of -1 asks for the cursor state without changing it; 0 means hidden.
    EXPECT_EQ(0, SDL_ShowCursor(-1));

    struct Flag {
        GLenum cap;
        bool on;
    } flags[] = {{GL_DEPTH_TEST, true},        {GL_TEXTURE_2D, true},      {GL_BLEND, false},
                 {GL_ALPHA_TEST, false},       {GL_DITHER, true},          {GL_CULL_FACE, true},
                 {GL_NORMALIZE, false},        {GL_LIGHTING, false},       {GL_VERTEX_ARRAY, false},
                 {GL_TEXTURE_COORD_ARRAY, false}, {GL_NORMAL_ARRAY, false}, {GL_COLOR_ARRAY, false}};
    for (const Flag& f : flags) EXPECT_EQ(f.on, glIsEnabled(f.cap) == GL_TRUE) << std::hex << f.cap;
    struct Value {
        GLenum what;
        int want;
    } values[] = {{GL_DEPTH_FUNC, GL_LEQUAL},
                  {GL_SHADE_MODEL, GL_FLAT},
                  {GL_PACK_ALIGNMENT, 1},
                  {GL_UNPACK_ALIGNMENT, 1},
                  {GL_BLEND_SRC, GL_SRC_ALPHA},
                  {GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA},
                  {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
                  {GL_CULL_FACE_MODE, GL_BACK},
                  {GL_FRONT_FACE, GL_CW},
                  {GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE},
                  {GL_MATRIX_MODE, GL_MODELVIEW},
                  {GL_STENCIL_BITS, 0}};
    for (const Value& v : values) EXPECT_EQ(v.want, GetInt(v.what)) << std::hex << v.what;
    // A driver may grant more depth bits than were asked for, so this is a lower bound where the
    // table above wants exact values.
    EXPECT_GE(GetInt(GL_DEPTH_BITS), 24);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(640, viewport[2]);
    EXPECT_EQ(480, viewport[3]);
    float clear[4], colour[4], depth;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    for (int i = 0; i < 3; i++) EXPECT_EQ(0.0f, clear[i]);
    for (int i = 0; i < 4; i++) EXPECT_EQ(1.0f, colour[i]);
    EXPECT_EQ(1.0f, depth);

    double proj[16], mv[16];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    // Half the field of view in radians: 45 * pi / 360 is 22.5 degrees, so f is about 2.414 and
    // proj[0] about 1.811 after division by the 4:3 aspect.
    const double f = 1.0 / std::tan(45.0 * M_PI / 360.0);
    EXPECT_NEAR(f / (640.0 / 480.0), proj[0], 1e-6);
    EXPECT_NEAR(f, proj[5], 1e-6);
    EXPECT_NEAR((1000.0 + 0.01) / (0.01 - 1000.0), proj[10], 1e-6);
    // The diagonal of a 4 x 4 matrix sits at indices 0, 5, 10 and 15, the multiples of 5, so this
    // expects the identity.
    for (int i = 0; i < 16; i++) EXPECT_EQ(i % 5 == 0 ? 1.0 : 0.0, mv[i]);

    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    EXPECT_EQ(HasGLExtension("GL_EXT_texture_edge_clamp", list) || HasGLExtension("GL_SGIS_texture_edge_clamp", list),
              EdgeClampSupported);

    // A size of 0 is refused and the open mode stays as it is.
    SDL_Surface* before = g_Screen.surface;
    EXPECT_FALSE(OpenScreen(800, 0, true));
    EXPECT_EQ(640, g_Screen.width);
    EXPECT_EQ(before, g_Screen.surface);
}

TEST(GLScreen, CheckGLErrorNamesThePendingError) {
    ASSERT_TRUE(EnsureScreen());
    PlainState();
    struct Case {
        const char* what;
        void (*provoke)();
        const char* message;
    } cases[] = {
        {"enable of no capability", [] { glEnable(0x1234); }, "OpenGL Error : Invalid Enum\n"},
        {"list name 0", [] { glNewList(0, GL_COMPILE); }, "OpenGL Error : Invalid Value\n"},
        {"end of a list never begun", [] { glEndList(); }, "OpenGL Error : Invalid Operation\n"},
        {"pop of the last matrix", [] { glPopMatrix(); }, "OpenGL Error : Stack UnderFlow\n"},
        {"too many pushes",
         [] {
             glMatrixMode(GL_PROJECTION);
             const int depth = [] {
                 GLint d = 0;
                 glGetIntegerv(GL_MAX_PROJECTION_STACK_DEPTH, &d);
                 return d;
             }();
             // The stack already holds one matrix, so depth - 1 of these pushes fit and the last
             // one overflows.
             for (int i = 0; i < depth; i++) glPushMatrix();
             // Reading the error also clears it, so the overflow raised by the loop is gone after
             // this line.
             GLenum e = glGetError();  // keep the overflow pending for CheckGLError
             (void)e;
             // A refused push leaves the stack full, so this one overflows again and raises the
             // error that CheckGLError has to report.
             glPushMatrix();
             // Brings the full stack back down to its single matrix; one pop more would raise an
             // underflow as well.
             for (int i = 0; i < depth - 1; i++) glPopMatrix();
             glMatrixMode(GL_MODELVIEW);
         },
         "OpenGL Error : Stack Overflow\n"},
    };
    for (const Case& c : cases) {
        // Each case has to start with no error pending, or the message captured below could belong
        // to something earlier.
        ASSERT_TRUE(CheckGLError()) << c.what;
        c.provoke();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(CheckGLError()) << c.what;
        EXPECT_EQ(c.message, testing::internal::GetCapturedStderr()) << c.what;
        // Empties whatever error flags are left, since the next round asserts a clean state first.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

TEST(GLScreen, FrustumFromTheCurrentMatrices) {
    ASSERT_TRUE(EnsureScreen());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 640.0 / 480.0, 0.01, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(10, 5, 10, 0, 0, 0, 0, 1, 0);
    UpdateFrustum();
    double mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    // Compared byte for byte, so UpdateFrustum must store the very doubles GL returns and not a
    // matrix computed some other way.
    EXPECT_EQ(0, std::memcmp(mv, g_Screen.ModelviewMatrix, sizeof mv));
    EXPECT_TRUE(BoxInFrustum(Vector3f{-1, -1, -1}, Vector3f{1, 1, 1}));
    // Centred on (20, 10, 20), twice the eye position, so it is on the line of sight but on the
    // wrong side of the eye.
    EXPECT_FALSE(BoxInFrustum(Vector3f{19, 9, 19}, Vector3f{21, 11, 21}));  // behind the eye
    // This one is in front of the eye: its centre is about 13.7 deep and 42 to the side, where the
    // view is only about 7.5 wide on either side.
    EXPECT_FALSE(BoxInFrustum(Vector3f{-30, -1, 30}, Vector3f{-28, 1, 32}));  // far off to the side
}

TEST(GLScreen, ReadBackAndScreenshotsAreUpright) {
    ASSERT_TRUE(EnsureScreen());
    DrawTwoHalves();
    // The colours meet at row 240, so these 20 rows straddle the edge and a picture returned
    // upside down would swap red and blue.
    SDL_Surface* rect = ReadScreenRect(0, 230, 3, 20);  // window rows 230..249 from the bottom
    ASSERT_NE(nullptr, rect);
    EXPECT_EQ(24, rect->format->BitsPerPixel);
    const uint8_t* top = static_cast<const uint8_t*>(rect->pixels);
    // Steps by pitch because SDL may pad rows: three 24-bit pixels fill only 9 bytes.
    const uint8_t* bottom = top + 19 * rect->pitch;
    EXPECT_EQ(255, top[0]);  // red in the first byte, top row first
    EXPECT_EQ(0, top[2]);
    EXPECT_EQ(0, bottom[0]);
    EXPECT_EQ(255, bottom[2]);
    SDL_FreeSurface(rect);

    ASSERT_TRUE(SaveScreenShot("ScreenShot00.bmp"));
    const std::vector<uint8_t> bmp = ReadFile("ScreenShot00.bmp");
    // The two BMP headers take 14 + 40 = 54 bytes, so passing this makes the fixed offsets read
    // below valid.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ('B', bmp[0]);
    EXPECT_EQ('M', bmp[1]);
    EXPECT_EQ(640u, Le32(bmp, 18));
    EXPECT_EQ(480u, Le32(bmp, 22));  // positive height: rows stored bottom first
    EXPECT_EQ(24, bmp[28] | bmp[29] << 8);
    const size_t data = Le32(bmp, 10);
    // A row of 640 * 3 = 1920 bytes is already a multiple of 4, so BMP adds no padding and rows
    // can be found by plain multiplication.
    ASSERT_GE(bmp.size(), data + 640 * 3 * 480);
    // First stored row is the bottom of the screen (blue, stored B, G, R).
    EXPECT_EQ(255, bmp[data + 0]);
    EXPECT_EQ(0, bmp[data + 2]);
    const size_t lastRow = data + size_t(479) * 640 * 3;
    EXPECT_EQ(0, bmp[lastRow + 0]);
    EXPECT_EQ(255, bmp[lastRow + 2]);
}

TEST(GLScreen, FadeQuadLeavesTheSceneState) {
    ASSERT_TRUE(EnsureScreen());
    PlainState();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawFadeQuad(0, 0, 0, 0.5f);
    const auto p = Pixel(320, 240);
    // Black at half opacity over white gives 255 * 0.5 = 127.5; the tolerance allows for the
    // rounding of the driver.
    EXPECT_NEAR(128, p[0], 2);
    EXPECT_NEAR(128, p[2], 2);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    double proj[16];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    for (int i = 0; i < 16; i++) EXPECT_EQ(i % 5 == 0 ? 1.0 : 0.0, proj[i]);  // PlainState's, restored
}

TEST(GLScreen, ReopeningAtANewSizeNeedsTexturesUploadedAgain) {
    ASSERT_TRUE(EnsureScreen());
    Texture green;
    ASSERT_TRUE(green.CreateBlank(2, 2, 24));
    SDL_FillRect(green.surface, nullptr, SDL_MapRGB(green.surface->format, 0, 255, 0));
    ASSERT_TRUE(green.Upload());
    // Remembered because the second upload below is expected to end up with the same number in a
    // different context.
    const int name = green.glName;
    ASSERT_TRUE(glIsTexture(GLuint(name)));

    ASSERT_TRUE(ReopenScreen(1024, 768, true));
    EXPECT_TRUE(g_Screen.initialised);
    EXPECT_EQ(1024, g_Screen.width);
    EXPECT_EQ(768, g_Screen.height);
    EXPECT_FALSE(glIsTexture(GLuint(name)));  // the new context knows nothing of it
    double proj[16];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    // The field of view factor cancels out in this quotient, which leaves the aspect ratio, here
    // 4:3.
    EXPECT_NEAR(1024.0 / 768.0, proj[5] / proj[0], 1e-6);  // OpenGL keeps 32-bit floats

    SetOrtho2D();
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    // (1024, 768) lands on the bottom right corner of clip space.
    EXPECT_NEAR(1.0, proj[0] * 1024 + proj[12], 1e-6);
    EXPECT_NEAR(-1.0, proj[5] * 768 + proj[13], 1e-6);
    // The translation terms are where (0, 0) lands: (-1, 1), the top left corner, so y grows
    // downwards.
    EXPECT_NEAR(-1.0, proj[12], 1e-6);
    EXPECT_NEAR(1.0, proj[13], 1e-6);

    // The pixels are still in green.surface, which belongs to no GL context, so the texture can be
    // made again from them.
    ASSERT_TRUE(green.Upload());
    EXPECT_EQ(name, green.glName);  // the numeric name is reused
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(green.glName));
    glBegin(GL_QUADS);
    // With y pointing down these corners run clockwise on the screen, which is the front face
    // under the default GL_CW, so culling keeps the quad.
    glTexCoord2f(0, 0), glVertex2f(0, 0);
    glTexCoord2f(1, 0), glVertex2f(1024, 0);
    glTexCoord2f(1, 1), glVertex2f(1024, 768);
    glTexCoord2f(0, 1), glVertex2f(0, 768);
    glEnd();
    // This point lies outside the old 640 x 480 area, so it is green only if the viewport grew
    // with the window.
    const auto p = Pixel(1000, 700);
    EXPECT_EQ(0, p[0]);
    EXPECT_EQ(255, p[1]);
    EXPECT_TRUE(CheckGLError());
    // Puts the size back for tests that run later: the screenshot test, for one, calls
    // EnsureScreen without a size and expects 640 x 480.
    ASSERT_TRUE(EnsureScreen(640, 480));
}
