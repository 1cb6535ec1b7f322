// The menu floor drawn cheaply on renderers where every fragment counts (a
// software rasteriser spends nearly all of a menu frame on fragments: the
// floor, the haze blended over it and the car shadow were three passes over
// most of the screen).
//
// - Only where it can be seen: past the haze's outer ring the haze is opaque
//   and has the clear colour, so the floor there looks exactly like the
//   cleared frame; inside its inner ring the haze is wholly transparent. The
//   floor is drawn as a grid of small cells: the cells lying wholly in the
//   opaque part are left out, and those wholly in the clear middle get no
//   haze.
// - One pass: the floor, the haze and (under the car) the car shadow are
//   three texture units of one pass; each unit's decal mode is the same
//   blend the separate passes did. Texture coordinates come from texture
//   generation over the floor plane, so one geometry list serves every
//   unit and every pass. With too few units the missing layers are
//   blended over the same cells afterwards, as before.
// - Haze from the vertices: the haze has one colour and an alpha that only
//   changes with the distance from the middle, smoothly over many cells, so
//   its alpha given at the cells' corners (sampled from the haze image as
//   the texture unit would) and mixed in by the texture stage makes the same
//   colours within a level without a second texture fetch per pixel.
// - Behind the car: the emblem, the car and its wheels are drawn first and
//   the floor after them with the depth test, so the floor is not shaded
//   where they hide it.
//
// Each shortcut can be switched off (MenuScene::shortcuts) so that the tests
// and the benchmark can compare and time them against the plain passes.
#pragma once

struct MenuShortcuts {
    bool clipFloor = true;     // no floor under the opaque haze, no haze where it is clear
    bool foldFloor = true;     // floor, haze and shadow in one pass
    bool floorLast = true;     // emblem and car first, the floor behind them
    // Use as many texture units as the context has; off, a frame draws as on
    // a context with one.
    bool multitexture = true;
    bool hazeByVertex = true;  // where the context can combine (see above)
};

// Where the haze texture, stretched once over the floor of half size
// `floorHalfSize` and sampled with linear filtering, is wholly transparent
// (closer to the centre than `clear`, floor units) and wholly opaque
// (farther than `opaque`). `alpha` holds one byte per texel. `clear` is 0
// when the middle texel is not transparent; `opaque` lies past the floor's
// corners when the haze never is opaque, or when a texel near the image's
// border is not (wrapping would then let it through).
struct HazeRadii {
    float clear = 0;
    float opaque = 8;
};
HazeRadii MeasureHaze(const unsigned char* alpha, int width, int height, float floorHalfSize);

// Texture units the context offers for the folded pass (1 when it has no
// multitexturing; looked up once per context, ForgetMenuFloorUnits after a
// reopen).
int MenuFloorUnits();
void ForgetMenuFloorUnits();

// The geometry lists: the cells under the car shadow, the clear middle, the
// hazy ring, and all the cells but the shadow's (for drawing without the
// clipping). Made again after a change of video mode; freed with the menu
// scene.
// `alpha` (width x height bytes) is the haze image's alpha, `hazeColour` its
// one colour (nullptr when its texels differ in colour: the haze then always
// comes from the texture).
void BuildMenuFloorLists(const HazeRadii& haze, const unsigned char* alpha, int width, int height,
                         const float* hazeColour);

// The haze image's alpha at (s, t) as a linearly filtered, repeating texture
// gives it, 0 .. 1.
float SampleHazeAlpha(const unsigned char* alpha, int width, int height, float s, float t);
void DeleteMenuFloorLists();
// After the video mode was reopened: the old context took the lists along,
// and their numbers may already belong to someone else.
void ForgetMenuFloorLists();
bool MenuFloorListsBuilt();

// Whether the haze comes from the cells' corners: the shortcut on, a haze of
// one colour, a context that can combine.
bool MenuFloorHazeByVertex();

// The floor, its haze and (withShadow) the car shadow, with the floor
// texture slid by `scroll` along s. Expects the model-view matrix of the
// floor, texturing on, lighting and blending off; leaves blending off and
// the depth test on, texture unit 0 active.
void DrawMenuFloor(float scroll, bool withShadow);
