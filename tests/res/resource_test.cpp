#include "res/resource.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <vector>

#include <cstdlib>
#include <string>

#include "test_util.h"

namespace {

std::string ReadStream(SDL_RWops* rw) {
    std::string out;
    char buf[1000];
    int n;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
}

// Resolves path and returns the content of the file it names ("" plus a
// failure when it does not resolve).
std::string ResolvedContent(const std::string& path) {
    char out[ArchivePathSize];
    EXPECT_TRUE(ResolveResourcePath(path.c_str(), out)) << path;
    return ReadBytes(out);
}

std::string StreamContent(const std::string& path) {
    SDL_RWops* rw = OpenResourceStream(path.c_str());
    EXPECT_NE(rw, nullptr) << path;
    if (!rw) return "";
    std::string s = ReadStream(rw);
    SDL_RWclose(rw);
    return s;
}

std::string Varied(size_t n) {
    std::string s;
    unsigned x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s += static_cast<char>('a' + (x >> 16) % 26);
    }
    return s;
}

class ArchiveTest : public ::testing::Test {
protected:
    TempDir dir{true};
    void SetUp() override {
        WriteZip("data.pak", {{"data/font.ini", "[Logo]\nColor1=1,0,0\n"},
                              {"data/Gfx/2D/Selection.PNG", "archived selection"},
                              {"data/a.txt", "content of A"},
                              {"data/b.txt", "B"},
                              {"data/stored.bin", "stored member", true},
                              {"data/empty.txt", ""}});
    }
};

}  // namespace

TEST_F(ArchiveTest, PrefixAndMemberNamesIgnoreLetterCase) {
    for (const char* path : {"zip:data.pak,data/font.ini", "ZIP:data.pak,data/font.ini", "Zip:data.pak,data/font.ini",
                             "zip:data.pak,DATA/FONT.INI", "zIp:data.pak,data/gfx/2d/selection.png"}) {
        SCOPED_TRACE(path);
        std::string expected = std::string(path).find("selection") != std::string::npos ? "archived selection"
                                                                                          : "[Logo]\nColor1=1,0,0\n";
        EXPECT_EQ(ResolvedContent(path), expected);
        EXPECT_EQ(StreamContent(path), expected);
    }
    EXPECT_EQ(StreamContent("zip:data.pak,data/stored.bin"), "stored member");
}

TEST_F(ArchiveTest, FailuresOfBothServices) {
    WriteBytes("notazip.pak", "PK\x03\x04 this is not really a zip file at all");
    const char* bad[] = {
        "zip:data.pak",                  // no comma
        "zip:data.pak;data/font.ini",    // still no comma
        "zip:data.pak,data/missing.ini", // member absent
        "zip:nowhere.pak,data/font.ini", // archive absent
        "zip:notazip.pak,data/font.ini", // not a zip
        "zip:,data/font.ini",            // empty archive name
    };
    int fds = OpenDescriptorCount();
    for (const char* path : bad) {
        SCOPED_TRACE(path);
        char out[ArchivePathSize] = "garbage";
        EXPECT_FALSE(ResolveResourcePath(path, out));
        EXPECT_STREQ(out, path) << "out keeps the input string";
        EXPECT_EQ(OpenResourceStream(path), nullptr);
    }
    EXPECT_EQ(OpenResourceStream("plain/missing.file"), nullptr);
    EXPECT_EQ(OpenDescriptorCount(), fds) << "an archive was left open";
}

TEST_F(ArchiveTest, PlainPathsComeBackUnchanged) {
    char out[ArchivePathSize];
    EXPECT_TRUE(ResolveResourcePath("data/text_en.txt", out));
    EXPECT_STREQ(out, "data/text_en.txt");
    // "zip" without its colon is a plain name.
    EXPECT_TRUE(ResolveResourcePath("zip.pak,data/font.ini", out));
    EXPECT_STREQ(out, "zip.pak,data/font.ini");

    WriteBytes("plain.bin", "plain");
    EXPECT_EQ(StreamContent("plain.bin"), "plain");
}

