// TrueType interface text. A text is rendered once, when a screen is built,
// into a shared 256 x 256 texture page of its font; the screen keeps the
// returned id and draws the text by id every frame as textured strips with a
// vertical colour gradient and an optional drop shadow.
//
// Typical use by a screen:
//   GLFontTTF font;
//   font.Open(g_FontMenuBig.path, g_FontMenuBig.size);
//   ApplyFontSpec(font, g_FontMenuBig);          // colours and shadow
//   int title = font.RenderText(TextLoadGame.Units());
//   font.UploadPages();
//   ... each frame, inside Begin2D/End2D:
//   font.DrawText(title, 0, 40, Screen2DWidth, 24, true, false);
//   ... when the screen is left: font.Close() (or let it go out of scope).
#pragma once

#include <cstdint>

#include "gfx/gl2d.h"

typedef struct _TTF_Font TTF_Font;

constexpr int TextPageSize = 256;

struct FontSpec {
    char path[256] = "zip:data.pak,";
    int size = 8;
    float colorTop[3] = {1, 1, 1};
    float colorBottom[3] = {1, 1, 1};
    int shadowOffset[2] = {0, 0};
};

// One section of font.ini, resolvedPath being the plain file that
// "zip:data.pak,data/font.ini" resolved to. Missing keys take their
// defaults; a value that does not parse keeps the default too.
void LoadFontSpec(const char* resolvedPath, FontSpec& spec, const char* section);

// The font records of font.ini, read by LoadConfig after the language texts.
extern FontSpec g_FontGameBig, g_FontGameSmall, g_FontGameSmallNumber, g_FontCreditBig, g_FontCreditSmall,
    g_FontCopyright, g_FontMenuBig, g_FontMenuSmall;
// Reads every record above, in the order of font.ini's sections; registered
// with SetFontRecordsLoader by RegisterFontRecordsLoader.
bool LoadFontRecords();
void RegisterFontRecordsLoader();

struct TextSlot {
    int id = -1;
    int column = 0;
    int rowTop = 0;
    int width = 0;
    int height = 0;
};

struct TextPage {
    uint8_t* image = nullptr;  // 256 x 256 RGBA, created with the first text
    int texture = -1;
    int column = 0;
    int rowTop = 0;
    int lowestBottom = 0;
    TextSlot* slots = nullptr;
    int slotCount = 0;
    int slotCapacity = 0;
    TextPage* next = nullptr;
};

class GLFontTTF {
public:
    TTF_Font* font = nullptr;
    TextPage* firstPage = nullptr;
    TextPage* lastPage = nullptr;
    int style = 0;  // 0 normal, 1 bold, 2 italic
    int pointSize = 0;
    float top[3] = {1, 1, 1};
    float bottom[3] = {1, 1, 1};
    float alpha = 1;
    float shadow[3] = {0, 0, 0};
    int shadowOffset[2] = {0, 0};

    GLFontTTF() = default;
    ~GLFontTTF() { Close(); }
    GLFontTTF(const GLFontTTF&) = delete;
    GLFontTTF& operator=(const GLFontTTF&) = delete;

    void SetTopColor(float r, float g, float b);
    void SetBottomColor(float r, float g, float b);
    void SetShadowColor(float r, float g, float b);

    // Opens an ArchivePath at a point size; false when the stream or the
    // font cannot be opened (the font then stays closed).
    bool Open(const char* path, int size);
    // Frees every page and closes the font.
    void Close();
    // Renders and places a text; its id, or -1 (no font, empty or too
    // large for a page).
    int RenderText(const uint16_t* text);
    int RenderTextUtf8(const char* text);
    // Page images to GL textures (again, after a new GL context).
    void UploadPages();
    // Deletes the textures, keeping the images.
    void ReleaseTextures();
    // Frees pages and slots, keeping the font open. Ids are not reused.
    void ClearTexts();
    // Draws a text with its top-left corner at (x, y), optionally centred in
    // a box of boxW x boxH. An unknown id draws nothing.
    void DrawText(int id, int x, int y, int boxW, int boxH, bool centreX, bool centreY) const;

    // The slot of an id and its page, or null.
    const TextSlot* FindSlot(int id, const TextPage** page = nullptr) const;
    // Places a rendered 32-bit image (alpha in the fourth byte of each
    // pixel, rows of pitch bytes) in the pages; the new id or -1.
    int PlaceImage(const uint8_t* pixels, int w, int h, int pitch);
    int PageCount() const;

private:
    TextPage* AppendPage();
};

// The next id the shared counter would give (tests).
int NextTextId();

// Colours, shadow offset, black shadow and alpha 1 from a spec.
void ApplyFontSpec(GLFontTTF& font, const FontSpec& spec);

// TTF_Init with its message; false ends the program with status 1.
bool InitTrueType();

// The global icon font of the head-up display and the menu font.
extern GLFont2D g_IconFont;
extern GLFontTTF g_MenuFont;
// Height of one menu line in pixels (set by LoadFonts).
extern int MenuLineHeight;

// Start-up: icon font picture, menu line height, menu font from
// FontMenuBig. The icon picture is optional until the screens that use it
// exist: its absence prints the message and start-up goes on.
bool LoadFonts();
void FreeFonts();
