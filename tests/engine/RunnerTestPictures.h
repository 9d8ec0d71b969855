#pragma once
// Small pictures generated in code for the engine tests.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "StencilCore/graphics/Image.h"

namespace stencil::testpics {

using RGB = std::array<uint8_t, 3>;

// Red, green, blue, alpha bytes, row by row, of a picture whose pixel (x, y) has colour f(x, y).
inline std::vector<uint8_t> rgbaBytes(int w, int h, const std::function<RGB(int, int)>& f, uint8_t alpha = 255) {
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGB c = f(x, y);
            uint8_t* p = bytes.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = alpha;
        }
    return bytes;
}

// An opaque picture whose pixel (x, y) has colour f(x, y).
inline ImageRef picture(int w, int h, const std::function<RGB(int, int)>& f) {
    return Image::make(w, h, PixelLayout::RGBAPremultipliedLast, rgbaBytes(w, h, f));
}

inline ImageRef uniform(int w, int h, RGB c) {
    return picture(w, h, [c](int, int) { return c; });
}

// Premultiplied RGBA bytes of an image (tests read pixels back through this).
inline RGB rgbAt(const Image& img, int x, int y) {
    const PremultipliedPixel p = img.pixel(x, y);
    return {p.r, p.g, p.b};
}

}  // namespace stencil::testpics
