#include "tdo_write.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace art {

namespace {

struct Out {
    std::vector<unsigned char> bytes;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back((unsigned char)(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Text80(const std::string& s) {
        for (size_t i = 0; i < 80; ++i) bytes.push_back(i < s.size() && i < 79 ? (unsigned char)s[i] : 0);
    }
    void Rgb3(const Rgb& c) {
        F32(c.r);
        F32(c.g);
        F32(c.b);
    }
};

}  // namespace

bool WriteModel(const ArtModel& model, const std::string& path) {
    for (const ArtMesh& m : model.meshes) {
        if (!model.FindMaterial(m.material) || m.pos.size() != m.uv.size()) {
            std::fprintf(stderr, "Model %s: mesh %s has no material or mismatched arrays\n", path.c_str(),
                         m.name.c_str());
            return false;
        }
        for (const auto& t : m.tris)
            for (uint32_t i : t)
                if (i >= m.pos.size()) {
                    std::fprintf(stderr, "Model %s: mesh %s has an index out of range\n", path.c_str(),
                                 m.name.c_str());
                    return false;
                }
    }
    Out o;
    // The first seven bytes are not read by the game; a tag and a version.
    const char tag[3] = {'3', 'D', 'O'};
    o.bytes.insert(o.bytes.end(), tag, tag + 3);
    o.U32(1);
    o.I32(int32_t(model.meshes.size()));
    for (const ArtMesh& m : model.meshes) {
        o.Text80(m.name);
        o.Text80(m.material);
        o.U32(uint32_t(m.pos.size()));
        o.U32(uint32_t(m.tris.size()));
        for (const V3& p : m.pos) {
            o.F32(p.x);
            o.F32(p.y);
            o.F32(p.z);
        }
        for (const V2& t : m.uv) {
            o.F32(t.u);
            o.F32(t.v);
        }
        // The game's front faces are clockwise: swap the last two corners.
        for (const auto& t : m.tris) {
            o.U32(t[0]);
            o.U32(t[2]);
            o.U32(t[1]);
        }
    }
    o.I32(int32_t(model.materials.size()));
    for (const ArtMaterial& mat : model.materials) {
        o.Text80(mat.name);
        o.Rgb3(mat.ambient);
        o.Rgb3(mat.diffuse);
        o.Rgb3(mat.specular);
        o.F32(mat.alpha);
        o.I32(mat.flat ? 1 : 0);
        o.I32(mat.unlit ? 1 : 0);
        o.I32(mat.twoSided ? 1 : 0);
        o.Text80(mat.baseTexture);
        o.Text80(mat.envTexture);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "Cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(o.bytes.data(), 1, o.bytes.size(), f) == o.bytes.size();
    return (std::fclose(f) == 0) && ok;
}

}  // namespace art
