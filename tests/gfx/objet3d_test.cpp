// Objet3D built from generated .3do files: list order, snapping, materials,
// normals, bounds, copies and morphing. No texture is involved, so nothing
// here needs an OpenGL context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "gfx/objet3d.h"
#include "test_images.h"

namespace {

// Gives each test a directory for its generated files and points the object and texture lookups at
// it. The material table is global and outlives a test, so TearDown empties it; tests that expect
// a count of 0 or a first definition rely on that.
class ObjetTest : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = TestDir("objet3d");
        SetObjectDirectory(dir.c_str());
        SetTextureDirectory(dir.c_str());
    }
    void TearDown() override { ClearMaterials(); }
    // A failed ASSERT returns only from Write, so the test goes on and fails again at its Load.
    // The two parts of the path are joined as they are, so dir has to end in a separator.
    void Write(const char* file, const File3do& f) { ASSERT_TRUE(Write3doFile((dir + file).c_str(), f)); }
};

// Compares bits, not values: 0.0 and -0.0 count as different. Use it where a result must be an
// exact copy, and ExpectNear where rounding is allowed.
bool Same(const Vector3f& a, const Vector3f& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectNear(const Vector3f& want, const Vector3f& got, float tol, const char* what) {
    EXPECT_NEAR(want.x, got.x, tol) << what;
    EXPECT_NEAR(want.y, got.y, tol) << what;
    EXPECT_NEAR(want.z, got.z, tol) << what;
}

File3do ThreeMeshes() {
    File3do f;
    // The value 0.0105 falls between two thousandths, which makes the effect of snapping visible;
    // the replaced corner does the same for negative numbers.
    MeshRecord3do first = QuadMesh("Roue", "gomme", 0.0105f, 0.0105f, 1, 1, 0.0105f);
    first.positions[3] = Vector3f{-0.0105f, -0.0105f, -0.0105f};
    // Two meshes share the name Roue on purpose but lie in different places, so a test can tell
    // which of them a lookup returned.
    f.meshes = {first, QuadMesh("Chassis", "gomme", 2, 2, 3, 3), QuadMesh("Roue", "gomme", 4, 4, 5, 5)};
    f.materials = {PlainMaterial("gomme")};
    return f;
}

}  // namespace

TEST_F(ObjetTest, MeshesRunFromTheLastOfTheFileAndAreSnapped) {
    Write("three.3do", ThreeMeshes());
    Objet3D o;
    ASSERT_TRUE(o.Load("three.3do"));
    EXPECT_EQ("three.3do", o.name);
    EXPECT_EQ(3, o.meshCount);
    // Each quad has 4 vertices and 2 triangles, so three of them give 12 and 6.
    EXPECT_EQ(12u, o.vertexCount);
    EXPECT_EQ(6u, o.triangleCount);
    ASSERT_NE(nullptr, o.MeshAt(0));
    EXPECT_FLOAT_EQ(4.0f - 0.001f, o.MeshAt(0)->positions[3].x);  // last mesh of the file first
    EXPECT_EQ("Chassis", o.MeshAt(1)->name);
    EXPECT_EQ(nullptr, o.MeshAt(3));
    EXPECT_EQ(nullptr, o.MeshAt(-1));
    // The later mesh of the file has the lower index, so the lookup has to prefer index 0 over
    // index 2.
    EXPECT_EQ(o.MeshAt(0), o.FindMesh("Roue"));  // the later of two meshes named alike
    EXPECT_EQ(nullptr, o.FindMesh("roue"));

    const Mesh3D& first = *o.MeshAt(2);
    // The wanted values fit a cut to whole thousandths towards zero, then a shift of -0.001 on x
    // and y and +0.001 on z: 0.0105 becomes 0.010, then 0.009 on x and 0.011 on z.
    ExpectNear(Vector3f{0.009f, 1 - 0.001f, 0.011f}, first.positions[0], 1e-6f, "(0.0105, 1, 0.0105)");
    // Negative numbers are cut towards zero too: -0.0105 becomes -0.010, then -0.011 on x and y
    // and -0.009 on z.
    ExpectNear(Vector3f{-0.011f, -0.011f, -0.009f}, first.positions[3], 1e-6f, "(-0.0105, ...)");
    EXPECT_FLOAT_EQ(1.0f, first.texCoords[1].u);  // texture coordinates as read
    EXPECT_EQ(2u, first.triangles[1].v[1]);
}

