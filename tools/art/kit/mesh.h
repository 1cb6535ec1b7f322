// In-memory models of the art generators: named meshes of positions, texture
// coordinates and triangles, plus the materials they name. Triangles are kept
// counter-clockwise seen from outside while we build (the habit of every
// geometry formula below); the writer turns them into the game's clockwise
// front faces.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct V3 {
    float x = 0, y = 0, z = 0;
};
struct V2 {
    float u = 0, v = 0;
};

inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 operator*(float s, V3 a) { return a * s; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a);
V3 Normalize(V3 a);

struct Rgb {
    float r = 0, g = 0, b = 0;
};

struct ArtMaterial {
    std::string name;
    Rgb ambient, diffuse, specular;
    float alpha = 1.0f;
    bool flat = false;      // one normal per triangle instead of smooth vertex normals
    bool unlit = false;     // drawn without lighting (texture replaces the colour)
    bool twoSided = false;
    std::string baseTexture;  // file name in the theme's texture folder, or empty
    std::string envTexture;
};

struct ArtMesh {
    std::string name;
    std::string material;
    std::vector<V3> pos;
    std::vector<V2> uv;
    std::vector<std::array<uint32_t, 3>> tris;  // counter-clockwise seen from outside

    uint32_t Add(V3 p, V2 t = {});
    void Tri(uint32_t a, uint32_t b, uint32_t c) { tris.push_back({a, b, c}); }
    // a, b, c, d counter-clockwise seen from outside; split along a-c.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // Split along b-d instead.
    void QuadAlt(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, d);
        Tri(b, c, d);
    }
    // Appends another mesh's geometry (same material).
    void Append(const ArtMesh& other);
    void Transform(const float m[12]);  // row-major 3x4
    void Translate(V3 t);
    void Scale(V3 s);
    void RotateY(float degrees);
    void RotateX(float degrees);
    void RotateZ(float degrees);
    void FlipWinding();
};

struct ArtModel {
    std::vector<ArtMesh> meshes;
    std::vector<ArtMaterial> materials;

    ArtMesh& AddMesh(const std::string& name, const std::string& material);
    ArtMaterial& AddMaterial(const ArtMaterial& m);
    const ArtMaterial* FindMaterial(const std::string& name) const;
    size_t TriangleCount() const;
    size_t VertexCount() const;
};

}  // namespace art
