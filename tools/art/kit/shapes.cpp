/*
 * Supplies repeatable noise and the geometry builders for boxes, lathed surfaces, spheres, tubes
 * and wall pieces. The noise hashes integer lattice points and blends between them, so equal
 * coordinates and seeds give equal values without stored state. The builders append to the
 * caller's mesh: each notes the current vertex count as its base index, adds a regular grid or
 * list of vertices, then joins them with index arithmetic. Changing how many vertices a ring or
 * row holds therefore means changing the triangle loop that follows it.
 */
#include "shapes.h"

#include <cmath>
#include <map>

namespace art {

static const float kPi = float(M_PI);

// Mixes the bits, then keeps the low 24. A float holds 24 bits exactly, so the largest result
// stays just below 1 and does not round up to it. An input of 0 yields 0.
float Hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return float(x & 0xFFFFFF) / float(0x1000000);
}

static float Smooth(float t) { return t * t * (3 - 2 * t); }

// Negative lattice coordinates wrap modulo 2^32 in the cast, which is well defined, so the noise
// continues across the origin.
static float Lattice2(int x, int y, uint32_t seed) {
    return Hash01(uint32_t(x) * 73856093U ^ uint32_t(y) * 19349663U ^ seed * 83492791U);
}

float ValueNoise2Tiled(float x, float y, int period, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    int x0 = int(fx), y0 = int(fy);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    // The second modulo is for negative cells, where % gives a negative remainder: with period 4,
    // -1 becomes -1 + 4 = 3. Period 0 means no wrapping.
    auto wrap = [period](int v) { return period > 0 ? ((v % period) + period) % period : v; };
    // Only the corner indices wrap, while the blend weights come from the original position. With
    // period 4, cell 3 blends lattice column 3 with column 0, so the right edge meets the left
    // one.
    const int xa = wrap(x0), xb = wrap(x0 + 1), ya = wrap(y0), yb = wrap(y0 + 1);
    const float a = Lattice2(xa, ya, seed), b = Lattice2(xb, ya, seed);
    const float c = Lattice2(xa, yb, seed), d = Lattice2(xb, yb, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float ValueNoise2(float x, float y, uint32_t seed) { return ValueNoise2Tiled(x, y, 0, seed); }

// Sums octaves of halving strength and doubling frequency, then divides by the total strength to
// stay in 0..1; three octaves weigh 0.5 + 0.25 + 0.125 = 0.875. At least one octave is needed,
// otherwise the division is 0 / 0.
float Fbm2Tiled(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * ValueNoise2Tiled(x, y, period, seed + uint32_t(o) * 1013U);
        norm += amp;
        x *= 2;
        y *= 2;
        // Doubles together with the coordinates, so every octave still repeats over the caller's
        // original period: 4 units become 8 finer ones covering the same distance.
        if (period > 0) period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

float ValueNoise3(float x, float y, float z, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int x0 = int(fx), y0 = int(fy), z0 = int(fz);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy), tz = Smooth(z - fz);
    auto L = [seed](int i, int j, int k) {
        return Hash01(uint32_t(i) * 73856093U ^ uint32_t(j) * 19349663U ^ uint32_t(k) * 83492791U ^ seed * 2654435761U);
    };
    // c[j][k] is already blended along x, at y corner j and z corner k; the lines after the loop
    // blend along y and then z.
    float c[2][2];
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) {
            const float a = L(x0, y0 + j, z0 + k), b = L(x0 + 1, y0 + j, z0 + k);
            c[j][k] = a + (b - a) * tx;
        }
    const float e = c[0][0] + (c[1][0] - c[0][0]) * ty;
    const float f = c[0][1] + (c[1][1] - c[0][1]) * ty;
    return e + (f - e) * tz;
}

// ---------------------------------------------------------------------------

static std::vector<float> RoundedCoords(float h, float r, int zoneSegs, int midSegs) {
    std::vector<float> out;
    // The grid lines of one axis run from -h to h, dense in the rounded zones. Tangent spacing
    // makes equal angles once RoundedBox projects the points onto the arc; each face covers 45
    // degrees of an edge and its neighbour the rest. With h = 1, r = 0.2 and zoneSegs = 2 the
    // negative zone is -1, about -0.883, -0.8.
    const float flat = h - r;
    for (int j = zoneSegs; j >= 1; --j) out.push_back(-flat - r * std::tan(kPi / 4 * float(j) / float(zoneSegs)));
    out.push_back(-flat);
    // When r equals h there is no flat part, and both zones share the single middle value instead
    // of getting a duplicate column.
    if (flat > 1e-6f) {
        for (int j = 1; j < midSegs; ++j) out.push_back(-flat + 2 * flat * float(j) / float(midSegs));
        out.push_back(flat);
    }
    for (int j = 1; j <= zoneSegs; ++j) out.push_back(flat + r * std::tan(kPi / 4 * float(j) / float(zoneSegs)));
    // The outermost values must be exactly +-h so that faces meet on shared edges.
    out.front() = -h;
    out.back() = h;
    return out;
}

// Lays a grid over each face of the sharp box, then pulls every point onto the rounded surface.
// Faces keep separate vertices, even along common edges, because each has its own texture square.
void RoundedBox(ArtMesh& m, V3 centre, V3 half, float r, int zoneSegs, int midSegs) {
    const float h[3] = {half.x, half.y, half.z};
    std::vector<float> coords[3];
    for (int a = 0; a < 3; ++a) coords[a] = RoundedCoords(h[a], r, zoneSegs, midSegs);
    for (int n = 0; n < 3; ++n) {
        const int a = (n + 1) % 3, b = (n + 2) % 3;  // a x b = n
        for (int s = -1; s <= 1; s += 2) {
            const auto& ca = coords[a];
            const auto& cb = coords[b];
            const uint32_t base = uint32_t(m.pos.size());
            for (size_t j = 0; j < cb.size(); ++j)
                for (size_t i = 0; i < ca.size(); ++i) {
                    float q[3];
                    q[n] = float(s) * h[n];
                    q[a] = ca[i];
                    q[b] = cb[j];
                    float in[3], d[3];
                    for (int k = 0; k < 3; ++k) {
                        // Clamps to an inner box smaller by r, then steps out by r towards the
                        // original point. For half extents of 1 and r = 0.2, (1, 1, 0) clamps to
                        // (0.8, 0.8, 0) and ends near (0.941, 0.941, 0). On the flat part only the
                        // face axis differs, so the point stays where it was.
                        in[k] = std::fmax(-(h[k] - r), std::fmin(h[k] - r, q[k]));
                        d[k] = q[k] - in[k];
                    }
                    const V3 dir = Normalize({d[0], d[1], d[2]});
                    const V3 p = V3{in[0], in[1], in[2]} + dir * r + centre;
                    V2 t{(ca[i] + h[a]) / (2 * h[a]), (cb[j] + h[b]) / (2 * h[b])};
                    // Seen from outside, axis a runs the other way on the negative face; flipping
                    // u keeps the texture from appearing mirrored.
                    if (s < 0) t.u = 1 - t.u;
                    m.Add(p, t);
                }
            const uint32_t w = uint32_t(ca.size());
            for (uint32_t j = 0; j + 1 < cb.size(); ++j)
                for (uint32_t i = 0; i + 1 < w; ++i) {
                    // This order is counter-clockwise seen from +n, because a x b = n. The
                    // negative face is seen from the other side and needs it reversed.
                    const uint32_t v0 = base + j * w + i, v1 = v0 + 1, v2 = v0 + w + 1, v3 = v0 + w;
                    if (s > 0)
                        m.Quad(v0, v1, v2, v3);
                    else
                        m.Quad(v0, v3, v2, v1);
                }
        }
    }
}

void Lathe(ArtMesh& m, const std::vector<V2>& profile, int segments, const UvFn& uvOf) {
    const uint32_t base = uint32_t(m.pos.size());
    // One more vertex than segments, since the seam needs two texture coordinates at one position.
    const uint32_t ring = uint32_t(segments + 1);
    float total = 0;
    std::vector<float> along(profile.size(), 0);
    for (size_t k = 1; k < profile.size(); ++k) {
        // Measures the distance walked along the profile, so texture spacing follows the surface
        // length rather than the point count.
        total += std::hypot(profile[k].u - profile[k - 1].u, profile[k].v - profile[k - 1].v);
        along[k] = total;
    }
    for (size_t k = 0; k < profile.size(); ++k)
        for (int i = 0; i <= segments; ++i) {
            const float f = float(i) / float(segments);
            const float th = f * 2 * kPi;
            // i == segments repeats i == 0 exactly (texture seam, same position).
            const float c = i == segments ? 1.0f : std::cos(th), s = i == segments ? 0.0f : std::sin(th);
            const V3 p{profile[k].u * c, profile[k].v, profile[k].u * s};
            m.Add(p, uvOf(p, f, total > 0 ? along[k] / total : 0));
        }
    for (uint32_t k = 0; k + 1 < profile.size(); ++k)
        for (uint32_t i = 0; i < uint32_t(segments); ++i) {
            // a and b lie on the upper ring, d and c below them. The quad faces outwards only
            // because the profile runs downwards on the outer surface.
            const uint32_t a = base + k * ring + i, b = a + 1, c = b + ring, d = a + ring;
            // A radius of exactly 0 collapses a ring to one point, so one triangle of the quad has
            // no area and is left out; with both rings on the axis nothing remains. The test is
            // exact, so a nearly zero radius does not count as a pole.
            if (profile[k].u == 0 && profile[k + 1].u == 0) continue;
            if (profile[k].u == 0)
                m.Tri(a, c, d);
            else if (profile[k + 1].u == 0)
                m.Tri(a, b, c);
            else
                m.Quad(a, b, c, d);
        }
}

void IcoSphere(ArtMesh& m, V3 centre, int subdivisions, const std::function<float(V3)>& radiusOf,
               const UvFn& uvOf) {
    // The golden ratio places the twelve corners of a regular icosahedron, which are then pushed
    // onto the unit sphere.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<V3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (V3& p : v) p = Normalize(p);
    std::vector<std::array<uint32_t, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                             {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                             {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                             {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    // Every pass splits each face into four, so two passes turn 20 faces into 320 and 12 vertices
    // into 162.
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
        auto midpoint = [&](uint32_t a, uint32_t b) {
            // The key ignores the direction of the edge, so the two faces sharing it get the same
            // midpoint vertex and no crack can open between them.
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            v.push_back(Normalize((v[a] + v[b]) * 0.5f));
            return mid[key] = uint32_t(v.size() - 1);
        };
        std::vector<std::array<uint32_t, 3>> g;
        for (const auto& tri : f) {
            const uint32_t ab = midpoint(tri[0], tri[1]), bc = midpoint(tri[1], tri[2]), ca = midpoint(tri[2], tri[0]);
            g.push_back({tri[0], ab, ca});
            g.push_back({tri[1], bc, ab});
            g.push_back({tri[2], ca, bc});
            g.push_back({ab, bc, ca});
        }
        f.swap(g);
    }
    const uint32_t base = uint32_t(m.pos.size());
    for (const V3& d : v) {
        const V3 p = centre + d * radiusOf(d);
        // Longitude and latitude come from the unit direction, not from the displaced point. Here
        // +x gives 0.5 and +z 0.75, with the wrap from 1 to 0 at -x. The clamp below keeps
        // rounding from sending acos outside its domain.
        const float around = std::atan2(d.z, d.x) / (2 * kPi) + 0.5f;
        m.Add(p, uvOf(p, around, std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.y))) / kPi));
    }
    for (auto tri : f) {
        // Orient every face outwards (checked on the unit sphere, before lumps).
        const V3 n = Cross(v[tri[1]] - v[tri[0]], v[tri[2]] - v[tri[0]]);
        if (Dot(n, v[tri[0]] + v[tri[1]] + v[tri[2]]) < 0) std::swap(tri[1], tri[2]);
        m.Tri(base + tri[0], base + tri[1], base + tri[2]);
    }
}

