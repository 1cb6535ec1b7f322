// What the modal screens and in-game messages decide on the pointer and on
// hand-made SDL events, with the files they touch in a scratch directory.
#include <gtest/gtest.h>

#include <cstring>

#include "files_support.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/score.h"
#include "game_driver.h"
#include "ui/screen_input.h"

namespace {

// Starts from a zeroed event and fills in just the type and the key symbol. The input objects take
// most commands on the release of a key, so this helper stands for Return, Escape and the arrows,
// while KeyDown mainly supplies typed characters.
SDL_Event KeyUp(SDLKey k) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = k;
    return e;
}

// Carries the character beside the key symbol. A key that types nothing, such as Shift in the name
// entry test, is sent with unicode 0.
SDL_Event KeyDown(SDLKey k, uint16_t unicode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.unicode = unicode;
    return e;
}

// SDL 1.2 has no key symbols for capitals, so a capital is sent as its lower-case symbol with the
// capital in unicode: 'C' becomes SDLK_c with 67. Other characters use their own code for both.
SDL_Event Typed(char c) { return KeyDown(SDLKey(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c), uint16_t(c)); }

// Leaves the event's coordinates at zero. A test sets the position beforehand through Pointer(),
// or passes it as a separate argument, so a click applies to wherever the pointer was last
// reported.
SDL_Event Mouse(bool down, int button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = uint8_t(button);
    return e;
}

// Fills the global labels from which slot lines are put together, so the expected strings depend
// on no language file. TearDown calls FreeLanguage so the labels do not carry over into the next
// test.
class Texts : public ::testing::Test {
protected:
    void SetUp() override {
        TextLevel = WideText::FromLatin1("Level");
        TextArea = WideText::FromLatin1("Area");
        TextEasy = WideText::FromLatin1("Easy");
        TextNormal = WideText::FromLatin1("Normal");
        TextHard = WideText::FromLatin1("Hard");
        TextEmpty = WideText::FromLatin1("Empty");
    }
    void TearDown() override { FreeLanguage(); }
};

TEST_F(Texts, SlotLinesNameTheSlotAsTheGameAlwaysHas) {
    // The second field plus one is printed after "Level" and the third plus one after "Area", each
    // padded to two columns: 0 and 4 give " 1" and " 5". The last field picks the difficulty, 2
    // being Hard.
    SaveSlotInfo hard{3, 0, 4, 2};
    EXPECT_EQ(SlotLineText(hard).ToUtf8(), "Level  1 - Area  5 : Hard");
    SaveSlotInfo second{1, 1, 9, 0};
    EXPECT_EQ(SlotLineText(second).ToUtf8(), "Level  2 - Area 10 : Easy");
    // A difficulty of 7 has no label, so the line ends after the colon instead of reading past the
    // known ones.
    SaveSlotInfo strange{2, 0, 0, 7};
    EXPECT_EQ(SlotLineText(strange).ToUtf8(), "Level  1 - Area  1 : ");
    EXPECT_EQ(SlotLineText(SaveSlotInfo{}).ToUtf8(), "Empty");
}

// --- load and save screens ----------------------------------------------------

TEST(SlotScreen, PointerRowsTruncateTowardZero) {
    // 480 lines: the list starts at 0.2 H = 96.
    const struct {
        int y, row;
    } cases[] = {{96, 0}, {127, 0}, {128, 1}, {416, 10}, {447, 10}, {448, -1},
                 // -0.5 truncates to row 0: the band just above the list is row 0 too
                 {80, 0}, {65, 0}, {64, -1}, {0, -1}};
    // The row is (y - 96) / 32: 127 gives 31 / 32 = 0 and 128 gives 1. Row 10 is Back, the last
    // one, so 448 with 352 / 32 = 11 is off the list, as is 64 with -32 / 32 = -1.
    for (auto c : cases) EXPECT_EQ(SlotRowAt(c.y, 480), c.row) << "y " << c.y;
}

