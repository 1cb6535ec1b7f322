#include "textures.h"

#include <algorithm>
#include <cmath>

#include "kit/colour.h"
#include "kit/shapes.h"

namespace art {

namespace {

const float kPi = float(M_PI);

// Signed distance to a rounded rectangle of half size (hx, hy), corner radius r.
float RoundRectDist(float x, float y, float hx, float hy, float r) {
    const float qx = std::fabs(x) - (hx - r), qy = std::fabs(y) - (hy - r);
    const float ox = std::fmax(qx, 0.0f), oy = std::fmax(qy, 0.0f);
    return std::hypot(ox, oy) + std::fmin(std::fmax(qx, qy), 0.0f) - r;
}

// Pixel centre in -0.5..0.5 cell coordinates.
float Cell(int i, int n) { return (float(i) + 0.5f) / float(n) - 0.5f; }

// --- floor ----------------------------------------------------------------------

Image Floor(const Params& p) {
    const int n = 128;
    Image img(n, n, 3);
    const Rgb base = p.Colour("floor.stone"), grout = p.Colour("floor.grout");
    const uint32_t seed = uint32_t(p.Num("floor.seed"));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float fx = float(x) / n, fy = float(y) / n;
            const float grain = Fbm2Tiled(fx * 8, fy * 8, 8, 4, seed);
            const float speck = ValueNoise2Tiled(fx * 32, fy * 32, 32, seed + 7);
            Rgb c = Mul(base, 0.9f + 0.2f * grain + (speck > 0.8f ? -0.06f : 0.0f));
            // Bevel: the tile's edge catches the light on the upper left and
            // falls into shade on the lower right; the grout runs between.
            const float ex = Cell(x, n), ey = Cell(y, n);
            const float edge = 0.5f - std::fmax(std::fabs(ex), std::fabs(ey));
            if (edge < 0.045f) {
                const float lit = (ex + ey < 0) ? 1.08f : 0.86f;
                c = Mul(c, lit);
            }
            if (edge < 0.014f) c = Mix(grout, c, 0.25f * grain);
            img.Set(x, y, c.r, c.g, c.b);
        }
    return img;
}

Image Detail(const Params& p) {
    // Dark, nearly neutral grime with little alpha: it shows as faint
    // weathering, and the baked wall shadows scale it into soft shade.
    const int n = 256;
    Image img(n, n, 4);
    const Rgb tint = p.Colour("detail.tint");
    const float maxAlpha = p.Num("detail.max_alpha");
    const uint32_t seed = uint32_t(p.Num("detail.seed"));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float fx = float(x) / n, fy = float(y) / n;
            const float big = Fbm2Tiled(fx * 12, fy * 12, 12, 4, seed);
            const float fine = ValueNoise2Tiled(fx * 64, fy * 64, 64, seed + 3);
            const float a = maxAlpha * (SmoothStep(0.45f, 0.75f, big) * 0.8f + 0.2f * fine);
            const Rgb c = Mul(tint, 0.85f + 0.3f * fine);
            img.Set(x, y, c.r, c.g, c.b, a);
        }
    return img;
}

Image Border(const Params& p) {
    const int n = 128;
    Image img(n, n, 3);
    const Rgb stone = p.Colour("border.stone"), lip = p.Colour("border.lip"), joint = p.Colour("border.joint");
    const uint32_t seed = uint32_t(p.Num("border.seed"));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float fu = float(x) / n, fv = float(y) / n;
            const float grain = Fbm2Tiled(fu * 8, fv * 8, 8, 4, seed);
            Rgb c = Mul(stone, 0.85f + 0.25f * grain);
            // v = 0 is the board's top edge: a pale lip, then two courses of blocks.
            if (fv < 0.12f) c = Mul(lip, 0.95f + 0.1f * grain);
            const bool upper = fv < 0.56f;
            const float ju = upper ? 0.0f : 0.5f;
            const float du = std::fabs(fu - ju);
            const bool vJoint = (std::fmin(du, 1 - du) < 0.012f) && fv > 0.12f;
            const bool hJoint = std::fabs(fv - 0.12f) < 0.015f || std::fabs(fv - 0.56f) < 0.015f;
            if (vJoint || hJoint) c = joint;
            c = Mul(c, 1.0f - 0.35f * fv);  // darker towards the underside
            img.Set(x, y, c.r, c.g, c.b);
        }
    return img;
}

// --- marks on the floor ------------------------------------------------------------

