/*
 * Turns pointer positions, SDL events and plain data into the answers, texts and positions that
 * the screens act on. Where an input record has a Pointer method, it notes what lies under the
 * mouse and Event then relies on that note, so Pointer has to run before the frame's events.
 * Commands are taken on key release, while typed characters come from the key press, and the name
 * entry applies its press only in EndFrame. Loading a slot, resetting scores and looking for demos
 * also reach the game state or the disk.
 */
#include "ui/screen_input.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "res/resource.h"

namespace {

bool IsKeyUp(const SDL_Event& e, std::initializer_list<SDLKey> keys) {
    // SDL_Event is a union: the key member may be read only once the type is known to be a key
    // event.
    if (e.type != SDL_KEYUP) return false;
    for (SDLKey k : keys)
        if (e.key.keysym.sym == k) return true;
    return false;
}

// Screen positions are truncated toward zero, as in every computed layout.
int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

WideText JoinWide(std::initializer_list<WideText> parts) {
    std::vector<uint16_t> units;
    for (const WideText& p : parts) units.insert(units.end(), p.Units(), p.Units() + p.Length());
    return WideText(units.data(), units.size());
}

// The format must take exactly one int. Output beyond 31 characters is cut off by snprintf.
WideText WideNumber(const char* format, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return WideText::FromLatin1(buf);
}

const WideText& DifficultyText(int difficulty) {
    // Static because the function returns a reference, which has to outlive the call.
    static const WideText none;
    switch (difficulty) {
    case 0: return TextEasy;
    case 1: return TextNormal;
    case 2: return TextHard;
    default: return none;
    }
}

WideText SlotLineText(const SaveSlotInfo& slot) {
    // A negative slot number marks an empty slot; its other fields are not read.
    if (slot.slot < 0) return TextEmpty;
    // The Level text goes with the area number and the Area text with the
    // level number: that is the line the game has always shown.
    return JoinWide({TextLevel, WideNumber(" %2d - ", slot.area + 1), TextArea,
                     WideNumber(" %2d : ", slot.level + 1), DifficultyText(slot.difficulty)});
}

// --- load and save ------------------------------------------------------------

int SlotRowAt(int pointerY, int screenHeight) {
    // With a height of 600 the list starts at y = 120, and y = 440 gives (440 - 120) / 32 = row
    // 10. Truncation toward zero widens row 0 upwards: y = 100 gives -0.625, which becomes 0, so
    // row 0 is hit from y = 89 on.
    const int row = Trunc((pointerY - 0.2 * screenHeight) / 32.0);
    return (row >= 0 && row <= SlotBackRow) ? row : -1;
}

// Away from the rows current keeps its value, so a choice made with the keys stays, while
// underPointer drops to -1 for the click test in Event.
void SlotScreenInput::Pointer(int pointerY, int screenHeight) {
    underPointer = SlotRowAt(pointerY, screenHeight);
    if (underPointer >= 0) current = underPointer;
}

SlotAction SlotScreenInput::Event(const SDL_Event& e) {
    if (IsKeyUp(e, {SDLK_ESCAPE})) return SlotAction::Leave;
    if (IsKeyUp(e, {SDLK_DOWN, SDLK_KP2})) {
        // The cursor runs in a ring through the Back row: down from 10 goes to 0, and up from 0
        // goes to 10.
        current = current >= SlotBackRow ? 0 : current + 1;
        return SlotAction::None;
    }
    if (IsKeyUp(e, {SDLK_UP, SDLK_KP8})) {
        current = current <= 0 ? SlotBackRow : current - 1;
        return SlotAction::None;
    }
    const bool enter = IsKeyUp(e, {SDLK_RETURN, SDLK_KP_ENTER});
    const bool click = e.type == SDL_MOUSEBUTTONUP;
    if (!enter && !click) return SlotAction::None;
    if (saving) {
        // With the mouse the slot is the last row that was under the
        // pointer, wherever the pointer is now.
        return current < SlotBackRow ? SlotAction::Save : SlotAction::Leave;
    }
    // Loading by click needs the pointer to be on a row at this moment; Enter skips this test and
    // takes current wherever the pointer is.
    if (click) {
        if (underPointer == SlotBackRow) return SlotAction::Leave;
        if (underPointer < 0) return SlotAction::None;
    }
    return current == SlotBackRow ? SlotAction::Leave : SlotAction::Load;
}

bool LoadSlotFromScreen(int row, void (*beforeStart)()) {
    // The range is tested first so that g_SaveSlots is not indexed with a bad row.
    if (row < 0 || row >= SaveSlotCount || g_SaveSlots[row].slot < 0) return false;
    // Read first: a slot damaged since it was listed is refused before
    // anything of the menu is taken down.
    if (!ReadSavedGame(row)) return false;
    // The callback is optional. It runs only after a successful read, so a refused slot leaves the
    // caller's resources alone.
    if (beforeStart) beforeStart();
    StartLoadedGame();
    return true;
}

// --- high scores --------------------------------------------------------------

int HighScoreButtonAt(int pointerX, int pointerY, int screenWidth, int screenHeight, int menuFontSize) {
    // With a height of 600 and a font size of 32, y0 is 552 and the pointer must be below 536.
    const double y0 = screenHeight - 1.5 * menuFontSize;
    if (!(pointerY > y0 - 0.5 * menuFontSize)) return -1;
    const int third = screenWidth / 3;
    // A width under 3 would divide by zero below, and a small negative x would truncate to button
    // 0.
    if (third <= 0 || pointerX < 0) return -1;
    const int k = pointerX / third;
    // The integer third can leave pixels over at the right edge: at width 800 it is 266, so x =
    // 798 gives 3 and hits no button.
    return k <= 2 ? k : -1;
}

void HighScoreInput::Pointer(int pointerX, int pointerY, int screenWidth, int screenHeight, int menuFontSize) {
    underPointer = HighScoreButtonAt(pointerX, pointerY, screenWidth, screenHeight, menuFontSize);
}

HighScoreAction HighScoreInput::Event(const SDL_Event& e) {
    if (e.type == SDL_KEYUP) {
        switch (e.key.keysym.sym) {
        case SDLK_LEFT:
        case SDLK_KP4:
            // Page 0 is handled apart because (0 - 1) % AreaCount would be negative in C++.
            page = page == 0 ? AreaCount - 1 : page - 1;
            return HighScoreAction::PreviousPage;
        case SDLK_RIGHT:
        case SDLK_KP6:
            page = (page + 1) % AreaCount;
            return HighScoreAction::NextPage;
        // These keys are listed only to keep them from the default case, where the release of any
        // other key leaves the screen.
        case SDLK_UP:
        case SDLK_DOWN:
        case SDLK_KP2:
        case SDLK_KP8: return HighScoreAction::None;
        case SDLK_F1: return HighScoreAction::ResetPage;
        default: return HighScoreAction::Leave;
        }
    }
    if (e.type == SDL_MOUSEBUTTONUP) {
        switch (underPointer) {
        case 0:
            page = page == 0 ? AreaCount - 1 : page - 1;
            return HighScoreAction::PreviousPage;
        case 1: return HighScoreAction::Leave;
        case 2:
            page = (page + 1) % AreaCount;
            return HighScoreAction::NextPage;
        default: return HighScoreAction::None;
        }
    }
    return HighScoreAction::None;
}

ScoreRowTexts ScoreRowFor(int area, int entry, int bestMoves, const char* name) {
    char buf[32];
    ScoreRowTexts r;
    // The space flag reserves a place for the sign, so 1 becomes " 1" but 10 becomes " 10", three
    // characters wide. Likewise 123 moves give "  123".
    std::snprintf(buf, sizeof buf, "% 2d", area + 1);
    r.area = buf;
    // Levels are counted from 1 wherever the player sees them (the HUD,
    // the save slots, the demo list, the level start): the table does too.
    std::snprintf(buf, sizeof buf, "% 2d", entry + 1);
    r.entry = buf;
    std::snprintf(buf, sizeof buf, "% 5d", bestMoves);
    r.moves = buf;
    // The length is bounded, so a name that fills its field without a terminator is not read past
    // ScoreNameBytes - 1. A null name gives an empty text.
    r.name = name ? std::string(name, strnlen(name, ScoreNameBytes - 1)) : std::string();
    return r;
}

bool ResetHighScorePage(int page) {
    // The reset has to come before the write so that the file receives the defaults. The result
    // reports the write alone; the scores in memory are reset either way.
    ResetAreaScores(page);
    return WriteScoreFile();
}

// --- name entry ---------------------------------------------------------------

bool NameOkAt(int pointerY, int screenHeight) {
    // Both limits are exclusive: with a height of 600, e is 348 and y from 333 to 363 hits the
    // row.
    const int e = screenHeight / 2 + 48;
    return e - 16 < pointerY && pointerY < e + 16;
}

void NameEntryInput::Pointer(int pointerY, int screenHeight) { okUnderPointer = NameOkAt(pointerY, screenHeight); }

void NameEntryInput::Event(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
        havePress = true;
        lastPressKey = e.key.keysym.sym;
        lastPressUnicode = e.key.keysym.unicode;
        break;
    case SDL_KEYUP:
        // An empty name cannot end the screen, by key or by mouse, and Escape has no case here
        // either.
        if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && !name.empty()) done = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A click counts only when it is both pressed and released on Ok. The release clears the
        // flag wherever it happens, so a press begun on Ok cannot be completed by a later click.
        pressedOnOk = okUnderPointer;
        break;
    case SDL_MOUSEBUTTONUP:
        if (pressedOnOk && okUnderPointer && !name.empty()) done = true;
        pressedOnOk = false;
        break;
    default: break;
    }
}

