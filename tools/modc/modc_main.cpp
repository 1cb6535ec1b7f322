// zorvath-modc SOURCE.txt OUTPUT.zik
//
// Compiles a song written as text into an XM module (the game's ".zik"
// music files) with synthesized instruments (instruments.cpp).
//
// Source, one statement per line; a word starting with '#' begins a comment:
//   title <text>              module name (20 characters kept)
//   speed <ticks per row>     bpm <beats per minute>
//   rows <rows per pattern>   channels <count>
//   restart <order index>     where the song goes on after its last order
//   instrument <name> <kind> [vol N] [pan N]
//   drum <letter> <instrument>     letter for grid lines
//   pattern <name> ... end
//     <channel> <instrument> : <tokens>    channel counts from 1
//     grid <channel> : <letters>           one letter per row, repeated
//   order <pattern names...>               may be given on several lines
// Tokens: NOTE[+NOTE...][:rows][@volume][~EXX|!EXX]
//   NOTE is C4 (middle C), F#3, Bb2...; "-" is a rest, "^" releases the note.
//   With several notes joined by '+', they go into consecutive channels.
//   :rows is the length (kept for the next tokens until changed);
//   @volume 0..64 on the note rows (kept like :rows); ~EXX an effect (hex type, hex param) on
//   every row of the token, !EXX only on its first row.
//   "[ tokens ]*N" repeats, "|" is a bar line and means nothing.
//   Every channel line and grid must fill the pattern's rows exactly.
// Grid letters: lower case plays at volume 40, upper case at 64, '.' nothing.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "instruments.h"

namespace {

// Zero means empty in each field, and PackPattern leaves such fields out of the file.
struct Cell {
    int note = 0;  // 1..96, 97 key off
    int instrument = 0;
    // Set volumes are stored as 0x10 plus the level, so volume 0 is 0x10 and stays distinct from
    // an empty column.
    int volume = 0;  // XM volume column byte
    int effect = 0, param = 0;
};

struct Pattern {
    // Row after row, with the channels side by side: a cell sits at row * channels + channel - 1,
    // with channels counted from 1.
    std::vector<Cell> cells;  // rows * channels
};

struct Song {
    std::string title = "untitled";
    // One row count and one channel count serve the whole song: WriteXm writes the same rows value
    // into each pattern header.
    int speed = 6, bpm = 125, rows = 64, channels = 8, restart = 0;
    std::vector<Instrument> instruments;
    // Counting from 1 keeps 0 free for a cell without an instrument.
    std::map<std::string, int> instrumentIndex;  // 1-based
    std::map<char, int> drums;
    // Order of definition, which gives the pattern numbers in the module. The map below sorts by
    // name and can't provide it.
    std::vector<std::string> patternNames;
    std::map<std::string, Pattern> patterns;
    std::vector<std::string> order;
};

// Thrown by Fail and caught in main. It doesn't derive from std::exception, so the handler in
// ToInt lets it through.
struct Failure {
    std::string text;
};

// Being noreturn, it lets ToInt end on a failing path without a return value.
[[noreturn]] void Fail(int line, const std::string& what) {
    throw Failure{"line " + std::to_string(line) + ": " + what};
}

std::vector<std::string> Split(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The whole word has to be a number: "12x" stops after two characters and is refused. Signs are
// accepted, so callers check the range themselves. Both exceptions of std::stoi, for no digits and
// for overflow, are logic_errors.
int ToInt(const std::string& s, int line) {
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        if (used != s.size()) Fail(line, "not a number: " + s);
        return v;
    } catch (const std::logic_error&) {
        Fail(line, "not a number: " + s);
    }
}

// "C4" is middle C, XM note 49 (C-4).
int ParseNote(const std::string& s, int line) {
    // Indexed by letter from A, but counted in semitones from C, because the octave number changes
    // at C.
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.size() < 2) Fail(line, "bad note " + s);
    char letter = char(std::toupper(static_cast<unsigned char>(s[0])));
    if (letter < 'A' || letter > 'G') Fail(line, "bad note " + s);
    // F#3 gives 5 + 1 = 6 semitones and becomes 3 * 12 + 6 + 1 = 43. Bb2 gives 11 - 1 = 10 and
    // becomes 35.
    int semitone = base[letter - 'A'];
    size_t i = 1;
    if (s[i] == '#') { ++semitone; ++i; }
    else if (s[i] == 'b') { --semitone; ++i; }
    // Exactly one octave digit must be left, and it must be the last character.
    if (i + 1 != s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) Fail(line, "bad note " + s);
    int note = (s[i] - '0') * 12 + semitone + 1;
    // Tested after the accidental, since that can cross a limit: Cb0 gives 0 and B#7 gives 97,
    // which would read as key off.
    if (note < 1 || note > 96) Fail(line, "note out of range " + s);
    return note;
}

