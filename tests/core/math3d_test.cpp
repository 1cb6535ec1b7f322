#include <gtest/gtest.h>

#include <cmath>

#include "game/state/math3d.h"

TEST(Quaternions, EulerQuarterTurnsAndMatrix) {
    // 90 degrees about x: (sin 45, 0, 0, cos 45).
    Quat q = QuatFromEuler(90, 0, 0);
    EXPECT_NEAR(q.x, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(q.y, 0, 1e-6);
    EXPECT_NEAR(q.z, 0, 1e-6);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6);
    float m[16];
    QuatToMatrix(q, m);
    EXPECT_NEAR(m[5], 0, 1e-6);   // 1 - 2(x^2 + z^2)
    EXPECT_NEAR(m[6], -1, 1e-6);  // 2(yz - xw)
    EXPECT_NEAR(m[9], 1, 1e-6);   // 2(yz + xw)
    EXPECT_FLOAT_EQ(m[15], 1);

    // Two quarter turns compose to a half turn.
    Quat h = QuatMultiply(q, q);
    EXPECT_NEAR(std::fabs(h.x), 1, 1e-6);
    EXPECT_NEAR(h.w, 0, 1e-6);
    // Identity is neutral on both sides.
    Quat z = QuatFromEuler(10, 20, 30);
    Quat l = QuatMultiply(QuatIdentity(), z), r = QuatMultiply(z, QuatIdentity());
    EXPECT_NEAR(l.x, z.x, 1e-6); EXPECT_NEAR(r.y, z.y, 1e-6); EXPECT_NEAR(r.w, z.w, 1e-6);
}
