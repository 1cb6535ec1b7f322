/*
 * Builds a small theme on disk out of boxes and mostly flat colours, so the geometry and pixels a
 * scene test sees are known in advance. WriteTestTheme creates the folders first, then writes the
 * ini file, the models and the textures. Box lays out six faces, AddQuad winds and appends each
 * one, and Write3do passes the meshes and their materials to the 3do writer. Textures go through
 * SolidPng, or straight to WritePng for the one patterned image. Meshes name their material and
 * materials name their texture file, so these strings must agree between calls.
 */
#include "test_theme.h"

#include <png.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gfx/file/file3do.h"

namespace {

void MakeDirs(const std::string& path) {
    // Each prefix that ends before a slash is created in turn, parents first: "/tmp/a/b" gives
    // "/tmp", "/tmp/a", "/tmp/a/b". Starting at 1 skips the empty prefix before a leading slash.
    // Results are ignored because existing folders make mkdir fail too; a folder that is really
    // missing shows up when a file in it cannot be opened.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

Vector3f Sub(Vector3f a, Vector3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3f Cross(Vector3f a, Vector3f b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vector3f a, Vector3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// One quad facing `normal`; the corners are ordered so that the front face
// is clockwise as the loader expects ((C - A) x (B - A) along the normal).
void AddQuad(MeshRecord3do& m, Vector3f p[4], Vector3f normal) {
    Vector3f n = Cross(Sub(p[2], p[0]), Sub(p[1], p[0]));
    // Swapping the corners next to A reverses the winding but keeps the diagonal A-C, so both
    // triangles below turn over together. The swap happens in the caller's array, and as texture
    // coordinates go by index, a swapped face shows its texture mirrored.
    if (Dot(n, normal) < 0) std::swap(p[1], p[3]);
    // Indices count from the vertices already in the mesh; quads share none, so a box ends up with
    // 24 vertices and 12 triangles.
    uint32_t base = (uint32_t)m.positions.size();
    const TexCoord2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(p[i]);
        m.texCoords.push_back(uv[i]);
    }
    m.triangles.push_back(Triangle3do{{base, base + 1, base + 2}});
    m.triangles.push_back(Triangle3do{{base, base + 2, base + 3}});
}

// Axis-aligned box; `inward` turns the faces to the inside (a sky box).
MeshRecord3do Box(const std::string& name, const std::string& material, Vector3f lo, Vector3f hi, bool inward = false) {
    MeshRecord3do m;
    m.name = name;
    m.materialName = material;
    const float s = inward ? -1.0f : 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            float v[3][2] = {{lo.x, hi.x}, {lo.y, hi.y}, {lo.z, hi.z}};
            int a = (axis + 1) % 3, b = (axis + 2) % 3;
            Vector3f p[4];
            // The corners go round the rectangle (low low, high low, high high, low high), which
            // makes 0 and 2 opposite ends of a diagonal, as AddQuad needs.
            const int ca[4] = {0, 1, 1, 0}, cb[4] = {0, 0, 1, 1};
            for (int i = 0; i < 4; ++i) {
                float c[3];
                c[axis] = v[axis][side];
                c[a] = v[a][ca[i]];
                c[b] = v[b][cb[i]];
                p[i] = {c[0], c[1], c[2]};
            }
            float n[3] = {0, 0, 0};
            // Both sides of an axis are walked in the same direction, so this normal alone decides
            // the winding. For an outward box the low side is kept as it is and the high side is
            // swapped; inward reverses that.
            n[axis] = (side ? 1.0f : -1.0f) * s;
            AddQuad(m, p, {n[0], n[1], n[2]});
        }
    }
    return m;
}

// Unlit material whose texture replaces the colour: drawn exactly as the PNG.
MaterialRecord3do Flat(const std::string& name, const std::string& texture, bool lit = false) {
    MaterialRecord3do m;
    m.name = name;
    // The value runs opposite to the argument: 1 for an unlit material, 0 for a lit one.
    m.lighting = lit ? 0 : 1;
    m.shadingMode = 1;
    m.ambient[0] = m.ambient[1] = m.ambient[2] = 1;
    m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 1;
    m.baseTexture = texture;
    return m;
}

bool Write3do(const std::string& path, std::vector<MeshRecord3do> meshes, std::vector<MaterialRecord3do> mats) {
    File3do f;
    f.meshes = std::move(meshes);
    f.materials = std::move(mats);
    return Write3doFile(path.c_str(), f);
}

bool SolidPng(const std::string& path, int size, Rgb c, int channels = 3, uint8_t alpha = 255) {
    std::vector<uint8_t> px;
    for (int i = 0; i < size * size; ++i) {
        px.push_back(c.r);
        px.push_back(c.g);
        px.push_back(c.b);
        // The alpha argument counts only with four channels; the buffer then holds exactly size *
        // size * channels bytes, as WritePng expects.
        if (channels == 4) px.push_back(alpha);
    }
    return WritePng(path, size, size, channels, px);
}

}  // namespace