bool NameEntryInput::EndFrame() {
    if (!havePress) return false;
    havePress = false;
    // Backspace is recognised by its key and handled before the character filter, which would
    // reject it.
    if (lastPressKey == SDLK_BACKSPACE) {
        if (name.empty()) return false;
        name.pop_back();
        return true;
    }
    // SDL fills in this character only while its Unicode translation is enabled; otherwise it is 0
    // and the filter refuses it. Return is refused here too, so it never enters the name.
    const uint16_t c = lastPressUnicode;
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    if (!allowed || name.size() >= NameMaxChars) return false;
    name.push_back(static_cast<char>(c));
    return true;
}

// --- in-game messages ---------------------------------------------------------

bool IsMoveKey(SDLKey key) {
    switch (key) {
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_KP2:
    case SDLK_KP4:
    case SDLK_KP6:
    case SDLK_KP8: return true;
    default: return false;
    }
}

bool EndsMessage(const SDL_Event& e, bool mouseEnds) {
    // A key release is decided here whatever mouseEnds says; that flag only governs the mouse
    // buttons.
    if (e.type == SDL_KEYUP) return !IsMoveKey(e.key.keysym.sym);
    return mouseEnds && e.type == SDL_MOUSEBUTTONUP;
}

DemoAnswer SaveDemoAnswer(const SDL_Event& e, int pointerX, int screenWidth) {
    // Worked out before the event is looked at, because the mouse and Enter share it. At width
    // 800, x = 400 is still yes and 401 is no. Other keys, Escape included, give None.
    const DemoAnswer side = pointerX <= screenWidth / 2 ? DemoAnswer::Yes : DemoAnswer::No;
    if (e.type == SDL_MOUSEBUTTONUP) return side;
    if (e.type != SDL_KEYUP) return DemoAnswer::None;
    switch (e.key.keysym.sym) {
    case SDLK_n: return DemoAnswer::No;
    case SDLK_o:
    case SDLK_y: return DemoAnswer::Yes;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return side;
    default: return DemoAnswer::None;
    }
}

