#pragma once
// Test pictures for the benchmarks, generated from a seed so every run measures the same pixels.
// Kinds: photo-like (smooth value noise with soft shading), a flat-colour logo, and noisy.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "StencilCore/graphics/Image.h"

namespace stencil::bench {

enum class PictureKind { PhotoLike, FlatLogo, Noisy };

// A picture of the given size in the engine's BGRA premultiplied layout (opaque).
inline ImageRef makePicture(PictureKind kind, int width, int height, uint32_t seed = 42) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    auto put = [&](int x, int y, double r, double g, double b) {
        uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = static_cast<uint8_t>(std::clamp(b, 0.0, 255.0));
        p[1] = static_cast<uint8_t>(std::clamp(g, 0.0, 255.0));
        p[2] = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
        p[3] = 255;
    };
    if (kind == PictureKind::FlatLogo) {
        const double palette[5][3] = {{250, 250, 250}, {200, 30, 40}, {20, 60, 160}, {240, 190, 20}, {30, 30, 30}};
        std::uniform_real_distribution<double> ux(0, width), uy(0, height), ur(0.03, 0.15);
        struct Disc { double x, y, r; int colour; };
        std::vector<Disc> discs;
        for (int i = 0; i < 24; ++i) discs.push_back({ux(rng), uy(rng), ur(rng) * std::min(width, height), 1 + i % 4});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int colour = 0;
                for (const auto& d : discs)
                    if ((x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) < d.r * d.r) colour = d.colour;
                put(x, y, palette[colour][0], palette[colour][1], palette[colour][2]);
            }
    } else if (kind == PictureKind::Noisy) {
        std::uniform_int_distribution<int> u(0, 255);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) put(x, y, u(rng), u(rng), u(rng));
    } else {
        // Sum of a few random low-frequency waves per channel: smooth regions and soft edges.
        std::uniform_real_distribution<double> freq(0.5, 6.0), phase(0, 2 * M_PI), amp(20, 60);
        struct Wave { double fx, fy, ph, a; };
        std::vector<Wave> waves[3];
        for (auto& w : waves)
            for (int i = 0; i < 5; ++i) w.push_back({freq(rng), freq(rng), phase(rng), amp(rng)});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double c[3];
                for (int ch = 0; ch < 3; ++ch) {
                    double v = 128;
                    for (const auto& w : waves[ch])
                        v += w.a * std::sin(2 * M_PI * (w.fx * x / width + w.fy * y / height) + w.ph);
                    c[ch] = v;
                }
                put(x, y, c[0], c[1], c[2]);
            }
    }
    return Image::make(width, height, PixelLayout::BGRAPremultipliedFirst, std::move(px));
}

}  // namespace stencil::bench
