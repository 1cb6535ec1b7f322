/*
 * Packs rendered text into page images in memory and draws it later from textures made of them.
 * RenderText gets a surface from SDL_ttf, PlaceSurface reduces it to coverage, and PlaceImage
 * stores it and hands out an id. UploadPages has to follow before DrawText can show the text, also
 * when it was added to a page already uploaded. The images outlive the upload, so ReleaseTextures
 * and UploadPages can bracket a change of GL context. Start-up needs the order InitTrueType,
 * LoadFontRecords, LoadFonts.
 */
#include "ui/ttf_font.h"

#include <GL/gl.h>
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/gl_screen.h"
#include "platform/profile_ini.h"
#include "res/options.h"
#include "res/resource.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

FontSpec g_FontGameBig, g_FontGameSmall, g_FontGameSmallNumber, g_FontCreditBig, g_FontCreditSmall, g_FontCopyright,
    g_FontMenuBig, g_FontMenuSmall;
GLFont2D g_IconFont;
GLFontTTF g_MenuFont;
int MenuLineHeight = 24;

namespace {

// One counter for every font, so an id never names two texts.
int s_NextTextId = 0;

constexpr const char* IconFontPath = "zip:data.pak,data/gfx/2d/fonteicone.png";

void ParseColour(const char* value, const float fallback[3], float out[3]) {
    float r, g, b;
    // Parsing into locals keeps a half-read colour out of the result: "1,0.5" yields two numbers,
    // so all three components come from the fallback.
    if (std::sscanf(value, "%f,%f,%f", &r, &g, &b) == 3) {
        out[0] = r, out[1] = g, out[2] = b;
    } else {
        std::memcpy(out, fallback, 3 * sizeof(float));
    }
}

// Would a text of w x h fit on a page whose fill position is (column, rowTop)?
bool Fits(int column, int rowTop, int w, int h) {
    if (rowTop + h >= TextPageSize) return false;
    if (column + w >= TextPageSize) {
        const int over = column + w - TextPageSize;
        // Counts the page rows a wrapping text needs. At column 200 a text 100 wide runs over by
        // 44, so rows = 1 + 299 / 256 = 2; with h = 24 it fits from rowTop 207 (207 + 48 = 255)
        // but not from 208.
        const long rows = 1 + (over + TextPageSize - 1) / TextPageSize;
        if (rowTop + rows * h >= TextPageSize) return false;
    }
    return true;
}

// Deletes the texture too, so a page that was uploaded must be freed while its GL context is
// current. The list links are left to the caller.
void FreePage(TextPage* page) {
    if (page->texture != -1) {
        GLuint n = GLuint(page->texture);
        glDeleteTextures(1, &n);
    }
    std::free(page->image);
    std::free(page->slots);
    delete page;
}

// Takes over the surface and frees it whether or not a place was found. A null surface, one that
// is not 32-bit or a failed allocation gives -1.
int PlaceSurface(GLFontTTF& font, SDL_Surface* s) {
    if (!s) return -1;
    int id = -1;
    if (s->format->BytesPerPixel == 4) {
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        // The blended renderer's pixels carry coverage in their alpha; the
        // colour comes from the vertices, so only alpha is kept.
        const Uint32 amask = s->format->Amask ? s->format->Amask : 0xFF000000u;
        const int ashift = s->format->Amask ? s->format->Ashift : 24;
        const int w = s->w, h = s->h;
        uint8_t* alphaPlane = static_cast<uint8_t*>(std::malloc(size_t(w) * h * 4));
        if (alphaPlane) {
            for (int y = 0; y < h; ++y) {
                const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
                for (int x = 0; x < w; ++x) {
                    uint8_t* p = alphaPlane + (size_t(y) * w + x) * 4;
                    p[0] = p[1] = p[2] = 255;
                    p[3] = uint8_t((row[x] & amask) >> ashift);
                }
            }
            id = font.PlaceImage(alphaPlane, w, h, w * 4);
            std::free(alphaPlane);
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    }
    SDL_FreeSurface(s);
    return id;
}

}  // namespace

void LoadFontSpec(const char* resolvedPath, FontSpec& spec, const char* section) {
    static const float white[3] = {1, 1, 1};
    char value[ProfileValueSize];

    ReadProfileString(section, "Font", "", value, sizeof value, resolvedPath);
    std::snprintf(spec.path, sizeof spec.path, "zip:data.pak,%s", value);

    ReadProfileString(section, "Size", "8", value, sizeof value, resolvedPath);
    int size = 8;
    if (std::sscanf(value, "%d", &size) != 1) size = 8;
    spec.size = size;

    ReadProfileString(section, "ColorTop", "1,1,1", value, sizeof value, resolvedPath);
    ParseColour(value, white, spec.colorTop);
    ReadProfileString(section, "ColorBottom", "1,1,1", value, sizeof value, resolvedPath);
    ParseColour(value, white, spec.colorBottom);

    ReadProfileString(section, "ShadowOffset", "0,0", value, sizeof value, resolvedPath);
    int sx = 0, sy = 0;
    // Both numbers or neither: "3" alone sets sx before the match count falls short, so both go
    // back to 0.
    if (std::sscanf(value, "%d,%d", &sx, &sy) != 2) sx = sy = 0;
    spec.shadowOffset[0] = sx;
    spec.shadowOffset[1] = sy;
}

bool LoadFontRecords() {
    char path[ArchivePathSize];
    // A font.ini that cannot be found leaves every record at its defaults:
    // the fonts then fail to open and their texts draw nothing, which is
    // not a reason to refuse to start.
    ResolveResourcePath("zip:data.pak,data/font.ini", path);
    struct Section {
        const char* name;
        FontSpec* spec;
    };
    static const Section sections[] = {
        {"FontGameBig", &g_FontGameBig},         {"FontGameSmall", &g_FontGameSmall},
        {"FontGameSmallNumber", &g_FontGameSmallNumber}, {"FontCreditBig", &g_FontCreditBig},
        {"FontCreditSmall", &g_FontCreditSmall}, {"FontCopyright", &g_FontCopyright},
        {"FontMenuBig", &g_FontMenuBig},         {"FontMenuSmall", &g_FontMenuSmall},
    };
    for (const Section& s : sections) LoadFontSpec(path, *s.spec, s.name);
    return true;
}

void RegisterFontRecordsLoader() { SetFontRecordsLoader(LoadFontRecords); }

int NextTextId() { return s_NextTextId; }

// Colours are read by DrawText at each call and are not part of the page images, so changing them
// needs no new render or upload.
void GLFontTTF::SetTopColor(float r, float g, float b) { top[0] = r, top[1] = g, top[2] = b; }
void GLFontTTF::SetBottomColor(float r, float g, float b) { bottom[0] = r, bottom[1] = g, bottom[2] = b; }
void GLFontTTF::SetShadowColor(float r, float g, float b) { shadow[0] = r, shadow[1] = g, shadow[2] = b; }

bool GLFontTTF::Open(const char* path, int size) {
    // The old font and its texts go first, so after a failed Open the earlier ids draw nothing.
    // Colours, shadow and alpha carry over.
    Close();
    SDL_RWops* rw = OpenResourceStream(path);
    if (!rw) return false;
    // The font owns the stream from here and closes it, also on failure.
    font = TTF_OpenFontRW(rw, 1, size);
    if (!font) return false;
    style = 0;
    TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
    pointSize = size;
    return true;
}

void GLFontTTF::Close() {
    ClearTexts();
    if (font) TTF_CloseFont(font);
    font = nullptr;
}

int GLFontTTF::RenderText(const uint16_t* text) {
    if (!font || !text || !*text) return -1;
    const SDL_Color white = {255, 255, 255, 0};
    return PlaceSurface(*this, TTF_RenderUNICODE_Blended(font, text, white));
}

int GLFontTTF::RenderTextUtf8(const char* text) {
    if (!font || !text || !*text) return -1;
    const SDL_Color white = {255, 255, 255, 0};
    return PlaceSurface(*this, TTF_RenderUTF8_Blended(font, text, white));
}

TextPage* GLFontTTF::AppendPage() {
    TextPage* page = new TextPage;
    page->image = static_cast<uint8_t*>(std::calloc(size_t(TextPageSize) * TextPageSize, 4));
    if (!page->image) {
        delete page;
        return nullptr;
    }
    if (lastPage)
        lastPage->next = page;
    else
        firstPage = page;
    lastPage = page;
    return page;
}

// Copies an image to the fill position of the last page, column by column, going on at the left
// edge further down when the right edge is reached. Earlier pages are not tried again, so space
// left on them stays empty.
int GLFontTTF::PlaceImage(const uint8_t* pixels, int w, int h, int pitch) {
    if (w <= 0 || h <= 0) return -1;
    TextPage* page = lastPage;
    if (!page || !Fits(page->column, page->rowTop, w, h)) {
        // An image too large for an empty page is turned away before a page is added for it. At h
        // = 24 the limit is w = 2560, which takes 10 rows or 240 lines; 2561 would need 11 rows,
        // 264 lines.
        if (!Fits(0, 0, w, h)) return -1;
        page = AppendPage();
        if (!page) return -1;
    }
    if (page->slotCount == page->slotCapacity) {
        const int capacity = page->slotCapacity ? page->slotCapacity * 2 : 16;
        // Growing may move the array, so a pointer from FindSlot must not be kept across a
        // PlaceImage. realloc runs no constructors either, which is why all five fields are
        // assigned below.
        void* grown = std::realloc(page->slots, size_t(capacity) * sizeof(TextSlot));
        if (!grown) return -1;
        page->slots = static_cast<TextSlot*>(grown);
        page->slotCapacity = capacity;
    }
    TextSlot& slot = page->slots[page->slotCount++];
    slot.id = s_NextTextId++;
    slot.column = page->column;
    slot.rowTop = page->rowTop;
    slot.width = w;
    slot.height = h;

    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = pixels + size_t(y) * pitch + size_t(x) * 4;
            const int row = page->rowTop + y;
            if (row >= TextPageSize) break;  // the fit test keeps this from happening
            uint8_t* dst = page->image + (size_t(row) * TextPageSize + page->column) * 4;
            // Any coverage at all gives full white, so edge pixels keep the pure vertex colour
            // under GL_MODULATE and only their alpha fades them.
            const uint8_t v = src[3] > 0 ? 255 : 0;
            dst[0] = dst[1] = dst[2] = v;
            dst[3] = src[3];
        }
        // lowestBottom has to be current before the wrap, which takes its new rowTop from it. On
        // an empty row at rowTop 0, a text 24 high and 100 wide starting at column 200 fills 56
        // columns, wraps to rowTop 24 and ends at column 44.
        if (page->rowTop + h > page->lowestBottom) page->lowestBottom = page->rowTop + h;
        if (++page->column == TextPageSize) {
            page->column = 0;
            page->rowTop = page->lowestBottom;
        }
    }
    // A gap of 8 keeps neighbours apart; the clamp to 255 keeps column a valid index, so the next
    // text on this page puts one column there and wraps.
    page->column += 8;
    if (page->column >= TextPageSize) page->column = TextPageSize - 1;
    return slot.id;
}

