/*
 * Draws the area, level and move numbers with their icons over the board, and runs the short modal
 * messages of a game. BuildHudTexts renders the texts once into font pages and keeps their ids in
 * g_HudFonts; DrawHud then draws by id, so a change in g_Game shows after the texts are built
 * again. Each message is a ModalScreen on the stack of its public function: the constructor
 * prepares the texts, Run drives Update, Draw and HandleEvent, and Finish ends it.
 * CaptureTransition has to come before LevelStartMessage, which fades the picture out and then
 * releases it.
 */
#include "ui/hud.h"

#include <GL/gl.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>

#include "game/state/app_state.h"
#include "game/demo_file.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "game/level.h"
#include "res/language.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/menu_scene.h"
#include "ui/menu_widgets.h"
#include "ui/modal_loop.h"
#include "ui/screen_common.h"
#include "ui/screen_input.h"

HudFonts g_HudFonts;
GLBitmap2D TransitionImage;
// Counts down from 100 to 0 while the picture fades; at 0 LevelStartView no longer draws it.
float TransitionTime = 0;

namespace {

constexpr int SoundMessage = 8;  // "message.wav"
const float MessageShadow[3] = {0, 0, 0.1f};

void ApplyActiveCamera() { ApplyCamera(ActiveCamera->yaw, ActiveCamera->pitch, ActiveCamera->distance); }

}  // namespace

// --- head-up display ----------------------------------------------------------

void OpenHudFonts() {
    // Closing first makes a second call harmless to the state: the ids go back to -1 and both
    // fonts start from nothing.
    CloseHudFonts();
    HudFonts& h = g_HudFonts;
    OpenSpecFont(h.numbers, g_FontGameSmall, 0, 0, 0);
    h.labels.Open(g_FontGameSmall.path, 14);
    if (h.labels.font) {
        TTF_SetFontStyle(h.labels.font, TTF_STYLE_BOLD);
        h.labels.style = 1;
    }
    h.labels.SetTopColor(1, 0, 0);
    h.labels.SetBottomColor(1, 1, 0);
    h.labels.SetShadowColor(0, 0, 0);
    h.labels.shadowOffset[0] = h.labels.shadowOffset[1] = 1;
    h.labels.alpha = 1;
    // Must be set before BuildHudTexts, which calls this function when the fonts are not open; the
    // other way round the two would call each other without end.
    h.open = true;
    BuildHudTexts();
}

void BuildHudTexts() {
    HudFonts& h = g_HudFonts;
    if (!h.open) {
        OpenHudFonts();  // builds the texts itself
        return;
    }
    const GameState& g = g_Game;
    // The old texts are dropped before the new ones are rendered, so repeated calls don't pile
    // them up; the ids held until now are replaced below.
    h.numbers.ClearTexts();
    h.labels.ClearTexts();
    char buf[32];
    // Area and level count from 0 in the game state and from 1 on the screen. The fixed widths pad
    // with blanks: area 0 gives " 1", and 42 moves give three blanks and "42".
    std::snprintf(buf, sizeof buf, "%2d", g.area + 1);
    h.area = h.numbers.RenderTextUtf8(buf);
    std::snprintf(buf, sizeof buf, "%2d", g.level + 1);
    h.level = h.numbers.RenderTextUtf8(buf);
    std::snprintf(buf, sizeof buf, "%5d", g.moves);
    h.moves = h.numbers.RenderTextUtf8(buf);
    h.iconBomb = h.labels.RenderText(TextIconBomb.Units());
    h.iconStage = h.labels.RenderText(TextIconStage.Units());
    h.iconLevel = h.labels.RenderText(TextIconLevel.Units());
    h.iconMoves = h.labels.RenderText(TextIconMoves.Units());
    // The texts are drawn from the font pages, so the upload follows the last RenderText.
    h.numbers.UploadPages();
    h.labels.UploadPages();
}

void CloseHudFonts() {
    HudFonts& h = g_HudFonts;
    h.numbers.Close();
    h.labels.Close();
    h.area = h.level = h.moves = -1;
    h.iconBomb = h.iconStage = h.iconLevel = h.iconMoves = -1;
    h.open = false;
}