// Expands "[ a b ]*N" (nesting allowed) and drops bar lines.
std::vector<std::string> Expand(const std::vector<std::string>& in, size_t& i, int line, bool nested) {
    std::vector<std::string> out;
    while (i < in.size()) {
        const std::string& t = in[i++];
        if (t == "|") continue;
        if (t == "[") {
            std::vector<std::string> body = Expand(in, i, line, true);
            if (i == 0 || i > in.size()) Fail(line, "unclosed [");
            const std::string& close = in[i - 1];
            int times = ToInt(close.substr(2), line);
            if (times < 1) Fail(line, "bad repeat " + close);
            // The words are copied as text, so lengths and volumes that carry over do so across
            // repeats too. "[ C4 D4:4 ]*2" gives lengths 1, 4, 4, 4 at the start of a line.
            for (int k = 0; k < times; ++k) out.insert(out.end(), body.begin(), body.end());
            continue;
        }
        if (t.rfind("]*", 0) == 0) {
            if (!nested) Fail(line, "] without [");
            return out;
        }
        out.push_back(t);
    }
    if (nested) Fail(line, "unclosed [");
    return out;
}

void ParseEffect(const std::string& s, int line, int& fx, int& param) {
    if (s.size() != 3) Fail(line, "effect needs a type and two hex digits: " + s);
    // Base 36 lets the type go past F, as XM effects do: G is 16. "A04" gives type 10 and
    // parameter 4.
    fx = std::stoi(s.substr(0, 1), nullptr, 36);
    param = std::stoi(s.substr(1), nullptr, 16);
}