HudLayout ComputeHudLayout(int screenWidth, int numberFontSize, bool bombCarried) {
    HudLayout h;
    // The column width is a whole number of pixels; every position made
    // from it is truncated once, at the end.
    const int c = screenWidth / 7;
    // A double, so that halves survive until the truncation: with c = 115 the third of these
    // icons' neighbours would otherwise drift, as 33.5 + 230 must give 263 from 263.5.
    const double b = 48;
    const int d = Trunc((c - b) / 2);
    const double s = numberFontSize;
    // The icons sit centred in columns 0, 2 and 4. At width 800, c is 114 and they start at 33,
    // 261 and 489.
    h.icons[0] = {'!', d, 8};
    h.icons[1] = {'"', Trunc((c - b) / 2 + 2 * c), 8};
    h.icons[2] = {'#', Trunc((c - b) / 2 + 4 * c), 8};
    h.iconCount = 3;
    // The fourth icon goes to column 6 and uses the last element of icons, so no further one fits.
    if (bombCarried) h.icons[h.iconCount++] = {' ', Trunc((c - b) / 2 + 6 * c), 8};
    // Each number is centred in a band one column wide that begins half a column after its icon's
    // column. The area and level reserve two widths of s, the moves five: at width 800 and size 32
    // they start at 82, 310 and 490.
    h.areaX = Trunc((c - 2 * s) / 2 + c / 2.0);
    h.levelX = Trunc((c - 2 * s) / 2 + 2.5 * c);
    h.movesX = Trunc((c - 5 * s) / 2 + 4.5 * c);
    h.labelCount = h.iconCount;
    for (int i = 0; i < h.iconCount; ++i) h.labelX[i] = h.icons[i].x;
    return h;
}