TEST(SlotScreen, LoadKeysAndClicks) {
    // One object is used for the whole test, so each expectation depends on the row the events
    // before it left current. It starts on row 0 in load mode.
    SlotScreenInput in;
    EXPECT_EQ(in.Event(KeyUp(SDLK_UP)), SlotAction::None);
    EXPECT_EQ(in.current, SlotBackRow);  // up from row 0 wraps to Back
    EXPECT_EQ(in.Event(KeyUp(SDLK_RETURN)), SlotAction::Leave);
    EXPECT_EQ(in.Event(KeyUp(SDLK_KP2)), SlotAction::None);
    EXPECT_EQ(in.current, 0);  // down from Back wraps to the first slot
    EXPECT_EQ(in.Event(KeyUp(SDLK_KP_ENTER)), SlotAction::Load);
    EXPECT_EQ(in.Event(KeyDown(SDLK_ESCAPE, 27)), SlotAction::None);  // presses do nothing
    EXPECT_EQ(in.Event(KeyUp(SDLK_ESCAPE)), SlotAction::Leave);

    // Clicks: a row under the pointer is loaded, Back leaves, no row nothing.
    in.Pointer(96 + 32 * 4 + 5, 480);
    // y is 229 here, and (229 - 96) / 32 truncates to 4.
    EXPECT_EQ(in.current, 4);
    // The right button loads too, so a click is not tied to the left button.
    EXPECT_EQ(in.Event(Mouse(false, SDL_BUTTON_RIGHT)), SlotAction::Load);
    in.Pointer(10, 480);
    // At y 10 there is no row, yet row 4 stays current for the keys. The click below must
    // therefore look at whether the pointer is on a row, not at the current row alone.
    EXPECT_EQ(in.current, 4);
    EXPECT_EQ(in.Event(Mouse(false)), SlotAction::None);
    in.Pointer(96 + 32 * 10, 480);
    EXPECT_EQ(in.Event(Mouse(false)), SlotAction::Leave);
}

TEST(SlotScreen, SaveGoesIntoTheRowLastUnderThePointer) {
    SlotScreenInput in;
    // Saving changes what a chosen slot row returns, from Load to Save; the row geometry and Back
    // stay the same.
    in.saving = true;
    in.Pointer(96 + 32 * 3, 480);
    in.Pointer(20, 480);  // off the list: the current row stays
    // Unlike the load screen, a click off the list still acts here, on the last row the pointer
    // touched.
    EXPECT_EQ(in.Event(Mouse(false)), SlotAction::Save);
    EXPECT_EQ(in.current, 3);
    in.Pointer(96 + 32 * 10 + 1, 480);
    EXPECT_EQ(in.Event(KeyUp(SDLK_RETURN)), SlotAction::Leave);  // Back saves nothing
    EXPECT_EQ(in.Event(KeyUp(SDLK_a)), SlotAction::None);
}

const std::vector<std::string> OnePushBoard = {
    "####################",
    "#S  o .            #",
    "#                  #",
};

// Lives at file scope because the callbacks handed to LoadSlotFromScreen are lambdas that capture
// nothing. SetUp sets it back to zero, so counts do not add up across tests.
int g_beforeStartCalls = 0;

// Adds a running game and a level file to the labels. The file has to be written before BeginGame,
// which starts area 0, level 0; level1.lvl belongs to area 0 because file names count from one.
class SlotFiles : public Texts {
protected:
    void SetUp() override {
        // Overriding SetUp replaces the base version, so it has to be called by hand or the labels
        // would stay unset.
        Texts::SetUp();
        InstallDriverHooks();
        g_beforeStartCalls = 0;
        WriteLevelFile("data/level/level1.lvl", {BoardFromText(OnePushBoard)});
        BeginGame(0, 0, 0);
    }
    // As a member it is constructed before SetUp runs and destroyed after TearDown, so it exists
    // for as long as the test writes files.
    ScratchDir dir;
};

TEST_F(SlotFiles, AnEmptyOrDamagedSlotLoadsNothingAndTheScreenStays) {
    ASSERT_TRUE(Step(East));
    ASSERT_TRUE(WriteSavedGame(2));
    // Slot 5 holds a file that is not a saved game.
    WriteAll(SaveSlotFileName(5), {1, 2, 3});
    // Listing looks into the files and not just at their names: the three bytes in slot 5 give the
    // same "Empty" as a slot without a file.
    ListSaveSlots();
    EXPECT_EQ(SlotLineText(g_SaveSlots[5]).ToUtf8(), "Empty");
    EXPECT_EQ(SlotLineText(g_SaveSlots[2]).ToUtf8(), "Level  1 - Area  1 : Easy");

    auto beforeStart = [] { ++g_beforeStartCalls; };
    EXPECT_FALSE(LoadSlotFromScreen(0, beforeStart));
    EXPECT_FALSE(LoadSlotFromScreen(5, beforeStart));
    // Listed, then damaged before the click: refused, the menu untouched.
    WriteAll(SaveSlotFileName(2), {9, 9});
    // The list still describes slot 2 as a good save, so the refusal shows that loading reads the
    // file again instead of relying on g_SaveSlots.
    EXPECT_FALSE(LoadSlotFromScreen(2, beforeStart));
    // The callback belongs to a successful load. Three refusals, for a slot with no file, a bad
    // one and one damaged after listing, must leave the count at zero.
    EXPECT_EQ(g_beforeStartCalls, 0);
    // Back is a row without a slot behind it, so its index has to be refused like an empty slot.
    EXPECT_FALSE(LoadSlotFromScreen(SlotBackRow, beforeStart));
}

