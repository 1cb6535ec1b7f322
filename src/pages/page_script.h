// Information pages are small UTF-16 scripts, not stored pictures: they name
// the TrueType fonts and the pictures a page uses and list the elements that
// compose it (backgrounds, pasted pictures, panels, texts, whole-page
// effects). This is the reader that turns a script into a PageScript; the
// composition is in page_render.h and the viewer in pages/gl.
//
// The keywords are French words and are matched exactly, letter case
// significant, anywhere in a token or line (see the .cpp for the reading
// rules, some of which are deliberately loose).
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

constexpr int PageTableSize = 256;  // entries per table
constexpr int PageStringSize = 256; // 255 characters and the terminating zero
// Numbers read from a script are held within +-PageMaxNumber so that page
// arithmetic cannot overflow, and outlines (one pass over the glyphs each)
// within PageMaxOutline.
constexpr int PageMaxNumber = 1 << 20;
constexpr int PageMaxOutline = 32;

struct PageFont {
    char file[PageStringSize];
    uint16_t name[PageStringSize];
    TTF_Font* font;
    int size;
    int style;  // 0 normal, 1 bold, 2 italic
    int shadow;
    int shadowDx, shadowDy;
    int outline;
    int colourMode;  // 0 none, 1 gradient, 2 wavy gradient
    int colour1[3];
    int colour2[3];
};

struct PageBitmap {
    char file[PageStringSize];
    uint16_t name[PageStringSize];
    int kind;  // 0 image file, 1 generated clouds
    int cloudColour[3];
    int cloudWidth, cloudHeight;
    int width, height;
    uint8_t* pixels;       // width x height x 4: red, green, blue, unused
    SDL_Surface* surface;  // owns pixels for image files
    int shadow;
    int shadowDx, shadowDy;
    int outline;
};

enum ElementKind {
    ElementMosaic = 1,
    ElementTexte = 2,
    ElementBitmap = 3,
    ElementEtirer = 4,
    ElementCarreDegrade = 5,
    ElementFBitmap = 7,
    ElementOnde = 8,
    ElementOndeOmbree = 9,
    ElementEmboss = 10,
};

struct PageElement {
    int kind;
    int x, y;
    uint16_t name[PageStringSize];
    uint16_t text[PageStringSize];
    int width, height;
    int red, green, blue;
    int value1, value2;
};

// One block, every field zero when new; free it with FreePageScript.
struct PageScript {
    int bitmapCount;
    PageBitmap bitmaps[PageTableSize];
    int fontCount;
    PageFont fonts[PageTableSize];
    int elementCount;
    PageElement elements[PageTableSize];
};

// Page size and the directory prefix (an ArchivePath prefix) put in front of
// the script's own name and of every file it names. Defaults: 1024 x 768, ".".
// Sizes below 1 are refused (the frame stays as it was).
void SetPageFrame(int width, int height, const char* base);
int PageWidth();
int PageHeight();
const char* PageBase();

// Reads PageBase + fileName. None when the file cannot be opened (no
// message) or is not UTF-16 ("<name> : Not a Unicode UTF16 File").
PageScript* LoadPageScript(const char* fileName);
// The same on script bytes already in memory (tests, fuzzing); name is only
// used in messages. Fonts and pictures are still read through PageBase.
PageScript* ParsePageScript(const uint8_t* bytes, size_t size, const char* name);
// Frees pictures, closes fonts and frees the block; null is accepted.
void FreePageScript(PageScript* script);

// Lookup by name (16-bit, exact); null when the script defines none.
const PageBitmap* FindPageBitmap(const PageScript& script, const uint16_t* name);
const PageFont* FindPageFont(const PageScript& script, const uint16_t* name);

// "dir/../x" inside an ArchivePath collapses to "x" so that a script can name
// the game's packed fonts beside its own folder; a path that would climb
// above its root gives false.
bool CollapseDotDot(const char* path, char* out, size_t outSize);
