/*
 * Composes a page script into a four-byte-per-pixel picture in memory. RenderPage allocates a
 * black page and hands the elements to DrawPageElement in script order, so later ones paint over,
 * or distort, what earlier ones left. Placed rectangles are cut to the page by Clip, and the soft
 * ones are weighted by EdgeFade. Ripples and emboss look at neighbouring pixels and therefore read
 * from a copy of the page. Text becomes a mask at twice the page scale, then is averaged down. The
 * painters write three colour bytes and leave the fourth at zero.
 */
#include "pages/page_render.h"

#include <SDL/SDL.h>
#include <SDL/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline uint8_t ClampByte(float v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : int(v))); }
// The % operator keeps the sign of its left side, so a negative offset needs the correction: -1 %
// 256 is -1 and becomes 255. n must not be 0.
inline int PositiveMod(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}

// Does no bounds check; callers clip their loops or ask OnPage first.
inline uint8_t* PixelAt(PageImage& page, int x, int y) {
    return page.pixels + (size_t(y) * page.width + x) * 4;
}
inline bool OnPage(const PageImage& page, int x, int y) {
    return x >= 0 && y >= 0 && x < page.width && y < page.height;
}

// The fade of panels, shadows and faded pictures: 1 in the interior, falling
// towards the rectangle's edges over `soft` pixels (the area a is a product
// of a column and a row term). With no softness there is no fade at all.
class EdgeFade {
public:
    EdgeFade(int w, int h, int soft) : w_(w), h_(h), soft_(soft), twoSS_(2.0f * float(soft) * float(soft)) {}
    // Must be called for each row before At, which multiplies its column term by the row term
    // stored here.
    void Row(int j) { row_ = soft_ > 0 ? Term(j, h_) : 0; }
    float At(int i) const {
        if (soft_ <= 0) return 1.0f;
        // With soft = 24 the terms are 48 in the interior, so 48 * 48 = 2304 gives (2304 - 1152) /
        // 1152 = 1. In an interior row, column 0 has the term 24 and gives 0, and column 12 has 36
        // and gives 0.5. Corners come out negative and are clamped to 0.
        return Clamp01((float(Term(i, w_)) * float(row_) - twoSS_) / twoSS_);
    }

private:
    // Length of the window of soft_ pixels either side of i after cutting it to the rectangle. It
    // reaches 2 * soft_ only if n is at least 2 * soft_ + 1, so smaller rectangles never get the
    // full weight.
    int Term(int i, int n) const { return std::min(i + soft_, n - 1) - std::max(i - soft_, 0); }
    int w_, h_, soft_;
    float twoSS_;
    int row_ = 0;
};

// The part of a w x h rectangle at (x0, y0) that lies on the page, in the
// rectangle's own columns and rows [i0, i1) x [j0, j1).
struct Clip {
    int i0, i1, j0, j1;
    // A rectangle 50 wide at x0 = -10 keeps columns 10 to 49; at x0 = 1270 on a page of 1280 it
    // keeps 0 to 9. Wholly off the page, the end is not above the start and the callers' loops do
    // nothing.
    Clip(const PageImage& page, int x0, int y0, int w, int h)
        : i0(std::max(0, -x0)), i1(std::min(w, page.width - x0)), j0(std::max(0, -y0)), j1(std::min(h, page.height - y0)) {}
};

// Float to int toward zero, held inside the int range (ripples of absurd
// amplitude must not overflow the conversion).
inline int Trunc(float v) {
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up here
    // instead of in the conversion.
    if (!(v > -1e9f)) return -1000000000;
    if (v > 1e9f) return 1000000000;
    return int(v);
}

// Filters out missing and empty pictures, so the painters can index the pixels and take remainders
// by width and height without checks of their own.
const PageBitmap* BitmapOf(const PageScript& s, const PageElement& e) {
    const PageBitmap* b = FindPageBitmap(s, e.name);
    return (b && b->pixels && b->width > 0 && b->height > 0) ? b : nullptr;
}