TEST_F(SlotFiles, ASavedSlotLoadsTheSameBoardAndMoves) {
    ASSERT_TRUE(Step(East));
    ASSERT_TRUE(Step(East));
    // The grid is copied by value, because RestartLevel and the load both overwrite g_Game.
    const LevelGrid saved = g_Game.grid;
    const int moves = g_Game.moves, carX = g_Game.carX;
    ASSERT_TRUE(WriteSavedGame(7));
    RestartLevel();
    // Checks that the restart really moved the car away. Otherwise the comparisons after the load
    // could pass without anything having been loaded.
    ASSERT_NE(g_Game.carX, carX);
    ListSaveSlots();
    ASSERT_TRUE(LoadSlotFromScreen(7, [] { ++g_beforeStartCalls; }));
    EXPECT_EQ(g_beforeStartCalls, 1);
    EXPECT_EQ(g_Game.moves, moves);
    EXPECT_EQ(g_Game.carX, carX);
    EXPECT_EQ(0, std::memcmp(g_Game.grid.cells, saved.cells, GridCells));
}

// --- high scores --------------------------------------------------------------

TEST(HighScoreScreen, ButtonsUnderThePointer) {
    // 640 x 480, menu font 20: y0 = 450, buttons below y 440.
    const struct {
        int x, y, button;
    } cases[] = {{10, 441, 0}, {10, 440, -1}, {213, 470, 1}, {212, 470, 0}, {638, 479, 2}, {639, 479, -1}, {300, 100, -1}};
    // Each button is 640 / 3 = 213 pixels wide, in whole numbers: 212 falls in button 0, 213 in 1
    // and 638 in 2, while 639 / 213 = 3 is past the last. The row starts strictly below y 440, so
    // 440 itself is outside.
    for (auto c : cases) EXPECT_EQ(HighScoreButtonAt(c.x, c.y, 640, 480, 20), c.button) << c.x << "," << c.y;
}

TEST(HighScoreScreen, KeysAndClicks) {
    HighScoreInput in;
    // Going back from page 0 wraps to page 1, and going forward from page 1 wraps to 0.
    EXPECT_EQ(in.Event(KeyUp(SDLK_LEFT)), HighScoreAction::PreviousPage);
    EXPECT_EQ(in.page, 1);
    EXPECT_EQ(in.Event(KeyUp(SDLK_KP6)), HighScoreAction::NextPage);
    EXPECT_EQ(in.page, 0);
    for (SDLKey k : {SDLK_UP, SDLK_DOWN, SDLK_KP2, SDLK_KP8}) EXPECT_EQ(in.Event(KeyUp(k)), HighScoreAction::None);
    EXPECT_EQ(in.Event(KeyUp(SDLK_F1)), HighScoreAction::ResetPage);
    EXPECT_EQ(in.Event(KeyUp(SDLK_SPACE)), HighScoreAction::Leave);
    EXPECT_EQ(in.Event(KeyDown(SDLK_SPACE, ' ')), HighScoreAction::None);
    in.Pointer(300, 100, 640, 480, 20);
    EXPECT_EQ(in.Event(Mouse(false)), HighScoreAction::None);
    // x 500 is in the third button, 500 / 213 = 2, which shows the next page. Further down, x 300
    // is in the middle one, which leaves.
    in.Pointer(500, 470, 640, 480, 20);
    EXPECT_EQ(in.Event(Mouse(false)), HighScoreAction::NextPage);
    EXPECT_EQ(in.page, 1);
    in.Pointer(300, 470, 640, 480, 20);
    EXPECT_EQ(in.Event(Mouse(false)), HighScoreAction::Leave);
}