TEST_F(ObjetTest, MaterialRecordsDecideFlagsShadingAndNormals) {
    // The inputs come from the file record, the last three columns are what loading derives from
    // them. A lighting value of 2 removes MatLit and gives shading 0, while an alpha of 0.5 adds
    // MatBlended and changes blendMode from 1 to 5.
    struct Case {
        const char* what;
        float alpha;
        int shadingMode, lighting, twoSided;
        unsigned flags;
        int blendMode, shading;
    } cases[] = {
        {"lit flat", 1.0f, 1, 0, 0, MatLit, 1, 2},
        {"lit smooth", 1.0f, 0, 0, 0, MatLit | MatSmooth, 1, 4},
        {"lit smooth, any non-1 shading value", 1.0f, 7, 0, 0, MatLit | MatSmooth, 1, 4},
        {"unlit", 1.0f, 0, 2, 0, MatSmooth, 1, 0},
        {"half transparent", 0.5f, 1, 0, 0, MatLit | MatBlended, 5, 2},
        {"two-sided", 1.0f, 1, 0, 1, MatLit | MatTwoSided, 1, 2},
        {"two-sided only for 1", 1.0f, 1, 0, 2, MatLit, 1, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case needs a material name of its own, because a name already in the table keeps
        // its first definition. The increment comes after both uses, so the first round writes
        // mat0.3do with material m0.
        const std::string file = "mat" + std::to_string(n) + ".3do", mat = "m" + std::to_string(n++);
        File3do f;
        f.meshes = {QuadMesh("q", mat.c_str(), 0, 0, 1, 1)};
        MaterialRecord3do rec = PlainMaterial(mat.c_str(), c.lighting, c.shadingMode, c.alpha);
        rec.twoSided = c.twoSided;
        rec.diffuse[0] = 0.25f;
        rec.specular[2] = 0.75f;
        f.materials = {rec};
        Write(file.c_str(), f);
        Objet3D o;
        ASSERT_TRUE(o.Load(file.c_str())) << c.what;
        const Mesh3D& m = *o.MeshAt(0);
        ASSERT_NE(nullptr, m.material) << c.what;
        EXPECT_EQ(c.flags, m.material->flags) << c.what;
        EXPECT_EQ(c.blendMode, m.material->blendMode) << c.what;
        EXPECT_FLOAT_EQ(c.alpha, m.material->alpha) << c.what;
        EXPECT_FLOAT_EQ(0.25f, m.material->diffuse[0]) << c.what;
        EXPECT_FLOAT_EQ(0.75f, m.material->specular[2]) << c.what;
        EXPECT_EQ(c.shading, m.shading) << c.what;
        const Vector3f out{0, 0, 1}, none{0, 0, 0};
        // Only the kind of normal that the shading uses is filled in: face normals for 2, vertex
        // normals for 4. The other array stays zero, and for an unlit mesh both do.
        for (const Vector3f& fn : m.faceNormals) ExpectNear(c.shading == 2 ? out : none, fn, 1e-6f, c.what);
        for (const Vector3f& vn : m.vertexNormals) ExpectNear(c.shading == 4 ? out : none, vn, 1e-6f, c.what);
    }
}

TEST_F(ObjetTest, TheFirstDefinitionOfAMaterialIsShared) {
    File3do a, b;
    a.meshes = {QuadMesh("a", "peinture", 0, 0, 1, 1)};
    a.materials = {PlainMaterial("peinture")};
    a.materials[0].diffuse[0] = 1;
    b.meshes = {QuadMesh("b", "peinture", 0, 0, 1, 1)};
    // Differs from the first file in shading, alpha and colour, so any field taken over from this
    // record would show up in the checks below.
    b.materials = {PlainMaterial("peinture", 0, 0, 0.5f)};
    b.materials[0].diffuse[2] = 1;
    Write("a.3do", a);
    Write("b.3do", b);
    Objet3D oa, ob;
    ASSERT_TRUE(oa.Load("a.3do"));
    ASSERT_TRUE(ob.Load("b.3do"));
    Material* m = oa.MeshAt(0)->material;
    EXPECT_EQ(m, ob.MeshAt(0)->material);
    // Each of the two files carries a record for the material, and each loaded object holds one
    // reference for its record.
    EXPECT_EQ(2, m->refCount);
    EXPECT_FLOAT_EQ(1, m->diffuse[0]);
    EXPECT_FLOAT_EQ(0.8f, m->diffuse[2]);  // the record default, not b's 1
    EXPECT_EQ(unsigned(MatLit), m->flags);  // not made blended by the second file
    // The second file asks for smooth shading, but its mesh takes the shading from the shared
    // material, which is flat.
    EXPECT_EQ(2, ob.MeshAt(0)->shading);

    // A mesh may name a material that an earlier file defined.
    File3do c;
    c.meshes = {QuadMesh("c", "peinture", 0, 0, 1, 1)};
    // No material records are written here, so the load succeeds only because the name is already
    // in the table.
    Write("c.3do", c);
    Objet3D oc;
    ASSERT_TRUE(oc.Load("c.3do"));
    EXPECT_EQ(m, oc.MeshAt(0)->material);
    EXPECT_EQ(2, m->refCount);  // c holds no reference of its own

    oa.Clear();
    EXPECT_EQ(1, m->refCount);
    ob.Clear();
    // The last counted reference went with ob, so the material leaves the table even though oc is
    // still loaded.
    EXPECT_EQ(nullptr, FindMaterial("peinture"));
    EXPECT_EQ(0, g_Materials.count);
}

TEST_F(ObjetTest, AnEmptyFileLoadsAndKeepsTheBounds) {
    Write("empty.3do", File3do{});
    Objet3D o;
    ASSERT_TRUE(o.Load("empty.3do"));
    EXPECT_EQ(0, o.meshCount);
    // Marker values that no computation would produce; with no vertices to measure, both the
    // member and the arguments must keep what they held.
    o.boundsMin = Vector3f{7, 7, 7};
    Vector3f mn{1, 2, 3}, mx{4, 5, 6};
    o.ComputeBounds(mn, mx);
    EXPECT_TRUE(Same(Vector3f{7, 7, 7}, o.boundsMin));
    EXPECT_TRUE(Same(Vector3f{1, 2, 3}, mn));
    o.DrawObjectGeometry(false, 0);  // nothing to draw, and no mesh to touch
}

TEST_F(ObjetTest, RejectedFilesSayWhichAndLeaveNothingToDraw) {
    // The same object goes through all three failures, so each one also shows that the object can
    // be loaded into again.
    Objet3D o;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(o.Load("absent.3do"));
    EXPECT_EQ("Couldn't load Objet3D " + dir + "absent.3do\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, o.meshCount);

    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Serialize3do(ThreeMeshes(), bytes, error));
    FILE* fp = std::fopen((dir + "short.3do").c_str(), "wb");
    // The header still announces three meshes, and the message expected below shows that this
    // count is checked against the file size.
    std::fwrite(bytes.data(), 1, 11 + 100, fp);  // cut inside the first mesh record
    std::fclose(fp);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(o.Load("short.3do"));
    EXPECT_EQ("Bad Objet3D " + dir + "short.3do: mesh count 3 larger than the file can hold\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, o.meshCount);
    EXPECT_EQ(0, g_Materials.count);

    File3do orphan = ThreeMeshes();
    // Index 1 is Chassis, the middle mesh, so there is a valid mesh on either side of the bad one
    // and the whole object must still be dropped.
    orphan.meshes[1].materialName = "inconnu";
    Write("orphan.3do", orphan);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(o.Load("orphan.3do"));
    EXPECT_EQ("Bad Objet3D " + dir + "orphan.3do: mesh Chassis uses the unknown material inconnu\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, o.meshCount);
    EXPECT_EQ(0u, o.vertexCount);
    EXPECT_EQ(0, g_Materials.count);  // its own references are dropped again
}

TEST_F(ObjetTest, BoundsOffsetScaleAndIndependentCopies) {
    File3do f;
    // Neither mesh holds all the extremes: the lowest x and all the highest values come from a,
    // the lowest y and z from b. Bounds taken from one mesh alone would fail.
    f.meshes = {QuadMesh("a", "m", -1, 0, 1, 2, 0.5f), QuadMesh("b", "m", 0, -3, 0.5f, 0, -2)};
    f.materials = {PlainMaterial("m")};
    Write("box.3do", f);
    Objet3D o;
    ASSERT_TRUE(o.Load("box.3do"));
    Vector3f mn, mx;
    o.ComputeBounds(mn, mx);
    // The bounds are those of the snapped vertices, so the -1 of the file reads -1.001 and the z
    // of -2 reads -1.999.
    ExpectNear(Vector3f{-1.001f, -3.001f, -1.999f}, mn, 1e-5f, "min");
    ExpectNear(Vector3f{0.999f, 1.999f, 0.501f}, mx, 1e-5f, "max");
    EXPECT_TRUE(Same(mn, o.boundsMin));

    Objet3D copy;
    copy.CopyFrom(o);
    EXPECT_EQ(&o, copy.morphSource);
    ASSERT_EQ(2, copy.meshCount);
    EXPECT_EQ("a", copy.MeshAt(1)->name);
    EXPECT_EQ(o.MeshAt(0)->material, copy.MeshAt(0)->material);
    // The copy shares the material but counts a reference of its own, which its Clear gives back
    // at the end of the test.
    EXPECT_EQ(2, o.MeshAt(0)->material->refCount);
    EXPECT_TRUE(Same(o.boundsMax, copy.boundsMax));
    for (uint32_t k = 0; k < 4; k++) EXPECT_TRUE(Same(o.MeshAt(1)->positions[k], copy.MeshAt(1)->positions[k]));

    copy.OffsetAndScale(Vector3f{1, 2, 3}, Vector3f{2, -1, 10});
    const Vector3f p = o.MeshAt(1)->positions[0], q = copy.MeshAt(1)->positions[0];
    // The offset is subtracted before the scale is applied: x goes from -1.001 to (-1.001 - 1) * 2
    // = -4.002. The other order would give -3.002.
    ExpectNear(Vector3f{(p.x - 1) * 2, (p.y - 2) * -1, (p.z - 3) * 10}, q, 1e-5f, "offset and scale");
    EXPECT_FLOAT_EQ(-1.001f, o.MeshAt(1)->positions[0].x);  // the original is untouched
    copy.Clear();
    EXPECT_EQ(1, o.MeshAt(0)->material->refCount);
}

TEST(MeshNormals, FaceAndVertexNormalsPointOutOfTheFront) {
    Mesh3D m;
    MeshRecord3do sphere = SphereMesh("s", "m", 12, 16, 1.0f);
    ASSERT_TRUE(m.Allocate(uint32_t(sphere.positions.size()), uint32_t(sphere.triangles.size())));
    m.positions = sphere.positions;
    m.triangles = sphere.triangles;
    m.ComputeFaceNormals();
    ASSERT_TRUE(m.ComputeVertexNormals());
    for (uint32_t k = 0; k < m.vertexCount; k++) {
        const Vector3f &p = m.positions[k], &n = m.vertexNormals[k];
        EXPECT_NEAR(1.0f, std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1e-5f);
        // On a unit sphere around the origin a position is also its own outward normal, so the dot
        // product is the cosine between the two; 0.95 allows about 18 degrees. A normal pointing
        // inwards would make it negative.
        EXPECT_GT(p.x * n.x + p.y * n.y + p.z * n.z, 0.95f) << "vertex " << k;
    }
    // Seam column and its twin share one normal although their texture
    // coordinates differ.
    for (int r = 1; r < 12; r++) EXPECT_TRUE(Same(m.vertexNormals[r * 17], m.vertexNormals[r * 17 + 16]));
    for (uint32_t t = 0; t < m.triangleCount; t++) {
        const Vector3f& a = m.positions[m.triangles[t].v[0]];
        const Vector3f& n = m.faceNormals[t];
        if (n.x == 0 && n.y == 0 && n.z == 0) continue;  // the pole triangles are degenerate
        // A flat face is tilted against the sphere at its corners, so the bound is looser than the
        // one for vertex normals.
        EXPECT_GT(a.x * n.x + a.y * n.y + a.z * n.z, 0.8f) << "triangle " << t;
    }
}

// The grouped computation must give bit-for-bit the normals of the plain
// definition, on models of the game's size and on positions that only just
// meet (or just miss) the 1e-6 tolerance.
TEST(MeshNormals, GroupedNormalsEqualTheDefinition) {
    std::mt19937 rng(7);
    // Two vertices that started equal end up at most 9e-7 apart on an axis, just inside the
    // tolerance of 1e-6.
    std::uniform_real_distribution<float> jitter(-4.5e-7f, 4.5e-7f);
    struct Case {
        const char* what;
        int rings, segments;
        bool snap;
        float nudge;  // moves every other vertex by this much on x
    } cases[] = {
        {"5000-triangle sphere, snapped as loaded", 50, 50, true, 0},
        {"sphere with duplicates within the tolerance", 20, 24, false, -1},
        {"sphere with duplicates just beyond it", 20, 24, false, 2.5e-6f},
        {"far from the origin", 10, 12, false, 0},
    };
    for (const Case& c : cases) {
        MeshRecord3do s = SphereMesh("s", "m", c.rings, c.segments, 0.3f);
        for (size_t k = 0; k < s.positions.size(); k++) {
            Vector3f& p = s.positions[k];
            if (c.snap) p = SnapVertex(p);
            // A negative nudge is a switch and not a distance: it selects random jitter on x and
            // z.
            if (c.nudge < 0) p.x += jitter(rng), p.z += jitter(rng);
            if (c.nudge > 0 && k % 2) p.x += c.nudge;
            // Near 2,000,000 neighbouring floats are 0.125 apart, so a sphere of radius 0.3 keeps
            // only a handful of different x values and many vertices fall together on that axis.
            if (std::string(c.what) == "far from the origin") p.x += 2.0e6f;
        }
        Mesh3D fast, plain;
        for (Mesh3D* m : {&fast, &plain}) {
            ASSERT_TRUE(m->Allocate(uint32_t(s.positions.size()), uint32_t(s.triangles.size())));
            m->positions = s.positions;
            m->triangles = s.triangles;
        }
        ASSERT_TRUE(fast.ComputeVertexNormals());
        // The quadratic version serves as the reference, so a change to what counts as the same
        // vertex has to be made in both.
        ASSERT_TRUE(plain.ComputeVertexNormalsQuadratic());
        // Differences are counted so that a broken case reports one number instead of a failure
        // for each vertex.
        int differing = 0;
        for (uint32_t k = 0; k < fast.vertexCount; k++) differing += !Same(fast.vertexNormals[k], plain.vertexNormals[k]);
        EXPECT_EQ(0, differing) << c.what;
    }
}

TEST(MeshNormals, EnvironmentCoordinatesFollowTheMatrix) {
    Material* env = GetMaterial("chrome");
    env->flags = MatEnvMap;
    Mesh3D m;
    // No triangles are needed, since the coordinates are derived from the vertex normals alone.
    ASSERT_TRUE(m.Allocate(3, 0));
    m.material = env;
    m.vertexNormals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Rotation by 90 degrees about z: x goes to y, y to -x.
    const double rot[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m.ComputeEnvMapCoords(rot);
    // The expected values fit u = (x + 1) / 2 and v = (1 - y) / 2 of the rotated normal: (1, 0, 0)
    // turns into (0, 1, 0), which gives 0.5 and 0.
    EXPECT_FLOAT_EQ(0.5f, m.texCoords[0].u);
    EXPECT_FLOAT_EQ(0.0f, m.texCoords[0].v);
    EXPECT_FLOAT_EQ(0.0f, m.texCoords[1].u);
    EXPECT_FLOAT_EQ(0.5f, m.texCoords[1].v);
    EXPECT_FLOAT_EQ(0.5f, m.texCoords[2].u);
    EXPECT_FLOAT_EQ(0.5f, m.texCoords[2].v);

    env->flags = MatLit;  // only environment-mapped meshes are touched
    // The value 9 lies outside the range 0 to 1 of the mapping, so it can survive only if the call
    // leaves the mesh alone.
    m.texCoords[0] = TexCoord2f{9, 9};
    m.ComputeEnvMapCoords(rot);
    EXPECT_FLOAT_EQ(9, m.texCoords[0].u);
    // This test doesn't use the fixture, so it has to empty the global table itself.
    ClearMaterials();
}

namespace {

// Start and end shapes: "corps" moves and tilts, "roue" is the same in both.
void MorphPair(File3do& start, File3do& end, int shadingMode) {
    start.meshes = {QuadMesh("corps", "c", 0, 0, 1, 1), QuadMesh("roue", "r", 2, 2, 3, 3)};
    end = start;
    MeshRecord3do& moved = end.meshes[0];
    // Still four vertices, because shapes with different vertex counts can't be paired.
    moved.positions = {{0, 2, 1}, {2, 2, 1}, {2, 0, 0}, {0, 0, 0}};  // tilted towards +z at the top
    start.materials = end.materials = {PlainMaterial("c", 0, shadingMode), PlainMaterial("r")};
}

}  // namespace

TEST_F(ObjetTest, MorphFactorsBlendOnlyTheMeshesThatChange) {
    for (int shadingMode : {1, 0}) {  // flat, then smooth
        File3do s, e;
        MorphPair(s, e, shadingMode);
        Write("start.3do", s);
        Write("end.3do", e);
        // Declared inside the loop so that their materials are released after each round;
        // otherwise "c" would keep its flat definition in the smooth round.
        Objet3D start, end, inst;
        ASSERT_TRUE(start.Load("start.3do"));
        ASSERT_TRUE(end.Load("end.3do"));
        inst.CopyFrom(start);
        ASSERT_TRUE(inst.SetMorphPair(start, end));
        EXPECT_EQ(&end, inst.morphTarget);
        // Meshes are stored from the last of the file, so corps, written first, is at index 1.
        Mesh3D &corps = *inst.MeshAt(1), &roue = *inst.MeshAt(0);
        const Mesh3D &sc = *start.MeshAt(1), &ec = *end.MeshAt(1);
        EXPECT_TRUE(corps.morphing);
        EXPECT_FALSE(roue.morphing);

        inst.ApplyMorph(0);
        // At 0 the start shape must come back bit for bit, while the end shape at 1 may be off by
        // rounding.
        for (uint32_t k = 0; k < 4; k++) EXPECT_TRUE(Same(sc.positions[k], corps.positions[k]));
        inst.ApplyMorph(1);
        for (uint32_t k = 0; k < 4; k++) ExpectNear(ec.positions[k], corps.positions[k], 1e-6f, "t = 1");
        inst.ApplyMorph(0.5f);
        // For corner 0 the file has (0, 1, 0) and (0, 2, 1); after snapping y is 0.999 and 1.999,
        // so halfway it must be 1.499.
        const Vector3f mid{(sc.positions[0].x + ec.positions[0].x) / 2, (sc.positions[0].y + ec.positions[0].y) / 2,
                           (sc.positions[0].z + ec.positions[0].z) / 2};
        ExpectNear(mid, corps.positions[0], 1e-6f, "t = 0.5");
        for (uint32_t k = 0; k < 4; k++) EXPECT_TRUE(Same(start.MeshAt(0)->positions[k], roue.positions[k]));

        // Normals blend per face for flat meshes, per vertex for smooth
        // ones, without being made unit length again.
        const bool flat = shadingMode == 1;
        const std::vector<Vector3f>& blended = flat ? corps.faceNormals : corps.vertexNormals;
        const std::vector<Vector3f>& sn = flat ? sc.faceNormals : sc.vertexNormals;
        const std::vector<Vector3f>& en = flat ? ec.faceNormals : ec.vertexNormals;
        // If both shapes had the same normal, the average below would prove nothing.
        ASSERT_FALSE(Same(sn[0], en[0]));
        // The start normal is (0, 0, 1) and the end normal about (0, -0.447, 0.894), so the blend
        // is (0, -0.224, 0.947) with a length of about 0.97.
        ExpectNear(Vector3f{(sn[0].x + en[0].x) / 2, (sn[0].y + en[0].y) / 2, (sn[0].z + en[0].z) / 2}, blended[0],
                   1e-6f, flat ? "face normal" : "vertex normal");
        const std::vector<Vector3f>& unused = flat ? corps.vertexNormals : corps.faceNormals;
        for (const Vector3f& n : unused) EXPECT_TRUE(Same(Vector3f{}, n));

        // Releasing the instance drops its own references only.
        Material* shared = start.MeshAt(0)->material;
        // One reference each for start, end and inst; clearing the instance must leave the other
        // two.
        EXPECT_EQ(3, shared->refCount);
        inst.Clear();
        EXPECT_EQ(2, shared->refCount);
        EXPECT_EQ(4u, start.MeshAt(1)->vertexCount);
    }
}

TEST_F(ObjetTest, MismatchedShapesLeaveTheInstanceUnlinked) {
    File3do s, e;
    MorphPair(s, e, 1);
    File3do fourMeshes = e;
    fourMeshes.meshes.push_back(QuadMesh("extra", "c", 5, 5, 6, 6));
    fourMeshes.meshes.push_back(QuadMesh("extra2", "c", 5, 5, 6, 6));
    File3do threeMeshes = s;
    threeMeshes.meshes.push_back(QuadMesh("extra", "c", 5, 5, 6, 6));
    File3do moreVertices = e;
    // Position and texture coordinate are added as a pair so that the two arrays stay equally
    // long. No triangle uses the new vertex, so only the vertex count differs.
    moreVertices.meshes[0].positions.push_back(Vector3f{9, 9, 9});
    moreVertices.meshes[0].texCoords.push_back(TexCoord2f{});
    Write("three.3do", threeMeshes);
    Write("four.3do", fourMeshes);
    Write("start.3do", s);
    Write("wide.3do", moreVertices);
    struct Case {
        const char* what;
        const char* start;
        const char* end;
    } cases[] = {{"3 and 4 meshes", "three.3do", "four.3do"}, {"4 and 5 vertices", "start.3do", "wide.3do"}};
    for (const Case& c : cases) {
        Objet3D start, end, inst;
        ASSERT_TRUE(start.Load(c.start));
        ASSERT_TRUE(end.Load(c.end));
        inst.CopyFrom(start);
        // The highest index is the first mesh of the file, corps, the one whose shape differs
        // between the two files. A link made halfway would therefore move it.
        const Vector3f before = inst.MeshAt(inst.meshCount - 1)->positions[0];
        EXPECT_FALSE(inst.SetMorphPair(start, end)) << c.what;
        EXPECT_EQ(nullptr, inst.morphTarget) << c.what;
        // Applying a factor after a refused pairing must do nothing, so callers can go on using
        // the instance in its start shape.
        inst.ApplyMorph(1);
        for (int i = 0; i < inst.meshCount; i++) EXPECT_FALSE(inst.MeshAt(i)->morphing) << c.what;
        EXPECT_TRUE(Same(before, inst.MeshAt(inst.meshCount - 1)->positions[0])) << c.what;
    }
}