TEST_F(ArchiveTest, LooseFileTakesPrecedenceAndTheArchiveIsNotNeeded) {
    MakeDirs("data/gfx/2d");
    WriteBytes("data/gfx/2d/selection.png", "loose selection");
    for (const char* path : {"zip:data.pak,data/gfx/2d/selection.png", "zip:absent.pak,data/gfx/2d/selection.png"}) {
        SCOPED_TRACE(path);
        char out[ArchivePathSize];
        ASSERT_TRUE(ResolveResourcePath(path, out));
        EXPECT_STREQ(out, "data/gfx/2d/selection.png");
        EXPECT_EQ(StreamContent(path), "loose selection");
    }
    // A directory where the loose file would be is not a loose file.
    MakeDirs("data/a.txt");
    EXPECT_EQ(ResolvedContent("zip:data.pak,data/a.txt"), "content of A");
}

TEST_F(ArchiveTest, ResolvingAnotherMemberOverwritesTheSharedTemporaryFile) {
    char pathA[ArchivePathSize], pathB[ArchivePathSize];
    ASSERT_TRUE(ResolveResourcePath("zip:data.pak,data/a.txt", pathA));
    EXPECT_EQ(ReadBytes(pathA), "content of A");
    ASSERT_TRUE(ResolveResourcePath("zip:data.pak,data/b.txt", pathB));
    EXPECT_STREQ(pathA, pathB);
    EXPECT_EQ(ReadBytes(pathA), "B") << "the shorter member must not keep A's tail";
    ASSERT_TRUE(ResolveResourcePath("zip:data.pak,data/empty.txt", pathB));
    EXPECT_EQ(ReadBytes(pathA), "");

    // The file is private to this process and not the shared fixed name.
    struct stat st;
    ASSERT_EQ(::stat(pathA, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_NE(std::string(pathA), "/tmp/SDL.tmp");
}

TEST_F(ArchiveTest, MemoryStreamReadsSeeksAndOwnsItsBuffer) {
    SDL_RWops* rw = OpenResourceStream("zip:data.pak,data/a.txt");
    ASSERT_NE(rw, nullptr);
    EXPECT_EQ(SDL_RWseek(rw, 0, RW_SEEK_END), 12);
    EXPECT_EQ(SDL_RWseek(rw, -3, RW_SEEK_CUR), 9);
    char buf[8] = {};
    EXPECT_EQ(SDL_RWread(rw, buf, 2, 4), 1) << "only one whole 2-byte object is left";
    EXPECT_EQ(std::string(buf, 3), "f A");
    EXPECT_EQ(SDL_RWread(rw, buf, 1, 4), 0);
    EXPECT_EQ(SDL_RWseek(rw, 0, RW_SEEK_SET), 0);
    EXPECT_EQ(SDL_RWread(rw, buf, 7, 1), 1);
    EXPECT_EQ(std::string(buf, 7), "content");
    EXPECT_EQ(SDL_RWwrite(rw, "x", 1, 1), -1);
    SDL_RWclose(rw);

    rw = OpenResourceStream("zip:data.pak,data/empty.txt");
    ASSERT_NE(rw, nullptr) << "an empty member is a valid, empty stream";
    EXPECT_EQ(SDL_RWread(rw, buf, 1, 1), 0);
    SDL_RWclose(rw);
}

// A member whose stored bytes are damaged: once so that inflating fails
// part-way, once (a stored member) so that only the CRC shows it.
TEST(ArchiveDamage, DamagedMemberFailsAndLeavesNothingOpen) {
    TempDir dir(true);
    const std::string big = Varied(200000);
    struct Case {
        const char* name;
        bool stored;
        char fill;
    } const cases[] = {{"deflated, garbage in the stream", false, '\xFF'},
                       {"deflated, zeros in the stream", false, '\0'},
                       {"stored, one byte changed", true, 'Z'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteZip("data.pak", {{"data/big.txt", big, c.stored}, {"data/ok.txt", "fine"}});
        std::string bytes = ReadBytes("data.pak");
        ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
        // First local header: 30 fixed bytes, then the name and extra field.
        size_t nameLen = static_cast<unsigned char>(bytes[26]) | static_cast<unsigned char>(bytes[27]) << 8;
        size_t extraLen = static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8;
        size_t dataStart = 30 + nameLen + extraLen;
        size_t at = dataStart + (c.stored ? 150000 : 2000);
        for (size_t i = 0; i < (c.stored ? 1u : 64u); ++i) bytes[at + i] = c.fill;
        WriteBytes("data.pak", bytes);

        // The archive itself is kept open once it has been read; what must
        // not stay open is anything of the failed requests.
        EXPECT_EQ(StreamContent("zip:data.pak,data/ok.txt"), "fine");
        int fds = OpenDescriptorCount();
        char out[ArchivePathSize];
        EXPECT_FALSE(ResolveResourcePath("zip:data.pak,data/big.txt", out));
        EXPECT_STREQ(out, "zip:data.pak,data/big.txt");
        EXPECT_EQ(OpenResourceStream("zip:data.pak,data/big.txt"), nullptr);
        // The damaged member does not spoil the archive for the others.
        EXPECT_EQ(ResolvedContent("zip:data.pak,data/ok.txt"), "fine");
        EXPECT_EQ(StreamContent("zip:data.pak,data/ok.txt"), "fine");
        EXPECT_EQ(OpenDescriptorCount(), fds);
    }
}

TEST(ArchiveLimits, PathsOfTheFullBufferSizeAreRefused) {
    TempDir dir(true);
    const std::string longest(ArchivePathSize - 1, 'p');  // fits with its zero
    const std::string tooLong(ArchivePathSize, 'p');
    char out[ArchivePathSize];
    EXPECT_TRUE(ResolveResourcePath(longest.c_str(), out));
    EXPECT_EQ(std::string(out), longest);

    for (const std::string& path : {tooLong, std::string("zip:data.pak,") + std::string(5000, 'm'),
                                    std::string("zip:") + std::string(5000, 'a') + ",data/x"}) {
        std::fill(out, out + sizeof out, 'x');
        EXPECT_FALSE(ResolveResourcePath(path.c_str(), out));
        EXPECT_STREQ(out, "");
        EXPECT_EQ(OpenResourceStream(path.c_str()), nullptr);
    }
    EXPECT_FALSE(ExtractMember("data.pak", tooLong.c_str(), out));
    EXPECT_EQ(OpenMemberStream(tooLong.c_str(), "data/x"), nullptr);

    char native[ArchivePathSize];
    ToNativePath(native, tooLong.c_str());
    EXPECT_EQ(std::string(native), longest) << "cut to the buffer, never beyond";
}

// The extracted file has no name from the moment it exists: a killed or
// crashed program leaves nothing behind in the temporary directory. A
// forked child makes its own file and never writes into the parent's.
TEST(ArchiveTempFile, NothingIsLeftInTheTemporaryDirectoryWhateverEndsTheProcess) {
    TempDir work(true);
    TempDir tmp;
    WriteZip("data.pak", {{"data/a.txt", "A"}, {"data/b.txt", "child"}});
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);

    struct Ending {
        const char* name;
        void (*end)();
        std::function<bool(int)> status;
    } const endings[] = {
        {"normal exit", [] { std::exit(0); }, ::testing::ExitedWithCode(0)},
        {"abort", [] { std::abort(); }, ::testing::KilledBySignal(SIGABRT)},
        {"killed", [] { ::raise(SIGKILL); }, ::testing::KilledBySignal(SIGKILL)},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        EXPECT_EXIT(
            {
                char out[ArchivePathSize];
                if (!ResolveResourcePath("zip:data.pak,data/a.txt", out) || ReadBytes(out) != "A") std::exit(3);
                // Listed nowhere while the program still uses it.
                if (!ListDir(std::getenv("TMPDIR")).empty()) std::exit(4);
                e.end();
            },
            e.status, "");
        EXPECT_TRUE(ListDir(tmp.path()).empty());
    }

    char ours[ArchivePathSize];
    ASSERT_TRUE(ResolveResourcePath("zip:data.pak,data/a.txt", ours));
    EXPECT_TRUE(ListDir(tmp.path()).empty());
    EXPECT_EXIT(
        {
            char out[ArchivePathSize];
            bool ok = ResolveResourcePath("zip:data.pak,data/b.txt", out);
            std::exit(ok && ReadBytes(out) == "child" ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadBytes(ours), "A") << "the child wrote into the parent's file";
    if (old) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

// Names that come from data files end up in the member part, and a comma in
// one moves the split: none of these may reach a file outside the data
// folders, on disk or as a member.
TEST(ArchivePaths, MembersOutsideTheDataFoldersAreRefused) {
    TempDir outside;
    WriteBytes(outside / "secret.txt", "secret");
    TempDir dir(true);
    MakeDirs("data/gfx");
    MakeDirs("etc");
    WriteBytes("etc/secret.txt", "secret");
    WriteBytes("data/gfx/ok.txt", "loose ok");
    WriteBytes("data/gfx/..ok", "loose ok");
    WriteZip("data.pak", {{"data/gfx/a.txt", "A"}, {"data/../x.txt", "climbed"}, {"other/y.txt", "other"}});
    const std::string secret = outside / "secret.txt";
    const std::string refused[] = {
        "zip:data.pak,data/gfx/theme1/texture/x," + secret,  // the comma case: an absolute member
        "zip:data.pak,data/gfx/x,etc/secret.txt",
        "zip:data.pak,data/../etc/secret.txt",
        "zip:data.pak,data/gfx/../../etc/secret.txt",
        "zip:data.pak,data/../x.txt",  // the archive itself holds that name
        "zip:data.pak,other/y.txt",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        char out[ArchivePathSize];
        EXPECT_FALSE(ResolveResourcePath(path.c_str(), out));
        EXPECT_EQ(std::string(out), path);
        EXPECT_EQ(OpenResourceStream(path.c_str()), nullptr);
    }
    // Dots that are no ".." segment are ordinary names; a comma before a
    // proper member still reaches the data folders only.
    for (const std::string& path : {std::string("zip:data.pak,data/gfx/ok.txt"), std::string("zip:data.pak,data/gfx/..ok"),
                                    std::string("zip:data.pak,x,data/gfx/ok.txt")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ResolvedContent(path), "loose ok");
    }
    EXPECT_EQ(StreamContent("zip:data.pak,data/gfx/a.txt"), "A");
}

// Members far bigger than anything of their kind (a few kilobytes of zeros
// that inflate to megabytes) are refused before anything is extracted or
// allocated; the limit depends on the kind.
TEST(ArchiveLimits, OversizedMembersAreRefusedByKind) {
    TempDir dir(true);
    struct Case {
        const char* member;
        size_t size;
        bool loads;
    } const cases[] = {
        {"data/config.ini", MaxTextMemberBytes, true},
        {"data/big.ini", MaxTextMemberBytes + 1, false},
        {"data/text_en.TXT", MaxTextMemberBytes + 1, false},
        {"data/level/level1.lvl", MaxTextMemberBytes + 1, false},
        {"data/gfx/picture.png", MaxTextMemberBytes + 1, true},
        {"data/gfx/model.3do", MaxMemberBytes, true},
        {"data/gfx/bomb.png", MaxMemberBytes + 1, false},
    };
    std::vector<ZipMember> members;
    for (const Case& c : cases) members.push_back({c.member, std::string(c.size, '\0')});
    WriteZip("data.pak", members);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const std::string path = std::string("zip:data.pak,") + c.member;
        char out[ArchivePathSize];
        EXPECT_EQ(ResolveResourcePath(path.c_str(), out), c.loads);
        if (c.loads) {
            struct stat st;
            ASSERT_EQ(::stat(out, &st), 0);
            EXPECT_EQ(static_cast<size_t>(st.st_size), c.size);
        } else {
            EXPECT_EQ(std::string(out), path);
        }
        SDL_RWops* rw = OpenResourceStream(path.c_str());
        EXPECT_EQ(rw != nullptr, c.loads);
        if (rw) {
            EXPECT_EQ(SDL_RWseek(rw, 0, RW_SEEK_END), static_cast<int>(c.size));
            SDL_RWclose(rw);
        }
    }
}

// The decoders get the member stream through SDL's own reading functions;
// a BMP read with the stream handed over (freesrc) also closes it.
TEST(ArchiveStreams, SdlDecodesAMemberStream) {
    TempDir dir(true);
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 3, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_SaveBMP(s, "picture.bmp"), 0) << SDL_GetError();
    SDL_FreeSurface(s);
    WriteZip("data.pak", {{"data/gfx/picture.bmp", ReadBytes("picture.bmp")}});

    SDL_RWops* rw = OpenResourceStream("zip:data.pak,data/gfx/picture.bmp");
    ASSERT_NE(rw, nullptr);
    SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    EXPECT_EQ(loaded->w, 5);
    EXPECT_EQ(loaded->h, 3);
    SDL_FreeSurface(loaded);
}