TEST(HighScoreScreen, RowsCountLevelsAndAreasFromOneAsTheHudDoes) {
    // The arguments are area, level, moves and name, with area and level counted from zero; both
    // are printed one higher.
    const ScoreRowTexts r = ScoreRowFor(1, 0, 37, "ANNE");
    EXPECT_EQ(r.area, " 2");
    EXPECT_EQ(r.entry, " 1");
    // The number follows a leading blank that is not used up by a second digit, so level 9 gives "
    // 10" and not "10".
    EXPECT_EQ(ScoreRowFor(0, 9, 10000, "QMB GAMES").entry, " 10");
    EXPECT_EQ(r.moves, "   37");
    EXPECT_EQ(r.name, "ANNE");
    // Moves are a blank and then at least four columns: 37 becomes "   37", while 10000 outgrows
    // the four and makes the text six characters long.
    EXPECT_EQ(ScoreRowFor(0, 9, 10000, "QMB GAMES").moves, " 10000");
}

TEST(HighScoreScreen, F1ResetsTheShownAreaOnlyAndWritesTheFile) {
    ScratchDir dir;
    ASSERT_TRUE(InitScore());
    // IsBetterScore does more than compare: it also stores the moves. The 12 read back at the end
    // of the test got into the table through this call.
    ASSERT_TRUE(IsBetterScore(0, 3, 12));
    SetScoreName(0, 3, "FIRST");
    ASSERT_TRUE(IsBetterScore(1, 3, 40));
    SetScoreName(1, 3, "SECOND");
    ASSERT_TRUE(WriteScoreFile());

    // The page is an area counted from zero, so this clears area 1 and must leave area 0 alone.
    ASSERT_TRUE(ResetHighScorePage(1));
    EXPECT_STREQ(g_ScoreTable->entries[1][3].name, "QMB GAMES");
    EXPECT_EQ(g_ScoreTable->entries[1][3].bestMoves, 10000);
    EXPECT_STREQ(g_ScoreTable->entries[0][3].name, "FIRST");

    // The file holds the same: read back into a fresh table.
    ReadScoreFile();
    EXPECT_EQ(g_ScoreTable->entries[0][3].bestMoves, 12);
    // The file written before the reset held 40 here. Reading 10000 shows that ResetHighScorePage
    // wrote the file itself, with no further WriteScoreFile call.
    EXPECT_EQ(g_ScoreTable->entries[1][3].bestMoves, 10000);
    // This test has no fixture to clean up after it, so it frees the global table that InitScore
    // set up.
    FreeScoreTable();
}

// --- name entry ---------------------------------------------------------------

void TypeFrame(NameEntryInput& in, const std::string& keys) {
    // Events within a frame merely replace the pending key; the name changes when EndFrame applies
    // the last one.
    for (char c : keys) in.Event(Typed(c));
    in.EndFrame();
}

TEST(NameEntry, OneCharacterAFrameAtMostTwenty) {
    NameEntryInput in;
    TypeFrame(in, "ab");  // two letters in one frame: only the second
    EXPECT_EQ(in.name, "b");
    // These 19 characters follow the "b" already there and bring the name to exactly 20, the
    // limit. Each gets its own frame, or all but the last would be lost.
    for (char c : std::string("ob Smith 1234567890")) TypeFrame(in, std::string(1, c));
    EXPECT_EQ(in.name, "bob Smith 1234567890");
    ASSERT_EQ(in.name.size(), 20u);
    TypeFrame(in, "X");  // the 21st is ignored
    EXPECT_EQ(in.name.size(), 20u);
    in.Event(KeyDown(SDLK_BACKSPACE, 8));
    // Backspace waits for the end of the frame like a letter does, and EndFrame returns true
    // because the name changed.
    EXPECT_TRUE(in.EndFrame());
    EXPECT_EQ(in.name, "bob Smith 123456789");
    for (char c : std::string("-_.!")) {
        TypeFrame(in, std::string(1, c));
        // Letters, digits and the space were accepted above; these marks are refused and leave the
        // name as it was.
        EXPECT_EQ(in.name, "bob Smith 123456789") << c;
    }
    // A shift pressed last in the frame swallows the letter before it.
    in.Event(Typed('q'));
    in.Event(KeyDown(SDLK_LSHIFT, 0));
    EXPECT_FALSE(in.EndFrame());
    EXPECT_FALSE(in.EndFrame());  // nothing pressed
}

