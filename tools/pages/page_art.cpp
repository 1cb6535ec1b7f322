// The pictures of the information pages, painted from shapes: a little
// top-down board (the car pushing an object towards a hole), an object fixed
// in a corner, a bomb and the keys. Every shape is sampled 4 x 4 per pixel.
#include "page_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace pageart {
namespace {

// Paints four small pictures in memory and returns them paired with file names. A shape is a
// predicate over pixel coordinates, with y running downwards; Canvas::Paint samples it and blends
// a colour into a float buffer. The object painters stack several such calls, and since there is
// no depth, whatever is painted later covers what came before. Each picture function fills its own
// canvas from the floor upwards and calls Finish last, which moves the buffer's colours into the
// image.
struct Rgb {
    float r, g, b;
};
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Shade(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

class Canvas {
public:
    // Painting touches only px_; img_ supplies the size until Finish fills it. The size_t cast
    // makes the pixel count a size_t product instead of an int one.
    Canvas(int w, int h, Rgb fill) : img_(w, h, 3), px_(size_t(w) * h, fill) {}

    // Paints the colour over every pixel where inside() holds, with the
    // coverage of 16 samples; colour may vary with the position.
    void Paint(const std::function<bool(float, float)>& inside, const std::function<Rgb(float, float)>& colour,
               float alpha = 1) {
        // Each call scans the whole canvas whatever the shape's size, so shapes may hang over the
        // edges and are simply cut off there.
        for (int y = 0; y < img_.height; ++y)
            for (int x = 0; x < img_.width; ++x) {
                int hits = 0;
                // Sample s sits in column s % 4 and row s / 4 of the pixel, at the middle of its
                // sixteenth: s = 6 gives the offsets 0.625 and 0.375.
                for (int s = 0; s < 16; ++s)
                    hits += inside(float(x) + (float(s % 4) + 0.5f) / 4, float(y) + (float(s / 4) + 0.5f) / 4);
                if (!hits) continue;
                Rgb& p = px_[size_t(y) * img_.width + x];
                // The colour is asked for once, at the pixel's centre, which on an edge pixel can
                // lie just outside the shape; colour functions must cope with that. With 8 hits
                // and alpha 0.5 the old colour moves a quarter of the way.
                p = Mix(p, colour(float(x) + 0.5f, float(y) + 0.5f), alpha * float(hits) / 16);
            }
    }
    void Paint(const std::function<bool(float, float)>& inside, Rgb c, float alpha = 1) {
        // The flat colour is wrapped as a function that ignores the position, so both overloads
        // share one sampling loop.
        Paint(inside, [c](float, float) { return c; }, alpha);
    }
    // Returns a reference into the canvas. The picture functions return an Image by value, so the
    // copy is made before their local canvas goes away.
    art::Image& Finish() {
        for (int y = 0; y < img_.height; ++y)
            for (int x = 0; x < img_.width; ++x) {
                const Rgb& p = px_[size_t(y) * img_.width + x];
                // Nothing limits the channels before this point: the car's red at its brightest is
                // 0.85 * 1.25, about 1.06.
                img_.Set(x, y, p.r, p.g, p.b);
            }
        return img_;
    }
    int W() const { return img_.width; }
    int H() const { return img_.height; }

private:
    art::Image img_;
    std::vector<Rgb> px_;
};

// The shape functions capture their arguments by value, so the predicate stays valid after the
// call returns.
auto RoundRect(float x0, float y0, float x1, float y1, float r) {
    return [=](float x, float y) {
        // Finds the nearest point of the rectangle shrunk by r; being within r of it rounds the
        // corners. Both sides must be at least 2 * r long, or clamp would get a lower bound above
        // its upper one.
        const float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= x0 && x <= x1 && y >= y0 && y <= y1;
    };
}
auto Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
auto Ring(float cx, float cy, float r0, float r1) {
    return [=](float x, float y) {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d >= r0 * r0 && d <= r1 * r1;
    };
}
auto Capsule(float ax, float ay, float bx, float by, float r) {
    return [=](float x, float y) {
        const float dx = bx - ax, dy = by - ay;
        // t is the nearest point along the segment, held to its ends, which gives round caps. For
        // (0,0) to (10,0) with r = 2, the point (12,1) gives t = 1.2, held to 1, and a squared
        // distance of 5, so it is outside. The ends must differ, as the squared length is the
        // divisor.
        const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        const float qx = ax + t * dx - x, qy = ay + t * dy - y;
        return qx * qx + qy * qy <= r * r;
    };
}
auto Triangle(float ax, float ay, float bx, float by, float cx, float cy) {
    return [=](float x, float y) {
        const float d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
        const float d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
        const float d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
        // Each d tells which side of one edge the point is on. Mixed signs mean outside, so the
        // corners may be given in either turning direction, and a point on an edge counts as
        // inside.
        const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        return !(neg && pos);
    };
}

const Rgb Floor{0.30f, 0.33f, 0.38f};
const Rgb Stone{0.62f, 0.58f, 0.50f};
const Rgb Wood{0.86f, 0.52f, 0.18f};
const Rgb CarRed{0.85f, 0.16f, 0.10f};
const Rgb Gold{1.0f, 0.82f, 0.25f};

// Floor cells of `cell` pixels with thin joints.
void FloorTiles(Canvas& c, float x0, float y0, int cols, int rows, float cell) {
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const float a = x0 + float(i) * cell, b = y0 + float(j) * cell;
            // Alternate cells are 6% darker, like a chessboard. The 1.5 pixel inset on each side
            // leaves joints 3 pixels wide where the canvas fill shows through.
            const float k = ((i + j) % 2) ? 0.94f : 1.0f;
            c.Paint(RoundRect(a + 1.5f, b + 1.5f, a + cell - 1.5f, b + cell - 1.5f, 3),
                    [=](float x, float y) { return Shade(Floor, k * (1.08f - 0.16f * (y - b) / cell)); });
        }
}

// A raised wall block with a lit top edge.
void WallBlock(Canvas& c, float x0, float y0, float x1, float y1) {
    // The shadow goes first, shifted by 2 and 5 pixels, so that the block hides all but its right
    // and lower rim.
    c.Paint(RoundRect(x0 + 2, y0 + 5, x1 + 2, y1 + 5, 5), Rgb{0.08f, 0.08f, 0.1f}, 0.5f);
    c.Paint(RoundRect(x0, y0, x1, y1, 5), [=](float x, float y) {
        const float t = (y - y0) / (y1 - y0);
        // The grain depends on canvas coordinates, not on the block's corner, so neighbouring
        // blocks don't repeat the same pattern. It changes the shade by at most 0.04.
        const float grain = 0.04f * std::sin(x * 0.9f) * std::sin(y * 1.3f);
        return Shade(Stone, 1.15f - 0.35f * t + grain);
    });
    c.Paint(RoundRect(x0 + 3, y0 + 2, x1 - 3, y0 + 6, 2), Rgb{0.85f, 0.82f, 0.74f}, 0.6f);
}

void Crate(Canvas& c, float cx, float cy, float s, float sunk = 0) {
    const float h = s / 2;
    // Only a crate standing on the floor, with sunk exactly 0, casts a shadow. Any other value
    // leaves it out and darkens the wood by that fraction.
    if (sunk == 0) c.Paint(RoundRect(cx - h + 4, cy - h + 6, cx + h + 4, cy + h + 6, 6), Rgb{0, 0, 0}, 0.45f);
    const Rgb wood = Shade(Wood, 1 - sunk);
    c.Paint(RoundRect(cx - h, cy - h, cx + h, cy + h, 6), [=](float x, float y) {
        const float t = (y - (cy - h)) / s;
        return Shade(wood, 1.12f - 0.3f * t + 0.05f * std::sin(y * 0.8f + std::sin(x * 0.15f) * 2));
    });
    const Rgb dark = Shade(wood, 0.55f);
    const float b = s * 0.13f;
    // Frame and cross braces.
    c.Paint([=](float x, float y) {
        // The frame is what remains of the rounded outline once a rectangle inset by 13% of the
        // side is taken away. Testing the outline again keeps the frame inside the crate's round
        // corners.
        const bool inner = x > cx - h + b && x < cx + h - b && y > cy - h + b && y < cy + h - b;
        return !inner && RoundRect(cx - h, cy - h, cx + h, cy + h, 6)(x, y);
    }, dark, 0.45f);
    c.Paint(Capsule(cx - h + b, cy - h + b, cx + h - b, cy + h - b, s * 0.06f), dark, 0.55f);
    c.Paint(Capsule(cx + h - b, cy - h + b, cx - h + b, cy + h - b, s * 0.06f), dark, 0.35f);
}

void Hole(Canvas& c, float cx, float cy, float r) {
    // The rim is a full disc 4 pixels larger; the dark disc painted next leaves just its edge
    // visible.
    c.Paint(Circle(cx, cy, r + 4), Rgb{0.55f, 0.52f, 0.48f});
    c.Paint(Circle(cx, cy, r), [=](float x, float y) {
        // Distance is measured from a point 0.35 r above the centre, so the upper part is darkest.
        // At the bottom edge d is 1.35 / 1.4, about 0.96, which gives nearly the full shade.
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy + r * 0.35f) * (y - cy + r * 0.35f)) / (r * 1.4f);
        return Shade(Rgb{0.10f, 0.10f, 0.14f}, 0.3f + 0.7f * std::min(1.0f, d));
    });
}

