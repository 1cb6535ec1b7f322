/*
 * Turns the bytes of a UTF-16 page script into one zeroed PageScript block, opening fonts and
 * decoding or generating pictures while it reads. A Reader hands out words and lines from a single
 * position; ParsePageScript picks the section, and the section parsers consume its entries and
 * braces from that same position. Elements are checked against the fonts and bitmaps stored so
 * far, so those sections must come before COMPOSITION, which ends the reading. Page size and
 * directory prefix are static state, to be set with SetPageFrame before reading. The block owns
 * fonts and pixels until FreePageScript.
 */
#include "pages/page_script.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <SDL/SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "pages/page_render.h"
#include "res/resource.h"

namespace {

int s_PageWidth = 1024;
int s_PageHeight = 768;
std::string s_PageBase = ".";

// The last unit of a PageStringSize array is kept for the terminating zero.
constexpr int MaxUnits = PageStringSize - 1;

// Clamps at both ends: 5000000 becomes 1048576, -7 stays -7.
int Held(int v) { return v < -PageMaxNumber ? -PageMaxNumber : (v > PageMaxNumber ? PageMaxNumber : v); }

bool IsBlank(uint16_t u) { return u == ' ' || u == '\t' || u == '\n' || u == '\r'; }

// A token or a line: at most 255 units and a terminating zero.
struct Run {
    // Has no defined content until Clear, Token or Line has run; n alone starts at 0.
    uint16_t u[PageStringSize];
    int n = 0;
    void Clear() {
        n = 0;
        u[0] = 0;
    }
};

// Substring search, so a keyword inside a longer word counts: "FBITMAP=sky" contains "BITMAP" at i
// = 1. Where one keyword includes another, the caller has to test the longer one first.
bool Contains(const uint16_t* s, int n, const char* word) {
    const int len = int(std::strlen(word));
    for (int i = 0; i + len <= n; ++i) {
        int k = 0;
        while (k < len && s[i + k] == uint16_t((unsigned char)word[k])) ++k;
        if (k == len) return true;
    }
    return false;
}
bool Contains(const Run& r, const char* word) { return Contains(r.u, r.n, word); }

int IndexOf(const Run& r, uint16_t c, int from = 0) {
    for (int i = from; i < r.n; ++i)
        if (r.u[i] == c) return i;
    return -1;
}

int CountOf(const Run& r, uint16_t c) {
    int k = 0;
    for (int i = 0; i < r.n; ++i) k += r.u[i] == c;
    return k;
}

// The text after the first '=' as 8 bits for the numeric formats (units
// above 255 cannot be digits, so '?' is as good as any).
bool ValueText(const Run& r, char* out) {
    // On false, out is not written, so callers must check the result before scanning it. The
    // longest value is 254 characters plus the zero, when '=' is the first unit of a full Run.
    const int eq = IndexOf(r, '=');
    if (eq < 0) return false;
    int k = 0;
    for (int i = eq + 1; i < r.n; ++i) out[k++] = r.u[i] > 255 ? '?' : char(r.u[i]);
    out[k] = 0;
    return true;
}

void CopyUnits(uint16_t* dst, const uint16_t* src, int n) {
    // dst must be a full PageStringSize array. The zero is added here because src may be a slice
    // from the middle of a Run.
    if (n > MaxUnits) n = MaxUnits;
    std::memcpy(dst, src, sizeof(uint16_t) * size_t(n));
    dst[n] = 0;
}

// 16-bit file name to 8 bits: a unit above 255 ends the name.
void NarrowName(const uint16_t* src, char* dst) {
    int k = 0;
    while (k < MaxUnits && src[k] && src[k] <= 255) {
        dst[k] = char(src[k]);
        ++k;
    }
    dst[k] = 0;
}

class Reader {
public:
    Reader(const uint8_t* bytes, size_t size, const char* name) : name_(name) {
        units_.reserve(size / 2);
        // Starts at byte 2 to pass over the byte order mark and takes the low byte first: 41 00
        // gives 0x0041. An odd last byte is dropped.
        for (size_t i = 2; i + 1 < size; i += 2) units_.push_back(uint16_t(bytes[i] | (bytes[i + 1] << 8)));
    }

    bool AtEnd() const { return pos_ >= units_.size(); }

