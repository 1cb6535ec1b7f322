// zorvath-deskicons FONT_INI OUTDIR SIZE...: writes OUTDIR/zorvath-SIZE.png for
// every size, the intro emblem in its three Logo colours on a dusk tile.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/emblem.h"
#include "icon_render.h"
#include "platform/profile_ini.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: zorvath-deskicons FONT_INI OUTDIR SIZE...\n");
        return 1;
    }
    // Each of the keys Color1 to Color3 falls back to "1,1,1", so the sscanf check below is there
    // for a value that is present but malformed.
    float colours[3][3];
    for (int i = 0; i < 3; ++i) {
        char key[8], value[ProfileValueSize];
        std::snprintf(key, sizeof key, "Color%d", i + 1);
        ReadProfileString("Logo", key, "1,1,1", value, sizeof value, argv[1]);
        if (std::sscanf(value, "%f,%f,%f", &colours[i][0], &colours[i][1], &colours[i][2]) != 3) {
            std::fprintf(stderr, "zorvath-deskicons: %s: Logo %s is not r,g,b\n", argv[1], key);
            return 1;
        }
    }
    const auto strokes = art::StrokesFromEmblemTable(EmblemPoints, int(EmblemPointCount), colours);
    // RenderIcon would still draw a bare tile from an empty list, so this has to stop the run
    // here.
    if (strokes.empty()) {
        std::fprintf(stderr, "zorvath-deskicons: the emblem table holds no polyline\n");
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        // "48px" fails because end stops at the 'p', and an empty argument parses as 0 and fails
        // the range test.
        if (!end || *end || size < 16 || size > 1024) {
            std::fprintf(stderr, "zorvath-deskicons: size %s is not 16..1024\n", argv[i]);
            return 1;
        }
        // The name takes the argument's own text: "048" renders at 48 pixels but writes
        // zorvath-048.png.
        std::string path = std::string(argv[2]) + "/zorvath-" + argv[i] + ".png";
        if (!art::WritePng(art::RenderIcon(strokes, int(size)), path)) {
            std::fprintf(stderr, "zorvath-deskicons: couldn't write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
