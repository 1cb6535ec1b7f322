// What the modal screens and in-game messages do with the pointer and the
// window events, apart from any drawing: every decision of the screens is
// made here, on plain records, so it is tested with hand-made SDL events and
// no window. The loops in the screens' own files sample the mouse, feed the
// events through these records and act on what they answer.
#pragma once

#include <SDL/SDL.h>

#include <string>
#include <vector>

#include "game/demo_file.h"
#include "game/savegame.h"
#include "game/score.h"
#include "res/language.h"

// --- texts --------------------------------------------------------------------

// Concatenation of 16-bit texts and 8-bit (ASCII) pieces.
WideText JoinWide(std::initializer_list<WideText> parts);
// "%2d" and the like, as a 16-bit text.
WideText WideNumber(const char* format, int value);

// The text of a difficulty (0, 1, 2); an empty text for any other value.
const WideText& DifficultyText(int difficulty);
// A line of the load and save screens: the Empty text, or
// "%s %2d - %s %2d : %s" from the Level text, area + 1, the Area text,
// level + 1 and the difficulty text.
WideText SlotLineText(const SaveSlotInfo& slot);

// --- load and save screens ----------------------------------------------------

constexpr int SlotRowCount = 11;  // ten slots, then Back
constexpr int SlotBackRow = 10;

// The row under the pointer: (y - 0.2 H) / 32 truncated toward zero when it
// lies from 0 to 10, otherwise -1.
int SlotRowAt(int pointerY, int screenHeight);

enum class SlotAction { None, Leave, Load, Save };

struct SlotScreenInput {
    bool saving = false;    // the save screen; the load screen otherwise
    int current = 0;        // 0..10
    int underPointer = -1;  // the row under the pointer this frame, or -1

    // Once a frame, before the events: a row under the pointer becomes current.
    void Pointer(int pointerY, int screenHeight);
    // Load: the slot to try is `current` (an empty slot is the screen's
    // business: it stays). Save: the slot to write is `current`.
    SlotAction Event(const SDL_Event& e);
};

// Loads the slot of a load-screen row into the game and starts it: false,
// with nothing changed, for a row that is not a listed slot, an empty slot,
// or a file that no longer reads as a saved game (the saved-game code
// prints why); the screen then stays. beforeStart runs between the
// read and the start (the menu's car is freed there).
bool LoadSlotFromScreen(int row, void (*beforeStart)());

// --- high-score screen --------------------------------------------------------

// The button under the pointer (0 Previous, 1 Back, 2 Next) or -1, with m the
// menu font's point size: the pointer must be below H - 2 m and
// x / (W / 3) gives the button.
int HighScoreButtonAt(int pointerX, int pointerY, int screenWidth, int screenHeight, int menuFontSize);

enum class HighScoreAction { None, Leave, PreviousPage, NextPage, ResetPage };

struct HighScoreInput {
    int page = 0;          // the area shown
    int underPointer = -1; // button under the pointer

    void Pointer(int pointerX, int pointerY, int screenWidth, int screenHeight, int menuFontSize);
    // Page changes are applied to `page` here; ResetPage asks the screen to
    // reset the shown area and write the score file.
    HighScoreAction Event(const SDL_Event& e);
};

// The four 8-bit texts of entry i of an area: "% 2d" area + 1, "% 2d" i + 1,
// "% 5d" moves and the name.
struct ScoreRowTexts {
    std::string area, entry, moves, name;
};
ScoreRowTexts ScoreRowFor(int area, int entry, int bestMoves, const char* name);
// F1 on the high-score screen: the shown area back to its defaults and the
// score file written; the other area is not touched.
bool ResetHighScorePage(int page);

// --- name entry ---------------------------------------------------------------

constexpr int NameMaxChars = 20;

// The Ok row is under the pointer while e - 16 < y < e + 16, e = H / 2 + 48.
bool NameOkAt(int pointerY, int screenHeight);

struct NameEntryInput {
    std::string name;        // at most 20 characters
    bool okUnderPointer = false;
    bool pressedOnOk = false;
    bool done = false;
    // The key presses of the frame: only the last one counts.
    bool havePress = false;
    SDLKey lastPressKey = SDLK_UNKNOWN;
    uint16_t lastPressUnicode = 0;

