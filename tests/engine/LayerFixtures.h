#pragma once
// Small layer and mask fixtures for the analysis tests.

#include <functional>

#include "StencilCore/model/StencilLayer.h"

namespace stencil::testing {

// A mask of w x h with 255 where `open(x, y)` holds.
inline MaskBytes maskWhere(int w, int h, const std::function<bool(int, int)>& open) {
    MaskBytes bytes(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bytes[static_cast<std::size_t>(y) * w + x] = open(x, y) ? 255 : 0;
    return bytes;
}

// Open inside the rectangle [x0, x1] x [y0, y1] (inclusive).
inline std::function<bool(int, int)> rect(int x0, int y0, int x1, int y1) {
    return [=](int x, int y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}

// A colour layer with mask A (and optionally B) as cut; raw masks equal to the cut ones.
inline StencilLayer layerWith(StencilColor color, MaskBytes a, MaskBytes b = {}, bool isPattern = false) {
    Mask maskA = makeMask(std::move(a));
    Mask maskB = b.empty() ? nullptr : makeMask(std::move(b));
    return StencilLayer(Uuid::random(), 0, color, maskA, maskB, maskA, maskB, {}, {}, {}, {}, isPattern);
}

inline StencilColor rgb(int r, int g, int b) {
    return StencilColor(static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r));
}

}  // namespace stencil::testing
