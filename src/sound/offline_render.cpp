#include "sound/offline_render.h"

#include <SDL/SDL.h>
#include <mikmod.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio_glue.h"

constexpr int OfflineRate = 44100;

LevelStats MeasureLevels(const std::vector<int16_t>& s, int rate) {
    LevelStats st;
    double sum = 0;
    for (int16_t v : s) {
        int a = std::abs(int(v));
        if (a > st.peak) st.peak = a;
        if (a >= 32767) ++st.clipped;
        sum += double(v) * v;
    }
    st.rms = s.empty() ? 0 : std::sqrt(sum / double(s.size()));
    // 50 ms windows of stereo frames; -60 dBFS is an RMS of about 33.
    const size_t window = size_t(rate / 20) * 2;
    double run = 0, longest = 0;
    for (size_t i = 0; i + window <= s.size(); i += window) {
        double w = 0;
        for (size_t j = i; j < i + window; ++j) w += double(s[j]) * s[j];
        if (std::sqrt(w / double(window)) < 33) {
            run += 0.05;
            if (run > longest) longest = run;
        } else {
            run = 0;
        }
    }
    st.silentSeconds = longest;
    return st;
}

bool RenderModuleFile(const std::string& path, double seconds, int volume, std::vector<int16_t>& out,
                      std::string& error, int* numpos) {
    out.clear();
    if (!AudioGlueInitOffline(OfflineRate, 8)) {
        error = "no offline MikMod layer";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    MODULE* m = rw ? AudioGlueLoadModuleRW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!m) {
        error = rw ? std::string("MikMod: ") + MikMod_strerror(MikMod_errno) : "cannot open " + path;
        AudioGlueQuit();
        return false;
    }
    if (numpos) *numpos = m->numpos;
    m->wrap = 1;
    Player_Start(m);
    Player_SetVolume(SWORD(volume));
    const size_t frames = size_t(seconds * OfflineRate);
    out.resize(frames * 2);
    size_t done = 0;
    while (done < frames) {
        size_t chunk = std::min<size_t>(1024, frames - done);
        AudioGlueRender(out.data() + done * 2, chunk * 4);
        done += chunk;
    }
    Player_Stop();
    Player_Free(m);
    AudioGlueQuit();
    return true;
}