TEST(NameEntry, NoWayOutWithAnEmptyName) {
    NameEntryInput in;
    // Pointer takes just y and the screen height, so Ok is a band across the whole width. Its
    // centre lies 48 below the middle of the screen, at 288.
    in.Pointer(480 / 2 + 48, 480);
    ASSERT_TRUE(in.okUnderPointer);
    in.Event(KeyUp(SDLK_RETURN));
    in.Event(Mouse(true));
    in.Event(Mouse(false));
    EXPECT_FALSE(in.done);
    in.Event(KeyDown(SDLK_BACKSPACE, 8));
    // With nothing to delete, Backspace changes nothing and EndFrame reports false.
    EXPECT_FALSE(in.EndFrame());
    TypeFrame(in, "Z");
    in.Event(KeyUp(SDLK_KP_ENTER));
    // The same kind of key release that was refused above is accepted once the name has one
    // character.
    EXPECT_TRUE(in.done);
}

TEST(NameEntry, OkTakesAPressAndAReleaseOverIt) {
    const struct {
        int y;
        bool over;
    } rows[] = {{240 + 48 - 16, false}, {240 + 48 - 15, true}, {240 + 48 + 15, true}, {240 + 48 + 16, false}};
    // The band reaches 15 pixels either side of 288, both ends included: 273 to 303.
    for (auto r : rows) EXPECT_EQ(NameOkAt(r.y, 480), r.over) << r.y;

    NameEntryInput in;
    TypeFrame(in, "A");
    in.Pointer(100, 480);
    in.Event(Mouse(true));
    in.Pointer(288, 480);
    in.Event(Mouse(false));  // pressed elsewhere, released over Ok
    EXPECT_FALSE(in.done);
    // Each half of the click is tried alone. This press over Ok must be forgotten when the button
    // comes up elsewhere, so the last attempt needs a new press.
    in.Event(Mouse(true));
    in.Pointer(100, 480);
    in.Event(Mouse(false));  // pressed over Ok, released elsewhere
    EXPECT_FALSE(in.done);
    in.Pointer(288, 480);
    in.Event(Mouse(true));
    in.Event(Mouse(false));
    EXPECT_TRUE(in.done);
}

// --- in-game messages ---------------------------------------------------------

TEST(Messages, MoveKeysNeverDismiss) {
    // A player who is steering when a message opens will release one of these keys, which would
    // otherwise close it unread. They are refused even where a click is allowed, as the second
    // argument says here.
    for (SDLKey k : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_KP2, SDLK_KP4, SDLK_KP6, SDLK_KP8})
        EXPECT_FALSE(EndsMessage(KeyUp(k), true)) << k;
    // That argument limits clicks alone: with false, other keys still end the message.
    for (SDLKey k : {SDLK_SPACE, SDLK_RETURN, SDLK_ESCAPE, SDLK_KP5, SDLK_a})
        EXPECT_TRUE(EndsMessage(KeyUp(k), false)) << k;
    EXPECT_FALSE(EndsMessage(KeyDown(SDLK_SPACE, ' '), true));
    EXPECT_FALSE(EndsMessage(Mouse(false), false));  // help message, game won
    EXPECT_TRUE(EndsMessage(Mouse(false), true));
    EXPECT_FALSE(EndsMessage(Mouse(true), true));
}

TEST(Messages, SaveDemoAnswers) {
    const struct {
        SDL_Event e;
        int x;
        DemoAnswer answer;
    } cases[] = {
        {KeyUp(SDLK_RETURN), 500, DemoAnswer::No},  {KeyUp(SDLK_KP_ENTER), 100, DemoAnswer::Yes},
        {KeyUp(SDLK_RETURN), 320, DemoAnswer::Yes}, {KeyUp(SDLK_RETURN), 321, DemoAnswer::No},
        {KeyUp(SDLK_y), 600, DemoAnswer::Yes},      {KeyUp(SDLK_o), 600, DemoAnswer::Yes},
        {KeyUp(SDLK_n), 10, DemoAnswer::No},        {Mouse(false), 10, DemoAnswer::Yes},
        {Mouse(false), 630, DemoAnswer::No},        {KeyUp(SDLK_LEFT), 10, DemoAnswer::None},
        {KeyDown(SDLK_y, 'y'), 10, DemoAnswer::None},
    };
    // Return, Enter and a click answer for the half the pointer is in, and the middle, 640 / 2 =
    // 320, still counts as Yes while 321 is No. The letter keys answer by themselves wherever the
    // pointer is; arrows and key presses give no answer.
    for (const auto& c : cases) EXPECT_EQ(SaveDemoAnswer(c.e, c.x, 640), c.answer) << "x " << c.x;
}

