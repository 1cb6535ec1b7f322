// Colour arithmetic the texture and model generators share.
#pragma once

#include <cmath>

#include "kit/mesh.h"

namespace art {

inline float Clamp01(float v) { return std::fmax(0.0f, std::fmin(1.0f, v)); }
// Hermite step from 0 at a to 1 at b.
inline float SmoothStep(float a, float b, float x) {
    const float t = Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
inline Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Rgb Mul(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }

}  // namespace art