int GLFontTTF::PageCount() const {
    int n = 0;
    for (const TextPage* p = firstPage; p; p = p->next) ++n;
    return n;
}

// Rebuilds each texture from its image. Before a GL context is replaced, ReleaseTextures has to
// run: a name kept from the old context would be deleted here in the new one, where it may stand
// for another texture.
void GLFontTTF::UploadPages() {
    for (TextPage* p = firstPage; p; p = p->next) {
        if (p->texture != -1) {
            GLuint n = GLuint(p->texture);
            glDeleteTextures(1, &n);
            p->texture = -1;
        }
        GLuint n = 0;
        glGenTextures(1, &n);
        p->texture = int(n);
        glBindTexture(GL_TEXTURE_2D, n);
        const GLint wrap = EdgeClampSupported ? GL_CLAMP_TO_EDGE : GL_CLAMP;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TextPageSize, TextPageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, p->image);
    }
}

void GLFontTTF::ReleaseTextures() {
    for (TextPage* p = firstPage; p; p = p->next) {
        if (p->texture != -1) {
            GLuint n = GLuint(p->texture);
            glDeleteTextures(1, &n);
            p->texture = -1;
        }
    }
}

void GLFontTTF::ClearTexts() {
    TextPage* p = firstPage;
    while (p) {
        TextPage* next = p->next;
        FreePage(p);
        p = next;
    }
    firstPage = lastPage = nullptr;
}

