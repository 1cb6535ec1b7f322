/*
 * Draws pictures and text in flat pixel coordinates with OpenGL. Begin2D and End2D bracket a 2D
 * section, saving and restoring the matrices in two static arrays. GLBitmap2D holds an RGB
 * surface, filled from the screen or from memory, which MakeTiles cuts into textures for
 * DrawFullScreen to lay side by side. GLFont2D loads a strip of equal-sized glyphs, wraps it onto
 * square texture pages, and DrawString looks up a cell per character. Both classes keep the source
 * surface next to the textures, so textures can be made again from it.
 */
#include "gfx/gl2d.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gfx/gl_screen.h"
#include "gfx/material.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

int Screen2DWidth = 640;
int Screen2DHeight = 480;

namespace {

// There is one slot, so Begin2D and End2D must pair up and not nest: a second Begin2D would
// overwrite the matrices to go back to.
float Saved2DProjection[16];
float Saved2DModelview[16];

// On a little-endian machine these masks put the bytes in memory as R, G, B, the order GL_RGB
// uploads expect.
SDL_Surface* CreateRGB24(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
}

}  // namespace

void SetScreenSize2D(int width, int height) {
    Screen2DWidth = width;
    Screen2DHeight = height;
}

void Begin2D() {
    glGetFloatv(GL_PROJECTION_MATRIX, Saved2DProjection);
    glGetFloatv(GL_MODELVIEW_MATRIX, Saved2DModelview);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top and bottom are swapped so that y grows downwards: at 640 x 480, (0, 0) is the upper left
    // corner.
    glOrtho(0, Screen2DWidth, Screen2DHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

// The matrices come back as saved, but the switches get fixed values for 3D drawing, not what
// Begin2D found. Texturing stays on.
void End2D() {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(Saved2DProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(Saved2DModelview);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
}

// w and h must be positive. Samples start at the pixel corner, without a half-pixel shift: going
// from 2 columns to 4, fx runs 0, 0.5, 1, 1.5, so the values 0 and 100 become 0, 50, 100, 100.
// Rows of src are pitch bytes apart, those of dst w * 3.
void ResampleBilinear(const uint8_t* src, int W, int H, int pitch, uint8_t* dst, int w, int h) {
    const float sx = float(W) / float(w);
    const float sy = float(H) / float(h);
    float fy = 0;
    for (int r = 0; r < h; r++, fy += sy) {
        // The accumulated coordinates stay below the source size for every
        // real size; the clamps only keep a rounding slip inside the image.
        int y0 = int(std::trunc(fy));
        if (y0 > H - 1) y0 = H - 1;
        const float ty = fy - float(y0);
        const bool hasBelow = y0 < H - 1;
        const uint8_t* row0 = src + size_t(y0) * pitch;
        const uint8_t* row1 = hasBelow ? row0 + pitch : row0;
        uint8_t* out = dst + size_t(r) * w * 3;
        float fx = 0;
        for (int c = 0; c < w; c++, fx += sx) {
            int x0 = int(std::trunc(fx));
            if (x0 > W - 1) x0 = W - 1;
            const float tx = fx - float(x0);
            const bool hasRight = x0 < W - 1;
            const uint8_t* p = row0 + x0 * 3;
            // A neighbour outside the image is replaced by the pixel itself, so nothing beyond the
            // last row or column is read.
            const uint8_t* right = hasRight ? p + 3 : p;
            const uint8_t* below = hasBelow ? row1 + x0 * 3 : p;
            const uint8_t* belowRight = (hasRight && hasBelow) ? row1 + x0 * 3 + 3 : p;
            for (int ch = 0; ch < 3; ch++) {
                const int top = int(std::trunc((1 - tx) * p[ch] + tx * right[ch])) & 0xFF;
                const int bottom = int(std::trunc((1 - tx) * below[ch] + tx * belowRight[ch])) & 0xFF;
                out[c * 3 + ch] = uint8_t(int(std::trunc((1 - ty) * top + ty * bottom)));
            }
        }
    }
}

// --- GLBitmap2D -------------------------------------------------------------

GLBitmap2D::~GLBitmap2D() {
    Release();
}

namespace {

// SDL does not free pixels handed to SDL_CreateRGBSurfaceFrom, so the buffer from Resample is
// freed here. Its address has to be taken before the surface goes.
void FreeImage(SDL_Surface*& image, bool& ownsPixels) {
    if (!image) return;
    void* pixels = ownsPixels ? image->pixels : nullptr;
    SDL_FreeSurface(image);
    std::free(pixels);
    image = nullptr;
    ownsPixels = false;
}

void DeleteTiles(std::vector<unsigned int>& tiles) {
    if (!tiles.empty()) glDeleteTextures(GLsizei(tiles.size()), tiles.data());
    tiles.clear();
}

}  // namespace

void GLBitmap2D::Release() {
    DeleteTiles(tileTextures);
    FreeImage(image, ownsPixels);
    tileWidth = tileHeight = tilesAcross = tilesDown = 0;
}

// Replaces the image but not the tiles, so MakeTiles has to follow before the new picture shows.
// On failure the old image is gone.
bool GLBitmap2D::GrabScreen(int w, int h) {
    FreeImage(image, ownsPixels);
    image = ReadScreenRect(0, 0, w, h);
    return image != nullptr;
}

// The new surface is complete before anything old is freed, so a failure leaves the bitmap as it
// was. On success the tiles are deleted, and DrawFullScreen draws nothing until MakeTiles runs.
bool GLBitmap2D::Resample(int w, int h) {
    if (!image || w <= 0 || h <= 0) return false;
    uint8_t* pixels = static_cast<uint8_t*>(std::malloc(size_t(w) * h * 3));
    if (!pixels) return false;
    SDL_Surface* next = SDL_CreateRGBSurfaceFrom(pixels, w, h, 24, w * 3, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    if (!next) {
        std::free(pixels);
        return false;
    }
    SDL_LockSurface(image);
    ResampleBilinear(static_cast<const uint8_t*>(image->pixels), image->w, image->h, image->pitch, pixels, w, h);
    SDL_UnlockSurface(image);
    DeleteTiles(tileTextures);
    FreeImage(image, ownsPixels);
    image = next;
    ownsPixels = true;
    return true;
}

// Copies the colours and drops alpha. Like GrabScreen, it leaves the tiles as they are.
bool GLBitmap2D::SetFromRGBA(const uint8_t* pixels, int w, int h) {
    if (!pixels || w <= 0 || h <= 0) return false;
    SDL_Surface* next = CreateRGB24(w, h);
    if (!next) return false;
    FreeImage(image, ownsPixels);
    image = next;
    uint8_t* dst = static_cast<uint8_t*>(image->pixels);
    for (int y = 0; y < h; y++) {
        uint8_t* d = dst + size_t(y) * image->pitch;
        const uint8_t* s = pixels + size_t(y) * w * 4;
        for (int x = 0; x < w; x++, s += 4, d += 3) d[0] = s[0], d[1] = s[1], d[2] = s[2];
    }
    return true;
}

bool GLBitmap2D::MakeTiles(int tileW, int tileH) {
    if (!image) {
        std::fputs("GLBitmap2D : image non charg\xE9" "e\n", stderr);
        return false;
    }
    if (tileW <= 0 || tileH <= 0) return false;
    DeleteTiles(tileTextures);
    tileWidth = tileW;
    tileHeight = tileH;
    // Rounds up to count a partial tile: 640 x 480 in tiles of 256 x 256 gives 895 / 256 = 3
    // across and 735 / 256 = 2 down.
    tilesAcross = (image->w + tileW - 1) / tileW;
    tilesDown = (image->h + tileH - 1) / tileH;
    std::vector<uint8_t> buffer;
    try {
        tileTextures.resize(size_t(tilesAcross) * tilesDown);
        buffer.resize(size_t(tileW) * tileH * 3);
    } catch (const std::bad_alloc&) {
        // No names have been generated yet, so the zero entries are dropped.
        tileTextures.clear();
        return false;
    }
    glGenTextures(GLsizei(tileTextures.size()), tileTextures.data());
    const uint8_t* src = static_cast<const uint8_t*>(image->pixels);
    // With linear filtering GL_CLAMP can blend in the border colour, which shows as lines between
    // tiles; edge clamping avoids that.
    const int wrap = EdgeClampSupported ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    // Rows of tileW * 3 bytes need not be a multiple of 4, which is GL's default row alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int row = 0; row < tilesDown; row++) {
        for (int col = 0; col < tilesAcross; col++) {
            for (int y = 0; y < tileH; y++) {
                uint8_t* d = buffer.data() + size_t(y) * tileW * 3;
                const int iy = row * tileH + y;
                for (int x = 0; x < tileW; x++, d += 3) {
                    const int ix = col * tileW + x;
                    if (ix < image->w && iy < image->h) {
                        const uint8_t* s = src + size_t(iy) * image->pitch + size_t(ix) * 3;
                        d[0] = s[0], d[1] = s[1], d[2] = s[2];
                    } else {
                        d[0] = d[1] = d[2] = 0;
                    }
                }
            }
            glBindTexture(GL_TEXTURE_2D, tileTextures[size_t(row) * tilesAcross + col]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, tileW, tileH, 0, GL_RGB, GL_UNSIGNED_BYTE, buffer.data());
        }
    }
    return true;
}

void GLBitmap2D::DrawFullScreen(float alpha) const {
    if (tileTextures.empty() || !image) return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Measured in image pixels, so the picture fills the viewport at any size, and the black
    // padding of the last tiles falls outside it.
    glOrtho(0, image->w, image->h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    // An RGB texture has no alpha, so GL_REPLACE takes the colour from the tile and the opacity
    // from glColor4f. The blend function is not set here; the one in force applies.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    if (alpha != 1.0f) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    glColor4f(1, 1, 1, alpha);
    for (int row = 0; row < tilesDown; row++) {
        for (int col = 0; col < tilesAcross; col++) {
            glBindTexture(GL_TEXTURE_2D, tileTextures[size_t(row) * tilesAcross + col]);
            const float x0 = float(col * tileWidth), y0 = float(row * tileHeight);
            const float x1 = x0 + tileWidth, y1 = y0 + tileHeight;
            glBegin(GL_TRIANGLE_STRIP);
            glTexCoord2f(0, 0), glVertex2f(x0, y0);
            glTexCoord2f(1, 0), glVertex2f(x1, y0);
            glTexCoord2f(0, 1), glVertex2f(x0, y1);
            glTexCoord2f(1, 1), glVertex2f(x1, y1);
            glEnd();
        }
    }
    // The mode belongs to the texture unit, not to a texture. DrawString sets none itself and
    // needs GL_MODULATE for text to take the current colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// --- GLFont2D ---------------------------------------------------------------

GLFont2D::GLFont2D() {
    for (int i = 0; i < 95; i++) CharTable[i] = char(32 + i);
    CharTable[95] = 0;
    // -1 marks a page without a texture; Release and DrawString test for it.
    for (int& t : pageTextures) t = -1;
}

GLFont2D::~GLFont2D() {
    Release();
}

// Cells fill a page row by row. If a page holds 16 by 8 cells, 200 glyphs need (200 + 127) / 128 =
// 2 pages, and glyph 130 is cell 2 of page 1. The limits on gw and gh keep perRow and rows above
// zero for the divisions.
bool GLFont2D::SetLayout(int gw, int gh, int count) {
    if (gw <= 0 || gh <= 0 || gw > kFontPageSize || gh > kFontPageSize || count <= 0) return false;
    const int perRow = kFontPageSize / gw, rows = kFontPageSize / gh;
    const int perPage = perRow * rows;
    const int pages = (count + perPage - 1) / perPage;
    if (pages > kMaxFontPages) return false;
    try {
        glyphs.assign(size_t(count), FontGlyph{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    glyphWidth = gw, glyphHeight = gh, glyphCount = count;
    glyphsPerRow = perRow, rowsPerPage = rows, glyphsPerPage = perPage, pageCount = pages;
    for (int i = 0; i < count; i++) {
        FontGlyph& g = glyphs[size_t(i)];
        const int cell = i % perPage, col = cell % perRow, row = cell / perRow;
        g.page = i / perPage;
        g.s0 = float(col * gw) / kFontPageSize;
        g.t0 = float(row * gh) / kFontPageSize;
        g.s1 = float((col + 1) * gw) / kFontPageSize;
        g.t1 = float((row + 1) * gh) / kFontPageSize;
    }
    return true;
}

// The image is one strip with the glyphs side by side, wrapped into rows here. With 16 cells of
// width 10 per row and first = 128, px = 25 in row k = 1 reads column (128 + 16) * 10 + 25 = 1465,
// inside glyph 146.
void GLFont2D::BuildPage(int page, uint8_t* out) const {
    const int first = page * glyphsPerPage;
    const uint8_t* src = static_cast<const uint8_t*>(image->pixels);
    for (int py = 0; py < kFontPageSize; py++) {
        for (int px = 0; px < kFontPageSize; px++) {
            uint8_t* d = out + (size_t(py) * kFontPageSize + px) * 4;
            std::memset(d, 0, 4);
            if (px >= glyphsPerRow * glyphWidth || py >= rowsPerPage * glyphHeight) continue;
            const int k = py / glyphHeight;
            const int column = (first + k * glyphsPerRow) * glyphWidth + px;
            const int row = py % glyphHeight;
            // Cells after the last glyph are never drawn; they stay empty
            // rather than reading beyond the image.
            if (column >= image->w || row >= image->h) continue;
            std::memcpy(d, src + size_t(row) * image->pitch + size_t(column) * 4, 4);
        }
    }
}

bool GLFont2D::BuildPages() {
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size_t(kFontPageSize) * kFontPageSize * 4));
    if (!buffer) {
        std::fputs("GLFont2D : out of memory\n", stderr);
        return false;
    }
    GLuint names[kMaxFontPages] = {};
    glGenTextures(pageCount, names);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int p = 0; p < pageCount; p++) {
        pageTextures[p] = int(names[p]);
        BuildPage(p, buffer);
        glBindTexture(GL_TEXTURE_2D, names[p]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kFontPageSize, kFontPageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    }
    std::free(buffer);
    return true;
}

// Starts from an empty font. If a check fails, pageTextures stays at -1 and DrawString draws
// nothing.
bool GLFont2D::LoadFont(const char* path, int gw, int gh, int count) {
    Release();
    name.assign(path, strnlen(path, 1023));
    SDL_Surface* decoded = LoadImage(path);
    if (!decoded) {
        std::fprintf(stderr, "Couldn't load texture %s\n", path);
        return false;
    }
    if (decoded->format->BitsPerPixel != 32) {
        std::fprintf(stderr, "File %s : not 32 bpp !\n", path);
        SDL_FreeSurface(decoded);
        return false;
    }
    // A one-pixel surface made for its pixel format: R, G, B, A in memory on a little-endian
    // machine, as GL_RGBA expects. If it cannot be made, image stays null and is reported below.
    SDL_Surface* model =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    if (model) {
        image = SDL_ConvertSurface(decoded, model->format, SDL_SWSURFACE);
        SDL_FreeSurface(model);
    }
    SDL_FreeSurface(decoded);
    if (!image) {
        std::fputs("GLFont2D : couldn't convert surface\n", stderr);
        return false;
    }
    if (!SetLayout(gw, gh, count) || image->w < count * gw || image->h < gh) {
        std::fprintf(stderr, "GLFont2D : %s cannot hold %d glyphs of %d x %d\n", path, count, gw, gh);
        return false;
    }
    return BuildPages();
}

// The old names are overwritten without being deleted, so this is for a GL context in which those
// textures no longer exist.
bool GLFont2D::ReloadPages() {
    if (!image || pageCount == 0) return false;
    return BuildPages();
}

void GLFont2D::Release() {
    for (int& t : pageTextures) {
        if (t != -1) {
            GLuint n = GLuint(t);
            glDeleteTextures(1, &n);
        }
        t = -1;
    }
    glyphs.clear();
    if (image) SDL_FreeSurface(image);
    image = nullptr;
    glyphWidth = glyphHeight = glyphCount = 0;
    glyphsPerRow = rowsPerPage = glyphsPerPage = pageCount = 0;
}

// The unsigned cast keeps codes above 127 from turning negative. 'A' is 65 and gives 33; in a font
// of 4 glyphs that is out of range and becomes 0.
int GLFont2D::GlyphOf(char c) const {
    const unsigned char u = static_cast<unsigned char>(c);
    const int g = (u >= 32 && u <= 126) ? u - 32 : 0;
    // The icon font has 4 glyphs only: a character past the last glyph
    // draws glyph 0 like an unknown one instead of reading past the table.
    return g < glyphCount ? g : 0;
}

// x, y is the upper left corner of the first cell. The modelview matrix must be the current one,
// as Begin2D leaves it.
void GLFont2D::DrawString(float x, float y, const char* text) const {
    if (!text || glyphCount == 0 || pageTextures[0] == -1) return;
    int bound = 0;
    glBindTexture(GL_TEXTURE_2D, GLuint(pageTextures[0]));
    glPushMatrix();
    glTranslatef(x, y, 0);
    const float w = float(glyphWidth), h = float(glyphHeight);
    for (const char* c = text; *c; c++) {
        const FontGlyph& g = glyphs[size_t(GlyphOf(*c))];
        // Binds a texture just when the page changes; this has to happen outside glBegin and
        // glEnd.
        if (g.page != bound) {
            glBindTexture(GL_TEXTURE_2D, GLuint(pageTextures[g.page]));
            bound = g.page;
        }
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2f(g.s0, g.t0), glVertex2f(0, 0);
        glTexCoord2f(g.s1, g.t0), glVertex2f(w, 0);
        glTexCoord2f(g.s0, g.t1), glVertex2f(0, h);
        glTexCoord2f(g.s1, g.t1), glVertex2f(w, h);
        glEnd();
        // Moves the origin on by one cell, so all characters are equally wide; the pop below
        // undoes the sum.
        glTranslatef(w, 0, 0);
    }
    glPopMatrix();
}
