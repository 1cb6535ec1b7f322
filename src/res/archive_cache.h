// The data archives kept open between requests.
//
// A level start asks for some fifty members of data.pak; opening the archive
// and reading its directory for each of them cost more than the members
// themselves. Each archive path is opened once, its directory read once into
// a name index, and the handle kept until the file on disk changes (another
// file, size or modification time: checked with one stat per request), which
// closes and opens it again.
#pragma once

#include <minizip/unzip.h>

// The open archive for that path, positioned nowhere in particular; null
// when it cannot be opened (nothing is kept then).
unzFile AcquireArchive(const char* archive);

// Makes the member the archive's current file, its name compared without
// regard to ASCII letter case (the first of equal names, as the archive's
// own search finds it). False when there is no such member.
bool LocateArchiveMember(unzFile zip, const char* member);

// Ends a request. The archive stays open for the next one.
void ReleaseArchive(unzFile zip);

// Closes every kept archive (at exit, and for tests).
void CloseKeptArchives();

// How often an archive was opened and its directory read, since the start.
long ArchiveDirectoryReads();

// A text that changes whenever what a request for that ArchivePath would
// read changes: the stamp (file, size, modification time) of the loose file
// that would take precedence, or of its absence, and of the archive. Cheap
// (two stats), for callers that keep what they decoded from a resource.
#include <string>
std::string ResourceVersion(const char* path);
