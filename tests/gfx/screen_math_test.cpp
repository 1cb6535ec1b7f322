// The parts of the screen module that are plain arithmetic: extension
// lookup, error messages, and view-volume culling from given matrices.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/gl_screen.h"

namespace {

// Fills a column-major OpenGL projection matrix for a camera looking down -z. The angle is the
// full vertical field of view, so multiplying by pi / 360 gives half of it in radians: 45 degrees
// yields f = 1 / tan(22.5 degrees), about 2.414. The near and far distances are positive and must
// differ, since both depth terms divide by zn - zf.
void Perspective(double fovDeg, double aspect, double zn, double zf, double m[16]) {
    const double f = 1.0 / std::tan(fovDeg * M_PI / 360.0);
    for (int i = 0; i < 16; i++) m[i] = 0;
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zf + zn) / (zn - zf);
    // This entry makes the clip-space w equal to -z, the distance in front of the camera, which
    // the later division by w relies on.
    m[11] = -1;
    m[14] = 2 * zf * zn / (zn - zf);
}

// Column-major as well: indices 0, 5, 10 and 15 form the diagonal, the multiples of 5 that the
// loop picks out, and the offset goes in 12 to 14. A zero offset gives the identity, which the
// tests use for an unmoved camera.
void Translation(double x, double y, double z, double m[16]) {
    for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1 : 0;
    m[12] = x, m[13] = y, m[14] = z;
}

// Wraps the array so that a function can return it by value. Each row holds a, b, c, d of a plane,
// and a point is outside it when a*x + b*y + c*z + d is negative.
struct Planes {
    float p[6][4];
};

// Runs both steps under test in their required order: the matrices are combined first, then the
// planes are taken from the result. The projection is fixed at 45 degrees, 4:3, depth 0.01 to
// 1000, so only the modelview differs between callers.
Planes PlanesFor(const double modelview[16]) {
    double proj[16], clip[16];
    Perspective(45, 640.0 / 480.0, 0.01, 1000, proj);
    ComputeClipMatrix(modelview, proj, clip);
    Planes pl;
    ComputeFrustumPlanes(clip, pl.p);
    return pl;
}

}  // namespace

