#include "menu.h"

#include <cmath>

#include "kit/colour.h"
#include "kit/shapes.h"

namespace art {

namespace {

const float kPi = float(M_PI);

// Lit like every solid of theme 1: ambient and diffuse as fixed shares of
// the palette colour.
ArtMaterial Lit(const Params& p, const std::string& name, const std::string& colourKey) {
    ArtMaterial m;
    m.name = name;
    const Rgb c = p.Colour(colourKey);
    const float ka = p.Num("light.ambient_share"), kd = p.Num("light.diffuse_share");
    m.ambient = {c.r * ka, c.g * ka, c.b * ka};
    m.diffuse = {c.r * kd, c.g * kd, c.b * kd};
    m.specular = {0.2f, 0.2f, 0.2f};
    return m;
}

// Meshes are built apart and handed to the model at the end of each
// builder: a reference into the model's mesh list would not survive the
// next mesh added.
ArtMesh NewMesh(const std::string& name, const std::string& material) {
    ArtMesh m;
    m.name = name;
    m.material = material;
    return m;
}

void Keep(ArtModel& m, std::initializer_list<ArtMesh*> meshes) {
    for (ArtMesh* x : meshes) m.meshes.push_back(std::move(*x));
}

UvFn NoUv() {
    return [](V3, float, float) { return V2{}; };
}

// Materials are shared by name across every object the game has loaded:
// the menu's copies of theme pieces get names of their own.
void RenameMaterials(ArtModel& m, const std::string& from, const std::string& to) {
    auto swap = [&](std::string& s) {
        if (s.compare(0, from.size(), from) == 0) s = to + s.substr(from.size());
    };
    for (ArtMaterial& mat : m.materials) swap(mat.name);
    for (ArtMesh& mesh : m.meshes) swap(mesh.material);
}

// --- lettering ------------------------------------------------------------------
// Letters are drawn with round tubes like piped icing: each stroke a
// polyline (arcs sampled every 15 degrees or so), a ball on every end so
// that corners and joints are round. Coordinates in units of cap height.

using Stroke = std::vector<V2>;

Stroke Line(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y1}}; }

// Arc of centre (cx, cy), radius r, from angle a0 to a1 (degrees, either way).
Stroke Arc(float cx, float cy, float r, float a0, float a1) {
    Stroke s;
    const int n = std::max(2, int(std::fabs(a1 - a0) / 15.0f + 0.5f));
    for (int i = 0; i <= n; ++i) {
        const float a = (a0 + (a1 - a0) * float(i) / float(n)) * kPi / 180;
        s.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return s;
}

Stroke Join(Stroke a, const Stroke& b) {
    a.insert(a.end(), b.begin() + (a.empty() ? 0 : 1), b.end());
    return a;
}

bool GlyphStrokes(char c, std::vector<Stroke>& s, float& width) {
    const float x = 0.62f;  // x-height of the small letters
    switch (c) {
    case '3':
        s = {Arc(0.27f, 0.76f, 0.24f, 160, -90), Arc(0.27f, 0.26f, 0.26f, 90, -160)};
        width = 0.53f;
        return true;
    case 'D':
        s = {Line(0, 0, 0, 1), Join(Join(Line(0, 1, 0.2f, 1), Arc(0.2f, 0.5f, 0.5f, 90, -90)), Line(0.2f, 0, 0, 0))};
        width = 0.7f;
        return true;
    case 'Z':
        s = {Line(0, 1, 0.62f, 1), Line(0.62f, 1, 0, 0), Line(0, 0, 0.62f, 0)};
        width = 0.62f;
        return true;
    case 'o':
        s = {Arc(0.3f, x / 2, x / 2, 0, 360)};
        width = 0.6f;
        return true;
    case 'r':
        s = {Line(0, 0, 0, x), Arc(0.33f, x / 2 - 0.02f, 0.33f, 180, 70)};
        width = 0.44f;
        return true;
    case 'v':
        s = {Line(0, x, 0.29f, 0), Line(0.29f, 0, 0.58f, x)};
        width = 0.58f;
        return true;
    case 'a':
        s = {Arc(0.28f, x / 2, x / 2 - 0.01f, 0, 360), Line(0.58f, x, 0.58f, 0)};
        width = 0.58f;
        return true;
    case 't':
        s = {Join(Line(0.15f, 0.92f, 0.15f, 0.17f), Arc(0.33f, 0.17f, 0.18f, 180, 270)), Line(0, x, 0.4f, x)};
        width = 0.4f;
        return true;
    case 'h':
        s = {Line(0, 0, 0, 1), Join(Arc(0.27f, 0.34f, 0.27f, 180, 0), Line(0.54f, 0.34f, 0.54f, 0))};
        width = 0.54f;
        return true;
    default:
        return false;
    }
}

}  // namespace

