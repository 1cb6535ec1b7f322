// The theme's textures, painted from the art parameters.
#pragma once

#include <string>
#include <vector>

#include "kit/params.h"
#include "kit/png_write.h"

namespace art {

struct NamedImage {
    std::string file;  // e.g. "detail.png"
    Image image;
};

std::vector<NamedImage> BuildTextures(const Params& p);

// Single textures the menu scene shares with the theme's painting.
Image WheelTexture(const Params& p);
Image GlassTexture(const Params& p);
Image HeadlightTexture(const Params& p);
Image SkyTexture(const Params& p, int width, int height);  // from the sky.* keys
// Soft rounded-rectangle shadow of half size (hx, hy) in a 1 x 1 square.
Image ShadowBlob(const Params& p, float hx, float hy, float r, int n);

}  // namespace art
