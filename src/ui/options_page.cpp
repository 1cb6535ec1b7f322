// The Options page: eight option groups and Back.
#include <cstdlib>

#include "res/language.h"
#include "res/options.h"
#include "ui/menu_pages.h"

namespace {

struct ChoiceDef {
    int id;
    const WideText* text;  // null: the fixed text below
    const char* fixed;
};

void Group(Menu& m, int index, int id, const WideText& text, const ChoiceDef* choices, int count) {
    SetMenuItem(m, index, id, ItemOptionGroup, nullptr, text.Units());
    MenuItem& item = m.items[size_t(index)];
    CreateChoices(item, count);
    for (int i = 0; i < count; ++i) {
        if (choices[i].text)
            SetChoice(item, i, choices[i].id, choices[i].text->Units());
        else
            SetChoiceUtf8(item, i, choices[i].id, choices[i].fixed);
    }
}

// Speeds of the five choices, slowest first.
const int SpeedValues[5] = {25, 20, 12, 8, 4};

}  // namespace

Menu* BuildOptionsPage(Menu* mainPage) {
    Menu* m = CreateMenu(9, mainPage);
    const ChoiceDef difficulty[] = {{IdEasy, &TextEasy, nullptr}, {IdNormal, &TextNormal, nullptr},
                                    {IdHard, &TextHard, nullptr}};
    const ChoiceDef resolution[] = {{Id640, nullptr, "640x480"}, {Id800, nullptr, "800x600"},
                                    {Id1024, nullptr, "1024x768"}};
    const ChoiceDef mipmap[] = {{IdMipMapOn, &TextOn, nullptr}, {IdMipMapOff, &TextOff, nullptr}};
    const ChoiceDef reflect[] = {{IdReflectOn, &TextOn, nullptr}, {IdReflectOff, &TextOff, nullptr}};
    const ChoiceDef help[] = {{IdHelpOn, &TextOn, nullptr}, {IdHelpOff, &TextOff, nullptr}};
    const ChoiceDef speed[] = {{IdVerySlow, &TextVerySlow, nullptr}, {IdSlow, &TextSlow, nullptr},
                               {IdMedium, &TextMedium, nullptr}, {IdFast, &TextFast, nullptr},
                               {IdVeryFast, &TextVeryFast, nullptr}};
    const ChoiceDef sound[] = {{IdSoundOn, &TextOn, nullptr}, {IdSoundOff, &TextOff, nullptr}};
    const ChoiceDef music[] = {{IdMusicOn, &TextOn, nullptr}, {IdMusicOff, &TextOff, nullptr}};
    Group(*m, 0, IdDifficulty, TextDifficulty, difficulty, 3);
    Group(*m, 1, IdResolution, TextResolution, resolution, 3);
    Group(*m, 2, IdMipMapping, TextMipMapping, mipmap, 2);
    Group(*m, 3, IdReflect, TextReflect, reflect, 2);
    Group(*m, 4, IdHelp, TextHelp, help, 2);
    Group(*m, 5, IdSpeed, TextSpeed, speed, 5);
    Group(*m, 6, IdSound, TextSound, sound, 2);
    Group(*m, 7, IdMusic, TextMusic, music, 2);
    SetMenuItem(*m, 8, IdOptionsBack, ItemSubmenu, mainPage, TextBack.Units());
    return m;
}

int SpeedChoiceFor(int speed) {
    int best = 0;
    for (int i = 1; i < 5; ++i)
        if (std::abs(SpeedValues[i] - speed) < std::abs(SpeedValues[best] - speed)) best = i;
    return IdVerySlow + best;
}

void SetInitialChoices(Menu& page, const GameOptions& o) {
    auto select = [&page](int group, int choice) {
        if (MenuItem* it = FindItemById(page, group)) SelectChoiceById(*it, choice);
    };
    if (o.Difficulty >= 0 && o.Difficulty <= 2) select(IdDifficulty, IdEasy + o.Difficulty);
    if (o.Width == 640 && o.Height == 480) select(IdResolution, Id640);
    if (o.Width == 800 && o.Height == 600) select(IdResolution, Id800);
    if (o.Width == 1024 && o.Height == 768) select(IdResolution, Id1024);
    select(IdHelp, o.Help ? IdHelpOn : IdHelpOff);
    select(IdMipMapping, o.MipMapping ? IdMipMapOn : IdMipMapOff);
    select(IdReflect, o.Reflect ? IdReflectOn : IdReflectOff);
    select(IdSpeed, SpeedChoiceFor(o.Speed));
    // The switches in effect, not a fixed ON: start-up applies both options.
    select(IdSound, o.Sound ? IdSoundOn : IdSoundOff);
    select(IdMusic, o.Music ? IdMusicOn : IdMusicOff);
}
