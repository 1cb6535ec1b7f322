/*
 * Drives the menu pages through real SDL key events, a GL window and a config.ini on disk. The
 * fixture prepares texts, fonts and the working directory once, then gives every test a fresh
 * config file, newly built pages, cleared counters and the main page as the current one. Tests act
 * either through Keys, which queues a key and runs one menu frame, or by handing an event straight
 * to DispatchMenuEvent. Results are read back from g_Options, g_App, CurrentMenu, the g_Calls
 * counters, the pixels and config.ini. These are globals shared by all the tests, so the order of
 * steps in SetUp matters.
 */
#include <gtest/gtest.h>

#include <SDL_ttf.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/hooks.h"
#include "game/state/app_state.h"
#include "res/ini_file.h"
#include "res/language.h"
#include "res/options.h"
#include "ui/menu_actions.h"
#include "ui/menu_pages.h"
#include "ui/menu_widgets.h"
#include "ui/screens_hooks.h"
#include "ui/window_mode.h"
#include "ui_test_util.h"

namespace {

// Queues a press and its release, so no key stays held for the next one. SDL copies the event when
// it is pushed, which is why one variable serves for both. Nothing reacts until RunMenuActions
// reads the queue.
void Key(SDLKey key) {
    SDL_Event e{};
    e.key.keysym.sym = key;
    e.type = SDL_KEYDOWN;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}

// One menu frame's actions for each key, in turn.
void Keys(std::initializer_list<SDLKey> keys) {
    // A frame runs after each key, so a later key acts on the page that an earlier one opened.
    for (SDLKey k : keys) {
        Key(k);
        RunMenuActions();
    }
}

// A file that cannot be opened gives an empty string, so a search for a setting then fails the
// test instead of stopping it.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The id of the choice a group on the Options page displays, which may differ from what g_Options
// stores. The group must exist on that page and have choices, since neither pointer is checked.
int Shown(int group) { return FindItemById(*OptionsPage, group)->currentChoice->id; }

// Call counters for the hooks: 0 and 1 for pausing and resuming the music, 2 to 8 for the screens,
// 9 for the music's fade-out. They are global because the hook lambdas capture nothing. SetUp
// clears them.
int g_Calls[16];
// The page number last given to the ShowPages hook; SetUp does not put it back to -1.
int g_PagesAsked = -1;

// The fonts, the window and the working directory last from test to test, while the menus are
// built before each test and freed after it.
class Pages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(TTF_Init(), 0);
        // Every interface text is its own key: enough to render and count.
        for (const LanguageKey& k : LanguageKeys) *k.text = WideText::FromLatin1(k.key);
        // Needs TTF_Init to have succeeded, hence the ASSERT above it.
        ASSERT_TRUE(g_MenuFont.Open(StagedFont("DejaVuSans-Bold.ttf").c_str(), 20));
        std::snprintf(g_FontCopyright.path, sizeof g_FontCopyright.path, "%s", StagedFont("DejaVuSans.ttf").c_str());
        g_FontCopyright.size = 12;
        // WriteConfig and ReadFile use the bare name config.ini, so the directory has to be set
        // before the first SetUp writes it.
        ASSERT_EQ(chdir(ZORVATH_BINARY_DIR "/tests/ui"), 0);
        ResolutionPauseMs = 0;
    }
    void SetUp() override {
        // Some tests leave another mode behind, such as 800x600 or 1024x768, so the size is asked
        // for again each time.
        ASSERT_TRUE(EnsureUiScreen(640, 480));
        // Speed=10 matches no choice exactly: the page shows Medium while 10 stays stored. Tests
        // that step through Speed or Difficulty with the arrow keys start from what this file
        // makes the page show.
        WriteConfig("Width=640\nHeight=480\nSpeed=10\nDifficulty=0\nHelp=1\nSound=1\nMusic=1\nMipMapping=0\nReflect=0\nLang=en\n");
        ASSERT_TRUE(LoadConfigOptions());
        ASSERT_TRUE(BuildMenus());
        ASSERT_TRUE(BuildFooterLine());
        // MissingScreensSayItOnce depends on this, as other tests install screen hooks of their
        // own. The two music hooks are set after it, or the reset would undo them.
        ResetScreenHooks();
        for (int& c : g_Calls) c = 0;
        g_ScreenHooks.PauseMusic = [] { ++g_Calls[0]; };
        g_ScreenHooks.ResumeMusic = [] { ++g_Calls[1]; };
        SDL_Event e;
        // Drops events left by the window or an earlier test, so that the first menu frame sees
        // only the keys the test pushes.
        while (SDL_PollEvent(&e)) {
        }
        g_App = AppState{};
        g_App.MenuActive = true;
        g_App.MouseState.y = 479;  // on no row of any page
        ResetMenuPointer();
        // Has to follow BuildMenus, which makes the page. Key sequences count from its first
        // entry: Down then Return opens Options, the second one.
        SetCurrentMenu(MainPage);
    }
    void TearDown() override { FreeMenus(); }
    static void WriteConfig(const char* text) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before LoadConfigOptions reads it. Old contents are replaced.
        std::ofstream("config.ini") << text;
    }
};

