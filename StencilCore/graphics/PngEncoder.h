#pragma once
// PNG encoding with libpng: opaque pictures as 8-bit RGB (or grey), others as 8-bit RGBA, optionally
// with the resolution stated in a pHYs chunk.

#include <cstdint>
#include <optional>
#include <vector>

#include "StencilCore/graphics/Image.h"

namespace stencil::PngEncoder {

enum class Effort {
    Balanced,  ///< adaptive row filters, zlib level 6: small files
    Fast,      ///< one cheap row filter, zlib level 1 with run-length matching: large pictures of flat areas
};

struct Options {
    Effort effort = Effort::Balanced;
    double dpi = 0;  ///< stated as pixels per metre in a pHYs chunk when positive and finite
};

/// PNG bytes of `image` (any layout; premultiplied pixels are un-premultiplied; layouts without alpha,
/// and premultiplied pictures whose every pixel is opaque, are written without alpha). Nothing on failure.
std::optional<std::vector<uint8_t>> encode(const Image& image, const Options& options = {});

}  // namespace stencil::PngEncoder