// --- code entry ---------------------------------------------------------------

bool CodeEntryInput::Event(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) {
        const uint16_t u = e.key.keysym.unicode;
        char letter = 0;
        // Lower case is folded to upper case: 'c' is 99 - 97 + 65 = 67, 'C'.
        if (u >= 'a' && u <= 'z') letter = static_cast<char>(u - 'a' + 'A');
        else if (u >= 'A' && u <= 'Z') letter = static_cast<char>(u);
        if (!letter) return false;
        code[cursor] = letter;
        // The cursor stops on the last letter, so further typing replaces that letter and never
        // writes past code[4].
        if (cursor < 4) ++cursor;
        return true;
    }
    if (e.type != SDL_KEYUP) return false;
    switch (e.key.keysym.sym) {
    // Backspace only steps back like Left: the code always holds five letters, and the next one
    // typed replaces the letter there.
    case SDLK_BACKSPACE:
    case SDLK_LEFT:
    case SDLK_KP4:
        if (cursor > 0) --cursor;
        break;
    case SDLK_RIGHT:
    case SDLK_KP6:
        if (cursor < 4) ++cursor;
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        done = true;
        confirmed = true;
        break;
    case SDLK_ESCAPE:
        done = true;
        confirmed = false;
        break;
    default: break;
    }
    return false;
}

bool CodeEntryResult(const CodeEntryInput& input, int& area, int& level) {
    // area and level are written only on success; after Escape or an unknown code the caller's
    // values are untouched.
    if (!input.confirmed) return false;
    const LevelLookup found = FindLevelByCode(input.code);
    if (!found.found) return false;
    area = found.area;
    level = found.level;
    return true;
}

// --- demo list ----------------------------------------------------------------

void DemoListInput::Pointer(int pointerX, int pointerY, int screenWidth, int screenHeight) {
    // The same 32-pixel rows as in SlotRowAt, but here everything from row 10 down counts as the
    // button row. Above the list nothing changes.
    const int t = Trunc((pointerY - 0.2 * screenHeight) / 32.0);
    if (t < 0) return;
    if (t < DemoButtonRow) {
        current = t;
        return;
    }
    // Decision: the band of row 10 is already the button row, and the
    // pointer there chooses the button as it does below it; otherwise a
    // click there would act on whichever button was current before.
    current = DemoButtonRow;
    const int third = screenWidth / 3;
    // In the pixels left over at the right edge, button keeps its last value.
    if (third > 0 && pointerX >= 0 && pointerX / third <= 2) button = pointerX / third;
}

