/*
 * Checks the .3do model format from both sides: what the writer puts down, what the reader takes
 * back, and what each of them refuses. One sample model feeds most of the tests; it is serialised
 * to bytes and then parsed again, cut short, or patched at computed offsets before parsing. Small
 * helpers put little-endian values and text into a byte buffer, and the comparison of two models
 * works on the bits of their floats. The last tests go through files on disk with their exact
 * error messages, and through the millimetre grid that vertices are snapped to.
 */
#include "gfx/file/file3do.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Mesh a has 4 vertices and 2 triangles, mesh b has none, so an empty mesh is covered too.
// BadCountsAndIndicesAreRejected relies on these counts: the file is 11 + 272 + 168 + 4 + 584 =
// 1039 bytes long.
File3do SampleFile() {
    File3do f;
    MeshRecord3do a;
    a.name = "RoueAvD";
    a.materialName = "pneu";
    a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-0.5f, 2.25f, 1e-7f}};
    a.texCoords = {{0, 0}, {1, 0}, {0, 1}, {0.25f, -3}};
    a.triangles = {Triangle3do{{0, 1, 2}}, Triangle3do{{3, 2, 1}}};
    MeshRecord3do b;
    b.name = std::string(79, 'n');  // longest name that fits the field
    b.materialName = "verre";
    f.meshes = {a, b};
    MaterialRecord3do m;
    m.name = "pneu";
    m.ambient[0] = 0.1f;
    m.diffuse[2] = 0.7f;
    m.specular[1] = 0.3f;
    m.alpha = 0.5f;
    m.shadingMode = 1;
    m.lighting = 7;
    m.twoSided = 1;
    m.baseTexture = "pneu.png";
    m.envTexture = "chrome.jpg";
    MaterialRecord3do g;
    g.name = "verre";
    f.materials = {m, g};
    return f;
}

// A failed write is reported with EXPECT because ASSERT needs a function returning void; the
// caller goes on with whatever is in out.
std::vector<uint8_t> Bytes(const File3do& f) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(Serialize3do(f, out, error)) << error;
    return out;
}

// Writes v low byte first whatever the machine's byte order: 0x7fffffff becomes ff ff ff 7f. The
// four bytes must already exist, as the buffer is not grown here.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}
// Copies the float's bits instead of converting the number, so 1.5f is stored as 0x3fc00000.
void PutF(std::vector<uint8_t>& b, size_t at, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(b, at, u);
}
// No terminating zero is written; the text ends where it should only because the buffer around it
// is zero-filled.
void PutText(std::vector<uint8_t>& b, size_t at, const char* s) {
    std::memcpy(&b[at], s, std::strlen(s));
}

// Bits are compared because == would call a NaN different from itself and -0.0f equal to 0.0f, and
// the round trip has to preserve both.
bool SameFloat(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

// Sizes are checked with ASSERT before elements are read; a mismatch leaves this function but not
// the calling test. Texture coordinates are indexed by the position count, so each mesh needs as
// many of one as of the other.
void ExpectEqual(const File3do& a, const File3do& b) {
    EXPECT_EQ(0, std::memcmp(a.header, b.header, sizeof a.header));
    ASSERT_EQ(a.meshes.size(), b.meshes.size());
    for (size_t i = 0; i < a.meshes.size(); i++) {
        const MeshRecord3do &x = a.meshes[i], &y = b.meshes[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.materialName, y.materialName);
        ASSERT_EQ(x.positions.size(), y.positions.size());
        ASSERT_EQ(x.texCoords.size(), y.texCoords.size());
        ASSERT_EQ(x.triangles.size(), y.triangles.size());
        for (size_t k = 0; k < x.positions.size(); k++) {
            EXPECT_TRUE(SameFloat(x.positions[k].x, y.positions[k].x));
            EXPECT_TRUE(SameFloat(x.positions[k].y, y.positions[k].y));
            EXPECT_TRUE(SameFloat(x.positions[k].z, y.positions[k].z));
            EXPECT_TRUE(SameFloat(x.texCoords[k].u, y.texCoords[k].u));
            EXPECT_TRUE(SameFloat(x.texCoords[k].v, y.texCoords[k].v));
        }
        for (size_t k = 0; k < x.triangles.size(); k++)
            for (int c = 0; c < 3; c++) EXPECT_EQ(x.triangles[k].v[c], y.triangles[k].v[c]);
    }
    ASSERT_EQ(a.materials.size(), b.materials.size());
    for (size_t i = 0; i < a.materials.size(); i++) {
        const MaterialRecord3do &x = a.materials[i], &y = b.materials[i];
        EXPECT_EQ(x.name, y.name);
        for (int c = 0; c < 3; c++) {
            EXPECT_TRUE(SameFloat(x.ambient[c], y.ambient[c]));
            EXPECT_TRUE(SameFloat(x.diffuse[c], y.diffuse[c]));
            EXPECT_TRUE(SameFloat(x.specular[c], y.specular[c]));
        }
        EXPECT_TRUE(SameFloat(x.alpha, y.alpha));
        EXPECT_EQ(x.shadingMode, y.shadingMode);
        EXPECT_EQ(x.lighting, y.lighting);
        EXPECT_EQ(x.twoSided, y.twoSided);
        EXPECT_EQ(x.baseTexture, y.baseTexture);
        EXPECT_EQ(x.envTexture, y.envTexture);
    }
}

}  // namespace