void DrawHud() {
    const HudFonts& h = g_HudFonts;
    // Worked out anew on each draw, so a new screen width or a bomb picked up or dropped shows at
    // once without rendering the texts again.
    const HudLayout l = ComputeHudLayout(Screen2DWidth, PointSizeOf(h.numbers, g_FontGameSmall), g_Game.carriedBomb != 0);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    for (int i = 0; i < l.iconCount; ++i) {
        // DrawString takes a string, so the single glyph gets its own terminator.
        const char glyph[2] = {l.icons[i].glyph, 0};
        g_IconFont.DrawString(float(l.icons[i].x), float(l.icons[i].y), glyph);
    }
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);

    h.numbers.DrawText(h.area, l.areaX, l.numbersTop, 0, l.numbersBandHeight, false, true);
    h.numbers.DrawText(h.level, l.levelX, l.numbersTop, 0, l.numbersBandHeight, false, true);
    h.numbers.DrawText(h.moves, l.movesX, l.numbersTop, 0, l.numbersBandHeight, false, true);

    // The order has to match labelX of the layout. The bomb stands last, so a labelCount of 3
    // leaves out just its label; a count above 4 would read past the array.
    const int labels[4] = {h.iconStage, h.iconLevel, h.iconMoves, h.iconBomb};
    for (int i = 0; i < l.labelCount; ++i) h.labels.DrawText(labels[i], l.labelX[i], l.labelY, 48, 48, true, true);
}

// --- transition picture -------------------------------------------------------

void CaptureTransition() {
    const int w = Screen2DWidth, h = Screen2DHeight;
    // The steps depend on each other and stop at the first that fails: the grabbed screen is
    // scaled to 768 x 512, which then divides into 3 x 2 tiles of 256.
    if (!(TransitionImage.GrabScreen(w, h) && TransitionImage.Resample(768, 512) && TransitionImage.MakeTiles(256, 256)))
        TransitionImage.Release();  // nothing to fade: the start shows the board at once
    TransitionTime = 100;
}

void ReleaseTransition() {
    TransitionImage.Release();
    TransitionTime = 0;
}

