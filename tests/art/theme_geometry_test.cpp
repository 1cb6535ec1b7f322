// Shapes of theme 1 as the game will see them after loading (snapped to the
// loader's grid, normals from the game's own mesh code): wall pieces that
// meet without gaps or shading seams, faces turned the right way, and a block
// that rolls over towards the push and lands looking as it did.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "game/state/math3d.h"
#include "gfx/objet3d.h"
#include "scene/theme_settings.h"
#include "theme_data.h"

using namespace arttest;

namespace {

struct Vertex {
    Vector3f p;  // snapped
    Vector3f n;  // the loader's smooth vertex normal
    std::string mesh;
};

// All vertices of a model, snapped, with the vertex normals the loader
// computes for each mesh on its own.
std::vector<Vertex> LoadedVertices(const File3do& f) {
    std::vector<Vertex> out;
    for (const MeshRecord3do& r : f.meshes) {
        Mesh3D m;
        m.Allocate(uint32_t(r.positions.size()), uint32_t(r.triangles.size()));
        for (size_t i = 0; i < r.positions.size(); ++i) m.positions[i] = Snapped(r.positions[i]);
        for (size_t i = 0; i < r.triangles.size(); ++i) m.triangles[i] = r.triangles[i];
        m.ComputeVertexNormals();
        for (size_t i = 0; i < r.positions.size(); ++i) out.push_back({m.positions[i], m.vertexNormals[i], r.name});
    }
    return out;
}

// Snapped border coordinates of a cell: the loader shifts every vertex by
// the same amount, so a neighbour's border lies exactly one cell further.
const float kBorderLow = SnapCoordinate(-0.5f - 0.001f);   // x and y are snapped from c - 0.001
const float kBorderHigh = SnapCoordinate(0.5f - 0.001f);
const float kBorderLowZ = SnapCoordinate(-0.5f + 0.001f);  // z from c + 0.001
const float kBorderHighZ = SnapCoordinate(0.5f + 0.001f);

// Side s of the cell: 0 right (+x), 1 down (+z), 2 left (-x), 3 up (-z).
bool OnSide(const Vector3f& p, int side) {
    const float e = 1e-5f;
    switch (side) {
        case 0: return std::fabs(p.x - kBorderHigh) < e;
        case 1: return std::fabs(p.z - kBorderHighZ) < e;
        case 2: return std::fabs(p.x - kBorderLow) < e;
        default: return std::fabs(p.z - kBorderLowZ) < e;
    }
}

// The coordinate along a side's border (z for left/right, x for up/down) and the height.
std::pair<float, float> AlongSide(const Vector3f& p, int side) {
    return side % 2 == 0 ? std::make_pair(p.z, p.y) : std::make_pair(p.x, p.y);
}

File3do Wall(int i) {
    File3do f;
    LoadModel(kWalls[i].file, f);
    return f;
}

}  // namespace

// Every joined side of every piece meets every piece joined from the other
// side in the same border vertices with the same normals; unjoined sides
// never reach the border (they end in a round cap inside the cell).
TEST(WallPieces, JoinedSidesMeetWithoutGapsOrShadingSeams) {
    std::vector<std::vector<Vertex>> pieces;
    for (int i = 0; i < 16; ++i) pieces.push_back(LoadedVertices(Wall(i)));
    for (int i = 0; i < 16; ++i)
        for (int side = 0; side < 4; ++side) {
            SCOPED_TRACE(std::string(kWalls[i].file) + " side " + std::to_string(side));
            int onBorder = 0;
            for (const Vertex& v : pieces[i]) onBorder += OnSide(v.p, side);
            if (!(kWalls[i].joins & (1u << side))) {
                EXPECT_EQ(onBorder, 0) << "an unjoined side reaches the cell border";
                continue;
            }
            EXPECT_GT(onBorder, 4);
            const int opposite = (side + 2) % 4;
            for (int j = 0; j < 16; ++j) {
                if (!(kWalls[j].joins & (1u << opposite))) continue;
                // Every border vertex of piece i has a twin on piece j's
                // facing border, at the same height and place along it, with
                // the same normal (so the light runs on across the join).
                for (const Vertex& v : pieces[i]) {
                    if (!OnSide(v.p, side)) continue;
                    const auto a = AlongSide(v.p, side);
                    bool matched = false;
                    for (const Vertex& w : pieces[j]) {
                        if (!OnSide(w.p, opposite) || w.mesh != v.mesh) continue;
                        const auto b = AlongSide(w.p, opposite);
                        if (std::fabs(a.first - b.first) > 1e-5f || std::fabs(a.second - b.second) > 1e-5f) continue;
                        matched = true;
                        const float dot = v.n.x * w.n.x + v.n.y * w.n.y + v.n.z * w.n.z;
                        EXPECT_GT(dot, 0.995f) << kWalls[j].file << " at " << a.first << "," << a.second;
                    }
                    EXPECT_TRUE(matched) << "gap against " << kWalls[j].file << " at " << a.first << "," << a.second;
                }
            }
        }
}

