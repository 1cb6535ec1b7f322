/*
 * Exercises the path from a UTF-16 file to a translated text: Utf16TextFile checks the mark and
 * hands out lines as WideText, and TextTable loads such lines and looks up the value for a key.
 * The tests build their files with Utf16Le, so units, marks and stray bytes are under exact
 * control. Throughout, a failed read or lookup must leave the caller's text unchanged.
 */
#include "res/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace {

// Goes through a vector because char16_t and uint16_t are distinct types. The vector is gone once
// W returns, so the tests rely on WideText holding its own copy of the units.
WideText W(const std::u16string& s) {
    std::vector<uint16_t> u(s.begin(), s.end());
    return WideText(u.data(), u.size());
}

std::vector<std::u16string> ReadAll(const std::string& path) {
    std::vector<std::u16string> lines;
    Utf16TextFile f;
    EXPECT_TRUE(f.Open(path.c_str())) << path;
    WideText line;
    while (f.ReadLine(line)) lines.emplace_back(line.Units(), line.Units() + line.Length());
    // Reading past the end must go on failing rather than start over or repeat the last line.
    EXPECT_FALSE(f.ReadLine(line)) << "stays at the end";
    return lines;
}

using L = std::vector<std::u16string>;

}  // namespace

TEST(WideText, CopiesAndEmptyTexts) {
    WideText a = W(u"Jouer");
    WideText b = a;
    // Changing a after the copy shows that b does not share its units.
    a = W(u"x");
    EXPECT_EQ(b, W(u"Jouer"));
    b = b;  // self-assignment keeps the text
    EXPECT_EQ(b.ToUtf8(), "Jouer");
    WideText e;
    EXPECT_EQ(e.Length(), 0u);
    // Even an empty text gives a readable pointer to a terminating zero, not null.
    EXPECT_EQ(e.Units()[0], 0);
    b = e;
    EXPECT_TRUE(b.Empty());
    // The last character is a surrogate pair, two units that must be joined into one four-byte
    // sequence; converting each unit by itself would give two three-byte ones.
    EXPECT_EQ(W(u"\u00e9\u20ac\U0001F600").ToUtf8(), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf16TextFile, MarksLinesAndOddLengths) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        L lines;
    } const cases[] = {
        {"FF FE", Utf16Le(u"a=1\nb=2\n"), {u"a=1", u"b=2"}},
        {"FE FF read little-endian all the same", Utf16Le(u"a=1\n", "\xFE\xFF"), {u"a=1"}},
        {"one mark byte is enough", Utf16Le(u"x\n", "\x41\xFE"), {u"x"}},
        {"CR, tab and other controls cut the line", Utf16Le(u"k=v\r\nk=v\tcomment\nk\x01z\n\n"),
         {u"k=v", u"k=v", u"k", u""}},
        {"last line without line end", Utf16Le(u"one\ntwo"), {u"one", u"two"}},
        {"odd byte count: the last byte is ignored", Utf16Le(u"ab\nc") + "d", {u"ab", u"c"}},
        {"odd byte right after the mark", "\xFF\xFE" "d", {}},
        {"mark only", "\xFF\xFE", {}},
        {"non-ASCII units", Utf16Le(u"Caf\u00e9=\u20ac\n"), {u"Caf\u00e9=\u20ac"}},
    };
    // A control character ends the text of a line but not the line itself: "k\x01z" gives "k", and
    // "z" is skipped up to the line end. In the table, "\xFF\xFE" and "d" are separate literals
    // because d is a hex digit and would otherwise join the escape.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / "t.txt", c.bytes);
        EXPECT_EQ(ReadAll(dir / "t.txt"), c.lines);
    }

    // A line longer than the reader's buffer comes back in pieces.
    std::u16string longLine(2500, u'w');
    WriteBytes(dir / "long.txt", Utf16Le(longLine + u"\nend\n"));
    // 1023 + 1023 + 454 = 2500 units: nothing is lost at the seams, and the line end after the
    // last piece adds no empty line.
    EXPECT_EQ(ReadAll(dir / "long.txt"),
              (L{std::u16string(1023, u'w'), std::u16string(1023, u'w'), std::u16string(454, u'w'), u"end"}));
}

TEST(Utf16TextFile, RefusesWhatIsNotUtf16) {
    TempDir dir;
    WriteBytes(dir / "ascii.txt", "Play=Jouer\n");
    WriteBytes(dir / "one.txt", "\xFF");
    WriteBytes(dir / "none.txt", "");
    Utf16TextFile f;
    WideText line = W(u"kept");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(f.Open((dir / "ascii.txt").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), dir / "ascii.txt" + " : Not a Unicode UTF16 File\n");

    // Fetching the captured output ended the first capture, so a new one is needed for the silent
    // failures.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f.Open((dir / "one.txt").c_str()));
    EXPECT_FALSE(f.Open((dir / "none.txt").c_str()));
    EXPECT_FALSE(f.Open((dir / "missing.txt").c_str()));
    // A path of PathSize characters leaves no room for its terminating zero.
    EXPECT_FALSE(f.Open(std::string(Utf16TextFile::PathSize, 'p').c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "only a wrong mark is reported";
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.ReadLine(line));
    // The line was preset to "kept" so that a write by the failed read would show.
    EXPECT_EQ(line, W(u"kept"));
}

TEST(TextTable, FindFollowsTheFileFormat) {
    TempDir dir;
    WriteBytes(dir / "text.txt", Utf16Le(u"Play=Jouer\r\n"
                                         u"play=lowercase\r\n"
                                         u"Quit =with blank\r\n"
                                         u"Formula=a=b\r\n"
                                         u"Dup=first\r\nDup=second\r\n"
                                         u"Tabbed=before\tafter\r\n"
                                         u"Empty=\r\n"
                                         u"a line without equals\r\n"
                                         u"\r\n"
                                         u"=no key\r\n"));
    TextTable table;
    ASSERT_TRUE(table.Load((dir / "text.txt").c_str()));
    EXPECT_TRUE(table.Loaded());
    // Counts lines, not distinct keys: both "Dup" lines and the one without '=' are included, and
    // just the blank line is left out.
    EXPECT_EQ(table.Count(), 10u) << "every non-empty line, with or without '='";

    struct Case {
        const char* key;
        bool found;
        std::u16string value;
    } const cases[] = {
        {"Play", true, u"Jouer"},  {"play", true, u"lowercase"}, {"PLAY", false, u""},
        {"Quit", false, u""},      {"Quit ", true, u"with blank"}, {"Formula", true, u"a=b"},
        {"Dup", true, u"first"},   {"Tabbed", true, u"before"},   {"Empty", true, u""},
        {"a line without equals", false, u""},
    };
    // Unlike in IniFile, keys are compared with case and the first of two duplicates wins. "Empty"
    // is found with an empty value, which differs from a miss: there out keeps its preset text.
    for (const Case& c : cases) {
        WideText out = W(u"untouched");
        EXPECT_EQ(table.Find(c.key, out), c.found) << c.key;
        EXPECT_EQ(out, c.found ? W(c.value) : W(u"untouched")) << c.key;
    }
    WideText out;
    EXPECT_TRUE(table.Find(WideText(), out)) << "the '=no key' line has an empty key";
    EXPECT_EQ(out, W(u"no key"));

    // A failed Load still drops the earlier content, so the table ends up empty rather than stale.
    EXPECT_FALSE(table.Load((dir / "missing.txt").c_str()));
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_FALSE(table.Find("Play", out));
}
