// What the built data.pak holds for theme 1, checked through the game's own
// .3do reader and a PNG decoder: every file the theme loader asks for, models
// whose meshes and materials resolve, morph pairs of one structure, textures
// in the forms the loader and the board scene rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "kit/png_write.h"
#include "theme_data.h"

using namespace arttest;

namespace {

// Every file the theme loader opens, named after the game's resource table.
const char* const kLoaderModels[] = {
    "explosion.3do", "car.3do", "carmorph.3do", "sol.3do", "objet.3do", "objetmorph.3do", "bombe.3do",
    "objeton.3do", "objetonmorph.3do", "special.3do", "fond.3do",
};
const char* const kLoaderTextures[] = {
    "bordure.png", "start.png", "arrive.png", "shadow.png", "shadowbomb.png",
    "shadowcar.png", "detail.png", "trace1.png", "trace2.png",
};

std::vector<std::string> AllModels() {
    std::vector<std::string> out;
    for (const WallFile& w : kWalls) out.push_back(w.file);
    for (const char* m : kLoaderModels) out.push_back(m);
    return out;
}

bool DecodeTexture(const std::string& file, art::Image& img) {
    const auto& m = ThemeMembers();
    auto it = m.find("texture/" + file);
    if (it == m.end()) return false;
    return art::ReadPngMemory(it->second.data(), it->second.size(), img);
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

TEST(ThemeArchive, HoldsEveryFileTheThemeLoaderOpens) {
    const auto& m = ThemeMembers();
    ASSERT_FALSE(m.empty()) << "no theme 1 members in " << PakPath();
    EXPECT_TRUE(m.count("theme.ini"));
    for (const std::string& f : AllModels()) EXPECT_TRUE(m.count("3d/" + f)) << f;
    for (const char* t : kLoaderTextures) EXPECT_TRUE(m.count(std::string("texture/") + t)) << t;
}

TEST(ThemeArchive, EveryModelReadsAndEveryMeshFindsItsMaterialAndTextures) {
    const auto& members = ThemeMembers();
    for (const std::string& f : AllModels()) {
        SCOPED_TRACE(f);
        File3do file;
        if (!LoadModel(f, file)) continue;
        EXPECT_FALSE(file.meshes.empty());
        std::set<std::string> names;
        for (const MaterialRecord3do& mat : file.materials) {
            names.insert(mat.name);
            // The loader stops the whole theme at the first texture it cannot open.
            for (const std::string& t : {mat.baseTexture, mat.envTexture})
                if (!t.empty()) EXPECT_TRUE(members.count("texture/" + t)) << mat.name << " names " << t;
        }
        for (const MeshRecord3do& mesh : file.meshes) {
            EXPECT_TRUE(names.count(mesh.materialName)) << mesh.name << " uses " << mesh.materialName;
            EXPECT_FALSE(mesh.triangles.empty()) << mesh.name;
        }
    }
}

// Materials are shared by name between every object the game loads, and the
// first definition wins: one name must mean one material across the theme.
TEST(ThemeArchive, MaterialsOfOneNameAreDefinedAlikeInEveryFile) {
    std::map<std::string, std::pair<std::string, MaterialRecord3do>> seen;
    for (const std::string& f : AllModels()) {
        File3do file;
        if (!LoadModel(f, file)) continue;
        for (const MaterialRecord3do& m : file.materials) {
            auto it = seen.find(m.name);
            if (it == seen.end()) {
                seen[m.name] = {f, m};
                continue;
            }
            const MaterialRecord3do& a = it->second.second;
            bool same = a.alpha == m.alpha && a.shadingMode == m.shadingMode && a.lighting == m.lighting &&
                        a.twoSided == m.twoSided && a.baseTexture == m.baseTexture && a.envTexture == m.envTexture;
            for (int i = 0; i < 3; ++i) same = same && a.ambient[i] == m.ambient[i] && a.diffuse[i] == m.diffuse[i];
            EXPECT_TRUE(same) << m.name << " differs between " << it->second.first << " and " << f;
        }
    }
}

TEST(ThemeArchive, ModelsStayWithinTheirTriangleBudgets) {
    for (const WallFile& w : kWalls) {
        File3do file;
        if (!LoadModel(w.file, file)) continue;
        size_t tris = 0;
        for (const MeshRecord3do& m : file.meshes) tris += m.triangles.size();
        EXPECT_LT(tris, 1000u) << w.file;
    }
    File3do car;
    ASSERT_TRUE(LoadModel("car.3do", car));
    size_t tris = 0;
    for (const MeshRecord3do& m : car.meshes) tris += m.triangles.size();
    EXPECT_LT(tris, 5000u);
}

// A morph blends start and target mesh by mesh and vertex by vertex, matched
// by position in the files; the triangles are the start's.
TEST(ThemeArchive, MorphPairsShareTheirStructure) {
    const std::pair<const char*, const char*> pairs[] = {
        {"car.3do", "carmorph.3do"}, {"objet.3do", "objetmorph.3do"}, {"objeton.3do", "objetonmorph.3do"}};
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a);
        File3do s, t;
        if (!LoadModel(a, s) || !LoadModel(b, t)) continue;
        ASSERT_EQ(s.meshes.size(), t.meshes.size());
        bool anyMoves = false;
        for (size_t i = 0; i < s.meshes.size(); ++i) {
            const MeshRecord3do &ms = s.meshes[i], &mt = t.meshes[i];
            EXPECT_EQ(ms.name, mt.name);
            EXPECT_EQ(ms.materialName, mt.materialName);
            ASSERT_EQ(ms.positions.size(), mt.positions.size()) << ms.name;
            ASSERT_EQ(ms.triangles.size(), mt.triangles.size()) << ms.name;
            for (size_t k = 0; k < ms.triangles.size(); ++k)
                for (int c = 0; c < 3; ++c) ASSERT_EQ(ms.triangles[k].v[c], mt.triangles[k].v[c]) << ms.name;
            for (size_t k = 0; k < ms.positions.size(); ++k)
                if (std::fabs(ms.positions[k].x - mt.positions[k].x) + std::fabs(ms.positions[k].y - mt.positions[k].y) +
                        std::fabs(ms.positions[k].z - mt.positions[k].z) > 1e-5f)
                    anyMoves = true;
        }
        EXPECT_TRUE(anyMoves) << "the target is the start shape: nothing would move";
    }
}