// Expands the repeats, then places one token after another, with row as the write position. A rest
// without an effect leaves its cells untouched, so a second line for the same channel can fill the
// gaps of the first.
void ChannelLine(Song& song, Pattern& p, int channel, const std::string& instr, const std::string& rest, int line) {
    auto it = song.instrumentIndex.find(instr);
    if (it == song.instrumentIndex.end()) Fail(line, "unknown instrument " + instr);
    std::vector<std::string> raw = Split(rest);
    size_t pos = 0;
    std::vector<std::string> tokens = Expand(raw, pos, line, false);
    int row = 0, len = 1;
    std::string lastVol;  // @volume holds for the following notes too
    for (const std::string& tok : tokens) {
        std::string notes = tok, lenText, volText, fxText;
        bool fxEveryRow = false;
        // Everything before the first mark is the note part. "C4:4@40~A04" splits into C4, length
        // 4, volume 40 and effect A04 on all four rows. The suffixes may come in any order, and a
        // repeated kind takes the last value.
        size_t cut = notes.find_first_of(":@~!");
        std::string tail = cut == std::string::npos ? "" : notes.substr(cut);
        if (cut != std::string::npos) notes = notes.substr(0, cut);
        while (!tail.empty()) {
            char kind = tail[0];
            size_t next = tail.find_first_of(":@~!", 1);
            std::string value = tail.substr(1, next == std::string::npos ? std::string::npos : next - 1);
            if (kind == ':') lenText = value;
            else if (kind == '@') volText = value;
            else { fxText = value; fxEveryRow = kind == '~'; }
            tail = next == std::string::npos ? "" : tail.substr(next);
        }
        // len lives outside the loop and so carries over, as lastVol does. The effect text is
        // declared per token and doesn't.
        if (!lenText.empty()) len = ToInt(lenText, line);
        if (!volText.empty()) lastVol = volText;
        volText = lastVol;
        if (len < 1) Fail(line, "bad length in " + tok);
        std::vector<int> noteList;
        if (notes == "^") noteList.push_back(97);
        else if (notes != "-") {
            std::string one;
            std::istringstream parts(notes);
            while (std::getline(parts, one, '+')) noteList.push_back(ParseNote(one, line));
        }
        // This check and the next come before any write and keep the cell indexes below inside the
        // grid. A three-note chord on channel 7 of 8 would need channel 9 and fails.
        if (channel - 1 + int(noteList.size()) > song.channels) Fail(line, "chord runs past the last channel");
        if (row + len > song.rows) Fail(line, "line longer than the pattern at " + tok);
        int fx = 0, param = 0;
        if (!fxText.empty()) ParseEffect(fxText, line, fx, param);
        for (size_t k = 0; k < noteList.size(); ++k) {
            // Only the first row of the token gets the note. The rows after it stay empty, which
            // lets the note ring on.
            Cell& c = p.cells[size_t(row) * song.channels + size_t(channel - 1) + k];
            c.note = noteList[k];
            // A key off carries no instrument number, because one would reset the channel's
            // volume.
            c.instrument = noteList[k] == 97 ? 0 : it->second;
            if (!volText.empty()) {
                int v = ToInt(volText, line);
                if (v < 0 || v > 64) Fail(line, "volume out of 0..64 in " + tok);
                // XM's set-volume range is 0x10 to 0x50, so @40 is stored as 0x38.
                c.volume = 0x10 + v;
            }
        }
        if (!fxText.empty()) {
            // A rest has no notes but can still carry an effect, which then goes into the line's
            // own channel.
            int width = noteList.empty() ? 1 : int(noteList.size());
            for (int r = row; r < row + (fxEveryRow ? len : 1); ++r)
                for (int k = 0; k < width; ++k) {
                    Cell& c = p.cells[size_t(r) * song.channels + size_t(channel - 1 + k)];
                    c.effect = fx;
                    c.param = param;
                }
        }
        row += len;
    }
    // Overlong lines have failed already, so this catches the short ones. It stops a miscounted
    // line from silently shifting the music.
    if (row != song.rows) Fail(line, "channel line fills " + std::to_string(row) + " of " + std::to_string(song.rows) + " rows");
}

void GridLine(Song& song, Pattern& p, int channel, const std::string& rest, int line) {
    std::string g;
    for (char ch : rest)
        if (!std::isspace(static_cast<unsigned char>(ch)) && ch != '|') g += ch;
    // A grid shorter than the pattern is repeated: 16 letters over 64 rows play four times.
    // Requiring a divisor makes it end on a whole repeat.
    if (g.empty() || song.rows % int(g.size()) != 0) Fail(line, "grid length must divide the rows");
    for (int r = 0; r < song.rows; ++r) {
        char ch = g[size_t(r) % g.size()];
        if (ch == '.') continue;
        char lower = char(std::tolower(static_cast<unsigned char>(ch)));
        // Drums are stored under the lower-case letter, which leaves the case free to give the
        // loudness.
        auto it = song.drums.find(lower);
        if (it == song.drums.end()) Fail(line, std::string("no drum for letter ") + ch);
        Cell& c = p.cells[size_t(r) * song.channels + size_t(channel - 1)];
        // C-4, the note at which every instrument's sample is tuned to play at its natural speed.
        c.note = 49;
        c.instrument = it->second;
        c.volume = 0x10 + (ch == lower ? 40 : 64);
    }
}

