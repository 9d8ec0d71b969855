#pragma once
// Small layers and pictures made in code for the view-model tests.

#include <cstdint>
#include <vector>

#include "StencilCore/graphics/Image.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/model/StencilLayer.h"

namespace fixtures {

inline stencil::StencilLayer layerOfColor(uint8_t r, uint8_t g, uint8_t b, int layerIndex = 0)
{
    stencil::StencilLayer layer;
    layer.layerIndex = layerIndex;
    layer.color = stencil::StencilColor(b, g, r);
    return layer;
}

inline stencil::Path rectanglePath(double x, double y, double w, double h)
{
    stencil::PathBuilder builder;
    builder.addRect({x, y, w, h});
    return builder.build();
}

// A mask of width × height with the rectangle [x0, x1) × [y0, y1) open.
inline stencil::MaskBytes rectangleMask(int width, int height, int x0, int y0, int x1, int y1)
{
    stencil::MaskBytes mask(size_t(width) * size_t(height), 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) mask[size_t(y) * size_t(width) + size_t(x)] = 255;
    return mask;
}

// An opaque RGBA picture with every pixel of the colour given by `colorAt(x, y)`.
template <class ColorAt>
stencil::ImageRef pictureOf(int width, int height, ColorAt colorAt)
{
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto [r, g, b] = colorAt(x, y);
            uint8_t* p = &bytes[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(r);
            p[1] = uint8_t(g);
            p[2] = uint8_t(b);
            p[3] = 255;
        }
    return stencil::Image::make(width, height, stencil::PixelLayout::RGBAPremultipliedLast, std::move(bytes));
}

inline stencil::ImageRef flatPicture(int width, int height, int r, int g, int b)
{
    return pictureOf(width, height, [=](int, int) { return std::tuple{r, g, b}; });
}

}  // namespace fixtures
