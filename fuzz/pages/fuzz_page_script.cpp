// The page script reader over arbitrary bytes: every table stays within its
// 256 entries and every string within its 255 units and its zero.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pages/page_script.h"

namespace {
bool Terminated(const uint16_t* s) {
    for (int i = 0; i < PageStringSize; ++i)
        if (!s[i]) return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No files can be opened below this base; clouds stay small.
    SetPageFrame(64, 48, "/nonexistent-page-base/");
    PageScript* s = ParsePageScript(data, size, "fuzz");
    if (!s) return 0;
    if (s->fontCount > PageTableSize || s->bitmapCount > PageTableSize || s->elementCount > PageTableSize)
        __builtin_trap();
    for (int i = 0; i < s->elementCount; ++i)
        if (!Terminated(s->elements[i].name) || !Terminated(s->elements[i].text)) __builtin_trap();
    for (int i = 0; i < s->bitmapCount; ++i) {
        const PageBitmap& b = s->bitmaps[i];
        if (!b.pixels || b.width < 1 || b.height < 1 || b.width > 64 || b.height > 48) __builtin_trap();
    }
    FreePageScript(s);
    return 0;
}
