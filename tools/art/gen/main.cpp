// zorvath-artgen PARAMS OUTDIR: builds every model and texture of one theme
// from its parameter file into OUTDIR/3d/ and OUTDIR/texture/.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "gen/models.h"
#include "gen/textures.h"
#include "kit/params.h"
#include "kit/png_write.h"
#include "kit/tdo_write.h"

static bool MakeDir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PARAMS OUTDIR\n", argv[0]);
        return 2;
    }
    art::Params params;
    if (!params.Load(argv[1])) return 1;
    const std::string out = argv[2];
    if (!MakeDir(out) || !MakeDir(out + "/3d") || !MakeDir(out + "/texture")) {
        std::fprintf(stderr, "Cannot create %s\n", out.c_str());
        return 1;
    }
    const auto models = art::BuildModels(params);
    const auto textures = art::BuildTextures(params);
    if (!params.Ok()) {
        std::fprintf(stderr, "%s: missing or malformed key %s\n", argv[1], params.Missing().c_str());
        return 1;
    }
    size_t tris = 0;
    for (const auto& m : models) {
        if (!art::WriteModel(m.model, out + "/3d/" + m.file)) return 1;
        tris += m.model.TriangleCount();
    }
    std::printf("artgen: %zu models (%zu triangles", models.size(), tris);
    for (const auto& m : models)
        if (m.file == "car.3do" || m.file == "mur_blocco.3do" || m.file == "special.3do")
            std::printf(", %s %zu", m.file.c_str(), m.model.TriangleCount());
    std::printf(")\n");
    for (const auto& t : textures)
        if (!art::WritePng(t.image, out + "/texture/" + t.file)) return 1;
    std::printf("artgen: %zu textures\n", textures.size());
    return 0;
}