// The joins are left open: a face lying in the border plane would be a wall
// inside the wall, and the floor would flicker through it.
TEST(WallPieces, JoinsAreOpenAndEveryFaceLooksOutwards) {
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(kWalls[i].file);
        const File3do f = Wall(i);
        for (const MeshRecord3do& m : f.meshes)
            for (const Triangle3do& t : m.triangles) {
                const Vector3f a = Snapped(m.positions[t.v[0]]), b = Snapped(m.positions[t.v[1]]),
                               c = Snapped(m.positions[t.v[2]]);
                for (int side = 0; side < 4; ++side)
                    EXPECT_FALSE(OnSide(a, side) && OnSide(b, side) && OnSide(c, side)) << "face in the join plane";
                // The loader's face normal (C - A) x (B - A) of a clockwise front face.
                const Vector3f u{c.x - a.x, c.y - a.y, c.z - a.z}, v{b.x - a.x, b.y - a.y, b.z - a.z};
                const Vector3f n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
                const float cx = (a.x + b.x + c.x) / 3, cz = (a.z + b.z + c.z) / 3;
                // Tops face up; sides face away from the wall's own centre line.
                EXPECT_TRUE(n.y > 0 || n.x * cx + n.z * cz > 0) << m.name << " has a face turned inwards";
            }
    }
}

// Closed meshes must face outwards (their signed volume with the game's
// clockwise front faces is negative in the usual counter-clockwise sense);
// the background sphere is seen from inside and faces inwards.
TEST(ThemeModels, ClosedMeshesFaceOutwardsAndTheBackgroundInwards) {
    const char* files[] = {"car.3do", "carmorph.3do", "objet.3do", "objetmorph.3do", "objeton.3do",
                           "objetonmorph.3do", "bombe.3do", "special.3do", "explosion.3do", "fond.3do"};
    for (const char* file : files) {
        File3do f;
        if (!LoadModel(file, f)) continue;
        for (const MeshRecord3do& m : f.meshes) {
            SCOPED_TRACE(std::string(file) + " " + m.name);
            // Closed: every edge (by position) is used once in each direction.
            std::map<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>, int> edges;
            auto key = [&](uint32_t i) {
                const Vector3f p = Snapped(m.positions[i]);
                return std::make_tuple(p.x, p.y, p.z);
            };
            double volume = 0;
            for (const Triangle3do& t : m.triangles) {
                const Vector3f a = m.positions[t.v[0]], b = m.positions[t.v[1]], c = m.positions[t.v[2]];
                volume += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                           double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                           double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) / 6.0;
                for (int e = 0; e < 3; ++e) {
                    const auto p = key(t.v[e]), q = key(t.v[(e + 1) % 3]);
                    if (p == q) continue;
                    edges[{p, q}] += 1;
                }
            }
            bool closed = true;
            for (const auto& [e, n] : edges) {
                auto back = edges.find({e.second, e.first});
                if (n != 1 || back == edges.end() || back->second != 1) closed = false;
            }
            if (!closed) continue;  // open parts (soil, trunk) have no inside
            if (std::string(file) == "fond.3do")
                EXPECT_GT(volume, 0) << "the sky faces away from the camera inside it";
            else
                EXPECT_LT(volume, 0) << "faces turned inwards";
        }
    }
}

