// zorvath-levelc: compiles an ASCII area source into the game's level file.
//
//   zorvath-levelc SOURCE OUTPUT.lvl [--unique-with OTHER.txt]...
//   zorvath-levelc --check SOURCE...      (all checks, codes unique across files)
//   zorvath-levelc --dump LVLFILE         (prints the ASCII form)
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "levelc/level_source.h"
#include "platform/atomic_file.h"

namespace {

int Usage() {
    fprintf(stderr,
            "usage: zorvath-levelc SOURCE OUTPUT.lvl [--unique-with OTHER.txt]...\n"
            "       zorvath-levelc --check SOURCE...\n"
            "       zorvath-levelc --dump LVLFILE\n");
    return 2;
}

int Fail(const std::string& message) {
    fprintf(stderr, "zorvath-levelc: %s\n", message.c_str());
    return 1;
}

// Written to a private file next to the target and renamed over it (the
// game's own atomic write): a failed build never leaves a half-written level
// file, and no fixed temporary name can be planted as a link beforehand.
bool WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    if (WriteFileAtomically(path, bytes.data(), bytes.size())) return true;
    error = path + ": cannot write";
    return false;
}

int Dump(const char* path) {
    LevelSet set;
    if (!LoadLevelFileInto(path, set)) return 1;  // the reader printed why
    fprintf(stdout, "; dumped from %s\n", path);
    fputs(DumpLevelSet(set).c_str(), stdout);
    return 0;
}

int Check(int argc, char** argv) {
    std::vector<LevelSource> sources(argc);
    std::string error;
    for (int i = 0; i < argc; ++i) {
        if (!ReadLevelSourceFile(argv[i], sources[i], error) || !CheckAreaSource(sources[i], error))
            return Fail(error);
    }
    std::vector<const LevelSource*> all;
    for (const LevelSource& s : sources) all.push_back(&s);
    if (!CheckCodesUnique(all, error)) return Fail(error);
    for (const LevelSource& s : sources) printf("%s: %zu levels ok\n", s.name.c_str(), s.levels.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--dump") == 0) return Dump(argv[2]);
    if (argc >= 3 && strcmp(argv[1], "--check") == 0) return Check(argc - 2, argv + 2);
    if (argc < 3 || argv[1][0] == '-' || argv[2][0] == '-') return Usage();

    std::string error;
    LevelSource src;
    if (!ReadLevelSourceFile(argv[1], src, error) || !CheckAreaSource(src, error)) return Fail(error);

    std::vector<LevelSource> others;
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--unique-with") != 0 || i + 1 >= argc) return Usage();
        others.emplace_back();
        if (!ReadLevelSourceFile(argv[++i], others.back(), error)) return Fail(error);
    }
    std::vector<const LevelSource*> all{&src};
    for (const LevelSource& o : others) all.push_back(&o);
    if (!CheckCodesUnique(all, error)) return Fail(error);

    if (!WriteOutput(argv[2], EncodeLevelFile(src), error)) return Fail(error);
    printf("zorvath-levelc: %s -> %s (%zu levels)\n", argv[1], argv[2], src.levels.size());
    return 0;
}
