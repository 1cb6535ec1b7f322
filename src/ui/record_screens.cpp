#include "ui/record_screens.h"

#include <algorithm>
#include <cstring>

#include "game/state/app_state.h"
#include "game/savegame.h"
#include "game/score.h"
#include "gfx/gl2d.h"
#include "res/language.h"
#include "scene/board_scene.h"
#include "scene/menu_scene.h"
#include "ui/hud.h"
#include "ui/menu_widgets.h"
#include "ui/screen_common.h"
#include "ui/screen_input.h"

namespace {

const float SlotShadow[3] = {0, 0, 0.1f};

// --- load and save ------------------------------------------------------------

class SlotScreen : public MenuBackdropScreen {
public:
    explicit SlotScreen(bool saving) {
        input_.saving = saving;
        ListSaveSlots();
        OpenSpecFont(big_, g_FontMenuBig, 0, 0, 0);
        OpenSpecFont(small_, g_FontMenuSmall, SlotShadow[0], SlotShadow[1], SlotShadow[2]);
        title_ = big_.RenderText((saving ? TextSaveGame : TextLoadGame).Units());
        back_ = big_.RenderText(TextBack.Units());
        for (int i = 0; i < SaveSlotCount; ++i) rows_[i] = small_.RenderText(SlotLineText(g_SaveSlots[i]).Units());
        big_.UploadPages();
        small_.UploadPages();
    }
    bool loaded = false;

private:
    void Update(float step) override {
        MenuBackdropScreen::Update(step);
        input_.Pointer(g_App.MouseState.y, Screen2DHeight);
    }

    void Draw2D() override {
        const int W = Screen2DWidth, H = Screen2DHeight;
        const int top = int(0.2 * H);
        big_.DrawText(title_, 0, 0, W, 64, true, true);
        for (int i = 0; i < SaveSlotCount; ++i) {
            const int y = int(0.2 * H + 32 * i);
            if (input_.current == i) DrawSelection((W - 480) / 2, y - 10, (W + 480) / 2, y + 36);
            small_.DrawText(rows_[i], 0, y, W, 24, true, true);
        }
        if (input_.current == SlotBackRow) DrawSelection((W - 160) / 2, top + 310, (W + 160) / 2, top + 356);
        big_.DrawText(back_, 0, int(0.2 * H + 316), W, 24, true, true);
    }

    void HandleEvent(const SDL_Event& e) override {
        switch (input_.Event(e)) {
        case SlotAction::Leave: Finish(); break;
        case SlotAction::Load:
            // An empty or unreadable slot does nothing: the screen stays.
            if (LoadSlotFromScreen(input_.current, FreeMenuCar)) {
                loaded = true;
                Finish();
            }
            break;
        case SlotAction::Save:
            // A failed write keeps the old file (and says so on stderr).
            WriteSavedGame(input_.current);
            Finish();
            break;
        case SlotAction::None: break;
        }
    }

    SlotScreenInput input_;
    GLFontTTF big_, small_;
    int title_ = -1, back_ = -1;
    int rows_[SaveSlotCount] = {};
};

// --- best scores --------------------------------------------------------------

class HighScoreView : public MenuBackdropScreen {
public:
    HighScoreView() { BuildPage(); }

private:
    struct Row {
        int area = -1, entry = -1, moves = -1, name = -1;
    };

    // The fonts are opened anew and every text rendered again at each page
    // change.
    void BuildPage() {
        OpenSpecFont(big_, g_FontMenuBig, 0, 0, 0);
        OpenSpecFont(small_, g_FontMenuSmall, 0, 0, 0);
        title_ = big_.RenderText(TextHighScores.Units());
        previous_ = big_.RenderText(TextPrevious.Units());
        back_ = big_.RenderText(TextBack.Units());
        next_ = big_.RenderText(TextNext.Units());
        headings_[0] = small_.RenderText(TextLevel.Units());
        headings_[1] = small_.RenderText(TextArea.Units());
        headings_[2] = small_.RenderText(TextName.Units());
        headings_[3] = small_.RenderText(TextMoves.Units());
        const int page = input_.page;
        for (int i = 0; i < LevelsPerArea; ++i) {
            const ScoreEntry* e = g_ScoreTable ? &g_ScoreTable->entries[page][i] : nullptr;
            const ScoreRowTexts t = ScoreRowFor(page, i, e ? e->bestMoves : DefaultBestMoves,
                                                e ? e->name : DefaultScoreName);
            rows_[i].area = small_.RenderTextUtf8(t.area.c_str());
            rows_[i].entry = small_.RenderTextUtf8(t.entry.c_str());
            rows_[i].moves = small_.RenderTextUtf8(t.moves.c_str());
            rows_[i].name = small_.RenderTextUtf8(t.name.c_str());
        }
        big_.UploadPages();
        small_.UploadPages();
    }

    void Update(float step) override {
        MenuBackdropScreen::Update(step);
        input_.Pointer(g_App.MouseState.x, g_App.MouseState.y, Screen2DWidth, Screen2DHeight, MenuFontSize());
    }

    static int MenuFontSize() { return g_MenuFont.pointSize > 0 ? g_MenuFont.pointSize : g_FontMenuBig.size; }