// The car from above, nose to the right.
void Car(Canvas& c, float cx, float cy, float s) {
    // These are half the length and half the width; s is the full length.
    const float l = s * 0.5f, w = s * 0.33f;
    c.Paint(RoundRect(cx - l + 4, cy - w + 6, cx + l + 4, cy + w + 6, s * 0.14f), Rgb{0, 0, 0}, 0.45f);
    // Bit 0 of i picks rear or front, bit 1 the side. The wheels come before the body, which
    // reaches 0.85 w and hides their inner part: for s = 100 a wheel spans 27 to 39 from the axis
    // and shows from about 28.
    for (int i = 0; i < 4; ++i) {
        const float wx = cx + (i % 2 ? 0.52f : -0.52f) * l, wy = cy + (i / 2 ? 1.0f : -1.0f) * w;
        c.Paint(RoundRect(wx - s * 0.12f, wy - s * 0.06f, wx + s * 0.12f, wy + s * 0.06f, s * 0.04f),
                Rgb{0.08f, 0.08f, 0.09f});
    }
    c.Paint(RoundRect(cx - l, cy - w * 0.85f, cx + l, cy + w * 0.85f, s * 0.14f), [=](float x, float y) {
        const float t = (y - (cy - w)) / (2 * w);
        return Shade(CarRed, 1.25f - 0.55f * std::fabs(t - 0.35f));
    });
    c.Paint(RoundRect(cx + l * 0.05f, cy - w * 0.6f, cx + l * 0.45f, cy + w * 0.6f, s * 0.06f),
            [=](float x, float y) { return Mix(Rgb{0.55f, 0.75f, 0.95f}, Rgb{0.15f, 0.25f, 0.4f}, (y - cy + w) / (2 * w)); });
    c.Paint(RoundRect(cx - l * 0.7f, cy - w * 0.55f, cx - l * 0.2f, cy + w * 0.55f, s * 0.05f),
            Rgb{0.2f, 0.25f, 0.35f}, 0.8f);
    c.Paint(Circle(cx + l * 0.92f, cy - w * 0.55f, s * 0.035f), Rgb{1, 0.95f, 0.7f});
    c.Paint(Circle(cx + l * 0.92f, cy + w * 0.55f, s * 0.035f), Rgb{1, 0.95f, 0.7f});
}