float EmblemGlyph(ArtMesh& out, char c, float height, float tubeRadius, int tubeSegments) {
    std::vector<Stroke> strokes;
    float width = 0;
    if (!GlyphStrokes(c, strokes, width)) return -1;
    for (const Stroke& s : strokes) {
        std::vector<V3> path;
        for (const V2& q : s) path.push_back({q.u * height, q.v * height, 0});
        Tube(out, path, tubeRadius, tubeSegments);
        for (const V3& end : {path.front(), path.back()})
            IcoSphere(out, end, 1, [tubeRadius](V3) { return tubeRadius * 1.02f; }, NoUv());
    }
    return width * height;
}

namespace {

// --- floating islands --------------------------------------------------------------
// A disc of garden on top, a rim of pale stone, and a lumpy cone of rock
// hanging below: the theme's terrace seen from outside.

void Island(ArtModel& m, const std::string& prefix, V3 centre, float radius, float depth, uint32_t seed) {
    ArtMesh grass = NewMesh(prefix + "Herbe", "mn_herbe");
    Lathe(grass, {{0, 0.06f * radius}, {radius * 0.8f, 0.06f * radius}, {radius * 0.93f, 0.02f * radius}}, 24, NoUv());
    ArtMesh rim = NewMesh(prefix + "Bord", "mn_bord");
    Lathe(rim, {{radius * 0.93f, 0.02f * radius}, {radius, -0.01f * radius}, {radius * 1.0f, -0.09f * radius}}, 24,
          NoUv());
    ArtMesh rock = NewMesh(prefix + "Rocher", "mn_rocher");
    Lathe(rock,
          {{radius * 1.0f, -0.09f * radius},
           {radius * 0.93f, -0.2f * depth},
           {radius * 0.74f, -0.42f * depth},
           {radius * 0.48f, -0.66f * depth},
           {radius * 0.22f, -0.88f * depth},
           {0, -depth}},
          24, NoUv());
    // Lumps and ledges; the top ring stays round so that it meets the rim.
    for (V3& q : rock.pos) {
        const float r = std::hypot(q.x, q.z);
        if (r < 1e-4f || q.y > -0.1f * radius) continue;
        const float n = ValueNoise3(q.x * 1.6f / radius + 7, q.y * 2.2f / depth, q.z * 1.6f / radius, seed);
        const float k = 1.0f + 0.28f * (n - 0.5f);
        q.x *= k;
        q.z *= k;
    }
    for (ArtMesh* part : {&grass, &rim, &rock}) part->Translate(centre);
    Keep(m, {&grass, &rim, &rock});
}

void Bush(ArtMesh& leaves, V3 centre, float radius, uint32_t seed) {
    IcoSphere(leaves, centre, 1,
              [radius, seed](V3 d) {
                  return radius * (0.85f + 0.3f * ValueNoise3(d.x * 2.4f, d.y * 2.4f, d.z * 2.4f, seed));
              },
              NoUv());
}

void Tree(ArtModel& m, const std::string& prefix, V3 base, float height, uint32_t seed) {
    ArtMesh trunk = NewMesh(prefix + "Tronc", "mn_tronc");
    Lathe(trunk, {{0.05f * height, height * 0.8f}, {0.07f * height, height * 0.2f}, {0.1f * height, 0}}, 8, NoUv());
    trunk.Translate(base);
    ArtMesh leaves = NewMesh(prefix + "Feuillage", "mn_feuillage");
    Bush(leaves, base + V3{0, height * 0.85f, 0}, height * 0.42f, seed);
    for (int i = 0; i < 3; ++i) {
        const float a = 2 * kPi * float(i) / 3.0f + 0.5f;
        Bush(leaves, base + V3{std::cos(a) * height * 0.26f, height * 0.68f, std::sin(a) * height * 0.26f},
             height * 0.24f, seed + uint32_t(i) + 1);
    }
    Keep(m, {&trunk, &leaves});
}

void AddIslandMaterials(ArtModel& m, const Params& p) {
    m.AddMaterial(Lit(p, "mn_herbe", "menu.grass"));
    m.AddMaterial(Lit(p, "mn_bord", "menu.rim"));
    m.AddMaterial(Lit(p, "mn_rocher", "menu.rock"));
    m.AddMaterial(Lit(p, "mn_tronc", "special.trunk"));
    m.AddMaterial(Lit(p, "mn_feuillage", "special.leaves"));
}

// --- the emblem --------------------------------------------------------------------
// The name on a floating garden island: "Zorvath" in the car's red along
// the front edge, a big golden "3D" on a sandstone plinth behind it, the
// rock hanging below. Its box is about as deep and as high as it is wide,
// so the game's per-axis normalisation keeps its proportions. The target
// stretches the letters upward, every other one a little more, and leans
// them by turns: a small dance around the breathing period.

ArtModel Emblem(const Params& p, bool morph) {
    ArtModel m;
    m.AddMaterial(Lit(p, "mn_lettre", "car.body"));
    m.AddMaterial(Lit(p, "mn_lettre3d", "menu.gold"));
    m.AddMaterial(Lit(p, "mn_contour", "menu.letter_outline"));
    m.AddMaterial(Lit(p, "mn_socle", "wall.stone"));
    m.AddMaterial(Lit(p, "mn_socledessus", "wall.top"));
    AddIslandMaterials(m, p);

    const float radius = p.Num("emblem.island_radius");
    const float tube = p.Num("emblem.tube");
    const int segs = int(p.Num("emblem.tube_segments"));
    const float gap = p.Num("emblem.gap");
    const float stretch = morph ? p.Num("emblem.morph_stretch") : 0.0f;
    const float lean = morph ? p.Num("emblem.morph_lean") : 0.0f;

    Island(m, "Ile", {0, 0, 0}, radius, p.Num("emblem.island_depth"), uint32_t(p.Num("emblem.seed")));
    const float ground = 0.06f * radius;

    // Front line.
    const char* name = "Zorvath";
    const float h1 = 1.0f;
    std::vector<ArtMesh> letters;
    std::vector<float> widths;
    float total = 0;
    for (const char* c = name; *c; ++c) {
        ArtMesh g;
        const float w = EmblemGlyph(g, *c, h1, tube, segs);
        letters.push_back(g);
        widths.push_back(w);
        total += w + (c[1] ? gap : 0.0f);
    }
    ArtMesh front = NewMesh("Zorvath", "mn_lettre");
    // Each letter again, fatter and set back a little, in a dark tone: a rim
    // round the letter that keeps it apart from the sky behind.
    ArtMesh frontRim = NewMesh("ZorvathContour", "mn_contour");
    const float rimScale = p.Num("emblem.outline");
    float x = -total / 2;
    const float frontZ = radius * 0.5f;
    for (size_t i = 0; i < letters.size(); ++i) {
        ArtMesh& g = letters[i];
        ArtMesh rim;
        EmblemGlyph(rim, name[i], h1, tube * rimScale, segs);
        rim.Translate({0, 0, -tube * 0.7f});
        g.Append(rim);
        const size_t letterVerts = g.pos.size() - rim.pos.size();
        const size_t letterTris = g.tris.size() - rim.tris.size();
        const float s = 1.0f + stretch * (i % 2 ? 1.0f : 0.55f);
        g.Scale({1, s, 1});
        // Lean about the letter's foot.
        const float a = (i % 2 ? -lean : lean) * kPi / 180;
        for (V3& q : g.pos) {
            const float cx = q.x - widths[i] / 2;
            q.x = widths[i] / 2 + cx * std::cos(a) - q.y * std::sin(a);
            q.y = cx * std::sin(a) + q.y * std::cos(a);
        }
        g.Translate({x, ground + tube, frontZ});
        // Split the letter and its rim again after shaping them as one.
        ArtMesh letter, outline;
        letter.pos.assign(g.pos.begin(), g.pos.begin() + long(letterVerts));
        letter.uv.assign(g.uv.begin(), g.uv.begin() + long(letterVerts));
        letter.tris.assign(g.tris.begin(), g.tris.begin() + long(letterTris));
        outline.pos.assign(g.pos.begin() + long(letterVerts), g.pos.end());
        outline.uv.assign(g.uv.begin() + long(letterVerts), g.uv.end());
        for (size_t t = letterTris; t < g.tris.size(); ++t) {
            auto tri = g.tris[t];
            for (auto& v : tri) v -= uint32_t(letterVerts);
            outline.tris.push_back(tri);
        }
        front.Append(letter);
        frontRim.Append(outline);
        x += widths[i] + gap;
    }

    // The plinth and the big "3D".
    const float h2 = p.Num("emblem.big_height");
    const float plinthH = p.Num("emblem.plinth_height");
    const float plinthZ = -radius * 0.2f;
    ArtMesh plinth = NewMesh("Socle", "mn_socle");
    RoundedBox(plinth, {0, ground + plinthH / 2 - 0.02f, plinthZ}, {radius * 0.52f, plinthH / 2, 0.45f}, 0.12f, 2, 1);
    ArtMesh cap = NewMesh("SocleDessus", "mn_socledessus");
    RoundedBox(cap, {0, ground + plinthH + 0.02f, plinthZ}, {radius * 0.56f, 0.07f, 0.5f}, 0.06f, 2, 1);

    ArtMesh big = NewMesh("TroisD", "mn_lettre3d");
    const float bigTube = tube * 1.5f;
    ArtMesh three, dee;
    const float w3 = EmblemGlyph(three, '3', h2, bigTube, segs);
    const float wd = EmblemGlyph(dee, 'D', h2, bigTube, segs);
    const float bigGap = gap * 1.6f;
    const float bigTotal = w3 + bigGap + wd;
    three.Translate({-bigTotal / 2, 0, 0});
    dee.Translate({-bigTotal / 2 + w3 + bigGap, 0, 0});
    big.Append(three);
    big.Append(dee);
    ArtMesh bigRim = NewMesh("TroisDContour", "mn_contour");
    {
        ArtMesh r3, rd;
        EmblemGlyph(r3, '3', h2, bigTube * rimScale, segs);
        EmblemGlyph(rd, 'D', h2, bigTube * rimScale, segs);
        r3.Translate({-bigTotal / 2, 0, -bigTube * 0.7f});
        rd.Translate({-bigTotal / 2 + w3 + bigGap, 0, -bigTube * 0.7f});
        bigRim.Append(r3);
        bigRim.Append(rd);
        bigRim.Scale({1, 1.0f + stretch * 0.6f, 1});
        bigRim.Translate({0, ground + plinthH + 0.09f + bigTube, plinthZ});
    }
    big.Scale({1, 1.0f + stretch * 0.6f, 1});
    big.Translate({0, ground + plinthH + 0.09f + bigTube, plinthZ});

    // Two round bushes flank the plinth.
    ArtMesh leaves = NewMesh("Buissons", "mn_feuillage");
    const uint32_t seed = uint32_t(p.Num("emblem.seed"));
    Bush(leaves, {-radius * 0.7f, ground + 0.3f, -radius * 0.15f}, 0.42f, seed + 5);
    Bush(leaves, {radius * 0.7f, ground + 0.3f, -radius * 0.15f}, 0.42f, seed + 6);
    if (morph) leaves.Scale({1.0f, 1.0f + stretch * 0.3f, 1.0f});
    Keep(m, {&front, &frontRim, &plinth, &cap, &big, &bigRim, &leaves});
    return m;
}

// --- background ------------------------------------------------------------------
// The evening sky of theme 1 round the viewer, and a few far islands
// drifting along the horizon: while the view turns they pass by, so the
// motion reads even where the sky is plain.

ArtModel Background(const Params& p) {
    ArtModel m;
    ArtMaterial sky;
    sky.name = "mn_ciel";
    sky.ambient = sky.diffuse = {1, 1, 1};
    sky.unlit = true;
    sky.twoSided = true;
    sky.baseTexture = "cielmenu.png";
    m.AddMaterial(sky);
    AddIslandMaterials(m, p);

    ArtMesh s = NewMesh("Ciel", "mn_ciel");
    const float r = p.Num("menu.sky_radius");
    const int stacks = 16;
    const std::vector<V2> prof = SphereProfile(r, stacks);
    Lathe(s, prof, 24, [](V3, float around, float along) { return V2{around, along}; });
    s.FlipWinding();
    Keep(m, {&s});

    const int count = int(p.Num("menu.islands"));
    const uint32_t seed = uint32_t(p.Num("menu.seed"));
    for (int i = 0; i < count; ++i) {
        const float around = 2 * kPi * (float(i) + 0.3f * Hash01(seed + uint32_t(i))) / float(count);
        const float dist = p.Num("menu.island_distance") * (0.8f + 0.4f * Hash01(seed + 10 + uint32_t(i)));
        const float size = p.Num("menu.island_radius") * (0.7f + 0.6f * Hash01(seed + 20 + uint32_t(i)));
        const float y = -2.0f + 4.5f * Hash01(seed + 30 + uint32_t(i));
        const V3 c{std::cos(around) * dist, y, std::sin(around) * dist};
        const std::string prefix = "Ile" + std::to_string(i);
        Island(m, prefix, c, size, size * 1.3f, seed + 40 + uint32_t(i));
        Tree(m, prefix, c + V3{size * 0.2f, 0.06f * size, -size * 0.1f}, size * 1.1f, seed + 50 + uint32_t(i));
    }
    return m;
}

// --- textures ------------------------------------------------------------------------

// The menu floor: one texture over an 8 x 8 floor, so 8 x 8 limestone flags
// of one unit, each its own tone, with the theme's grout between. Tiles in
// both directions: the scene slides it along.
Image MenuFloor(const Params& p) {
    const int n = 512, flags = 8;
    Image img(n, n, 3);
    const Rgb a = p.Colour("floor.stone"), b = p.Colour("menu.floor_alt"), grout = p.Colour("floor.grout");
    const uint32_t seed = uint32_t(p.Num("floor.seed"));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float fx = float(x) / n, fy = float(y) / n;
            const int cx = x * flags / n, cy = y * flags / n;
            const float grain = Fbm2Tiled(fx * 16, fy * 16, 16, 4, seed);
            const float tone = 0.93f + 0.1f * Hash01(seed + uint32_t(cx * 31 + cy * 7));
            Rgb c = Mul((cx + cy) % 2 ? b : a, tone * (0.9f + 0.2f * grain));
            const float ex = fx * flags - float(cx) - 0.5f, ey = fy * flags - float(cy) - 0.5f;
            const float edge = 0.5f - std::fmax(std::fabs(ex), std::fabs(ey));
            if (edge < 0.05f) c = Mul(c, (ex + ey < 0) ? 1.06f : 0.88f);
            if (edge < 0.018f) c = Mix(grout, c, 0.3f * grain);
            img.Set(x, y, c.r, c.g, c.b);
        }
    return img;
}