    void Pointer(int pointerY, int screenHeight);
    // Key presses are only noted; releases and clicks may end the screen.
    void Event(const SDL_Event& e);
    // After the frame's events: applies the last key press. True when the
    // name changed (its text is then rendered anew).
    bool EndFrame();
};

// --- in-game messages ---------------------------------------------------------

// The keys that drive the car (arrows, keypad 2 4 6 8): their release never
// ends a message, so a held move key does not dismiss it.
bool IsMoveKey(SDLKey key);
// Whether an event ends a message: the release of any other key, or, when
// the message takes the mouse, the release of a mouse button.
bool EndsMessage(const SDL_Event& e, bool mouseEnds);

enum class DemoAnswer { None, Yes, No };
// The save-demo question: N answers no, O or Y yes, Return, keypad Enter and
// a mouse button the side of the pointer (left half, x <= W / 2, is yes).
DemoAnswer SaveDemoAnswer(const SDL_Event& e, int pointerX, int screenWidth);

// The head-up display: four icons in a row of seven columns c = W / 7 wide,
// the numbers beside them, the labels over them.
struct HudGlyphPlace {
    char glyph;
    int x, y;
};
struct HudLayout {
    int iconCount = 0;  // 3, or 4 with a bomb carried
    HudGlyphPlace icons[4];
    int areaX = 0, levelX = 0, movesX = 0;  // left edges of the numbers
    int numbersTop = 8, numbersBandHeight = 48;
    int labelCount = 0;       // the labels follow the icons
    int labelX[4] = {};       // left of each 48 x 48 label box
    int labelY = 16;
};
HudLayout ComputeHudLayout(int screenWidth, int numberFontSize, bool bombCarried);

// --- code entry ---------------------------------------------------------------

struct CodeEntryInput {
    char code[5] = {'A', 'A', 'A', 'A', 'A'};
    int cursor = 0;
    bool done = false;
    bool confirmed = false;  // Return (the code is looked up); false: Escape

    // True when a letter changed (the letters are rendered anew).
    bool Event(const SDL_Event& e);
};
// The screen's result once it is done: the level whose code was typed, or
// false (Escape, or a code that matches no level).
bool CodeEntryResult(const CodeEntryInput& input, int& area, int& level);

// --- demo list ----------------------------------------------------------------

constexpr int DemoButtonRow = 10;

struct DemoListInput {
    bool available[AreaCount][LevelsPerArea] = {};
    int page = 0;
    int current = 0;  // 0..9 the demo rows, 10 the button row
    int button = 1;   // Previous, Back, Next
    bool done = false;
    bool chosen = false;  // with page as the area and current as the level

    void Pointer(int pointerX, int pointerY, int screenWidth, int screenHeight);
    // True when the page changed (its texts are rendered anew).
    bool Event(const SDL_Event& e);
};

// The availability of every demo file (can it be opened for reading).
void FindDemoFiles(bool available[AreaCount][LevelsPerArea]);

// --- credits ------------------------------------------------------------------

constexpr int MaxCreditLines = 200;

enum class CreditKind { Empty, Heading, Normal };
struct CreditLine {
    CreditKind kind = CreditKind::Empty;
    WideText text;  // without the heading's '*'
};
CreditLine ClassifyCreditLine(const WideText& raw);

// The scroll of the credits: starts at H + 16, falls by step x 0.45 a frame
// and starts again once it is no longer above -32 x the number of lines.
float StepCreditScroll(float scroll, float step, int lineCount, int screenHeight);

// One line of the credits as drawn this frame.
struct CreditDraw {
    int line;
    int y;
    float alpha;
};
// The lines drawn at this scroll position, with the point sizes of the
// heading and normal fonts: a text line is drawn while it overlaps the
// screen, fading over the top and bottom 64 pixels; an empty line is a gap
// of 32 pixels.
std::vector<CreditDraw> LayOutCredits(const std::vector<CreditLine>& lines, float scroll, int screenHeight,
                                      int headingSize, int normalSize);
