#include "models.h"

#include <cmath>

#include "kit/shapes.h"

namespace art {

enum : unsigned { R = 1, D = 2, L = 4, U = 8 };

const WallEntry kWallTable[16] = {
    {"mur_blocf.3do", 0},         {"mur_blocdgo.3do", R | L},     {"mur_blochbo.3do", U | D},
    {"mur_blocco.3do", R | D | L | U}, {"mur_blocdbo.3do", R | D}, {"mur_blocbgo.3do", D | L},
    {"mur_blochdo.3do", U | R},   {"mur_blochgo.3do", U | L},     {"mur_blocdo.3do", R},
    {"mur_blocgo.3do", L},        {"mur_blocbo.3do", D},          {"mur_blocho.3do", U},
    {"mur_blocgf.3do", U | D | R}, {"mur_blocdf.3do", U | D | L},  {"mur_blochf.3do", D | L | R},
    {"mur_blocbf.3do", U | L | R},
};

namespace {

const float kPi = float(M_PI);

// A lit material whose colour comes from the palette: ambient and diffuse are
// fixed fractions of it, so the whole theme answers the lights alike.
ArtMaterial Lit(const Params& p, const std::string& name, const std::string& colourKey, bool flat = false) {
    ArtMaterial m;
    m.name = name;
    const Rgb c = p.Colour(colourKey);
    const float ka = p.Num("light.ambient_share"), kd = p.Num("light.diffuse_share");
    m.ambient = {c.r * ka, c.g * ka, c.b * ka};
    m.diffuse = {c.r * kd, c.g * kd, c.b * kd};
    m.specular = {0.2f, 0.2f, 0.2f};
    m.flat = flat;
    return m;
}

ArtMaterial LitTextured(const Params& p, const std::string& name, const std::string& colourKey,
                        const std::string& texture) {
    ArtMaterial m = Lit(p, name, colourKey);
    m.baseTexture = texture;
    return m;
}

ArtMaterial Unlit(const std::string& name, const std::string& texture, bool twoSided = false) {
    ArtMaterial m;
    m.name = name;
    m.ambient = m.diffuse = {1, 1, 1};
    m.unlit = true;
    m.twoSided = twoSided;
    m.baseTexture = texture;
    return m;
}

ArtMaterial EnvMapped(const std::string& name, const std::string& texture) {
    ArtMaterial m;
    m.name = name;
    m.ambient = m.diffuse = {1, 1, 1};
    m.envTexture = texture;
    return m;
}

UvFn NoUv() {
    return [](V3, float, float) { return V2{}; };
}

// --- walls -----------------------------------------------------------------

ArtModel Wall(const Params& p, unsigned joins) {
    ArtModel m;
    m.AddMaterial(LitTextured(p, "t1_pierre", "wall.side", "pierre.png"));
    m.AddMaterial(Lit(p, "t1_murdessus", "wall.top"));
    WallShape s{p.Num("wall.half_width"), p.Num("wall.height"), p.Num("wall.bevel"), p.Num("wall.fillet"),
                int(p.Num("wall.arc_segments")), int(p.Num("wall.bevel_segments"))};
    ArtMesh sides, top;
    sides.name = "Mur";
    sides.material = "t1_pierre";
    top.name = "MurDessus";
    top.material = "t1_murdessus";
    WallPiece(sides, top, joins, s);
    m.meshes.push_back(sides);
    m.meshes.push_back(top);
    return m;
}

// --- car -------------------------------------------------------------------
// The car faces -x (heading 0 is west); its right side is -z.

ArtMesh Wheel(const Params& p, V3 centre, bool rightSide) {
    const float r = p.Num("car.wheel_radius"), w = p.Num("car.wheel_half_width");
    ArtMesh m;
    // Profile from the outer face (lathe y = +w) round the tread to the inner face.
    const std::vector<V2> profile = {{0, w - 0.012f}, {r * 0.55f, w - 0.012f}, {r * 0.66f, w},
                                     {r * 0.86f, w},  {r, w - 0.025f},         {r, -(w - 0.025f)},
                                     {r * 0.86f, -w}, {0, -w}};
    Lathe(m, profile, int(p.Num("car.wheel_segments")), [r](V3 q, float, float) {
        // Planar map across the wheel face: the hub picture turns with the wheel.
        return V2{0.5f + q.x / (2.04f * r), 0.5f + q.z / (2.04f * r)};
    });
    m.RotateX(90);  // axis along z, outer face towards +z
    if (rightSide) m.RotateY(180);
    m.Translate(centre);
    return m;
}

ArtModel Car(const Params& p, bool morph) {
    ArtModel m;
    m.AddMaterial(Lit(p, "t1_carrosserie", "car.body"));
    m.AddMaterial(Lit(p, "t1_bande", "car.stripe"));
    m.AddMaterial(Lit(p, "t1_parechoc", "car.bumper"));
    m.AddMaterial(EnvMapped("t1_bulle", "envbulle.png"));
    m.AddMaterial(Unlit("t1_phare", "phare.png"));
    m.AddMaterial(LitTextured(p, "t1_roue", "car.wheel", "roue.png"));

    // The morph target squats on its springs: body a little lower and
    // flatter, bubble pressed down and back, wing dipped.
    const float squat = morph ? p.Num("car.morph_squat") : 0.0f;
    const float flat = morph ? 1.0f - p.Num("car.morph_flatten") : 1.0f;

    const V3 bodyHalf = p.Vec("car.body_half");
    const float bodyY = p.Num("car.body_y");
    ArtMesh& body = m.AddMesh("Carrosserie", "t1_carrosserie");
    // Rounded boxes keep their flat middles one quad wide: under directional
    // lights without highlights a split flat face looks just the same and
    // only adds triangles.
    RoundedBox(body, {0, 0, 0}, bodyHalf, p.Num("car.body_round"), 3, 1);
    body.Scale({1, flat, 1});
    body.Translate({0, bodyY - squat, 0});

    ArtMesh& stripe = m.AddMesh("Bande", "t1_bande");
    RoundedBox(stripe, {0, 0, 0}, {bodyHalf.x * 0.98f, 0.006f, 0.045f}, 0.005f, 1, 1);
    stripe.Translate({0, bodyY - squat + bodyHalf.y * flat - 0.002f, 0});

    ArtMesh& bubble = m.AddMesh("Bulle", "t1_bulle");
    const V3 bubbleHalf = p.Vec("car.bubble_half");
    IcoSphere(bubble, {0, 0, 0}, 2, [](V3) { return 1.0f; }, NoUv());
    bubble.Scale({bubbleHalf.x * (morph ? 1.04f : 1.0f), bubbleHalf.y * flat * (morph ? 0.92f : 1.0f), bubbleHalf.z});
    bubble.Translate({p.Num("car.bubble_x") + (morph ? 0.015f : 0.0f), bodyY - squat * 1.6f + bodyHalf.y * flat, 0});

    ArtMesh& bumpers = m.AddMesh("ParChocs", "t1_parechoc");
    for (int s = -1; s <= 1; s += 2) {
        ArtMesh b;
        RoundedBox(b, {0, 0, 0}, {0.03f, 0.032f, bodyHalf.z * 0.92f}, 0.025f, 1, 1);
        b.Translate({float(s) * (bodyHalf.x + 0.005f), bodyY - squat - bodyHalf.y * 0.45f, 0});
        bumpers.Append(b);
    }
    ArtMesh& wing = m.AddMesh("Aileron", "t1_carrosserie");
    {
        const float wingY = bodyY + bodyHalf.y + 0.085f - squat * (morph ? 2.0f : 0.0f);
        ArtMesh plate;
        RoundedBox(plate, {0, 0, 0}, {0.055f, 0.012f, bodyHalf.z * 1.02f}, 0.011f, 1, 1);
        plate.RotateZ(morph ? -14.0f : -8.0f);  // trailing edge up, more when squatting
        plate.Translate({bodyHalf.x - 0.03f, wingY, 0});
        wing.Append(plate);
        for (int s = -1; s <= 1; s += 2) {
            ArtMesh strut;
            RoundedBox(strut, {0, 0, 0}, {0.014f, 0.05f, 0.012f}, 0.01f, 1, 1);
            strut.Translate({bodyHalf.x - 0.035f, wingY - 0.05f, float(s) * bodyHalf.z * 0.6f});
            wing.Append(strut);
        }
    }
    ArtMesh& lights = m.AddMesh("Phares", "t1_phare");
    for (int s = -1; s <= 1; s += 2) {
        ArtMesh l;
        RoundedBox(l, {0, 0, 0}, {0.012f, 0.028f, 0.045f}, 0.011f, 1, 1);
        l.Translate({-bodyHalf.x - 0.002f, bodyY - squat + bodyHalf.y * 0.25f, float(s) * bodyHalf.z * 0.58f});
        for (V2& t : l.uv) t = {0.5f, 0.5f};
        lights.Append(l);
    }

    // Wheels keep their shape in both files, so the morph never touches them
    // and their centres stay where the scene spins them.
    const float wx = p.Num("car.wheel_x"), wz = p.Num("car.wheel_z"), wy = p.Num("car.wheel_radius");
    struct W {
        const char* name;
        float x, z;
        bool right;
    };
    const W wheels[4] = {{"RoueAvD", -wx, -wz, true}, {"RoueAvG", -wx, wz, false},
                         {"RoueArD", wx, -wz, true},  {"RoueArG", wx, wz, false}};
    for (const W& w : wheels) {
        ArtMesh wheel = Wheel(p, {w.x, wy, w.z}, w.right);
        wheel.name = w.name;
        wheel.material = "t1_roue";
        m.meshes.push_back(wheel);
    }
    return m;
}

// --- pushable object -------------------------------------------------------
// A rounded cube centred on the tumbling pivot, with the same picture on all
// six faces: after any quarter roll it looks just as it did before.

ArtModel Objet(const Params& p, bool morph) {
    ArtModel m;
    m.AddMaterial(LitTextured(p, "t1_caisse", "objet.colour", "caisse.png"));
    const float h = p.Num("objet.half");
    ArtMesh& cube = m.AddMesh("Objet", "t1_caisse");
    RoundedBox(cube, {0, 0, 0}, {h, h, h}, p.Num("objet.round"), 3, 1);
    if (morph) {
        const float s = 1.0f - p.Num("objet.morph_shrink");
        cube.Scale({s, s, s});
    }
    cube.Translate({0, h, 0});
    return m;
}

// --- object fixed in a hole ---------------------------------------------------
// A low plinth filling the hole and a gem above it. The target turns the gem
// a quarter turn: as a repeating ramp the gem twists, shrinks and swells back
// to the very same shape, so the restart of the ramp does not show.

ArtModel ObjetOn(const Params& p, bool morph) {
    ArtModel m;
    m.AddMaterial(LitTextured(p, "t1_socle", "objeton.plinth", "caisse.png"));
    m.AddMaterial(Lit(p, "t1_gemme", "objeton.gem", true));
    const float h = p.Num("objeton.half"), t = p.Num("objeton.height");
    ArtMesh& plinth = m.AddMesh("Socle", "t1_socle");
    RoundedBox(plinth, {0, t * 0.5f, 0}, {h, t * 0.5f, h}, t * 0.4f, 2, 1);
    ArtMesh& gem = m.AddMesh("Gemme", "t1_gemme");
    const float gr = p.Num("objeton.gem_radius"), gy = p.Num("objeton.gem_y");
    const float top = gy + gr * 1.1f, bottom = t * 0.8f;
    const uint32_t apex = gem.Add({0, top, 0}), foot = gem.Add({0, bottom, 0});
    const float turn = morph ? kPi / 2 : 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float a = turn + kPi / 2 * float(i);
        gem.Add({gr * std::cos(a), gy, gr * std::sin(a)});
    }
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t a = 2 + i, b = 2 + (i + 1) % 4;
        gem.Tri(apex, b, a);   // the ring turns from +x to +z: (apex, b, a) faces out
        gem.Tri(foot, a, b);
    }
    return m;
}