// Pixels are tightly packed rows, top row first, and must hold at least w * h * channels bytes;
// the size is not checked here.
bool WritePng(const std::string& path, int w, int h, int channels, const std::vector<uint8_t>& pixels) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, which then returns nonzero and enters
    // the cleanup branch. The null tests come first because png_jmpbuf needs a valid struct. No
    // C++ object with a destructor may be created below, as the jump would skip it.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<uint8_t*>(&pixels[(size_t)y * w * channels]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only on closing, so a full disk can first show here.
    return std::fclose(f) == 0;
}

std::string MakeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zorvath-scene-XXXXXX";
    // mkdtemp replaces the X characters in place, so it gets a writable, null-terminated copy. A
    // failure gives an empty string.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

bool WriteTestTheme(const std::string& root, const TestThemeOptions& o) {
    const std::string dir = root + "/data/gfx/theme1/";
    MakeDirs(dir + "3d");
    MakeDirs(dir + "texture");
    // Later failures clear this flag without stopping, since &= still evaluates its right side and
    // the remaining files are attempted.
    bool ok = true;

    // theme.ini: light 0 slanted so the baked shadow falls beside the walls.
    FILE* ini = std::fopen((dir + "theme.ini").c_str(), "wb");
    if (!ini) return false;
    std::fprintf(ini,
                 "Light0_Position=0.3,1,0.2\nLight0_Ambient=0.3,0.3,0.3\nLight0_Diffuse=0.7,0.7,0.7\n"
                 "Light1_Position=-0.5,1,-0.5\nLight1_Ambient=0,0,0\nLight1_Diffuse=0.2,0.2,0.2\n"
                 "BlocRotateVertical=90,0,0\nRotationCenter=0,0,0.5\nBlocRotateHorizontal=0,0,-90\n"
                 "ShadowColor=0,0,0\nShadowStrength=%g\nReflectStrength=%g\n"
                 "ObjetMorphType=0\nCarMorphType=1\nObjetTrouMorphType=0\n",
                 o.shadowStrength, o.reflectStrength);
    ok &= std::fclose(ini) == 0;

    const std::string d3 = dir + "3d/", tx = dir + "texture/";
    const char* walls[16] = {"mur_blocf",   "mur_blocdgo", "mur_blochbo", "mur_blocco", "mur_blocdbo", "mur_blocbgo",
                             "mur_blochdo", "mur_blochgo", "mur_blocdo",  "mur_blocgo", "mur_blocbo",  "mur_blocho",
                             "mur_blocgf",  "mur_blocdf",  "mur_blochf",  "mur_blocbf"};
    for (int i = 0; i < 16; ++i) {
        // Only the first wall model takes its lower edge from the options; the other fifteen stand
        // on height 0.
        float minY = i == 0 ? o.wallMinY : 0.0f;
        ok &= Write3do(d3 + walls[i] + ".3do", {Box("mur", "mur", {-0.5f, minY, -0.5f}, {0.5f, 1.0f, 0.5f})},
                       {Flat("mur", "mur.png")});
    }
    auto carFile = [&](const std::string& name, float bodyTop) {
        std::vector<MeshRecord3do> m;
        m.push_back(Box("Carrosserie", "car", {-0.35f, 0.1f, -0.3f}, {0.35f, bodyTop, 0.3f}));
        const char* wheels[4] = {"RoueAvD", "RoueAvG", "RoueArD", "RoueArG"};
        const float wx[4] = {-0.25f, -0.25f, 0.25f, 0.25f}, wz[4] = {0.3f, -0.3f, 0.3f, -0.3f};
        // Leaving a wheel out means starting at index 1, so RoueAvD must stay first in the list.
        // With its centre at x -0.25 and z 0.3, its box spans x -0.35 to -0.15 and z 0.25 to 0.35,
        // sticking out 0.05 beyond the body.
        for (int i = o.noFrontRightWheel ? 1 : 0; i < 4; ++i)
            m.push_back(Box(wheels[i], "roue", {wx[i] - 0.1f, 0, wz[i] - 0.05f}, {wx[i] + 0.1f, 0.2f, wz[i] + 0.05f}));
        return Write3do(d3 + name, m, {Flat("car", "car.png"), Flat("roue", "roue.png")});
    };
    ok &= carFile("car.3do", 0.45f);
    // Same meshes in the same order as car.3do, with equal vertex counts; only the top of the body
    // is higher.
    ok &= carFile("carmorph.3do", 0.5f);
    auto objet = [&](const std::string& name, float h, const char* mat, const char* tex) {
        return Write3do(d3 + name, {Box("objet", mat, {-0.4f, 0, -0.4f}, {0.4f, h, 0.4f})}, {Flat(mat, tex)});
    };
    ok &= objet("objet.3do", 0.8f, "objet", "objet.png");
    ok &= objet("objetmorph.3do", 0.7f, "objet", "objet.png");
    ok &= objet("objeton.3do", 0.3f, "objeton", "objet.png");
    ok &= objet("objetonmorph.3do", 0.25f, "objeton", "objet.png");
    ok &= Write3do(d3 + "bombe.3do", {Box("bombe", "bombe", {-0.2f, 0, -0.2f}, {0.2f, 0.4f, 0.2f})},
                   {Flat("bombe", "bombe.png")});
    ok &= Write3do(d3 + "special.3do", {Box("special", "mur", {-0.9f, 0, -0.9f}, {0.9f, 1.2f, 0.9f})},
                   {Flat("mur", "mur.png")});
    ok &= Write3do(d3 + "explosion.3do", {Box("flamme", "explosion", {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f})},
                   {Flat("explosion", "car.png")});
    // The floor object is never drawn; it carries the floor material and texture.
    ok &= Write3do(d3 + "sol.3do", {Box("sol", "sol", {-1, -0.01f, -1}, {1, 0, 1})}, {Flat("sol", "sol.png", true)});
    // The faces point inward because this box is seen from inside.
    ok &= Write3do(d3 + "fond.3do", {Box("fond", "fond", {-50, -50, -50}, {50, 50, 50}, true)},
                   {Flat("fond", "fond.png")});

    ok &= SolidPng(tx + "mur.png", 4, WallColour);
    ok &= SolidPng(tx + "car.png", 4, CarColour);
    ok &= SolidPng(tx + "roue.png", 4, WheelColour);
    ok &= SolidPng(tx + "objet.png", 4, ObjetColour);
    ok &= SolidPng(tx + "bombe.png", 4, BombColour);
    // A fully opaque floor is written without an alpha channel at all, any other value as four
    // channels.
    ok &= o.floorAlpha == 255 ? SolidPng(tx + "sol.png", 8, FloorColour)
                              : SolidPng(tx + "sol.png", 8, FloorColour, 4, o.floorAlpha);
    ok &= SolidPng(tx + "fond.png", 4, BackgroundColour);
    ok &= SolidPng(tx + "bordure.png", 4, {120, 120, 120});
    ok &= SolidPng(tx + "start.png", 8, {255, 255, 255}, 4, 255);
    ok &= SolidPng(tx + "arrive.png", 8, {255, 0, 255}, 4, 255);
    ok &= SolidPng(tx + "shadow.png", 8, {0, 0, 0}, 4, 100);
    ok &= SolidPng(tx + "shadowbomb.png", 8, {0, 0, 0}, 4, 100);
    ok &= SolidPng(tx + "shadowcar.png", 8, {0, 0, 0}, 4, 100);
    ok &= SolidPng(tx + "trace1.png", 8, {0, 0, 0}, 4, 200);
    ok &= SolidPng(tx + "trace2.png", 8, {0, 0, 0}, 4, 200);
    // Detail: a faint pattern, mostly transparent, so the floor colour shows.
    std::vector<uint8_t> detail;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Grey runs from 200 to 231 and alpha from 0 to 30: at x 5, y 3 the grey is 200 + 6
            // and the alpha 8 * 2 = 16. The patterns repeat every 32 and 16 pixels, so the image
            // tiles without a seam.
            uint8_t v = (uint8_t)(200 + ((x ^ y) & 31));
            detail.insert(detail.end(), {v, v, v, (uint8_t)(((x + y) & 15) * 2)});
        }
    ok &= WritePng(tx + "detail.png", 256, 256, 4, detail);

    // Runs last, once the file exists. The name is relative to the theme folder, subfolder
    // included, as in "3d/bombe.3do"; a failed removal does not change the result.
    if (!o.omitFile.empty()) std::remove((dir + o.omitFile).c_str());
    return ok;
}
