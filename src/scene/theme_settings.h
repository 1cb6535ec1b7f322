// The fifteen values of a theme's theme.ini, and their reader. Kept apart
// from the loaded models and textures so the parsing is testable headless.
#pragma once

#include <functional>

#include "game/state/math3d.h"

struct ThemeSettings {
    Vector3f Light0_Position, Light0_Ambient, Light0_Diffuse;
    Vector3f Light1_Position, Light1_Ambient, Light1_Diffuse;
    Vector3f BlocRotateVertical;
    Vector3f RotationCenter;
    Vector3f BlocRotateHorizontal;
    Vector3f ShadowColor;
    float ShadowStrength = 0;
    float ReflectStrength = 0;
    int ObjetMorphType = 0;
    int CarMorphType = 0;
    int ObjetTrouMorphType = 0;
};

// The values a key missing from theme.ini stands for (see the reader).
ThemeSettings DefaultThemeSettings();

// Looks up a key (compared without regard to case by the INI reader) and
// returns its value text, or null when the file has no such key.
using ThemeKeyLookup = std::function<const char*(const char* key)>;

// Reads every key in the file's documented order. Vectors are parsed with
// "%f,%f,%f", strengths with "%f", morph types with atoi. A missing key, or
// the components a short value leaves out, keep the default.
void ReadThemeSettings(const ThemeKeyLookup& lookup, ThemeSettings& out);