TEST(Hud, TheBombIconOnlyWithABomb) {
    // 640 wide: columns of 91, icons 48 wide start 21 into theirs.
    const HudLayout none = ComputeHudLayout(640, 16, false);
    ASSERT_EQ(none.iconCount, 3);
    EXPECT_EQ(none.labelCount, 3);
    const char expected[] = {'!', '"', '#'};
    // Of seven columns, the icons take numbers 0, 2 and 4: 21, 21 + 182 = 203 and 21 + 364 = 385.
    // The bomb goes into column 6, at 21 + 546 = 567.
    const int xs[] = {21, 203, 385};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(none.icons[i].glyph, expected[i]);
        EXPECT_EQ(none.icons[i].x, xs[i]);
        EXPECT_EQ(none.icons[i].y, 8);
    }
    const HudLayout bomb = ComputeHudLayout(640, 16, true);
    ASSERT_EQ(bomb.iconCount, 4);
    EXPECT_EQ(bomb.labelCount, 4);
    // The space is a real glyph here, the one just before '!' in character order, not a blank.
    EXPECT_EQ(bomb.icons[3].glyph, ' ');
    EXPECT_EQ(bomb.icons[3].x, 567);
    EXPECT_EQ(bomb.labelX[3], 567);
    // Numbers: (c - 2 s) / 2 + c / 2, + 2.5 c, (c - 5 s) / 2 + 4.5 c, each
    // truncated once at the end: 29.5 + 45.5, 29.5 + 227.5, 5.5 + 409.5.
    EXPECT_EQ(bomb.areaX, 75);
    // Truncating each part by itself would lose a pixel: 29 + 227 = 256 instead of 257.
    EXPECT_EQ(bomb.levelX, 257);
    EXPECT_EQ(bomb.movesX, 415);
}

// --- code entry ---------------------------------------------------------------

TEST(CodeEntry, LettersCursorAndLimits) {
    CodeEntryInput in;
    EXPECT_TRUE(in.Event(Typed('b')));
    // The code starts as five A's and a typed letter replaces the one at the cursor, so there are
    // five letters at any time. The length is passed explicitly, so the comparison does not depend
    // on a terminator.
    EXPECT_EQ(std::string(in.code, 5), "BAAAA");
    EXPECT_EQ(in.cursor, 1);
    EXPECT_FALSE(in.Event(Typed('7')));  // a digit changes nothing
    EXPECT_EQ(std::string(in.code, 5), "BAAAA");
    EXPECT_EQ(in.cursor, 1);
    // Letters of either case are stored as capitals, so the lower-case d ends up as D.
    for (char c : std::string("CdEF")) in.Event(Typed(c));
    EXPECT_EQ(std::string(in.code, 5), "BCDEF");
    EXPECT_EQ(in.cursor, 4);  // five letters leave the cursor on the fifth
    in.Event(Typed('z'));
    EXPECT_EQ(std::string(in.code, 5), "BCDEZ");  // a sixth replaces the fifth
    in.Event(KeyUp(SDLK_RIGHT));
    EXPECT_EQ(in.cursor, 4);
    // Six releases are more than the four steps from 4 down to 0, so this also checks that the
    // cursor stops at 0 and does not wrap.
    for (SDLKey k : {SDLK_BACKSPACE, SDLK_LEFT, SDLK_KP4, SDLK_LEFT, SDLK_LEFT, SDLK_LEFT}) in.Event(KeyUp(k));
    EXPECT_EQ(in.cursor, 0);
    in.Event(KeyUp(SDLK_KP6));
    EXPECT_EQ(in.cursor, 1);
    EXPECT_FALSE(in.done);
    in.Event(KeyUp(SDLK_ESCAPE));
    EXPECT_TRUE(in.done);
    // Done says that the screen is over, confirmed that the code should be looked up. Escape sets
    // the first without the second.
    EXPECT_FALSE(in.confirmed);
}

