/*
 * Produces input for graphics tests: PNG and 16-bit BMP files written byte by byte, plus mesh and
 * material records built in memory. Both image writers collect the whole file in a byte vector
 * through the small append helpers and pass it to one save routine, whose result they return.
 * Pixels are given top row first, and the vector must hold a value for every pixel and channel, as
 * its size is not checked. The record builders touch no disk.
 */
#include "test_images.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Most significant byte first, as PNG requires: 258 becomes 0, 0, 1, 2.
void Be32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
// Keeps the low 16 bits and drops the rest, which the 32-bit version relies on when it passes its
// whole value for the lower half.
void Le16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
}
void Le32(std::vector<uint8_t>& b, uint32_t v) {
    Le16(b, v), Le16(b, v >> 16);
}

// The length field counts the data alone, while the checksum covers the four type letters and the
// data but not the length.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Be32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Be32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// Closing can report a write error that buffering had hidden, so its result counts too. It comes
// first in the expression so that the file is closed even after a short write.
bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// Type 6 takes four bytes per pixel, type 2 three, and other types one: a grey level or a palette
// index. The palette is written for type 3 only.
bool WritePng(const std::string& path, int w, int h, int colourType, const std::vector<uint8_t>& pixels,
              const std::vector<uint8_t>& palette) {
    const int channels = colourType == 6 ? 4 : colourType == 2 ? 3 : 1;
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; y++) {
        // Each PNG row starts with a filter byte; 0 means the row is stored unfiltered.
        raw.push_back(0);
        raw.insert(raw.end(), pixels.begin() + size_t(y) * w * channels, pixels.begin() + size_t(y + 1) * w * channels);
    }
    // The buffer starts at zlib's worst-case size; compress then replaces size with the real
    // length, to which the vector is cut.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(size);
    if (compress(z.data(), &size, raw.data(), uLong(raw.size())) != Z_OK) return false;
    z.resize(size);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Be32(ihdr, uint32_t(w));
    Be32(ihdr, uint32_t(h));
    // Bit depth 8, the colour type, then standard compression, standard filtering and no
    // interlacing.
    ihdr.insert(ihdr.end(), {8, uint8_t(colourType), 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    if (colourType == 3) Chunk(out, "PLTE", palette);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return Save(path, out);
}

bool WriteBmp16(const std::string& path, int w, int h, const std::vector<uint16_t>& pixels) {
    // BMP rows are padded to a multiple of four bytes: a width of 3 needs 6 bytes and takes 8.
    const uint32_t rowBytes = (uint32_t(w) * 2 + 3) & ~3u;
    std::vector<uint8_t> b = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header, so it is also the pixel offset
    // written below.
    Le32(b, 54 + rowBytes * h);
    Le32(b, 0);
    Le32(b, 54);
    Le32(b, 40);
    Le32(b, uint32_t(w));
    Le32(b, uint32_t(h));
    Le16(b, 1);
    Le16(b, 16);
    Le32(b, 0);  // BI_RGB: 5-5-5
    Le32(b, rowBytes * h);
    Le32(b, 2835), Le32(b, 2835), Le32(b, 0), Le32(b, 0);
    // A positive height in the header means the bottom row is stored first.
    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++) Le16(b, pixels[size_t(y) * w + x]);
        for (uint32_t pad = uint32_t(w) * 2; pad < rowBytes; pad++) b.push_back(0);
    }
    return Save(path, b);
}

// Removes what an earlier run left, so a test starts with an empty directory. The path is relative
// to the working directory and ends in a slash, ready for a file name.
std::string TestDir(const std::string& name) {
    const std::string dir = "gfx_test_" + name;
    std::system(("rm -rf '" + dir + "'").c_str());
    mkdir(dir.c_str(), 0755);
    return dir + "/";
}

// Expects y1 above y0. Texture v runs downward, from 0 at y1 to 1 at y0, and the two triangles
// share the diagonal from corner 0 to corner 2, both clockwise as seen from +z.
MeshRecord3do QuadMesh(const char* name, const char* material, float x0, float y0, float x1, float y1, float z) {
    MeshRecord3do m;
    m.name = name;
    m.materialName = material;
    // Seen from +z (the camera side): 0 top left, 1 top right, 2 bottom right, 3 bottom left.
    m.positions = {{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}};
    m.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.triangles = {Triangle3do{{0, 1, 2}}, Triangle3do{{0, 2, 3}}};
    return m;
}

MaterialRecord3do PlainMaterial(const char* name, int lighting, int shadingMode, float alpha) {
    MaterialRecord3do m;
    m.name = name;
    m.lighting = lighting;
    m.shadingMode = shadingMode;
    m.alpha = alpha;
    return m;
}

// Two rings and four segments give 3 * 5 = 15 vertices and 16 triangles. Every column has its own
// vertex at each pole, so one triangle of each pair there has practically no area.
MeshRecord3do SphereMesh(const char* name, const char* material, int rings, int segments, float radius) {
    MeshRecord3do m;
    m.name = name;
    m.materialName = material;
    // (segments + 1) columns so the seam column repeats the first one with
    // other texture coordinates, as modelling tools write it.
    for (int r = 0; r <= rings; r++) {
        const double phi = M_PI * r / rings;
        for (int s = 0; s <= segments; s++) {
            // The modulo sends the last column back to angle 0, so its positions equal the first
            // column's exactly, while its u below still reaches 1.
            const double theta = 2 * M_PI * (s % segments) / segments;
            m.positions.push_back(Vector3f{float(radius * std::sin(phi) * std::cos(theta)), float(radius * std::cos(phi)),
                                           float(radius * std::sin(phi) * std::sin(theta))});
            m.texCoords.push_back(TexCoord2f{float(s) / segments, float(r) / rings});
        }
    }
    // The row stride includes the seam column: with four segments, ring 1, column 2 is vertex 7.
    auto at = [&](int r, int s) { return uint32_t(r * (segments + 1) + s); };
    for (int r = 0; r < rings; r++)
        for (int s = 0; s < segments; s++) {
            m.triangles.push_back(Triangle3do{{at(r, s), at(r + 1, s), at(r + 1, s + 1)}});
            m.triangles.push_back(Triangle3do{{at(r, s), at(r + 1, s + 1), at(r, s + 1)}});
        }
    return m;
}
