#include "res/resource.h"

#include <SDL/SDL.h>
#include <minizip/unzip.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fatal_notice.h"
#include "res/archive_cache.h"

namespace {

// Archive member names always use '/'; the file system's own separator is the
// same character here, so the native form of a path equals the path.
constexpr char kDirectorySeparator = '/';

// ---------------------------------------------------------------------------
// The one temporary file that archive members are extracted to.
//
// A fixed name in the shared temporary directory could be planted by another
// local user (a link pointing at one of our files), so each process makes its
// own private file with mkostemp on first use, keeps the descriptor open, and
// overwrites that same file for every resolution. The name is removed again
// at once and the readers reach the file through the descriptor's own path
// below /proc/self/fd: whatever ends the process (a crash, a kill), the
// kernel frees the file with it and nothing is left in the directory. Where
// that path does not lead back to the file, the named file stays and is
// removed at a normal exit.
struct TempFileState {
    int fd = -1;
    pid_t owner = 0;
    bool named = false;  // the directory still lists the file (see above)
    char path[ArchivePathSize] = {};
};
TempFileState s_Temp;

void RemoveTempFileAtExit() {
    // A forked child (a test's death test, the notice tool before exec)
    // inherits the state but must not delete the parent's file.
    if (s_Temp.fd >= 0 && s_Temp.owner == ::getpid()) {
        if (s_Temp.named) ::unlink(s_Temp.path);
        ::close(s_Temp.fd);
        s_Temp.fd = -1;
    }
}

// Whether path names the very file open on fd.
bool SameFile(const char* path, int fd) {
    struct stat byPath, byFd;
    return ::stat(path, &byPath) == 0 && ::fstat(fd, &byFd) == 0 && byPath.st_dev == byFd.st_dev &&
           byPath.st_ino == byFd.st_ino;
}

bool EnsureTempFile() {
    if (s_Temp.fd >= 0 && s_Temp.owner == ::getpid()) return true;
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    size_t dirLen = std::strlen(dir);
    bool slash = dir[dirLen - 1] == '/';
    int n = std::snprintf(s_Temp.path, sizeof s_Temp.path, "%s%sSDL.tmp.XXXXXX", dir, slash ? "" : "/");
    if (n < 0 || static_cast<size_t>(n) >= sizeof s_Temp.path) {
        s_Temp.path[0] = 0;
        return false;
    }
    int fd = ::mkostemp(s_Temp.path, O_CLOEXEC);
    if (fd < 0) {
        s_Temp.path[0] = 0;
        return false;
    }
    s_Temp.named = true;
    char byFd[64];
    std::snprintf(byFd, sizeof byFd, "/proc/self/fd/%d", fd);
    if (SameFile(byFd, fd) && ::unlink(s_Temp.path) == 0) {
        std::strcpy(s_Temp.path, byFd);
        s_Temp.named = false;
    }
    static bool registered = false;
    if (!registered) {
        registered = std::atexit(RemoveTempFileAtExit) == 0;
    }
    s_Temp.fd = fd;
    s_Temp.owner = ::getpid();
    return true;
}

bool TruncateTempFile() {
    return ::ftruncate(s_Temp.fd, 0) == 0 && ::lseek(s_Temp.fd, 0, SEEK_SET) == 0;
}

bool WriteTempFile(const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(s_Temp.fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Path forms.

bool IsArchivePath(const char* path) { return strncasecmp(path, "zip:", 4) == 0; }

// Splits the text after "zip:" at its last comma. Both parts fit in
// ArchivePathSize because the whole path does.
bool SplitArchivePath(const char* path, char* archive, char* member) {
    const char* rest = path + 4;
    const char* comma = std::strrchr(rest, ',');
    if (!comma) return false;
    size_t archiveLen = static_cast<size_t>(comma - rest);
    std::memcpy(archive, rest, archiveLen);
    archive[archiveLen] = 0;
    std::strcpy(member, comma + 1);
    return true;
}

// The member part of an archive path is also where the loose-file override
// looks on disk, and part of it often comes from a data file (a model's
// texture name, a theme's model name, a page script's picture). Every member
// of ours lies below "data/"; a member outside it, or one that climbs out
// through a ".." segment, would have the override open any file on the
// machine, so such a name is neither looked for on disk nor in the archive.
bool MemberNameAllowed(const char* member) {
    if (strncasecmp(member, "data/", 5) != 0) return false;
    for (const char* seg = member; *seg;) {
        const char* end = std::strchr(seg, '/');
        size_t len = end ? static_cast<size_t>(end - seg) : std::strlen(seg);
        if (len == 2 && seg[0] == '.' && seg[1] == '.') return false;
        if (!end) break;
        seg = end + 1;
    }
    return true;
}

bool FitsArchivePath(const char* s) { return s && ::strnlen(s, ArchivePathSize) < ArchivePathSize; }

// The loose-file override: the member's own path below the working
// directory, if it can be opened for reading. A directory of that name is
// not a file the consumers could read.
bool LooseFileReadable(const char* nativePath) {
    FILE* f = std::fopen(nativePath, "rb");
    if (!f) return false;
    struct stat st;
    bool regular = ::fstat(::fileno(f), &st) == 0 && !S_ISDIR(st.st_mode);
    std::fclose(f);
    return regular;
}

// Deflate cannot expand data by more than about 1032:1, and stored data not
// at all: a directory entry claiming more than that is corrupt, and taking
// it at its word would mean a huge allocation for a tiny file.
bool PlausibleSizes(const char* archive, const unz_file_info64& info) {
    struct stat st;
    if (::stat(archive, &st) != 0) return false;
    if (info.compressed_size > static_cast<ZPOS64_T>(st.st_size)) return false;
    if (info.uncompressed_size > info.compressed_size * 1032u + 64u) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Read-only memory stream that owns its buffer.

struct MemoryStream {
    unsigned char* data;
    size_t size;
    size_t pos;
};

MemoryStream* StreamOf(SDL_RWops* rw) { return static_cast<MemoryStream*>(rw->hidden.unknown.data1); }

int SDLCALL MemorySeek(SDL_RWops* rw, int offset, int whence) {
    MemoryStream* m = StreamOf(rw);
    long long base;
    switch (whence) {
        case RW_SEEK_SET: base = 0; break;
        case RW_SEEK_CUR: base = static_cast<long long>(m->pos); break;
        case RW_SEEK_END: base = static_cast<long long>(m->size); break;
        default: SDL_SetError("Unknown value for 'whence'"); return -1;
    }
    long long target = base + offset;
    if (target < 0) target = 0;
    if (target > static_cast<long long>(m->size)) target = static_cast<long long>(m->size);
    m->pos = static_cast<size_t>(target);
    return static_cast<int>(m->pos);
}

int SDLCALL MemoryRead(SDL_RWops* rw, void* ptr, int size, int maxnum) {
    MemoryStream* m = StreamOf(rw);
    if (size <= 0 || maxnum <= 0) return 0;
    size_t total = static_cast<size_t>(size) * static_cast<size_t>(maxnum);
    size_t avail = m->size - m->pos;
    if (total > avail) total = avail;
    if (total > 0) std::memcpy(ptr, m->data + m->pos, total);
    m->pos += total;
    return static_cast<int>(total / static_cast<size_t>(size));
}

int SDLCALL MemoryWrite(SDL_RWops*, const void*, int, int) {
    SDL_SetError("Read-only archive member stream");
    return -1;
}

int SDLCALL MemoryClose(SDL_RWops* rw) {
    if (rw) {
        MemoryStream* m = StreamOf(rw);
        if (m) {
            std::free(m->data);
            delete m;
        }
        SDL_FreeRW(rw);
    }
    return 0;
}

SDL_RWops* WrapMemory(unsigned char* data, size_t size) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->seek = MemorySeek;
    rw->read = MemoryRead;
    rw->write = MemoryWrite;
    rw->close = MemoryClose;
    rw->type = 0;
    rw->hidden.unknown.data1 = new MemoryStream{data, size, 0};
    return rw;
}

}  // namespace

void ToNativePath(char* dst, const char* src) {
    size_t i = 0;
    for (; src[i] && i + 1 < ArchivePathSize; ++i) dst[i] = src[i] == '/' ? kDirectorySeparator : src[i];
    dst[i] = 0;
}

bool ResolveResourcePath(const char* path, char* out) {
    if (!FitsArchivePath(path)) {
        // Neither a truncated copy (another file) nor an overrun: refuse.
        out[0] = 0;
        return false;
    }
    std::strcpy(out, path);
    if (!IsArchivePath(path)) return true;
    char archive[ArchivePathSize];
    char member[ArchivePathSize];
    if (!SplitArchivePath(path, archive, member)) return false;
    char extracted[ArchivePathSize];
    if (!ExtractMember(archive, member, extracted)) return false;
    std::strcpy(out, extracted);
    return true;
}

size_t MemberSizeLimit(const char* member) {
    const char* base = std::strrchr(member, '/');
    const char* dot = std::strrchr(base ? base : member, '.');
    if (dot && (strcasecmp(dot, ".ini") == 0 || strcasecmp(dot, ".txt") == 0 || strcasecmp(dot, ".lvl") == 0))
        return MaxTextMemberBytes;
    return MaxMemberBytes;
}

bool ExtractMember(const char* archive, const char* member, char* out) {
    if (!FitsArchivePath(archive) || !FitsArchivePath(member) || !MemberNameAllowed(member)) return false;
    char native[ArchivePathSize];
    ToNativePath(native, member);
    if (LooseFileReadable(native)) {
        std::strcpy(out, native);
        return true;
    }

    unzFile zip = AcquireArchive(archive);
    if (!zip) return false;
    // A member bigger than anything of its kind is a compression bomb (or
    // damage): refused on its stated size, and counted again while
    // inflating, so that the limit holds even should the reader ever go on
    // past the size the directory states.
    const size_t limit = MemberSizeLimit(member);
    unz_file_info64 info;
    if (!LocateArchiveMember(zip, member) ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > static_cast<ZPOS64_T>(limit) || !EnsureTempFile()) {
        ReleaseArchive(zip);
        return false;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        ReleaseArchive(zip);
        return false;
    }
    bool ok = TruncateTempFile();
    char buffer[4096];
    size_t total = 0;
    while (ok) {
        int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n < 0) ok = false;
        if (n <= 0) break;
        total += static_cast<size_t>(n);
        if (total > limit) {
            ok = false;
            break;
        }
        ok = WriteTempFile(buffer, static_cast<size_t>(n));
    }
    // Closing the member checks its CRC; damaged data that still inflated
    // must not be handed out as the member.
    if (unzCloseCurrentFile(zip) == UNZ_CRCERROR) ok = false;
    ReleaseArchive(zip);
    if (!ok) {
        TruncateTempFile();
        return false;
    }
    std::strcpy(out, s_Temp.path);
    return true;
}

SDL_RWops* OpenResourceStream(const char* path) {
    if (!FitsArchivePath(path)) return nullptr;
    if (!IsArchivePath(path)) {
        char native[ArchivePathSize];
        ToNativePath(native, path);
        return SDL_RWFromFile(native, "rb");
    }
    char archive[ArchivePathSize];
    char member[ArchivePathSize];
    if (!SplitArchivePath(path, archive, member)) return nullptr;
    return OpenMemberStream(archive, member);
}

SDL_RWops* OpenMemberStream(const char* archive, const char* member) {
    if (!FitsArchivePath(archive) || !FitsArchivePath(member) || !MemberNameAllowed(member)) return nullptr;
    char native[ArchivePathSize];
    ToNativePath(native, member);
    if (LooseFileReadable(native)) return SDL_RWFromFile(native, "rb");

    unzFile zip = AcquireArchive(archive);
    if (!zip) return nullptr;
    unz_file_info64 info;
    if (!LocateArchiveMember(zip, member) ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > static_cast<ZPOS64_T>(MemberSizeLimit(member)) ||
        !PlausibleSizes(archive, info) ||
        unzOpenCurrentFile(zip) != UNZ_OK) {
        ReleaseArchive(zip);
        return nullptr;
    }
    size_t size = static_cast<size_t>(info.uncompressed_size);
    // One byte at least, so that an empty member still gets a real buffer.
    unsigned char* data = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    SDL_RWops* stream = nullptr;
    if (data) {
        int got = size ? unzReadCurrentFile(zip, data, static_cast<unsigned>(size)) : 0;
        stream = WrapMemory(data, size);
        if (!stream) {
            std::free(data);
        } else if (got < 0 || static_cast<size_t>(got) < size) {
            SDL_RWclose(stream);
            stream = nullptr;
        }
    }
    if (unzCloseCurrentFile(zip) == UNZ_CRCERROR && stream) {
        SDL_RWclose(stream);
        stream = nullptr;
    }
    ReleaseArchive(zip);
    return stream;
}

void ReportFatalError(const char* format, ...) {
    char message[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::fprintf(stderr, " Error: '%s'\n", message);
    std::fflush(stderr);
    ShowFatalNotice(message);
    std::exit(1);
}
