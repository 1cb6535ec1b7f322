/*
 * Converts .3do models between a byte image and plain records. Parse3do walks the bytes with a
 * Reader and tests each count against the bytes left before sizing anything; Serialize3do checks
 * the whole model first and then emits the same fields in the same order through a Writer.
 * Read3doFile and Write3doFile wrap these two with file access and messages on stderr. A change to
 * the field order has to be made in both directions.
 */
#include "gfx/file/file3do.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Bounds-checked little-endian cursor over the file image.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    // Reads move pos only after checking their length, so it stays at or below size and the
    // subtraction cannot wrap.
    size_t Left() const { return size - pos; }

    // Builds the value byte by byte, so host byte order and alignment do not matter: 01 02 00 00
    // gives 1 + 2 * 256 = 513. A failed read leaves v and pos unchanged.
    bool U32(uint32_t& v) {
        if (Left() < 4) return false;
        const uint8_t* p = data + pos;
        v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        pos += 4;
        return true;
    }
    bool I32(int32_t& v) {
        uint32_t u;
        if (!U32(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool F32(float& v) {
        uint32_t u;
        if (!U32(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    // An 80-byte field; the text ends at its first zero, and the last byte
    // counts as one so a name never exceeds 79 characters.
    bool Text(std::string& s) {
        if (Left() < k3doTextField) return false;
        const char* p = reinterpret_cast<const char*>(data + pos);
        size_t n = 0;
        while (n < k3doTextField - 1 && p[n] != 0) n++;
        s.assign(p, n);
        // The whole field is skipped whatever the text length, so bytes behind the first zero are
        // dropped.
        pos += k3doTextField;
        return true;
    }
};

struct Writer {
    std::vector<uint8_t>& out;
    void U32(uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v >> 16));
        out.push_back(uint8_t(v >> 24));
    }
    void I32(int32_t v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    void F32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    // s must already be checked to be at most 79 bytes. The zero fill supplies the terminator, and
    // a text longer than the field would be copied past the end of out.
    void Text(const std::string& s) {
        size_t start = out.size();
        out.resize(start + k3doTextField, 0);
        std::memcpy(out.data() + start, s.data(), s.size());
    }
};

// The arguments are long long, so fmt must use %lld; text beyond 159 characters is cut.
std::string Format(const char* fmt, long long a, long long b = 0, long long c = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

const char* kShort = "file too short";

}  // namespace

bool Parse3do(const uint8_t* data, size_t size, File3do& out, std::string& error) {
    Reader r{data, size};
    File3do f;
    if (size < k3doHeaderSize) {
        error = kShort;
        return false;
    }
    std::memcpy(f.header, data, sizeof f.header);
    r.pos = sizeof f.header;
    int32_t meshCount = 0;
    // Cannot fail, as the size check covers the 7 header bytes plus these 4. A negative count is
    // taken as no meshes, not as an error.
    r.I32(meshCount);
    if (meshCount > 0) {
        // Done in 64 bits so the product cannot overflow. A count of 1000 needs 1000 * 168 =
        // 168000 bytes left, which keeps a bad count from causing a huge allocation.
        if (uint64_t(meshCount) * k3doMeshFixedSize > r.Left()) {
            error = Format("mesh count %lld larger than the file can hold", meshCount);
            return false;
        }
        f.meshes.resize(size_t(meshCount));
    }
    for (size_t m = 0; m < f.meshes.size(); m++) {
        MeshRecord3do& mesh = f.meshes[m];
        int32_t v = 0, t = 0;
        if (!r.Text(mesh.name) || !r.Text(mesh.materialName) || !r.I32(v) || !r.I32(t)) {
            error = kShort;
            return false;
        }
        if (v < 0 || t < 0) {
            error = Format("mesh %lld has a negative count (%lld vertices, %lld triangles)", (long long)m, v, t);
            return false;
        }
        // 20 bytes are three position and two texture floats, 12 are three indices: 4 vertices and
        // 2 triangles need 80 + 24 = 104. Once this holds, the reads below cannot run out, so
        // their results are not checked.
        if (uint64_t(v) * 20 + uint64_t(t) * 12 > r.Left()) {
            error = Format("mesh %lld: %lld vertices and %lld triangles do not fit in the file", (long long)m, v, t);
            return false;
        }
        mesh.positions.resize(size_t(v));
        mesh.texCoords.resize(size_t(v));
        mesh.triangles.resize(size_t(t));
        for (Vector3f& p : mesh.positions) r.F32(p.x), r.F32(p.y), r.F32(p.z);
        for (TexCoord2f& uv : mesh.texCoords) r.F32(uv.u), r.F32(uv.v);
        for (size_t i = 0; i < mesh.triangles.size(); i++) {
            Triangle3do& tri = mesh.triangles[i];
            for (uint32_t& idx : tri.v) {
                r.U32(idx);
                // v is not negative here, so the cast keeps its value; with v = 0 any index is
                // refused.
                if (idx >= uint32_t(v)) {
                    error = Format("mesh %lld triangle %lld uses vertex %lld", (long long)m, (long long)i, idx);
                    error += Format(" of %lld", v);
                    return false;
                }
            }
        }
    }
    int32_t materialCount = 0;
    if (!r.I32(materialCount)) {
        error = kShort;
        return false;
    }
    if (materialCount > 0) {
        // A record is 3 texts of 80 bytes, 10 floats and 3 integers: 240 + 40 + 12 = 292.
        if (uint64_t(materialCount) * k3doMaterialSize > r.Left()) {
            error = Format("material count %lld larger than the file can hold", materialCount);
            return false;
        }
        f.materials.resize(size_t(materialCount));
    }
    for (MaterialRecord3do& mat : f.materials) {
        // The size check above guarantees the whole record is there.
        r.Text(mat.name);
        for (float& c : mat.ambient) r.F32(c);
        for (float& c : mat.diffuse) r.F32(c);
        for (float& c : mat.specular) r.F32(c);
        r.F32(mat.alpha);
        r.I32(mat.shadingMode);
        r.I32(mat.lighting);
        r.I32(mat.twoSided);
        r.Text(mat.baseTexture);
        r.Text(mat.envTexture);
    }
    out = std::move(f);
    return true;
}

bool Read3doFile(const char* path, File3do& out) {
    FILE* fp = std::fopen(path, "rb");
    if (!fp) {
        std::fprintf(stderr, "Couldn't load Objet3D %s\n", path);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    // Asked before fclose, after which fp may not be used.
    const bool readError = std::ferror(fp) != 0;
    std::fclose(fp);
    std::string error;
    if (readError) {
        error = "read error";
    } else if (Parse3do(bytes.data(), bytes.size(), out, error)) {
        return true;
    }
    std::fprintf(stderr, "Bad Objet3D %s: %s\n", path, error.c_str());
    return false;
}

// All checks come before the first byte is written, so the int32 casts and Writer::Text below can
// rely on them, and a refusal leaves out untouched.
bool Serialize3do(const File3do& file, std::vector<uint8_t>& out, std::string& error) {
    auto textOk = [&](const std::string& s, const char* what) {
        // A zero inside the text would make the reader stop there and lose the rest.
        if (s.size() < k3doTextField && s.find('\0') == std::string::npos) return true;
        error = std::string(what) + " \"" + s.substr(0, 40) + "\" longer than 79 bytes or holding a zero";
        return false;
    };
    if (file.meshes.size() > 0x7fffffff || file.materials.size() > 0x7fffffff) {
        error = "too many records";
        return false;
    }
    for (const MeshRecord3do& m : file.meshes) {
        if (!textOk(m.name, "mesh name") || !textOk(m.materialName, "material name")) return false;
        if (m.positions.size() > 0x7fffffff || m.triangles.size() > 0x7fffffff) {
            error = "mesh " + m.name + " too large";
            return false;
        }
        // The file stores a single count for both lists, so they must have the same length.
        if (m.texCoords.size() != m.positions.size()) {
            error = "mesh " + m.name + " needs one texture coordinate per vertex";
            return false;
        }
        for (const Triangle3do& t : m.triangles)
            for (uint32_t i : t.v)
                if (i >= m.positions.size()) {
                    error = "mesh " + m.name + " has a triangle index not below its vertex count";
                    return false;
                }
    }
    for (const MaterialRecord3do& mat : file.materials)
        if (!textOk(mat.name, "material name") || !textOk(mat.baseTexture, "texture name") ||
            !textOk(mat.envTexture, "texture name"))
            return false;

    std::vector<uint8_t> bytes;
    Writer w{bytes};
    bytes.insert(bytes.end(), file.header, file.header + sizeof file.header);
    w.I32(int32_t(file.meshes.size()));
    for (const MeshRecord3do& m : file.meshes) {
        w.Text(m.name);
        w.Text(m.materialName);
        w.I32(int32_t(m.positions.size()));
        w.I32(int32_t(m.triangles.size()));
        for (const Vector3f& p : m.positions) w.F32(p.x), w.F32(p.y), w.F32(p.z);
        for (const TexCoord2f& uv : m.texCoords) w.F32(uv.u), w.F32(uv.v);
        for (const Triangle3do& t : m.triangles)
            for (uint32_t i : t.v) w.U32(i);
    }
    w.I32(int32_t(file.materials.size()));
    for (const MaterialRecord3do& mat : file.materials) {
        w.Text(mat.name);
        for (float c : mat.ambient) w.F32(c);
        for (float c : mat.diffuse) w.F32(c);
        for (float c : mat.specular) w.F32(c);
        w.F32(mat.alpha);
        w.I32(mat.shadingMode);
        w.I32(mat.lighting);
        w.I32(mat.twoSided);
        w.Text(mat.baseTexture);
        w.Text(mat.envTexture);
    }
    out = std::move(bytes);
    return true;
}

bool Write3doFile(const char* path, const File3do& file) {
    std::vector<uint8_t> bytes;
    std::string error;
    // Serialised before the file is opened, so a refused model does not empty an existing file.
    if (Serialize3do(file, bytes, error)) {
        FILE* fp = std::fopen(path, "wb");
        if (fp) {
            const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
            // fclose stands first so that it runs even after a short write; it also reports data
            // that could not be flushed. Either failure removes the partial file.
            if (std::fclose(fp) == 0 && ok) return true;
            std::remove(path);
            error = "write error";
        } else {
            error = "cannot create the file";
        }
    }
    std::fprintf(stderr, "Couldn't write Objet3D %s: %s\n", path, error.c_str());
    return false;
}

// Truncation goes towards zero on both sides: 1.2345 gives 1.234 and -1.2345 gives -1.234.
float SnapCoordinate(float c) {
    return std::trunc(c * 1000.0f) * 0.001f;
}

Vector3f SnapVertex(const Vector3f& p) {
    Vector3f s;
    s.x = SnapCoordinate(p.x - 0.001f);
    s.y = SnapCoordinate(p.y - 0.001f);
    s.z = SnapCoordinate(p.z + 0.001f);
    return s;
}
