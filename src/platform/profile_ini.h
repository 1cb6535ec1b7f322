// Reader for sectioned INI files ("[Section]" headers, "key=value" lines),
// used for font.ini. It stands in for the system's profile-string reader.
#pragma once

#include <cstddef>

// Size of the result buffer the callers pass.
constexpr size_t ProfileValueSize = 256;

// Copies the value of key in [section] of the file at path into out, or
// defaultValue (null counts as "") when the file, the section or the key is
// missing. Section and key names match without regard to letter case; blanks
// around names and values are ignored; lines starting with ';' or '#' are
// comments. The first matching key of the first matching section wins.
// The result is cut to outSize - 1 bytes and always zero-terminated; the
// return value is the number of bytes stored. outSize 0 stores nothing.
size_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                         char* out, size_t outSize, const char* path);
