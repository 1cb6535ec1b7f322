// zorvath-render MODULE.zik OUTPUT.wav [SECONDS]
//
// Renders a module through the game's own MikMod driver at the game's music
// volume (63) into a 44.1 kHz stereo WAV, and prints peak, RMS (dBFS), the
// number of clipped samples, the longest silent stretch and where the song
// loops.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <mikmod.h>

#include "platform/audio_glue.h"
#include "sound/offline_render.h"

namespace {
void Put(FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(int((v >> (8 * i)) & 0xff), f);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: zorvath-render MODULE.zik OUTPUT.wav [SECONDS]\n");
        return 2;
    }
    double seconds = argc == 4 ? std::atof(argv[3]) : 70;
    if (!AudioGlueInitOffline(OfflineRate, 8)) return 1;
    std::string error;
    MODULE* m = LoadModulePath(argv[1], error);
    if (!m) {
        std::fprintf(stderr, "zorvath-render: %s: %s\n", argv[1], error.c_str());
        AudioGlueQuit();
        return 1;
    }
    std::vector<int16_t> pcm;
    RenderResult r = RenderModule(m, seconds, 63, {}, pcm);
    Player_Free(m);
    AudioGlueQuit();
    FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 1;
    uint32_t bytes = uint32_t(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f); Put(f, 36 + bytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f); Put(f, 16, 4); Put(f, 1, 2); Put(f, 2, 2);
    Put(f, 44100, 4); Put(f, 44100 * 4, 4); Put(f, 4, 2); Put(f, 16, 2);
    std::fwrite("data", 1, 4, f); Put(f, bytes, 4);
    for (int16_t s : pcm) Put(f, uint16_t(s), 2);
    std::fclose(f);
    LevelStats st = MeasureLevels(pcm, 44100);
    std::printf("%s: %d orders, loops after %.1f s; %.1f s rendered: peak %.1f dBFS, RMS %.1f dBFS, %zu clipped, "
                "longest silence %.2f s\n",
                argv[1], r.numpos, r.loopSeconds, seconds, ToDbfs(st.peak), ToDbfs(st.rms), st.clipped,
                st.silentSeconds);
    return 0;
}
