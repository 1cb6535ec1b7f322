#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const unsigned char* p, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

mode_t NewFileMode(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    // umask can only be read by setting it; the program has one thread.
    mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    if (path.empty() || (size > 0 && data == nullptr)) return false;

    // The new file lives next to the target so that rename() stays within
    // one file system and therefore replaces the target in one step.
    std::vector<char> tmpl(path.begin(), path.end());
    const char suffix[] = ".new-XXXXXX";
    tmpl.insert(tmpl.end(), suffix, suffix + sizeof(suffix));  // with the zero
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    const char* tmpPath = tmpl.data();

    bool ok = WriteAll(fd, static_cast<const unsigned char*>(data), size);
    ok = ok && ::fchmod(fd, NewFileMode(path)) == 0;
    ok = ok && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    ok = ok && ::rename(tmpPath, path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpPath);
        return false;
    }

    // Make the rename itself durable. A directory that cannot be opened or
    // synced does not undo a replacement that has already happened.
    int dirFd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

AtomicFileReplacement::AtomicFileReplacement(const std::string& path) : path_(path) {
    if (path.empty()) return;
    std::vector<char> tmpl(path.begin(), path.end());
    const char suffix[] = ".new-XXXXXX";
    tmpl.insert(tmpl.end(), suffix, suffix + sizeof(suffix));
    fd_ = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd_ >= 0) tempPath_ = tmpl.data();
}

AtomicFileReplacement::~AtomicFileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!done_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
}

bool AtomicFileReplacement::Commit() {
    if (fd_ < 0 || done_) return false;
    bool ok = ::fchmod(fd_, NewFileMode(path_)) == 0;
    ok = ok && ::fsync(fd_) == 0;
    if (::close(fd_) != 0) ok = false;
    fd_ = -1;
    ok = ok && ::rename(tempPath_.c_str(), path_.c_str()) == 0;
    if (!ok) return false;  // the destructor removes the new file
    done_ = true;
    int dirFd = ::open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
