/*
 * Keeps one private directory per process, into which the fuzzers write their inputs. An empty
 * s_Dir means that it does not exist yet; the first call that needs it creates it and registers
 * its removal for exit.
 */
#include "fuzz_common.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace {
std::string s_Dir;

void RemoveDirectory() {
    if (s_Dir.empty()) return;
    // rmdir takes only an empty directory, so the entries go first. unlink removes files, not
    // subdirectories.
    if (DIR* d = ::opendir(s_Dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") ::unlink((s_Dir + "/" + n).c_str());
        }
        ::closedir(d);
    }
    ::rmdir(s_Dir.c_str());
}
}  // namespace

const std::string& FuzzDirectory() {
    if (s_Dir.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zorvath-fuzz-XXXXXX";
        // mkdtemp writes the final name over the X's inside the string.
        if (!::mkdtemp(&tmpl[0])) {
            std::perror("fuzz directory");
            std::abort();
        }
        s_Dir = tmpl;
        std::atexit(RemoveDirectory);
    }
    return s_Dir;
}

void EnterFuzzDirectory() {
    static bool entered = false;
    if (entered) return;
    if (::chdir(FuzzDirectory().c_str()) != 0) {
        std::perror("chdir");
        std::abort();
    }
    entered = true;
}

std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
    std::string path = FuzzDirectory() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    // Empty input skips the write but still leaves an empty file, replacing the previous input's
    // contents.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}