const TextSlot* GLFontTTF::FindSlot(int id, const TextPage** pageOut) const {
    // The -1 of a failed RenderText stops here, so a screen can pass it on to DrawText without a
    // check.
    if (id < 0) return nullptr;
    for (const TextPage* p = firstPage; p; p = p->next) {
        for (int i = 0; i < p->slotCount; ++i) {
            if (p->slots[i].id == id) {
                if (pageOut) *pageOut = p;
                return &p->slots[i];
            }
        }
    }
    return nullptr;
}

namespace {

// Emits the strips of one slot; colours per vertex come from the callback
// arguments: upper and lower RGBA.
void DrawStrips(const TextSlot& s, int x, int y, const float upper[4], const float lower[4]) {
    const float inv = 1.0f / TextPageSize;
    int drawn = 0;
    int column = s.column;
    int row = s.rowTop;
    while (drawn < s.width) {
        // One strip runs to the page edge at most; the rest continues at column 0, one slot height
        // down. For column 200 and width 100 the strips are 56 and 44 wide, and the second is
        // drawn at x + 56, so they join on screen.
        int width = TextPageSize - column;
        if (width > s.width - drawn) width = s.width - drawn;
        const float s0 = column * inv, s1 = (column + width) * inv;
        const float t0 = row * inv, t1 = (row + s.height) * inv;
        const float x0 = float(x + drawn), x1 = float(x + drawn + width);
        const float y0 = float(y), y1 = float(y + s.height);
        glBegin(GL_TRIANGLE_STRIP);
        glColor4fv(upper);
        glTexCoord2f(s0, t0);
        glVertex2f(x0, y0);
        glColor4fv(lower);
        glTexCoord2f(s0, t1);
        glVertex2f(x0, y1);
        glColor4fv(upper);
        glTexCoord2f(s1, t0);
        glVertex2f(x1, y0);
        glColor4fv(lower);
        glTexCoord2f(s1, t1);
        glVertex2f(x1, y1);
        glEnd();
        drawn += width;
        column = 0;
        row += s.height;
    }
}

}  // namespace

