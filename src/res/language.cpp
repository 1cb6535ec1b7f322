/*
 * Loads the interface texts of one language into global 16-bit strings. LoadLanguage builds a path
 * from g_Options.Lang, so the options must be read first, and has g_TextTable read that file line
 * by line through Utf16TextFile. It then walks LanguageKeys and copies each key's value out of the
 * table into the global text paired with it. The globals own their copies and do not depend on the
 * table afterwards. FreeLanguage empties both.
 */
#include "res/language.h"

#include <cstring>

#include "res/options.h"
#include "res/resource.h"

// ---------------------------------------------------------------------------
// WideText

WideText& WideText::operator=(const WideText& other) {
    if (this != &other) Assign(other.buffer_, other.length_);
    return *this;
}

WideText& WideText::operator=(WideText&& other) noexcept {
    // Without this test a self-move would free the buffer and then adopt the freed pointer.
    if (this != &other) {
        Clear();
        buffer_ = other.buffer_;
        length_ = other.length_;
        // The source must give up the buffer, or both destructors would delete it.
        other.buffer_ = nullptr;
        other.length_ = 0;
    }
    return *this;
}

WideText WideText::FromLatin1(const char* text) {
    WideText w;
    size_t n = std::strlen(text);
    // Returning early keeps the rule that an empty text has a null buffer.
    if (n == 0) return w;
    w.buffer_ = new uint16_t[n + 1];
    // The cast stops sign extension where char is signed: byte 0xE9 becomes unit 0x00E9, not
    // 0xFFE9.
    for (size_t i = 0; i < n; ++i) w.buffer_[i] = static_cast<unsigned char>(text[i]);
    w.buffer_[n] = 0;
    w.length_ = n;
    return w;
}

void WideText::Assign(const uint16_t* units, size_t length) {
    // With length 0, units is not read, so copying an empty text may pass its null buffer.
    if (length == 0) {
        Clear();
        return;
    }
    // Copy first: units may point into this text's own buffer.
    uint16_t* copy = new uint16_t[length + 1];
    std::memcpy(copy, units, length * sizeof(uint16_t));
    copy[length] = 0;
    Clear();
    buffer_ = copy;
    length_ = length;
}

void WideText::Clear() {
    delete[] buffer_;
    buffer_ = nullptr;
    length_ = 0;
}

const uint16_t* WideText::Units() const {
    // Shared by all empty texts, so the result must not be freed or taken as belonging to one
    // text.
    static const uint16_t empty[1] = {0};
    return buffer_ ? buffer_ : empty;
}

bool WideText::operator==(const WideText& other) const {
    // Two empty texts are equal without memcmp seeing their null buffers. The factor 2 is the byte
    // size of a unit.
    return length_ == other.length_ && (length_ == 0 || std::memcmp(buffer_, other.buffer_, length_ * 2) == 0);
}

