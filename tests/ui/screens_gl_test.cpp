// The game screens and messages running their real loops in a window, fed
// with SDL events pushed by a timer, a batch every few frames, as a player's
// keys arrive. Whatever a screen must not consume is checked by what is
// still queued once it has returned.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "files_support.h"
#include <SDL_ttf.h>

#include "game/state/app_state.h"
#include "game/demo_file.h"
#include "game/lifecycle.h"
#include "game/game_state.h"
#include "game/savegame.h"
#include "game/score.h"
#include "game_driver.h"
#include "res/language.h"
#include "ui/hud.h"
#include "ui/screen_input.h"
#include "ui/menu_screens.h"
#include "ui/record_screens.h"
#include "ui/ttf_font.h"
#include "ui_test_util.h"

namespace {

SDL_Event KeyUp(SDLKey k) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event Typed(char c) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLKey(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    e.key.keysym.unicode = uint16_t(c);
    return e;
}

SDL_Event ButtonUp() {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_RELEASED;
    return e;
}

// Pushes one batch of events per tick from SDL's timer thread; a batch goes
// into the queue at once, so its events are read in the same frame.
class EventFeeder {
public:
    explicit EventFeeder(std::vector<std::vector<SDL_Event>> batches) : batches_(std::move(batches)) {
        id_ = SDL_AddTimer(80, Tick, this);
    }
    ~EventFeeder() {
        SDL_RemoveTimer(id_);
    }
    bool Done() const { return next_ >= batches_.size(); }
    void WaitDone() const {
        for (int i = 0; i < 200 && !Done(); ++i) SDL_Delay(10);
    }

private:
    static Uint32 Tick(Uint32 interval, void* p) {
        auto* f = static_cast<EventFeeder*>(p);
        const size_t i = f->next_;
        if (i >= f->batches_.size()) return 0;
        std::vector<SDL_Event>& b = f->batches_[i];
        SDL_PeepEvents(b.data(), int(b.size()), SDL_ADDEVENT, 0);
        f->next_ = i + 1;
        return f->next_ < f->batches_.size() ? interval : 0;
    }
    std::vector<std::vector<SDL_Event>> batches_;
    std::atomic<size_t> next_{0};
    SDL_TimerID id_ = nullptr;
};

// Events still queued after a screen returned.
std::vector<SDL_Event> Leftover() {
    std::vector<SDL_Event> left;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type == SDL_KEYUP || e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONUP) left.push_back(e);
    return left;
}

const std::vector<std::string> OnePushBoard = {
    "####################",
    "#S  o .            #",
    "#                  #",
};

void UseFont(FontSpec& spec, const char* file, int size) {
    std::snprintf(spec.path, sizeof spec.path, "%s", StagedFont(file).c_str());
    spec.size = size;
}

class Screens : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(EnsureUiScreen(640, 480));
        SDL_InitSubSystem(SDL_INIT_TIMER);
        TTF_Init();
    }
    void SetUp() override {
        InstallDriverHooks();
        for (FontSpec* s : {&g_FontMenuBig, &g_FontGameBig, &g_FontCreditBig}) UseFont(*s, "DejaVuSans-Bold.ttf", 20);
        for (FontSpec* s : {&g_FontMenuSmall, &g_FontGameSmall, &g_FontCreditSmall}) UseFont(*s, "DejaVuSans.ttf", 16);
        for (const LanguageKey& k : LanguageKeys) *k.text = WideText::FromLatin1(k.key);
        WriteLevelFile("data/level/level1.lvl", {BoardFromText(OnePushBoard)}, "ABCDE");
        WriteLevelFile("data/level/level2.lvl", {BoardFromText(OnePushBoard)}, "QWERT");
        ASSERT_TRUE(InitScore());
        Leftover();
        SDL_WarpMouse(5, 5);  // over no row of any screen
    }
    void TearDown() override {
        FreeScoreTable();
        FreeLanguage();
        Leftover();
    }
    ScratchDir dir;
};

TEST_F(Screens, LoadScreenClickOnAnEmptySlotStaysThenReturnLoadsTheSavedOne) {
    BeginGame(0, 0, 0);
    ASSERT_TRUE(Step(East));
    ASSERT_TRUE(WriteSavedGame(2));
    const int moves = g_Game.moves, carX = g_Game.carX;
    RestartLevel();
    g_App.GameActive = false;

    // Row 0 (empty) under the pointer: the click does nothing, Escape
    // leaves.
    SDL_WarpMouse(300, 96 + 5);
    {
        EventFeeder feed({{ButtonUp()}, {KeyUp(SDLK_ESCAPE)}, {KeyUp(SDLK_a)}});
        EXPECT_FALSE(LoadScreen());
        feed.WaitDone();
    }
    EXPECT_FALSE(g_App.GameActive);
    EXPECT_EQ(Leftover().size(), 1u);  // the screen was left by Escape, not before

    SDL_WarpMouse(5, 5);
    {
        EventFeeder feed({{KeyUp(SDLK_DOWN)}, {KeyUp(SDLK_KP2)}, {KeyUp(SDLK_RETURN)}});
        EXPECT_TRUE(LoadScreen());
    }
    EXPECT_TRUE(g_App.GameActive);
    EXPECT_EQ(g_Game.moves, moves);
    EXPECT_EQ(g_Game.carX, carX);
}

