/*
 * Runs three full-screen dialogs over the menu backdrop: entering a level code, choosing a
 * solution, and the scrolling credits. The first two keep their state in an input object that
 * handles the events, while the view renders its texts and draws from that state; the public
 * function reads the result from it after Run. Texts are rendered into font pages and uploaded
 * before they are drawn by id.
 */
#include "ui/menu_screens.h"

#include <cstdio>
#include <vector>

#include "game/state/app_state.h"
#include "gfx/gl2d.h"
#include "res/language.h"
#include "res/options.h"
#include "res/resource.h"
#include "ui/menu_widgets.h"
#include "ui/screen_common.h"
#include "ui/screen_input.h"

namespace {

const float SmallShadow[3] = {0, 0, 0.1f};

// Takes the size the font was really opened with, and the one from its specification when there is
// none.
int MenuFontSize() { return g_MenuFont.pointSize > 0 ? g_MenuFont.pointSize : g_FontMenuBig.size; }

// --- code entry ---------------------------------------------------------------

class CodeEntryView : public MenuBackdropScreen {
public:
    CodeEntryView() {
        drawPointer = false;  // the mouse is neither read nor drawn here
        OpenSpecFont(big_, g_FontMenuBig, 0, 0, 0);
        OpenSpecFont(small_, g_FontMenuSmall, SmallShadow[0], SmallShadow[1], SmallShadow[2]);
        prompt_ = small_.RenderText(TextMessageCode.Units());
        small_.UploadPages();
        RenderLetters();
    }
    CodeEntryInput input;

private:
    void RenderLetters() {
        // All five letters are rendered again after a change, so the old texts are cleared first
        // and don't accumulate while the player types.
        big_.ClearTexts();
        for (int i = 0; i < 5; ++i) {
            const char letter[2] = {input.code[i], 0};
            letters_[i] = big_.RenderTextUtf8(letter);
        }
        big_.UploadPages();
    }
    void Draw2D() override {
        const int W = Screen2DWidth, H = Screen2DHeight, f = MenuFontSize(), c = input.cursor;
        small_.DrawText(prompt_, 0, 0, W, H - 64, true, true);
        // The mark is two letters wide and moves by one letter per cursor step. With W = 640, H =
        // 480 and f = 32, cursor 0 gives 224 to 288 across and 224 to 288 down.
        DrawSelection((W - 5 * f) / 2 + c * f - f / 2, H / 2 - f / 2, (W - 4 * f) / 2 + (c + 1) * f, (H + f) / 2 + f);
        for (int i = 0; i < 5; ++i) big_.DrawText(letters_[i], (W - 5 * f) / 2 + i * f, H / 2, 24, 24, true, true);
    }
    void HandleEvent(const SDL_Event& e) override {
        // Letters are rendered anew just when Event reports a change; a moved cursor needs no
        // rendering, as Draw2D reads it from the input.
        if (input.Event(e)) RenderLetters();
        if (input.done) Finish();
    }
    GLFontTTF big_, small_;
    int prompt_ = -1;
    int letters_[5] = {-1, -1, -1, -1, -1};
};

// --- demo list ----------------------------------------------------------------

class DemoListView : public MenuBackdropScreen {
public:
    DemoListView() {
        // Must come before RenderPage, which decides by this table which rows get a text.
        FindDemoFiles(input.available);
        OpenSpecFont(big_, g_FontGameBig, 0, 0, 0);
        OpenSpecFont(small_, g_FontGameSmall, SmallShadow[0], SmallShadow[1], SmallShadow[2]);
        title_ = big_.RenderText(TextSolution.Units());
        buttons_[0] = big_.RenderText(TextPrevious.Units());
        buttons_[1] = big_.RenderText(TextBack.Units());
        buttons_[2] = big_.RenderText(TextNext.Units());
        big_.UploadPages();
        RenderPage();
    }
    DemoListInput input;

private:
    void RenderPage() {
        small_.ClearTexts();
        pageLine_ = small_.RenderText(JoinWide({TextLevel, WideNumber(" %2d", input.page + 1)}).Units());
        for (int j = 0; j < LevelsPerArea; ++j) {
            // A row without a demo gets the empty text, so the rows below keep their places and
            // row j still stands for index j.
            const WideText row =
                input.available[input.page][j] ? JoinWide({TextArea, WideNumber(" %2d", j + 1)}) : TextEmpty;
            rows_[j] = small_.RenderText(row.Units());
        }
        small_.UploadPages();
    }
    void Update(float step) override {
        MenuBackdropScreen::Update(step);
        // Done after the base class has updated, so the highlight follows the mouse without
        // waiting for an event.
        input.Pointer(g_App.MouseState.x, g_App.MouseState.y, Screen2DWidth, Screen2DHeight);
    }
    void Draw2D() override {
        const int W = Screen2DWidth, H = Screen2DHeight;
        const int s = PointSizeOf(small_, g_FontGameSmall), b = PointSizeOf(big_, g_FontGameBig);
        big_.DrawText(title_, 0, 2 * s, W, 0, true, false);
        small_.DrawText(pageLine_, 0, 2 * s + b, W, 0, true, false);
        for (int j = 0; j < LevelsPerArea; ++j) {
            // Rows are two font heights apart: with s = 16 and b = 32 the first is at 128 and the
            // second at 160.
            const int y = 6 * s + b + 2 * s * j;
            if (input.current == j) DrawSelection((W - 240) / 2, y - 10, (W + 240) / 2, y + 26);
            small_.DrawText(rows_[j], 0, y, W, 0, true, false);
        }
        if (input.current == DemoButtonRow) {
            // The button row is split into thirds: at W = 640, button 1 is marked from 213 to 426.
            const int k = input.button;
            DrawSelection(k * W / 3, H - 48, (k + 1) * W / 3, H);
        }
        const int by = int(H - 1.5 * b), bw = int(0.33 * W);
        big_.DrawText(buttons_[0], 0, by, bw, 32, true, false);
        big_.DrawText(buttons_[1], int(0.33 * W), by, bw, 32, true, false);
        big_.DrawText(buttons_[2], int(0.66 * W), by, bw, 32, true, false);
    }
    void HandleEvent(const SDL_Event& e) override {
        if (input.Event(e)) RenderPage();
        if (input.done) Finish();
    }
    GLFontTTF big_, small_;
    int title_ = -1, pageLine_ = -1;
    int buttons_[3] = {-1, -1, -1};
    int rows_[LevelsPerArea] = {};
};

// --- credits ------------------------------------------------------------------

class CreditsView : public MenuBackdropScreen {
public:
    CreditsView() {
        phaseRate = 0.02f;
        OpenSpecFont(big_, g_FontCreditBig, 0, 0, 0);
        OpenSpecFont(small_, g_FontCreditSmall, 0, 0, 0);
        char path[ArchivePathSize];
        char resolved[ArchivePathSize];
        // The language picks the file: "en" would give data/credit_en.txt inside data.pak.
        std::snprintf(path, sizeof path, "zip:data.pak,data/credit_%s.txt", g_Options.Lang.c_str());
        ResolveResourcePath(path, resolved);
        Utf16TextFile file;
        // Without the file the list stays empty and the screen still opens, showing no lines.
        if (!file.Open(resolved)) {
            std::fprintf(stderr, "Credit file not found !!!\n");
        } else {
            WideText raw;
            // Lines past the 200th are not shown.
            while (int(lines_.size()) < MaxCreditLines && file.ReadLine(raw)) {
                lines_.push_back(ClassifyCreditLine(raw));
                CreditLine& l = lines_.back();
                // Every line gets an entry here, -1 for an empty one, so ids_ and lines_ share
                // their index; Draw2D looks up both with d.line.
                ids_.push_back(l.kind == CreditKind::Empty ? -1
                               : l.kind == CreditKind::Heading ? big_.RenderText(l.text.Units())
                                                                : small_.RenderText(l.text.Units()));
            }
            file.Close();
        }
        big_.UploadPages();
        small_.UploadPages();
        // The scroll starts 16 pixels past the screen height, at 496 for a height of 480, so the
        // text comes in from outside.
        scroll_ = float(Screen2DHeight + 16);
    }

private:
    void Update(float step) override {
        MenuBackdropScreen::Update(step);
        scroll_ = StepCreditScroll(scroll_, step, int(lines_.size()), Screen2DHeight);
    }
    void Draw2D() override {
        const int W = Screen2DWidth, H = Screen2DHeight;
        const int hb = PointSizeOf(big_, g_FontCreditBig), hs = PointSizeOf(small_, g_FontCreditSmall);
        for (const CreditDraw& d : LayOutCredits(lines_, scroll_, H, hb, hs)) {
            const bool heading = lines_[d.line].kind == CreditKind::Heading;
            GLFontTTF& f = heading ? big_ : small_;
            // Lines of one kind share a font, so the alpha is set again for each line just before
            // it is drawn.
            f.alpha = d.alpha;
            f.DrawText(ids_[d.line], 0, d.y, W, heading ? hb : hs, true, false);
        }
    }
    void HandleEvent(const SDL_Event& e) override {
        if (e.type == SDL_KEYUP) Finish();
        // A release counts only after a press seen by this screen; otherwise letting go of the
        // click that opened the credits would close them at once.
        if (e.type == SDL_MOUSEBUTTONDOWN) pressed_ = true;
        if (e.type == SDL_MOUSEBUTTONUP && pressed_) Finish();
    }
    GLFontTTF big_, small_;
    std::vector<CreditLine> lines_;
    std::vector<int> ids_;
    float scroll_ = 0;
    bool pressed_ = false;
};

}  // namespace

bool CodeEntryScreen(int* area, int* level) {
    // SDL 1.2 fills in the typed character of a key event only while this is on. It is switched
    // off again on the single way out, after the view is gone.
    SDL_EnableUNICODE(1);
    bool found = false;
    {
        CodeEntryView v;
        v.Run();
        int a = 0, l = 0;
        found = CodeEntryResult(v.input, a, l);
        // The caller's values stay untouched when no level matches the code.
        if (found) {
            if (area) *area = a;
            if (level) *level = l;
        }
    }
    SDL_EnableUNICODE(0);
    return found;
}

bool DemoListScreen(int* area, int* level) {
    DemoListView v;
    v.Run();
    if (!v.input.chosen) return false;
    // Both are counted from 0 and are the same indices that the table of available demos uses;
    // either pointer may be null.
    if (area) *area = v.input.page;
    if (level) *level = v.input.current;
    return true;
}

void CreditsScreen() {
    CreditsView v;
    v.Run();
}
