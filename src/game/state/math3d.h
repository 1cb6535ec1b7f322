// Small vector and quaternion helpers shared by the rules (object tumbling)
// and the graphics (matrices handed to glMultMatrixf).
#pragma once

struct Vector3f {
    float x = 0, y = 0, z = 0;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

// Rotation of three angles in degrees. The result is divided by its squared
// norm (which is 1 for these inputs), exactly as the tumbling data expects.
Quat QuatFromEuler(float ax, float ay, float az);

// Column-major 4x4 matrix of an orientation, for glMultMatrixf.
void QuatToMatrix(const Quat& q, float m[16]);

// Hamilton product a (x) b: the earlier orientation on the left.
Quat QuatMultiply(const Quat& a, const Quat& b);

inline Quat QuatIdentity() { return Quat{}; }