TEST_F(Screens, SaveScreenClickSavesIntoTheRowUnderThePointer) {
    BeginGame(0, 0, 0);
    ASSERT_TRUE(Step(East));
    SDL_WarpMouse(300, 96 + 32 * 4 + 8);
    {
        EventFeeder feed({{ButtonUp()}});
        SaveScreen();
    }
    EXPECT_TRUE(Exists("save/save04.qmb"));
    EXPECT_FALSE(Exists("save/save00.qmb"));
    // Escape saves nothing.
    {
        EventFeeder feed({{KeyUp(SDLK_ESCAPE)}});
        SaveScreen();
    }
    ListSaveSlots();
    EXPECT_EQ(g_SaveSlots[4].slot, 4);
    EXPECT_EQ(g_SaveSlots[0].slot, -1);
}

TEST_F(Screens, HighScoreF1ResetsTheShownPageAndWritesTheFile) {
    ASSERT_TRUE(IsBetterScore(0, 0, 11));
    ASSERT_TRUE(IsBetterScore(1, 0, 22));
    ASSERT_TRUE(WriteScoreFile());
    {
        // Right shows area 2; F1 resets it; Up does nothing; Space leaves.
        EventFeeder feed({{KeyUp(SDLK_RIGHT)}, {KeyUp(SDLK_F1)}, {KeyUp(SDLK_UP)}, {KeyUp(SDLK_SPACE)}});
        HighScoreScreen();
        feed.WaitDone();
    }
    EXPECT_TRUE(Leftover().empty());
    ReadScoreFile();
    EXPECT_EQ(g_ScoreTable->entries[0][0].bestMoves, 11);
    EXPECT_EQ(g_ScoreTable->entries[1][0].bestMoves, DefaultBestMoves);
}

TEST_F(Screens, NameEntryTakesTheLastKeyOfAFrameAndNeedsAName) {
    BeginGame(0, 0, 0);
    std::memset(RememberedName, 0, sizeof RememberedName);
    {
        // Return with no name does nothing; two letters in one batch give
        // the second; then Return ends.
        EventFeeder feed({{KeyUp(SDLK_RETURN)}, {Typed('x'), Typed('Q')}, {Typed('z')}, {KeyUp(SDLK_RETURN)}});
        NameEntryScreen(0, 3);
        feed.WaitDone();
    }
    EXPECT_STREQ(RememberedName, "Qz");
    EXPECT_STREQ(g_ScoreTable->entries[0][3].name, "Qz");
    // The next entry starts from the remembered name.
    {
        EventFeeder feed({{KeyUp(SDLK_KP_ENTER)}});
        NameEntryScreen(1, 1);
    }
    EXPECT_STREQ(g_ScoreTable->entries[1][1].name, "Qz");
}

TEST_F(Screens, CodeEntryLandsOnTheLevelOfTheCode) {
    int area = -1, level = -1;
    {
        EventFeeder feed({{Typed('q')}, {Typed('w'), Typed('e')}, {Typed('7')}, {Typed('R'), Typed('t')},
                          {KeyUp(SDLK_RETURN)}});
        EXPECT_TRUE(CodeEntryScreen(&area, &level));
    }
    EXPECT_EQ(area, 1);
    EXPECT_EQ(level, 0);
    {
        EventFeeder feed({{Typed('z')}, {KeyUp(SDLK_RETURN)}});
        EXPECT_FALSE(CodeEntryScreen(&area, &level));  // ZAAAA matches nothing
    }
}

TEST_F(Screens, DemoListChoosesOnlyAnAvailableDemo) {
    WriteAll("demo/demo_2_4.dem", {0});
    int area = -1, level = -1;
    {
        // Page 1 row 3 has none: Return does nothing; Right shows area 2.
        EventFeeder feed({{KeyUp(SDLK_DOWN), KeyUp(SDLK_DOWN), KeyUp(SDLK_DOWN)},
                          {KeyUp(SDLK_RETURN)},
                          {KeyUp(SDLK_RIGHT)},
                          {KeyUp(SDLK_RETURN)}});
        EXPECT_TRUE(DemoListScreen(&area, &level));
    }
    EXPECT_EQ(area, 1);
    EXPECT_EQ(level, 3);
    {
        EventFeeder feed({{KeyUp(SDLK_ESCAPE)}});
        EXPECT_FALSE(DemoListScreen(&area, &level));
    }
}

