/*
 * Gives tests a scratch directory that deletes itself, plus helpers for files, zip archives and
 * directory listings. TempDir makes its directory on construction and removes it through
 * RemoveTree, which walks the tree with ListDir. A failed ASSERT leaves only the helper it stands
 * in, so the calling test runs on after it.
 */
#include "test_util.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void RemoveTree(const std::string& path) {
    struct stat st;
    // lstat does not follow links: a symbolic link to a directory is unlinked itself and its
    // target stays.
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        // rmdir takes only an empty directory, so the children go first.
        for (const std::string& name : ListDir(path)) RemoveTree(path + "/" + name);
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}
}  // namespace

TempDir::TempDir(bool chdirInto) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zorvath-res-XXXXXX";
    // mkdtemp replaces the X's in place, hence the writable buffer.
    char* made = ::mkdtemp(&tmpl[0]);
    if (!made) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    path_ = made;
    if (chdirInto) {
        char buf[4096];
        if (::getcwd(buf, sizeof buf)) oldCwd_ = buf;
        if (::chdir(path_.c_str()) != 0) ADD_FAILURE() << "chdir " << path_;
    }
}

TempDir::~TempDir() {
    // Leave the directory before deleting it. oldCwd_ is empty when no chdir was asked for or
    // getcwd failed.
    if (!oldCwd_.empty() && ::chdir(oldCwd_.c_str()) != 0) std::perror("chdir back");
    if (!path_.empty()) RemoveTree(path_);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out.good()) << path;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void MakeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        // "a/b" makes "a", then "a/b". Results are ignored, so directories that already exist do
        // no harm. Starting at 1 keeps a leading slash from giving an empty prefix.
        if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
    }
}

std::vector<std::string> ListDir(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    return names;
}

void WriteZip(const std::string& path, const std::vector<ZipMember>& members) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr) << path;
    for (const ZipMember& m : members) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zf, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      m.stored ? 0 : Z_DEFLATED, m.stored ? 0 : Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zf, m.content.data(), static_cast<unsigned>(m.content.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

std::string Utf16Le(const std::u16string& text, const std::string& mark) {
    std::string out = mark;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// The count includes the descriptor ListDir itself holds while reading, so compare two counts
// rather than rely on one.
int OpenDescriptorCount() { return static_cast<int>(ListDir("/proc/self/fd").size()); }
