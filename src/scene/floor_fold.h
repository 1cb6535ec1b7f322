// Cheaper ways to draw the same board picture on renderers where every
// fragment counts (a software rasteriser fills most of a frame's time with
// fragment work: the sky over the whole screen, the floor and its detail
// overlay two to four times).
//
// - Sky behind the board: the floor is drawn first and writes its depth, the
//   sky after it with the depth test, so the sky is shaded only where the
//   board leaves it visible.
// - Folded floor: the floor texture and the detail overlay in one
//   multitextured pass. The detail overlay blended twice in a row equals one
//   blend with alpha 1 - (1 - a)^2, and the translucent second floor of the
//   mirror pass followed by the detail equals one blend of a per-texel mix
//   of the two with a per-texel alpha; both are baked into extra textures
//   next to the detail texture. Used where the context offers three texture
//   units; otherwise the detail overlay of a frame without mirror image is
//   still drawn once with the doubled alpha.
// - Floor once per pixel (with the mirror image, on top of the fold): the
//   mirror image is drawn first and every floor pixel once, by one of two
//   passes that the depth the mirror image leaves tells apart. Only when
//   nothing the mirror image draws is blended (it then needs nothing under
//   it).
// - Solids first (without the mirror image): the walls and the things on
//   the board are drawn before the floor, so the floor behind them is
//   rejected by the depth test before it is shaded.
//   The opaque floor then leaves a constant depth just short of the cleared
//   one, which tells the sky and the flat marks where it lies; what the
//   floor used to hide below its plane is cut off by a clip plane.
// - Where the board's walls stand in pits (parts below the floor plane) the
//   floor's depth would hide them, so the sky is drawn first there as
//   before.
//
// A vertex less than this far below the floor plane (in cells) is a model
// sitting on the floor with a little rounding: the merged wall list lays it
// onto the plane, so that no clip plane has to cut the list when the floor
// no longer hides what lies under it.
constexpr float FloorDipCells = 0.01f;

// The global below is the one switch board; it is not a player option.
// Every shortcut can be switched off, so that tests and the benchmark can
// draw and time the plain passes against them.
#pragma once

#include <cstdint>

struct LevelGrid;

struct BoardShortcuts {
    bool skyBehindBoard = true;
    bool foldedFloor = true;
    // With the mirror image: the mirror first, then every floor pixel
    // drawn once, opaque where no mirror image lies and blended over it
    // where one does (told apart by the depth the mirror image leaves).
    bool floorOncePerPixel = true;
    // The folds that need three texture units use them where the context
    // has them; off, a frame draws as on a context without them.
    bool multitexture = true;
    // Solids before the floor, without the mirror image (needs the sky
    // behind the board and the folded floor).
    bool solidsFirst = true;
};
extern BoardShortcuts g_BoardShortcuts;

// The blend arithmetic, per texel of the baked 256 x 256 RGBA detail image
// (`baked`, four bytes per texel):
//   twice:  RGB of the detail, alpha 1 - (1 - a)^2;
//   mirror: RGB of the detail, alpha w = a / A (the share of the detail in
//           the mix of detail and floor);
//   mirrorAlpha: one byte per texel, A = 1 - (1 - a)(1 - (1 - reflect)),
//           the opacity of that mix over the mirror image;
//   unmirrored: RGB of the detail, alpha a (1 + reflect (1 - a)): floor,
//           detail, second floor and detail in one, where no mirror image
//           shows.
// Each output holds texels * 4 bytes (mirrorAlpha texels bytes).
void MakeDetailVariants(const uint8_t* baked, int texels, float reflectStrength, uint8_t* twice, uint8_t* mirror,
                        uint8_t* mirrorAlpha, uint8_t* unmirrored);

// True when the context has the three texture units the folded passes use
// (looked up once per context; ForgetFoldSupport after a reopen).
bool FoldSupported();
void ForgetFoldSupport();

// GL objects of the shortcuts: made with the board's display lists, freed
// with them.
void CreateFoldObjects();
void DeleteFoldObjects();
// The folded floor geometry for the grid (first build step).
void CompileFoldedFloor(const LevelGrid& grid, bool wallsBelowFloor);
// The detail variants from the freshly baked detail pixels (second step).
void UploadDetailVariants(const uint8_t* baked, float reflectStrength);

// Whether the folded passes can draw the loaded theme's floor, with or
// without the mirror image (whose variants hold the reflection strength of
// the last bake).
bool FloorFoldUsable(bool mirror);
// The floor with the detail overlay blended once, twice, or as the whole
// mirror-pass sequence leaves it where no mirror image shows; one opaque
// pass. Leaves the floor material applied on unit 0.
enum class FoldedDetail { Once, Twice, Unmirrored };
void DrawFoldedFloor(FoldedDetail detail);
// The translucent second floor of the mirror pass and the detail after it,
// in one blended pass.
void DrawFoldedMirrorFloor();
// Only the floor's depth, no colour.
void DrawFloorDepth();

// The detail overlay blended twice, drawn once with the doubled alpha (no
// multitexturing needed); false when that list is not there.
bool DrawDetailTwice();
// The doubled-alpha texture and the list the second build step compiles
// with it (0 while not made).
unsigned DetailTwiceTexture();
unsigned DetailTwiceList();
void SetDetailTwiceCompiled(bool valid);
