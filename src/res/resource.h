// Resource paths and the data archive.
//
// Every piece of game data is named by one string, an ArchivePath: either a
// plain file path, or "zip:" + archive + "," + member for a member of a zip
// archive (in practice "zip:data.pak,data/..."). A loose file on disk at the
// member's path always takes precedence over the archive member.
#pragma once

#include <cstddef>

struct SDL_RWops;

// Size of an ArchivePath buffer, terminating zero included. Longer paths are
// refused by every operation here.
constexpr size_t ArchivePathSize = 4096;

// The largest archive member read, by kind: INI, text and level files, and
// everything else (pictures, models, fonts, sounds, music). A bigger member
// (stated in the archive's directory or found while inflating) is refused
// like a damaged one.
constexpr size_t MaxTextMemberBytes = size_t(1) << 20;
constexpr size_t MaxMemberBytes = size_t(64) << 20;
size_t MemberSizeLimit(const char* member);

// Gives a plain file path for path in out (ArchivePathSize bytes).
// Plain path: out = path unchanged (slashes kept), true.
// Archive path: the member is extracted (or its loose file found) and out
// names that file; on failure out keeps the input string and the result is
// false. The extracted file is shared: resolving another member overwrites
// it, so read it before resolving the next one.
// A path of ArchivePathSize bytes or more: out becomes "" and false.
bool ResolveResourcePath(const char* path, char* out);

// Loose file or archive member to a plain file path in out (ArchivePathSize
// bytes). The member name is matched in the archive without regard to case.
// Member names must lie below "data/" and hold no ".." segment: names made
// from a data file's contents never reach outside the data folders.
// The extracted file has no name in any directory (it goes with the
// process, however that ends); out is a path that reaches it through this
// process's descriptor.
bool ExtractMember(const char* archive, const char* member, char* out);

// An SDL read stream over the resource, or null. Archive members are read
// whole into memory; closing the stream frees that memory.
SDL_RWops* OpenResourceStream(const char* path);
SDL_RWops* OpenMemberStream(const char* archive, const char* member);

// Copies src to dst turning '/' into the directory separator (the same
// character on this platform). dst holds ArchivePathSize bytes; a longer src
// is cut to fit.
void ToNativePath(char* dst, const char* src);

// Prints " Error: '<message>'" on stderr, shows a blocking notice titled
// "Error" when a person is there to read it, and ends the process with
// status 1.
[[noreturn]] void ReportFatalError(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
