// zorvath-mkpak OUTPUT.pak STAGEDIR
//
// Packs every file below STAGEDIR into a zip archive, the member names being
// the paths relative to STAGEDIR with '/' separators (the stage's top folder
// is data/, so members read "data/..."). Members are deflated, in byte order of
// their names, with one fixed timestamp and no extra fields, so the same stage
// always gives the same archive bytes. The archive is built in a private
// file beside OUTPUT.pak and renamed over it only once it is complete.
#include <minizip/zip.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"

namespace fs = std::filesystem;

namespace {

struct StagedFile {
    std::string member;
    fs::path path;
};

bool CollectFiles(const fs::path& stage, std::vector<StagedFile>& out, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(stage, ec)) {
        error = stage.string() + ": not a directory";
        return false;
    }
    fs::recursive_directory_iterator it(stage, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string member = it->path().lexically_relative(stage).generic_string();
        out.push_back({member, it->path()});
    }
    if (ec) {
        error = stage.string() + ": " + ec.message();
        return false;
    }
    std::sort(out.begin(), out.end(),
              [](const StagedFile& a, const StagedFile& b) { return a.member < b.member; });
    return true;
}

bool AddMember(zipFile zip, const StagedFile& file, unsigned long long& bytesIn, std::string& error) {
    FILE* in = fopen(file.path.c_str(), "rb");
    if (!in) {
        error = file.path.string() + ": cannot open";
        return false;
    }
    zip_fileinfo info = {};
    info.tmz_date.tm_year = 2000;  // fixed: the archive must not depend on when it was built
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    info.dosDate = 0;
    std::error_code ec;
    const unsigned long long size = fs::file_size(file.path, ec);
    const int zip64 = (!ec && size >= 0xFFFFFFFFull) ? 1 : 0;
    if (zipOpenNewFileInZip64(zip, file.member.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_BEST_COMPRESSION, zip64) != ZIP_OK) {
        fclose(in);
        error = file.member + ": cannot add to the archive";
        return false;
    }
    std::vector<char> buf(1 << 16);
    bool ok = true;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), in)) > 0) {
        if (zipWriteInFileInZip(zip, buf.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            ok = false;
            break;
        }
        bytesIn += n;
    }
    if (ferror(in)) ok = false;
    fclose(in);
    if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
    if (!ok) error = file.member + ": write failed";
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: zorvath-mkpak OUTPUT.pak STAGEDIR\n");
        return 2;
    }
    const std::string output = argv[1];
    const fs::path stage = argv[2];
    std::string error;
    std::vector<StagedFile> files;
    if (!CollectFiles(stage, files, error)) {
        fprintf(stderr, "zorvath-mkpak: %s\n", error.c_str());
        return 1;
    }
    for (const StagedFile& f : files)
        if (f.member.compare(0, 5, "data/") != 0)
            fprintf(stderr, "zorvath-mkpak: warning: %s is not below data/; the game never reads it\n",
                    f.member.c_str());

    // Built in a private file beside the target and renamed over it: an
    // interrupted build never leaves a truncated archive that looks up to
    // date, and no fixed temporary name can be planted as a link.
    AtomicFileReplacement out(output);
    if (!out.Ready()) {
        fprintf(stderr, "zorvath-mkpak: %s: cannot create a file beside it\n", output.c_str());
        return 1;
    }
    zipFile zip = zipOpen64(out.TempPath().c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        fprintf(stderr, "zorvath-mkpak: %s: cannot create\n", out.TempPath().c_str());
        return 1;
    }
    const bool tty = isatty(fileno(stderr));
    unsigned long long bytesIn = 0;
    bool ok = true;
    for (size_t i = 0; i < files.size(); ++i) {
        if (tty) fprintf(stderr, "\rzorvath-mkpak: [%zu/%zu] %-60.60s", i + 1, files.size(), files[i].member.c_str());
        if (!AddMember(zip, files[i], bytesIn, error)) {
            ok = false;
            break;
        }
    }
    if (tty) fputc('\n', stderr);
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        ok = false;
        error = output + ": cannot finish the archive";
    }
    if (!ok) {
        fprintf(stderr, "zorvath-mkpak: %s\n", error.c_str());
        return 1;
    }
    if (!out.Commit()) {
        fprintf(stderr, "zorvath-mkpak: cannot put the new archive in place of %s\n", output.c_str());
        return 1;
    }
    std::error_code ec;
    printf("zorvath-mkpak: %zu files, %llu bytes -> %s (%llu bytes)\n", files.size(), bytesIn,
           output.c_str(), static_cast<unsigned long long>(fs::file_size(output, ec)));
    return 0;
}