TEST(CodeEntry, ReturnLooksTheCodeUpInEveryArea) {
    ScratchDir dir;
    WriteLevelFile("data/level/level1.lvl", {BoardFromText(OnePushBoard)}, "ABCDE");
    WriteLevelFile("data/level/level2.lvl", {BoardFromText(OnePushBoard)}, "QWERT");
    const struct {
        const char* typed;
        bool found;
        int area;
    } cases[] = {{"qwert", true, 1}, {"ABCDE", true, 0}, {"QWERA", false, 0}};
    // QWERA shares four letters with QWERT and still must not match. Each case needs a new input
    // object, because the letters, cursor and done flag of the last one would remain.
    for (auto c : cases) {
        CodeEntryInput in;
        for (const char* p = c.typed; *p; ++p) in.Event(Typed(*p));
        in.Event(KeyUp(SDLK_RETURN));
        ASSERT_TRUE(in.done);
        // Starting from -1 makes a found level 0 distinguishable from one that was never written.
        int area = -1, level = -1;
        EXPECT_EQ(CodeEntryResult(in, area, level), c.found) << c.typed;
        if (c.found) {
            EXPECT_EQ(area, c.area);
            EXPECT_EQ(level, 0);
        }
    }
    CodeEntryInput escaped;
    escaped.Event(KeyUp(SDLK_ESCAPE));
    int area = -1, level = -1;
    EXPECT_FALSE(CodeEntryResult(escaped, area, level));
}

// --- demo list ----------------------------------------------------------------

TEST(DemoList, FilesOnDiskDecideTheRows) {
    ScratchDir dir;
    // Left uninitialised on purpose of the check that follows: FindDemoFiles has to write false
    // for absent demos as well as true for present ones.
    bool available[AreaCount][LevelsPerArea];
    FindDemoFiles(available);
    for (auto& area : available)
        for (bool a : area) EXPECT_FALSE(a);
    // The name counts area and level from one, so 2 and 3 become indices 1 and 2. A single byte is
    // enough content, since finding a demo does not depend on a valid recording.
    WriteAll("demo/demo_2_3.dem", {0});
    FindDemoFiles(available);
    EXPECT_TRUE(available[1][2]);
    EXPECT_FALSE(available[0][2]);
}

TEST(DemoList, WithNoDemoNoRowCanBeChosen) {
    DemoListInput in;
    for (int row = 0; row < 10; ++row) {
        // Visits each of the ten rows in turn, trying both ways of choosing; neither may finish
        // the screen while no demo is available.
        in.Pointer(300, 96 + 32 * row, 640, 480);
        in.Event(KeyUp(SDLK_RETURN));
        in.Event(Mouse(false));
    }
    EXPECT_FALSE(in.done);
}

TEST(DemoList, RowsButtonsAndPages) {
    DemoListInput in;
    in.available[1][4] = true;
    // Keys move among the ten demo rows only.
    in.Event(KeyUp(SDLK_UP));
    // Up from row 0 wraps to the last demo row, not to the buttons below it, unlike the slot
    // screen, where Back is part of the round.
    EXPECT_EQ(in.current, 9);
    in.Event(KeyUp(SDLK_KP2));
    EXPECT_EQ(in.current, 0);
    // The pointer above the list keeps the current row.
    in.Pointer(300, 40, 640, 480);
    EXPECT_EQ(in.current, 0);
    in.Pointer(300, 96 + 32 * 4 + 3, 640, 480);
    EXPECT_EQ(in.current, 4);
    in.Event(KeyUp(SDLK_RETURN));
    EXPECT_FALSE(in.done);  // page 0 has no demo there
    // Event returns true when the page changes. The pointer is not reported again, so row 4 stays
    // current.
    EXPECT_TRUE(in.Event(KeyUp(SDLK_RIGHT)));
    EXPECT_EQ(in.page, 1);

    // Return with the button row current does nothing.
    in.Pointer(10, 470, 640, 480);
    EXPECT_EQ(in.current, DemoButtonRow);
    EXPECT_EQ(in.button, 0);
    in.Event(KeyUp(SDLK_RETURN));
    EXPECT_FALSE(in.done);
    EXPECT_TRUE(in.Event(Mouse(false)));  // Previous
    EXPECT_EQ(in.page, 0);
    // A second click on Previous wraps from page 0 to page 1, the page that has the demo.
    in.Event(Mouse(false));
    in.Pointer(300, 96 + 32 * 4, 640, 480);
    in.Event(Mouse(false));
    ASSERT_TRUE(in.done);
    EXPECT_TRUE(in.chosen);
    // After a choice, page and current hold the chosen area and level, both counted from zero.
    EXPECT_EQ(in.page, 1);
    EXPECT_EQ(in.current, 4);

    DemoListInput back;
    back.Pointer(320, 470, 640, 480);
    back.Event(Mouse(false));
    EXPECT_TRUE(back.done);
    // Leaving also sets done, so a caller has to check chosen before using page and current.
    EXPECT_FALSE(back.chosen);
    DemoListInput escaped;
    escaped.Event(KeyUp(SDLK_ESCAPE));
    EXPECT_TRUE(escaped.done);
    EXPECT_FALSE(escaped.chosen);
}