void DrawMosaic(PageImage& page, const PageBitmap& b, int ox, int oy) {
    for (int r = 0; r < page.height; ++r) {
        // The offset is added to the page position, so a positive one moves the picture up and
        // left: with ox = 10 and a width of 256, page column 250 shows picture column 260 - 256 =
        // 4.
        const uint8_t* row = b.pixels + size_t(PositiveMod(oy + r, b.height)) * b.width * 4;
        uint8_t* out = PixelAt(page, 0, r);
        for (int c = 0; c < page.width; ++c, out += 4) {
            const uint8_t* p = row + size_t(PositiveMod(ox + c, b.width)) * 4;
            out[0] = p[0], out[1] = p[1], out[2] = p[2];
        }
    }
}

// Bilinear stretch over the whole page. Samples beyond the picture (an
// offset, or the float steps running past the last column) take its edge.
void DrawStretched(PageImage& page, const PageBitmap& b, int ox, int oy) {
    const float stepY = float(b.height - 1) / float(page.height);
    // Dividing by the page width, not width - 1, keeps the last sample just short of the last
    // column: for 256 columns on a page of 1280 the step is about 0.199, and page column 1279
    // reads near 254.8, a blend of columns 254 and 255.
    const float stepX = float(b.width - 1) / float(page.width);
    const auto at = [&b](int x, int y) {
        return b.pixels + (size_t(Clamp(y, 0, b.height - 1)) * b.width + Clamp(x, 0, b.width - 1)) * 4;
    };
    float sy = 0;
    for (int r = 0; r < page.height; ++r, sy += stepY) {
        const int j = int(sy);
        const float fy = sy - float(j);
        float sx = 0;
        uint8_t* out = PixelAt(page, 0, r);
        for (int c = 0; c < page.width; ++c, sx += stepX, out += 4) {
            const int i = int(sx);
            const float fx = sx - float(i);
            const uint8_t* p00 = at(ox + i, oy + j);
            const uint8_t* p10 = at(ox + i + 1, oy + j);
            const uint8_t* p01 = at(ox + i, oy + j + 1);
            const uint8_t* p11 = at(ox + i + 1, oy + j + 1);
            for (int k = 0; k < 3; ++k) {
                const int top = int(fx * float(p10[k] - p00[k]) + float(p00[k]));
                const int bottom = int(fx * float(p11[k] - p01[k]) + float(p01[k]));
                out[k] = uint8_t(int(fy * float(bottom - top) + float(top)));
            }
        }
    }
}

void DrawBitmap(PageImage& page, const PageBitmap& b, int x, int y) {
    // Goes down before the picture, which then covers the part of the shadow beneath it. The
    // stored offset counts in steps of three pixels.
    if (b.shadow) SoftRectShadow(page, x + 3 * b.shadowDx, y + 3 * b.shadowDy, b.width, b.height, 6);
    const Clip clip(page, x, y, b.width, b.height);
    for (int j = clip.j0; j < clip.j1; ++j)
        for (int i = clip.i0; i < clip.i1; ++i) {
            const uint8_t* p = b.pixels + (size_t(j) * b.width + i) * 4;
            uint8_t* out = PixelAt(page, x + i, y + j);
            out[0] = p[0], out[1] = p[1], out[2] = p[2];
        }
    if (b.outline != 1) return;
    const auto white = [&page](int px, int py) {
        if (!OnPage(page, px, py)) return;
        uint8_t* out = PixelAt(page, px, py);
        out[0] = out[1] = out[2] = 255;
    };
    // The frame lies one pixel outside the picture and the horizontal runs include its corners. It
    // is not covered by the clip above, so each point is tested against the page.
    for (int c = x - 1; c <= x + b.width; ++c) white(c, y - 1), white(c, y + b.height);
    for (int r = y; r <= y + b.height; ++r) white(x - 1, r), white(x + b.width, r);
}

