/*
 * Writes config.ini and UTF-16 language files into a scratch directory, runs LoadConfig and
 * SaveConfig on them, and compares the options, the texts, the saved bytes and the stderr output
 * exactly. A load goes from config.ini to g_Options, then to the language file named by Lang, then
 * to the font records loader; a failure in the last two makes it return false. The options, the
 * ini lines, the texts and the loader hook are global, so the fixture puts them back after each
 * test.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "res/ini_file.h"
#include "res/language.h"
#include "res/options.h"
#include "test_util.h"

namespace {

// Widens each char to one UTF-16 unit, which is right for ASCII only; a multi-byte UTF-8 letter
// would come out as several wrong units.
std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A language file with every key, "<key>=<key> text", except those in skip.
std::string LanguageFile(const std::string& skip = "") {
    std::u16string text = u"; interface texts\r\n";
    for (const LanguageKey& k : LanguageKeys) {
        // The comparison is exact, so a skip name in another letter case leaves the file complete.
        // With Play skipped, the other keys still get their lines, such as "Quit=Quit text".
        if (skip == k.key) continue;
        text += U16(k.key) + u"=" + U16(k.key) + u" text\r\n";
    }
    // The result must begin with a byte-order mark, since the loader turns down a file without
    // one.
    return Utf16Le(text);
}

class ConfigTest : public ::testing::Test {
protected:
    // As a member it exists before SetUp runs and outlives TearDown, so the relative paths in the
    // tests land in the scratch directory.
    TempDir dir{true};
    void SetUp() override {
        MakeDirs("data");
        // LoadConfig also loads the texts, and Lang is en unless config.ini says otherwise;
        // without this file even a test about plain options would fail.
        WriteBytes("data/text_en.txt", LanguageFile());
    }
    void TearDown() override {
        g_Options = GameOptions();
        g_ConfigIni.Clear();
        FreeLanguage();
        // A test may end with FailingFontLoader installed; left there, it would make the next
        // test's LoadConfig return false.
        SetFontRecordsLoader(nullptr);
    }
};

int s_FontLoaderCalls = 0;
// Returns true only when the texts are already loaded, so a successful LoadConfig proves the
// order: texts first, then font records.
bool FontLoaderSeesTexts() {
    ++s_FontLoaderCalls;
    return TextMessageGameWin.ToUtf8() == "MessageGameWin text";
}
bool FailingFontLoader() { return false; }

}  // namespace

TEST_F(ConfigTest, OptionsAreReadWithDefaultsAndSpeedAtLeastOne) {
    struct Case {
        const char* name;
        std::string file;
        GameOptions expected;
    };
    GameOptions defaults;
    GameOptions full;
    full.Width = 1024, full.Height = 768, full.Speed = 25, full.Difficulty = 2, full.Help = 0, full.Sound = 0,
    full.Music = 0, full.MipMapping = 1, full.Reflect = 1, full.Lang = "en";
    GameOptions odd = defaults;
    // Numbers follow atoi: "  800px" gives 800, "+1" gives 1 and an empty Help gives 0. Speed=0 is
    // raised to 1, and the lower-case width line still sets Width.
    odd.Width = 800, odd.Speed = 1, odd.Help = 0, odd.Difficulty = 1, odd.Height = 600;
    GameOptions slowest = defaults;
    slowest.Speed = 1, slowest.Music = 0;
    const Case cases[] = {
        {"empty file: all defaults", "", defaults},
        {"every key", "Width=1024\nHeight=768\nSpeed=25\nDifficulty=2\nHelp=0\nSound=0\nMusic=0\nMipMapping=1\n"
                      "Reflect=1\nLang=en\n", full},
        {"atoi rules and Speed 0", "width=  800px\n Height=1\nSpeed=0\nHelp=\nDifficulty=+1\nHeight=600abc\n", odd},
        {"not a number is 0", "Speed=fast\nMusic=off\n", slowest},
        {"negative Speed", "Speed=-5\nMusic=0\n", slowest},
    };
    // Nothing is reset between rows. The row after "every key" expects defaults for the keys its
    // file lacks, so a load must not carry over values from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("config.ini", c.file);
        ASSERT_TRUE(LoadConfig());
        const GameOptions& o = g_Options;
        const GameOptions& e = c.expected;
        EXPECT_EQ(o.Width, e.Width);
        EXPECT_EQ(o.Height, e.Height);
        EXPECT_EQ(o.Speed, e.Speed);
        EXPECT_EQ(o.Difficulty, e.Difficulty);
        EXPECT_EQ(o.Help, e.Help);
        EXPECT_EQ(o.Sound, e.Sound);
        EXPECT_EQ(o.Music, e.Music);
        EXPECT_EQ(o.MipMapping, e.MipMapping);
        EXPECT_EQ(o.Reflect, e.Reflect);
        EXPECT_EQ(o.Lang, e.Lang);
        EXPECT_EQ(o.PendingWidth, e.Width);
        EXPECT_EQ(o.PendingHeight, e.Height);
    }
}

// Each row crashed or stopped the start-up, or overflowed the scene's
// arithmetic, before: the value goes back to its default with one line on
// stderr, the others keep theirs, and LoadConfig still succeeds.
TEST_F(ConfigTest, OutOfRangeValuesTakeTheirDefaultsWithOneLine) {
    // Both ends of a range are allowed: 7680, 200 and 1000 pass without a message, while 1001
    // falls back to 10. The member pointer lets one loop check whichever option the row is about.
    struct Case {
        const char* file;
        int GameOptions::*field;
        int expected;
        const char* message;  // "" when the value is in range
    } const cases[] = {
        {"Width=100000\n", &GameOptions::Width, 640, "config.ini : Width=100000 out of range (320..7680), using 640\n"},
        {"Width=-640\n", &GameOptions::Width, 640, "config.ini : Width=-640 out of range (320..7680), using 640\n"},
        {"Width=0\n", &GameOptions::Width, 640, "config.ini : Width=0 out of range (320..7680), using 640\n"},
        {"Width=7680\n", &GameOptions::Width, 7680, ""},
        {"Height=99999999\n", &GameOptions::Height, 480,
         "config.ini : Height=99999999 out of range (200..4320), using 480\n"},
        {"Height=200\n", &GameOptions::Height, 200, ""},
        {"Speed=2147483647\n", &GameOptions::Speed, 10,
         "config.ini : Speed=2147483647 out of range (1..1000), using 10\n"},
        {"Speed=1001\n", &GameOptions::Speed, 10, "config.ini : Speed=1001 out of range (1..1000), using 10\n"},
        {"Speed=1000\n", &GameOptions::Speed, 1000, ""},
        {"Speed=-2147483648\n", &GameOptions::Speed, 1, ""},  // below 1 becomes 1, as ever
        {"Difficulty=3\n", &GameOptions::Difficulty, 0, "config.ini : Difficulty=3 out of range (0..2), using 0\n"},
        {"Difficulty=-1\n", &GameOptions::Difficulty, 0,
         "config.ini : Difficulty=-1 out of range (0..2), using 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteBytes("config.ini", std::string(c.file) + "Music=0\n");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(LoadConfig());
        // The whole output is compared, so a second line or a message for an accepted value fails
        // the row.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(g_Options.*c.field, c.expected);
        EXPECT_EQ(g_Options.Music, 0);
        EXPECT_EQ(g_Options.PendingWidth, g_Options.Width);
        EXPECT_EQ(g_Options.PendingHeight, g_Options.Height);
    }
}

TEST_F(ConfigTest, SaveWritesOnlyKeysOfTheFileInReverseOrder) {
    // The comment and the section line are not written back by a save. Speed=0 becomes 1 on
    // loading, and that corrected value is what the saved file holds.
    WriteBytes("config.ini", "; my options\n[Options]\nwidth=640\nSpeed=0\nHelp=1\nWidth=800\nSound=0\n");
    ASSERT_TRUE(LoadConfig());
    EXPECT_EQ(g_Options.Width, 800);
    EXPECT_EQ(g_Options.Lang, "en");
    g_Options.Width = 1024;
    g_Options.Help = 0;
    g_Options.Music = 0;  // not in the file: never added
    ASSERT_TRUE(SaveConfig());
    // Only the newest Width is set; the older lower-case line keeps its
    // value and its spelling. No Lang line appears.
    EXPECT_EQ(ReadBytes("config.ini"), "Sound=0\nWidth=1024\nHelp=0\nSpeed=1\nwidth=640\n");

    // Loading the saved file and saving again restores the original order.
    g_ConfigIni.Clear();
    // The last matching line wins whatever its letter case, so width=640 now supplies Width. The
    // next save updates that line and leaves Width=1024 as it stands.
    ASSERT_TRUE(LoadConfig());
    EXPECT_EQ(g_Options.Width, 640) << "the lower-case line is now the last one";
    ASSERT_TRUE(SaveConfig());
    EXPECT_EQ(ReadBytes("config.ini"), "width=640\nSpeed=1\nHelp=0\nWidth=1024\nSound=0\n");
}

TEST_F(ConfigTest, FailedSaveKeepsTheOldFile) {
    const std::string original = "Width=800\nHeight=600\nSpeed=10\nHelp=1\n";
    WriteBytes("config.ini", original);
    ASSERT_TRUE(LoadConfig());
    g_Options.Width = 1024;

    // A disk that takes no more than a few bytes: the write fails part-way.
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
    // afterwards.
    struct rlimit small = old;
    small.rlim_cur = 8;
    // Writing past the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets
    // the write fail with an error that SaveConfig can report.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, once the limit and the handler are restored, so the
    // test's own output is not cut short.
    bool saved = SaveConfig();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes("config.ini"), original);
    EXPECT_EQ(ListDir(".").size(), 2u) << "only config.ini and data";
    EXPECT_EQ(g_Options.Width, 1024) << "the options stay in memory";
    EXPECT_TRUE(SaveConfig());
    // The order is reversed once against the original, so the failed attempt did not disturb the
    // lines held in memory.
    EXPECT_EQ(ReadBytes("config.ini"), "Help=1\nSpeed=10\nHeight=600\nWidth=1024\n");
}

TEST_F(ConfigTest, LanguageTextsAreLoadedForLang) {
    WriteBytes("config.ini", "Lang=fr\n");
    std::u16string fr = u"Play=Jouer\r\n";
    // Play is left out of the common part and added in French, so one text differs from the "<key>
    // text" pattern and shows which file was read.
    WriteBytes("data/text_fr.txt", LanguageFile("Play") + Utf16Le(fr, ""));
    SetFontRecordsLoader(FontLoaderSeesTexts);
    s_FontLoaderCalls = 0;
    ASSERT_TRUE(LoadConfig());
    EXPECT_EQ(g_Options.Lang, "fr");
    EXPECT_EQ(s_FontLoaderCalls, 1) << "the font records are read after the texts";
    EXPECT_EQ(TextPlay.ToUtf8(), "Jouer");
    for (const LanguageKey& k : LanguageKeys) {
        if (std::string(k.key) != "Play") {
            EXPECT_EQ(k.text->ToUtf8(), std::string(k.key) + " text");
        }
        // Compares pointers: the lookup by name must give the very text object listed for the key.
        EXPECT_EQ(LanguageText(k.key), k.text);
    }
    EXPECT_EQ(LanguageText("ON"), &TextOn);
    EXPECT_EQ(LanguageText("Missing"), nullptr);
    EXPECT_EQ(g_TextTable.Path(), "data/text_fr.txt");

    // The config and texts are still good here, so the false result comes from the font loader
    // alone.
    SetFontRecordsLoader(FailingFontLoader);
    EXPECT_FALSE(LoadConfig());
}

// Language keys must match in letter case, unlike the keys of config.ini: "play=jouer" does not
// stand in for Play. In the last row Quit is missing from the English file, so the second message
// proves that the fallback file was really read.
TEST_F(ConfigTest, LanguageFailuresStopLoadConfig) {
    struct Case {
        const char* name;
        std::string config;
        std::string languageFile;  // written as data/text_en.txt unless empty
        std::string message;
    } const cases[] = {
        {"file missing", "Lang=de\n", "", "Langage File data/text_de.txt not found"},
        {"no byte-order mark", "", "Game=Spiel\n",
         "data/text_en.txt : Not a Unicode UTF16 File\nLangage File data/text_en.txt not found"},
        {"first key missing", "", LanguageFile("Game"), "Couldn't read Key 'Game' in langage File data/text_en.txt\n"},
        {"64th key missing", "", LanguageFile("MessageGameWin"),
         "Couldn't read Key 'MessageGameWin' in langage File data/text_en.txt\n"},
        {"key only in other letter case", "", LanguageFile("Play") + Utf16Le(u"play=jouer\n", ""),
         "Couldn't read Key 'Play' in langage File data/text_en.txt\n"},
        {"unsafe Lang falls back to en", "Lang=../../etc/x\n", LanguageFile("Quit"),
         "config.ini : Lang '../../etc/x' is not a language code, using 'en'\n"
         "Couldn't read Key 'Quit' in langage File data/text_en.txt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("config.ini", c.config);
        // A row without content leaves the English file from SetUp in place; that does no harm, as
        // its config asks for de.
        if (!c.languageFile.empty()) WriteBytes("data/text_en.txt", c.languageFile);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadConfig());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

TEST_F(ConfigTest, MissingConfigIsFatal) {
    ::setenv("ZORVATH_NO_DIALOG", "1", 1);
    // Unlike a language failure, which returns false, a missing config.ini ends the process.
    // EXPECT_EXIT runs the call in a child process, so the other tests go on.
    EXPECT_EXIT(LoadConfig(), ::testing::ExitedWithCode(1), "^ Error: 'Cannot Load : config\\.ini'\n$");
}