// --- credits ------------------------------------------------------------------

TEST(Credits, HeadingsLoseTheirStar) {
    const CreditLine h = ClassifyCreditLine(WideText::FromLatin1("*Fonts"));
    EXPECT_EQ(h.kind, CreditKind::Heading);
    EXPECT_EQ(h.text.ToUtf8(), "Fonts");
    // A star counts as a heading mark at the very start of a line; anywhere else it is kept as
    // text.
    const CreditLine n = ClassifyCreditLine(WideText::FromLatin1("zlib *licence"));
    EXPECT_EQ(n.kind, CreditKind::Normal);
    EXPECT_EQ(n.text.ToUtf8(), "zlib *licence");
    EXPECT_EQ(ClassifyCreditLine(WideText()).kind, CreditKind::Empty);
    EXPECT_EQ(ClassifyCreditLine(WideText::FromLatin1("*")).text.Length(), 0u);
}

TEST(Credits, ThirtyLinesRestartPastMinus960) {
    // The position falls by 0.45 per unit of time, so 2.0 moves it by 0.9. The limit is 32 for
    // each line, 30 * 32 = 960.
    EXPECT_FLOAT_EQ(StepCreditScroll(-959.0f, 2.0f, 30, 480), -959.9f);
    // -959.6 - 0.45 passes -960, so the text starts again at 480 + 16 = 496, below the screen.
    EXPECT_FLOAT_EQ(StepCreditScroll(-959.6f, 1.0f, 30, 480), 496.0f);
    EXPECT_FLOAT_EQ(StepCreditScroll(-960.0f + 0.45f, 1.0f, 30, 480), 496.0f);  // at -960 exactly
    // With no lines the limit is 0, which position 0 has already reached.
    EXPECT_FLOAT_EQ(StepCreditScroll(0.0f, 0.0f, 0, 480), 496.0f);             // no lines
}

TEST(Credits, LinesFadeAtTheEdgesAndGapsAdd32) {
    std::vector<CreditLine> lines;
    lines.push_back(ClassifyCreditLine(WideText::FromLatin1("*Title")));  // 22
    lines.push_back(ClassifyCreditLine(WideText()));                      // +32
    lines.push_back(ClassifyCreditLine(WideText::FromLatin1("body")));    // 16
    lines.push_back(ClassifyCreditLine(WideText::FromLatin1("more")));
    // Title at 10 (fading at the top), body at 64 (full), more at 80.
    auto d = LayOutCredits(lines, 10.0f, 480, 22, 16);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].line, 0);
    EXPECT_NEAR(d[0].alpha, 10 / 63.0f, 1e-6);
    EXPECT_EQ(d[1].line, 2);
    EXPECT_EQ(d[1].y, 64);
    EXPECT_FLOAT_EQ(d[1].alpha, 1.0f);
    // Near the bottom: body at 470 fades in, more at 486 is off the screen.
    d = LayOutCredits(lines, 416.0f, 480, 22, 16);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].y, 470);
    // At the bottom the distance is measured from the line's lower edge, 470 + 16 = 486, and the
    // result is not clamped, which makes it negative here.
    EXPECT_NEAR(d[1].alpha, (480 - 486) / 63.0f, 1e-6);
    // A line wholly above the top is not drawn.
    d = LayOutCredits(lines, -22.0f, 480, 22, 16);
    // The title's lower edge is at -22 + 22 = 0, which already counts as off the screen; the body
    // at 32 and the line after it at 48 remain.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].line, 2);
}

}  // namespace
