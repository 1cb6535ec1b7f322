// Helpers shared by the resource tests: a fresh temporary directory per test
// (optionally made the working directory) and small file helpers.
#pragma once

#include <string>
#include <vector>

class TempDir {
public:
    // chdirInto: the test runs with the new directory as its working
    // directory, and the old one is restored afterwards.
    explicit TempDir(bool chdirInto = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string oldCwd_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);  // "" when missing
bool FileExists(const std::string& path);
void MakeDirs(const std::string& path);          // mkdir -p
std::vector<std::string> ListDir(const std::string& path);

// A zip archive written with minizip's writer: each member (name, content),
// deflated unless stored is set.
struct ZipMember {
    std::string name;
    std::string content;
    bool stored = false;
};
void WriteZip(const std::string& path, const std::vector<ZipMember>& members);

// UTF-16 little-endian bytes of text, after the given byte-order mark.
std::string Utf16Le(const std::u16string& text, const std::string& mark = "\xFF\xFE");

// Number of open file descriptors of this process.
int OpenDescriptorCount();
