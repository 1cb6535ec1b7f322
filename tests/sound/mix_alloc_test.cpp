// The audio callback is VC_WriteBytes and nothing else (platform/
// audio_glue.cpp); it must never allocate. This program counts every
// malloc, calloc, realloc and free made while the mix runs (its own
// definitions take the place of the C library's for MikMod too), over a
// song's loop point and with effects starting and ending, through the same
// call the callback makes.
#include <mikmod.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio_glue.h"
#include "sound/offline_render.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> g_Armed{false};
std::atomic<long> g_Calls{0};
void Count() {
    if (g_Armed.load(std::memory_order_relaxed)) g_Calls.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
    Count();
    return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
    Count();
    return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
    Count();
    return __libc_realloc(p, n);
}
void free(void* p) {
    if (p) Count();
    __libc_free(p);
}
}

int main() {
    const std::string sfx = std::string(ZORVATH_BINARY_DIR) + "/pak/data/sfx/";
    if (!AudioGlueInitOffline(OfflineRate, 8)) return 1;
    std::string error;
    MODULE* m = LoadModulePath(sfx + "musicjeu1.zik", error);
    SAMPLE* explo = LoadSamplePath(sfx + "explo.wav", error);
    SAMPLE* push = LoadSamplePath(sfx + "push.wav", error);
    if (!m || !explo || !push) {
        std::fprintf(stderr, "mix_alloc_test: %s\n", error.c_str());
        return 1;
    }
    // The count must see MikMod's own allocations, or a zero means nothing.
    g_Armed = true;
    SAMPLE* probe = LoadSamplePath(sfx + "push.wav", error);
    g_Armed = false;
    const long probeCalls = g_Calls.exchange(0);
    Sample_Free(probe);
    if (probeCalls == 0) {
        std::printf("FAIL: loading a sample was not seen allocating: the count does not work\n");
        return 1;
    }
    m->wrap = 1;
    Player_Start(m);
    Player_SetVolume(63);
    std::vector<int16_t> buffer(1024 * 2);
    long mixes = 0;
    // 75 s: the song loops at 67.5 s. Effects start every ~2 s (as the main
    // thread would, outside the count) and run out in the mix.
    for (int chunk = 0; chunk * 1024 < 75 * OfflineRate; ++chunk) {
        if (chunk % 86 == 0) {
            Sample_Play(chunk % 172 ? explo : push, 0, SFX_CRITICAL);
        }
        g_Armed = true;
        AudioGlueRender(buffer.data(), buffer.size() * 2);
        g_Armed = false;
        ++mixes;
    }
    long calls = g_Calls.load();
    std::printf("mix_alloc_test: loading a sample: %ld allocator calls; %ld mixes of 1024 frames: %ld calls, "
                "song position %d of %d\n",
                probeCalls, mixes, calls, m->sngpos, m->numpos);
    Player_Stop();
    Player_Free(m);
    Sample_Free(explo);
    Sample_Free(push);
    AudioGlueQuit();
    if (calls != 0) {
        std::printf("FAIL: the mix allocated\n");
        return 1;
    }
    return 0;
}