TEST_F(Pages, PositionsAtEveryResolution) {
    struct Case {
        int w, h, mainX, mainY, optX, optY, inX, inY;
    } cases[] = {
        {640, 480, 448, 204, 320, 84, 320, 168},
        {800, 600, 560, 264, 400, 204, 400, 228},
        {1024, 768, 716, 348, 512, 372, 512, 312},
    };
    // Only the layout is computed; no mode is opened. The main and Game pages sit at 70% of the
    // width, fraction dropped (1024 gives 716.8, so 716), and at half the height less 36 (480
    // gives 204). Options is centred across, at the height less 396 (480 gives 84). The in-game
    // page is centred too, at half the height less 72 (480 gives 168).
    for (const Case& c : cases) {
        LayoutMenus(c.w, c.h);
        EXPECT_EQ(MainPage->x, c.mainX) << c.w;
        EXPECT_EQ(MainPage->y, c.mainY) << c.w;
        EXPECT_EQ(GamePage->x, c.mainX) << c.w;
        EXPECT_EQ(GamePage->y, c.mainY) << c.w;
        EXPECT_EQ(OptionsPage->x, c.optX) << c.w;
        EXPECT_EQ(OptionsPage->y, c.optY) << c.w;
        EXPECT_EQ(InGamePage->x, c.inX) << c.w;
        EXPECT_EQ(InGamePage->y, c.inY) << c.w;
    }
}

