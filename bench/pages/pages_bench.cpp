// RenderPage of each shipped page at 1280 x 1024, element by element, and
// the peak heap of one showing's CPU side (script, page, working copies).
// Prints its figures with the load average; the targets are in the README
// of bench/ and in the closing notes of the pages work.
#include <malloc.h>
#include <SDL/SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "gfx/emblem.h"
#include "gfx/gl_screen.h"
#include "pages/page_render.h"
#include "pages/page_script.h"

// glibc's own entry points to its allocator. The replacements below must go through these, since
// calling malloc or free by name would lead back into themselves.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

// Heap accounting: every allocation of the process passes through here.
namespace {
// Bytes now allocated and their highest value so far, in usable block sizes. They are atomic
// because any thread may allocate.
std::atomic<long long> s_Live{0}, s_Peak{0};
// Adds delta to the live total and raises the peak if needed. A failed exchange reloads peak: with
// now at 120 and a peak of 100, another thread storing 130 first makes the exchange fail, and the
// loop ends because 120 is no longer above it.
void Note(long long delta) {
    const long long now = s_Live += delta;
    long long peak = s_Peak.load();
    while (now > peak && !s_Peak.compare_exchange_weak(peak, now)) {
    }
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    // The usable size is counted rather than n, because free gets no size and must be able to
    // subtract exactly what was added here.
    if (p) Note((long long)malloc_usable_size(p));
    return p;
}
void* calloc(size_t a, size_t b) {
    void* p = __libc_calloc(a, b);
    if (p) Note((long long)malloc_usable_size(p));
    return p;
}
void* realloc(void* old, size_t n) {
    // Has to be read before the call, as the old block may be gone afterwards.
    const long long before = old ? (long long)malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, n);
    if (p) Note((long long)malloc_usable_size(p) - before);
    else if (n == 0) Note(-before);
    return p;
}
void free(void* p) {
    // Measured while the block still exists; after the release its size can't be asked for.
    if (p) Note(-(long long)malloc_usable_size(p));
    __libc_free(p);
}
}

namespace {

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

const char* KindName(int k) {
    switch (k) {
        case ElementMosaic: return "MOSAIC";
        case ElementTexte: return "TEXTE";
        case ElementBitmap: return "BITMAP";
        case ElementEtirer: return "ETIRER";
        case ElementCarreDegrade: return "CARREDEGRADE";
        case ElementFBitmap: return "FBITMAP";
        case ElementOnde: return "ONDE";
        case ElementOndeOmbree: return "ONDEOMBREE";
        case ElementEmboss: return "EMBOSS";
    }
    return "?";
}

void LoadAverage() {
    char buf[128] = "?";
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(buf, sizeof buf, f)) buf[0] = 0;
        std::fclose(f);
    }
    // The line read from the file keeps its own newline, so the format adds none.
    std::printf("load average: %s", buf);
}

}  // namespace

