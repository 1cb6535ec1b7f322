/*
 * Converts float colours to bytes and moves images between memory and PNG through libpng. Both
 * readers share Decode, which differs only in where the bytes come from. libpng reports errors by
 * jumping back to the setjmp in WritePng or Decode, so each has one cleanup branch for failures
 * during setup and during the transfer.
 */
#include "png_write.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace art {

static uint8_t ToByte(float v) {
    // Written as a negated test so that NaN also becomes 0. In between, values round to the
    // nearest step: 0.5 gives 127.5 and is stored as 128.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return uint8_t(std::lround(v * 255.0f));
}

void Image::Set(int x, int y, float r, float g, float b, float a) {
    uint8_t* p = At(x, y);
    p[0] = ToByte(r);
    p[1] = ToByte(g);
    p[2] = ToByte(b);
    if (channels == 4) p[3] = ToByte(a);
}

bool WritePng(const Image& img, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "Cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Reached a second time when any later libpng call fails. The destroy call accepts null
    // pointers, so this branch also serves a failed creation; png, info and f are not changed
    // after setjmp and keep their values across the jump.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "Cannot write %s\n", path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8,
                 img.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y)
        png_write_row(png, const_cast<png_bytep>(img.At(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may only reach the disk here, so a failed close counts as a failed write.
    return std::fclose(f) == 0;
}

namespace {

struct MemoryStream {
    const uint8_t* data;
    size_t size, at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* m = static_cast<MemoryStream*>(png_get_io_ptr(png));
    // Comparing with the bytes left avoids an overflow in at + n. png_error does not return; it
    // jumps to the setjmp in Decode.
    if (n > m->size - m->at) png_error(png, "truncated");
    std::memcpy(out, m->data + m->at, n);
    m->at += n;
}

// Decodes from either a file or memory; only 8-bit RGB and RGBA are accepted.
bool Decode(FILE* f, MemoryStream* mem, Image& img) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (f)
        png_init_io(png, f);
    else
        png_set_read_fn(png, mem, ReadFromMemory);
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    // Refusing other formats here, before img is touched, means the rows below need no conversion
    // and fill exactly width * channels bytes each.
    if (depth != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGBA)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // From here on img is overwritten, so after a later error it can hold a partly decoded
    // picture; use it only when the result is true.
    img = Image(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)),
                type == PNG_COLOR_TYPE_RGBA ? 4 : 3);
    for (int y = 0; y < img.height; ++y) png_read_row(png, img.At(0, y), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool ReadPng(const std::string& path, Image& img) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Decode never closes the file; it stays owned by this function.
    const bool ok = Decode(f, nullptr, img);
    std::fclose(f);
    return ok;
}

bool ReadPngMemory(const uint8_t* data, size_t size, Image& img) {
    MemoryStream m{data, size, 0};
    return Decode(nullptr, &m, img);
}

}  // namespace art
