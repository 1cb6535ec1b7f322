// Small helpers shared by the level, compiler and data-tool tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh directory below the system's temporary directory, removed with its
// content when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

struct RunResult {
    int status = -1;  // exit status, -1 when the program did not exit normally
    std::string out, err;
};
// Runs a program with arguments (no shell interpretation of the arguments).
RunResult RunProgram(const std::vector<std::string>& argv);
