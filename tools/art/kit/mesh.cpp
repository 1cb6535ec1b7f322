/*
 * Holds the operations that build, join and move triangle meshes in memory, and the lists of
 * meshes and materials that form a model. Vertex i is pos[i] with uv[i], so both arrays must grow
 * together, as Add and Append make them do. Triangles are indices into those arrays, so moving
 * vertices leaves them valid; a mirroring Scale also has to reorder their corners.
 */
#include "mesh.h"

#include <cmath>

namespace art {

float Length(V3 a) { return std::sqrt(Dot(a, a)); }

// A zero vector comes back unchanged instead of being divided by zero; Tube in shapes.cpp relies
// on that to notice a degenerate side vector.
V3 Normalize(V3 a) {
    const float l = Length(a);
    return l > 0 ? a * (1.0f / l) : a;
}

uint32_t ArtMesh::Add(V3 p, V2 t) {
    pos.push_back(p);
    uv.push_back(t);
    return uint32_t(pos.size() - 1);
}

void ArtMesh::Append(const ArtMesh& other) {
    // Must be read before the insert: with 8 vertices already here, the other mesh's triangle {0,
    // 1, 2} becomes {8, 9, 10}.
    const uint32_t base = uint32_t(pos.size());
    pos.insert(pos.end(), other.pos.begin(), other.pos.end());
    uv.insert(uv.end(), other.uv.begin(), other.uv.end());
    for (const auto& t : other.tris) tris.push_back({t[0] + base, t[1] + base, t[2] + base});
}

void ArtMesh::Transform(const float m[12]) {
    for (V3& p : pos) {
        // Each output row needs the old x, y and z, so the copy protects them from the writes
        // below.
        const V3 q = p;
        p.x = m[0] * q.x + m[1] * q.y + m[2] * q.z + m[3];
        p.y = m[4] * q.x + m[5] * q.y + m[6] * q.z + m[7];
        p.z = m[8] * q.x + m[9] * q.y + m[10] * q.z + m[11];
    }
}

void ArtMesh::Translate(V3 t) {
    for (V3& p : pos) p = p + t;
}

void ArtMesh::Scale(V3 s) {
    for (V3& p : pos) p = {p.x * s.x, p.y * s.y, p.z * s.z};
    // A mirror turns the faces inside out; keep them facing outwards.
    if (s.x * s.y * s.z < 0) FlipWinding();
}

// Positive angles turn y towards z, z towards x or x towards y: 90 degrees about y takes (0, 0, 1)
// to (1, 0, 0).
static void Rotate(ArtMesh& m, float degrees, int axis) {
    const float a = degrees * float(M_PI) / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    for (V3& p : m.pos) {
        const V3 q = p;
        if (axis == 0) {
            p.y = q.y * c - q.z * s;
            p.z = q.y * s + q.z * c;
        } else if (axis == 1) {
            p.z = q.z * c - q.x * s;
            p.x = q.z * s + q.x * c;
        } else {
            p.x = q.x * c - q.y * s;
            p.y = q.x * s + q.y * c;
        }
    }
}

void ArtMesh::RotateX(float degrees) { Rotate(*this, degrees, 0); }
void ArtMesh::RotateY(float degrees) { Rotate(*this, degrees, 1); }
void ArtMesh::RotateZ(float degrees) { Rotate(*this, degrees, 2); }

void ArtMesh::FlipWinding() {
    for (auto& t : tris) std::swap(t[1], t[2]);
}

// The reference points into the vector, so a later AddMesh can invalidate it.
ArtMesh& ArtModel::AddMesh(const std::string& name, const std::string& material) {
    meshes.emplace_back();
    meshes.back().name = name;
    meshes.back().material = material;
    return meshes.back();
}

ArtMaterial& ArtModel::AddMaterial(const ArtMaterial& m) {
    for (ArtMaterial& old : materials)
        if (old.name == m.name) return old = m;
    materials.push_back(m);
    return materials.back();
}

const ArtMaterial* ArtModel::FindMaterial(const std::string& name) const {
    for (const ArtMaterial& m : materials)
        if (m.name == name) return &m;
    return nullptr;
}

size_t ArtModel::TriangleCount() const {
    size_t n = 0;
    for (const ArtMesh& m : meshes) n += m.tris.size();
    return n;
}

size_t ArtModel::VertexCount() const {
    size_t n = 0;
    for (const ArtMesh& m : meshes) n += m.pos.size();
    return n;
}

}  // namespace art
