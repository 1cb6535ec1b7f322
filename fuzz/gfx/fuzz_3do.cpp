// The .3do reader on arbitrary bytes: it must never read out of bounds or size
// an allocation from an unchecked count, and whatever it accepts must write
// back to the same file image and hold only in-range triangle indices.
#include <cstdlib>
#include <string>

#include "gfx/file/file3do.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    File3do f;
    std::string error;
    if (!Parse3do(data, size, f, error)) return 0;
    for (const MeshRecord3do& m : f.meshes)
        for (const Triangle3do& t : m.triangles)
            for (uint32_t i : t.v)
                if (i >= m.positions.size()) std::abort();
    std::vector<uint8_t> bytes;
    if (!Serialize3do(f, bytes, error)) std::abort();
    File3do again;
    if (!Parse3do(bytes.data(), bytes.size(), again, error)) std::abort();
    std::vector<uint8_t> bytes2;
    if (!Serialize3do(again, bytes2, error) || bytes2 != bytes) std::abort();
    return 0;
}