TEST_F(Screens, CreditsWithoutAFileCanStillBeLeft) {
    testing::internal::CaptureStderr();
    {
        EventFeeder feed({{KeyUp(SDLK_SPACE)}});
        CreditsScreen();
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Credit file not found !!!"), std::string::npos);
}

// Every shipped credits line, in the fonts font.ini gives the credits, fits
// the width of the smallest screen, and the game's reader takes the whole
// file within its 200 lines.
TEST_F(Screens, ShippedCreditsFitA640WideScreen) {
    const std::string fontIni = std::string(ZORVATH_SOURCE_DIR) + "/data/fonts/font.ini";
    FontSpec big, small;
    LoadFontSpec(fontIni.c_str(), big, "FontCreditBig");
    LoadFontSpec(fontIni.c_str(), small, "FontCreditSmall");
    for (const char* lang : {"en", "fr"}) {
        const std::string path = std::string(ZORVATH_BINARY_DIR) + "/pak/data/credit_" + lang + ".txt";
        Utf16TextFile file;
        ASSERT_TRUE(file.Open(path.c_str())) << path;
        int lines = 0, headings = 0;
        WideText raw;
        while (file.ReadLine(raw)) {
            ++lines;
            const CreditLine line = ClassifyCreditLine(raw);
            if (line.kind == CreditKind::Empty) continue;
            headings += line.kind == CreditKind::Heading;
            const FontSpec& spec = line.kind == CreditKind::Heading ? big : small;
            const std::string file_ = std::string(spec.path).substr(std::strlen("zip:data.pak,data/fonts/"));
            GLFontTTF font;
            ASSERT_TRUE(font.Open(StagedFont(file_.c_str()).c_str(), spec.size)) << spec.path;
            const int id = font.RenderText(line.text.Units());
            const TextSlot* slot = font.FindSlot(id);
            ASSERT_NE(slot, nullptr) << line.text.ToUtf8();
            EXPECT_LE(slot->width, 620) << lang << ": " << line.text.ToUtf8();
        }
        EXPECT_LE(lines, MaxCreditLines) << lang;
        EXPECT_GE(headings, 4) << lang;
    }
}

TEST_F(Screens, HelpMessageOutlivesAnArrowAndEndsOnSpace) {
    {
        EventFeeder feed({{KeyUp(SDLK_LEFT)}, {KeyUp(SDLK_KP8)}, {ButtonUp()}, {KeyUp(SDLK_SPACE)}, {KeyUp(SDLK_b)}});
        HelpMessage(1);
        feed.WaitDone();
    }
    const std::vector<SDL_Event> left = Leftover();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].key.keysym.sym, SDLK_b);
}

TEST_F(Screens, SaveDemoQuestionReturnAnswersThePointersSide) {
    BeginGame(0, 0, 0);
    ASSERT_TRUE(Step(East));
    ASSERT_TRUE(Step(East));
    SDL_WarpMouse(600, 240);  // the right half: no
    {
        EventFeeder feed({{KeyUp(SDLK_LEFT)}, {KeyUp(SDLK_RETURN)}});
        SaveDemoQuestion();
    }
    EXPECT_FALSE(Exists(DemoFileName(0, 0)));
    {
        EventFeeder feed({{KeyUp(SDLK_y)}});  // wherever the pointer is
        SaveDemoQuestion();
    }
    DemoFileData demo;
    ASSERT_TRUE(ReadDemoFile(DemoFileName(0, 0).c_str(), demo));
    EXPECT_EQ(demo.codes, (std::vector<uint8_t>{2, 2}));
}

TEST_F(Screens, AQuitEventEndsEveryScreenAndStaysQueued) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    {
        EventFeeder feed({{quit}});
        HelpMessage(0);
    }
    // The next screen gives way at once too; the menu or the game then sees
    // the event and ends the program.
    GameWonScreen();
    SDL_Event e;
    int quits = 0;
    while (SDL_PollEvent(&e)) quits += e.type == SDL_QUIT;
    EXPECT_EQ(quits, 1);
}

TEST_F(Screens, LevelStartLeftEarlyEndsTheFade) {
    BeginGame(0, 0, 0);
    CaptureTransition();
    ASSERT_FALSE(TransitionImage.tileTextures.empty());
    EXPECT_FLOAT_EQ(TransitionTime, 100);
    {
        EventFeeder feed({{KeyUp(SDLK_ESCAPE)}});
        LevelStartMessage();
    }
    EXPECT_FLOAT_EQ(TransitionTime, 0);
    EXPECT_TRUE(TransitionImage.tileTextures.empty());
    EXPECT_EQ(TransitionImage.image, nullptr);
}

TEST_F(Screens, TheFourthHudIconOnlyWithABomb) {
    ASSERT_TRUE(g_IconFont.LoadFont((std::string(ZORVATH_BINARY_DIR) + "/pak/data/gfx/2d/fonteicone.png").c_str(), 48,
                                    48, 4));
    // The bomb icon's body: 640 wide, columns of 91, the fourth icon at 567.
    auto bombPixel = [](int carried) {
        g_Game.carriedBomb = carried;
        ClearTo(0, 0, 0);
        Begin2D();
        DrawHud();
        End2D();
        return PixelAt(567 + 20, 8 + 28);
    };
    const auto without = bombPixel(0);
    const auto with = bombPixel(5);
    EXPECT_EQ(without, (std::array<int, 3>{0, 0, 0}));
    EXPECT_GT(with[0] + with[1] + with[2], 150);
    // The area icon is there either way.
    EXPECT_GT(PixelAt(21 + 24, 8 + 28)[0], 40);
    g_IconFont.Release();
}

}  // namespace