// The scene hides the wheel meshes on the car body and spins each one about
// its own box centre, so each must be where its name says and both files
// must hold it unchanged (a morphing wheel would leave its axle).
TEST(ThemeArchive, WheelsSitAtTheirCornersAndDoNotMorph) {
    File3do car, target;
    ASSERT_TRUE(LoadModel("car.3do", car));
    ASSERT_TRUE(LoadModel("carmorph.3do", target));
    // The car faces -x (heading 0 is west), so its right side is -z.
    const struct {
        const char* name;
        float sx, sz;
    } wheels[] = {{"RoueAvD", -1, -1}, {"RoueAvG", -1, 1}, {"RoueArD", 1, -1}, {"RoueArG", 1, 1}};
    for (const auto& w : wheels) {
        SCOPED_TRACE(w.name);
        const MeshRecord3do* m = nullptr;
        size_t index = 0;
        for (size_t i = 0; i < car.meshes.size(); ++i)
            if (car.meshes[i].name == w.name) {
                EXPECT_EQ(m, nullptr) << "two meshes of one wheel name";
                m = &car.meshes[i];
                index = i;
            }
        ASSERT_NE(m, nullptr);
        Vector3f lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const Vector3f& p : m->positions) {
            lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
            hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
        }
        const float cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2, cz = (lo.z + hi.z) / 2;
        EXPECT_GT(cx * w.sx, 0.1f);
        EXPECT_GT(cz * w.sz, 0.1f);
        EXPECT_NEAR(lo.y, 0.0f, 0.01f) << "the wheel should stand on the floor";
        EXPECT_NEAR(cy, (hi.y - lo.y) / 2, 1e-3f);
        const MeshRecord3do& t = target.meshes[index];
        ASSERT_EQ(t.positions.size(), m->positions.size());
        for (size_t k = 0; k < t.positions.size(); ++k) {
            EXPECT_EQ(t.positions[k].x, m->positions[k].x);
            EXPECT_EQ(t.positions[k].y, m->positions[k].y);
            EXPECT_EQ(t.positions[k].z, m->positions[k].z);
        }
    }
}

