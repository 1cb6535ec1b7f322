#include "scene/theme_settings.h"

#include <cstdio>
#include <cstdlib>

// Defaults for keys a theme leaves out. They are chosen to be neutral, so a
// sparse theme.ini still gives a plain, fully defined scene:
// - light 0 straight above the board, dim ambient and white-ish diffuse;
//   light 1 black (present but adding nothing);
// - blocks slide without turning over, about their own origin;
// - no baked shadow (strength 0, black colour) and no floor reflection;
// - morph type 0 (the smooth swing) for every animated model.
ThemeSettings DefaultThemeSettings() {
    ThemeSettings s;
    s.Light0_Position = {0, 1, 0};
    s.Light0_Ambient = {0.2f, 0.2f, 0.2f};
    s.Light0_Diffuse = {0.8f, 0.8f, 0.8f};
    s.Light1_Position = {0, 1, 0};
    s.Light1_Ambient = {0, 0, 0};
    s.Light1_Diffuse = {0, 0, 0};
    s.BlocRotateVertical = {0, 0, 0};
    s.RotationCenter = {0, 0, 0};
    s.BlocRotateHorizontal = {0, 0, 0};
    s.ShadowColor = {0, 0, 0};
    s.ShadowStrength = 0;
    s.ReflectStrength = 0;
    s.ObjetMorphType = 0;
    s.CarMorphType = 0;
    s.ObjetTrouMorphType = 0;
    return s;
}

static void ReadVector(const ThemeKeyLookup& lookup, const char* key, Vector3f& v) {
    if (const char* text = lookup(key)) std::sscanf(text, "%f,%f,%f", &v.x, &v.y, &v.z);
}

static void ReadFloat(const ThemeKeyLookup& lookup, const char* key, float& f) {
    if (const char* text = lookup(key)) std::sscanf(text, "%f", &f);
}

static void ReadInt(const ThemeKeyLookup& lookup, const char* key, int& i) {
    if (const char* text = lookup(key)) i = std::atoi(text);
}

void ReadThemeSettings(const ThemeKeyLookup& lookup, ThemeSettings& out) {
    out = DefaultThemeSettings();
    ReadVector(lookup, "Light0_Position", out.Light0_Position);
    ReadVector(lookup, "Light0_Ambient", out.Light0_Ambient);
    ReadVector(lookup, "Light0_Diffuse", out.Light0_Diffuse);
    ReadVector(lookup, "Light1_Position", out.Light1_Position);
    ReadVector(lookup, "Light1_Ambient", out.Light1_Ambient);
    ReadVector(lookup, "Light1_Diffuse", out.Light1_Diffuse);
    ReadVector(lookup, "BlocRotateVertical", out.BlocRotateVertical);
    ReadVector(lookup, "RotationCenter", out.RotationCenter);
    ReadVector(lookup, "BlocRotateHorizontal", out.BlocRotateHorizontal);
    ReadVector(lookup, "ShadowColor", out.ShadowColor);
    ReadFloat(lookup, "ShadowStrength", out.ShadowStrength);
    ReadFloat(lookup, "ReflectStrength", out.ReflectStrength);
    ReadInt(lookup, "ObjetMorphType", out.ObjetMorphType);
    ReadInt(lookup, "CarMorphType", out.CarMorphType);
    ReadInt(lookup, "ObjetTrouMorphType", out.ObjetTrouMorphType);
}
