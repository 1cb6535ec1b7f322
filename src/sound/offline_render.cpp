/*
 * Renders a module and timed effects into a memory buffer and reduces such a buffer to level
 * figures. The two loaders read a module or sample through a resource stream. RenderModule then
 * starts the module, pulls the mix out chunk by chunk and starts due effects between chunks.
 * MeasureLevels works on the finished samples alone and needs no player.
 */
#include "sound/offline_render.h"

#include <SDL/SDL.h>
#include <mikmod.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio_glue.h"
#include "res/resource.h"

LevelStats MeasureLevels(const std::vector<int16_t>& s, int rate) {
    LevelStats st;
    double sum = 0;
    for (int16_t v : s) {
        // Widened to int first, because the magnitude of -32768 is 32768, which int16_t cannot
        // hold.
        int a = std::abs(int(v));
        if (a > st.peak) st.peak = a;
        if (a >= 32767) ++st.clipped;
        sum += double(v) * v;
    }
    st.rms = s.empty() ? 0 : std::sqrt(sum / double(s.size()));
    // 50 ms windows of stereo frames; -60 dBFS is an RMS of about 33.
    const size_t window = size_t(rate / 20) * 2;
    // Windows do not overlap, and a remainder shorter than one window is not judged. At 44100 Hz a
    // window is 2205 frames, or 4410 samples.
    double run = 0, longest = 0;
    for (size_t i = 0; i + window <= s.size(); i += window) {
        double w = 0;
        for (size_t j = i; j < i + window; ++j) w += double(s[j]) * s[j];
        if (std::sqrt(w / double(window)) < 33) {
            run += 0.05;
            longest = std::max(longest, run);
        } else {
            run = 0;
        }
    }
    st.silentSeconds = longest;
    return st;
}

// 32768 gives 0 and 16384 about -6. Level 0 has no logarithm, so -200 stands for silence.
double ToDbfs(double level) { return level > 0 ? 20 * std::log10(level / 32768.0) : -200; }

RenderResult RenderModule(MODULE* m, double seconds, int volume, const std::vector<Cue>& cues,
                          std::vector<int16_t>& out) {
    RenderResult r;
    const size_t frames = size_t(seconds * OfflineRate);
    out.assign(frames * 2, 0);
    if (m) {
        r.numpos = m->numpos;
        m->wrap = 1;
        Player_Start(m);
        Player_SetVolume(SWORD(volume));
    }
    std::vector<Cue> pending(cues);
    // Stable, so cues with equal times start in the order the caller gave them.
    std::stable_sort(pending.begin(), pending.end(), [](const Cue& a, const Cue& b) { return a.at < b.at; });
    size_t nextCue = 0;
    int lastPos = m ? m->sngpos : 0;
    // 512 frames (11.6 ms) a chunk: finer than any game frame that starts an
    // effect, and fine enough to time the loop point.
    const size_t chunkFrames = 512;
    for (size_t done = 0; done < frames;) {
        const double now = double(done) / OfflineRate;
        // A cue starts at the first chunk boundary not before its time: one at 0.005 s begins with
        // frame 512.
        while (nextCue < pending.size() && pending[nextCue].at <= now) {
            if (pending[nextCue].sample) Sample_Play(pending[nextCue].sample, 0, SFX_CRITICAL);
            ++nextCue;
        }
        size_t chunk = std::min(chunkFrames, frames - done);
        // A frame is two int16_t values, hence two elements but four bytes.
        AudioGlueRender(out.data() + done * 2, chunk * 4);
        done += chunk;
        if (m) {
            // The time noted is the end of the chunk in which the position fell, and only the
            // first fall counts.
            if (m->sngpos < lastPos && r.loopSeconds < 0) r.loopSeconds = double(done) / OfflineRate;
            lastPos = m->sngpos;
        }
    }
    if (m) Player_Stop();
    return r;
}

MODULE* LoadModulePath(const std::string& path, std::string& error) {
    SDL_RWops* rw = OpenResourceStream(path.c_str());
    if (!rw) {
        error = "cannot open " + path;
        return nullptr;
    }
    MODULE* m = AudioGlueLoadModuleRW(rw);
    SDL_RWclose(rw);
    if (!m) error = std::string("MikMod: ") + MikMod_strerror(MikMod_errno);
    return m;
}

SAMPLE* LoadSamplePath(const std::string& path, std::string& error) {
    SDL_RWops* rw = OpenResourceStream(path.c_str());
    if (!rw) {
        error = "cannot open " + path;
        return nullptr;
    }
    SAMPLE* s = AudioGlueLoadSampleRW(rw);
    SDL_RWclose(rw);
    if (!s) error = std::string("MikMod: ") + MikMod_strerror(MikMod_errno);
    return s;
}
