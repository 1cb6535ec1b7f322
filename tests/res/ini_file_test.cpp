/*
 * Tests the configuration reader at two levels. Lines() runs ReadIniLine over raw bytes and pins
 * down what becomes an entry, while the IniFile tests go through Load, Get, Set and Save with
 * files and archive members. A loaded list runs from the last line of the file to the first, and
 * the expectations on duplicates and saved order follow from that. Failures come in three kinds: a
 * load that ends the process, a load cut at a size limit that still succeeds, and a save that
 * returns false.
 */
#include "res/ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

// Every line ReadIniLine gives for the bytes, as "key|value" for entries,
// "<long>" for dropped over-long lines.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::string copy = bytes;
    // The stream reads straight from copy, which must therefore outlive it. Empty input goes
    // through tmpfile because fmemopen may refuse a size of zero.
    FILE* f = copy.empty() ? std::tmpfile() : fmemopen(&copy[0], copy.size(), "r");
    EXPECT_NE(f, nullptr);
    // The bound makes a reader that never reports the end fail the comparison instead of hanging
    // the test.
    for (int guard = 0; guard < 100000; ++guard) {
        IniLine line = ReadIniLine(f);
        if (line.tooLong) out.push_back("<long>");
        if (line.entry) out.push_back(line.key + "|" + line.value);
        // Checked last, so that an entry or a dropped line reported together with the end still
        // counts.
        if (line.end) break;
    }
    std::fclose(f);
    return out;
}

using V = std::vector<std::string>;

// Joins the entries in list order, so a comparison checks the order as well as the content.
std::string Keys(const IniFile& ini) {
    std::string s;
    for (const IniEntry* e = ini.First(); e; e = e->next) s += e->key + "=" + e->value + ";";
    return s;
}

}  // namespace

