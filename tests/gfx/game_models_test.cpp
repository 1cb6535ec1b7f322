// The grouped vertex normals against the plain definition on the models the
// game really ships: every .3do file staged for data.pak by this build.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/objet3d.h"

namespace {

// Walks the tree with the error_code overloads, so a missing directory gives an empty list instead
// of an exception. The walk also stops at the first error while advancing, and the extension must
// match exactly, lower case included.
std::vector<std::string> StagedModels() {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    const fs::path stage = fs::path(ZORVATH_BINARY_DIR) / "pak";
    std::error_code ec;
    for (fs::recursive_directory_iterator it(stage, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".3do") files.push_back(it->path().string());
    return files;
}

}  // namespace

TEST(GameModels, GroupedNormalsEqualTheDefinition) {
    const std::vector<std::string> files = StagedModels();
    ASSERT_FALSE(files.empty()) << "no .3do file staged under " << ZORVATH_BINARY_DIR << "/pak";
    size_t smoothVertices = 0;
    for (const std::string& path : files) {
        File3do f;
        ASSERT_TRUE(Read3doFile(path.c_str(), f)) << path;
        for (const MeshRecord3do& rec : f.meshes) {
            // The mesh as Load builds it: snapped positions, the file's triangles.
            Mesh3D fast, plain;
            // Both meshes get identical input, so a difference can only come from the way the
            // normals are computed.
            for (Mesh3D* m : {&fast, &plain}) {
                ASSERT_TRUE(m->Allocate(uint32_t(rec.positions.size()), uint32_t(rec.triangles.size())));
                for (size_t k = 0; k < rec.positions.size(); k++) m->positions[k] = SnapVertex(rec.positions[k]);
                m->triangles = rec.triangles;
            }
            ASSERT_TRUE(fast.ComputeVertexNormals());
            ASSERT_TRUE(plain.ComputeVertexNormalsQuadratic());
            // Normals are compared bit by bit, where even 0 and -0 differ, and counted so that a
            // mesh gives one failure rather than one per vertex.
            int differing = 0;
            for (uint32_t k = 0; k < fast.vertexCount; k++)
                differing += std::memcmp(&fast.vertexNormals[k], &plain.vertexNormals[k], sizeof(Vector3f)) != 0;
            EXPECT_EQ(0, differing) << path << " mesh " << rec.name;
            smoothVertices += fast.vertexCount;
        }
    }
    // Guards against passing with nothing compared, as when the staged files hold only empty
    // meshes.
    EXPECT_GT(smoothVertices, 0u);
}