// A match has to be bounded by a space or an end of the list on both sides and agree in case. A
// null name or a null list counts as not found.
TEST(GLScreenMath, ExtensionNamesAreWholeTokens) {
    struct Case {
        const char* name;
        const char* list;
        bool found;
    } cases[] = {
        {"GL_EXT_texture_edge_clamp", "GL_ARB_a GL_EXT_texture_edge_clamp", true},
        {"GL_EXT_texture_edge_clamp", "GL_EXT_texture_edge_clamp ", true},
        {"GL_EXT_texture_edge_clamp", "GL_EXT_texture_edge_clampX", false},
        {"GL_EXT_texture_edge_clamp", "XGL_EXT_texture_edge_clamp GL_B", false},
        {"GL_EXT_texture_edge_clamp", "GL_EXT_texture_edge GL_B", false},
        {"GL_EXT_texture_edge_clamp", "gl_ext_texture_edge_clamp", false},
        {"GL_B", "GL_A GL_B GL_C", true},
        {"GL_A", "", false},
        {"GL_A", nullptr, false},
        {nullptr, "GL_A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, HasGLExtension(c.name, c.list)) << (c.name ? c.name : "null") << " in '"
                                                          << (c.list ? c.list : "null") << "'";
}

TEST(GLScreenMath, ErrorMessagesAndTheClosedScreen) {
    struct Case {
        unsigned code;
        const char* text;
    } cases[] = {
        {GL_NO_ERROR, ""},
        {GL_INVALID_ENUM, "OpenGL Error : Invalid Enum\n"},
        {GL_INVALID_VALUE, "OpenGL Error : Invalid Value\n"},
        {GL_INVALID_OPERATION, "OpenGL Error : Invalid Operation\n"},
        {GL_STACK_OVERFLOW, "OpenGL Error : Stack Overflow\n"},
        {GL_STACK_UNDERFLOW, "OpenGL Error : Stack UnderFlow\n"},
        {GL_OUT_OF_MEMORY, "OpenGL Error : Out of Memory\n"},
        {0x9999, "OpenGL Error : Unknown Error ?\n"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.text, GLErrorMessage(c.code));

    // The refusal below depends on no screen having been opened earlier in this process, so that
    // condition is asserted first.
    ASSERT_FALSE(g_Screen.initialised);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CheckGLError());
    EXPECT_EQ("OpenGL Error : Not Initialized !!!\n", testing::internal::GetCapturedStderr());
}

// At 5 units from the camera the volume reaches about 2.07 up and down (5 * tan 22.5 degrees) and
// 2.76 to each side, so a box at x = 100 is far outside while one from 0 to 100 straddles the
// right plane.
TEST(GLScreenMath, BoxesAgainstTheViewVolume) {
    double identity[16];
    Translation(0, 0, 0, identity);
    const Planes eye = PlanesFor(identity);
    struct Case {
        const char* what;
        Vector3f min, max;
        bool visible;
    } cases[] = {
        {"in front of the camera", {-0.5f, -0.5f, -5.5f}, {0.5f, 0.5f, -4.5f}, true},
        {"behind the near plane, inside the sides", {-0.001f, -0.001f, -0.009f}, {0.001f, 0.001f, -0.002f}, false},
        {"behind the camera", {-1, -1, 1}, {1, 1, 2}, false},
        {"beyond the far plane", {-1, -1, -2000}, {1, 1, -1500}, false},
        {"right of the view", {100, -1, -6}, {101, 1, -4}, false},
        {"left of the view", {-101, -1, -6}, {-100, 1, -4}, false},
        {"above the view", {-1, 100, -6}, {1, 101, -4}, false},
        {"below the view", {-1, -101, -6}, {1, -100, -4}, false},
        {"crossing the near plane", {-0.1f, -0.1f, -1}, {0.1f, 0.1f, 1}, true},
        {"holding the whole volume", {-5000, -5000, -5000}, {5000, 5000, 5000}, true},
        {"crossing the right plane", {0, -0.1f, -5}, {100, 0.1f, -4}, true},
    };
    // The box that holds the whole volume must count as visible although none of its corners lies
    // inside, so testing for a corner within the volume would not be enough.
    for (const Case& c : cases) EXPECT_EQ(c.visible, BoxInPlanes(eye.p, c.min, c.max)) << c.what;

    // The same boxes seen by a camera moved 5 back: the modelview takes part.
    double back[16];
    Translation(0, 0, -5, back);
    // The shift of -5 takes the first box to z = -5.5 to -4.5, in front of the camera, and the
    // second from 5.5 to 6 to 0.5 to 1, behind it.
    const Planes moved = PlanesFor(back);
    EXPECT_TRUE(BoxInPlanes(moved.p, Vector3f{-0.5f, -0.5f, -0.5f}, Vector3f{0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(BoxInPlanes(moved.p, Vector3f{-0.5f, -0.5f, 5.5f}, Vector3f{0.5f, 0.5f, 6}));
}

TEST(GLScreenMath, PlaneOrderAndTheZeroBoundary) {
    double identity[16];
    Translation(0, 0, 0, identity);
    const Planes eye = PlanesFor(identity);
    // right, left, bottom, top, far, near: a point just outside each one
    // gives a negative value for that plane alone.
    const Vector3f outside[6] = {{10, 0, -5}, {-10, 0, -5}, {0, -10, -5}, {0, 10, -5}, {0, 0, -1500}, {0, 0, -0.005f}};
    // Checking all 36 pairs pins the order of the planes as well as their signs: swapping two
    // planes would move a negative value off the diagonal.
    for (int p = 0; p < 6; p++)
        for (int q = 0; q < 6; q++) {
            const float* pl = eye.p[q];
            const float v = pl[0] * outside[p].x + pl[1] * outside[p].y + pl[2] * outside[p].z + pl[3];
            EXPECT_EQ(p == q, v < 0) << "point " << p << " plane " << q;
        }

    // A box whose corners all give exactly 0 for a plane is outside it.
    float planes[6][4] = {{1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    // Only the first plane, which evaluates to x, can reject here; the other five give 1 for any
    // point.
    EXPECT_FALSE(BoxInPlanes(planes, Vector3f{0, -1, -1}, Vector3f{0, 1, 1}));
    // A single side of the box at x = 0.001 is enough to keep it, as its corners there are
    // strictly positive.
    EXPECT_TRUE(BoxInPlanes(planes, Vector3f{0, -1, -1}, Vector3f{0.001f, 1, 1}));
}