// --- bomb --------------------------------------------------------------------

ArtModel Bombe(const Params& p) {
    ArtModel m;
    m.AddMaterial(EnvMapped("t1_bombe", "envbombe.png"));
    m.AddMaterial(Lit(p, "t1_laiton", "bomb.brass"));
    m.AddMaterial(Lit(p, "t1_meche", "bomb.fuse"));
    m.AddMaterial(Unlit("t1_etincelle", "explosion.png", true));
    const float r = p.Num("bomb.radius"), cy = p.Num("bomb.centre_y");
    ArtMesh& ball = m.AddMesh("Bombe", "t1_bombe");
    const int stacks = 10;
    const std::vector<V2> prof = SphereProfile(r, stacks);
    Lathe(ball, prof, 16, NoUv());
    ball.Translate({0, cy, 0});
    ArtMesh& cap = m.AddMesh("Bouchon", "t1_laiton");
    const float cr = r * 0.32f, capTop = cy + r + 0.04f;
    Lathe(cap, {{0, capTop}, {cr * 0.8f, capTop}, {cr, capTop - 0.012f}, {cr, cy + r - 0.04f}, {0, cy + r - 0.04f}}, 12,
          NoUv());
    ArtMesh& fuse = m.AddMesh("Meche", "t1_meche");
    std::vector<V3> path;
    for (int k = 0; k <= 5; ++k) {
        const float f = float(k) / 5.0f;
        path.push_back({0.09f * f * f, capTop - 0.01f + 0.13f * f, 0.03f * f});
    }
    Tube(fuse, path, 0.016f, 6);
    ArtMesh& spark = m.AddMesh("Etincelle", "t1_etincelle");
    IcoSphere(spark, path.back() + V3{0.008f, 0.012f, 0.003f}, 1,
              [](V3 d) { return 0.02f + 0.045f * std::pow(std::fabs(d.x * d.y * d.z) * 5.2f, 2.0f); },
              [](V3, float, float) { return V2{0.5f, 0.08f}; });
    return m;
}

