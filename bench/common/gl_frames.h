// Whole frames timed for the benchmarks that draw: a block of frames in a
// row, finished by the renderer, in milliseconds per frame; and the empty
// clear-and-swap frame the scenes are measured against.
#pragma once

#include <GL/gl.h>

#include "gfx/gl_screen.h"

#include "bench_stats.h"

namespace bench {

inline void EmptyFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SwapScreen();
}

template <class F>
double FrameMs(int n, F frame) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) frame();
    glFinish();
    return Ms(Clock::now() - t0) / n;
}

}  // namespace bench