Image StartMark(const Params& p) {
    const int n = 128;
    Image img(n, n, 4);
    const Rgb pad = p.Colour("start.pad"), light = p.Colour("start.check_light"), dark = p.Colour("start.check_dark");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float cx = Cell(x, n), cy = Cell(y, n);
            const float r = std::hypot(cx, cy);
            const float aa = 1.0f / n;
            Rgb c = pad;
            float a = 1.0f - SmoothStep(0.44f - aa, 0.44f + aa, r);
            if (r > 0.33f) {
                // Chequered ring, sixteen squares round.
                const float ang = std::atan2(cy, cx) / (2 * kPi) + 0.5f;
                const int k = int(ang * 16) + (r > 0.385f ? 1 : 0);
                c = (k % 2) ? light : dark;
            } else {
                c = Mul(pad, 0.9f + 0.25f * (1 - r / 0.33f));
                // A pale disc in the middle marks the very cell.
                if (r < 0.12f) c = Mix(c, light, 0.6f);
            }
            img.Set(x, y, c.r, c.g, c.b, a * 0.95f);
        }
    return img;
}

Image ArrivalMark(const Params& p) {
    const int n = 128;
    Image img(n, n, 4);
    const Rgb pit = p.Colour("hole.pit"), rim = p.Colour("hole.rim"), glow = p.Colour("hole.glow");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float cx = Cell(x, n), cy = Cell(y, n);
            const float d = RoundRectDist(cx, cy, 0.45f, 0.45f, 0.16f);
            const float aa = 1.0f / n;
            float a = 1.0f - SmoothStep(-aa, aa, d);
            Rgb c;
            if (d > -0.06f) {
                // Golden rim, lit on its upper-left half.
                const float shade = (cx + cy < 0) ? 1.1f : 0.85f;
                c = Mul(rim, shade);
            } else {
                // The pit gets deeper towards the middle, with a faint glow at the bottom.
                const float depth = SmoothStep(-0.06f, -0.3f, d);
                c = Mix(Mul(pit, 1.6f), pit, depth);
                c = Mix(c, glow, 0.25f * SmoothStep(-0.3f, -0.42f, d));
            }
            img.Set(x, y, c.r, c.g, c.b, a);
        }
    return img;
}

// Soft dark blob for the flat shadows under moving things.
Image Blob(const Params& p, float hx, float hy, float r, int n) {
    Image img(n, n, 4);
    const Rgb c = p.Colour("shadow.blob");
    const float strength = p.Num("shadow.blob_alpha"), soft = p.Num("shadow.softness");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = RoundRectDist(Cell(x, n), Cell(y, n), hx, hy, r);
            const float a = strength * (1.0f - SmoothStep(-soft, soft * 0.5f, d));
            img.Set(x, y, c.r, c.g, c.b, a);
        }
    return img;
}

// Tyre tracks. Texture u runs along x and v along z of the cell; with angle 0
// the straight trace runs along v (a car moving north or south), the turning
// trace bends from the cell's +x side to its +z side round the corner u = v = 1.
float TreadAlpha(const Params& p, float across, float along) {
    const float half = p.Num("trace.half_width");
    if (std::fabs(across) > half) return 0.0f;
    const float edge = 1.0f - SmoothStep(half * 0.6f, half, std::fabs(across));
    // Chevrons of the tread.
    const float phase = along * p.Num("trace.tread_repeat") + std::fabs(across) * 6.0f;
    const float tread = 0.65f + 0.35f * (phase - std::floor(phase) < 0.5f ? 1.0f : 0.0f);
    return p.Num("trace.alpha") * edge * tread;
}

Image Trace(const Params& p, bool turning) {
    const int n = 64;
    Image img(n, n, 4);
    const Rgb c = p.Colour("trace.colour");
    const float off = p.Num("trace.offset");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = (float(x) + 0.5f) / n, v = (float(y) + 0.5f) / n;
            float a = 0;
            if (!turning) {
                a = std::fmax(TreadAlpha(p, u - (0.5f - off), v), TreadAlpha(p, u - (0.5f + off), v));
            } else {
                const float rad = std::hypot(1 - u, 1 - v);
                const float along = std::atan2(1 - v, 1 - u) * 0.5f / kPi * 4.0f;  // 0..1 over the quarter
                a = std::fmax(TreadAlpha(p, rad - (0.5f - off), along), TreadAlpha(p, rad - (0.5f + off), along));
            }
            img.Set(x, y, c.r, c.g, c.b, a);
        }
    return img;
}

// --- textures named by the models -------------------------------------------------

