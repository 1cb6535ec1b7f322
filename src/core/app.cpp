#include <cstdio>

int ZorvathMain(int argc, char** argv) {
    std::fprintf(stderr, "3DZorvath: start-up not wired yet\n");
    return 0;
}
