/*
 * Checks that theme settings are parsed from text values, and that whatever a theme leaves out
 * falls back to defaults. Each test fills an in-memory key map, wraps it as the lookup callback
 * the reader takes, and compares the resulting struct field by field, so no theme file is needed.
 */
#include "scene/theme_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <strings.h>

namespace {
// Orders keys without regard to case, so two spellings of one name are a single map entry.
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};
using Keys = std::map<std::string, std::string, CaseLess>;
// The callback holds a reference to the map and returns pointers into its strings, so the map must
// outlive it and stay unchanged. An absent key gives nullptr, not an empty string.
ThemeKeyLookup From(const Keys& keys) {
    return [&keys](const char* k) -> const char* {
        auto it = keys.find(k);
        return it == keys.end() ? nullptr : it->second.c_str();
    };
}
}  // namespace

TEST(ThemeSettingsReader, ReadsAllFifteenValues) {
    Keys keys = {
        {"Light0_Position", "1,2,3"}, {"Light0_Ambient", "0.1,0.2,0.3"}, {"Light0_Diffuse", "0.4,0.5,0.6"},
        {"Light1_Position", "-1,-2,-3"}, {"Light1_Ambient", "0.7,0.8,0.9"}, {"Light1_Diffuse", "1,0,1"},
        {"BlocRotateVertical", "90,0,0"}, {"RotationCenter", "0,-0.5,0.5"}, {"BlocRotateHorizontal", "0,0,-90"},
        {"ShadowColor", "0.1,0.1,0.3"}, {"ShadowStrength", "0.6"}, {"ReflectStrength", "0.25"},
        {"ObjetMorphType", "1"}, {"CarMorphType", "0"}, {"ObjetTrouMorphType", "7"},
    };
    ThemeSettings s;
    ReadThemeSettings(From(keys), s);
    // One component is checked per vector, varying between x, y and z.
    EXPECT_FLOAT_EQ(s.Light0_Position.z, 3);
    EXPECT_FLOAT_EQ(s.Light0_Ambient.y, 0.2f);
    EXPECT_FLOAT_EQ(s.Light0_Diffuse.x, 0.4f);
    EXPECT_FLOAT_EQ(s.Light1_Position.y, -2);
    EXPECT_FLOAT_EQ(s.Light1_Ambient.z, 0.9f);
    EXPECT_FLOAT_EQ(s.Light1_Diffuse.y, 0);
    EXPECT_FLOAT_EQ(s.BlocRotateVertical.x, 90);
    EXPECT_FLOAT_EQ(s.RotationCenter.y, -0.5f);
    EXPECT_FLOAT_EQ(s.BlocRotateHorizontal.z, -90);
    EXPECT_FLOAT_EQ(s.ShadowColor.z, 0.3f);
    EXPECT_FLOAT_EQ(s.ShadowStrength, 0.6f);
    EXPECT_FLOAT_EQ(s.ReflectStrength, 0.25f);
    EXPECT_EQ(s.ObjetMorphType, 1);
    EXPECT_EQ(s.CarMorphType, 0);
    EXPECT_EQ(s.ObjetTrouMorphType, 7);
}

TEST(ThemeSettingsReader, MissingKeysAndShortValuesGiveTheDefaults) {
    // Values from an earlier theme must not leak into the next one.
    ThemeSettings s;
    // These three fields have no key below, so the reader itself must overwrite them.
    s.ReflectStrength = 0.9f;
    s.CarMorphType = 3;
    s.BlocRotateVertical = {45, 45, 45};
    // The lower-case key is found through CaseLess. "5,6" sets x and y only, leaving z to the
    // default.
    Keys keys = {{"light0_position", "5,6"}, {"BlocRotateHorizontal", "garbage"}};
    ReadThemeSettings(From(keys), s);
    ThemeSettings d = DefaultThemeSettings();
    EXPECT_FLOAT_EQ(s.Light0_Position.x, 5);
    EXPECT_FLOAT_EQ(s.Light0_Position.y, 6);
    EXPECT_FLOAT_EQ(s.Light0_Position.z, d.Light0_Position.z);
    EXPECT_FLOAT_EQ(s.BlocRotateHorizontal.x, 0);
    EXPECT_FLOAT_EQ(s.BlocRotateVertical.x, 0);
    EXPECT_FLOAT_EQ(s.ReflectStrength, 0);
    EXPECT_FLOAT_EQ(s.ShadowStrength, 0);
    EXPECT_EQ(s.CarMorphType, 0);
    EXPECT_FLOAT_EQ(s.Light0_Diffuse.x, d.Light0_Diffuse.x);
}
