// Pictures of the information pages (see page_art.cpp).
#pragma once

#include <string>
#include <vector>

#include "kit/png_write.h"

namespace pageart {

struct NamedPicture {
    std::string file;
    art::Image image;
};

std::vector<NamedPicture> BuildPagePictures();

}  // namespace pageart