std::string WideText::ToUtf8() const {
    std::string out;
    for (size_t i = 0; i < length_; ++i) {
        uint32_t c = buffer_[i];
        // A high surrogate counts only when a low one follows inside the text; i + 1 is tested
        // before that unit is read.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length_ && buffer_[i + 1] >= 0xDC00 && buffer_[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra ++i then skips the low half, which would otherwise come out again
            // as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (buffer_[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes carry 5 + 6 bits: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4 + 6 + 6 bits: 0x20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Four bytes carry 3 + 6 + 6 + 6 bits: 0x1F600 becomes F0 9F 98 80.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Utf16TextFile

bool Utf16TextFile::Open(const char* path) {
    // Reopening releases the earlier file first, so after a failed Open no file is open and
    // ReadLine gives false.
    Close();
    if (std::strlen(path) >= PathSize) return false;
    path_ = path;
    file_ = std::fopen(path, "rb");
    if (!file_) return false;
    // Reading the mark here also moves past it, so the first ReadLine starts at the text.
    if (std::fread(mark_, 1, 2, file_) != 2) {
        Close();
        return false;
    }
    // Either byte of the mark is enough; the text is read little-endian in
    // every case.
    if (mark_[0] != 0xFF && mark_[0] != 0xFE && mark_[1] != 0xFF && mark_[1] != 0xFE) {
        std::fprintf(stderr, "%s : Not a Unicode UTF16 File\n", path);
        Close();
        return false;
    }
    return true;
}

bool Utf16TextFile::ReadLine(WideText& out) {
    if (!file_) return false;
    uint16_t line[MaxLineUnits];
    size_t count = 0;
    while (count < MaxLineUnits) {
        unsigned char bytes[2];
        // A single byte left over is half a unit: not text.
        if (std::fread(bytes, 1, 2, file_) != 2) break;
        // Low byte first, whatever the machine's own byte order: 41 00 is 0x0041.
        uint16_t unit = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
        line[count++] = unit;
        // The line feed is stored and counted, so a blank line has count 1 and returns true with
        // an empty text; count 0 is left to mean the end of the file. A line of exactly 1023 units
        // fills the buffer before its line feed, which the next call returns as an empty line.
        if (unit == 0x000A) break;
    }
    if (count == 0) return false;
    // Everything from the first control unit on is dropped, not just the line end: "A", tab, "B"
    // gives "A".
    size_t length = 0;
    while (length < count && line[length] >= 0x0020) ++length;
    out.Assign(line, length);
    return true;
}

void Utf16TextFile::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

// ---------------------------------------------------------------------------
// TextTable

void TextTable::Clear() {
    while (first_) {
        // The link is read before its entry is deleted.
        TextEntry* next = first_->next;
        delete first_;
        first_ = next;
    }
    // The cursor may still point at an entry just freed, so it is reset along with the tail.
    last_ = cursor_ = nullptr;
    count_ = 0;
    loaded_ = false;
    path_.clear();
}

bool TextTable::Load(const char* path) {
    Clear();
    // Set before opening, so Path() names the file even when Open fails.
    path_ = path;
    Utf16TextFile file;
    if (!file.Open(path)) return false;
    return LoadFrom(file);
}

bool TextTable::LoadFrom(Utf16TextFile& file) {
    std::string path = file.Path();
    Clear();
    path_ = path;
    WideText line;
    while (file.ReadLine(line)) {
        // Blank lines make no entry, nor do lines that begin with a control unit.
        if (line.Length() == 0) continue;
        TextEntry* e = new TextEntry;
        const uint16_t* u = line.Units();
        size_t eq = 0;
        while (eq < line.Length() && u[eq] != 0x003D) ++eq;
        // Only the first '=' splits: "A=b=c" has key "A" and value "b=c". Nothing is trimmed, so
        // "A =b" has key "A " and a search for "A" misses it. A line without '=' is still linked
        // and counted, but with hasKey false.
        if (eq < line.Length()) {
            e->hasKey = true;
            e->key.Assign(u, eq);
            e->value.Assign(u + eq + 1, line.Length() - eq - 1);
        }
        e->previous = last_;
        if (last_) {
            last_->next = e;
        } else {
            first_ = e;
        }
        last_ = e;
        ++count_;
    }
    loaded_ = true;
    file.Close();
    return true;
}

bool TextTable::Find(const WideText& key, WideText& out) {
    // Scans from the front, so the first of duplicate keys wins. When nothing matches, out keeps
    // its old content.
    for (cursor_ = first_; cursor_; cursor_ = cursor_->next) {
        // Without the hasKey test, a search for an empty key would match lines that have no '='.
        if (cursor_->hasKey && cursor_->key == key) {
            out = cursor_->value;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// The language texts

TextTable g_TextTable;

WideText TextGame, TextOptions, TextHighScores, TextAbout, TextOrder, TextQuit, TextPlay, TextLoad, TextSave,
    TextBack, TextDifficulty, TextLevel, TextArea, TextResolution, TextHelp, TextEasy, TextNormal, TextHard, TextOn,
    TextOff, TextMoves, TextBombe, TextName, TextNext, TextPrevious, TextSpeed, TextSlow, TextVerySlow, TextMedium,
    TextFast, TextVeryFast, TextHighScores1, TextHighScores2, TextSound, TextMusic, TextLoadGame, TextSaveGame,
    TextEmpty, TextYes, TextNo, TextOk, TextSolution, TextCode, TextMipMapping, TextReflect, TextCopyright,
    TextIconBomb, TextIconStage, TextIconLevel, TextIconMoves, TextMessageObjet1, TextMessageObjet2,
    TextMessageObjet3, TextMessageBlock1, TextMessageBlock2, TextMessageBlock3, TextMessageBombe1, TextMessageBombe2,
    TextMessageBombe3, TextMessageSaveDemo, TextMessageCode, TextMessageStart, TextMessageLevelWin,
    TextMessageGameWin;

// LanguageKeyCount must equal the number of rows. Fewer rows would leave null keys at the end,
// which the loops below would pass on to strcmp or Find.
const LanguageKey LanguageKeys[LanguageKeyCount] = {
    {"Game", &TextGame},
    {"Options", &TextOptions},
    {"HighScores", &TextHighScores},
    {"About", &TextAbout},
    {"Order", &TextOrder},
    {"Quit", &TextQuit},
    {"Play", &TextPlay},
    {"Load", &TextLoad},
    {"Save", &TextSave},
    {"Back", &TextBack},
    {"Difficulty", &TextDifficulty},
    {"Level", &TextLevel},
    {"Area", &TextArea},
    {"Resolution", &TextResolution},
    {"Help", &TextHelp},
    {"Easy", &TextEasy},
    {"Normal", &TextNormal},
    {"Hard", &TextHard},
    {"ON", &TextOn},
    {"OFF", &TextOff},
    {"Moves", &TextMoves},
    {"Bombe", &TextBombe},
    {"Name", &TextName},
    {"Next", &TextNext},
    {"Previous", &TextPrevious},
    {"Speed", &TextSpeed},
    {"Slow", &TextSlow},
    {"VerySlow", &TextVerySlow},
    {"Medium", &TextMedium},
    {"Fast", &TextFast},
    {"VeryFast", &TextVeryFast},
    {"HighScores1", &TextHighScores1},
    {"HighScores2", &TextHighScores2},
    {"Sound", &TextSound},
    {"Music", &TextMusic},
    {"LoadGame", &TextLoadGame},
    {"SaveGame", &TextSaveGame},
    {"Empty", &TextEmpty},
    {"Yes", &TextYes},
    {"No", &TextNo},
    {"Ok", &TextOk},
    {"Solution", &TextSolution},
    {"Code", &TextCode},
    {"MipMapping", &TextMipMapping},
    {"Reflect", &TextReflect},
    {"Copyright", &TextCopyright},
    {"IconBomb", &TextIconBomb},
    {"IconStage", &TextIconStage},
    {"IconLevel", &TextIconLevel},
    {"IconMoves", &TextIconMoves},
    {"MessageObjet1", &TextMessageObjet1},
    {"MessageObjet2", &TextMessageObjet2},
    {"MessageObjet3", &TextMessageObjet3},
    {"MessageBlock1", &TextMessageBlock1},
    {"MessageBlock2", &TextMessageBlock2},
    {"MessageBlock3", &TextMessageBlock3},
    {"MessageBombe1", &TextMessageBombe1},
    {"MessageBombe2", &TextMessageBombe2},
    {"MessageBombe3", &TextMessageBombe3},
    {"MessageSaveDemo", &TextMessageSaveDemo},
    {"MessageCode", &TextMessageCode},
    {"MessageStart", &TextMessageStart},
    {"MessageLevelWin", &TextMessageLevelWin},
    {"MessageGameWin", &TextMessageGameWin},
};

WideText* LanguageText(const char* key) {
    for (const LanguageKey& k : LanguageKeys) {
        // Case counts: "ON" is found, "on" is not.
        if (std::strcmp(k.key, key) == 0) return k.text;
    }
    return nullptr;
}

bool ReadLanguageKey(const char* key, WideText& out) {
    if (g_TextTable.Find(key, out)) return true;
    std::fprintf(stderr, "Couldn't read Key '%s' in langage File %s\n", key, g_TextTable.Path().c_str());
    return false;
}

bool LoadLanguage() {
    std::string path = "data/text_" + g_Options.Lang + ".txt";
    char resolved[ArchivePathSize];
    // This path has no "zip:" prefix, so it is copied unchanged. If it is too long, resolved
    // becomes empty and Load fails on it, which is why the result need not be tested here.
    ResolveResourcePath(path.c_str(), resolved);
    if (!g_TextTable.Load(resolved)) {
        std::fprintf(stderr, "Langage File %s not found", resolved);
        return false;
    }
    for (const LanguageKey& k : LanguageKeys) {
        // Stops at the first missing key; texts earlier in the table have been replaced by then,
        // later ones have not.
        if (!ReadLanguageKey(k.key, *k.text)) return false;
    }
    return true;
}

void FreeLanguage() {
    for (const LanguageKey& k : LanguageKeys) k.text->Clear();
    g_TextTable.Clear();
}
