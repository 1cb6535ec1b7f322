// Replacing a file so that readers only ever see the old content or the
// complete new content: a crash or a full disk in the middle of a save must
// never leave a truncated or empty file behind.
#pragma once

#include <cstddef>
#include <string>

// Writes data to a new file in the directory of path, flushes it to disk and
// renames it over path. On any failure the file at path is left as it was,
// the half-written file is removed and the result is false. Prints nothing:
// callers report failures in their own words. An existing file's permission
// bits are kept; a new file gets the usual 0666 minus umask.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

// The same for writers that produce the file piece by piece or hand it to a
// library by name (the archive packer): a private new file (mode 0600 until
// committed) next to path, created under a name nobody could have planted.
// Commit() gives it the mode WriteFileAtomically would, flushes it and
// renames it over path; a replacement never committed is removed.
class AtomicFileReplacement {
public:
    explicit AtomicFileReplacement(const std::string& path);
    ~AtomicFileReplacement();
    AtomicFileReplacement(const AtomicFileReplacement&) = delete;
    AtomicFileReplacement& operator=(const AtomicFileReplacement&) = delete;

    bool Ready() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // The new file's own name, for a library that opens files by name.
    const std::string& TempPath() const { return tempPath_; }
    // False (and the new file removed, path untouched) when any step fails.
    bool Commit();

private:
    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    bool done_ = false;
};