    // The next run of non-blank units; false at the end of the file.
    bool Token(Run& t) {
        t.Clear();
        while (pos_ < units_.size() && IsBlank(units_[pos_])) ++pos_;
        // t is already empty here, so a caller that ignores the false scans an empty run and
        // leaves its numbers as they were.
        if (pos_ >= units_.size()) return false;
        bool cut = false;
        // Runs to the end of the word even when t is full; otherwise the tail of a long word would
        // come back as the next token. The blank after the word stays unread, so a Line call that
        // follows returns the rest of the same line, which may be empty.
        while (pos_ < units_.size() && !IsBlank(units_[pos_])) {
            if (t.n < MaxUnits)
                t.u[t.n++] = units_[pos_];
            else
                cut = true;
            ++pos_;
        }
        t.u[t.n] = 0;
        if (cut) Skipped("a word longer than 255 characters was cut");
        return true;
    }

    // The rest of the current line (without its line end); false at the end
    // of the file.
    bool Line(Run& l) {
        l.Clear();
        if (pos_ >= units_.size()) return false;
        bool cut = false;
        while (pos_ < units_.size() && units_[pos_] != '\n') {
            const uint16_t u = units_[pos_++];
            // Dropped wherever it stands, so CR LF and LF files give the same lines.
            if (u == '\r') continue;
            if (l.n < MaxUnits)
                l.u[l.n++] = u;
            else
                cut = true;
        }
        if (pos_ < units_.size()) ++pos_;  // the line end
        l.u[l.n] = 0;
        if (cut) Skipped("a line longer than 255 characters was cut");
        return true;
    }