void DrawFadedBitmap(PageImage& page, const PageBitmap& b, int x, int y) {
    // The soft border is a tenth of the diagonal: a 300 x 400 picture has a diagonal of 500 and
    // fades over 50 pixels.
    const int c = int(std::sqrt(double(b.width) * b.width + double(b.height) * b.height) * 0.1);
    EdgeFade fade(b.width, b.height, c);  // a tiny picture (c = 0) is a plain copy
    const Clip clip(page, x, y, b.width, b.height);
    for (int j = clip.j0; j < clip.j1; ++j) {
        fade.Row(j);
        for (int i = clip.i0; i < clip.i1; ++i) {
            float m = fade.At(i);
            // Squaring keeps 0 and 1 but lowers what lies between, 0.5 to 0.25, so the page shows
            // through more strongly near the edge.
            m *= m;
            const uint8_t* p = b.pixels + (size_t(j) * b.width + i) * 4;
            uint8_t* out = PixelAt(page, x + i, y + j);
            for (int k = 0; k < 3; ++k) out[k] = uint8_t(int((1 - m) * float(out[k]) + m * float(p[k])));
        }
    }
}

void DrawPanel(PageImage& page, const PageElement& e) {
    // The shadow has the panel's size and softness, moved 16 pixels right and down, and must come
    // first so the panel blends over it. With a softness of 24, a panel 25 pixels or less in
    // either direction gets weight 0 everywhere and does not show.
    SoftRectShadow(page, e.x + 16, e.y + 16, e.width, e.height, 24);
    const int colour[3] = {Clamp(e.red, 0, 255), Clamp(e.green, 0, 255), Clamp(e.blue, 0, 255)};
    EdgeFade fade(e.width, e.height, 24);
    const Clip clip(page, e.x, e.y, e.width, e.height);
    for (int j = clip.j0; j < clip.j1; ++j) {
        fade.Row(j);
        for (int i = clip.i0; i < clip.i1; ++i) {
            float k = fade.At(i);
            k *= k;
            uint8_t* out = PixelAt(page, e.x + i, e.y + j);
            for (int n = 0; n < 3; ++n) out[n] = uint8_t(int((1 - k) * float(out[n]) + k * float(colour[n])));
        }
    }
}

// Ripples read WaveHeight one row above and one below each pixel row; three
// rows of heights (columns -1 .. W) are all the memory they need besides the
// copy of the page.
class WaveRows {
public:
    // Slots 0, 1 and 2 start with rows -1, 0 and 1, the neighbourhood of page row 0. Each row has
    // two extra cells because the columns beside both page edges are read too.
    WaveRows(const PageImage& page, int amplitude, int frequency)
        : w_(page.width), h_(page.height), a_(amplitude), f_(frequency), rows_(size_t(3) * (w_ + 2)) {
        Fill(0, -1);
        Fill(1, 0);
        Fill(2, 1);
    }
    // Height at column c (-1 .. W) of row r - 1, r or r + 1 (dr = -1, 0, 1).
    float At(int c, int dr) const { return rows_[size_t((first_ + 1 + dr) % 3) * (w_ + 2) + size_t(c + 1)]; }
    // Overwrites the oldest row and turns the ring by one. After row 0, slot 0 receives row 2 and
    // first_ becomes 1, so slots 1, 2, 0 hold rows 0, 1, 2. It has to be called once per page row,
    // in order, or At returns heights of the wrong rows.
    void Advance(int nextRow) {  // nextRow = r + 2 after row r is done
        Fill(first_, nextRow);
        first_ = (first_ + 1) % 3;
    }

private:
    // The ripples are symmetric about the centre column (c and 2 (W / 2) - c
    // lie as far from it), so half a row is worked out and mirrored.
    void Fill(int slot, int row) {
        float* out = &rows_[size_t(slot) * (w_ + 2)];
        const int mid = w_ / 2;
        for (int c = -1; c <= w_; ++c) {
            const int mirror = 2 * mid - c;
            if (c > mid && mirror >= -1) {
                // The columns are filled from left to right, so the mirrored cell is already
                // there.
                out[c + 1] = out[mirror + 1];
            } else {
                out[c + 1] = WaveHeight(c, row, a_, f_, w_, h_);
            }
        }
    }
    int w_, h_, a_, f_;
    std::vector<float> rows_;
    int first_ = 0;
};

