// The generator is reproducible to the byte: two runs agree with each other
// and with what the build staged for the archive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "theme_data.h"

namespace {

std::string Slurp(const std::string& path) {
    // A file that cannot be opened reads as an empty string, which the test reports as not
    // generated.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string RunGenerator(const std::string& tag) {
    // A writable array, as mkdtemp puts the final name into it in place; dir points into it and
    // becomes a std::string on return.
    char tmpl[] = "/tmp/zorvath-artgen-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) return "";
    const std::string cmd = std::string(ZORVATH_ARTGEN) + " " + ZORVATH_SOURCE_DIR + "/data/gfx/theme1/art.ini " +
                            dir + " > /dev/null";
    if (std::system(cmd.c_str()) != 0) return "";
    return dir;
}

}  // namespace

TEST(ArtGenerator, RunsAreByteIdenticalToEachOtherAndToTheArchive) {
    const std::string a = RunGenerator("a"), b = RunGenerator("b");
    // With an empty path the file names below would start at the root directory.
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    const auto& members = arttest::ThemeMembers();
    int compared = 0;
    for (const auto& [name, bytes] : members) {
        if (name == "theme.ini") continue;  // written by hand, not generated
        // EXPECT in this loop lets the remaining members be compared and the directories removed
        // after a mismatch.
        const std::string ga = Slurp(a + "/" + name), gb = Slurp(b + "/" + name);
        EXPECT_FALSE(ga.empty()) << name << " not generated";
        EXPECT_EQ(ga, gb) << name << " differs between two runs";
        EXPECT_TRUE(ga == std::string(bytes.begin(), bytes.end())) << name << " differs from the archive";
        ++compared;
    }
    // Without a lower bound the loop would pass on an archive with no members.
    EXPECT_GT(compared, 40);
    std::system(("rm -rf " + a + " " + b).c_str());
}
