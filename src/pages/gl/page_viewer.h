// The information page viewer: a page script in the player's language,
// composed once, faded in over black, shown until a key or mouse button is
// released, faded out again. Opened by the main page's Order entry.
#pragma once

class GLBitmap2D;

// The frame clock the viewer's loops run on; tests give a fixed step.
struct PageViewerClock {
    void (*reset)();
    void (*step)();
};
PageViewerClock DefaultPageViewerClock();

// Frames drawn by each stage of one showing.
struct PageShowStats {
    int fadeInFrames = 0;
    int shownFrames = 0;
    int fadeOutFrames = 0;
};

// Shows "scriptorder<page>_<Lang>.txt" of data/order in the archive; false
// (nothing shown) without a script or when the picture cannot be made.
bool ShowPages(int pageNumber);
bool ShowPagesWith(int pageNumber, const PageViewerClock& clock, PageShowStats* stats);

// Fades from one picture to another over duration frame units; either may
// be null for black. Reads no events. CrossFadeWith yields the frames drawn.
void CrossFade(const GLBitmap2D* from, const GLBitmap2D* to, float duration);
int CrossFadeWith(const GLBitmap2D* from, const GLBitmap2D* to, float duration, const PageViewerClock& clock);