// Takes the base path and the number of rounds as optional arguments. For each language it
// measures memory over one load and render, then times the elements over the rounds; the emblem
// follows. A script that fails to load ends the run with status 1.
int main(int argc, char** argv) {
    const std::string base = argc > 1 ? argv[1] : "zip:data.pak,data/order/";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    TTF_Init();
    LoadAverage();
    for (const char* lang : {"en", "fr"}) {
        const std::string name = std::string("scriptorder2_") + lang + ".txt";
        SetPageFrame(1280, 1024, base.c_str());
        const long long before = s_Live.load();
        // Restarts the peak at the current level. Subtracting before from later readings then
        // leaves only what this language's load and render added, not what the process already
        // held.
        s_Peak = before;
        const auto t0 = std::chrono::steady_clock::now();
        PageScript* s = LoadPageScript(name.c_str());
        const auto t1 = std::chrono::steady_clock::now();
        if (!s) {
            std::printf("%s: no script under %s\n", name.c_str(), base.c_str());
            return 1;
        }
        const long long scriptBytes = s_Live.load() - before;
        PageImage page = RenderPage(*s);
        // Taken before the timing rounds, whose own page buffers could raise the peak further.
        const long long peak = s_Peak.load() - before;
        FreePageImage(page);
        std::printf("%s: load %.1f ms; script block and pictures %.2f MB; peak of load + render %.2f MB "
                    "(page 5.00 MB and one working copy 5.00 MB; the spot light is worked out per pixel)\n",
                    name.c_str(), Ms(t0, t1), scriptBytes / 1048576.0, peak / 1048576.0);

        // Whole renders and the share of each kind of element, best of the rounds.
        std::vector<double> best(16, 1e30);
        double bestTotal = 1e30;
        for (int r = 0; r < rounds; ++r) {
            std::vector<double> kind(16, 0);
            PageImage p;
            p.width = 1280, p.height = 1024;
            // A zeroed page of 1280 x 1024 pixels at 4 bytes each, 5,242,880 bytes or 5.00 MB,
            // allocated before the clock starts.
            p.pixels = static_cast<uint8_t*>(std::calloc(size_t(1280) * 1024, 4));
            const auto a = std::chrono::steady_clock::now();
            for (int i = 0; i < s->elementCount; ++i) {
                const auto e0 = std::chrono::steady_clock::now();
                DrawPageElement(p, *s, s->elements[i]);
                // Elements of the same kind add up within a round. The kind is used directly as an
                // index, so it must stay below the 16 slots.
                kind[size_t(s->elements[i].kind)] += Ms(e0, std::chrono::steady_clock::now());
            }
            const double total = Ms(a, std::chrono::steady_clock::now());
            FreePageImage(p);
            bestTotal = std::min(bestTotal, total);
            // Each kind keeps its own minimum, possibly from different rounds, so the printed
            // shares need not add up to the best total.
            for (size_t k = 0; k < kind.size(); ++k) best[k] = std::min(best[k], kind[k]);
        }
        std::printf("%s: RenderPage best of %d: %.1f ms (target 100 ms)\n", name.c_str(), rounds, bestTotal);
        // A kind with no elements sums to 0 and isn't printed; a slot still at 1e30 means that no
        // round ran.
        for (size_t k = 0; k < best.size(); ++k)
            if (best[k] > 0 && best[k] < 1e29) std::printf("    %-13s %7.1f ms\n", KindName(int(k)), best[k]);
        FreePageScript(s);
    }

    // The emblem's build without the GPU: reading the table and the sweep.
    double bestSweep = 1e30;
    size_t vertices = 0, triangles = 0;
    for (int r = 0; r < 20; ++r) {
        const auto a = std::chrono::steady_clock::now();
        // Built anew in each round, so the growth of its vectors is part of the time.
        EmblemSweep sweep;
        SweepTubes(ReadEmblemPolylines(EmblemPoints, EmblemPointCount), 8, 0.05f, sweep);
        bestSweep = std::min(bestSweep, Ms(a, std::chrono::steady_clock::now()));
        vertices = sweep.vertices.size(), triangles = sweep.triangles.size();
    }
    std::printf("emblem sweep: %zu vertices, %zu triangles, best %.2f ms (target for the whole build 20 ms)\n",
                vertices, triangles, bestSweep);
    // The whole build (sweep, normals, images, upload) needs a context: run
    // under scripts/with-display.sh to get it, it is skipped otherwise.
    if (SDL_Init(SDL_INIT_TIMER) == 0 && OpenScreen(640, 480, false)) {
        const Vector3f colours[3] = {{1, 0.25f, 0.1f}, {0.2f, 0.5f, 1}, {1, 0.85f, 0.2f}};
        double bestBuild = 1e30;
        for (int r = 0; r < 10; ++r) {
            Emblem emblem;
            const auto a = std::chrono::steady_clock::now();
            BuildEmblem(emblem, colours);
            // The time is taken before FreeEmblem, so releasing the emblem isn't counted.
            bestBuild = std::min(bestBuild, Ms(a, std::chrono::steady_clock::now()));
            FreeEmblem(emblem);
        }
        std::printf("BuildEmblem with its images and upload: best of 10 %.2f ms (target 20 ms)\n", bestBuild);
        CloseScreen();
    } else {
        std::printf("BuildEmblem: no display, skipped\n");
    }
    SDL_Quit();
    LoadAverage();
    TTF_Quit();
    return 0;
}