void Arrow(Canvas& c, float x0, float y, float x1, float r, Rgb colour) {
    // Points right only. The shaft stops 3 r before the tip while the head starts 4 r before it,
    // so the overlap hides the round cap.
    c.Paint(Capsule(x0, y, x1 - 3 * r, y, r), colour);
    c.Paint(Triangle(x1 - 4 * r, y - 2.6f * r, x1, y, x1 - 4 * r, y + 2.6f * r), colour);
}

art::Image PushPicture() {
    const float cell = 96;
    Canvas c(int(cell * 4), int(cell * 2), Floor);
    FloorTiles(c, 0, 0, 4, 2, cell);
    for (int i = 0; i < 4; ++i) WallBlock(c, float(i) * cell + 2, 2, float(i + 1) * cell - 2, cell * 0.42f);
    // The car, crate, dots, arrow and hole share this centre line, below the wall row that ends at
    // 0.42 of a cell.
    const float y = cell * 1.35f;
    Hole(c, cell * 3.5f, y, cell * 0.36f);
    Car(c, cell * 0.5f, y, cell * 0.9f);
    Crate(c, cell * 1.5f, y, cell * 0.72f);
    // The dots grow from half to full opacity towards the hole. The last is at 232.8 and the arrow
    // starts at 246.8, with its tip at 292.8, just short of the hole's rim at about 297.
    for (int k = 0; k < 3; ++k)
        c.Paint(Circle(cell * 2.05f + float(k) * 18, y, 4.5f), Gold, 0.5f + 0.25f * float(k));
    Arrow(c, cell * 2.05f + 50, y, cell * 3.05f, 5, Gold);
    return c.Finish();
}

