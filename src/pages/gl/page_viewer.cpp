/*
 * Puts one composed page on the GL screen and keeps control until the showing is over.
 * ShowPagesWith turns the script into a bitmap, runs a fade in, a loop that polls input and
 * redraws, and a fade out, then releases both. The loops step the clock they are handed, but a
 * fade measures its progress from the global g_FrameClock.step, so a substitute clock has to set
 * that global: a step left at zero would keep the fade running.
 */
#include "pages/gl/page_viewer.h"

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <cstdio>

#include "game/state/app_state.h"
#include "gfx/gl2d.h"
#include "gfx/gl_screen.h"
#include "pages/page_render.h"
#include "pages/page_script.h"
#include "res/options.h"
#include "platform/input_events.h"

namespace {

constexpr int PagePixelsWide = 1280;
constexpr int PagePixelsHigh = 1024;
constexpr float FadeDuration = 100;

void DrawFrame(const GLBitmap2D* from, const GLBitmap2D* to, float f) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A lone picture is blended over black, so the old frame is cleared first. Two different
    // pictures need no clear, since the first goes down at full strength as the base.
    if (!from || !to || from == to) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!from) {
        if (to) to->DrawFullScreen(f);
    } else if (!to) {
        from->DrawFullScreen(1 - f);
    } else if (from == to) {
        from->DrawFullScreen(1);
    } else {
        from->DrawFullScreen(1);
        to->DrawFullScreen(f);
    }
}

}  // namespace

PageViewerClock DefaultPageViewerClock() { return PageViewerClock{ResetFrameClock, StepFrameClock}; }

int CrossFadeWith(const GLBitmap2D* from, const GLBitmap2D* to, float duration, const PageViewerClock& clock) {
    clock.reset();
    float t = 0;
    int frames = 0;
    for (;;) {
        clock.step();
        t += g_FrameClock.step;
        // Held at duration so the last frame is drawn at exactly 1: with a duration of 100 and
        // steps of 30, t runs 30, 60, 90, 100 and four frames are returned. A duration of 0 draws
        // one finished frame.
        if (t > duration) t = duration;
        DrawFrame(from, to, duration > 0 ? t / duration : 1);
        SwapScreen();
        ++frames;
        if (t >= duration) return frames;
    }
}

void CrossFade(const GLBitmap2D* from, const GLBitmap2D* to, float duration) {
    CrossFadeWith(from, to, duration, DefaultPageViewerClock());
}

bool ShowPagesWith(int pageNumber, const PageViewerClock& clock, PageShowStats* stats) {
    PageShowStats local;
    PageShowStats& st = stats ? *stats : local;
    // Zeroed before the early returns, so a failed showing reports no frames.
    st = PageShowStats{};
    SetPageFrame(PagePixelsWide, PagePixelsHigh, "zip:data.pak,data/order/");
    char name[64];
    std::snprintf(name, sizeof name, "scriptorder%d_%s.txt", pageNumber, g_Options.Lang.c_str());
    PageScript* script = LoadPageScript(name);
    if (!script) return false;

    GLBitmap2D picture;
    {
        PageImage page = RenderPage(*script);
        const bool ok = page.pixels && picture.SetFromRGBA(page.pixels, page.width, page.height);
        FreePageImage(page);  // the bitmap holds its own copy
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!ok || !picture.MakeTiles(256, 256)) {
            picture.Release();
            FreePageScript(script);
            return false;
        }
    }

    st.fadeInFrames = CrossFadeWith(nullptr, &picture, FadeDuration, clock);
    // A release made during the fade waits in the queue and ends the viewer
    // after its first shown frame. A quit request (window closed) ends it
    // too and is put back for the menu to act on.
    bool done = false, quit = false;
    while (!done) {
        clock.step();
        SDL_Event ev;
        while (PollInputEvent(&ev)) {
            if (ev.type == SDL_KEYUP || ev.type == SDL_MOUSEBUTTONUP) done = true;
            if (ev.type == SDL_QUIT) done = quit = true;
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        picture.DrawFullScreen(1.0f);
        SwapScreen();
        ++st.shownFrames;
    }
    st.fadeOutFrames = CrossFadeWith(&picture, nullptr, FadeDuration, clock);
    // Posted only after the loop above has stopped polling, as that loop would take the event out
    // of the queue again.
    if (quit) {
        SDL_Event ev;
        ev.type = SDL_QUIT;
        SDL_PushEvent(&ev);
    }
    picture.Release();
    FreePageScript(script);
    return true;
}

bool ShowPages(int pageNumber) { return ShowPagesWith(pageNumber, DefaultPageViewerClock(), nullptr); }
