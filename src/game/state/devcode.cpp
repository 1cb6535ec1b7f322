#include "game/state/devcode.h"

#include <cstdlib>
#include <cstring>

const char* DeveloperAccessCode() {
    if (const char* env = std::getenv("ZORVATH_DEV_CODE")) return env;
#ifdef ZORVATH_DEV_ACCESS_CODE
    return ZORVATH_DEV_ACCESS_CODE;
#else
    return "";
#endif
}

bool IsDeveloperCommandLine(int argc, char** argv, const char* code) {
    if (code == nullptr || std::strlen(code) != 10) return false;
    if (argc != 2 || argv[1] == nullptr) return false;
    // strncmp stops at a shorter argument's terminator, so it never matches.
    return std::strncmp(argv[1], code, 10) == 0;
}