TEST(File3do, WriteThenReadGivesBackTheSameDataAndBytes) {
    File3do empty;  // no meshes and no materials is a valid file too
    File3do sample = SampleFile();
    sample.meshes[0].positions[1].y = std::numeric_limits<float>::quiet_NaN();
    sample.meshes[0].texCoords[2].u = -0.0f;
    for (const File3do* f : {&empty, &sample}) {
        std::vector<uint8_t> bytes = Bytes(*f);
        File3do back;
        std::string error;
        ASSERT_TRUE(Parse3do(bytes.data(), bytes.size(), back, error)) << error;
        ExpectEqual(*f, back);
        EXPECT_EQ(bytes, Bytes(back));
    }
}

// The reader is checked against offsets laid out by hand, so a mistake the
// writer and reader share cannot hide behind the round trip.
TEST(File3do, ReadsTheDocumentedLayout) {
    // One mesh with one vertex and one triangle, then one material: header and mesh count (7 + 4),
    // mesh head (168), vertex (20), triangle (12), material count (4) and material (292), 507
    // bytes in all. What is not set below stays zero, including the last two triangle indices.
    std::vector<uint8_t> b(11 + 168 + 20 + 12 + 4 + 292, 0);
    Put32(b, 7, 1);
    size_t m = 11;
    PutText(b, m, "Caisse");
    PutText(b, m + 80, "bois");
    Put32(b, m + 160, 1);
    Put32(b, m + 164, 1);
    PutF(b, m + 168, 1.5f);
    PutF(b, m + 172, -2.0f);
    PutF(b, m + 176, 3.25f);
    PutF(b, m + 180, 0.125f);
    PutF(b, m + 184, 0.75f);
    Put32(b, m + 188, 0);
    // The mesh takes 168 + 20 + 12 = 200 bytes, and the material count follows directly.
    size_t n = m + 200;
    Put32(b, n, 1);
    size_t r = n + 4;
    PutText(b, r, "bois");
    PutF(b, r + 80, 0.1f);
    // Ambient, diffuse and specular take 12 bytes each from offset 80, so r + 100 is the third
    // diffuse value and r + 112 the third specular one.
    PutF(b, r + 100, 0.6f);
    PutF(b, r + 112, 0.9f);
    PutF(b, r + 116, 0.5f);
    Put32(b, r + 120, 1);
    Put32(b, r + 124, 2);
    Put32(b, r + 128, 1);
    PutText(b, r + 132, "bois.png");
    PutText(b, r + 212, "env.png");
    b.push_back(0xAB);  // trailing bytes are not read

    File3do f;
    std::string error;
    ASSERT_TRUE(Parse3do(b.data(), b.size(), f, error)) << error;
    ASSERT_EQ(1u, f.meshes.size());
    const MeshRecord3do& mesh = f.meshes[0];
    EXPECT_EQ("Caisse", mesh.name);
    EXPECT_EQ("bois", mesh.materialName);
    ASSERT_EQ(1u, mesh.positions.size());
    EXPECT_FLOAT_EQ(1.5f, mesh.positions[0].x);
    EXPECT_FLOAT_EQ(-2.0f, mesh.positions[0].y);
    EXPECT_FLOAT_EQ(3.25f, mesh.positions[0].z);
    EXPECT_FLOAT_EQ(0.125f, mesh.texCoords[0].u);
    EXPECT_FLOAT_EQ(0.75f, mesh.texCoords[0].v);
    ASSERT_EQ(1u, f.materials.size());
    const MaterialRecord3do& mat = f.materials[0];
    EXPECT_EQ("bois", mat.name);
    EXPECT_FLOAT_EQ(0.1f, mat.ambient[0]);
    EXPECT_FLOAT_EQ(0.6f, mat.diffuse[2]);
    EXPECT_FLOAT_EQ(0.9f, mat.specular[2]);
    EXPECT_FLOAT_EQ(0.5f, mat.alpha);
    EXPECT_EQ(1, mat.shadingMode);
    EXPECT_EQ(2, mat.lighting);
    EXPECT_EQ(1, mat.twoSided);
    EXPECT_EQ("bois.png", mat.baseTexture);
    EXPECT_EQ("env.png", mat.envTexture);

    // A text field without its zero stops at 79 characters.
    std::memset(&b[m], 'x', 80);
    // The material name follows directly at m + 80, so a reader running past the field would
    // append "bois" to the name.
    ASSERT_TRUE(Parse3do(b.data(), b.size(), f, error)) << error;
    EXPECT_EQ(std::string(79, 'x'), f.meshes[0].name);
}