// --- special 2 x 2 piece -------------------------------------------------------
// A square planter with a round tree, centred on the corner point of its four
// cells (it spans -1..1 in x and z).

ArtModel Special(const Params& p) {
    ArtModel m;
    m.AddMaterial(Lit(p, "t1_bac", "special.planter"));
    m.AddMaterial(Lit(p, "t1_terre", "special.soil"));
    m.AddMaterial(Lit(p, "t1_tronc", "special.trunk"));
    m.AddMaterial(Lit(p, "t1_feuillage", "special.leaves"));
    const float half = p.Num("special.planter_half"), ph = p.Num("special.planter_height");
    ArtMesh& planter = m.AddMesh("Bac", "t1_bac");
    RoundedBox(planter, {0, ph * 0.5f, 0}, {half, ph * 0.5f, half}, 0.06f, 2, 1);
    ArtMesh& soil = m.AddMesh("Terre", "t1_terre");
    const float si = half - 0.09f, sy = ph + 0.004f;
    const uint32_t a = soil.Add({-si, sy, -si}), b = soil.Add({si, sy, -si}), c = soil.Add({si, sy, si}),
                   d = soil.Add({-si, sy, si});
    soil.Quad(a, d, c, b);  // seen from above, -z to +z to +x is counter-clockwise
    const float crownY = p.Num("special.crown_y"), crownR = p.Num("special.crown_radius");
    ArtMesh& trunk = m.AddMesh("Tronc", "t1_tronc");
    Lathe(trunk, {{0.07f, crownY}, {0.09f, ph + 0.2f}, {0.13f, ph}}, 10, NoUv());
    ArtMesh& leaves = m.AddMesh("Feuillage", "t1_feuillage");
    const uint32_t seed = uint32_t(p.Num("special.seed"));
    auto lumpy = [seed](float r, uint32_t s) {
        return [r, s, seed](V3 d) { return r * (0.88f + 0.24f * ValueNoise3(d.x * 2.2f, d.y * 2.2f, d.z * 2.2f, seed + s)); };
    };
    IcoSphere(leaves, {0, crownY, 0}, 2, lumpy(crownR, 0), NoUv());
    for (int i = 0; i < 3; ++i) {
        const float a = 2 * kPi * float(i) / 3.0f + 0.4f;
        IcoSphere(leaves, {std::cos(a) * crownR * 0.62f, crownY - crownR * 0.25f, std::sin(a) * crownR * 0.62f}, 1,
                  lumpy(crownR * 0.5f, uint32_t(i + 1)), NoUv());
    }
    return m;
}