void DrawRipples(PageImage& page, const PageElement& e, bool shaded) {
    const size_t bytes = size_t(page.width) * page.height * 4;
    // A displaced sample may lie in rows already rewritten, hence the copy. If memory runs out,
    // the page stays as it was.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(bytes));
    if (!copy) return;
    std::memcpy(copy, page.pixels, bytes);
    WaveRows wave(page, e.value1, e.value2);
    for (int r = 0; r < page.height; ++r) {
        uint8_t* out = PixelAt(page, 0, r);
        for (int c = 0; c < page.width; ++c, out += 4) {
            const float right = wave.At(c + 1, 0), left = wave.At(c - 1, 0);
            const float below = wave.At(c, 1), above = wave.At(c, -1);
            // Each pixel is fetched from a place shifted by the slope of the waves: with 5 to the
            // right and 2 to the left, column 100 shows column 103. Shifts past the page repeat
            // its edge.
            const int sx = Clamp(Trunc(right + float(c) - left), 0, page.width - 1);
            const int sy = Clamp(Trunc(below + float(r) - above), 0, page.height - 1);
            const uint8_t* src = copy + (size_t(sy) * page.width + sx) * 4;
            if (!shaded) {
                out[0] = src[0], out[1] = src[1], out[2] = src[2];
                continue;
            }
            const float gx = right - left, gy = below - above;
            // Here e.x and e.y are the light's strength along each axis, not a position. A slope
            // gx of 16 with e.x = 32 and no vertical slope gives 512 / 2048 + 1 = 1.25, a quarter
            // brighter; level ground keeps its colour.
            const float b = float(Trunc(gy * float(e.y) + gx * float(e.x))) / 2048.0f + 1.0f;
            for (int k = 0; k < 3; ++k) out[k] = ClampByte(float(src[k]) * b);
        }
        wave.Advance(r + 2);
    }
    std::free(copy);
}

// The spot light's map of 2W x 2H entries, min(255, trunc(300 (1 - d))),
// is read once per pixel, so each entry is worked out where it is read
// rather than stored: the same values without a map four times the page.
class SpotLight {
public:
    SpotLight(int cx, int cy, int radius) : cx_(cx), cy_(cy), radius_(float(radius)) {}
    uint8_t At(int64_t u, int64_t v) const {
        if (radius_ <= 0) return 0;
        const float dx = float(cx_ - u), dy = float(cy_ - v);
        const float d = Clamp01(std::sqrt(dx * dx + dy * dy) / radius_);
        // The factor 300 with the cap at 255 gives a flat bright core out to about 15% of the
        // radius. At half the radius the value is 150, and from the full radius on it is 0.
        return uint8_t(std::min(255, int(300.0f * (1 - d))));
    }

private:
    int cx_, cy_;
    float radius_;
};

void DrawEmboss(PageImage& page, const PageElement& e) {
    const int W = page.width, H = page.height;
    const int64_t mapW = 2 * int64_t(W), mapH = 2 * int64_t(H);
    const size_t bytes = size_t(W) * H * 4;
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(bytes));
    if (!copy) return;
    const SpotLight light(W / 2 + e.x, H / 2 + e.y, e.value2);
    std::memcpy(copy, page.pixels, bytes);
    // Ground height of a pixel: its colour bytes weighted by the element's red, green and blue. It
    // reads the copy because the page is being relit meanwhile, and uses 64 bits so large script
    // weights do not overflow.
    const auto height = [&e, copy, W](int c, int r) {
        const uint8_t* p = copy + (size_t(r) * W + c) * 4;
        return int64_t(p[0]) * e.red + int64_t(p[1]) * e.green + int64_t(p[2]) * e.blue;
    };
    for (int r = 0; r < H; ++r) {
        uint8_t* out = PixelAt(page, 0, r);
        for (int c = 0; c < W; ++c, out += 4) {
            const int64_t h0 = height(c, r);
            const int64_t hr = c + 1 < W ? height(c + 1, r) : h0;
            const int64_t hd = r + 1 < H ? height(c, r + 1) : hr;
            // On level ground u is W / 2 + c and v is H / 2 + r, so the light's centre falls on
            // page column e.x, row e.y. A height difference moves the lookup sideways, which
            // lights some slopes and darkens others. The clamp keeps it inside the map.
            const int64_t u = std::min<int64_t>(std::max<int64_t>(W / 2 + hr + c - h0, 0), mapW - 1);
            const int64_t v = std::min<int64_t>(std::max<int64_t>(H / 2 + hd + r - h0, 0), mapH - 1);
            const float f = float(light.At(u, v)) / 255.0f;
            // The doubling makes half light neutral: f = 1 turns 100 into 200, f = 0.5 leaves it
            // at 100 and f = 0 gives black. The cap stops bright pixels from wrapping.
            for (int k = 0; k < 3; ++k) out[k] = uint8_t(std::min(255, int(float(out[k]) * 2 * f)));
        }
    }
    std::free(copy);
}