// Reads the source in one pass, so instruments have to precede the drums and channel lines that
// name them, and patterns the orders that list them.
Song Parse(std::istream& in) {
    Song song;
    std::string text;
    int line = 0;
    // Set between "pattern" and "end". While it is set, lines are read as pattern content and
    // never as statements.
    Pattern* current = nullptr;
    while (std::getline(in, text)) {
        ++line;
        // A comment starts with a '#' that begins a word; inside a note it
        // is a sharp.
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1])))) {
                text.resize(i);
                break;
            }
        std::vector<std::string> w = Split(text);
        if (w.empty()) continue;
        const std::string& k = w[0];
        if (current) {
            if (k == "end") { current = nullptr; continue; }
            // The first colon ends the head of the line; later ones are length marks. "1 lead :
            // C4:4" gives channel 1, instrument lead and the tokens C4:4.
            size_t colon = text.find(':');
            if (colon == std::string::npos) Fail(line, "expected '<channel> <instrument> : tokens' or 'grid'");
            std::vector<std::string> head = Split(text.substr(0, colon));
            std::string rest = text.substr(colon + 1);
            if (head.size() == 2 && head[0] == "grid") {
                int ch = ToInt(head[1], line);
                if (ch < 1 || ch > song.channels) Fail(line, "channel out of range");
                GridLine(song, *current, ch, rest, line);
            } else if (head.size() == 2) {
                int ch = ToInt(head[0], line);
                if (ch < 1 || ch > song.channels) Fail(line, "channel out of range");
                ChannelLine(song, *current, ch, head[1], rest, line);
            } else {
                Fail(line, "bad pattern line");
            }
            continue;
        }
        if (k == "title") {
            // Cut from the raw line rather than joined from the words, which keeps the spacing
            // inside the title.
            song.title = text.substr(text.find("title") + 5);
            size_t b = song.title.find_first_not_of(" \t");
            song.title = b == std::string::npos ? "" : song.title.substr(b);
        } else if (k == "speed" && w.size() == 2) song.speed = ToInt(w[1], line);
        else if (k == "bpm" && w.size() == 2) song.bpm = ToInt(w[1], line);
        else if (k == "rows" && w.size() == 2) song.rows = ToInt(w[1], line);
        else if (k == "channels" && w.size() == 2) song.channels = ToInt(w[1], line);
        else if (k == "restart" && w.size() == 2) song.restart = ToInt(w[1], line);
        else if (k == "instrument" && w.size() >= 3) {
            Instrument ins;
            if (!MakeInstrument(w[2], ins)) Fail(line, "unknown instrument kind " + w[2]);
            // MakeInstrument filled in the kind as the name. From here on the instrument goes by
            // the name from the source, and vol and pan override the values its kind came with.
            ins.name = w[1];
            for (size_t i = 3; i + 1 < w.size(); i += 2) {
                if (w[i] == "vol") ins.volume = ToInt(w[i + 1], line);
                else if (w[i] == "pan") ins.panning = ToInt(w[i + 1], line);
                else Fail(line, "unknown instrument option " + w[i]);
            }
            if (song.instrumentIndex.count(w[1])) Fail(line, "instrument given twice: " + w[1]);
            song.instruments.push_back(ins);
            // Taken after the push, so the first instrument gets number 1.
            song.instrumentIndex[w[1]] = int(song.instruments.size());
        } else if (k == "drum" && w.size() == 3 && w[1].size() == 1) {
            auto it = song.instrumentIndex.find(w[2]);
            if (it == song.instrumentIndex.end()) Fail(line, "unknown instrument " + w[2]);
            song.drums[char(std::tolower(static_cast<unsigned char>(w[1][0])))] = it->second;
        } else if (k == "pattern" && w.size() == 2) {
            if (song.patterns.count(w[1])) Fail(line, "pattern given twice: " + w[1]);
            song.patternNames.push_back(w[1]);
            current = &song.patterns[w[1]];
            // The grid takes its size from rows and channels as they stand here, so both belong
            // ahead of the first pattern.
            current->cells.assign(size_t(song.rows) * song.channels, Cell{});
        } else if (k == "order") {
            for (size_t i = 1; i < w.size(); ++i) {
                if (!song.patterns.count(w[i])) Fail(line, "unknown pattern " + w[i]);
                song.order.push_back(w[i]);
            }
        } else {
            Fail(line, "unknown statement " + k);
        }
    }
    if (current) Fail(line, "pattern without end");
    // The order table in the header has 256 entries.
    if (song.order.empty() || song.order.size() > 256) Fail(line, "order list must hold 1..256 patterns");
    // Checked only at the end, because restart may come before the order lines.
    if (song.restart < 0 || song.restart >= int(song.order.size())) Fail(line, "restart outside the order list");
    return song;
}