// --- explosion -----------------------------------------------------------------
// One material for every mesh, so the fade the scene applies to the last
// mesh's material takes the whole fireball with it.

ArtModel Explosion(const Params& p) {
    ArtModel m;
    ArtMaterial fire = Unlit("t1_explosion", "explosion.png", true);
    fire.alpha = 0.5f;
    m.AddMaterial(fire);
    const float r = p.Num("explosion.radius"), cy = p.Num("explosion.centre_y");
    const uint32_t seed = uint32_t(p.Num("explosion.seed"));
    ArtMesh& spikes = m.AddMesh("Eclats", "t1_explosion");
    {
        ArtMesh ico;
        IcoSphere(ico, {0, 0, 0}, 0, [](V3) { return 1.0f; }, NoUv());
        for (size_t i = 0; i < ico.pos.size(); ++i) {
            const V3 d = Normalize(ico.pos[i]);
            const float len = r * (1.5f + 0.6f * Hash01(seed + uint32_t(i)));
            ArtMesh cone;
            Lathe(cone, {{0, len}, {r * 0.22f, r * 0.3f}, {0, r * 0.1f}}, 5,
                  [](V3, float, float along) { return V2{0.5f, 0.9f - 0.75f * along}; });
            // Point the cone's +y axis along d.
            const V3 up{0, 1, 0};
            V3 axis = Cross(up, d);
            const float s = Length(axis), c = Dot(up, d);
            if (s > 1e-5f) {
                axis = axis * (1.0f / s);
                const float ang = std::atan2(s, c);
                const float cs = std::cos(ang), sn = std::sin(ang), t = 1 - cs;
                const float x = axis.x, y = axis.y, z = axis.z;
                const float mat[12] = {t * x * x + cs,     t * x * y - sn * z, t * x * z + sn * y, 0,
                                       t * x * y + sn * z, t * y * y + cs,     t * y * z - sn * x, 0,
                                       t * x * z - sn * y, t * y * z + sn * x, t * z * z + cs,     0};
                cone.Transform(mat);
            } else if (c < 0) {
                cone.RotateX(180);
            }
            spikes.Append(cone);
        }
        spikes.Translate({0, cy, 0});
    }
    ArtMesh& ball = m.AddMesh("Boule", "t1_explosion");
    IcoSphere(ball, {0, cy, 0}, 2,
              [r, seed](V3 d) { return r * (0.75f + 0.5f * ValueNoise3(d.x * 2.5f, d.y * 2.5f, d.z * 2.5f, seed)); },
              [r, cy](V3 q, float around, float) {
                  const float dist = Length(q - V3{0, cy, 0});
                  return V2{around, std::fmin(0.95f, std::fmax(0.05f, (dist / r - 0.7f) * 1.2f))};
              });
    return m;
}