// One displaced midpoint of the plasma: drawn always (the random sequence
// does not depend on what is already set), written only into an unset cell.
struct CloudGrid {
    uint8_t* g;
    int stride;
    uint8_t& At(int x, int y) { return g[size_t(y) * stride + x]; }
    static int Rnd(int n) { return n > 0 ? std::rand() % n : 0; }
    void Displace(uint8_t& target, int a, int b, int n) {
        // The spread follows the span, so details get finer as the halves shrink: for a = 100, b =
        // 140 and n = 65 the result lies between 88 and 152. Zero means unset, so a cell that
        // comes out as 0 can still be written later.
        const int v = Clamp(Rnd(n) + (a + b) / 2 - n / 2, 0, 255);
        if (target == 0) target = uint8_t(v);
    }
    void Edge(bool row, int p, int q) {  // along row 0 or column 0
        for (;;) {
            const int n = q - p + 1;
            if (n <= 1) return;
            const int mid = (p + q) / 2;
            uint8_t& m = row ? At(mid, 0) : At(0, mid);
            Displace(m, row ? At(p, 0) : At(0, p), row ? At(q, 0) : At(0, q), n);
            // Two cells have no cell between them: mid equals p, and going on would repeat the
            // same span for ever. Longer spans recurse into the first half and loop on the second.
            if (n < 3) return;
            Edge(row, p, mid);
            p = mid;
        }
    }
    // The four corners must be set on entry. Midpoints on a side shared with a neighbouring block
    // keep the value they got first, so both blocks continue from the same cell and no seam
    // appears.
    void Interior(int x0, int y0, int x1, int y1) {
        for (;;) {
            const int n = x1 - x0 + 1, k = y1 - y0 + 1;
            if (n <= 1 || k <= 1) return;
            const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
            Displace(At(mx, y0), At(x0, y0), At(x1, y0), n);
            Displace(At(mx, y1), At(x0, y1), At(x1, y1), n);
            Displace(At(x0, my), At(x0, y0), At(x0, y1), k);
            Displace(At(x1, my), At(x1, y0), At(x1, y1), k);
            const int big = std::max(n, k);
            const int sum = At(x0, y0) + At(x1, y0) + At(x0, y1) + At(x1, y1);
            const int centre = Clamp(Rnd(big) + sum / 4 - big / 2, 0, 255);
            if (At(mx, my) == 0) At(mx, my) = uint8_t(centre);
            if (n == 2 || k == 2) return;
            Interior(x0, y0, mx, my);
            Interior(mx, y0, x1, my);
            Interior(x0, my, mx, y1);
            // The fourth quarter is handled by the loop instead of a call.
            x0 = mx, y0 = my;
        }
    }
};

}  // namespace

// Resets the whole struct, so no pointer to the freed pixels and no old size stays behind.
void FreePageImage(PageImage& image) {
    std::free(image.pixels);
    image = PageImage{};
}

