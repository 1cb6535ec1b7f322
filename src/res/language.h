// Interface texts: 16-bit strings, UTF-16 text files and the language table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// A string of UTF-16 code units with its length. Empty texts own no buffer;
// Units() is still a valid zero-terminated string for them.
class WideText {
public:
    WideText() = default;
    WideText(const uint16_t* units, size_t length) { Assign(units, length); }
    WideText(const WideText& other) { Assign(other.buffer_, other.length_); }
    WideText(WideText&& other) noexcept : buffer_(other.buffer_), length_(other.length_) {
        other.buffer_ = nullptr;
        other.length_ = 0;
    }
    WideText& operator=(const WideText& other);
    WideText& operator=(WideText&& other) noexcept;
    ~WideText() { Clear(); }

    // ASCII (or any 8-bit text, one unit per byte) to units, e.g. for keys.
    static WideText FromLatin1(const char* text);

    void Assign(const uint16_t* units, size_t length);
    void Clear();

    size_t Length() const { return length_; }
    bool Empty() const { return length_ == 0; }
    const uint16_t* Units() const;  // never null, zero-terminated
    uint16_t operator[](size_t i) const { return buffer_[i]; }
    bool operator==(const WideText& other) const;
    bool operator!=(const WideText& other) const { return !(*this == other); }
    std::string ToUtf8() const;  // for messages and tests

private:
    uint16_t* buffer_ = nullptr;  // length_ + 1 units, the last one 0
    size_t length_ = 0;
};

// Line reader for UTF-16 little-endian text files (the language files and
// the credits).
class Utf16TextFile {
public:
    static constexpr size_t PathSize = 1024;
    static constexpr size_t MaxLineUnits = 1023;

    Utf16TextFile() = default;
    ~Utf16TextFile() { Close(); }
    Utf16TextFile(const Utf16TextFile&) = delete;
    Utf16TextFile& operator=(const Utf16TextFile&) = delete;

    // Opens path for reading and checks the byte-order mark: one of the two
    // first bytes must be 0xFF or 0xFE, otherwise
    // "%s : Not a Unicode UTF16 File\n" is printed and the result is false.
    // A file shorter than two bytes, or a path of PathSize bytes or more, is
    // refused without a message.
    bool Open(const char* path);
    // The next line, at most MaxLineUnits units (longer lines come in
    // pieces), cut at its first unit below 0x20 (line end, CR, tab...).
    // False when no file is open or nothing is left. A last odd byte (a file
    // of odd length) is not a unit and is ignored.
    bool ReadLine(WideText& out);
    void Close();

    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    unsigned char mark_[2] = {0, 0};
    FILE* file_ = nullptr;
};

struct TextEntry {
    bool hasKey = false;  // false for a line without '='
    WideText key;
    WideText value;
    TextEntry* previous = nullptr;
    TextEntry* next = nullptr;
};

// Key=value texts of one UTF-16 file, in file order.
class TextTable {
public:
    TextTable() = default;
    ~TextTable() { Clear(); }
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    // Empties the table and reads path; false when the file cannot be opened
    // (Utf16TextFile::Open). Every non-empty line makes an entry, split at
    // its first '='.
    bool Load(const char* path);
    // Same as Load on a file already opened by the caller.
    bool LoadFrom(Utf16TextFile& file);
    // The value of the first entry whose key equals key exactly.
    bool Find(const WideText& key, WideText& out);
    bool Find(const char* key, WideText& out) { return Find(WideText::FromLatin1(key), out); }
    void Clear();

    bool Loaded() const { return loaded_; }
    const std::string& Path() const { return path_; }
    size_t Count() const { return count_; }
    const TextEntry* First() const { return first_; }

private:
    bool loaded_ = false;
    std::string path_;
    TextEntry* first_ = nullptr;
    TextEntry* last_ = nullptr;
    TextEntry* cursor_ = nullptr;
    size_t count_ = 0;
};

extern TextTable g_TextTable;

// Find in the global table; a missing key prints
// "Couldn't read Key '%s' in langage File %s\n" and gives false.
bool ReadLanguageKey(const char* key, WideText& out);

// Reads "data/text_" + Lang + ".txt" into g_TextTable and every interface
// text below from it, in table order; false at the first failure.
bool LoadLanguage();

// The interface texts, one per language key.
extern WideText TextGame, TextOptions, TextHighScores, TextAbout, TextOrder, TextQuit, TextPlay, TextLoad,
    TextSave, TextBack, TextDifficulty, TextLevel, TextArea, TextResolution, TextHelp, TextEasy, TextNormal,
    TextHard, TextOn, TextOff, TextMoves, TextBombe, TextName, TextNext, TextPrevious, TextSpeed, TextSlow,
    TextVerySlow, TextMedium, TextFast, TextVeryFast, TextHighScores1, TextHighScores2, TextSound, TextMusic,
    TextLoadGame, TextSaveGame, TextEmpty, TextYes, TextNo, TextOk, TextSolution, TextCode, TextMipMapping,
    TextReflect, TextCopyright, TextIconBomb, TextIconStage, TextIconLevel, TextIconMoves, TextMessageObjet1,
    TextMessageObjet2, TextMessageObjet3, TextMessageBlock1, TextMessageBlock2, TextMessageBlock3,
    TextMessageBombe1, TextMessageBombe2, TextMessageBombe3, TextMessageSaveDemo, TextMessageCode,
    TextMessageStart, TextMessageLevelWin, TextMessageGameWin;

struct LanguageKey {
    const char* key;
    WideText* text;
};
constexpr size_t LanguageKeyCount = 64;
// Every key with its text, in the order LoadLanguage reads them.
extern const LanguageKey LanguageKeys[LanguageKeyCount];
// The text of key, or null for a key that is not a language key.
WideText* LanguageText(const char* key);
// Empties all interface texts and the table (shutdown, tests).
void FreeLanguage();