TEST_F(Pages, EntriesAndLinks) {
    // ASSERT, not EXPECT, because the loops below index the entries by these counts.
    ASSERT_EQ(MainPage->items.size(), 6u);
    ASSERT_EQ(GamePage->items.size(), 5u);
    ASSERT_EQ(OptionsPage->items.size(), 9u);
    ASSERT_EQ(InGamePage->items.size(), 4u);
    const int mainIds[] = {0, 1, 2, 3, 4, 5}, gameIds[] = {10, 12, 13, 14, 15}, inIds[] = {60, 62, 63, 64};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(MainPage->items[i].id, mainIds[i]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GamePage->items[i].id, gameIds[i]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(OptionsPage->items[i].id, 20 + i);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(InGamePage->items[i].id, inIds[i]);
    EXPECT_EQ(MainPage->items[0].submenu, GamePage);
    EXPECT_EQ(MainPage->items[1].submenu, OptionsPage);
    EXPECT_EQ(GamePage->items[4].submenu, MainPage);
    EXPECT_EQ(OptionsPage->items[8].submenu, MainPage);
    EXPECT_EQ(InGamePage->items[3].submenu, MainPage);
    EXPECT_EQ(GamePage->parent, MainPage);
    // With no parent, Escape on the in-game page has no page to return to; it resumes the game, as
    // EscapeResumesOnlyARunningGame checks.
    EXPECT_EQ(InGamePage->parent, nullptr);
    // Every text rendered and uploaded.
    for (Menu* m : {MainPage, GamePage, OptionsPage, InGamePage})
        for (const MenuItem& it : m->items) EXPECT_NE(g_MenuFont.FindSlot(it.textId), nullptr);
}

TEST_F(Pages, ShownChoicesFollowTheOptionsInEffect) {
    struct Case {
        const char* config;
        int group, shown;
    } cases[] = {
        {"Width=800\nHeight=600\n", IdResolution, Id800},
        {"Width=1024\nHeight=768\n", IdResolution, Id1024},
        {"Width=720\nHeight=576\n", IdResolution, Id640},
        {"Difficulty=2\n", IdDifficulty, IdHard},
        {"Difficulty=7\n", IdDifficulty, IdEasy},
        {"Help=0\n", IdHelp, IdHelpOff},
        {"MipMapping=1\n", IdMipMapping, IdMipMapOn},
        {"Reflect=0\n", IdReflect, IdReflectOff},
        {"Sound=0\n", IdSound, IdSoundOff},
        {"Music=0\n", IdMusic, IdMusicOff},
        {"Sound=1\n", IdSound, IdSoundOn},
        {"Speed=25\n", IdSpeed, IdVerySlow},
        {"Speed=4\n", IdSpeed, IdVeryFast},
        {"Speed=10\n", IdSpeed, IdMedium},  // as near to 12 as to 8: the slower
        {"Speed=23\n", IdSpeed, IdVerySlow},
        {"Speed=15\n", IdSpeed, IdMedium},
        {"Speed=1\n", IdSpeed, IdVeryFast},
    };
    for (const Case& c : cases) {
        WriteConfig(c.config);
        // Each config names only one or two settings, so without this the values of the case
        // before would carry over.
        g_Options = GameOptions{};
        ASSERT_TRUE(LoadConfigOptions());
        // Taken after loading and before building, to show that picking the nearest choice does
        // not round the option itself. Speed=23 is 2 away from 25 and 3 from 20, so Very slow is
        // shown, yet 23 stays stored.
        const int speed = g_Options.Speed;
        ASSERT_TRUE(BuildMenus());
        EXPECT_EQ(Shown(c.group), c.shown) << c.config;
        EXPECT_EQ(g_Options.Speed, speed) << "what is stored stays";
    }
}

TEST_F(Pages, ChoicesChangeTheOptions) {
    struct Case {
        int choice;
        int GameOptions::*field;
        int value;
    } cases[] = {
        {IdHard, &GameOptions::Difficulty, 2}, {IdNormal, &GameOptions::Difficulty, 1},
        {IdEasy, &GameOptions::Difficulty, 0}, {IdHelpOff, &GameOptions::Help, 0},
        {IdHelpOn, &GameOptions::Help, 1},     {IdMipMapOn, &GameOptions::MipMapping, 1},
        {IdMipMapOff, &GameOptions::MipMapping, 0}, {IdVerySlow, &GameOptions::Speed, 25},
        {IdSlow, &GameOptions::Speed, 20},     {IdMedium, &GameOptions::Speed, 12},
        {IdFast, &GameOptions::Speed, 8},      {IdVeryFast, &GameOptions::Speed, 4},
        {IdReflectOn, &GameOptions::Reflect, 1}, {IdReflectOff, &GameOptions::Reflect, 0},
        {Id800, &GameOptions::PendingWidth, 800}, {Id1024, &GameOptions::PendingHeight, 768},
        {Id640, &GameOptions::PendingWidth, 640},
    };
    for (const Case& c : cases) {
        // The group is passed as 0, so the choice id alone must decide which option changes. A
        // resolution choice sets only the pending size; Width and Height wait for Back.
        DispatchMenuEvent(MenuEventOptionChanged, 0, c.choice);
        EXPECT_EQ(g_Options.*(c.field), c.value) << "choice " << c.choice;
    }
    // The switches go to the sound layer; the stored values stay.
    static bool lastMusic, lastSound;
    // The lambdas can write lastMusic and lastSound without a capture because those are static.
    g_ScreenHooks.EnableMusic = [](bool on) { lastMusic = on; };
    g_ScreenHooks.EnableSounds = [](bool on) { lastSound = on; };
    DispatchMenuEvent(MenuEventOptionChanged, IdMusic, IdMusicOff);
    EXPECT_FALSE(lastMusic);
    DispatchMenuEvent(MenuEventOptionChanged, IdSound, IdSoundOff);
    EXPECT_FALSE(lastSound);
    DispatchMenuEvent(MenuEventOptionChanged, IdMusic, IdMusicOn);
    EXPECT_TRUE(lastMusic);
    EXPECT_EQ(g_Options.Music, 1);
    // Sound was last switched off above and still reads 1, so the switch reached the hook without
    // touching the option.
    EXPECT_EQ(g_Options.Sound, 1);

    // Through the page itself: Options, then Right on Difficulty.
    Keys({SDLK_DOWN, SDLK_RETURN});
    ASSERT_EQ(CurrentMenu, OptionsPage);
    Keys({SDLK_RIGHT});
    EXPECT_EQ(g_Options.Difficulty, 1);
    // The loop above left g_Options.Speed at 4, but events sent directly do not move the page's
    // shown choice. It is still Medium from SetUp, so Left gives Slow, which is 20.
    Keys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_LEFT});  // Speed, from Medium
    EXPECT_EQ(g_Options.Speed, 20);
}