// Distance is measured from the centre as a share e of the half diagonal, and frequency counts
// half sine waves along it. The height starts at half the amplitude, 10 for an amplitude of 20,
// and the factor 1 - e brings it to 0 at the corners. A 1 x 1 page has R = 0 and is flat.
float WaveHeight(int px, int py, int amplitude, int frequency, int W, int H) {
    const float R = std::sqrt(float(H / 2) * float(H / 2) + float(W / 2) * float(W / 2));
    const float dx = float(px - W / 2), dy = float(py - H / 2);
    const float e = R > 0 ? Clamp01(std::sqrt(dx * dx + dy * dy) / R) : 1.0f;
    return (std::sin(e * float(frequency) * 3.14159f) + 1) * 0.5f * (1 - e) * float(amplitude);
}

void SoftRectShadow(PageImage& page, int x0, int y0, int w, int h, int s) {
    EdgeFade fade(w, h, s);
    const Clip clip(page, x0, y0, w, h);
    for (int j = clip.j0; j < clip.j1; ++j) {
        fade.Row(j);
        for (int i = clip.i0; i < clip.i1; ++i) {
            const float l = fade.At(i);
            // Darkens to half at most: a byte of 200 becomes 100 in the interior and 175 where the
            // fade is 0.5.
            const float m = 1 - l * l * 0.5f;
            uint8_t* out = PixelAt(page, x0 + i, y0 + j);
            for (int k = 0; k < 3; ++k) out[k] = uint8_t(int(m * float(out[k])));
        }
    }
}