TEST(File3do, NonPositiveRecordCountsMeanNone) {
    // The 7 header bytes and the two counts are the whole file. f starts out filled, so the test
    // also sees that parsing replaces old contents.
    std::vector<uint8_t> b(15, 0);
    Put32(b, 7, uint32_t(-3));
    Put32(b, 11, uint32_t(-1));
    File3do f = SampleFile();
    std::string error;
    ASSERT_TRUE(Parse3do(b.data(), b.size(), f, error)) << error;
    EXPECT_TRUE(f.meshes.empty());
    EXPECT_TRUE(f.materials.empty());
}

// Each prefix from 0 to size - 1 bytes must fail with a message, so the reader has to check the
// remaining length before every field. The last cuts fall inside the final texture name.
TEST(File3do, EveryTruncationIsRejected) {
    const std::vector<uint8_t> full = Bytes(SampleFile());
    for (size_t len = 0; len < full.size(); len++) {
        File3do f;
        std::string error;
        EXPECT_FALSE(Parse3do(full.data(), len, f, error)) << "length " << len;
        EXPECT_FALSE(error.empty());
    }
}

TEST(File3do, BadCountsAndIndicesAreRejected) {
    const std::vector<uint8_t> good = Bytes(SampleFile());
    const size_t mesh0 = 11, v0 = mesh0 + 160, t0 = mesh0 + 164;
    // 11 + 168 + 4 vertices of 20 bytes = 259. Adding 20 reaches the sixth index, the last one of
    // the second triangle.
    const size_t tri0 = mesh0 + 168 + 4 * 20;  // first index of mesh 0
    // Found from the end, where the two materials take 584 bytes with their count just before
    // them: 1039 - 588 = 451.
    const size_t matCount = good.size() - 2 * 292 - 4;
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"negative vertex count", v0, uint32_t(-1)},
        {"negative triangle count", t0, 0x80000000u},
        {"vertex count beyond the file", v0, 0x7fffffffu},
        {"triangle count beyond the file", t0, 100000000u},
        {"mesh count beyond the file", 7, 0x7fffffffu},
        {"material count beyond the file", matCount, 3},
        {"index equal to the vertex count", tri0, 4},
        {"huge index", tri0 + 20, 0xffffffffu},
    };
    // Each case changes one value in a fresh copy, so a rejection has a single cause. Index 4 and
    // material count 3 are the smallest values that must fail: mesh 0 has vertices 0 to 3, and the
    // file holds two materials.
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        Put32(b, c.at, c.value);
        File3do f;
        std::string error;
        EXPECT_FALSE(Parse3do(b.data(), b.size(), f, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(f.meshes.empty()) << c.what;  // nothing handed out on failure
    }
}