    // One line on standard error per script, for the first thing that did
    // not fit; the rest is skipped silently.
    void Skipped(const char* what) {
        if (warned_) return;
        warned_ = true;
        std::fprintf(stderr, "%s : %s\n", name_, what);
    }

private:
    std::vector<uint16_t> units_;
    size_t pos_ = 0;
    // Not copied: the caller's string must outlive the Reader.
    const char* name_;
    bool warned_ = false;
};

std::string JoinBase(const char* file) {
    std::string path = s_PageBase;
    // A prefix ending in a comma names the inside of an archive, so no slash goes in: "zip:a.zip,"
    // and "p.txt" give "zip:a.zip,p.txt", while "pages" and "p.txt" give "pages/p.txt".
    if (!path.empty() && path.back() != '/' && path.back() != ',') path += '/';
    path += file;
    return path;
}

SDL_RWops* OpenPageFile(const char* file) {
    const std::string joined = JoinBase(file);
    // Collapsing can only shorten a path, so the joined length plus the zero is enough room.
    std::vector<char> path(joined.size() + 1);
    if (!CollapseDotDot(joined.c_str(), path.data(), path.size())) return nullptr;
    return OpenResourceStream(path.data());
}

// Values of "(%d,%d)"-like formats; fields whose value is missing stay as
// they were (zero for a new entry).
void ScanPair(const char* s, int& a, int& b) {
    int v[2];
    // got counts the numbers converted, and only that many entries of v are set. "(10)" gives 1
    // and changes a alone; an empty string gives a negative count and changes nothing.
    const int got = std::sscanf(s, "(%d,%d)", &v[0], &v[1]);
    if (got >= 1) a = v[0];
    if (got >= 2) b = v[1];
}
void ScanTriple(const char* s, const char* format, int& a, int& b, int& c) {
    int v[3];
    const int got = std::sscanf(s, format, &v[0], &v[1], &v[2]);
    if (got >= 1) a = v[0];
    if (got >= 2) b = v[1];
    if (got >= 3) c = v[2];
}

// The text between the first two double quotes of the line.
bool QuotedText(const Run& l, uint16_t* out) {
    const int q1 = IndexOf(l, '"');
    if (q1 < 0) return false;
    const int q2 = IndexOf(l, '"', q1 + 1);
    if (q2 < 0) return false;
    // For FICHIER="a.ttf" the quotes are at 8 and 14, so 14 - 8 - 1 = 5 units are copied.
    CopyUnits(out, l.u + q1 + 1, q2 - q1 - 1);
    return true;
}

// Keywords of a font line, in their fixed order: on one line GRAS comes after
// ITALIQUE and so wins, and a keyword anywhere in the line counts, even
// inside a file name.
void ApplyFontLine(Reader& in, const Run& l, PageFont& f, bool& haveFile) {
    char value[PageStringSize * 2];
    // One value serves the whole line: the text after its first '='. Two numeric keywords on a
    // line would read the same number, so each needs a line of its own.
    const bool hasValue = ValueText(l, value);
    uint16_t quoted[PageStringSize];
    if (Contains(l, "FICHIER")) {
        if (hasValue && QuotedText(l, quoted)) {
            NarrowName(quoted, f.file);
            haveFile = true;
        } else {
            in.Skipped("FICHIER without =\"file\"");
        }
    }
    const bool valued[4] = {Contains(l, "OMBRAGE"), Contains(l, "SIZE"), Contains(l, "OUTLINE"),
                            Contains(l, "DEGRADE")};
    if ((valued[0] || valued[1] || valued[2] || valued[3]) && !hasValue) {
        in.Skipped("a keyword without =");
    } else {
        if (valued[0]) {
            f.shadow = 1;
            ScanPair(value, f.shadowDx, f.shadowDy);
        }
        if (valued[1]) std::sscanf(value, "%d", &f.size);
        if (valued[2]) std::sscanf(value, "%d", &f.outline);
        if (valued[3]) {
            f.colourMode = 1;
            int v[6];
            // "(255,0,0)/(0,0,255)" converts six numbers and fills both colours; "(255,0,0)"
            // converts three and leaves colour2 at its earlier value.
            const int got = std::sscanf(value, "(%d,%d,%d)/(%d,%d,%d)", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
            for (int i = 0; i < got && i < 3; ++i) f.colour1[i] = v[i];
            for (int i = 3; i < got; ++i) f.colour2[i - 3] = v[i];
        }
    }
    if (Contains(l, "SINUS")) f.colourMode = 2;
    if (Contains(l, "ITALIQUE")) f.style = 2;
    if (Contains(l, "GRAS")) f.style = 1;
}

void ParseFontEntry(Reader& in, PageScript& s, const Run& name) {
    PageFont f;
    std::memset(&f, 0, sizeof f);
    CopyUnits(f.name, name.u, name.n);
    bool haveFile = false;
    Run l;
    // The first Line call returns the rest of the line the name stood on, so "{" may be there or
    // further down. Text after "{" on its line is not read.
    while (in.Line(l) && !Contains(l, "{")) {
    }
    while (in.Line(l)) {
        ApplyFontLine(in, l, f, haveFile);  // the "}" line counts too
        if (Contains(l, "}")) break;
    }
    // An entry without a size or a file is dropped without a message; size 0 is also what a
    // missing SIZE leaves.
    if (f.size == 0 || !haveFile) return;
    if (f.size < 0 || f.size > s_PageHeight) {
        in.Skipped("a font size outside the page was refused");
        return;
    }
    // Tested before the font is opened, so the entry dropped here holds nothing that needs
    // closing.
    if (s.fontCount >= PageTableSize) {
        in.Skipped("more than 256 fonts");
        return;
    }
    f.shadowDx = Held(f.shadowDx), f.shadowDy = Held(f.shadowDy);
    if (f.outline > PageMaxOutline) {
        in.Skipped("an outline beyond 32 was held at 32");
        f.outline = PageMaxOutline;
    }
    if (!TTF_WasInit()) TTF_Init();
    if (SDL_RWops* rw = OpenPageFile(f.file)) {
        // The 1 hands the stream to SDL_ttf, which reads glyphs from it while the font is open and
        // closes it with the font.
        f.font = TTF_OpenFontRW(rw, 1, f.size);
        if (f.font && f.style) TTF_SetFontStyle(f.font, f.style == 1 ? TTF_STYLE_BOLD : TTF_STYLE_ITALIC);
    }
    // Stored even when the font could not be opened, with font null, so elements naming it are
    // still accepted. Code that uses a PageFont must allow for the null.
    s.fonts[s.fontCount++] = f;
}

// Decodes the picture into red, green, blue, unused bytes. Pictures of no
// size or larger than the page are refused before their pixels are used.
bool LoadBitmapFile(Reader& in, PageBitmap& b) {
    SDL_RWops* rw = OpenPageFile(b.file);
    if (!rw) return false;
    SDL_Surface* decoded = IMG_Load_RW(rw, 1);
    if (!decoded) return false;
    // Both sides are bounded by the current page frame, so the conversion below, which makes a
    // second copy of the pixels, runs only for pictures that will fit.
    if (decoded->w <= 0 || decoded->h <= 0 || decoded->w > s_PageWidth || decoded->h > s_PageHeight) {
        SDL_FreeSurface(decoded);
        in.Skipped("a picture of no size or larger than the page was refused");
        return false;
    }
    // This 1 x 1 surface is needed for its pixel format alone, which SDL_ConvertSurface takes as
    // the target. The masks put red in the lowest byte of a 32-bit pixel, which comes first in
    // memory on a little-endian machine.
    SDL_Surface* rgba = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0x000000FFu, 0x0000FF00u, 0x00FF0000u,
                                             0xFF000000u);
    SDL_Surface* converted = rgba ? SDL_ConvertSurface(decoded, rgba->format, SDL_SWSURFACE) : nullptr;
    if (rgba) SDL_FreeSurface(rgba);
    SDL_FreeSurface(decoded);
    if (!converted) return false;
    if (converted->pitch != converted->w * 4) {  // never for 32 bits, but the pixels must be packed
        SDL_FreeSurface(converted);
        return false;
    }
    // pixels points into the surface, so the surface must live as long as the entry. A non-null
    // surface also tells FreePageScript which way to release the pixels.
    b.surface = converted;
    b.width = converted->w;
    b.height = converted->h;
    b.pixels = static_cast<uint8_t*>(converted->pixels);
    return true;
}

void ApplyBitmapLine(Reader& in, const Run& l, PageBitmap& b) {
    char value[PageStringSize * 2];
    const bool hasValue = ValueText(l, value);
    uint16_t quoted[PageStringSize];
    // Reading order decides between FICHIER and CLOUDS: the later line wins.
    if (Contains(l, "FICHIER")) {
        if (hasValue && QuotedText(l, quoted)) {
            NarrowName(quoted, b.file);
            b.kind = 0;
        } else {
            in.Skipped("FICHIER without =\"file\"");
        }
    }
    const bool clouds = Contains(l, "CLOUDS"), shadow = Contains(l, "OMBRAGE"), outline = Contains(l, "OUTLINE");
    if ((clouds || shadow || outline) && !hasValue) {
        in.Skipped("a keyword without =");
        return;
    }
    if (clouds) {
        // On a line with both keywords CLOUDS wins, because it is applied after FICHIER.
        b.kind = 1;
        int v[5];
        const int got = std::sscanf(value, "(%d,%d,%d,%d,%d)", &v[0], &v[1], &v[2], &v[3], &v[4]);
        for (int i = 0; i < got && i < 3; ++i) b.cloudColour[i] = v[i];
        if (got >= 4) b.cloudWidth = v[3];
        if (got >= 5) b.cloudHeight = v[4];
    }
    if (shadow) {
        b.shadow = 1;
        ScanPair(value, b.shadowDx, b.shadowDy);
    }
    if (outline) std::sscanf(value, "%d", &b.outline);
}

void ParseBitmapEntry(Reader& in, PageScript& s, const Run& name) {
    PageBitmap b;
    std::memset(&b, 0, sizeof b);
    CopyUnits(b.name, name.u, name.n);
    Run l;
    while (in.Line(l) && !Contains(l, "{")) {
    }
    if (!in.Line(l) || Contains(l, "}")) return;  // empty entry
    do {
        if (Contains(l, "}")) break;  // the closing line is not searched
        ApplyBitmapLine(in, l, b);
    } while (in.Line(l));

    // Tested before any pixels exist: the returns from here on drop b without freeing, which holds
    // as long as b owns nothing yet.
    if (s.bitmapCount >= PageTableSize) {
        in.Skipped("more than 256 bitmaps");
        return;
    }
    b.shadowDx = Held(b.shadowDx), b.shadowDy = Held(b.shadowDy);
    if (b.kind == 1) {
        // A size missing from the script is still 0 and is refused here: "(10,20,30,64)" sets the
        // width but no height.
        if (b.cloudWidth <= 0 || b.cloudHeight <= 0 || b.cloudWidth > s_PageWidth || b.cloudHeight > s_PageHeight) {
            in.Skipped("clouds of no size or larger than the page were refused");
            return;
        }
        b.pixels = GenerateClouds(b.cloudColour[0], b.cloudColour[1], b.cloudColour[2], b.cloudWidth, b.cloudHeight);
        if (!b.pixels) return;
        b.width = b.cloudWidth;
        b.height = b.cloudHeight;
    } else if (!LoadBitmapFile(in, b)) {
        // Unlike a font that fails to open, a picture that fails to load is not stored, so a
        // bitmap found by name has pixels.
        return;
    }
    s.bitmaps[s.bitmapCount++] = b;
}

void ParseSection(Reader& in, PageScript& s, bool fonts) {
    Run t;
    while (in.Token(t) && !Contains(t, "{")) {
    }
    while (in.Token(t)) {
        // An entry parser reads past its own "}" line, so a "}" met here closes the section. Any
        // other token is taken as the name of the next entry.
        if (Contains(t, "}")) return;
        if (fonts)
            ParseFontEntry(in, s, t);
        else
            ParseBitmapEntry(in, s, t);
    }
}

// The name after '=' of an element's keyword token.
bool ElementName(Reader& in, const Run& t, PageElement& e) {
    const int eq = IndexOf(t, '=');
    if (eq < 0) {
        in.Skipped("an element without =");
        return false;
    }
    // "BITMAP=sky" has '=' at 6 and 10 units, so 10 - 6 - 1 = 3 units, "sky", are copied.
    CopyUnits(e.name, t.u + eq + 1, t.n - eq - 1);
    return true;
}

void ScanPairToken(Reader& in, Run& t, int& a, int& b) {
    // Overwrites t, so whatever the caller needs from the keyword token must be copied out first.
    in.Token(t);
    char s[PageStringSize];
    NarrowName(t.u, s);
    ScanPair(s, a, b);
}

// The text of TEXTE: the first unit of the token is the opening quote; a
// token with exactly one quote opens a text that runs, one space between
// tokens, to the next token with exactly one quote.
void ReadElementText(Reader& in, Run& t, PageElement& e) {
    in.Token(t);
    std::vector<uint16_t> text(t.u, t.u + t.n);
    // For the tokens "Hello and world" the quote count is 1 in both, so they join to one text of
    // 13 units with quotes at 0 and 12. A token holding both quotes has a count of 2 and stands
    // alone. Without a closing token the text runs to the end of the file.
    if (CountOf(t, '"') == 1) {
        while (in.Token(t)) {
            text.push_back(' ');
            text.insert(text.end(), t.u, t.u + t.n);
            if (CountOf(t, '"') == 1) break;
        }
    }
    // Starts at 1 to pass over the opening quote. In the joined example end stops at 12 and len is
    // 11. An empty or one-unit token gives len 0 and leaves e.text empty.
    size_t end = 1;
    while (end < text.size() && text[end] != '"') ++end;
    const size_t len = text.size() > 1 ? end - 1 : 0;
    if (len > size_t(MaxUnits)) in.Skipped("a text longer than 255 characters was cut");
    if (len) CopyUnits(e.text, text.data() + 1, int(len > size_t(MaxUnits) ? MaxUnits : len));
}

void AppendElement(Reader& in, PageScript& s, PageElement e) {
    // Done once here for the numbers of every element kind, so the parsing code can store what it
    // scanned. Colours are held to the same wide range, not to 0..255.
    for (int* v : {&e.x, &e.y, &e.width, &e.height, &e.red, &e.green, &e.blue, &e.value1, &e.value2}) *v = Held(*v);
    if (s.elementCount >= PageTableSize) {
        in.Skipped("more than 256 elements");
        return;
    }
    const bool needsBitmap = e.kind == ElementMosaic || e.kind == ElementEtirer || e.kind == ElementBitmap ||
                             e.kind == ElementFBitmap;
    // Names are resolved against what has been stored up to now, so an entry that was refused
    // earlier also costs the elements that name it.
    if (needsBitmap && !FindPageBitmap(s, e.name)) {
        in.Skipped("an element names a bitmap the script does not define");
        return;
    }
    if (e.kind == ElementTexte && !FindPageFont(s, e.name)) {
        in.Skipped("an element names a font the script does not define");
        return;
    }
    s.elements[s.elementCount++] = e;
}

void ParseComposition(Reader& in, PageScript& s) {
    Run t;
    while (in.Token(t) && !Contains(t, "{")) {
    }
    if (!in.Token(t) || Contains(t, "}")) return;
    char value[PageStringSize * 2];
    for (;;) {
        // One pass over the element table. An element reads its further
        // tokens into t, so the later tests of this pass see its last one.
        PageElement e;
        // e has no defined content until this runs. Each branch calls it first, so nothing carries
        // over from an element read earlier in the pass.
        const auto fresh = [&e]() { std::memset(&e, 0, sizeof e); };
        if (Contains(t, "MOSAIC") || Contains(t, "ETIRER")) {
            // Two keywords, one test each, in table order.
            for (int k = 0; k < 2; ++k) {
                const char* word = k == 0 ? "MOSAIC" : "ETIRER";
                if (!Contains(t, word)) continue;
                fresh();
                e.kind = k == 0 ? ElementMosaic : ElementEtirer;
                if (ElementName(in, t, e)) {
                    ScanPairToken(in, t, e.x, e.y);
                    AppendElement(in, s, e);
                }
            }
        }
        if (Contains(t, "TEXTE")) {
            fresh();
            e.kind = ElementTexte;
            if (ElementName(in, t, e)) {
                ScanPairToken(in, t, e.x, e.y);
                ReadElementText(in, t, e);
                AppendElement(in, s, e);
            }
        }
        if (Contains(t, "BITMAP")) {
            fresh();
            // "BITMAP" is also found in "FBITMAP", so one test admits both and the longer word
            // decides the kind. This has to happen before ScanPairToken replaces t.
            e.kind = Contains(t, "FBITMAP") ? ElementFBitmap : ElementBitmap;
            if (ElementName(in, t, e)) {
                ScanPairToken(in, t, e.x, e.y);
                AppendElement(in, s, e);
            }
        }
        if (Contains(t, "ONDE") || Contains(t, "EMBOSS")) {
            fresh();
            if (!ValueText(t, value)) {
                in.Skipped("an element without =");
            } else if (Contains(t, "ONDEOMBREE")) {
                e.kind = ElementOndeOmbree;
                ScanPair(value, e.value1, e.value2);
                ScanPairToken(in, t, e.x, e.y);
                AppendElement(in, s, e);
            } else if (Contains(t, "ONDE")) {
                e.kind = ElementOnde;
                ScanPair(value, e.value1, e.value2);
                AppendElement(in, s, e);
            } else {
                e.kind = ElementEmboss;
                // The value holds x, y and value2; the colour follows in a token of its own, as in
                // "EMBOSS=(10,20,3) (255,0,0)".
                ScanTriple(value, "(%d,%d,%d)", e.x, e.y, e.value2);
                in.Token(t);
                char rgb[PageStringSize];
                NarrowName(t.u, rgb);
                ScanTriple(rgb, "(%d,%d,%d)", e.red, e.green, e.blue);
                AppendElement(in, s, e);
            }
        }
        if (Contains(t, "CARREDEGRADE")) {
            fresh();
            if (!ValueText(t, value)) {
                in.Skipped("an element without =");
            } else {
                e.kind = ElementCarreDegrade;
                // The word COULEUR is part of the value and must follow the '=' directly, or no
                // colour is read and it stays 0,0,0.
                ScanTriple(value, "COULEUR(%d,%d,%d)", e.red, e.green, e.blue);
                ScanPairToken(in, t, e.x, e.y);
                ScanPairToken(in, t, e.width, e.height);
                AppendElement(in, s, e);
            }
        }
        // Moves on from the last token the pass consumed. The closing brace is looked for only in
        // this fresh token, not in positions or text.
        if (!in.Token(t) || Contains(t, "}")) return;
    }
}

bool SameName(const uint16_t* a, const uint16_t* b) {
    for (int i = 0; i < PageStringSize; ++i) {
        // Units after the common zero are not compared. The bound ends the loop for arrays that
        // hold no zero.
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

}  // namespace

void SetPageFrame(int width, int height, const char* base) {
    if (width < 1 || height < 1) return;
    s_PageWidth = width;
    s_PageHeight = height;
    // Null becomes an empty prefix, with which JoinBase leaves file names as they are.
    s_PageBase = base ? base : "";
}

int PageWidth() { return s_PageWidth; }
int PageHeight() { return s_PageHeight; }
// The pointer is good until the next SetPageFrame call.
const char* PageBase() { return s_PageBase.c_str(); }

PageScript* ParsePageScript(const uint8_t* bytes, size_t size, const char* name) {
    // The size test comes first because bytes may be null for an empty file.
    if (size < 2 || !(bytes[0] == 0xFF || bytes[0] == 0xFE || bytes[1] == 0xFF || bytes[1] == 0xFE)) {
        std::fprintf(stderr, "%s : Not a Unicode UTF16 File\n", name);
        return nullptr;
    }
    // The zero fill makes the counts 0 and the pointers null, which the parsers and FreePageScript
    // rely on.
    PageScript* s = static_cast<PageScript*>(std::calloc(1, sizeof(PageScript)));
    if (!s) return nullptr;
    Reader in(bytes, size, name);
    Run t;
    while (in.Token(t)) {
        const auto is = [&t](const char* w) {
            // Equal length plus containment means an exact match, unlike the loose keyword tests
            // elsewhere. Other tokens at this level are passed over.
            return int(std::strlen(w)) == t.n && Contains(t, w);
        };
        if (is("FONTES")) {
            ParseSection(in, *s, true);
        } else if (is("BITMAPS")) {
            ParseSection(in, *s, false);
        } else if (is("COMPOSITION")) {
            ParseComposition(in, *s);
            break;
        } else if (is("END")) {
            break;
        }
    }
    return s;
}

PageScript* LoadPageScript(const char* fileName) {
    SDL_RWops* rw = OpenPageFile(fileName);
    if (!rw) return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (;;) {
        const int n = SDL_RWread(rw, chunk, 1, sizeof chunk);
        // A read error ends the loop just as the end of the file does, and what was read so far is
        // parsed.
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    SDL_RWclose(rw);
    // Kept in a local so that the pointer handed to the parser stays valid for the whole call.
    const std::string name = JoinBase(fileName);
    return ParsePageScript(bytes.data(), bytes.size(), name.c_str());
}

void FreePageScript(PageScript* s) {
    if (!s) return;
    for (int i = 0; i < s->bitmapCount && i < PageTableSize; ++i) {
        PageBitmap& b = s->bitmaps[i];
        // Image files own their pixels through the surface; clouds came from malloc and have no
        // surface. Freeing pixels as well as the surface would release the same memory twice.
        if (b.surface)
            SDL_FreeSurface(b.surface);
        else
            std::free(b.pixels);
    }
    for (int i = 0; i < s->fontCount && i < PageTableSize; ++i)
        if (s->fonts[i].font) TTF_CloseFont(s->fonts[i].font);
    std::free(s);
}

const PageBitmap* FindPageBitmap(const PageScript& s, const uint16_t* name) {
    // The first match is returned, so of two entries with the same name the earlier one counts.
    for (int i = 0; i < s.bitmapCount; ++i)
        if (SameName(s.bitmaps[i].name, name)) return &s.bitmaps[i];
    return nullptr;
}

const PageFont* FindPageFont(const PageScript& s, const uint16_t* name) {
    for (int i = 0; i < s.fontCount; ++i)
        if (SameName(s.fonts[i].name, name)) return &s.fonts[i];
    return nullptr;
}

bool CollapseDotDot(const char* path, char* out, size_t outSize) {
    std::string p = path;
    size_t start = 0;  // the part that is a file path: after the last comma of a "zip:" path
    // The bit 0x20 folds letter case, so "ZIP:" matches too. In "zip:a.zip,pages/../x" the comma
    // is at 9, start becomes 10, and ".." cannot remove any part of the archive name.
    if (p.size() >= 4 && (p[0] | 0x20) == 'z' && (p[1] | 0x20) == 'i' && (p[2] | 0x20) == 'p' && p[3] == ':') {
        const size_t comma = p.rfind(',');
        if (comma != std::string::npos) start = comma + 1;
    }
    std::vector<std::string> parts;
    size_t i = start;
    for (;;) {
        const size_t slash = p.find('/', i);
        const std::string seg = p.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        if (seg == "..") {
            // There has to be a real directory name to remove. "../x", "./../x" and "/../x" are
            // all refused, while "dir/../x" drops "dir" and leaves "x".
            if (parts.empty() || parts.back() == "." || parts.back().empty()) return false;
            parts.pop_back();
        } else {
            parts.push_back(seg);
        }
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    std::string result = p.substr(0, start);
    for (size_t k = 0; k < parts.size(); ++k) result += (k ? "/" : "") + parts[k];
    // out is written only when the result and its zero fit; on false it is left untouched.
    if (result.size() + 1 > outSize) return false;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return true;
}
