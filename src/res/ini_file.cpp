#include "res/ini_file.h"

#include "platform/atomic_file.h"
#include "res/resource.h"

namespace {
// Keys compare in ASCII only, whatever locale the program runs in.
bool SameKey(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == 0;
}
}  // namespace

IniLine ReadIniLine(FILE* f, size_t* budget) {
    IniLine line;
    // Every character read counts against the budget; an exhausted budget
    // ends the file here, as if it had no more bytes.
    auto next = [&]() -> int {
        if (budget) {
            if (*budget == 0) {
                // Only a file that really goes on is cut.
                int c = std::fgetc(f);
                if (c != EOF) {
                    std::ungetc(c, f);
                    line.limitReached = true;
                }
                return EOF;
            }
            --*budget;
        }
        return std::fgetc(f);
    };
    char buffer[IniLineBufferSize];
    size_t count = 0;
    bool ended = false;  // a line-end character was stored
    while (count < IniLineBufferSize - 1) {
        int c = next();
        if (c == EOF) {
            line.end = true;
            break;
        }
        buffer[count++] = static_cast<char>(c);
        if (c == 0 || c == '\n' || c == '\r') {
            ended = true;
            break;
        }
    }
    if (!ended && !line.end) {
        // The buffer is full and the line goes on: skip through its end.
        line.tooLong = true;
        for (;;) {
            int c = next();
            if (c == EOF) {
                line.end = true;
                break;
            }
            if (c == 0 || c == '\n' || c == '\r') break;
        }
        return line;
    }
    // A line cut by the budget is not the line the file holds.
    if (line.limitReached) return line;
    if (count <= 2) return line;
    while (count > 0 && static_cast<unsigned char>(buffer[count - 1]) <= 32) --count;
    size_t eq = 0;
    while (eq < count && buffer[eq] != '=') ++eq;
    if (eq == count) return line;
    line.entry = true;
    line.key.assign(buffer, eq);
    line.value.assign(buffer + eq + 1, count - eq - 1);
    return line;
}

IniFile::~IniFile() { Clear(); }

void IniFile::Clear() {
    while (first_) {
        IniEntry* next = first_->next;
        delete first_;
        first_ = next;
    }
    cursor_ = previous_ = nullptr;
    path_.clear();
}

bool IniFile::Load(const char* path) {
    char resolved[ArchivePathSize];
    ResolveResourcePath(path, resolved);
    FILE* f = std::fopen(resolved, "r");
    if (!f) ReportFatalError("Cannot Load : %s", path);

    Clear();
    // A file that never ends (a link to an endless device) must not hang the
    // start-up: reading stops at the limit, with the entries read so far.
    size_t budget = IniFileMaxBytes;
    for (;;) {
        IniLine line = ReadIniLine(f, &budget);
        if (line.limitReached) {
            std::fprintf(stderr, "%s : longer than %zu bytes, reading stopped there\n", path, IniFileMaxBytes);
        }
        if (line.tooLong) {
            std::fprintf(stderr, "%s : line longer than %zu characters ignored\n", path, IniLineBufferSize - 2);
        }
        if (line.entry) {
            IniEntry* e = new IniEntry;
            e->key = std::move(line.key);
            e->value = std::move(line.value);
            e->next = first_;
            first_ = e;
        }
        if (line.end) break;
    }
    // A read error (a directory given as the file, an I/O error) would
    // otherwise pass for a short file.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        Clear();
        ReportFatalError("Cannot Load : %s", path);
    }
    path_ = path;
    return true;
}

IniEntry* IniFile::Find(const char* key) const {
    previous_ = nullptr;
    for (cursor_ = first_; cursor_; previous_ = cursor_, cursor_ = cursor_->next) {
        if (SameKey(cursor_->key, key)) return cursor_;
    }
    return nullptr;
}

bool IniFile::Get(const char* key, std::string& out) const {
    IniEntry* e = Find(key);
    if (!e) return false;
    out = e->value;
    return true;
}

bool IniFile::Set(const char* key, const char* value) {
    IniEntry* e = Find(key);
    if (!e) return false;
    e->value = value;
    return true;
}

bool IniFile::Save(const char* path) const {
    std::string text;
    for (const IniEntry* e = first_; e; e = e->next) {
        text += e->key;
        text += '=';
        text += e->value;
        text += '\n';
    }
    return WriteFileAtomically(path, text.data(), text.size());
}
