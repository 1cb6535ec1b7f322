// The .3do model file as plain data, without OpenGL: the game's loader builds
// its Objet3D from it and the art generators write it. Layout (little-endian,
// 32-bit floats and integers, 80-byte zero-terminated text fields):
//
//   7 bytes header (not interpreted), int32 mesh count M
//   M x { name[80], materialName[80], int32 V, int32 T,
//         V x (x, y, z), V x (u, v), T x (i0, i1, i2) }
//   int32 material count N
//   N x 292-byte material record (see MaterialRecord3do)
//
// Nothing after the material records is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/state/math3d.h"

struct TexCoord2f {
    float u = 0, v = 0;
};

struct Triangle3do {
    uint32_t v[3] = {0, 0, 0};  // vertex indices, clockwise seen from the front
};

struct MeshRecord3do {
    std::string name;          // at most 79 characters
    std::string materialName;  // at most 79 characters
    std::vector<Vector3f> positions;
    std::vector<TexCoord2f> texCoords;  // one per position
    std::vector<Triangle3do> triangles;
};

// Shading mode 1 is flat, anything else smooth; lighting 0 is lit, anything
// else unlit; twoSided 1 is two-sided. The integers are kept as stored so
// that a file reads back exactly as it was written.
struct MaterialRecord3do {
    std::string name;
    float ambient[3] = {0.2f, 0.2f, 0.2f};
    float diffuse[3] = {0.8f, 0.8f, 0.8f};
    float specular[3] = {0, 0, 0};
    float alpha = 1.0f;
    int32_t shadingMode = 0;
    int32_t lighting = 0;
    int32_t twoSided = 0;
    std::string baseTexture;  // file name in the texture directory, empty for none
    std::string envTexture;   // environment map, empty for none
};

struct File3do {
    // Not interpreted by the reader; our writer marks its files "3DO" + version 1.
    uint8_t header[7] = {'3', 'D', 'O', 1, 0, 0, 0};
    std::vector<MeshRecord3do> meshes;        // in file order
    std::vector<MaterialRecord3do> materials;  // in file order
};

constexpr size_t k3doTextField = 80;
constexpr size_t k3doHeaderSize = 11;
constexpr size_t k3doMeshFixedSize = 2 * k3doTextField + 8;
constexpr size_t k3doMaterialSize = 292;

// Parses a whole file image. Rejects, with a one-line reason in `error`:
// a file shorter than its own counts say, a negative vertex or triangle
// count, a count larger than the bytes left could hold, and a triangle index
// not below its mesh's vertex count. Nothing is sized from a count before it
// has been checked against the bytes left. `out` is only filled on success.
bool Parse3do(const uint8_t* data, size_t size, File3do& out, std::string& error);

// Reads a plain file path. Prints "Couldn't load Objet3D <path>" when the file
// cannot be opened and "Bad Objet3D <path>: <reason>" when its contents are
// rejected, one line each on stderr.
bool Read3doFile(const char* path, File3do& out);

// The exact inverse of Parse3do: Parse3do(Serialize3do(f)) == f. Refuses
// (false, reason in `error`) what the reader would not give back unchanged:
// a text longer than 79 bytes, a texture coordinate count different from the
// position count, a triangle index not below the vertex count.
bool Serialize3do(const File3do& file, std::vector<uint8_t>& out, std::string& error);

// Writes a plain file path; prints "Couldn't write Objet3D <path>: <reason>"
// on failure.
bool Write3doFile(const char* path, const File3do& file);

// The loader's vertex snapping to a 0.001 grid: S(c) = trunc(c * 1000) * 0.001
// in 32-bit floats, applied to (x - 0.001, y - 0.001, z + 0.001).
float SnapCoordinate(float c);
Vector3f SnapVertex(const Vector3f& p);
