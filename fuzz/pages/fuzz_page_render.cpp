// RenderPage of arbitrary scripts on a small page, with the packed fonts
// reachable: no element may write or read outside the page or its pictures.
#include <SDL/SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pages/page_render.h"
#include "pages/page_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (TTF_Init(), true);
    (void)ready;
    SetPageFrame(40, 30, "/usr/share/fonts/truetype/dejavu/");
    PageScript* s = ParsePageScript(data, size, "fuzz");
    if (!s) return 0;
    PageImage page = RenderPage(*s);
    if (page.pixels) {
        for (int i = 0; i < page.width * page.height; ++i)
            if (page.pixels[i * 4 + 3] != 0) __builtin_trap();  // the fourth byte stays 0
    }
    FreePageImage(page);
    FreePageScript(s);
    return 0;
}
