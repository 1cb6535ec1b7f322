// Flat key=value files (config.ini, theme.ini): read, looked up, changed and
// written back from memory.
#pragma once

#include <cstdio>
#include <string>

struct IniEntry {
    std::string key;
    std::string value;
    IniEntry* next = nullptr;
};

// Result of reading one line of an INI file.
struct IniLine {
    bool entry = false;    // the line was a key=value line
    bool tooLong = false;  // the line did not fit the line buffer and was dropped
    bool end = false;      // the file ended while reading this line
    bool limitReached = false;  // the reading budget ran out (end is set too)
    std::string key;
    std::string value;
};

// Size of the line buffer: a line holds at most IniLineBufferSize - 2
// characters before its line end (one byte for the line end, one for the
// terminating zero).
constexpr size_t IniLineBufferSize = 4000;

// Reads one line from f. A line ends after a stored 0, '\n' or '\r', or at
// the end of the file. Lines of two characters or fewer (line end counted)
// and lines without '=' carry nothing. Trailing characters 0..32 are
// removed; the key is the text before the first '=' and the value the text
// after it, neither trimmed further.
// A line longer than the buffer is read up to its line end and dropped as a
// whole (tooLong set): cutting it would turn its tail into a line of its
// own, which could set a key the file never meant to set.
// With a budget, every character read is taken from *budget, and a budget
// of 0 ends the file there (end and limitReached set).
IniLine ReadIniLine(FILE* f, size_t* budget = nullptr);

// IniFile::Load reads at most this many bytes of a file (one line on
// stderr when there is more); what was read until then is kept.
constexpr size_t IniFileMaxBytes = size_t(1) << 20;

class IniFile {
public:
    IniFile() = default;
    virtual ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Resolves path (an ArchivePath), replaces every entry with those of the
    // file and remembers path. A file that cannot be opened or read is fatal:
    // ReportFatalError("Cannot Load : %s", path) does not return.
    bool Load(const char* path);
    // The value of the newest entry whose key equals key (ASCII case ignored);
    // false and out untouched when there is none.
    bool Get(const char* key, std::string& out) const;
    // Replaces the value of the entry Get would find; never adds an entry.
    bool Set(const char* key, const char* value);
    // Writes "key=value\n" for every entry from the front of the list.
    // path is a plain path; the old file is replaced atomically, so a failed
    // save (false) leaves it as it was.
    bool Save(const char* path) const;
    // Frees every entry and forgets the path.
    void Clear();

    const std::string& Path() const { return path_; }
    const IniEntry* First() const { return first_; }

private:
    IniEntry* Find(const char* key) const;

    IniEntry* first_ = nullptr;  // newest first: the file's lines reversed
    // Walking state of the last lookup.
    mutable IniEntry* cursor_ = nullptr;
    mutable IniEntry* previous_ = nullptr;
    std::string path_;
};
