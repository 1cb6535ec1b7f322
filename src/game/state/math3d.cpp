/*
 * Builds orientations from angles, chains them and turns them into matrices for OpenGL.
 * QuatToMatrix expects unit length, which QuatFromEuler supplies and QuatMultiply keeps only up to
 * rounding, as it does not renormalise.
 */
#include "game/state/math3d.h"

#include <cmath>

Quat QuatFromEuler(float ax, float ay, float az) {
    // Converts degrees to half angles in radians: 90 becomes pi/4. The terms below equal the
    // QuatMultiply product z * y * x of the three single-axis turns.
    const double k = M_PI / 360.0;
    const double hx = ax * k, hy = ay * k, hz = az * k;
    const double sx = std::sin(hx), cx = std::cos(hx);
    const double sy = std::sin(hy), cy = std::cos(hy);
    const double sz = std::sin(hz), cz = std::cos(hz);
    double x = sx * cy * cz - cx * sy * sz;
    double y = cx * sy * cz + sx * cy * sz;
    double z = cx * cy * sz - sx * sy * cz;
    double w = cx * cy * cz + sx * sy * sz;
    const double n = x * x + y * y + z * z + w * w;
    Quat q;
    q.x = float(x / n);
    q.y = float(y / n);
    q.z = float(z / n);
    q.w = float(w / n);
    return q;
}

// Read by columns, this is the transpose of the usual rotation matrix, which is why the left
// factor of QuatMultiply acts first. A quarter turn about z gives m[1] = -1 and m[4] = 1, taking x
// to -y.
void QuatToMatrix(const Quat& q, float m[16]) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y - z * w);
    m[2] = 2 * (x * z + y * w);
    m[3] = 0;
    m[4] = 2 * (x * y + z * w);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z - x * w);
    m[7] = 0;
    m[8] = 2 * (x * z - y * w);
    m[9] = 2 * (y * z + x * w);
    m[10] = 1 - 2 * (x * x + y * y);
    m[11] = 0;
    m[12] = m[13] = m[14] = 0;
    m[15] = 1;
}

Quat QuatMultiply(const Quat& a, const Quat& b) {
    Quat r;
    r.x = a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y);
    r.y = a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z);
    r.z = a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x);
    r.w = a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z);
    return r;
}