// Over the floor: the haze colour, clear round the car and thick towards
// the floor's edge, so the terrace melts into the sky colour the scene
// clears to (the scene takes that colour from this image's corner).
Image FloorShading(const Params& p) {
    const int n = 256;
    Image img(n, n, 4);
    const Rgb haze = p.Colour("menu.haze");
    const float inner = p.Num("menu.haze_inner"), outer = p.Num("menu.haze_outer");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float cx = (float(x) + 0.5f) / n - 0.5f, cy = (float(y) + 0.5f) / n - 0.5f;
            const float r = std::hypot(cx, cy);
            const float a = SmoothStep(inner, outer, r);
            img.Set(x, y, haze.r, haze.g, haze.b, a);
        }
    return img;
}

// The mouse pointer: a cream arrow with a dark outline and a soft shadow,
// its tip on the top-left pixel.
Image Pointer(const Params& p) {
    const int n = 32;
    Image img(n, n, 4);
    const Rgb fill = p.Colour("wall.top"), line = p.Colour("pointer.outline"), tip = p.Colour("car.body");
    // Arrow outline (pixels, y down), tip at (0.5, 0.5).
    const std::vector<V2> poly = {{0.5f, 0.5f}, {0.5f, 22}, {6, 17}, {10.5f, 26}, {14, 24.5f}, {10, 16}, {17, 16}};
    auto inside = [&](float px, float py) {
        bool in = false;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const V2 a = poly[i], b = poly[j];
            if ((a.v > py) != (b.v > py) && px < (b.u - a.u) * (py - a.v) / (b.v - a.v) + a.u) in = !in;
        }
        return in;
    };
    auto distance = [&](float px, float py) {
        float best = 1e9f;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const V2 a = poly[j], b = poly[i];
            const float dx = b.u - a.u, dy = b.v - a.v;
            const float t = Clamp01(((px - a.u) * dx + (py - a.v) * dy) / (dx * dx + dy * dy));
            best = std::fmin(best, std::hypot(px - a.u - t * dx, py - a.v - t * dy));
        }
        return inside(px, py) ? -best : best;
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // 4 x 4 samples per pixel for smooth edges.
            float fillA = 0, lineA = 0, shadowA = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float px = float(x) + (float(sx) + 0.5f) / 4, py = float(y) + (float(sy) + 0.5f) / 4;
                    const float d = distance(px, py);
                    if (d < -1.2f) fillA += 1;
                    else if (d < 0.6f) lineA += 1;
                    if (distance(px - 1.5f, py - 2.0f) < 0.6f) shadowA += 1;
                }
            fillA /= 16, lineA /= 16, shadowA /= 16;
            const float solid = fillA + lineA;
            // A touch of the car's red at the tip, so the hot spot shows.
            const float tipMix = 1.0f - SmoothStep(3.0f, 7.0f, std::hypot(float(x), float(y)));
            const Rgb inner = Mix(fill, tip, tipMix * 0.8f);
            Rgb c = solid > 0 ? Mix(line, inner, fillA / solid) : line;
            const float shadow = 0.35f * shadowA * (1 - solid);
            const float alpha = solid + shadow;
            if (alpha <= 0) {
                img.Set(x, y, 0, 0, 0, 0);
                continue;
            }
            // Premixed over black where only the shadow shows.
            c = Mul(c, solid / alpha);
            img.Set(x, y, c.r, c.g, c.b, alpha);
        }
    return img;
}

