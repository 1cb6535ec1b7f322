// The data tools run as programs: level compiler, archive packer, language
// file compiler.
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>

#include "game/level.h"
#include "levelc/level_source.h"
#include "res/language.h"
#include "test_util.h"

namespace {

// The twelve empty rows must stay: a level has fifteen, and a level with fewer is refused.
const char* const kRows =
    "#######\n#@ $ .#\n#######\n\n\n\n\n\n\n\n\n\n\n\n\n";

std::string Area(const char* prefix) {
    std::string s = "; test area\n";
    for (int l = 0; l < LevelsPerArea; ++l)
        s += std::string("level ") + prefix + static_cast<char>('A' + l) + "\n" + kRows + "\n";
    return s;
}

TEST(LevelCompiler, CompilesDeterministicallyAndDumpsBack) {
    TempDir dir;
    WriteFile(dir / "a.txt", Area("WXYZ"));
    // Two compilations of one source must agree byte for byte, so nothing like a time or an output
    // name may enter the file.
    RunResult r1 = RunProgram({LEVELC_PATH, dir / "a.txt", dir / "one.lvl"});
    ASSERT_EQ(r1.status, 0) << r1.err;
    RunResult r2 = RunProgram({LEVELC_PATH, dir / "a.txt", dir / "two.lvl"});
    ASSERT_EQ(r2.status, 0) << r2.err;
    const std::string bytes = ReadFile(dir / "one.lvl");
    EXPECT_EQ(bytes.size(), 6050u);
    EXPECT_EQ(bytes, ReadFile(dir / "two.lvl"));
    EXPECT_FALSE(FileExists(dir / "one.lvl.tmp"));

    LevelSet set;
    ASSERT_TRUE(LoadLevelFileInto((dir / "one.lvl").c_str(), set));
    EXPECT_EQ(std::string(set.codes[3].letters, 5), "WXYZD");
    // Index 3 is the fourth level, WXYZD. In its row '#@ $ .#' the start is at x = 1, the object
    // at x = 3 and the hole at x = 5.
    EXPECT_EQ(set.grids[3].at(1, 1), Start);
    EXPECT_EQ(set.grids[3].at(3, 1), Objet);
    EXPECT_EQ(set.grids[3].at(5, 1), Hole);
    EXPECT_EQ(set.grids[3].at(0, 0), 24);  // corner: down, right

    RunResult dump = RunProgram({LEVELC_PATH, "--dump", dir / "one.lvl"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    WriteFile(dir / "dumped.txt", dump.out);
    RunResult back = RunProgram({LEVELC_PATH, dir / "dumped.txt", dir / "back.lvl"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(ReadFile(dir / "back.lvl"), bytes);
}

TEST(LevelCompiler, RefusesAndWritesNothing) {
    TempDir dir;
    std::string nine = Area("WXYZ");
    nine = nine.substr(0, nine.rfind("level "));
    WriteFile(dir / "nine.txt", nine);
    std::string broken = Area("WXYZ");
    broken.replace(broken.find("#@ $"), 4, "#  $");  // level 1 loses its start
    WriteFile(dir / "nostart.txt", broken);
    WriteFile(dir / "ok.txt", Area("WXYZ"));
    std::string clash = Area("QQQQ");
    clash.replace(clash.find("QQQQF"), 5, "WXYZB");
    WriteFile(dir / "clash.txt", clash);

    struct Case { std::vector<std::string> args; std::string message; };
    // operator/ merely joins strings, so dir / "nine.txt: ..." is the directory path followed by
    // the whole expected message.
    const std::vector<Case> cases = {
        {{dir / "nine.txt", dir / "out.lvl"}, dir / "nine.txt: 9 levels (an area holds exactly 10)"},
        {{dir / "nostart.txt", dir / "out.lvl"}, dir / "nostart.txt:2: level WXYZA: no start cell '@'"},
        {{dir / "missing.txt", dir / "out.lvl"}, dir / "missing.txt: cannot open"},
        // Level headers sit on lines 2, 19, 36, ... of these areas.
        {{dir / "ok.txt", dir / "out.lvl", "--unique-with", dir / "clash.txt"},
         dir / "clash.txt:87: level code WXYZB is already used at " + (dir / "ok.txt") + ":19"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{LEVELC_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RunResult r = RunProgram(argv);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, "zorvath-levelc: " + c.message + "\n");
        EXPECT_FALSE(FileExists(dir / "out.lvl"));
    }
    // --check takes several sources at once and compares codes across them, with no output name
    // given.
    RunResult check = RunProgram({LEVELC_PATH, "--check", dir / "ok.txt", dir / "clash.txt"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.err.find("WXYZB is already used"), std::string::npos) << check.err;
}

// Members and contents of a zip, in directory order.
std::vector<std::pair<std::string, std::string>> ZipContents(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> out;
    unzFile z = unzOpen(path.c_str());
    if (!z) return out;
    for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
        char name[512];
        unz_file_info info;
        unzGetCurrentFileInfo(z, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        std::string data(info.uncompressed_size, '\0');
        unzOpenCurrentFile(z);
        // The buffer has the size stated in the directory, so a full read returns exactly that
        // number. An error code or a short read is replaced by a marker that matches no expected
        // content. An empty member reads 0 bytes and passes.
        int n = unzReadCurrentFile(z, data.data(), static_cast<unsigned>(data.size()));
        unzCloseCurrentFile(z);
        if (n != static_cast<int>(data.size())) data = "<read error>";
        out.emplace_back(name, data);
        EXPECT_EQ(info.compression_method, Z_DEFLATED) << name;
    }
    unzClose(z);
    return out;
}

TEST(Mkpak, SameStageGivesSameBytesSortedAndDeflated) {
    TempDir dir;
    const std::string stage = dir / "stage";
    WriteFile(stage + "/data/zeta.txt", std::string(5000, 'z'));
    WriteFile(stage + "/data/level/level1.lvl", std::string(6050, '\x01'));
    WriteFile(stage + "/data/Alpha.ini", "[A]\nx=1\n");
    WriteFile(stage + "/data/gfx/2d/empty.png", "");

    RunResult r1 = RunProgram({MKPAK_PATH, dir / "one.pak", stage});
    ASSERT_EQ(r1.status, 0) << r1.err;
    // Other timestamps and another creation order of the same files.
    std::filesystem::remove(stage + "/data/zeta.txt");
    // Deleting and rewriting the file gives it a new timestamp and may move it in the directory
    // listing; neither may show in the archive.
    WriteFile(stage + "/data/zeta.txt", std::string(5000, 'z'));
    struct utimbuf t = {1000000000, 1000000000};
    utime((stage + "/data/Alpha.ini").c_str(), &t);
    RunResult r2 = RunProgram({MKPAK_PATH, dir / "two.pak", stage});
    ASSERT_EQ(r2.status, 0) << r2.err;
    EXPECT_EQ(ReadFile(dir / "one.pak"), ReadFile(dir / "two.pak"));
    EXPECT_FALSE(FileExists(dir / "one.pak.tmp"));

    auto members = ZipContents(dir / "one.pak");
    ASSERT_EQ(members.size(), 4u);
    // Names are relative to the stage directory, keep their data/ prefix and are sorted by the
    // full path, unlike the order of creation above.
    EXPECT_EQ(members[0].first, "data/Alpha.ini");
    EXPECT_EQ(members[1].first, "data/gfx/2d/empty.png");
    EXPECT_EQ(members[2].first, "data/level/level1.lvl");
    EXPECT_EQ(members[3].first, "data/zeta.txt");
    EXPECT_EQ(members[0].second, "[A]\nx=1\n");
    EXPECT_EQ(members[1].second, "");
    EXPECT_EQ(members[2].second, std::string(6050, '\x01'));
    EXPECT_EQ(members[3].second, std::string(5000, 'z'));
}

TEST(Mkpak, MissingStageFailsWithoutOutput) {
    TempDir dir;
    RunResult r = RunProgram({MKPAK_PATH, dir / "x.pak", dir / "nothing"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zorvath-mkpak: " + (dir / "nothing") + ": not a directory\n");
    EXPECT_FALSE(FileExists(dir / "x.pak"));
}

// The tools once wrote OUTPUT.tmp and renamed it: a link planted at that
// name made them overwrite whatever it pointed at. Now each writes a private
// file beside the output, and the planted link and its target stay as they
// were; nothing else is left beside the output.
TEST(DataTools, OutputsIgnoreAPlantedTemporaryNameAndLeaveNothingBehind) {
    TempDir dir;
    WriteFile(dir / "area.txt", Area("WXYZ"));
    // One key is enough here because textc is called with --any-keys; without that option the
    // game's keys are demanded.
    WriteFile(dir / "text.txt", "A=1\n");
    WriteFile(dir / "stage/data/a.txt", "a");
    struct Case {
        const char* tool;
        std::vector<std::string> argv;
        std::string output;
    } const cases[] = {
        {"levelc", {LEVELC_PATH, dir / "area.txt", dir / "out/level1.lvl"}, dir / "out/level1.lvl"},
        {"textc", {TEXTC_PATH, "--any-keys", dir / "text.txt", dir / "out/text_en.txt"}, dir / "out/text_en.txt"},
        {"mkpak", {MKPAK_PATH, dir / "out/data.pak", dir / "stage"}, dir / "out/data.pak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        std::filesystem::remove_all(dir / "out");
        // WriteFile also creates the out directory again, which the link below needs.
        WriteFile(dir / "out/victim", "keep me");
        std::filesystem::create_symlink(dir / "out/victim", c.output + ".tmp");
        // Run twice: a new output and the replacement of an existing one.
        for (int run = 0; run < 2; ++run) {
            RunResult r = RunProgram(c.argv);
            ASSERT_EQ(r.status, 0) << r.err;
        }
        // The victim's text would change if a tool had opened OUTPUT.tmp for writing, since
        // opening follows the link.
        EXPECT_EQ(ReadFile(dir / "out/victim"), "keep me");
        EXPECT_TRUE(std::filesystem::is_symlink(c.output + ".tmp"));
        EXPECT_GT(std::filesystem::file_size(c.output), 0u);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir / "out")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        const std::string base = std::filesystem::path(c.output).filename();
        // A name sorts before the same name with .tmp, and the three output names sort before
        // victim, so this list is already in sorted order. A leftover private file would be an
        // extra entry.
        EXPECT_EQ(names, (std::vector<std::string>{base, base + ".tmp", "victim"}));
    }
}

TEST(LevelCompiler, RefusesALevelWithoutAnEmptyHole) {
    TempDir dir;
    std::string area = Area("WXYZ");
    size_t third = area.find("#@ $ .#");
    // The inner search finds the second level's row and the outer one the third's, whose code line
    // is 2 + 17 * 2 = 36. The replacement has the same seven characters' width, so the board keeps
    // its shape.
    third = area.find("#@ $ .#", area.find("#@ $ .#", third + 1) + 1);
    area.replace(third, 7, "#@ *  #");  // level 3's hole already filled
    WriteFile(dir / "area.txt", area);
    RunResult r = RunProgram({LEVELC_PATH, dir / "area.txt", dir / "out.lvl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zorvath-levelc: " + (dir / "area.txt") + ":36: level WXYZC: no empty hole '.'\n");
    EXPECT_FALSE(FileExists(dir / "out.lvl"));
    EXPECT_EQ(RunProgram({LEVELC_PATH, "--check", dir / "area.txt"}).status, 1);
}

// Spells UTF-16 units as bytes, low byte first: 0x20AC becomes AC 20. Characters above 0xFFFF do
// not fit in one unit, so callers pass their surrogate pairs.
std::string Units(std::initializer_list<uint16_t> units) {
    std::string s;
    for (uint16_t u : units) {
        s += static_cast<char>(u & 0xFF);
        s += static_cast<char>(u >> 8);
    }
    return s;
}

TEST(Textc, WritesUtf16LittleEndianWithMarkAndLineEnds) {
    TempDir dir;
    // BOM in the source, a comment, é (2 bytes), € (3 bytes), U+1F697 (4 bytes).
    WriteFile(dir / "s.txt", "\xEF\xBB\xBF# comment\n\nA=\xC3\xA9\xE2\x82\xAC\r\nB=x=y\nC=\xF0\x9F\x9A\x97\n");
    RunResult crlf = RunProgram({TEXTC_PATH, "--any-keys", dir / "s.txt", dir / "crlf.txt"});
    ASSERT_EQ(crlf.status, 0) << crlf.err;
    // The source's own mark, comment and blank line disappear, and one FF FE mark opens the
    // output. Both kinds of source line end become CR LF. The value of B keeps its second '='.
    // U+1F697 minus 0x10000 is 0xF697: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x297, give 0xDE97.
    EXPECT_EQ(ReadFile(dir / "crlf.txt"),
              "\xFF\xFE" + Units({'A', '=', 0xE9, 0x20AC, 13, 10, 'B', '=', 'x', '=', 'y', 13, 10, 'C', '=',
                                  0xD83D, 0xDE97, 13, 10}));
    // With --lf the CR goes, including the one the source had after A's value.
    RunResult lf = RunProgram({TEXTC_PATH, "--lf", "--any-keys", dir / "s.txt", dir / "lf.txt"});
    ASSERT_EQ(lf.status, 0) << lf.err;
    EXPECT_EQ(ReadFile(dir / "lf.txt"), "\xFF\xFE" + Units({'A', '=', 0xE9, 0x20AC, 10, 'B', '=', 'x', '=', 'y',
                                                            10, 'C', '=', 0xD83D, 0xDE97, 10}));
}

TEST(Textc, RefusesBadSources) {
    TempDir dir;
    struct Case { const char* name; std::string text; std::string message; };
    // Line numbers count from 1. A lone 0xC3 lacks its second byte, and C0 AF is a two-byte form
    // of '/', which UTF-8 forbids. The long line makes 1022 units plus CR LF, 1024 in all, one
    // more than the line accepted at the end of this test.
    const std::vector<Case> cases = {
        {"no equals", "A=1\nnothing here\n", ":2: no '=' in the line"},
        {"empty key", "=value\n", ":1: empty key"},
        {"tab", "A=one\ttwo\n", ":1: control character"},
        {"twice", "A=1\nB=2\nA=3\n", ":3: key 'A' is given twice"},
        {"bad utf-8", "A=\xC3\n", ":1: not valid UTF-8"},
        {"overlong utf-8", "A=\xC0\xAF\n", ":1: not valid UTF-8"},
        {"too long", "A=" + std::string(1020, 'x') + "\n", ":1: line too long"},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "bad.txt", c.text);
        RunResult r = RunProgram({TEXTC_PATH, "--any-keys", dir / "bad.txt", dir / "out.txt"});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err.rfind("zorvath-textc: " + (dir / "bad.txt") + c.message, 0), 0u) << c.name << ": " << r.err;
        EXPECT_FALSE(FileExists(dir / "out.txt")) << c.name;
    }
    // 1021 units + CR LF: exactly the reader's 1023-unit line.
    WriteFile(dir / "edge.txt", "A=" + std::string(1019, 'x') + "\n");
    // This must come after the loop: it creates out.txt, whose absence each case checks.
    EXPECT_EQ(RunProgram({TEXTC_PATH, "--any-keys", dir / "edge.txt", dir / "out.txt"}).status, 0);
}

// The shipped sources hold every key the game reads; without the last one
// the build step fails.
TEST(Textc, ShippedSourcesHaveEveryGameKey) {
    TempDir dir;
    for (const char* lang : {"en", "fr"}) {
        const std::string src = std::string(ZORVATH_SOURCE_DIR "/data/text/text_") + lang + ".txt";
        // Without --any-keys the tool demands the keys the game reads.
        RunResult ok = RunProgram({TEXTC_PATH, src, dir / "full.txt"});
        EXPECT_EQ(ok.status, 0) << lang << ": " << ok.err;

        // The game's own loader finds every key with a non-empty text.
        TextTable table;
        ASSERT_TRUE(table.Load((dir / "full.txt").c_str())) << lang;
        for (const LanguageKey& k : LanguageKeys) {
            WideText value;
            EXPECT_TRUE(table.Find(k.key, value)) << lang << " " << k.key;
            EXPECT_FALSE(value.Empty()) << lang << " " << k.key;
        }

        std::string text = ReadFile(src);
        const std::string last = std::string(LanguageKeys[LanguageKeyCount - 1].key) + "=";
        // The leading newline ties the match to the start of a line, so a longer key with the same
        // ending is not hit.
        size_t at = text.find("\n" + last);
        ASSERT_NE(at, std::string::npos) << lang;
        // Erases from the start of the line through its newline: for "\nA=1\n" with at = 0, four
        // characters go from position 1.
        text.erase(at + 1, text.find('\n', at + 1) - at);
        WriteFile(dir / "missing.txt", text);
        RunResult missing = RunProgram({TEXTC_PATH, dir / "missing.txt", dir / "out.txt"});
        EXPECT_EQ(missing.status, 1) << lang;
        // A missing key belongs to no line, so the message gives the file name without a number.
        EXPECT_EQ(missing.err, "zorvath-textc: " + (dir / "missing.txt") + ": missing key '" +
                                   LanguageKeys[LanguageKeyCount - 1].key + "', which the game reads\n");
        EXPECT_FALSE(FileExists(dir / "out.txt"));
    }
}

}  // namespace
