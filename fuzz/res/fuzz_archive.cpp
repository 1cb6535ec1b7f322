// Archive member access with arbitrary bytes as data.pak: both services for a
// few fixed names and for every name the archive's directory lists.
#include <SDL/SDL.h>
#include <minizip/unzip.h>

#include <string>
#include <vector>

#include "fuzz_common.h"
#include "res/resource.h"

namespace {

void Drain(SDL_RWops* rw) {
    if (!rw) return;
    char buf[4096];
    SDL_RWseek(rw, 0, RW_SEEK_END);
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    while (SDL_RWread(rw, buf, 1, sizeof buf) > 0) {
    }
    SDL_RWclose(rw);
}

void Access(const std::string& member) {
    std::string path = "zip:data.pak," + member;
    char out[ArchivePathSize];
    if (ResolveResourcePath(path.c_str(), out)) {
        if (FILE* f = std::fopen(out, "rb")) {
            char buf[4096];
            while (std::fread(buf, 1, sizeof buf, f) > 0) {
            }
            std::fclose(f);
        }
    }
    Drain(OpenResourceStream(path.c_str()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Members are looked for as loose files below the working directory
    // first: work in the private directory.
    EnterFuzzDirectory();
    WriteInput("data.pak", data, size);

    for (const char* m : {"data/font.ini", "DATA/FONT.INI", "data/text_en.txt", "a"}) Access(m);

    std::vector<std::string> names;
    if (unzFile zip = unzOpen64("data.pak")) {
        int more = unzGoToFirstFile(zip);
        while (more == UNZ_OK && names.size() < 8) {
            char name[ArchivePathSize];
            unz_file_info64 info;
            if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
            names.push_back(name);
            more = unzGoToNextFile(zip);
        }
        unzClose(zip);
    }
    for (const std::string& n : names) {
        // Members are looked for as loose files first: keep that look-up
        // inside the fuzzing directory.
        if (!n.empty() && n.find("..") == std::string::npos && n[0] != '/') Access(n);
    }
    return 0;
}