// Needs at least two path points: directions come from neighbouring points and v is divided by the
// count less one.
void Tube(ArtMesh& m, const std::vector<V3>& path, float radius, int segments) {
    const uint32_t base = uint32_t(m.pos.size());
    const uint32_t ring = uint32_t(segments);
    V3 prevSide{0, 0, 1};
    for (size_t k = 0; k < path.size(); ++k) {
        // Each ring stands square to the segment leaving it; the last point has none and reuses
        // the segment that arrives.
        const V3 dir = Normalize(k + 1 < path.size() ? path[k + 1] - path[k] : path[k] - path[k - 1]);
        // The double cross product keeps the part of the previous side vector that is
        // perpendicular to dir, so successive rings stay aligned and the tube does not twist.
        V3 side = Normalize(Cross(dir, Cross(prevSide, dir)));
        // If dir is parallel to the previous side, the product is zero and Normalize leaves it so.
        // For a path starting along +z, the x axis then gives side = (0, 1, 0).
        if (Length(side) < 0.5f) side = Normalize(Cross(dir, {1, 0, 0}));
        prevSide = side;
        const V3 up = Cross(dir, side);
        for (int i = 0; i < segments; ++i) {
            const float a = 2 * kPi * float(i) / float(segments);
            m.Add(path[k] + (side * std::cos(a) + up * std::sin(a)) * radius,
                  {float(i) / float(segments), float(k) / float(path.size() - 1)});
        }
    }
    for (uint32_t k = 0; k + 1 < path.size(); ++k)
        for (uint32_t i = 0; i < ring; ++i) {
            const uint32_t a = base + k * ring + i, b = base + k * ring + (i + 1) % ring;
            // Ring k+1 lies further along dir and the ring turns from side to
            // up = dir x side, so (a, b, b', a') is counter-clockwise outside.
            m.Quad(a, b, b + ring, a + ring);
        }
    // Close both ends with fans.
    const V3 c0 = path.front(), c1 = path.back();
    const uint32_t i0 = m.Add(c0), i1 = m.Add(c1);
    const uint32_t last = base + uint32_t(path.size() - 1) * ring;
    for (uint32_t i = 0; i < ring; ++i) {
        // The start cap faces against dir, so its corners run opposite to those of the end cap.
        m.Tri(i0, base + (i + 1) % ring, base + i);
        m.Tri(i1, last + i, last + (i + 1) % ring);
    }
}