TEST_F(Pages, BackAppliesAndSavesEscapeDoesNeither) {
    // Kept to prove that Escape writes nothing to the file.
    const std::string before = ReadFile("config.ini");
    Keys({SDLK_DOWN, SDLK_RETURN, SDLK_DOWN, SDLK_RIGHT});  // Options, Resolution -> 800x600
    EXPECT_EQ(g_Options.PendingWidth, 800);
    Keys({SDLK_ESCAPE});
    EXPECT_EQ(CurrentMenu, MainPage);
    EXPECT_EQ(g_Screen.width, 640);
    EXPECT_EQ(ReadFile("config.ini"), before);
    EXPECT_EQ(g_Calls[0], 0);

    // Back later applies what was chosen before the Escape.
    Keys({SDLK_DOWN, SDLK_RETURN});
    ASSERT_EQ(CurrentMenu, OptionsPage);
    EXPECT_EQ(Shown(IdResolution), Id800);
    // Relies on the page opening at its first entry, although it was left on Resolution; from
    // there Up would only reach Difficulty.
    Keys({SDLK_UP, SDLK_RETURN});  // wraps to Back
    EXPECT_EQ(CurrentMenu, MainPage);
    EXPECT_EQ(g_Screen.width, 800);
    EXPECT_EQ(g_Screen.height, 600);
    EXPECT_EQ(g_Options.Width, 800);
    EXPECT_EQ(g_Calls[0], 1);  // the music paused for the switch
    EXPECT_EQ(g_Calls[1], 1);
    // The same position as in the 800x600 row of PositionsAtEveryResolution: the switch laid the
    // pages out again.
    EXPECT_EQ(MainPage->x, 560);
    EXPECT_EQ(MainPage->y, 264);
    const std::string after = ReadFile("config.ini");
    EXPECT_NE(after.find("Width=800"), std::string::npos) << after;
    EXPECT_NE(after.find("Height=600"), std::string::npos) << after;

    // The menu font's pages came back with the new context: entries draw.
    ClearTo(0, 0, 0);
    DrawMenu();
    // Samples every second pixel of a box 200 wide and six rows of 36 high, around the page's x.
    // The screen was cleared to black, so bright samples can only come from the entries.
    int lit = 0;
    for (int y = MainPage->y; y < MainPage->y + 36 * 6; y += 2)
        for (int x = MainPage->x - 100; x < MainPage->x + 100; x += 2) lit += PixelAt(x, y)[0] > 128;
    EXPECT_GT(lit, 50);

    // Back with the resolution in effect only saves: no pause, no switch.
    // The new window may have reported the X pointer: drop that, and rest
    // the pointer below the rows again at the new size.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    g_App.MouseState.y = 599;
    // Puts Difficulty=0 in the file, so the Difficulty=1 found below must have been saved by Back.
    WriteConfig("Width=800\nHeight=600\nSpeed=10\nDifficulty=0\n");
    Keys({SDLK_DOWN, SDLK_RETURN, SDLK_RIGHT, SDLK_UP, SDLK_RETURN});  // Difficulty Normal, Back
    EXPECT_EQ(g_Calls[0], 1);
    EXPECT_NE(ReadFile("config.ini").find("Difficulty=1"), std::string::npos);
}

// A mode that cannot be opened: the message, config.ini with the size asked
// for, and the program's end with status 0.
TEST_F(Pages, FailedChangeEndsTheProgram) {
    static int endStatus;
    endStatus = -1;
    // Records the status instead of ending the test process. The variable is static so that the
    // lambda needs no capture, and it is set to -1 separately so that a hook never called is told
    // apart from status 0.
    g_GameHooks.EndProgram = [](int status) { endStatus = status; };
    g_Options.PendingWidth = 0;
    g_Options.PendingHeight = 0;
    testing::internal::CaptureStderr();
    DispatchMenuEvent(MenuEventActivated, IdOptionsBack, -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("couldn't change resolution\n"), std::string::npos) << err;
    EXPECT_EQ(endStatus, 0);
    EXPECT_NE(ReadFile("config.ini").find("Width=0"), std::string::npos);
    // SetUp resets only the screen hooks, so this test has to take back its own game hook.
    ResetGameHooks();
}

