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

}  // namespace art
