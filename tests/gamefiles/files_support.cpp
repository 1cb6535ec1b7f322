/*
 * Gives the file tests a private working directory, raw access to file bytes, a way to make writes
 * fail, and level files made from text. ScratchDir and FileSizeLimit change state of the whole
 * process, the current directory and the file size limit, and put it back in their destructors, so
 * their scope decides what they affect. Boards from BoardFromText go into WriteLevelFile, which
 * encodes them and hands the bytes to WriteAll. Relative paths land in the scratch directory while
 * one is alive.
 */
#include "files_support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    oldCwd_ = fs::current_path().string();
    std::string tmpl = (fs::temp_directory_path() / "zorvath-files-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer,
    // and tmpl then holds the real name.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    fs::create_directories(path_ + "/save");
    fs::create_directories(path_ + "/demo");
    fs::current_path(path_);
}

// Leaves the directory before deleting it. The error_code overloads report failure without
// throwing, which a destructor must not do.
ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::current_path(oldCwd_, ec);
    fs::remove_all(path_, ec);
}

// An empty file gives the same result as a missing one; use Exists to tell them apart.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

bool Exists(const std::string& path) { return fs::exists(path); }

void PutLe32(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
    // Shifting the unsigned form gives the two's complement bytes for negative values too: -1
    // becomes four bytes of 255. The vector must already reach at + 4, or at() throws.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetLe32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes.at(at + i)) << (8 * i);
    return static_cast<int32_t>(u);
}

FileSizeLimit::FileSizeLimit(unsigned long maxBytes) {
    // Without this the kernel ends the process with SIGXFSZ instead of
    // failing the write.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim;
    getrlimit(RLIMIT_FSIZE, &lim);
    oldSoft_ = lim.rlim_cur;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    lim.rlim_cur = maxBytes;
    setrlimit(RLIMIT_FSIZE, &lim);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit lim;
    getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = oldSoft_;
    setrlimit(RLIMIT_FSIZE, &lim);
    // The handler comes back last, once the old limit is in force again.
    std::signal(SIGXFSZ, oldHandler_);
}

LevelGrid BoardFromText(const std::vector<std::string>& rows) {
    LevelGrid g;
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth; ++x) {
            char c = y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[y].size()) ? rows[y][x] : '#';
            CellCode code = WallFirst;
            switch (c) {
                case ' ': code = Floor; break;
                case '.': code = Hole; break;
                case 'o': code = Objet; break;
                case '*': code = ObjetOn; break;
                case 'S': code = Start; break;
                case 'B': code = Bomb; break;
                case 'X': code = ObjetFixed; break;
                default: code = WallFirst; break;
            }
            g.at(x, y) = code;
        }
    return g;
}

// Each record is five code bytes followed by two bytes per cell, the second one zero. The code
// bytes are XORed with the level's first five cells and a constant, so they depend on the board,
// and code needs at least five characters. With one grid, each level uses index 0; an empty list
// makes at() throw.
void WriteLevelFile(const std::string& path, const std::vector<LevelGrid>& grids, const char* code) {
    std::vector<uint8_t> f;
    for (int level = 0; level < LevelsPerArea; ++level) {
        const LevelGrid& g = grids.at(std::min<size_t>(level, grids.size() - 1));
        for (int k = 0; k < 5; ++k) f.push_back(static_cast<uint8_t>(code[k] ^ g.cells[k] ^ LevelCodeScramble));
        for (int i = 0; i < GridCells; ++i) {
            f.push_back(g.cells[i]);
            f.push_back(0);
        }
    }
    // A bare file name has an empty parent path, so the current directory stands in for it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(path).parent_path());
    WriteAll(path, f);
}