TEST_F(Pages, ActionsReachTheirScreens) {
    struct Case {
        Menu** page;
        int id;
        int call;
    } cases[] = {
        {&MainPage, IdHighScores, 2}, {&MainPage, IdAbout, 3},        {&MainPage, IdOrder, 4},
        {&GamePage, IdLoad, 5},       {&InGamePage, IdInGameLoad, 5}, {&InGamePage, IdInGameSave, 6},
        {&GamePage, IdCode, 7},       {&GamePage, IdSolution, 8},
    };
    g_ScreenHooks.HighScoreScreen = [] { ++g_Calls[2]; };
    g_ScreenHooks.CreditsScreen = [] { ++g_Calls[3]; };
    g_ScreenHooks.ShowPages = [](int page) {
        ++g_Calls[4];
        g_PagesAsked = page;
    };
    g_ScreenHooks.LoadScreen = [] { ++g_Calls[5]; };
    g_ScreenHooks.SaveScreen = [] { ++g_Calls[6]; };
    // Left without a choice: no game starts.
    g_ScreenHooks.CodeEntryScreen = [](int*, int*) { return ++g_Calls[7], false; };
    g_ScreenHooks.DemoListScreen = [](int*, int*) { return ++g_Calls[8], false; };
    for (const Case& c : cases) {
        // Compared with the count before, because loading from the Game page and from the in-game
        // page share counter 5, which therefore ends at 2.
        const int before = g_Calls[c.call];
        DispatchMenuEvent(MenuEventActivated, c.id, -1);
        EXPECT_EQ(g_Calls[c.call], before + 1) << "id " << c.id;
    }
    EXPECT_EQ(g_Calls[5], 2);
    EXPECT_EQ(g_PagesAsked, 2);
    EXPECT_FALSE(g_App.GameActive);
    EXPECT_TRUE(g_App.MenuActive);

    // Quit: the fade-out starts and the music with it.
    g_ScreenHooks.FadeOutMusic = [] { ++g_Calls[9]; };
    DispatchMenuEvent(MenuEventActivated, IdQuit, -1);
    EXPECT_TRUE(g_App.QuitRequested);
    EXPECT_EQ(g_App.FadeOut, 100);
    EXPECT_EQ(g_Calls[9], 1);
}

TEST_F(Pages, MissingScreensSayItOnce) {
    testing::internal::CaptureStderr();
    DispatchMenuEvent(MenuEventActivated, IdHighScores, -1);
    DispatchMenuEvent(MenuEventActivated, IdHighScores, -1);
    DispatchMenuEvent(MenuEventActivated, IdAbout, -1);
    const std::string err = testing::internal::GetCapturedStderr();
    // The whole output is compared, so a repeated message or any other line on stderr fails the
    // test. The second screen still gets its own message.
    EXPECT_EQ(err,
              "3DZorvath: the best scores screen is not there yet\n"
              "3DZorvath: the credits screen is not there yet\n");
}

TEST_F(Pages, EscapeResumesOnlyARunningGame) {
    // Game page, no game: back to the main page, nothing else.
    Keys({SDLK_RETURN});
    ASSERT_EQ(CurrentMenu, GamePage);
    Keys({SDLK_ESCAPE});
    EXPECT_EQ(CurrentMenu, MainPage);
    EXPECT_TRUE(g_App.MenuActive);

    // The in-game page: Escape resumes like its Play entry.
    for (bool viaEscape : {true, false}) {
        // Set again in each round, since resuming clears MenuActive. Return works like Escape here
        // because Play is the page's first entry.
        g_App.GameActive = true;
        g_App.MenuActive = true;
        ShowMenuPage(MenuPageId::InGame);
        ASSERT_EQ(CurrentMenu, InGamePage);
        Keys({viaEscape ? SDLK_ESCAPE : SDLK_RETURN});
        EXPECT_FALSE(g_App.MenuActive) << viaEscape;
        EXPECT_TRUE(g_App.GameActive) << viaEscape;
    }
}

