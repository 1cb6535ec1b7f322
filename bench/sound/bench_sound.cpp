// bench_sound: prints
//  - the CPU time MikMod and our driver take to mix one second of the game
//    music with four effects started in it (target: under 2 % of one core),
//    interleaved with runs of the music alone so both see the same load;
//  - the wall time InitSound takes with the device open and all ten samples
//    loaded from data.pak (target: under 50 ms), with SDL's dummy driver
//    unless SDL_AUDIODRIVER says otherwise; and what switching the music on
//    (the start-up step after it) adds.
// Run from anywhere: it reads the build's data.pak.
#include <SDL/SDL.h>
#include <mikmod.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/audio_glue.h"
#include "sound/offline_render.h"
#include "sound/sound.h"

namespace {

double CpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double WallMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string LoadAverage() {
    FILE* f = std::fopen("/proc/loadavg", "r");
    char buf[128] = "?";
    if (f) {
        if (!std::fgets(buf, sizeof buf, f)) buf[0] = 0;
        std::fclose(f);
    }
    std::string s = buf;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Mixing() {
    if (!AudioGlueInitOffline(OfflineRate, 8)) return 1;
    const std::string sfx = "zip:data.pak,data/sfx/";
    std::string error;
    MODULE* music = LoadModulePath(sfx + "musicjeu1.zik", error);
    std::vector<SAMPLE*> effects;
    for (const char* name : {"push.wav", "error1.wav", "selbomb.wav", "explo.wav"})
        effects.push_back(LoadSamplePath(sfx + name, error));
    if (!music || std::count(effects.begin(), effects.end(), nullptr)) {
        std::fprintf(stderr, "bench_sound: %s\n", error.c_str());
        return 1;
    }
    std::vector<Cue> cues;
    for (size_t i = 0; i < effects.size(); ++i) cues.push_back({0.1 + 0.2 * double(i), effects[i]});

    const int rounds = 30;
    std::vector<double> withFx, musicOnly;
    std::vector<int16_t> out;
    std::printf("mixing: %d rounds of 1 s, music + 4 effects / music alone, interleaved ", rounds);
    for (int r = 0; r < rounds; ++r) {
        double t0 = CpuMs();
        RenderModule(music, 1.0, 63, cues, out);
        double t1 = CpuMs();
        RenderModule(music, 1.0, 63, {}, out);
        double t2 = CpuMs();
        withFx.push_back(t1 - t0);
        musicOnly.push_back(t2 - t1);
        if (r % 5 == 4) {
            std::printf(".");
            std::fflush(stdout);
        }
    }
    std::printf("\n");
    // A render that mixed nothing would be cheap: show the last one is music.
    LevelStats last = MeasureLevels(out, OfflineRate);
    std::printf("last render: peak %.1f dBFS, RMS %.1f dBFS\n", ToDbfs(last.peak), ToDbfs(last.rms));
    const double a = Median(withFx), b = Median(musicOnly);
    std::printf("mixing 1 s of music + 4 effects: median %.2f ms CPU = %.2f %% of one core (target < 2 %%)\n", a, a / 10);
    std::printf("mixing 1 s of music alone:       median %.2f ms CPU = %.2f %% of one core; effects add %.2f ms\n", b,
                b / 10, a - b);
    Player_Free(music);
    for (SAMPLE* s : effects) Sample_Free(s);
    AudioGlueQuit();
    return 0;
}

int Startup() {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO) < 0) {
        std::fprintf(stderr, "bench_sound: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    const int rounds = 15;
    std::vector<double> init, music;
    std::printf("InitSound: %d rounds (device %s) ", rounds, std::getenv("SDL_AUDIODRIVER"));
    for (int r = 0; r < rounds; ++r) {
        double t0 = WallMs();
        int ok = InitSound();
        double t1 = WallMs();
        if (!ok || !AudioGlueIsReady()) {
            std::fprintf(stderr, "\nbench_sound: no audio device opened\n");
            return 1;
        }
        // The next start-up step: the options, music on loads the menu module.
        EnableSounds(true);
        EnableMusic(true);
        double t2 = WallMs();
        CloseSound();
        init.push_back(t1 - t0);
        music.push_back(t2 - t1);
        std::printf(".");
        std::fflush(stdout);
    }
    std::printf("\n");
    std::printf("InitSound (device + 10 samples from data.pak): median %.2f ms, max %.2f ms (target < 50 ms)\n",
                Median(init), *std::max_element(init.begin(), init.end()));
    std::printf("then music on (loads and starts the menu module):  median %.2f ms, max %.2f ms\n", Median(music),
                *std::max_element(music.begin(), music.end()));
    SDL_Quit();
    return 0;
}

}  // namespace

int main() {
    if (chdir(ZORVATH_BINARY_DIR) != 0) return 1;
    std::printf("load average before: %s\n", LoadAverage().c_str());
    int rc = Mixing();
    if (rc == 0) rc = Startup();
    std::printf("load average after:  %s\n", LoadAverage().c_str());
    return rc;
}