// --- floor and background -------------------------------------------------------

ArtModel Sol(const Params& p) {
    // The scene lays the floor cell by cell with this object's material; the
    // mesh itself is one board-sized quad in world units.
    ArtModel m;
    m.AddMaterial(LitTextured(p, "t1_sol", "floor.colour", "sol.png"));
    ArtMesh& q = m.AddMesh("Sol", "t1_sol");
    const uint32_t a = q.Add({-0.5f, 0, -0.375f}, {0, 0}), b = q.Add({0.5f, 0, -0.375f}, {20, 0}),
                   c = q.Add({0.5f, 0, 0.375f}, {20, 15}), d = q.Add({-0.5f, 0, 0.375f}, {0, 15});
    q.Quad(a, d, c, b);
    return m;
}

ArtModel Fond(const Params& p) {
    // A sphere around the whole world, seen from inside: the sky above the
    // horizon and a sea of clouds below the floating board.
    ArtModel m;
    m.AddMaterial(Unlit("t1_ciel", "ciel.png", true));
    ArtMesh& s = m.AddMesh("Ciel", "t1_ciel");
    const float r = p.Num("background.radius");
    const int stacks = 24;
    const std::vector<V2> prof = SphereProfile(r, stacks);
    Lathe(s, prof, 32, [](V3, float around, float along) { return V2{around, along}; });
    s.FlipWinding();
    return m;
}

}  // namespace

ArtModel CarModel(const Params& p, bool morph) { return Car(p, morph); }

std::vector<NamedModel> BuildModels(const Params& p) {
    std::vector<NamedModel> out;
    for (const WallEntry& w : kWallTable) out.push_back({w.file, Wall(p, w.joins)});
    out.push_back({"explosion.3do", Explosion(p)});
    out.push_back({"car.3do", Car(p, false)});
    out.push_back({"carmorph.3do", Car(p, true)});
    out.push_back({"sol.3do", Sol(p)});
    out.push_back({"objet.3do", Objet(p, false)});
    out.push_back({"objetmorph.3do", Objet(p, true)});
    out.push_back({"bombe.3do", Bombe(p)});
    out.push_back({"objeton.3do", ObjetOn(p, false)});
    out.push_back({"objetonmorph.3do", ObjetOn(p, true)});
    out.push_back({"special.3do", Special(p)});
    out.push_back({"fond.3do", Fond(p)});
    return out;
}

}  // namespace art
