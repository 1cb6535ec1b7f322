// zorvath-pagetool: the information pages' data and pictures.
//
//   pictures OUTDIR            paints the pages' pictures as PNG into OUTDIR
//   utf16 SOURCE OUTPUT        a UTF-8 page script source to the game's UTF-16LE
//                              form (mark FF FE); refuses bad UTF-8
//   render BASE SCRIPT OUT.png composes the script at 1280 x 1024 with BASE as
//                              its directory prefix, as the viewer does, to PNG
//   emblem OUT.png [W H]       the intro emblem at rest, drawn in a window (needs a
//                              display), to PNG
#include <GL/gl.h>
#include <SDL/SDL.h>
#include <SDL/SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/emblem.h"
#include "gfx/gl_screen.h"
#include "gfx/material.h"
#include "kit/png_write.h"
#include "page_art.h"
#include "pages/page_render.h"
#include "pages/page_script.h"

namespace {

// Runs one command per call and turns its outcome into the exit status. main picks the command by
// name and argument count, and each command reports its failures through Fail, which prints to
// stderr and yields 1. The two commands that take finished pixels, from the page renderer or from
// OpenGL, share WriteRgba, while the painted pictures go straight to the PNG writer and the text
// conversion works on bytes alone.
int Fail(const std::string& msg) {
    std::fprintf(stderr, "zorvath-pagetool: %s\n", msg.c_str());
    return 1;
}

bool ReadAll(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// UTF-8 to UTF-16 units; false on malformed input (with the byte offset).
bool Utf8ToUnits(const std::string& s, std::vector<uint16_t>& out, size_t& bad) {
    // i moves by whole sequences, so bad points at the first byte of the faulty one. On failure
    // out keeps the units decoded so far.
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int len;
        // The lead byte gives the length and the top bits of the code point. A continuation byte
        // (0x80 to 0xBF) or anything from 0xF8 up cannot start a sequence.
        if (c < 0x80) cp = c, len = 1;
        else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, len = 2;
        else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, len = 3;
        else if ((c & 0xF8) == 0xF0) cp = c & 0x07, len = 4;
        else return bad = i, false;
        // Checked before the loop below, which would otherwise read past the end of a cut-off
        // sequence.
        if (i + size_t(len) > s.size()) return bad = i, false;
        for (int k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80) return bad = i, false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses overlong forms, values past the Unicode range and surrogates. C0 80, for
        // instance, decodes to 0 with len 2 and fails the first test.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp < 0xE000))
            return bad = i, false;
        // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which splits
        // into D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(uint16_t(0xD800 + (cp >> 10)));
            out.push_back(uint16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(uint16_t(cp));
        }
        i += size_t(len);
    }
    return true;
}

int Utf16(const char* src, const char* dst) {
    std::string text;
    if (!ReadAll(src, text)) return Fail(std::string(src) + ": cannot read");
    std::vector<uint16_t> units;
    size_t bad = 0;
    if (!Utf8ToUnits(text, units, bad)) return Fail(std::string(src) + ": bad UTF-8 at byte " + std::to_string(bad));
    // Opened only after the whole source has decoded, so bad input leaves an existing output file
    // untouched.
    std::ofstream out(dst, std::ios::binary);
    out.put(char(0xFF)).put(char(0xFE));
    // Low byte first, written by hand, so the result doesn't depend on the machine's byte order.
    for (uint16_t u : units) out.put(char(u & 0xFF)).put(char(u >> 8));
    if (!out) return Fail(std::string(dst) + ": cannot write");
    return 0;
}

int Pictures(const char* dir) {
    for (const pageart::NamedPicture& p : pageart::BuildPagePictures()) {
        const std::string path = std::string(dir) + "/" + p.file;
        // Stops at the first failure; pictures already written stay in place.
        if (!art::WritePng(p.image, path)) return Fail(path + ": cannot write");
    }
    return 0;
}

bool WriteRgba(const uint8_t* px, int w, int h, int stride, bool flip, const char* path) {
    art::Image img(w, h, 3);
    for (int y = 0; y < h; ++y) {
        // With flip the rows are taken from the last one up, for sources whose first row is the
        // bottom of the picture.
        const uint8_t* row = px + size_t(flip ? h - 1 - y : y) * stride;
        // stride / w is the number of bytes per pixel, 4 for both callers; the first three are
        // copied and alpha is dropped. Rows must therefore have no padding worth a whole byte per
        // pixel.
        for (int x = 0; x < w; ++x) std::memcpy(img.At(x, y), row + size_t(x) * (stride / w), 3);
    }
    return art::WritePng(img, path);
}

int Render(const char* base, const char* script, const char* out) {
    TTF_Init();
    // Must come before the load, since the script's name is taken relative to base.
    SetPageFrame(1280, 1024, base);
    PageScript* s = LoadPageScript(script);
    if (!s) return Fail(std::string(base) + script + ": no script");
    PageImage page = RenderPage(*s);
    std::fprintf(stderr, "%s: %d fonts, %d bitmaps, %d elements\n", script, s->fontCount, s->bitmapCount,
                 s->elementCount);
    // A page without pixels skips the write and ends in the same failure message. The result is
    // kept so that everything is released before it is reported.
    const bool ok = page.pixels && WriteRgba(page.pixels, page.width, page.height, page.width * 4, false, out);
    FreePageImage(page);
    FreePageScript(s);
    TTF_Quit();
    return ok ? 0 : Fail(std::string(out) + ": cannot write");
}

int EmblemShot(const char* out, int w, int h) {
    if (SDL_Init(SDL_INIT_TIMER) < 0) return Fail("SDL");
    if (!OpenScreen(w, h, false)) return Fail("no OpenGL window");
    const Vector3f colours[3] = {{1, 0.25f, 0.1f}, {0.2f, 0.5f, 1}, {1, 0.85f, 0.2f}};
    Emblem emblem;
    if (!BuildEmblem(emblem, colours)) return Fail("emblem");
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawEmblem(emblem, 1, 0, false);  // the resting pose of the hold
    std::vector<uint8_t> px(size_t(w) * h * 4);
    // OpenGL returns the bottom row first, hence the flip below. Rows of w * 4 bytes already meet
    // the default 4-byte pack alignment, so px needs no extra room. The read has to precede
    // CloseScreen.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const bool ok = WriteRgba(px.data(), w, h, w * 4, true, out);
    FreeEmblem(emblem);
    CloseScreen();
    SDL_Quit();
    return ok ? 0 : Fail(std::string(out) + ": cannot write");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "pictures" && argc == 3) return Pictures(argv[2]);
    if (cmd == "utf16" && argc == 4) return Utf16(argv[2], argv[3]);
    if (cmd == "render" && argc == 5) return Render(argv[2], argv[3], argv[4]);
    // Width and height come together or not at all; without them the window is 800 x 600.
    if (cmd == "emblem" && (argc == 3 || argc == 5))
        return EmblemShot(argv[2], argc == 5 ? std::atoi(argv[3]) : 800, argc == 5 ? std::atoi(argv[4]) : 600);
    // Reached for an unknown command or a wrong argument count; status 2 tells this apart from a
    // command that ran and failed with 1.
    std::fprintf(stderr,
                 "usage: zorvath-pagetool pictures OUTDIR | utf16 SRC OUT | render BASE SCRIPT OUT.png | "
                 "emblem OUT.png [W H]\n");
    return 2;
}