// An 80-character name leaves no room for the zero in its field, and a zero inside a name would
// cut it to "a" when read back. A vertex record holds position and texture coordinate together, so
// their numbers must agree.
TEST(File3do, WriterRefusesWhatTheReaderCouldNotGiveBack) {
    struct Case {
        const char* what;
        void (*spoil)(File3do&);
    } cases[] = {
        {"80-byte mesh name", [](File3do& f) { f.meshes[0].name = std::string(80, 'a'); }},
        {"80-byte texture name", [](File3do& f) { f.materials[0].envTexture = std::string(80, 'a'); }},
        {"zero inside a name", [](File3do& f) { f.materials[1].name = std::string("a\0b", 3); }},
        {"missing texture coordinate", [](File3do& f) { f.meshes[0].texCoords.pop_back(); }},
        {"index out of range", [](File3do& f) { f.meshes[0].triangles[1].v[2] = 4; }},
    };
    for (const Case& c : cases) {
        File3do f = SampleFile();
        c.spoil(f);
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(Serialize3do(f, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(File3do, FilesOnDiskAndTheirMessages) {
    const std::string path = "file3do_test_roundtrip.3do";
    ASSERT_TRUE(Write3doFile(path.c_str(), SampleFile()));
    File3do back;
    ASSERT_TRUE(Read3doFile(path.c_str(), back));
    ExpectEqual(SampleFile(), back);

    // Three bytes end inside the 7-byte header, so the parser's own message appears after the
    // path. A file that cannot be opened gets a different message, below.
    FILE* fp = std::fopen(path.c_str(), "wb");
    std::fwrite("abc", 1, 3, fp);
    std::fclose(fp);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Read3doFile(path.c_str(), back));
    EXPECT_EQ("Bad Objet3D " + path + ": file too short\n", testing::internal::GetCapturedStderr());
    std::remove(path.c_str());

    testing::internal::CaptureStderr();
    EXPECT_FALSE(Read3doFile("no/such/dir/missing.3do", back));
    EXPECT_EQ("Couldn't load Objet3D no/such/dir/missing.3do\n", testing::internal::GetCapturedStderr());
}

// SnapVertex cuts each coordinate to whole millimetres, then moves x and y down and z up by 0.001.
// So 0.0105 is cut to 0.010 and becomes 0.009 in x and y but 0.011 in z, and even the origin
// moves.
TEST(File3do, SnapToTheMillimetreGrid) {
    struct Case {
        Vector3f in, out;
    } cases[] = {
        {{0.0105f, 0.0105f, 0.0105f}, {0.009f, 0.009f, 0.011f}},
        {{-0.0105f, -0.0105f, -0.0105f}, {-0.011f, -0.011f, -0.009f}},
        {{0, 0, 0}, {-0.001f, -0.001f, 0.001f}},
        {{1.2345f, -2.5f, 0.0004f}, {1.233f, -2.501f, 0.001f}},
    };
    for (const Case& c : cases) {
        Vector3f s = SnapVertex(c.in);
        EXPECT_NEAR(c.out.x, s.x, 1e-6f);
        EXPECT_NEAR(c.out.y, s.y, 1e-6f);
        EXPECT_NEAR(c.out.z, s.z, 1e-6f);
    }
    // The grid truncates toward zero, it does not round.
    EXPECT_FLOAT_EQ(0.001f, SnapCoordinate(0.0019f));
    // Rounding down would give -0.002 here, so the negative value tells truncation from flooring.
    EXPECT_FLOAT_EQ(-0.001f, SnapCoordinate(-0.0019f));
}
