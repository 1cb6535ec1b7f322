/*
 * Checks ReadProfileString, which looks up a key below a section in an ini file, copies the value
 * or a default into the caller's buffer and returns the copied length without the terminating
 * zero.
 */
#include "platform/profile_ini.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

TEST(ProfileReader, ValueBelowTheSectionOrTheDefault) {
    TempDir dir;
    const std::string path = dir / "font.ini";
    WriteBytes(path,
               "; fonts\r\n[Logo]\r\nColor1=1,0.5,0\r\nColor2 = 0,1,0 \r\n\r\n"
               "[FontMenuBig]\nFont=data/font/menu.ttf\nSize=24\nShadowOffset=2,2\nEmpty=\n"
               "[fontmenusmall]\nSize=12\nSize=99\n"
               "[Other]\nColor1=9,9,9\nLine without equals\n");
    struct Case {
        const char *section, *key, *def, *expected;
    } const cases[] = {
        {"Logo", "Color1", "1,1,1", "1,0.5,0"},
        {"Logo", "Color2", "1,1,1", "0,1,0"},
        {"Logo", "Color3", "1,1,1", "1,1,1"},
        {"logo", "COLOR1", "", "1,0.5,0"},
        {"FontMenuBig", "Font", "", "data/font/menu.ttf"},
        {"FontMenuBig", "Size", "8", "24"},
        {"FontMenuBig", "Empty", "8", ""},
        {"FontMenuBig", "Color1", "1,1,1", "1,1,1"},  // only in other sections
        {"FontMenuSmall", "Size", "8", "12"},
        {"FontGameBig", "Size", "8", "8"},
        {"Other", "Line without equals", "d", "d"},
        {"Logo", "Color3", nullptr, ""},
    };
    // Section and key names ignore case, blanks around the key and value are dropped, and the
    // first duplicate wins, so "Size" gives 12 and not 99. An empty value counts as found and does
    // not fall back to the default, while a null default acts as an empty one.
    for (const Case& c : cases) {
        // Preset so that a call that writes nothing is noticed.
        char out[ProfileValueSize] = "junk";
        size_t n = ReadProfileString(c.section, c.key, c.def, out, sizeof out, path.c_str());
        EXPECT_STREQ(out, c.expected) << c.section << "/" << c.key;
        EXPECT_EQ(n, std::string(c.expected).size());
    }
    char out[ProfileValueSize];
    // A missing file behaves like a missing key and yields the default.
    ReadProfileString("Logo", "Color1", "1,1,1", out, sizeof out, (dir / "missing.ini").c_str());
    EXPECT_STREQ(out, "1,1,1");
}

TEST(ProfileReader, LongValuesAreCutToTheBuffer) {
    TempDir dir;
    const std::string path = dir / "font.ini";
    WriteBytes(path, "[S]\nK=" + std::string(1000, 'v') + "\n");
    // The 8 spare bytes, filled with '#', reveal a write past the size passed in.
    char out[ProfileValueSize + 8];
    std::fill(out, out + sizeof out, '#');
    EXPECT_EQ(ReadProfileString("S", "K", "", out, ProfileValueSize, path.c_str()), ProfileValueSize - 1);
    EXPECT_EQ(std::string(out), std::string(ProfileValueSize - 1, 'v'));
    EXPECT_EQ(out[ProfileValueSize], '#') << "written past the buffer";
    // The default is cut by the same rule as a value from the file.
    EXPECT_EQ(ReadProfileString("S", "Missing", std::string(300, 'd').c_str(), out, ProfileValueSize, path.c_str()),
              ProfileValueSize - 1);
    EXPECT_EQ(ReadProfileString("S", "K", "", out, 0, path.c_str()), 0u);
    // The 'd' is left from the previous call; storing the value of K would have made it 'v'.
    EXPECT_EQ(out[0], 'd') << "a zero-sized buffer is not touched";
}
