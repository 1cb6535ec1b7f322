#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_util.h"

TEST(WriteFileAtomically, CreatesAndReplacesWithoutLeftovers) {
    TempDir dir;
    const std::string target = dir / "config.ini";

    ASSERT_TRUE(WriteFileAtomically(target, "Width=800\n", 10));
    EXPECT_EQ(ReadBytes(target), "Width=800\n");

    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string longer(100000, 'x');
    ASSERT_TRUE(WriteFileAtomically(target, longer.data(), longer.size()));
    EXPECT_EQ(ReadBytes(target), longer);
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "permissions of the replaced file are kept";

    ASSERT_TRUE(WriteFileAtomically(target, "", 0));
    EXPECT_EQ(ReadBytes(target), "");
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"config.ini"});
}

TEST(WriteFileAtomically, FailureLeavesTheOldStateAndNoTemporaryFile) {
    TempDir dir;
    // Directory missing: nothing can be created.
    EXPECT_FALSE(WriteFileAtomically(dir / "missing/config.ini", "a", 1));

    // A directory where the file should go: the rename fails after the
    // content was written, and the directory must survive untouched.
    MakeDirs(dir / "config.ini");
    WriteBytes(dir / "config.ini/inside", "keep");
    EXPECT_FALSE(WriteFileAtomically(dir / "config.ini", "Width=1024\n", 11));
    EXPECT_EQ(ReadBytes(dir / "config.ini/inside"), "keep");
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"config.ini"});

    EXPECT_FALSE(WriteFileAtomically("", "a", 1));
}

// The streaming form: a replacement never committed (a packer that failed
// part-way) leaves the old file and nothing beside it; a committed one takes
// the old file's mode.
TEST(AtomicFileReplacement, CommitReplacesAndAnAbandonedOneLeavesNothing) {
    TempDir dir;
    const std::string target = dir / "data.pak";
    WriteBytes(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    {
        AtomicFileReplacement r(target);
        ASSERT_TRUE(r.Ready());
        ASSERT_EQ(::write(r.Descriptor(), "half", 4), 4);
        EXPECT_EQ(ListDir(dir.path()).size(), 2u);
    }
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"data.pak"});
    {
        AtomicFileReplacement r(target);
        ASSERT_TRUE(r.Ready());
        WriteBytes(r.TempPath(), "new archive");  // a library writing by name
        EXPECT_TRUE(r.Commit());
        EXPECT_FALSE(r.Commit()) << "only once";
    }
    EXPECT_EQ(ReadBytes(target), "new archive");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"data.pak"});
    EXPECT_FALSE(AtomicFileReplacement(dir / "missing/x.pak").Ready());
}