// The theme fades the material of the explosion's last mesh; a mesh with any
// other material would stay opaque while the rest vanishes.
TEST(ThemeArchive, ExplosionFadesAsOne) {
    File3do f;
    ASSERT_TRUE(LoadModel("explosion.3do", f));
    ASSERT_FALSE(f.meshes.empty());
    const std::string& faded = f.meshes.back().materialName;
    for (const MeshRecord3do& m : f.meshes) EXPECT_EQ(m.materialName, faded) << m.name;
}

// The gem of a fixed object turns on a repeating ramp: its target must be the
// same shape turned, or the restart of the ramp would jump.
TEST(ThemeArchive, FixedObjectTargetIsTheSameShapeTurned) {
    File3do s, t;
    ASSERT_TRUE(LoadModel("objeton.3do", s));
    ASSERT_TRUE(LoadModel("objetonmorph.3do", t));
    ASSERT_EQ(s.meshes.size(), t.meshes.size());
    for (size_t i = 0; i < s.meshes.size(); ++i) {
        const auto& a = s.meshes[i].positions;
        const auto& b = t.meshes[i].positions;
        ASSERT_EQ(a.size(), b.size());
        for (const Vector3f& p : b) {
            float best = 1e9f;
            for (const Vector3f& q : a) best = std::fmin(best, std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z));
            EXPECT_LT(best, 1e-4f) << s.meshes[i].name << ": a target vertex that the start shape lacks";
        }
    }
}

TEST(ThemeArchive, TexturesHaveTheFormsTheGameNeeds) {
    const auto& members = ThemeMembers();
    int count = 0;
    for (const auto& [name, bytes] : members) {
        if (name.compare(0, 8, "texture/") != 0) continue;
        SCOPED_TRACE(name);
        ++count;
        art::Image img;
        ASSERT_TRUE(art::ReadPngMemory(bytes.data(), bytes.size(), img)) << "not an 8-bit RGB(A) PNG";
        // OpenGL 1.1 takes power-of-two sizes only.
        EXPECT_TRUE(PowerOfTwo(img.width) && PowerOfTwo(img.height)) << img.width << "x" << img.height;
    }
    EXPECT_GT(count, 0);

    art::Image detail;
    ASSERT_TRUE(DecodeTexture("detail.png", detail));
    EXPECT_EQ(detail.width, 256);
    EXPECT_EQ(detail.height, 256);
    EXPECT_EQ(detail.channels, 4);

    // Marks, shadows and traces are blended over the floor: without alpha
    // they would cover their cell with an opaque square. Their corners stay
    // clear so the square never shows.
    for (const char* t : {"start.png", "arrive.png", "shadow.png", "shadowbomb.png", "shadowcar.png", "trace1.png",
                          "trace2.png"}) {
        SCOPED_TRACE(t);
        art::Image img;
        ASSERT_TRUE(DecodeTexture(t, img));
        ASSERT_EQ(img.channels, 4);
        EXPECT_EQ(img.At(0, 0)[3], 0);
        EXPECT_EQ(img.At(img.width - 1, img.height - 1)[3], 0);
    }
}
