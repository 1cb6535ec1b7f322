// 3D objects read from .3do files: named triangle meshes sharing materials
// from the library. An object is drawn through a display list (static
// scenery), through vertex arrays every frame (morphs, environment maps) or
// as bare geometry (shadow silhouettes). Morph instances blend their
// vertices between a start and an end object every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/state/math3d.h"
#include "gfx/file/file3do.h"
#include "gfx/material.h"

struct Mesh3D {
    std::string name;          // at most 79 characters
    bool visible = true;       // cleared by the scenes to hide a part
    std::string materialName;  // at most 79 characters
    // Inside an Objet3D the object's material list holds the reference; a
    // standalone mesh sets holdsMaterialRef and drops it on destruction.
    Material* material = nullptr;
    bool holdsMaterialRef = false;
    int shading = 0;  // 0 none (unlit), 2 flat (face normals), 4 smooth (vertex normals)
    bool morphing = false;
    uint32_t vertexCount = 0;
    uint32_t triangleCount = 0;
    std::vector<Vector3f> positions;
    std::vector<Vector3f> vertexNormals;
    std::vector<TexCoord2f> texCoords;
    std::vector<Triangle3do> triangles;
    std::vector<Vector3f> faceNormals;
    Mesh3D* next = nullptr;  // list link inside an object

    Mesh3D() = default;
    ~Mesh3D();
    Mesh3D(const Mesh3D&) = delete;
    Mesh3D& operator=(const Mesh3D&) = delete;

    // Zero-filled arrays for V vertices and T triangles; false when memory runs out.
    bool Allocate(uint32_t vertices, uint32_t triangles);
    void ComputeFaceNormals();
    // Normal per vertex: the negated unit sum of the normals of every
    // triangle touching its position (within 1e-6 per axis). Vertices are
    // grouped by position in a hash grid, so the cost is close to linear.
    bool ComputeVertexNormals();
    // The same normals by the plain definition (each vertex against every
    // triangle); kept as the reference the grouping is checked against.
    bool ComputeVertexNormalsQuadratic();

    void DrawMesh() const;
    void DrawMeshImmediate() const;
    // kind 0: positions (and texture coordinates if asked); 1: face normal
    // per triangle; 2: vertex normal per corner.
    void DrawMeshGeometry(bool withTexCoords, int kind) const;
    void ComputeEnvMapCoords(const double matrix[16]);
    uint32_t GetMeshBounds(Vector3f& min, Vector3f& max) const;
    void OffsetAndScale(const Vector3f& offset, const Vector3f& scale);
};

class Objet3D {
public:
    std::string name;  // file name it was loaded from, without directory
    uint32_t vertexCount = 0;
    uint32_t triangleCount = 0;
    std::vector<Material*> materials;  // front = most recently added
    Mesh3D* meshes = nullptr;          // front = last mesh of the file
    int meshCount = 0;
    int displayList = -1;
    const Objet3D* morphSource = nullptr;
    const Objet3D* morphTarget = nullptr;
    Vector3f boundsMin, boundsMax;

    Objet3D() = default;
    ~Objet3D();
    Objet3D(const Objet3D&) = delete;
    Objet3D& operator=(const Objet3D&) = delete;

    // Reads ObjectDirectory + fileName. Rejected data (short file, absurd
    // counts, bad indices, a mesh whose material exists nowhere) prints one
    // line naming the file and leaves the object empty.
    bool Load(const char* fileName);
    void Clear();
    Mesh3D* AddMesh();
    Material* AddMaterial(const char* name);

    void DrawObject() const;
    void DrawObjectImmediate() const;
    void BuildDisplayList();
    void DrawObjectGeometry(bool withTexCoords, int kind) const;
    void ComputeEnvMapCoords(const double matrix[16]);
    void ReloadTextures();
    void ComputeBounds(Vector3f& min, Vector3f& max);
    void OffsetAndScale(const Vector3f& offset, const Vector3f& scale);
    Mesh3D* MeshAt(int index) const;
    Mesh3D* FindMesh(const char* meshName) const;
    void CopyFrom(const Objet3D& other);

    // Morphing: link start and end shapes (same mesh count and vertex counts,
    // else the instance stays unlinked and false is returned), then blend.
    bool SetMorphPair(const Objet3D& start, const Objet3D& end);
    void ApplyMorph(float t);
};

void SetObjectDirectory(const char* path);
void SetTextureDirectory(const char* path);
const char* GetObjectDirectory();
const char* GetTextureDirectory();
