// The archive kept open between requests must never hand out what the file
// on disk no longer holds.
#include "res/archive_cache.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "res/resource.h"
#include "test_util.h"

namespace {

std::string Stream(const char* path) {
    SDL_RWops* rw = OpenResourceStream(path);
    if (!rw) return "<null>";
    std::string out;
    char buf[256];
    int n;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.append(buf, size_t(n));
    SDL_RWclose(rw);
    return out;
}

std::string Resolved(const char* path) {
    char out[ArchivePathSize];
    if (!ResolveResourcePath(path, out)) return "<false>";
    return ReadBytes(out);
}

TEST(ArchiveCache, DirectoryIsReadOnceForManyRequestsOfBothServices) {
    TempDir dir(true);
    WriteZip("data.pak", {{"data/a.txt", "A"}, {"data/Mixed/Case.TXT", "case"}, {"data/b.txt", "B"}});
    const long before = ArchiveDirectoryReads();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Stream("zip:data.pak,data/a.txt"), "A");
        EXPECT_EQ(Resolved("zip:data.pak,data/b.txt"), "B");
        EXPECT_EQ(Stream("zip:data.pak,DATA/mixed/case.txt"), "case");
        EXPECT_EQ(Stream("zip:data.pak,data/absent.txt"), "<null>");
        EXPECT_EQ(Resolved("zip:data.pak,data/absent.txt"), "<false>");
    }
    EXPECT_EQ(ArchiveDirectoryReads() - before, 1);
}

// Rewritten in place (same file, other size), replaced by another file of
// the same size, removed, and the same relative name in another directory:
// every one of them is read anew.
TEST(ArchiveCache, ChangedOrOtherArchiveIsReadAnew) {
    TempDir dir(true);
    WriteZip("data.pak", {{"data/a.txt", "first"}});
    EXPECT_EQ(Stream("zip:data.pak,data/a.txt"), "first");

    WriteZip("data.pak", {{"data/a.txt", "second, longer"}, {"data/new.txt", "new"}});
    EXPECT_EQ(Stream("zip:data.pak,data/a.txt"), "second, longer");
    EXPECT_EQ(Resolved("zip:data.pak,data/new.txt"), "new");

    // Same size, another file moved over it.
    WriteZip("other.pak", {{"data/a.txt", "SECOND, LONGER"}, {"data/new.txt", "NEW"}});
    ASSERT_EQ(::rename("other.pak", "data.pak"), 0);
    EXPECT_EQ(Stream("zip:data.pak,data/a.txt"), "SECOND, LONGER");

    ASSERT_EQ(::unlink("data.pak"), 0);
    EXPECT_EQ(Stream("zip:data.pak,data/a.txt"), "<null>");
    EXPECT_EQ(Resolved("zip:data.pak,data/a.txt"), "<false>");

    TempDir elsewhere(true);
    WriteZip("data.pak", {{"data/a.txt", "elsewhere"}});
    EXPECT_EQ(Stream("zip:data.pak,data/a.txt"), "elsewhere");
}

// Two members whose names differ only in case: the first in the archive's
// order is the one found, as a search through the directory finds it.
TEST(ArchiveCache, FirstOfTwoNamesEqualButForCaseIsFound) {
    TempDir dir(true);
    WriteZip("data.pak", {{"data/X.txt", "upper"}, {"data/x.txt", "lower"}});
    EXPECT_EQ(Stream("zip:data.pak,data/x.txt"), "upper");
    EXPECT_EQ(Stream("zip:data.pak,data/X.TXT"), "upper");
}

}  // namespace