// The highlight behind the current menu entry: stretched over the entry's
// box (text width by font height), so it is a soft bar of light whose
// ends fade out over the outer eighth, brightest along its middle line.
Image Selection(const Params& p) {
    const int w = 256, h = 64;
    Image img(w, h, 4);
    const Rgb top = p.Colour("selection.top"), bottom = p.Colour("selection.bottom");
    const Rgb edge = p.Colour("selection.edge");
    const float maxAlpha = p.Num("selection.alpha");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (float(x) + 0.5f) / w, v = (float(y) + 0.5f) / h;
            const float ends = SmoothStep(0.0f, 0.14f, u) * SmoothStep(0.0f, 0.14f, 1 - u);
            const float rows = SmoothStep(0.0f, 0.18f, v) * SmoothStep(0.0f, 0.18f, 1 - v);
            Rgb c = Mix(top, bottom, v);
            // Thin bright lines along the top and bottom edges.
            const float line = std::fmax(1 - SmoothStep(0.0f, 0.06f, std::fabs(v - 0.12f)),
                                         1 - SmoothStep(0.0f, 0.06f, std::fabs(v - 0.88f)));
            c = Mix(c, edge, line * 0.7f);
            const float a = maxAlpha * ends * (0.55f + 0.45f * rows) + 0.25f * line * ends;
            img.Set(x, y, c.r, c.g, c.b, std::fmin(1.0f, a));
        }
    return img;
}

}  // namespace