// --- XM writer ----------------------------------------------------------

void U8(std::string& b, int v) { b += char(v & 0xff); }
// Low byte first, as XM wants. Masking in U8 stores negative values in two's complement: a
// finetune of -31 becomes 0xE1.
void U16(std::string& b, int v) { U8(b, v); U8(b, v >> 8); }
void U32(std::string& b, uint32_t v) { U16(b, int(v & 0xffff)); U16(b, int(v >> 16)); }
// Fills exactly n bytes: longer text is cut, shorter text is padded with zeros. The fixed header
// sizes rely on this.
void Text(std::string& b, const std::string& s, size_t n) {
    for (size_t i = 0; i < n; ++i) b += i < s.size() ? s[i] : '\0';
}

// Each cell starts with a byte whose top bit marks packing and whose low bits tell which fields
// follow. An empty cell takes the single byte 0x80. C4 with instrument 2 at volume 40 becomes
// 0x87, 49, 2, 0x38. The fields must follow in bit order.
std::string PackPattern(const Song& song, const Pattern& p) {
    std::string d;
    for (const Cell& c : p.cells) {
        int mask = 0x80 | (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) | (c.effect ? 8 : 0) |
                   (c.param ? 16 : 0);
        U8(d, mask);
        if (c.note) U8(d, c.note);
        if (c.instrument) U8(d, c.instrument);
        if (c.volume) U8(d, c.volume);
        if (c.effect) U8(d, c.effect);
        if (c.param) U8(d, c.param);
    }
    (void)song;
    return d;
}

