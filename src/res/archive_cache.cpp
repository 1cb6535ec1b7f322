/*
 * Keeps up to four opened zip files in s_Kept, each with a stamp of the file on disk and a map
 * from lower-case member name to position. AcquireArchive hands out the kept handle while the
 * stamp matches and otherwise reopens the file; LocateArchiveMember then jumps through the map
 * instead of searching. ResourceVersion builds its text from the same stamps and opens nothing.
 */
#include "res/archive_cache.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// What tells one state of a file on disk from another.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long modifiedNs = -1;
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
    }
};

bool StampOf(const char* path, FileStamp& out) {
    struct stat st;
    if (::stat(path, &st) != 0) return false;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = st.st_size;
    // Seconds and nanoseconds become one number, so two writes within the same second can still
    // differ: 2 s and 5 ns give 2000000005.
    out.modifiedNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

std::string Lower(const char* s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

struct KeptArchive {
    std::string path;
    FileStamp stamp;
    unzFile zip = nullptr;
    std::unordered_map<std::string, unz64_file_pos> members;  // lower-case name
};

// A handful of archive paths at most (the program names one); the oldest is
// closed when a new one would pass that.
constexpr size_t MaxKept = 4;
std::vector<KeptArchive*> s_Kept;
long s_DirectoryReads = 0;
bool s_AtExitRegistered = false;

void Close(KeptArchive* k) {
    if (k->zip) unzClose(k->zip);
    delete k;
}

// True only when the walk stopped at the end of the list; an error on the way refuses the archive
// rather than leave a partial index.
bool ReadDirectory(KeptArchive& k) {
    ++s_DirectoryReads;
    int rc = unzGoToFirstFile(k.zip);
    char name[4096];
    while (rc == UNZ_OK) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(k.zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
        unz64_file_pos pos;
        if (unzGetFilePos64(k.zip, &pos) != UNZ_OK) return false;
        k.members.emplace(Lower(name), pos);  // the first of equal names stays
        rc = unzGoToNextFile(k.zip);
    }
    return rc == UNZ_END_OF_LIST_OF_FILE;
}

KeptArchive* Find(unzFile zip) {
    for (KeptArchive* k : s_Kept)
        if (k->zip == zip) return k;
    return nullptr;
}

}  // namespace

unzFile AcquireArchive(const char* archive) {
    FileStamp now;
    const bool exists = StampOf(archive, now);
    for (size_t i = 0; i < s_Kept.size(); ++i) {
        KeptArchive* k = s_Kept[i];
        // Paths compare as plain text, so two spellings of one file get an entry each.
        if (k->path != archive) continue;
        if (exists && k->stamp == now) return k->zip;
        // Changed or gone on disk: what is kept is stale.
        Close(k);
        s_Kept.erase(s_Kept.begin() + long(i));
        break;
    }
    if (!exists) return nullptr;
    auto* k = new KeptArchive;
    k->path = archive;
    k->stamp = now;
    k->zip = unzOpen64(archive);
    // The entry joins s_Kept only after its directory was read in full, so a failure here leaves
    // nothing behind.
    if (!k->zip || !ReadDirectory(*k)) {
        Close(k);
        return nullptr;
    }
    // The front is the archive opened longest ago, even if it was used a moment ago. Its handle
    // dies here, so callers must not hold one across a later AcquireArchive.
    if (s_Kept.size() >= MaxKept) {
        Close(s_Kept.front());
        s_Kept.erase(s_Kept.begin());
    }
    s_Kept.push_back(k);
    if (!s_AtExitRegistered) s_AtExitRegistered = std::atexit(CloseKeptArchives) == 0;
    return k->zip;
}

// A handle that is not in s_Kept has no index and goes through minizip's own search.
bool LocateArchiveMember(unzFile zip, const char* member) {
    KeptArchive* k = Find(zip);
    if (!k) return unzLocateFile(zip, member, 2 /* case-insensitive */) == UNZ_OK;
    auto it = k->members.find(Lower(member));
    if (it == k->members.end()) return false;
    unz64_file_pos pos = it->second;
    return unzGoToFilePos64(zip, &pos) == UNZ_OK;
}

void ReleaseArchive(unzFile zip) {
    // Kept archives stay open; one that is not kept (none at present) is
    // closed like before.
    if (zip && !Find(zip)) unzClose(zip);
}

// Emptying the list makes a second call, such as the one at exit, do nothing.
void CloseKeptArchives() {
    for (KeptArchive* k : s_Kept) Close(k);
    s_Kept.clear();
}

long ArchiveDirectoryReads() { return s_DirectoryReads; }

namespace {

void AppendStamp(std::string& out, const char* path) {
    FileStamp st;
    char buf[128];
    if (StampOf(path, st))
        std::snprintf(buf, sizeof buf, "%llu:%llu:%lld:%lld;", (unsigned long long)st.device,
                      (unsigned long long)st.inode, (long long)st.size, st.modifiedNs);
    else
        std::snprintf(buf, sizeof buf, "-;");
    out += buf;
}

}  // namespace

std::string ResourceVersion(const char* path) {
    std::string out;
    if (strncasecmp(path, "zip:", 4) != 0) {
        AppendStamp(out, path);
        return out;
    }
    const char* rest = path + 4;
    // The last comma splits the path: "zip:data.pak,gfx/a.bmp" stamps "gfx/a.bmp" first, then
    // "data.pak".
    const char* comma = std::strrchr(rest, ',');
    if (!comma) return "no member";
    // Member names use '/', the directory separator here as well.
    AppendStamp(out, comma + 1);
    AppendStamp(out, std::string(rest, size_t(comma - rest)).c_str());
    return out;
}