// The footer's text is centred on the bottom 24 pixels at every size.
TEST_F(Pages, FooterCentredAtTheFoot) {
    for (auto size : {std::pair<int, int>{640, 480}, {1024, 768}}) {
        ASSERT_TRUE(ChangeResolution(size.first, size.second));
        // The mode has just changed, so this also checks that the footer still has a text to draw.
        ASSERT_NE(FooterLine.textId, -1);
        ClearTo(0, 0, 0);
        Begin2D();
        FooterLine.font.DrawText(FooterLine.textId, 0, Screen2DHeight - MenuLineHeight, Screen2DWidth,
                                 MenuLineHeight, true, true);
        End2D();
        // The box starts inside out, so maxX stays -1 when nothing is lit, and the ASSERT below
        // stops before the centre is worked out. At 1024x768 the text must lie in rows 744 to 767,
        // counted from the top.
        int minX = 10000, maxX = -1, minY = 10000, maxY = -1;
        for (int y = 0; y < size.second; ++y)
            for (int x = 0; x < size.first; ++x)
                if (PixelAt(x, y)[0] > 100) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        ASSERT_GE(maxX, 0);
        EXPECT_NEAR((minX + maxX) / 2.0, size.first / 2.0, 3) << size.first;
        EXPECT_GE(minY, size.second - 24) << size.first;
        EXPECT_LT(maxY, size.second) << size.first;
    }
}


// Alt+Return makes the context anew: the page and the footer look the same
// afterwards (their textures were uploaded again), the choice is stored, and
// the Return of the combination chooses no entry.
TEST_F(Pages, AltReturnSwitchesTheWindowAndKeepsThePicture) {
    WriteConfig("Width=640\nHeight=480\nSpeed=10\nDifficulty=0\nHelp=1\nSound=1\nMusic=1\nMipMapping=0\n"
                "Reflect=0\nWindowed=0\nLang=en\n");
    ASSERT_TRUE(LoadConfigOptions());
    ASSERT_TRUE(ChangeResolution(640, 480));
    g_Screen.windowRequested = false;
    // The selection bar under the current entry is part of the picture.
    ASSERT_EQ(chdir(ZORVATH_BINARY_DIR), 0);
    // The directory is changed for this load alone and then put back, because config.ini is found
    // relative to it.
    ASSERT_TRUE(LoadSelectionTexture());
    ASSERT_EQ(chdir(ZORVATH_BINARY_DIR "/tests/ui"), 0);
    auto snapshot = [] {
        ClearTo(0, 0, 0);
        DrawMenu();
        Begin2D();
        FooterLine.font.DrawText(FooterLine.textId, 0, Screen2DHeight - MenuLineHeight, Screen2DWidth,
                                 MenuLineHeight, true, true);
        End2D();
        std::vector<unsigned char> px(size_t(g_Screen.width) * g_Screen.height * 3);
        // The buffer has no room for row padding. At 640 wide a row takes 1920 bytes, a multiple
        // of OpenGL's default pack alignment of 4, so none is added; a width that is not a
        // multiple of 4 would need the alignment changed.
        glReadPixels(0, 0, g_Screen.width, g_Screen.height, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    const auto before = snapshot();
    long lit = 0;
    for (unsigned char c : before) lit += c > 100;
    // Without this, two black pictures would count as equal.
    ASSERT_GT(lit, 1000);  // texts on the page and the footer

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    // The menu frame has to take the key event first; the switch is checked only after
    // HandleWindowToggle.
    RunMenuActions();
    EXPECT_EQ(CurrentMenu, MainPage);  // Return did not open the Game page
    HandleWindowToggle();
    EXPECT_TRUE(g_Screen.windowRequested);
    EXPECT_EQ(g_Options.Windowed, 1);
    EXPECT_NE(ReadFile("config.ini").find("Windowed=1"), std::string::npos);
    ASSERT_EQ(g_Screen.width, 640);

    const auto after = snapshot();
    long differ = 0;
    int minX = 9999, maxX = -1, minY = 9999, maxY = -1;
    for (size_t i = 0; i < before.size(); ++i)
        if (std::abs(int(before[i]) - int(after[i])) > 8) {
            ++differ;
            // i counts bytes, three to a pixel: 1925 is in pixel 641, so column 1 of row 1. Rows
            // count from the bottom, as glReadPixels returns them. The box only serves the failure
            // message.
            int px = int(i / 3) % g_Screen.width, py = int(i / 3) / g_Screen.width;
            minX = std::min(minX, px); maxX = std::max(maxX, px); minY = std::min(minY, py); maxY = std::max(maxY, py);
        }
    EXPECT_EQ(differ, 0) << minX << "," << minY << " .. " << maxX << "," << maxY;

    // And back.
    ASSERT_TRUE(ToggleWindowMode());
    EXPECT_FALSE(g_Screen.windowRequested);
    EXPECT_EQ(g_Options.Windowed, 0);
    // Compared byte for byte, without the tolerance of 8 used above.
    EXPECT_EQ(snapshot(), before);
    // Only this test loads the texture, so it is freed here and not in TearDown.
    FreeSelectionTexture();
}

}  // namespace
