// zorvath-icongen PARAMS OUT.png: the four 48 x 48 icons of the head-up
// display in one 192 x 48 RGBA row, in the order the icon font reads them:
// the carried bomb (' '), the area ('!'), the level ('"') and the moves ('#').
// Colours come from the theme's art parameters, so the icons show the same
// brass bomb, limestone flags, gold-rimmed pit and red racer the player sees
// on the board. The HUD tints the glyphs with white, so the colours stand as
// drawn; alpha is the coverage.
#include <cmath>
#include <cstdio>
#include <functional>

#include "kit/params.h"
#include "kit/png_write.h"

namespace {

using art::Rgb;

constexpr int kCell = 48;
constexpr int kIcons = 4;
constexpr int kSamples = 4;  // per axis: 16 coverage samples a pixel

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// Straight-alpha float canvas, composited with "over".
struct Canvas {
    int width, height;
    std::vector<Rgba> px;
    Canvas(int w, int h) : width(w), height(h), px(size_t(w) * h) {}

    // sdf(x, y) < 0 inside, in pixels; colour(x, y) the paint there. Coverage
    // comes from kSamples x kSamples samples in the pixel.
    void Fill(int cell, const std::function<float(float, float)>& sdf,
              const std::function<Rgb(float, float)>& colour, float opacity = 1.0f) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < kCell; ++x) {
                int inside = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const float fx = x + (sx + 0.5f) / kSamples, fy = y + (sy + 0.5f) / kSamples;
                        inside += sdf(fx, fy) < 0;
                    }
                if (!inside) continue;
                const float a = opacity * float(inside) / (kSamples * kSamples);
                const Rgb c = colour(x + 0.5f, y + 0.5f);
                Rgba& d = px[size_t(y) * width + cell * kCell + x];
                const float outA = a + d.a * (1 - a);
                if (outA <= 0) continue;
                d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
                d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
                d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
                d.a = outA;
            }
    }
};

float Clamp01(float v) { return std::fmax(0.0f, std::fmin(1.0f, v)); }
Rgb Mul(Rgb c, float s) { return {Clamp01(c.r * s), Clamp01(c.g * s), Clamp01(c.b * s)}; }
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
std::function<Rgb(float, float)> Solid(Rgb c) {
    return [c](float, float) { return c; };
}

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
float RoundRect(float x, float y, float cx, float cy, float hx, float hy, float r) {
    const float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
    return std::hypot(std::fmax(qx, 0.0f), std::fmax(qy, 0.0f)) + std::fmin(std::fmax(qx, qy), 0.0f) - r;
}
// Distance to the segment (ax, ay)-(bx, by) minus half its width.
float Segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    const float dx = bx - ax, dy = by - ay;
    float t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
    t = Clamp01(t);
    return std::hypot(x - ax - t * dx, y - ay - t * dy) - halfWidth;
}

// A soft dark rim round every icon keeps it readable on the bright evening
// sky as on the dark pits of the board.
const Rgb kInk{0.06f, 0.05f, 0.08f};
constexpr float kRim = 1.6f;

// Shading of a ball lit from the upper left, like the board's low sun.
Rgb Ball(Rgb base, float x, float y, float cx, float cy, float r) {
    const float nx = (x - cx) / r, ny = (y - cy) / r;
    const float lit = Clamp01(0.55f - 0.6f * (nx + ny) * 0.7f);
    Rgb c = Mul(base, 0.55f + 0.75f * lit);
    const float glint = std::hypot(nx + 0.42f, ny + 0.42f);
    if (glint < 0.28f) c = Mix(c, Rgb{1, 1, 1}, 0.8f * (1 - glint / 0.28f));
    return c;
}

void DrawBomb(Canvas& cv, const art::Params& p) {
    const Rgb brass = p.Colour("bomb.brass"), fuse = p.Colour("bomb.fuse");
    const float cx = 21, cy = 28, r = 15;
    auto body = [=](float x, float y) { return Circle(x, y, cx, cy, r); };
    auto cap = [=](float x, float y) { return RoundRect(x, y, 32, 15, 4.5f, 3.5f, 1.5f); };
    auto cord = [=](float x, float y) {
        return std::fmin(Segment(x, y, 33, 13, 37, 8, 1.3f), Segment(x, y, 37, 8, 41, 8, 1.3f));
    };
    cv.Fill(0, [=](float x, float y) { return std::fmin(std::fmin(body(x, y), cap(x, y)), cord(x, y)) - kRim; },
            Solid(kInk), 0.85f);
    cv.Fill(0, body, [=](float x, float y) { return Ball(brass, x, y, cx, cy, r); });
    cv.Fill(0, cap, Solid(Mul(brass, 0.7f)));
    cv.Fill(0, cord, Solid(fuse));
    // The spark: a white-hot core in a yellow burst of four rays.
    auto rays = [](float x, float y) {
        return std::fmin(Segment(x, y, 37, 8, 47, 8, 1.0f), Segment(x, y, 42, 3, 42, 13, 1.0f));
    };
    cv.Fill(0, rays, Solid(Rgb{1.0f, 0.85f, 0.25f}));
    cv.Fill(0, [](float x, float y) { return Circle(x, y, 42, 8, 3.2f); }, Solid(Rgb{1.0f, 0.95f, 0.6f}));
    cv.Fill(0, [](float x, float y) { return Circle(x, y, 42, 8, 1.6f); }, Solid(Rgb{1, 1, 1}));
}