void GLFontTTF::DrawText(int id, int x, int y, int boxW, int boxH, bool centreX, bool centreY) const {
    const TextPage* page = nullptr;
    const TextSlot* slot = FindSlot(id, &page);
    if (!slot || page->texture == -1) return;
    if (centreX) x += (boxW - slot->width) / 2;
    if (centreY) y += (boxH - slot->height) / 2;

    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, GLuint(page->texture));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

    if (shadowOffset[0] != 0 && shadowOffset[1] != 0) {
        const float c[4] = {shadow[0], shadow[1], shadow[2], alpha};
        DrawStrips(*slot, x + shadowOffset[0], y + shadowOffset[1], c, c);
    }
    const float upper[4] = {top[0], top[1], top[2], alpha};
    const float lower[4] = {bottom[0], bottom[1], bottom[2], alpha};
    DrawStrips(*slot, x, y, upper, lower);

    // These are fixed values, not the caller's state: depth test, culling and lighting are on and
    // blending is off afterwards, even if they were otherwise before.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glColor4f(1, 1, 1, 1);
}

void ApplyFontSpec(GLFontTTF& font, const FontSpec& spec) {
    font.SetTopColor(spec.colorTop[0], spec.colorTop[1], spec.colorTop[2]);
    font.SetBottomColor(spec.colorBottom[0], spec.colorBottom[1], spec.colorBottom[2]);
    font.shadowOffset[0] = spec.shadowOffset[0];
    font.shadowOffset[1] = spec.shadowOffset[1];
    font.SetShadowColor(0, 0, 0);
    font.alpha = 1;
}

bool InitTrueType() {
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "Couldn't initialize TTF: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

bool LoadFonts() {
    if (!g_IconFont.LoadFont(IconFontPath, 48, 48, 4)) {
        std::fprintf(stderr, "Couldn't load fonte %s\n", IconFontPath);
        return false;
    }
    MenuLineHeight = 24;
    // A menu font that will not open only prints: RenderText then gives -1 and the menu text is
    // not drawn. The return value reports the icon picture alone.
    if (!g_MenuFont.Open(g_FontMenuBig.path, g_FontMenuBig.size))
        std::fprintf(stderr, "Couldn't open font %s\n", g_FontMenuBig.path);
    ApplyFontSpec(g_MenuFont, g_FontMenuBig);
    return true;
}

// g_MenuFont is a global, so its destructor runs after main; closing it here, with SDL_ttf and the
// GL context still up, leaves that destructor nothing to do.
void FreeFonts() {
    g_IconFont.Release();
    g_MenuFont.Close();
}
