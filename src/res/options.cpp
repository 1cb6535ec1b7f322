#include "res/options.h"

#include <cstdio>
#include <cstdlib>

#include "res/ini_file.h"
#include "res/language.h"

GameOptions g_Options;
IniFile g_ConfigIni;

namespace {

const char* const kConfigPath = "config.ini";

FontRecordsLoader s_FontRecordsLoader = nullptr;

void ReadInt(const char* key, int& field, int fallback) {
    std::string text;
    field = g_ConfigIni.Get(key, text) ? std::atoi(text.c_str()) : fallback;
}

// Lang becomes part of file and archive paths ("data/text_" + Lang + ".txt",
// "zip:data.pak,data/credit_" + Lang + ...). Letters, digits, '-' and '_'
// are all a language code needs; anything else ('/', '.', ',' ...) could
// point those paths elsewhere, so such a value is not used.
bool IsSafeLanguageCode(const std::string& lang) {
    for (char c : lang) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Values beyond these are no setting anyone made through the game: a width
// or height that no screen has (and whose pixel count overflows the window
// code's sizes), a step so slow that the scene's arithmetic with it
// overflows, a difficulty that no saved game or demo could hold. Such a
// value is taken back to its default, with one line on stderr, so that a
// damaged config.ini never keeps the game from starting.
struct OptionRange {
    const char* key;
    int GameOptions::*field;
    int min;
    int max;
};
const OptionRange kOptionRanges[] = {
    {"Width", &GameOptions::Width, MinScreenWidth, MaxScreenWidth},
    {"Height", &GameOptions::Height, MinScreenHeight, MaxScreenHeight},
    {"Speed", &GameOptions::Speed, 1, MaxSpeed},
    {"Difficulty", &GameOptions::Difficulty, 0, 2},
};

void TakeBackOutOfRange(GameOptions& o) {
    const GameOptions defaults;
    for (const OptionRange& r : kOptionRanges) {
        int& v = o.*r.field;
        if (v >= r.min && v <= r.max) continue;
        std::fprintf(stderr, "%s : %s=%d out of range (%d..%d), using %d\n", kConfigPath, r.key, v, r.min, r.max,
                     defaults.*r.field);
        v = defaults.*r.field;
    }
}

}  // namespace

void SetFontRecordsLoader(FontRecordsLoader loader) { s_FontRecordsLoader = loader; }

bool LoadConfigOptions() {
    const GameOptions defaults;
    g_ConfigIni.Load(kConfigPath);  // does not return when the file is unreadable
    ReadInt("Width", g_Options.Width, defaults.Width);
    ReadInt("Height", g_Options.Height, defaults.Height);
    ReadInt("Speed", g_Options.Speed, defaults.Speed);
    ReadInt("Difficulty", g_Options.Difficulty, defaults.Difficulty);
    ReadInt("Help", g_Options.Help, defaults.Help);
    ReadInt("Sound", g_Options.Sound, defaults.Sound);
    ReadInt("Music", g_Options.Music, defaults.Music);
    ReadInt("MipMapping", g_Options.MipMapping, defaults.MipMapping);
    ReadInt("Reflect", g_Options.Reflect, defaults.Reflect);
    ReadInt("Windowed", g_Options.Windowed, defaults.Windowed);
    if (g_Options.Speed < 1) g_Options.Speed = 1;
    TakeBackOutOfRange(g_Options);
    std::string lang;
    if (!g_ConfigIni.Get("Lang", lang)) {
        lang = defaults.Lang;
    } else if (!IsSafeLanguageCode(lang)) {
        std::fprintf(stderr, "%s : Lang '%s' is not a language code, using '%s'\n", kConfigPath, lang.c_str(),
                     defaults.Lang.c_str());
        lang = defaults.Lang;
    }
    g_Options.Lang = lang;
    g_Options.PendingWidth = g_Options.Width;
    g_Options.PendingHeight = g_Options.Height;
    return true;
}

bool LoadConfig() {
    if (!LoadConfigOptions()) return false;
    if (!LoadLanguage()) return false;
    // Hook point: the font records of font.ini (read by the text layer).
    if (s_FontRecordsLoader && !s_FontRecordsLoader()) return false;
    return true;
}

bool SaveConfig() {
    struct {
        const char* key;
        int value;
    } const fields[] = {
        {"Width", g_Options.Width},       {"Height", g_Options.Height},         {"Speed", g_Options.Speed},
        {"Difficulty", g_Options.Difficulty}, {"Help", g_Options.Help},         {"Sound", g_Options.Sound},
        {"Music", g_Options.Music},       {"MipMapping", g_Options.MipMapping}, {"Reflect", g_Options.Reflect},
        {"Windowed", g_Options.Windowed},
    };
    char text[16];
    for (const auto& f : fields) {
        std::snprintf(text, sizeof text, "%d", f.value);
        g_ConfigIni.Set(f.key, text);
    }
    // Lang is never set: the file keeps the text it was read with.
    return g_ConfigIni.Save(kConfigPath);
}
