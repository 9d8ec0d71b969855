#pragma once
// Reading a picture back as plain bytes: the picture is drawn into a private bitmap of the requested size
// and layout, the way the analyses and edits read pixels, and the bitmap's bytes are handed out.

#include <cstdint>
#include <optional>
#include <vector>

#include "StencilCore/graphics/Bitmap.h"
#include "StencilCore/graphics/Image.h"

namespace stencil {

struct RasterOptions {
    PixelLayout layout = PixelLayout::RGBNoneSkipLast;
    bool fillWhiteFirst = false;                       // opaque white under the picture (transparency reads white)
    Interpolation interpolation = Interpolation::Default;
};

// Draws `picture` scaled into a width × height bitmap (rows of width × 4 bytes, top row first) and
// returns its bytes; nothing when the bitmap cannot be made (bad size or layout).
std::optional<std::vector<uint8_t>> rasterizePicture(const Image& picture, int width, int height,
                                                     const RasterOptions& options);

}  // namespace stencil