TEST(IniLineReader, SplitsTrimsAndSkipsAsTheFileFormatSays) {
    struct Case {
        const char* name;
        std::string bytes;
        V lines;
    } const cases[] = {
        {"plain", "Width=800\n", {"Width|800"}},
        {"empty value", "a=\n", {"a|"}},
        {"two characters and line end: ignored", "ab\n", {}},
        {"two characters at the end: ignored", "x=", {}},
        {"last line without line end", "Speed=4", {"Speed|4"}},
        {"blanks kept around '='; trailing blanks and controls gone", "Key = v \t\x01\r\n", {"Key | v"}},
        {"line starting with '='", "=v\n", {"|v"}},
        {"sections and comments carry nothing", "[Options]\n; comment\n# note\nLang=fr\n", {"Lang|fr"}},
        {"only the first '=' splits", "a=b=c\n", {"a|b=c"}},
        {"bytes above 127 stay", "\xC3\xA9t\xE9=\xE9t\xE9\xA0\n", {"\xC3\xA9t\xE9|\xE9t\xE9\xA0"}},
        {"CR, LF and zero all end lines", std::string("a=1\rb=2\r\nc=3\0d=4\n", 17), {"a|1", "b|2", "c|3", "d|4"}},
        {"empty file", "", {}},
    };
    // The line end matters for the shortest lines: "a=" followed by a line end is an entry with an
    // empty value, but "x=" at the very end of the bytes is ignored. The case with a zero byte
    // passes its length of 17, since a string built from the bare literal would stop at that zero.
    for (const Case& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.name;
}

TEST(IniLineReader, OverLongLinesAreDroppedWholeWithoutOverrun) {
    // The two characters of "k=" plus IniLineBufferSize - 4 values make the longest line that is
    // still accepted; the second check below adds one more character and the line is dropped.
    const std::string longest = "k=" + std::string(IniLineBufferSize - 4, 'v');  // 3998 characters
    ASSERT_EQ(longest.size(), IniLineBufferSize - 2);
    EXPECT_EQ(Lines(longest + "\nnext=1\n"), (V{"k|" + longest.substr(2), "next|1"}));
    EXPECT_EQ(Lines(longest + "v\nnext=1\n"), (V{"<long>", "next|1"}));
    // The tail of a dropped line must not become an entry of its own.
    EXPECT_EQ(Lines(std::string(5000, 'x') + "Width=1\r\nHeight=2"), (V{"<long>", "Height|2"}));
    // The line is several times the buffer size, yet it must be reported once and not once per
    // refill.
    EXPECT_EQ(Lines(std::string(20000, '=')), (V{"<long>"}));
}

TEST(IniFile, GetSetAndSaveFollowTheNewestFirstList) {
    TempDir dir;
    const std::string path = dir / "config.ini";
    WriteBytes(path,
               "; options\n[Config]\nwidth=800\nHeight=600\nWidth=1024\nHelp=\n=nokey\nLang=fr\nSpeed = 4\nReflect=1");
    IniFile ini;
    ASSERT_TRUE(ini.Load(path.c_str()));
    EXPECT_EQ(ini.Path(), path);

    std::string v = "untouched";
    // Keys match without regard to case, so "width=800" and "Width=1024" are duplicates; the later
    // line sits nearer the head of the list and is found first.
    EXPECT_TRUE(ini.Get("WIDTH", v));
    EXPECT_EQ(v, "1024") << "a key present twice yields its last occurrence";
    EXPECT_TRUE(ini.Get("help", v));
    EXPECT_EQ(v, "");
    EXPECT_TRUE(ini.Get("Reflect", v));
    EXPECT_EQ(v, "1") << "last line without line end";
    // A failed Get must leave the caller's value alone, which lets callers preset a default.
    v = "untouched";
    EXPECT_FALSE(ini.Get("Speed", v)) << "'Speed ' ends in a blank";
    EXPECT_FALSE(ini.Get("Missing", v));
    EXPECT_EQ(v, "untouched");

    // Set replaces the value but keeps the key as the file spelled it: the save below writes
    // "Height", not "HEIGHT".
    EXPECT_TRUE(ini.Set("HEIGHT", "768"));
    EXPECT_FALSE(ini.Set("Music", "0")) << "Set never adds";
    ASSERT_TRUE(ini.Save(path.c_str()));
    // Saving writes the list from its head, so the lines come out reversed, without the comment
    // and the section header. Both duplicates are kept.
    EXPECT_EQ(ReadBytes(path), "Reflect=1\nSpeed = 4\nLang=fr\n=nokey\nHelp=\nWidth=1024\nHeight=768\nwidth=800\n");

    // Loading the saved file reverses the order again.
    IniFile again;
    ASSERT_TRUE(again.Load(path.c_str()));
    // After this round trip "width=800" heads the list, so a lookup of the duplicated key would
    // now find 800 instead of 1024.
    EXPECT_EQ(Keys(again), "width=800;Height=768;Width=1024;Help=;=nokey;Lang=fr;Speed = 4;Reflect=1;");

    // Load replaces what was there.
    WriteBytes(path, "Only=1\n");
    ASSERT_TRUE(again.Load(path.c_str()));
    EXPECT_EQ(Keys(again), "Only=1;");
}

TEST(IniFile, LoadsArchiveMembers) {
    TempDir dir(true);
    WriteZip("data.pak", {{"data/theme1/theme.ini", "[Theme]\nShadow=0.5\n"}});
    IniFile ini;
    // The member is stored as "theme.ini"; the different case in the request must not matter.
    ASSERT_TRUE(ini.Load("zip:data.pak,data/theme1/THEME.ini"));
    std::string v;
    EXPECT_TRUE(ini.Get("shadow", v));
    EXPECT_EQ(v, "0.5");
}

TEST(IniFile, UnreadableFileIsFatal) {
    TempDir dir(true);
    MakeDirs("adir.ini");
    ::setenv("ZORVATH_NO_DIALOG", "1", 1);
    // Three ways to fail: no such file, a directory, which on Linux can be opened for reading but
    // not read, and an archive that was never written. The message must name the path as it was
    // given.
    for (const char* path : {"missing.ini", "adir.ini", "zip:data.pak,data/theme.ini"}) {
        IniFile ini;
        EXPECT_EXIT(ini.Load(path), ::testing::ExitedWithCode(1),
                    std::string(" Error: 'Cannot Load : ") + path + "'");
    }
}

// A file that never ends, or is far too long, hung the start-up: reading
// stops at the limit with one line naming the file, and keeps what came
// before the cut.
TEST(IniFile, ReadingStopsAtTheLimit) {
    TempDir dir;
    const std::string head = "Width=800\nSpeed=4\n";
    // Fills the gap between head and tail with line ends, which yield no entries, so the result is
    // exactly total bytes long. With a total of IniFileMaxBytes + 5, the 10 characters of
    // "Height=768" start 5 bytes before the limit: "Heigh" is inside and "t=768" beyond it.
    auto padded = [&](size_t total, const std::string& tail) {
        return head + std::string(total - head.size() - tail.size(), '\n') + tail;
    };
    struct Case {
        const char* name;
        std::string target;  // the file, or a link target when it starts with '/'
        std::string bytes;
        bool cut;
        const char* height;  // Height read, "" when absent
    } const cases[] = {
        {"endless zeros", "/dev/zero", "", true, ""},
        {"endless random bytes", "/dev/urandom", "", true, ""},
        {"a line cut by the limit is dropped", "", padded(IniFileMaxBytes + 5, "Height=768"), true, ""},
        {"exactly the limit, no line end", "", padded(IniFileMaxBytes, "Height=768"), false, "768"},
        {"one line of over a megabyte", "", head + std::string(3 * IniFileMaxBytes, 'x') + "\nHeight=1\n", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "config.ini";
        // A link left by an earlier case has to go first: symlink fails on an existing name, and
        // writing would follow the link to the device.
        std::remove(path.c_str());
        if (!c.target.empty()) {
            ASSERT_EQ(::symlink(c.target.c_str(), path.c_str()), 0);
        } else {
            WriteBytes(path, c.bytes);
        }
        IniFile ini;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(ini.Load(path.c_str()));
        const std::string err = testing::internal::GetCapturedStderr();
        // Compares presence with c.cut, so the notice must appear for a cut file and must be
        // absent for a file of exactly the limit.
        EXPECT_EQ(err.find(path + " : longer than 1048576 bytes, reading stopped there\n") != std::string::npos, c.cut)
            << err;
        std::string v;
        // The device cases have no head, so there is no Width to look for.
        if (c.target.empty()) {
            EXPECT_TRUE(ini.Get("Width", v));
            EXPECT_EQ(v, "800");
        }
        // Get leaves v as it is on a miss, so it must start empty for the comparison with "" to
        // hold.
        v.clear();
        EXPECT_EQ(ini.Get("Height", v), *c.height != 0);
        EXPECT_EQ(v, c.height);
    }
}

TEST(IniFile, FailedSaveLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir / "config.ini";
    WriteBytes(path, "Width=800\n");
    IniFile ini;
    ASSERT_TRUE(ini.Load(path.c_str()));
    ASSERT_TRUE(ini.Set("Width", "1024"));
    // Fails because the directory "gone" does not exist; the next attempt fails because the target
    // is itself a directory.
    EXPECT_FALSE(ini.Save((dir / "gone/config.ini").c_str()));
    MakeDirs(dir / "taken");
    EXPECT_FALSE(ini.Save((dir / "taken").c_str()));
    EXPECT_EQ(ReadBytes(path), "Width=800\n");
    // The two names are config.ini and the directory "taken"; a leftover temporary file would be a
    // third.
    EXPECT_EQ(ListDir(dir.path()).size(), 2u) << "no half-written file left behind";
}