MenuArt BuildMenuArt(const Params& p) {
    MenuArt art;
    ArtModel car = CarModel(p, false), carMorph = CarModel(p, true);
    RenameMaterials(car, "t1_", "mn_");
    RenameMaterials(carMorph, "t1_", "mn_");
    art.models.push_back({"carmenu.3do", car});
    art.models.push_back({"carmenumorph.3do", carMorph});
    art.models.push_back({"logo.3do", Emblem(p, false)});
    art.models.push_back({"logomorph.3do", Emblem(p, true)});
    art.models.push_back({"fondmenu.3do", Background(p)});

    // The menu car's own textures, beside its models.
    art.textures.push_back({"roue.png", WheelTexture(p)});
    art.textures.push_back({"envbulle.png", GlassTexture(p)});
    art.textures.push_back({"phare.png", HeadlightTexture(p)});
    art.textures.push_back({"cielmenu.png", SkyTexture(p, 1024, 512)});
    art.textures.push_back({"solmenu.png", MenuFloor(p)});
    art.textures.push_back({"solmenushadow.png", FloorShading(p)});
    const V3 body = p.Vec("car.body_half");
    art.textures.push_back(
        {"shadowcar.png", ShadowBlob(p, body.x + 0.06f, p.Num("car.wheel_z") + 0.08f, 0.14f, 128)});

    art.images2d.push_back({"pointeur.png", Pointer(p)});
    art.images2d.push_back({"selection.png", Selection(p)});
    return art;
}

}  // namespace art
