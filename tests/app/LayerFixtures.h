#pragma once
// Small layers and pictures made in code for the view-model tests, and a finished separation for the
// window's panels.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "StencilCore/graphics/Image.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/model/StencilLayer.h"
#include "viewmodel/StencilProjectViewModel.h"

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

// A separated layer of a `width` × `height` work image: films A and B open in the rectangle
// [x, x + w) × [y, y + h), with that rectangle as their cut contour.
inline stencil::StencilLayer separatedLayer(uint8_t r, uint8_t g, uint8_t b, int layerIndex, int width, int height,
                                            int x, int y, int w, int h)
{
    const stencil::Mask mask = stencil::makeMask(rectangleMask(width, height, x, y, x + w, y + h));
    const stencil::PathList paths{rectanglePath(x, y, w, h)};
    return stencil::StencilLayer(stencil::Uuid::random(), layerIndex, stencil::StencilColor(b, g, r), mask, mask, mask,
                                 mask, paths, paths, {}, {}, false);
}

// Puts the outcome of a separation into `vm` as a picture load leaves it: a `width` × `height` work
// image and one layer per colour (each with a square opening of side `side` work pixels, set in a
// diagonal row), the first one active, an empty undo history.
inline void showSeparation(StencilProjectViewModel& vm, const std::vector<std::array<uint8_t, 3>>& colors,
                           int width = 400, int height = 300, int side = 100)
{
    std::vector<stencil::StencilLayer> layers;
    for (size_t i = 0; i < colors.size(); ++i) {
        const int offset = int(i) * 10;
        layers.push_back(separatedLayer(colors[i][0], colors[i][1], colors[i][2], int(i), width, height,
                                        std::min(offset, width - side), std::min(offset, height - side), side, side));
    }
    vm.setWorkWidth(width);
    vm.setWorkHeight(height);
    vm.setImageSize({double(width), double(height)});
    vm.setLayers(std::move(layers));
    vm.setActiveLayerIndex(0);
    vm.clearHistory();
}

// Four colours of a typical motif, lightest first.
inline std::vector<std::array<uint8_t, 3>> posterColors()
{
    return {{{250, 214, 60}}, {{226, 68, 52}}, {{40, 120, 200}}, {{30, 32, 40}}};
}

}  // namespace fixtures