// The area: a terrace of limestone flags in its weathered stone edge, with a
// sandstone wall along the back.
void DrawArea(Canvas& cv, const art::Params& p) {
    const Rgb stone = p.Colour("floor.stone"), grout = p.Colour("floor.grout");
    const Rgb edge = p.Colour("border.stone"), wallTop = p.Colour("wall.top"), wall = p.Colour("wall.stone");
    auto slab = [](float x, float y) { return RoundRect(x, y, 24, 26, 19, 17, 4); };
    cv.Fill(1, [=](float x, float y) { return slab(x, y) - kRim; }, Solid(kInk), 0.85f);
    cv.Fill(1, slab, Solid(edge));
    auto inner = [](float x, float y) { return RoundRect(x, y, 24, 27, 15.5f, 13.5f, 2); };
    cv.Fill(1, inner, [=](float x, float y) {
        // Three by three flags; the grout lines fall between them.
        const float u = (x - 8.5f) / 31.0f * 3, v = (y - 13.5f) / 27.0f * 3;
        const float fu = u - std::floor(u), fv = v - std::floor(v);
        if (fu < 0.07f || fu > 0.93f || fv < 0.08f || fv > 0.92f) return grout;
        const float lit = (fu + fv < 0.5f) ? 1.1f : (fu + fv > 1.6f ? 0.88f : 1.0f);
        return Mul(stone, lit);
    });
    auto wallBand = [](float x, float y) { return RoundRect(x, y, 24, 11, 17, 3.5f, 3.5f); };
    cv.Fill(1, [=](float x, float y) { return wallBand(x, y) - 1.0f; }, Solid(kInk), 0.7f);
    cv.Fill(1, wallBand, [=](float, float y) { return y < 10 ? wallTop : wall; });
}

// The level: a pit with its glowing ring in a gold rim.
void DrawLevel(Canvas& cv, const art::Params& p) {
    const Rgb pit = p.Colour("hole.pit"), rim = p.Colour("hole.rim"), glow = p.Colour("hole.glow");
    const float cx = 24, cy = 25;
    cv.Fill(2, [=](float x, float y) { return Circle(x, y, cx, cy, 19) - kRim; }, Solid(kInk), 0.85f);
    cv.Fill(2, [=](float x, float y) { return Circle(x, y, cx, cy, 19); },
            [=](float x, float y) { return Ball(rim, x, y, cx, cy, 19); });
    cv.Fill(2, [=](float x, float y) { return Circle(x, y, cx, cy, 13); },
            [=](float x, float y) {
                const float d = std::hypot(x - cx, y - cy) / 13;
                return Mix(pit, glow, Clamp01((d - 0.55f) / 0.45f) * 0.9f);
            });
    cv.Fill(2, [=](float x, float y) { return Circle(x, y, cx, cy, 7); }, Solid(pit));
}

// The moves: the red racer seen from above, nose up, leaving tyre tracks.
void DrawMoves(Canvas& cv, const art::Params& p) {
    const Rgb body = p.Colour("car.body"), stripe = p.Colour("car.stripe"), tyre = p.Colour("car.tyre");
    const Rgb glass = p.Colour("car.glass_sky"), track = p.Colour("trace.colour");
    for (float ty : {38.5f, 43.5f})
        for (float tx : {14.5f, 33.5f})
            cv.Fill(3, [=](float x, float y) { return RoundRect(x, y, tx, ty, 2.5f, 1.6f, 1.0f); },
                    Solid(Mul(track, 1.6f)), 0.8f);
    auto wheels = [](float x, float y) {
        float d = 1e9f;
        for (float wy : {12.0f, 29.0f})
            for (float wx : {14.5f, 33.5f}) d = std::fmin(d, RoundRect(x, y, wx, wy, 3.5f, 5.5f, 1.5f));
        return d;
    };
    auto shell = [](float x, float y) { return RoundRect(x, y, 24, 20, 9, 17, 6); };
    cv.Fill(3, [=](float x, float y) { return std::fmin(wheels(x, y), shell(x, y)) - kRim; }, Solid(kInk), 0.85f);
    cv.Fill(3, wheels, Solid(tyre));
    cv.Fill(3, shell, [=](float x, float) { return Mul(body, x < 24 ? 1.12f : 0.9f); });
    cv.Fill(3, [](float x, float y) { return RoundRect(x, y, 24, 20, 2.2f, 16, 1.5f); }, Solid(stripe));
    cv.Fill(3, [](float x, float y) { return RoundRect(x, y, 24, 21, 5.5f, 6.5f, 5); },
            [=](float x, float y) { return Ball(glass, x, y, 24, 21, 6.5f); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PARAMS OUT.png\n", argv[0]);
        return 2;
    }
    art::Params params;
    if (!params.Load(argv[1])) return 1;
    Canvas cv(kCell * kIcons, kCell);
    DrawBomb(cv, params);
    DrawArea(cv, params);
    DrawLevel(cv, params);
    DrawMoves(cv, params);
    if (!params.Ok()) {
        std::fprintf(stderr, "%s: missing or malformed key %s\n", argv[1], params.Missing().c_str());
        return 1;
    }
    art::Image img(cv.width, cv.height, 4);
    for (int y = 0; y < cv.height; ++y)
        for (int x = 0; x < cv.width; ++x) {
            const Rgba& c = cv.px[size_t(y) * cv.width + x];
            img.Set(x, y, c.r, c.g, c.b, c.a);
        }
    if (!art::WritePng(img, argv[2])) return 1;
    std::printf("icongen: %d icons of %d x %d -> %s\n", kIcons, kCell, kCell, argv[2]);
    return 0;
}