namespace {

ThemeSettings ReadThemeIni() {
    const auto& m = ThemeMembers();
    auto it = m.find("theme.ini");
    std::map<std::string, std::string> values;
    if (it != m.end()) {
        std::string text(it->second.begin(), it->second.end()), line;
        for (size_t at = 0; at <= text.size(); ++at) {
            if (at == text.size() || text[at] == '\n' || text[at] == '\r') {
                const size_t eq = line.find('=');
                if (eq != std::string::npos) {
                    std::string k = line.substr(0, eq);
                    for (char& c : k) c = char(std::tolower(static_cast<unsigned char>(c)));
                    values[k] = line.substr(eq + 1);
                }
                line.clear();
            } else {
                line += text[at];
            }
        }
    }
    ThemeSettings s = DefaultThemeSettings();
    ReadThemeSettings(
        [&](const char* key) -> const char* {
            std::string k = key;
            for (char& c : k) c = char(std::tolower(static_cast<unsigned char>(c)));
            auto v = values.find(k);
            return v == values.end() ? nullptr : v->second.c_str();
        },
        s);
    return s;
}

// Where the scene draws an object vertex (in cells) when the object has
// rolled by `angles` (degrees) from rest at the origin: translate by the
// pivot, the orientation matrix, translate back.
Vector3f Rolled(const Vector3f& v, const Vector3f& angles, const Vector3f& pivot) {
    float m[16];
    QuatToMatrix(QuatMultiply(QuatIdentity(), QuatFromEuler(angles.x, angles.y, angles.z)), m);
    const Vector3f d{v.x - pivot.x, v.y - pivot.y, v.z - pivot.z};
    return {pivot.x + m[0] * d.x + m[4] * d.y + m[8] * d.z, pivot.y + m[1] * d.x + m[5] * d.y + m[9] * d.z,
            pivot.z + m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

}  // namespace

// A push south (+z) rolls by BlocRotateVertical, a push east (+x) by
// BlocRotateHorizontal (both times +1). Halfway through, the block's top has
// tipped towards the push; at the end it rests as before, every vertex on a
// vertex of the unrolled block; during the roll it never sinks deep into the floor.
TEST(ThemeModels, ObjectRollsOverTowardsThePushAndLandsUnchanged) {
    const ThemeSettings s = ReadThemeIni();
    File3do f;
    ASSERT_TRUE(LoadModel("objet.3do", f));
    std::vector<Vector3f> verts;
    float top = -1e9f;
    for (const MeshRecord3do& m : f.meshes)
        for (const Vector3f& p : m.positions) {
            verts.push_back(p);
            top = std::fmax(top, p.y);
        }
    ASSERT_FALSE(verts.empty());
    const struct {
        const char* push;
        Vector3f angles;
        float dx, dz;
    } pushes[] = {{"south", s.BlocRotateVertical, 0, 1}, {"east", s.BlocRotateHorizontal, 1, 0}};
    for (const auto& push : pushes) {
        SCOPED_TRACE(push.push);
        const Vector3f half{push.angles.x * 0.5f, push.angles.y * 0.5f, push.angles.z * 0.5f};
        const Vector3f tip = Rolled({0, top, 0}, half, s.RotationCenter);
        EXPECT_GT(tip.x * push.dx + tip.z * push.dz, 0.2f) << "the top does not tip towards the push";
        float lowest = 1e9f;
        for (int k = 0; k <= 20; ++k) {
            const float f = float(k) / 20;
            const Vector3f a{push.angles.x * f, push.angles.y * f, push.angles.z * f};
            for (const Vector3f& v : verts) lowest = std::fmin(lowest, Rolled(v, a, s.RotationCenter).y);
        }
        EXPECT_GT(lowest, -0.12f) << "the block sinks into the floor while rolling";
        for (const Vector3f& v : verts) {
            const Vector3f r = Rolled(v, push.angles, s.RotationCenter);
            float best = 1e9f;
            for (const Vector3f& w : verts)
                best = std::fmin(best, std::fabs(r.x - w.x) + std::fabs(r.y - w.y) + std::fabs(r.z - w.z));
            ASSERT_LT(best, 2e-3f) << "after a full roll the block no longer looks as it did";
        }
    }
}
