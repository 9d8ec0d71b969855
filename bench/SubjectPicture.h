#pragma once
// A photo-like picture with a subject for the background-removal benchmarks: the photo-like backdrop of
// BenchPictures.h and, in the middle, a wavy blob in warm colours with its own soft texture, its rim
// anti-aliased over one pixel. Seeded, so every run measures the same pixels.

#include <algorithm>
#include <cmath>
#include <vector>

#include "BenchPictures.h"

namespace stencil::bench {

inline ImageRef makeSubjectPicture(int width, int height) {
    const ImageRef backdrop = makePicture(PictureKind::PhotoLike, width, height, 42);
    const ImageRef texture = makePicture(PictureKind::PhotoLike, width, height, 7);
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    const double cx = width * 0.5, cy = height * 0.52, radius = std::min(width, height) * 0.32;
    for (int y = 0; y < height; ++y) {
        const uint8_t* b = backdrop->row(y);
        const uint8_t* t = texture->row(y);
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double angle = std::atan2(dy, dx);
            const double rim = radius * (1 + 0.15 * std::sin(3 * angle) + 0.08 * std::cos(5 * angle + 1));
            const double cover = std::clamp(rim - std::hypot(dx, dy) + 0.5, 0.0, 1.0);
            uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
            const uint8_t* bp = b + size_t(x) * 4;
            const uint8_t* tp = t + size_t(x) * 4;
            // Subject in BGRA: warm red-orange, textured by the second picture.
            const double subject[3] = {20 + 0.25 * tp[0], 50 + 0.35 * tp[1], 140 + 0.45 * tp[2]};
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::lround(cover * subject[c] + (1 - cover) * bp[c]));
            p[3] = 255;
        }
    }
    return Image::make(width, height, PixelLayout::BGRAPremultipliedFirst, std::move(px));
}

}  // namespace stencil::bench