std::string WriteXm(const Song& song) {
    std::string b;
    Text(b, "Extended Module: ", 17);
    Text(b, song.title, 20);
    U8(b, 0x1a);
    Text(b, "zorvath-modc", 20);
    U16(b, 0x0104);
    // Header size counted from this field itself: 4 bytes, eight 16-bit values and the 256-byte
    // order table.
    U32(b, 276);
    U16(b, int(song.order.size()));
    U16(b, song.restart);
    U16(b, song.channels);
    U16(b, int(song.patternNames.size()));
    U16(b, int(song.instruments.size()));
    U16(b, 1);  // linear frequency table
    U16(b, song.speed);
    U16(b, song.bpm);
    // The order table holds pattern numbers, so names are mapped to their place in patternNames,
    // the order in which the patterns are written below.
    std::map<std::string, int> index;
    for (size_t i = 0; i < song.patternNames.size(); ++i) index[song.patternNames[i]] = int(i);
    for (size_t i = 0; i < 256; ++i) U8(b, i < song.order.size() ? index[song.order[i]] : 0);

    for (const std::string& name : song.patternNames) {
        std::string data = PackPattern(song, song.patterns.at(name));
        // Length of this pattern header: 4 + 1 + 2 + 2 bytes, without the packed data.
        U32(b, 9);
        U8(b, 0);
        U16(b, song.rows);
        U16(b, int(data.size()));
        b += data;
    }

    for (const Instrument& in : song.instruments) {
        // Size of the instrument header with this field included. Any field added or dropped below
        // must keep the sum at 263, or a reader will look for the sample header in the wrong
        // place.
        U32(b, 263);
        Text(b, in.name, 22);
        U8(b, 0);
        U16(b, 1);   // one sample
        U32(b, 40);  // sample header size
        // Maps each of the 96 notes to sample 0, the instrument's only one.
        for (int i = 0; i < 96; ++i) U8(b, 0);
        // The format has room for 12 points of 4 bytes; unused ones are zero, and the count
        // written further down says how many are valid.
        for (size_t i = 0; i < 12; ++i) {
            U16(b, i < in.envelope.size() ? in.envelope[i].tick : 0);
            U16(b, i < in.envelope.size() ? in.envelope[i].value : 0);
        }
        for (int i = 0; i < 12; ++i) U32(b, 0);  // no panning envelope
        U8(b, int(in.envelope.size()));
        U8(b, 0);
        U8(b, in.sustainPoint < 0 ? 0 : in.sustainPoint);
        U8(b, 0);
        U8(b, 0);
        for (int i = 0; i < 3; ++i) U8(b, 0);
        // Bit 0 turns the envelope on and bit 1 its sustain point. Lead gets 3, while Pluck, with
        // no envelope, gets 0.
        U8(b, in.envelope.empty() ? 0 : (1 | (in.sustainPoint >= 0 ? 2 : 0)));
        U8(b, 0);
        U8(b, 0);  // vibrato: sine
        U8(b, in.vibratoSweep);
        U8(b, in.vibratoDepth);
        U8(b, in.vibratoRate);
        U16(b, in.fadeout);
        Text(b, "", 22);  // reserved, up to the 263 bytes

        const uint32_t bytes = uint32_t(in.pcm.size() * 2);
        // Sample length and loop bounds are in bytes, twice the sample counts: a loop of 22050
        // samples is written as 44100.
        U32(b, bytes);
        U32(b, in.loop ? uint32_t(in.loopStart * 2) : 0);
        U32(b, in.loop ? uint32_t(in.loopLength * 2) : 0);
        U8(b, in.volume);
        U8(b, in.finetune);
        U8(b, (in.loop ? 1 : 0) | 0x10);  // forward loop, 16-bit
        U8(b, in.panning);
        U8(b, in.relativeNote);
        U8(b, 0);
        Text(b, in.name, 22);
        // XM stores each sample as the difference from the one before, starting from 0 for every
        // instrument: 100, 250, 200 is written as 100, 150, -50. A difference too large for 16
        // bits wraps, and wraps back when the player adds it up.
        int16_t prev = 0;
        for (int16_t s : in.pcm) {
            U16(b, uint16_t(int16_t(s - prev)));
            prev = s;
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zorvath-modc SOURCE.txt OUTPUT.zik\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "zorvath-modc: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        Song song = Parse(in);
        // The whole module is built in memory before the output is opened, so an error in the
        // source leaves an existing file as it was.
        std::string xm = WriteXm(song);
        FILE* f = std::fopen(argv[2], "wb");
        // fclose is checked as well, because buffered data may reach the disk only then and fail
        // there.
        if (!f || std::fwrite(xm.data(), 1, xm.size(), f) != xm.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "zorvath-modc: cannot write %s\n", argv[2]);
            return 1;
        }
        // A tick lasts 2.5 / bpm seconds: one order of 64 rows at speed 6 and 125 bpm takes 7.68
        // s. Tempo changes made by effects aren't counted.
        double seconds = double(song.order.size()) * song.rows * song.speed * 2.5 / song.bpm;
        std::printf("zorvath-modc: %s: %zu orders, %zu patterns, %zu instruments, %.1f s\n", argv[2],
                    song.order.size(), song.patternNames.size(), song.instruments.size(), seconds);
    } catch (const Failure& e) {
        std::fprintf(stderr, "zorvath-modc: %s: %s\n", argv[1], e.text.c_str());
        return 1;
    }
    return 0;
}
