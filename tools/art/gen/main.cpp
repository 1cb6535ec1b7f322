// zorvath-artgen PARAMS OUTDIR: builds every model and texture of one theme
// from its parameter file into OUTDIR/3d/ and OUTDIR/texture/.
// zorvath-artgen menu THEME_PARAMS MENU_PARAMS OUTDIR: the menu scene's
// models and textures into OUTDIR/3d/, the pointer and the selection bar
// into OUTDIR/2d/ (OUTDIR is the archive's data/gfx).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "gen/menu.h"
#include "gen/models.h"
#include "gen/textures.h"
#include "kit/params.h"
#include "kit/png_write.h"
#include "kit/tdo_write.h"

// Makes one level only, so the parent must already exist. EEXIST counts as success, which lets a
// rerun write into the same folders; it is also the answer when a plain file has that name, and
// then the later writes fail instead.
static bool MakeDir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

// Returns the process exit code: 2 for a wrong argument count, 1 for a failed load, folder, key or
// write, 0 when everything is written. The count is 5 because argv still holds the program name
// and the word "menu".
static int MenuMain(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s menu THEME_PARAMS MENU_PARAMS OUTDIR\n", argv[0]);
        return 2;
    }
    art::Params params;
    // The menu's file comes second: its keys override the theme's.
    if (!params.Load(argv[2]) || !params.Load(argv[3])) return 1;
    const std::string out = argv[4];
    // OUTDIR comes first because its subfolders cannot be made without it; the || chain stops at
    // the first failure.
    if (!MakeDir(out) || !MakeDir(out + "/3d") || !MakeDir(out + "/2d")) {
        std::fprintf(stderr, "Cannot create %s\n", out.c_str());
        return 1;
    }
    const art::MenuArt art = art::BuildMenuArt(params);
    // Asked only after the build, since the builders are what look the keys up. No model or image
    // has been written yet, so a bad key leaves just the folders.
    if (!params.Ok()) {
        std::fprintf(stderr, "%s: missing or malformed key %s\n", argv[3], params.Missing().c_str());
        return 1;
    }
    // The first failed write ends the run; files written before it stay on disk.
    for (const auto& m : art.models) {
        if (!art::WriteModel(m.model, out + "/3d/" + m.file)) return 1;
        std::printf("artgen: %s %zu triangles\n", m.file.c_str(), m.model.TriangleCount());
    }
    for (const auto& t : art.textures)
        if (!art::WritePng(t.image, out + "/3d/" + t.file)) return 1;
    for (const auto& t : art.images2d)
        if (!art::WritePng(t.image, out + "/2d/" + t.file)) return 1;
    std::printf("artgen: %zu menu textures, %zu 2D images\n", art.textures.size(), art.images2d.size());
    return 0;
}

int main(int argc, char** argv) {
    // The argc test keeps argv[1] from being read when there are no arguments. A parameter file
    // called exactly "menu" has to be passed as "./menu".
    if (argc >= 2 && std::string(argv[1]) == "menu") return MenuMain(argc, argv);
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
    // Both builders must have run by now, so that a key used only by the textures is caught before
    // the first model is written.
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
    // Picks out three models by exact file name to finish the line begun above; a name absent from
    // the list prints nothing.
    for (const auto& m : models)
        if (m.file == "car.3do" || m.file == "mur_blocco.3do" || m.file == "special.3do")
            std::printf(", %s %zu", m.file.c_str(), m.model.TriangleCount());
    std::printf(")\n");
    for (const auto& t : textures)
        if (!art::WritePng(t.image, out + "/texture/" + t.file)) return 1;
    std::printf("artgen: %zu textures\n", textures.size());
    return 0;
}
