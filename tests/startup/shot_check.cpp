// shot_check BMP WIDTH HEIGHT X Y: the screenshot is a 24-bit BMP of the
// given size and shows what the X screen shows at (X, Y) right now, the right way
// up: its horizontal bands match the screen's bands better than those of
// the screen turned upside down. Exit status 0 when all holds.
#include <SDL/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Bands = 12;

// Mean brightness of each horizontal band.
template <typename Pixel>
std::vector<double> BandMeans(int w, int h, Pixel pixel) {
    std::vector<double> m(Bands, 0);
    for (int y = 0; y < h; ++y) {
        double sum = 0;
        for (int x = 0; x < w; x += 2) sum += pixel(x, y);
        m[size_t(y * Bands / h)] += sum / (w / 2);
    }
    for (double& v : m) v /= double(h) / Bands;
    return m;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b, bool flip) {
    double d = 0;
    for (int i = 0; i < Bands; ++i) d += std::fabs(a[size_t(i)] - b[size_t(flip ? Bands - 1 - i : i)]);
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: shot_check BMP WIDTH HEIGHT X Y\n");
        return 2;
    }
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    const int left = std::atoi(argv[4]), top = std::atoi(argv[5]);
    SDL_Surface* bmp = SDL_LoadBMP(argv[1]);
    if (!bmp) {
        std::printf("%s: not a BMP (%s)\n", argv[1], SDL_GetError());
        return 1;
    }
    if (bmp->format->BitsPerPixel != 24 || bmp->w != w || bmp->h != h) {
        std::printf("%s: %dx%d, %d bits; wanted %dx%d, 24 bits\n", argv[1], bmp->w, bmp->h,
                    bmp->format->BitsPerPixel, w, h);
        return 1;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::printf("no display\n");
        return 1;
    }
    XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), left, top, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!img) {
        std::printf("cannot read the screen\n");
        return 1;
    }
    const auto* px = static_cast<const uint8_t*>(bmp->pixels);
    const auto shot = BandMeans(w, h, [&](int x, int y) {
        const uint8_t* p = px + size_t(y) * bmp->pitch + size_t(x) * 3;
        return (p[0] + p[1] + p[2]) / 3.0;
    });
    const auto screen = BandMeans(w, h, [&](int x, int y) {
        const unsigned long p = XGetPixel(img, x, y);
        return (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3.0;
    });
    const double upright = Distance(shot, screen, false), flipped = Distance(shot, screen, true);
    std::printf("%s: %dx%d 24-bit, band distance upright %.1f, flipped %.1f\n", argv[1], w, h, upright, flipped);
    XDestroyImage(img);
    XCloseDisplay(dpy);
    SDL_FreeSurface(bmp);
    return upright < flipped * 0.5 ? 0 : 1;
}