art::Image CornerPicture() {
    const float cell = 80;
    Canvas c(int(cell * 2.4f), int(cell * 2.4f), Floor);
    // Three cells of 80 make 240 pixels on a canvas of 192, so the last row and column are cut
    // off.
    FloorTiles(c, 0, 0, 3, 3, cell);
    WallBlock(c, 2, 2, c.W() - 2.0f, cell * 0.55f);
    WallBlock(c, 2, 2, cell * 0.55f, c.H() - 2.0f);
    // Half a cell beyond the inner faces of both walls, which end at 0.55 of a cell; this puts the
    // centre at 84, 84.
    const float cx = cell * 0.55f + cell * 0.5f, cy = cell * 0.55f + cell * 0.5f;
    Hole(c, cx, cy, cell * 0.42f);
    Crate(c, cx, cy, cell * 0.74f, 0.25f);
    // A gold check: fixed for good.
    const float s = cell * 0.32f, bx = cx + cell * 0.55f, by = cy + cell * 0.55f;
    c.Paint(Circle(bx, by, s), Rgb{0.05f, 0.05f, 0.08f}, 0.55f);
    c.Paint(Ring(bx, by, s * 0.82f, s), Gold);
    // Both strokes of the check share the point at bx - 0.1 s, by + 0.35 s, where their round ends
    // merge into the bend.
    c.Paint(Capsule(bx - s * 0.45f, by, bx - s * 0.1f, by + s * 0.35f, s * 0.11f), Gold);
    c.Paint(Capsule(bx - s * 0.1f, by + s * 0.35f, bx + s * 0.48f, by - s * 0.35f, s * 0.11f), Gold);
    return c.Finish();
}

art::Image BombPicture() {
    Canvas c(192, 192, Floor);
    FloorTiles(c, 0, 0, 3, 3, 64);
    // Wall pieces flying off.
    const float pieces[5][3] = {{26, 34, 14}, {160, 30, 12}, {172, 140, 10}, {20, 152, 11}, {92, 14, 8}};
    for (const auto& p : pieces)
        c.Paint(Triangle(p[0] - p[2], p[1] + p[2] * 0.6f, p[0] + p[2], p[1] + p[2] * 0.3f, p[0] + p[2] * 0.2f,
                         p[1] - p[2]),
                Stone);
    const float cx = 90, cy = 110, r = 48;
    c.Paint(Circle(cx + 6, cy + 8, r), Rgb{0, 0, 0}, 0.45f);
    c.Paint(Circle(cx, cy, r), [=](float x, float y) {
        // The light spot lies up and to the left of the centre. The blend reaches its dark end
        // once d passes about 0.77, well before the far edge.
        const float d = std::sqrt((x - cx + r * 0.35f) * (x - cx + r * 0.35f) + (y - cy + r * 0.4f) * (y - cy + r * 0.4f)) / (1.6f * r);
        return Mix(Rgb{0.45f, 0.5f, 0.65f}, Rgb{0.04f, 0.04f, 0.07f}, std::min(1.0f, d * 1.3f));
    });
    c.Paint(Circle(cx - r * 0.38f, cy - r * 0.42f, r * 0.14f), Rgb{0.95f, 0.97f, 1}, 0.8f);
    c.Paint(RoundRect(cx + r * 0.35f, cy - r * 1.02f, cx + r * 0.75f, cy - r * 0.7f, 4), Rgb{0.35f, 0.36f, 0.4f});
    // Fuse and spark.
    for (int k = 0; k < 12; ++k) {
        const float t0 = float(k) / 12, t1 = float(k + 1) / 12;
        const auto fx = [&](float t) { return cx + r * 0.55f + t * 36; };
        const auto fy = [&](float t) { return cy - r * 0.95f - 24 * std::sin(t * 2.4f); };
        c.Paint(Capsule(fx(t0), fy(t0), fx(t1), fy(t1), 3.2f), Rgb{0.75f, 0.6f, 0.4f});
    }
    // This is the fuse curve at t = 1, written out again; a change to fx or fy must be made here
    // too, or the spark leaves the fuse's end.
    const float sx = cx + r * 0.55f + 36, sy = cy - r * 0.95f - 24 * std::sin(2.4f);
    for (int k = 0; k < 8; ++k) {
        // Rays stand 45 degrees apart; even ones, along the axes, are 24 long and the diagonal
        // ones 14.
        const float a = float(k) * 3.14159f / 4, len = k % 2 ? 14.0f : 24.0f;
        c.Paint(Capsule(sx, sy, sx + std::cos(a) * len, sy + std::sin(a) * len, 2.4f), Gold);
    }
    c.Paint(Circle(sx, sy, 8), Rgb{1, 1, 0.85f});
    return c.Finish();
}