namespace {

// The glyphs of one text with their outline: 0 nothing, 128 rim, anything
// else glyph. Built once for both passes of a shadowed text.
struct TextMask {
    // Size in mask cells; two by two cells make one page pixel.
    int gw = 0, gh = 0;
    std::vector<uint8_t> cells;
};

bool BuildTextMask(const uint16_t* text, const PageFont& font, TextMask& out) {
    if (!font.font || !text || !text[0]) return false;
    SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* glyphs = TTF_RenderUNICODE_Blended(font.font, text, white);
    if (!glyphs) return false;
    // The outline is held in range because it sets both the mask's size and the number of growing
    // rounds below.
    const int o = Clamp(font.outline, 0, PageMaxOutline);
    const int w = glyphs->w, h = glyphs->h;
    const int gw = w + 2 * o, gh = h + 8 * o;
    std::vector<uint8_t> mask(size_t(gw) * gh, 0), next;
    if (SDL_MUSTLOCK(glyphs)) SDL_LockSurface(glyphs);
    const SDL_PixelFormat* fmt = glyphs->format;
    for (int r = 0; r < h; ++r) {
        const uint8_t* row = static_cast<const uint8_t*>(glyphs->pixels) + size_t(r) * glyphs->pitch;
        for (int c = 0; c < w; ++c) {
            uint32_t px;
            // The text is rendered in plain white, so only the alpha channel, the coverage, is of
            // use. Cells are shifted by o right and down to leave room for the rim.
            std::memcpy(&px, row + size_t(c) * 4, 4);
            mask[size_t(r + o) * gw + size_t(c + o)] = uint8_t((px & fmt->Amask) >> fmt->Ashift);
        }
    }
    if (SDL_MUSTLOCK(glyphs)) SDL_UnlockSurface(glyphs);
    SDL_FreeSurface(glyphs);

    // Each round grows a 128 rim by one cell; anything that is not full
    // coverage becomes rim or nothing, so outlined glyphs have two levels.
    for (int round = 0; round < o; ++round) {
        // Each round writes to a second buffer. Growing in place would let a new rim cell feed its
        // right and lower neighbours in the same pass and smear the rim across the mask.
        next.assign(mask.size(), 0);
        for (int r = 1; r + 1 < gh; ++r)
            for (int c = 1; c + 1 < gw; ++c) {
                const size_t i = size_t(r) * gw + c;
                if (mask[i] == 255)
                    next[i] = 255;
                else if (mask[i - 1] || mask[i + 1] || mask[i - gw] || mask[i + gw])
                    next[i] = 128;
            }
        mask.swap(next);
    }
    out.gw = gw;
    out.gh = gh;
    out.cells.swap(mask);
    return true;
}

int CompositeText(PageImage& page, const TextMask& tm, int x, int y, const PageFont& font, bool shadowPass) {
    const int gw = tm.gw;
    const std::vector<uint8_t>& mask = tm.cells;
    const int n = tm.gw / 2, m = tm.gh / 2;
    // The page under the text as it was before: every sample looks at it.
    const Clip clip(page, x, y, n, m);
    int c1[3], c2[3];
    for (int ch = 0; ch < 3; ++ch) c1[ch] = Clamp(font.colour1[ch], 0, 255), c2[ch] = Clamp(font.colour2[ch], 0, 255);
    for (int j = clip.j0; j < clip.j1; ++j) {
        int colour[3];
        int t = j;
        // The colour runs from colour1 at the top towards colour2 and stops just short of it, as
        // the divisor is m + 1: from 0 to 200 with m = 39, row 20 gets 200 * 20 / 40 = 100.
        for (int ch = 0; ch < 3; ++ch) colour[ch] = c1[ch] + (c2[ch] - c1[ch]) * t / (m + 1);
        const uint8_t* top = &mask[size_t(2 * j) * gw];
        const uint8_t* bottom = top + gw;
        for (int k = clip.i0; k < clip.i1; ++k) {
            const uint8_t s4[4] = {top[2 * k], top[2 * k + 1], bottom[2 * k], bottom[2 * k + 1]};
            if ((s4[0] | s4[1] | s4[2] | s4[3]) == 0) continue;  // all four see the page as it is
            if (font.colourMode == 2 && !shadowPass) {
                // Bends the gradient into a wave: the row used for the colour swings by up to 7
                // rows and repeats about every 180 columns. The clamp keeps it within the two
                // colours. Shadows skip this because they use no text colour.
                t = Clamp(int(std::sin(double(k) * 0.03490655555555556) * 7 + j), 0, m);
                for (int ch = 0; ch < 3; ++ch) colour[ch] = c1[ch] + (c2[ch] - c1[ch]) * t / (m + 1);
            }
            uint8_t* out = PixelAt(page, x + k, y + j);
            int sum[3] = {0, 0, 0};
            // Averages four cells. An empty one gives the page colour, a rim cell adds nothing and
            // so counts as black, a glyph cell gives the text colour; in the shadow pass any
            // covered cell gives half the page colour. On a page byte of 100 with text colour 200,
            // two glyph cells, one rim and one empty give (200 + 200 + 0 + 100) / 4 = 125.
            for (int s = 0; s < 4; ++s) {
                const uint8_t v = s4[s];
                for (int ch = 0; ch < 3; ++ch) {
                    if (v == 0)
                        sum[ch] += out[ch];
                    else if (shadowPass)
                        sum[ch] += out[ch] / 2;
                    else if (v != 128)
                        sum[ch] += colour[ch];
                }
            }
            for (int ch = 0; ch < 3; ++ch) out[ch] = uint8_t(sum[ch] / 4);
        }
    }
    // The full text width in page pixels, even if part of it was clipped away.
    return n;
}

}  // namespace

// Every output pixel reads only the page pixel it writes, so it sees the
// page as it was before the text.
int DrawPageText(PageImage& page, const uint16_t* text, int x, int y, const PageFont& font, bool shadowPass) {
    TextMask mask;
    if (!BuildTextMask(text, font, mask)) return 0;
    return CompositeText(page, mask, x, y, font, shadowPass);
}