Image WallStone(const Params& p) {
    const int n = 128;
    Image img(n, n, 3);
    const Rgb stone = p.Colour("wall.stone"), mortar = p.Colour("wall.mortar");
    const uint32_t seed = uint32_t(p.Num("wall.seed"));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float fu = float(x) / n, fv = float(y) / n;
            // Two courses over the wall's height (v = 0 at the top), each
            // block one cell long, the courses staggered by half a block.
            const bool upper = fv < 0.5f;
            const float ju = upper ? 0.25f : 0.75f;
            const float block = std::floor(fu - ju + 1.0f);
            const float grain = Fbm2Tiled(fu * 8, fv * 8, 8, 4, seed);
            const float tone = 0.9f + 0.12f * Hash01(seed + uint32_t(block) + (upper ? 17u : 0u));
            Rgb c = Mul(stone, tone * (0.88f + 0.24f * grain));
            const float du = std::fabs(fu - ju);
            const bool vJoint = std::fmin(du, 1 - du) < 0.01f;
            const bool hJoint = std::fabs(fv - 0.5f) < 0.018f || fv > 0.985f;
            if (vJoint || hJoint) c = mortar;
            img.Set(x, y, c.r, c.g, c.b);
        }
    return img;
}

Image Crate(const Params& p) {
    // Same picture on every face and symmetric under quarter turns, so the
    // tumbling object always shows the same face pattern.
    const int n = 128;
    Image img(n, n, 3);
    const Rgb body = p.Colour("objet.face"), frame = p.Colour("objet.frame"), star = p.Colour("objet.star");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float cx = Cell(x, n), cy = Cell(y, n);
            const float ring = std::fmax(std::fabs(cx), std::fabs(cy));
            Rgb c = Mul(body, 1.0f - 0.35f * ring);
            if (ring > 0.36f) c = frame;
            // Four-pointed star: |x|^0.5 + |y|^0.5 < k.
            const float s = std::sqrt(std::fabs(cx)) + std::sqrt(std::fabs(cy));
            if (s < 0.52f) c = Mix(star, body, SmoothStep(0.3f, 0.52f, s) * 0.3f);
            img.Set(x, y, c.r, c.g, c.b);
        }
    return img;
}

Image WheelFace(const Params& p) {
    const int n = 128;
    Image img(n, n, 3);
    const Rgb tyre = p.Colour("car.tyre"), hub = p.Colour("car.hub");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float cx = Cell(x, n), cy = Cell(y, n);
            const float r = std::hypot(cx, cy) / 0.49f;
            const float ang = std::atan2(cy, cx);
            Rgb c = tyre;
            if (r < 0.62f) {
                c = hub;
                // Five spokes between dark windows: the spin shows.
                const float spoke = std::cos(ang * 5.0f);
                if (r > 0.22f && r < 0.52f && spoke < 0.2f) c = Mul(hub, 0.35f);
                if (r < 0.12f) c = Mul(hub, 1.2f);
            } else if (r < 0.68f) {
                c = Mul(hub, 0.6f);
            } else if (r < 0.97f) {
                // Tread blocks on the sidewall.
                const float k = std::cos(ang * 24.0f);
                c = Mul(tyre, k > 0.6f ? 1.6f : 1.0f);
            }
            img.Set(x, y, c.r, c.g, c.b);
        }
    return img;
}

// Sphere map: the disc of the image holds every direction the surface can
// face, the top of the disc facing up (the sky), the bottom facing the floor.
Image SphereMap(Rgb sky, Rgb ground, Rgb glint, float glintSize) {
    const int n = 128;
    Image img(n, n, 3);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float s = 2 * Cell(x, n), t = -2 * Cell(y, n);
            const float rr = std::fmin(1.0f, s * s + t * t);
            const float up = t;  // the facing direction's vertical part
            Rgb c = Mix(ground, sky, SmoothStep(-0.35f, 0.45f, up));
            c = Mix(c, Mul(ground, 0.5f), SmoothStep(0.7f, 1.0f, rr));  // dark rim (grazing)
            const float g = std::hypot(s + 0.35f, t - 0.4f);
            c = Mix(c, glint, 1.0f - SmoothStep(glintSize * 0.4f, glintSize, g));
            img.Set(x, y, c.r, c.g, c.b);
        }
    return img;
}

Image Flat(Rgb c, int n) {
    Image img(n, n, 3);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) img.Set(x, y, c.r, c.g, c.b);
    return img;
}

Image Fire(const Params& p) {
    // v = 0 is the hot core, v = 1 the cooling edge (added on black, so dark
    // red fades out by itself).
    const int n = 64;
    Image img(n, n, 3);
    const Rgb hot = p.Colour("explosion.hot"), mid = p.Colour("explosion.mid"), cool = p.Colour("explosion.cool");
    const uint32_t seed = uint32_t(p.Num("explosion.seed"));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float fu = float(x) / n, fv = float(y) / n;
            const float flick = Fbm2Tiled(fu * 4, fv * 4, 4, 3, seed);
            const float t = Clamp01(fv + (flick - 0.5f) * 0.35f);
            const Rgb c = t < 0.5f ? Mix(hot, mid, t * 2) : Mix(mid, cool, (t - 0.5f) * 2);
            img.Set(x, y, c.r, c.g, c.b);
        }
    return img;
}