// Key caps: the four arrows, the space bar (undo) and Return (bomb).
art::Image KeysPicture() {
    Canvas c(340, 210, Rgb{0.13f, 0.14f, 0.2f});
    const auto key = [&c](float x0, float y0, float x1, float y1) {
        c.Paint(RoundRect(x0 + 2, y0 + 5, x1 + 2, y1 + 5, 9), Rgb{0, 0, 0}, 0.6f);
        c.Paint(RoundRect(x0, y0, x1, y1, 9), Rgb{0.55f, 0.57f, 0.64f});
        // The face is inset 3 pixels at the top but 8 at the bottom, so more of the darker cap
        // shows below and the key looks raised.
        c.Paint(RoundRect(x0 + 4, y0 + 3, x1 - 4, y1 - 8, 7), [=](float, float y) {
            return Mix(Rgb{0.97f, 0.97f, 1.0f}, Rgb{0.78f, 0.8f, 0.86f}, (y - y0) / (y1 - y0));
        });
    };
    const Rgb ink{0.2f, 0.22f, 0.3f};
    const float k = 58, gap = 8, left = 12, top = 12;
    // Arrow cluster.
    const float ux = left + k + gap;
    key(ux, top, ux + k, top + k);
    // Left, down and right keys start at x = 12, 78 and 144; the up key shares the middle column
    // at 78.
    for (int i = 0; i < 3; ++i) key(left + float(i) * (k + gap), top + k + gap, left + float(i) * (k + gap) + k, top + 2 * k + gap);
    // The 3 pixels lift the glyph to the middle of the key's face, which lies 2.5 pixels above the
    // middle of the whole key.
    const float ax = ux + k / 2, ay = top + k / 2 - 3;
    c.Paint(Triangle(ax, ay - 13, ax + 12, ay + 9, ax - 12, ay + 9), ink);
    const float by = top + k + gap + k / 2 - 3;
    c.Paint(Triangle(left + k / 2 - 13, by, left + k / 2 + 9, by - 12, left + k / 2 + 9, by + 12), ink);
    c.Paint(Triangle(ax - 12, by - 9, ax + 12, by - 9, ax, by + 13), ink);
    const float rx = left + 2 * (k + gap) + k / 2;
    c.Paint(Triangle(rx + 13, by, rx - 9, by - 12, rx - 9, by + 12), ink);
    // Return, with a small bomb.
    const float rx0 = 232, ry0 = top, rx1 = 328, ry1 = top + 2 * k + gap;
    key(rx0, ry0, rx1, ry1);
    const float bx = (rx0 + rx1) / 2, bby = (ry0 + ry1) / 2;
    c.Paint(Circle(bx, bby + 4, 17), Rgb{0.12f, 0.12f, 0.16f});
    c.Paint(Circle(bx - 6, bby - 2, 4), Rgb{0.8f, 0.85f, 1}, 0.8f);
    c.Paint(Capsule(bx + 10, bby - 10, bx + 20, bby - 22, 2.5f), Rgb{0.7f, 0.55f, 0.35f});
    c.Paint(Circle(bx + 21, bby - 24, 5), Rgb{1, 0.75f, 0.2f});
    // The space bar, with a curved undo arrow.
    const float sy0 = top + 2 * k + 2 * gap + 6, sy1 = sy0 + k;
    key(left, sy0, 328, sy1);
    const float ucx = 170, ucy = sy0 + k / 2 + 2;
    // Dropping the upper left quarter leaves three quarters of a ring. The head painted next
    // starts at the open upper end, centred on the ring's middle radius of 14.
    c.Paint([=](float x, float y) { return Ring(ucx, ucy, 11, 17)(x, y) && !(x < ucx && y < ucy); }, ink);
    c.Paint(Triangle(ucx - 16, ucy - 14, ucx, ucy - 24, ucx, ucy - 4), ink);
    return c.Finish();
}

}  // namespace

std::vector<NamedPicture> BuildPagePictures() {
    // All four pictures are finished before the caller gets any. The names carry no directory; the
    // caller adds it.
    return {{"push.png", PushPicture()}, {"corner.png", CornerPicture()}, {"bomb.png", BombPicture()},
            {"keys.png", KeysPicture()}};
}

}  // namespace pageart