// ---------------------------------------------------------------------------

namespace {

struct OutlinePoint {
    float x, z;
    int borderSide;  // -1 when not on the cell border
};

// Outline of the wall's plan at inset `inset` from the full width: one closed
// loop, walked clockwise seen from above (+x towards +z). Its point count and
// order depend only on the joins, so every level of the wall has the same.
std::vector<OutlinePoint> WallOutline(unsigned joins, const WallShape& s, float inset) {
    static const float dir[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const float a = s.halfWidth - inset;
    std::vector<OutlinePoint> out;
    auto add = [&](float x, float z, int border) { out.push_back({x, z, border}); };
    // Each pass covers the quarter from direction q to the next one, and the joins at its two ends
    // select the shape. A quarter emits the point on its first axis when that side is unjoined and
    // leaves its end point to the next quarter, so the loop closes without duplicates. With no
    // joins this gives a circle of 4 * arcSegs points.
    for (int q = 0; q < 4; ++q) {
        const int q2 = (q + 1) % 4;
        const float* d1 = dir[q];
        const float* d2 = dir[q2];
        const bool j1 = joins & (1u << q), j2 = joins & (1u << q2);
        auto P = [&](float u1, float u2) {  // u1 along d1, u2 along d2
            return std::array<float, 2>{u1 * d1[0] + u2 * d2[0], u1 * d1[1] + u2 * d2[1]};
        };
        if (j1 && j2) {
            auto b = P(0.5f, a);
            add(b[0], b[1], q);
            // The inside corner is an arc bulging towards the wall's centre. Its own centre stays
            // fixed while R grows with the inset, keeping the levels parallel. For halfWidth 0.2,
            // fillet 0.1 and no inset it runs from (0.3, 0.2) to (0.2, 0.3). halfWidth + fillet
            // must not exceed 0.5, or the arc would pass the cell border.
            const float cc = s.halfWidth + s.fillet, R = s.fillet + inset;
            for (int k = 0; k <= s.arcSegs; ++k) {
                const float phi = kPi / 2 * float(k) / float(s.arcSegs);
                auto p = P(cc - R * std::sin(phi), cc - R * std::cos(phi));
                add(p[0], p[1], -1);
            }
            auto e = P(a, 0.5f);
            add(e[0], e[1], q2);
        } else if (j1) {
            auto b = P(0.5f, a);
            add(b[0], b[1], q);
            // Halfway point keeps the long straight run from making slivers in the top fan.
            auto m = P(0.25f, a);
            add(m[0], m[1], -1);
        } else if (j2) {
            auto st = P(a, 0);
            add(st[0], st[1], -1);
            auto m = P(a, 0.25f);
            add(m[0], m[1], -1);
            auto e = P(a, 0.5f);
            add(e[0], e[1], q2);
        } else {
            for (int k = 0; k < s.arcSegs; ++k) {
                const float phi = kPi / 2 * float(k) / float(s.arcSegs);
                auto p = P(a * std::cos(phi), a * std::sin(phi));
                add(p[0], p[1], -1);
            }
        }
    }
    return out;
}

}  // namespace

void WallPiece(ArtMesh& sides, ArtMesh& top, unsigned joins, const WallShape& s) {
    struct Level {
        float inset, y;
    };
    // Two levels bound the straight face; the loop adds a quarter circle that moves inwards as it
    // rises. With bevel 0.1, its 45 degree level is inset by about 0.029 and lies the same
    // distance below the top.
    std::vector<Level> levels = {{0, 0}, {0, s.height - s.bevel}};
    for (int k = 1; k <= s.bevelSegs; ++k) {
        const float th = kPi / 2 * float(k) / float(s.bevelSegs);
        levels.push_back({s.bevel * (1 - std::cos(th)), s.height - s.bevel + s.bevel * std::sin(th)});
    }
    // Replaces the computed last level with exact values, so the rim matches the height used for
    // the flat top.
    levels.back() = {s.bevel, s.height};

    std::vector<std::vector<OutlinePoint>> rings;
    for (const Level& l : levels) rings.push_back(WallOutline(joins, s, l.inset));
    const size_t n = rings[0].size();
    const uint32_t base = uint32_t(sides.pos.size());
    for (size_t l = 0; l < levels.size(); ++l)
        for (const OutlinePoint& p : rings[l])
            // u = x + z repeats with the cell (neighbours differ by whole cells).
            sides.Add({p.x, levels[l].y, p.z}, {p.x + p.z, 1.0f - levels[l].y / s.height});
    for (size_t l = 0; l + 1 < levels.size(); ++l)
        for (size_t i = 0; i < n; ++i) {
            const size_t i2 = (i + 1) % n;
            const OutlinePoint& p = rings[0][i];
            const OutlinePoint& q = rings[0][i2];
            // Two consecutive points on the same border span the open end of an arm, so no face is
            // built there. Ring 0 can answer for all levels because their points correspond one to
            // one.
            if (p.borderSide >= 0 && p.borderSide == q.borderSide) continue;  // open join
            const uint32_t a = base + uint32_t(l * n + i), b = base + uint32_t(l * n + i2);
            const uint32_t d = a + uint32_t(n), c = b + uint32_t(n);
            // The outline runs clockwise seen from above, so (a, d, c, b) faces
            // outwards. The diagonal always starts at the lower corner on the
            // cell border: both neighbours of a seam then average the same
            // triangles into their border normals and the join shades evenly.
            if (q.borderSide >= 0)
                sides.QuadAlt(a, d, c, b);
            else
                sides.Quad(a, d, c, b);
        }
    // The flat top is a fan with its own vertices in its own mesh. It works because every outline
    // point can be reached from the centre in a straight line inside the outline.
    const uint32_t tb = uint32_t(top.pos.size());
    const uint32_t centre = top.Add({0, s.height, 0}, {0.5f, 0.5f});
    for (const OutlinePoint& p : rings.back()) top.Add({p.x, s.height, p.z}, {p.x + 0.5f, p.z + 0.5f});
    // Unlike the side loop, this one skips no edge, so the top extends to the cell border at a
    // join. Taking b before a turns the clockwise outline into upward facing triangles.
    for (size_t i = 0; i < n; ++i) {
        const uint32_t a = tb + 1 + uint32_t(i), b = tb + 1 + uint32_t((i + 1) % n);
        top.Tri(centre, b, a);
    }
}

std::vector<V2> SphereProfile(float r, int stacks) {
    std::vector<V2> prof;
    for (int k = 0; k <= stacks; ++k) {
        const float th = kPi * float(k) / float(stacks);
        // The pole radius is written as 0 because r * sin(pi) in floats is not exactly zero, and
        // Lathe would then miss the pole. With r = 1 and four stacks, the points start (0, 1),
        // (0.707, 0.707), (1, 0).
        prof.push_back({k == 0 || k == stacks ? 0.0f : r * std::sin(th), r * std::cos(th)});
    }
    return prof;
}

}  // namespace art