namespace {

// --- the message loops --------------------------------------------------------

class PauseView : public ModalScreen {
public:
    // The pause ends by time alone, so the loop is told not to read events.
    explicit PauseView(float units) : units_(units) { readEvents = false; }

private:
    void Update(float step) override {
        elapsed_ += step;
        // Adds up the steps until the wanted length is reached: 30 units at 1.5 per step end after
        // 20 updates.
        if (elapsed_ >= units_) Finish();
    }
    void Draw() override { DrawBoardWithHud(); }
    float units_, elapsed_ = 0;
};

class HelpView : public ModalScreen {
public:
    explicit HelpView(int kind) {
        static const WideText* lines[3][3] = {
            {&TextMessageObjet1, &TextMessageObjet2, &TextMessageObjet3},
            {&TextMessageBlock1, &TextMessageBlock2, &TextMessageBlock3},
            {&TextMessageBombe1, &TextMessageBombe2, &TextMessageBombe3},
        };
        // An unknown kind shows the first set of lines instead of indexing outside the table.
        if (kind < 0 || kind > 2) kind = 0;
        OpenSpecFont(small_, g_FontGameSmall, MessageShadow[0], MessageShadow[1], MessageShadow[2]);
        for (int i = 0; i < 3; ++i) ids_[i] = small_.RenderText(lines[kind][i]->Units());
        small_.UploadPages();
        g_GameHooks.PlaySound(SoundMessage);
    }

private:
    void Draw() override {
        const int W = Screen2DWidth, H = Screen2DHeight;
        // The board is drawn before the 2D mode begins, so the panel, the text and the HUD lie on
        // top of it.
        DrawBoardScene();
        Begin2D();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // A panel of 480 x 80 pixels around the middle: at 640 x 480 it runs from 80 to 560 across
        // and from 208 to 288 down.
        const float x0 = W / 2 - 240, y0 = H / 2 - 32, x1 = W / 2 + 240, y1 = H / 2 + 48;
        glColor4f(0, 0, 0, 0.2f);
        glBegin(GL_QUADS);
        glVertex2f(x0, y0);
        glVertex2f(x1, y0);
        glVertex2f(x1, y1);
        glVertex2f(x0, y1);
        glEnd();
        glColor4f(1, 1, 1, 1);
        glBegin(GL_LINE_LOOP);
        glVertex2f(x0, y0);
        glVertex2f(x1, y0);
        glVertex2f(x1, y1);
        glVertex2f(x0, y1);
        glEnd();
        // Texturing was off for the plain panel and its outline; the text comes from textured
        // pages and needs it again.
        glEnable(GL_TEXTURE_2D);
        const int s = PointSizeOf(small_, g_FontGameSmall);
        small_.DrawText(ids_[0], 0, int(H / 2 - 1.5 * s), W, 0, true, false);
        small_.DrawText(ids_[1], 0, H / 2, W, 0, true, false);
        small_.DrawText(ids_[2], 0, int(H / 2 + 1.5 * s), W, 0, true, false);
        DrawHud();
        End2D();
    }
    void HandleEvent(const SDL_Event& e) override {
        if (EndsMessage(e, false)) Finish();
    }
    GLFontTTF small_;
    int ids_[3] = {-1, -1, -1};
};

class SaveDemoView : public ModalScreen {
public:
    SaveDemoView() {
        OpenSpecFont(small_, g_FontGameSmall, MessageShadow[0], MessageShadow[1], MessageShadow[2]);
        question_ = small_.RenderText(TextMessageSaveDemo.Units());
        yes_ = small_.RenderText(TextYes.Units());
        no_ = small_.RenderText(TextNo.Units());
        small_.UploadPages();
    }
    // Public because SaveDemoQuestion reads it once Run has returned.
    DemoAnswer answer = DemoAnswer::None;

private:
    void Update(float step) override { g_Game.MorphClock += step; }
    void Draw() override {
        const int W = Screen2DWidth, H = Screen2DHeight;
        const int s = PointSizeOf(small_, g_FontGameSmall);
        DrawBoardScene();
        Begin2D();
        DrawHud();
        // The mark follows the half of the screen the mouse is in. With W = 640 and s = 16 its
        // centre is 288 or 352, so it covers 256 to 320, the box of Yes, or 320 to 384, the box of
        // No.
        const int cx = g_App.MouseState.x <= W / 2 ? W / 2 - 2 * s : W / 2 + 2 * s;
        DrawSelection(cx - 2 * s, int(H / 2 - s / 2.0), cx + 2 * s, int(H / 2 + 1.5 * s));
        small_.DrawText(question_, 0, 0, W, H - 64, true, true);
        small_.DrawText(yes_, int(0.4 * W), 0, int(0.1 * W), H, true, true);
        small_.DrawText(no_, int(0.5 * W), 0, int(0.1 * W), H, true, true);
        End2D();
        DrawPointer(g_App.MouseState.x, g_App.MouseState.y, 16);
    }
    void HandleEvent(const SDL_Event& e) override {
        // Uses the same mouse position as the mark in Draw, so the answer can agree with what is
        // highlighted. None keeps the question open.
        answer = SaveDemoAnswer(e, g_App.MouseState.x, Screen2DWidth);
        if (answer != DemoAnswer::None) Finish();
    }
    GLFontTTF small_;
    int question_ = -1, yes_ = -1, no_ = -1;
};

// Remembers the active preset, sets the message's own, and gives the old
// one and its camera back at the end.
class PresetGuard {
public:
    explicit PresetGuard(int preset) : saved_(ActivePreset) { ActivePreset = preset; }
    ~PresetGuard() {
        // The preset goes back before the camera is applied, so the view that returns is the old
        // one.
        ActivePreset = saved_;
        ApplyActiveCamera();
    }

private:
    int saved_;
};

class LevelStartView : public ModalScreen {
public:
    LevelStartView() {
        OpenSpecFont(big_, g_FontGameBig, 0, 0, 0);
        OpenSpecFont(small_, g_FontGameSmall, MessageShadow[0], MessageShadow[1], MessageShadow[2]);
        title_ = big_.RenderText(TextMessageStart.Units());
        // A level outside the area falls back to the first code, which keeps the index within the
        // table.
        const int level = g_Game.level >= 0 && g_Game.level < LevelsPerArea ? g_Game.level : 0;
        const LevelCode& c = g_LevelSet.codes[level];
        // Needs seven characters: a blank, the five letters and the terminator. The blank
        // separates the code from the word before it.
        char letters[8];
        std::snprintf(letters, sizeof letters, " %c%c%c%c%c", c.letters[0], c.letters[1], c.letters[2], c.letters[3],
                      c.letters[4]);
        code_ = small_.RenderText(JoinWide({TextCode, WideText::FromLatin1(letters)}).Units());
        big_.UploadPages();
        small_.UploadPages();
        g_GameHooks.PlaySound(SoundMessage);
    }

private:
    void Update(float step) override {
        g_Game.MorphClock += step;
        angle_ += step * 0.075f;
        ApplyCamera(2 * angle_, -45, 1.2f);
        // Draw gets no step of its own, so the last one is kept for the countdown of the fade.
        step_ = step;
    }
    void Draw() override {
        const int W = Screen2DWidth, H = Screen2DHeight;
        DrawBoardScene();
        Begin2D();
        DrawHud();
        big_.DrawText(title_, 0, 0, W, H, true, true);
        small_.DrawText(code_, 0, 64, W, H, true, true);
        End2D();
        // Drawn last, over the board, the HUD and the title. The time is held at 0 so the factor
        // never turns negative: 100 gives 1, 50 gives 0.5.
        if (TransitionTime > 0) {
            TransitionTime -= step_;
            if (TransitionTime < 0) TransitionTime = 0;
            TransitionImage.DrawFullScreen(TransitionTime * 0.01f);
        }
    }
    void HandleEvent(const SDL_Event& e) override {
        if (EndsMessage(e, true)) Finish();
    }
    GLFontTTF big_, small_;
    int title_ = -1, code_ = -1;
    float angle_ = 0, step_ = 0;
};

class LevelWonView : public ModalScreen {
public:
    LevelWonView() {
        OpenSpecFont(big_, g_FontGameBig, 0, 0, 0);
        title_ = big_.RenderText(TextMessageLevelWin.Units());
        big_.UploadPages();
        g_GameHooks.PlaySound(SoundMessage);
    }

private:
    void Update(float step) override {
        t_ += step * 0.3f;
        g_Game.MorphClock += step;
        g_Game.heading += step * 1.2f;  // the car spins
        const float pi = float(M_PI);
        // Three swings of different length keep the flight from repeating soon. Pitch stays
        // between -50 and -10 and distance between 0.2 and 0.6; at t_ = 0 the view starts at yaw
        // 360, pitch -30, distance 0.6.
        ApplyCamera(360 * std::cos(t_ * pi / 360), 20 * std::sin(t_ * pi / 112.5f) - 30,
                    0.2f * std::cos(t_ * pi / 30) + 0.4f);
        FadeTraceMarks(step);
    }
    void Draw() override {
        DrawBoardScene();
        Begin2D();
        DrawHud();
        big_.DrawText(title_, 0, 0, Screen2DWidth, Screen2DHeight, true, true);
        End2D();
    }
    void HandleEvent(const SDL_Event& e) override {
        if (EndsMessage(e, true)) Finish();
    }
    GLFontTTF big_;
    int title_ = -1;
    float t_ = 0;
};

class GameWonView : public ModalScreen {
public:
    GameWonView() {
        OpenSpecFont(big_, g_FontGameBig, 0, 0, 0);
        OpenSpecFont(small_, g_FontGameSmall, MessageShadow[0], MessageShadow[1], MessageShadow[2]);
        title_ = big_.RenderText(TextMessageGameWin.Units());
        big_.UploadPages();
        g_GameHooks.PlaySound(SoundMessage);
    }

private:
    void Update(float step) override {
        g_Game.MorphClock += step;
        g_Game.heading += step * 1.2f;
        // One angle drives both the camera and the car's height: at 0 the car is at 2, at 3.2 it
        // touches the floor at 0, and at 6.4 it is up again.
        angle_ += step * 0.075f;
        // The car rises and falls between the floor and two cells up.
        g_Game.carHeight = std::cos(angle_ * float(M_PI) * 0.3125f) + 1;
        ApplyCamera(2 * angle_, -45, 1.2f);
    }
    void Draw() override {
        DrawBoardScene();
        Begin2D();
        DrawHud();
        big_.DrawText(title_, 0, Screen2DHeight / 2 - 32, Screen2DWidth, 0, true, false);
        End2D();
    }
    void HandleEvent(const SDL_Event& e) override {
        if (EndsMessage(e, false)) Finish();
    }
    GLFontTTF big_, small_;
    int title_ = -1;
    float angle_ = 0;
};

}  // namespace

void HudPause(float frameUnits) {
    PauseView v(frameUnits);
    v.Run();
}

void HelpMessage(int kind) {
    HelpView v(kind);
    v.Run();
}

void SaveDemoQuestion() {
    DemoAnswer answer;
    {
        // The inner block ends the view before WriteDemo runs, so the answer is copied out first.
        SaveDemoView v;
        v.Run();
        answer = v.answer;
    }
    // A recording that would not replay the game is refused by WriteDemo
    // (with its message); the game goes on either way.
    if (answer == DemoAnswer::Yes) WriteDemo(g_Game.area, g_Game.level);
}

void LevelStartMessage() {
    {
        // Declared before the view and so destroyed after it: the old preset and camera return
        // once the message is gone. The same order holds in the two functions below.
        PresetGuard preset(0);
        LevelStartView v;
        v.Run();
    }
    // The player may end the message in the middle of the fade, so the picture and its timer are
    // cleared here whatever is left of them.
    ReleaseTransition();
}

void LevelWonMessage() {
    PresetGuard preset(1);
    LevelWonView v;
    v.Run();
}

void GameWonScreen() {
    PresetGuard preset(0);
    GameWonView v;
    v.Run();
}