// The grid needs (W + 1) * (H + 1) bytes: one row and one column more than the image, holding the
// repeat of the first ones. It is zeroed first because zero marks a cell as unset.
bool GenerateCloudGrid(int W, int H, uint8_t* grid) {
    if (W < 1 || H < 1 || !grid) return false;
    std::memset(grid, 0, size_t(W + 1) * (H + 1));
    CloudGrid g{grid, W + 1};
    g.At(0, 0) = uint8_t(128 + CloudGrid::Rnd(127));
    g.At(W, 0) = uint8_t(128 + CloudGrid::Rnd(127));
    g.At(0, H) = g.At(W, 0);
    g.Edge(true, 0, W);
    g.Edge(false, 0, H);
    std::memcpy(&g.At(0, H), &g.At(0, 0), size_t(W + 1));  // the edges match, so the image tiles
    // Together with the row copy this leaves all four corners equal to cell (0, 0). Both copies
    // must come before Interior, which builds inward from the finished border.
    for (int r = 0; r <= H; ++r) g.At(W, r) = g.At(0, r);
    g.Interior(0, 0, W, H);
    return true;
}

// The caller owns the result and releases it with free; null means a size below 1 or no memory for
// the pixels.
uint8_t* GenerateClouds(int red, int green, int blue, int W, int H) {
    if (W < 1 || H < 1) return nullptr;
    std::vector<uint8_t> grid(size_t(W + 1) * (H + 1));
    uint8_t* px = static_cast<uint8_t*>(std::calloc(size_t(W) * H, 4));
    if (!px) return nullptr;
    GenerateCloudGrid(W, H, grid.data());
    const int rgb[3] = {Clamp(red, 0, 255), Clamp(green, 0, 255), Clamp(blue, 0, 255)};
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            // The grid's last row and column are left out, since they repeat the first and would
            // show double when tiled. A cell of 128 with red 200 gives 128 * 200 / 255 = 100.
            const int v = grid[size_t(j) * (W + 1) + i];
            uint8_t* out = px + (size_t(j) * W + i) * 4;
            for (int k = 0; k < 3; ++k) out[k] = uint8_t(v * rgb[k] / 255);
        }
    return px;
}

// An element whose picture or font is not found, or whose kind is not listed, is skipped and the
// rest of the page is still drawn.
void DrawPageElement(PageImage& page, const PageScript& s, const PageElement& e) {
    switch (e.kind) {
        case ElementMosaic:
            if (const PageBitmap* b = BitmapOf(s, e)) DrawMosaic(page, *b, e.x, e.y);
            break;
        case ElementEtirer:
            if (const PageBitmap* b = BitmapOf(s, e)) DrawStretched(page, *b, e.x, e.y);
            break;
        case ElementBitmap:
            if (const PageBitmap* b = BitmapOf(s, e)) DrawBitmap(page, *b, e.x, e.y);
            break;
        case ElementFBitmap:
            if (const PageBitmap* b = BitmapOf(s, e)) DrawFadedBitmap(page, *b, e.x, e.y);
            break;
        case ElementTexte:
            if (const PageFont* f = FindPageFont(s, e.name)) {
                TextMask mask;
                if (!BuildTextMask(e.text, *f, mask)) break;
                // The shadow pass comes first so the text lies on top of its own shadow.
                if (f->shadow) CompositeText(page, mask, e.x + f->shadowDx, e.y + f->shadowDy, *f, true);
                CompositeText(page, mask, e.x, e.y, *f, false);
            }
            break;
        case ElementCarreDegrade:
            DrawPanel(page, e);
            break;
        case ElementOnde:
            DrawRipples(page, e, false);
            break;
        case ElementOndeOmbree:
            DrawRipples(page, e, true);
            break;
        case ElementEmboss:
            DrawEmboss(page, e);
            break;
        default:
            break;
    }
}

// The caller frees the result with FreePageImage and has to test pixels, which is null when memory
// runs out.
PageImage RenderPage(const PageScript& s) {
    PageImage page;
    page.pixels = static_cast<uint8_t*>(std::calloc(size_t(PageWidth()) * PageHeight(), 4));
    if (!page.pixels) return page;
    page.width = PageWidth();
    page.height = PageHeight();
    // Order matters: ripples and emboss act on the page as drawn so far, and elements after them
    // stay undistorted. The second bound keeps a large elementCount inside the table.
    for (int i = 0; i < s.elementCount && i < PageTableSize; ++i) DrawPageElement(page, s, s.elements[i]);
    return page;
}
