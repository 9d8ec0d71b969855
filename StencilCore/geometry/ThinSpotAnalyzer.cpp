#include "StencilCore/geometry/ThinSpotAnalyzer.h"

#include "StencilCore/graphics/Bitmap.h"
#include "StencilCore/graphics/MaxMinFilter.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace stencil {
namespace {

// Thin pixels are red at this alpha. Stored premultiplied, red equals alpha.
constexpr uint8_t kOverlayAlpha = 220;

} // namespace

ImageRef ThinSpotAnalyzer::overlay(const MaskBytes& mask, int width, int height, int radius) {
    if (width < 1 || height < 1 || radius < 1) return nullptr;
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    if (static_cast<uint64_t>(mask.size()) != static_cast<uint64_t>(w) * static_cast<uint64_t>(h)) return nullptr;

    std::vector<uint8_t> film(mask.size());
    for (size_t i = 0; i < mask.size(); ++i) film[i] = mask[i] == 0 ? 1 : 0;

    // Opening = erosion then dilation with the same square window, clipped to the image (the
    // filter treats radii beyond the image as the whole image).
    const auto eroded = MaxMinFilter::minOverRadius(film, width, height, radius, radius);
    if (!eroded) return nullptr;
    const auto opened = MaxMinFilter::maxOverRadius(*eroded, width, height, radius, radius);
    if (!opened) return nullptr;

    bool anyThin = false;
    std::vector<uint8_t> rgba(mask.size() * 4, 0);
    for (size_t i = 0; i < film.size(); ++i) {
        if (film[i] == 1 && (*opened)[i] == 0) {
            anyThin = true;
            rgba[4 * i + 0] = kOverlayAlpha; // red, premultiplied by its alpha
            rgba[4 * i + 3] = kOverlayAlpha;
        }
    }
    if (!anyThin) return nullptr;

    std::optional<Bitmap> bitmap =
        Bitmap::create(width, height, PixelLayout::RGBAPremultipliedLast, rgba.data(), 0);
    if (!bitmap) return nullptr;
    return bitmap->makeImage();
}

} // namespace stencil
