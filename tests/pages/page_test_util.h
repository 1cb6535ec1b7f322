// Script bytes for the page tests: a byte-order mark and little-endian units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pages/page_render.h"
#include "pages/page_script.h"

// Writes the low byte first, to match the FF FE mark: U+2026 becomes 26 20.
inline std::vector<uint8_t> Utf16Script(const std::u16string& text) {
    std::vector<uint8_t> b = {0xFF, 0xFE};
    for (char16_t c : text) {
        b.push_back(uint8_t(c & 0xFF));
        b.push_back(uint8_t(c >> 8));
    }
    return b;
}

// The caller must free the result, usually through ScriptPtr. The bytes are gone on return, so the
// script cannot refer to them.
inline PageScript* Parse(const std::u16string& text) {
    const std::vector<uint8_t> b = Utf16Script(text);
    return ParsePageScript(b.data(), b.size(), "test script");
}

// Reads up to the first zero unit, so s must be terminated.
inline std::u16string Units(const uint16_t* s) {
    std::u16string out;
    while (*s) out.push_back(char16_t(*s++));
    return out;
}

inline std::vector<uint16_t> Wide(const std::u16string& s) {
    std::vector<uint16_t> out(s.begin(), s.end());
    // The text functions take a bare pointer and find the end by this zero.
    out.push_back(0);
    return out;
}

// Frees the script when a test ends, also when an ASSERT leaves early. Only one ScriptPtr may hold
// a given script.
struct ScriptPtr {
    PageScript* s;
    explicit ScriptPtr(PageScript* p) : s(p) {}
    ~ScriptPtr() { FreePageScript(s); }
    PageScript* operator->() const { return s; }
    PageScript& operator*() const { return *s; }
    explicit operator bool() const { return s != nullptr; }
};

// A page of w x h filled with one grey level (fourth byte 0).
struct TestPage {
    PageImage img;
    TestPage(int w, int h, uint8_t grey = 0) {
        img.width = w;
        img.height = h;
        // calloc leaves the fourth bytes at 0; the loop sets only the other three.
        img.pixels = static_cast<uint8_t*>(std::calloc(size_t(w) * h, 4));
        for (int i = 0; i < w * h; ++i) img.pixels[i * 4] = img.pixels[i * 4 + 1] = img.pixels[i * 4 + 2] = grey;
    }
    ~TestPage() { FreePageImage(img); }
    // Rows follow each other without padding: on a page 7 wide, (4, 3) starts at byte (3 * 7 + 4)
    // * 4 = 100. Coordinates are not checked.
    const uint8_t* At(int x, int y) const { return img.pixels + (size_t(y) * img.width + x) * 4; }
    uint8_t* At(int x, int y) { return img.pixels + (size_t(y) * img.width + x) * 4; }
};