Image Sky(const Params& p, int w = 512, int h = 256) {
    Image img(w, h, 3);
    const Rgb zenith = p.Colour("sky.zenith"), horizon = p.Colour("sky.horizon"), cloud = p.Colour("sky.cloud");
    const Rgb seaLight = p.Colour("sky.sea_light"), seaShade = p.Colour("sky.sea_shade"), deep = p.Colour("sky.deep");
    const uint32_t seed = uint32_t(p.Num("sky.seed"));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Same direction as the sphere's vertex of these coordinates.
            const float around = (float(x) + 0.5f) / w * 2 * kPi;
            const float polar = (float(y) + 0.5f) / h * kPi;
            const V3 d{std::sin(polar) * std::cos(around), std::cos(polar), std::sin(polar) * std::sin(around)};
            auto fbm3 = [&](V3 q, int oct, uint32_t s) {
                float sum = 0, amp = 0.5f, norm = 0;
                for (int o = 0; o < oct; ++o) {
                    sum += amp * ValueNoise3(q.x, q.y, q.z, s + uint32_t(o) * 31u);
                    norm += amp;
                    q = q * 2.03f;
                    amp *= 0.5f;
                }
                return sum / norm;
            };
            Rgb c;
            if (d.y >= 0) {
                c = Mix(horizon, zenith, std::pow(d.y, 0.6f));
                // Thin streaks of cloud, thicker near the horizon.
                const float n = fbm3(V3{d.x * 3, d.y * 9, d.z * 3}, 5, seed);
                const float amount = SmoothStep(0.55f, 0.75f, n) * (1.0f - SmoothStep(0.1f, 0.7f, d.y)) * 0.8f;
                c = Mix(c, cloud, amount);
            } else {
                // The sea of clouds below the board, lit from above, a few
                // gaps showing the deep air under it.
                const float n = fbm3(d * 3.5f, 6, seed + 101);
                const float top = SmoothStep(0.38f, 0.62f, n);
                c = Mix(seaShade, seaLight, top);
                c = Mix(deep, c, SmoothStep(0.28f, 0.4f, n));
                c = Mix(horizon, c, SmoothStep(0.0f, 0.25f, -d.y));  // haze at the horizon
            }
            img.Set(x, y, c.r, c.g, c.b);
        }
    return img;
}

}  // namespace

Image WheelTexture(const Params& p) { return WheelFace(p); }
Image GlassTexture(const Params& p) {
    return SphereMap(p.Colour("car.glass_sky"), p.Colour("car.glass_ground"), p.Colour("car.glass_glint"), 0.35f);
}
Image HeadlightTexture(const Params& p) { return Flat(p.Colour("car.headlight"), 16); }
Image SkyTexture(const Params& p, int width, int height) { return Sky(p, width, height); }
Image ShadowBlob(const Params& p, float hx, float hy, float r, int n) { return Blob(p, hx, hy, r, n); }

std::vector<NamedImage> BuildTextures(const Params& p) {
    std::vector<NamedImage> out;
    out.push_back({"bordure.png", Border(p)});
    out.push_back({"start.png", StartMark(p)});
    out.push_back({"arrive.png", ArrivalMark(p)});
    const float objHalf = p.Num("objet.half") + 0.04f;
    out.push_back({"shadow.png", Blob(p, objHalf, objHalf, 0.2f, 64)});
    out.push_back({"shadowbomb.png", Blob(p, 0.3f, 0.3f, 0.3f, 64)});
    const V3 body = p.Vec("car.body_half");
    out.push_back({"shadowcar.png", Blob(p, body.x + 0.05f, p.Num("car.wheel_z") + 0.06f, 0.12f, 64)});
    out.push_back({"detail.png", Detail(p)});
    out.push_back({"trace1.png", Trace(p, false)});
    out.push_back({"trace2.png", Trace(p, true)});
    out.push_back({"sol.png", Floor(p)});
    out.push_back({"pierre.png", WallStone(p)});
    out.push_back({"caisse.png", Crate(p)});
    out.push_back({"roue.png", WheelFace(p)});
    out.push_back({"envbulle.png", SphereMap(p.Colour("car.glass_sky"), p.Colour("car.glass_ground"),
                                             p.Colour("car.glass_glint"), 0.35f)});
    out.push_back({"envbombe.png", SphereMap(p.Colour("bomb.shine_sky"), p.Colour("bomb.shine_ground"),
                                             p.Colour("bomb.shine_glint"), 0.22f)});
    out.push_back({"phare.png", Flat(p.Colour("car.headlight"), 16)});
    out.push_back({"explosion.png", Fire(p)});
    out.push_back({"ciel.png", Sky(p)});
    return out;
}

}  // namespace art
