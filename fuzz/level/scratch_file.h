// One scratch file per fuzzing process, in a private directory below
// TMPDIR (/tmp without it), both removed again when the process exits: the
// level readers open files by name, so every input goes through it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

inline std::string FuzzScratchFile(const char* stem) {
    static std::string s_dir, s_file;
    if (!s_file.empty()) return s_file;
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zorvath-fuzz-" + stem + "-XXXXXX";
    if (!mkdtemp(&tmpl[0])) abort();
    s_dir = tmpl;
    s_file = s_dir + "/input";
    atexit([] {
        unlink(s_file.c_str());
        rmdir(s_dir.c_str());
    });
    return s_file;
}
