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
