// One scratch file per fuzzing process, removed again when it exits: the
// level readers open files by name, so every input goes through it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

inline std::string FuzzScratchFile(char* nameTemplate) {
    static char* s_name = nullptr;
    if (s_name) return s_name;
    int fd = mkstemp(nameTemplate);
    if (fd < 0) abort();
    close(fd);
    s_name = nameTemplate;
    atexit([] { unlink(s_name); });
    return s_name;
}