    void Draw2D() override {
        const int W = Screen2DWidth, H = Screen2DHeight, q = W / 4;
        big_.DrawText(title_, 0, 0, W, 32, true, true);
        for (int k = 0; k < 4; ++k) small_.DrawText(headings_[k], k * q, 64, q, 24, true, false);
        const int s = small_.pointSize > 0 ? small_.pointSize : g_FontMenuSmall.size;
        const int rowTop = (H - 20 * s) / 2 + 2 * s;
        for (int i = 0; i < LevelsPerArea; ++i) {
            const int y = rowTop + 32 * i;
            small_.DrawText(rows_[i].name, 2 * q, y, q, 24, true, false);
        }
        // The numbers in the number colours of the score table.
        float keepTop[3], keepBottom[3];
        std::memcpy(keepTop, small_.top, sizeof keepTop);
        std::memcpy(keepBottom, small_.bottom, sizeof keepBottom);
        small_.SetTopColor(g_FontGameSmallNumber.colorTop[0], g_FontGameSmallNumber.colorTop[1],
                           g_FontGameSmallNumber.colorTop[2]);
        small_.SetBottomColor(g_FontGameSmallNumber.colorBottom[0], g_FontGameSmallNumber.colorBottom[1],
                              g_FontGameSmallNumber.colorBottom[2]);
        for (int i = 0; i < LevelsPerArea; ++i) {
            const int y = rowTop + 32 * i;
            small_.DrawText(rows_[i].area, 0, y, q, 24, true, false);
            small_.DrawText(rows_[i].entry, q, y, q, 24, true, false);
            small_.DrawText(rows_[i].moves, 3 * q, y, q, 24, true, false);
        }
        small_.SetTopColor(keepTop[0], keepTop[1], keepTop[2]);
        small_.SetBottomColor(keepBottom[0], keepBottom[1], keepBottom[2]);

        const int m = MenuFontSize();
        const int y0 = int(H - 1.5 * m);
        if (input_.underPointer >= 0) {
            const int k = input_.underPointer;
            DrawSelection(k * W / 3, int(y0 - 0.5 * m), (k + 1) * W / 3, int(y0 + 1.5 * m));
        }
        const int b = big_.pointSize > 0 ? big_.pointSize : g_FontMenuBig.size;
        const int by = int(H - 1.5 * b), bw = int(0.33 * W);
        big_.DrawText(previous_, 0, by, bw, 32, true, false);
        big_.DrawText(back_, int(0.33 * W), by, bw, 32, true, false);
        big_.DrawText(next_, int(0.66 * W), by, bw, 32, true, false);
    }

    void HandleEvent(const SDL_Event& e) override {
        switch (input_.Event(e)) {
        case HighScoreAction::Leave: Finish(); break;
        case HighScoreAction::PreviousPage:
        case HighScoreAction::NextPage: BuildPage(); break;
        case HighScoreAction::ResetPage:
            ResetHighScorePage(input_.page);
            BuildPage();
            break;
        case HighScoreAction::None: break;
        }
    }

    HighScoreInput input_;
    GLFontTTF big_, small_;
    int title_ = -1, previous_ = -1, back_ = -1, next_ = -1;
    int headings_[4] = {-1, -1, -1, -1};
    Row rows_[LevelsPerArea];
};

// --- name entry ---------------------------------------------------------------

class NameEntryView : public ModalScreen {
public:
    NameEntryView(int area, int level) : area_(area), level_(level) {
        input_.name.assign(RememberedName, strnlen(RememberedName, NameMaxChars));
        SetScoreName(area_, level_, input_.name.c_str());
        OpenSpecFont(big_, g_FontMenuBig, 0, 0, 0);
        OpenSpecFont(small_, g_FontMenuSmall, SlotShadow[0], SlotShadow[1], SlotShadow[2]);
        title_ = big_.RenderText(TextHighScores1.Units());
        big_.UploadPages();
        RenderSmall();
    }
    const std::string& Name() const { return input_.name; }

private:
    void RenderSmall() {
        small_.ClearTexts();
        prompt_ = small_.RenderText(TextHighScores2.Units());
        const std::string line = input_.name + "_";
        name_ = small_.RenderTextUtf8(line.c_str());
        ok_ = small_.RenderText(TextOk.Units());
        small_.UploadPages();
    }

    void Update(float) override {
        // The key presses of the frame before, read after its picture: only
        // the last one counts.
        if (input_.EndFrame()) RenderSmall();
        input_.Pointer(g_App.MouseState.y, Screen2DHeight);
    }

    void Draw() override {
        const int W = Screen2DWidth, H = Screen2DHeight;
        DrawBoardScene();
        Begin2D();
        DrawHud();
        const int e = H / 2 + 48;
        if (input_.okUnderPointer) DrawSelection(W / 2 - 32, e - 16, W / 2 + 32, e + 24);
        big_.DrawText(title_, 0, 0, W, H - 72, true, true);
        small_.DrawText(prompt_, 0, 0, W, H - 16, true, true);
        small_.DrawText(name_, 0, 16, W, H, true, true);
        small_.DrawText(ok_, 0, 48, W, H, true, true);
        End2D();
        DrawPointer(g_App.MouseState.x, g_App.MouseState.y, 16);
    }

    void HandleEvent(const SDL_Event& e) override {
        input_.Event(e);
        if (input_.done) Finish();
    }

    int area_, level_;
    NameEntryInput input_;
    GLFontTTF big_, small_;
    int title_ = -1, prompt_ = -1, name_ = -1, ok_ = -1;
};

}  // namespace

bool LoadScreen() {
    SlotScreen s(false);
    s.Run();
    return s.loaded;
}

void SaveScreen() {
    SlotScreen s(true);
    s.Run();
}

void HighScoreScreen() {
    HighScoreView s;
    s.Run();
}

void NameEntryScreen(int area, int level) {
    SDL_EnableUNICODE(1);
    {
        NameEntryView s(area, level);
        s.Run();
        SetScoreName(area, level, s.Name().c_str());
        std::memset(RememberedName, 0, sizeof RememberedName);
        std::memcpy(RememberedName, s.Name().data(), std::min<size_t>(s.Name().size(), NameMaxChars));
    }
    SDL_EnableUNICODE(0);
}