bool DemoListInput::Event(const SDL_Event& e) {
    auto switchPage = [this] {
        page = (page + 1) % AreaCount;
        return true;
    };
    auto choose = [this] {
        // The row is tested before the lookup because the button row is no demo. A row whose file
        // was not found is ignored and the list stays open.
        if (current < DemoButtonRow && available[page][current]) {
            done = true;
            chosen = true;
        }
    };
    if (e.type == SDL_KEYUP) {
        switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
            done = true;
            chosen = false;
            return false;
        case SDLK_DOWN:
        case SDLK_KP2:
            // The keys move only through rows 0 to 9. From the button row, where only the pointer
            // can lead, down goes to 0 and up to 9.
            current = current >= DemoButtonRow - 1 ? 0 : current + 1;
            return false;
        case SDLK_UP:
        case SDLK_KP8:
            current = current <= 0 || current >= DemoButtonRow ? DemoButtonRow - 1 : current - 1;
            return false;
        case SDLK_LEFT:
        case SDLK_KP4:
        case SDLK_RIGHT:
        case SDLK_KP6: return switchPage();  // two pages: both go to the other
        case SDLK_RETURN:
        case SDLK_KP_ENTER: choose(); return false;
        default: return false;
        }
    }
    if (e.type == SDL_MOUSEBUTTONUP) {
        // A click acts on current and button as Pointer last left them, not on coordinates of its
        // own. Previous and Next both switch, since there are two pages.
        if (current == DemoButtonRow) {
            if (button == 1) {
                done = true;
                chosen = false;
                return false;
            }
            return switchPage();
        }
        choose();
    }
    return false;
}

void FindDemoFiles(bool available[AreaCount][LevelsPerArea]) {
    for (int a = 0; a < AreaCount; ++a)
        for (int l = 0; l < LevelsPerArea; ++l) {
            char native[ArchivePathSize];
            ToNativePath(native, DemoFileName(a, l).c_str());
            // Opening the file is the test itself; the handle is closed at once and nothing is
            // read.
            FILE* f = std::fopen(native, "rb");
            available[a][l] = f != nullptr;
            if (f) std::fclose(f);
        }
}

// --- credits ------------------------------------------------------------------

CreditLine ClassifyCreditLine(const WideText& raw) {
    CreditLine line;
    if (raw.Empty()) return line;
    // "*Music" becomes the heading "Music". A lone "*" is still a heading, with an empty text, and
    // so takes the heading's height rather than the empty line's.
    if (raw[0] == '*') {
        line.kind = CreditKind::Heading;
        line.text = WideText(raw.Units() + 1, raw.Length() - 1);
    } else {
        line.kind = CreditKind::Normal;
        line.text = raw;
    }
    return line;
}

float StepCreditScroll(float scroll, float step, int lineCount, int screenHeight) {
    scroll -= step * 0.45f;
    // Each line counts as 32 pixels here, whatever its font: 20 lines restart once scroll reaches
    // -640, at 616 for a height of 600. The negated test also restarts a NaN.
    if (!(scroll > -32.0f * lineCount)) scroll = float(screenHeight + 16);
    return scroll;
}

std::vector<CreditDraw> LayOutCredits(const std::vector<CreditLine>& lines, float scroll, int screenHeight,
                                      int headingSize, int normalSize) {
    std::vector<CreditDraw> out;
    const int H = screenHeight;
    int y = Trunc(scroll);
    for (size_t i = 0; i < lines.size(); ++i) {
        const CreditLine& l = lines[i];
        if (l.kind == CreditKind::Empty) {
            y += 32;
            continue;
        }
        const int p = l.kind == CreditKind::Heading ? headingSize : normalSize;
        // Lines off the screen are skipped, but y still advances below, so the lines after them
        // keep their places.
        if (y < H && y + p > 0) {
            float alpha = 1.0f;
            // Dividing by 63 gives full alpha at the band's inner edge: y = 63 gives 1 and y = 21
            // gives a third. The top is tested first and wins where both bands apply.
            if (y < 64) alpha = y / 63.0f;  // fading out at the top
            else if (y + p > H - 64) alpha = (H - (y + p)) / 63.0f;  // fading in at the bottom
            // Only the index is stored, so the caller must look the text up in the same list of
            // lines.
            out.push_back({int(i), y, alpha});
        }
        y += p;
    }
    return out;
}
