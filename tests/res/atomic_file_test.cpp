#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
