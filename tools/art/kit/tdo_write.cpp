#include "tdo_write.h"

#include <cstdio>

#include "gfx/file/file3do.h"

namespace art {

static void Copy3(const Rgb& c, float out[3]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
}

File3do ToFile3do(const ArtModel& model) {
    File3do f;
    for (const ArtMesh& m : model.meshes) {
        MeshRecord3do r;
        r.name = m.name;
        r.materialName = m.material;
        r.positions.reserve(m.pos.size());
        for (const V3& p : m.pos) r.positions.push_back(Vector3f{p.x, p.y, p.z});
        for (const V2& t : m.uv) r.texCoords.push_back(TexCoord2f{t.u, t.v});
        // The game's front faces are clockwise: swap the last two corners.
        for (const auto& t : m.tris) {
            Triangle3do tri;
            tri.v[0] = t[0];
            tri.v[1] = t[2];
            tri.v[2] = t[1];
            r.triangles.push_back(tri);
        }
        f.meshes.push_back(std::move(r));
    }
    for (const ArtMaterial& mat : model.materials) {
        MaterialRecord3do r;
        r.name = mat.name;
        Copy3(mat.ambient, r.ambient);
        Copy3(mat.diffuse, r.diffuse);
        Copy3(mat.specular, r.specular);
        r.alpha = mat.alpha;
        r.shadingMode = mat.flat ? 1 : 0;
        r.lighting = mat.unlit ? 1 : 0;
        r.twoSided = mat.twoSided ? 1 : 0;
        r.baseTexture = mat.baseTexture;
        r.envTexture = mat.envTexture;
        f.materials.push_back(std::move(r));
    }
    return f;
}

bool WriteModel(const ArtModel& model, const std::string& path) {
    for (const ArtMesh& m : model.meshes)
        if (!model.FindMaterial(m.material)) {
            // The game needs every mesh's material to exist.
            std::fprintf(stderr, "Model %s: mesh %s names no material of the model\n", path.c_str(), m.name.c_str());
            return false;
        }
    // Write3doFile refuses (with its own message) what would not read back
    // unchanged: long names, missing texture coordinates, indices out of range.
    return Write3doFile(path.c_str(), ToFile3do(model));
}

}  // namespace art
