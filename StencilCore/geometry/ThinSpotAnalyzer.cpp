#include "StencilCore/geometry/ThinSpotAnalyzer.h"

#include "StencilCore/graphics/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace stencil {
namespace {

// Thin pixels are red at this alpha. Stored premultiplied, red equals alpha.
constexpr uint8_t kOverlayAlpha = 220;

// One pass of a binary erosion (keepIfAll) or dilation over lines of `length` values spaced
// `stride` apart, with the window [i - radius, i + radius] clipped to the line. Uses a
// running count so the cost does not depend on the radius.
void filterLines(std::vector<uint8_t>& values, size_t lineCount, size_t lineStep, size_t length, size_t stride,
                 size_t radius, bool erode) {
    std::vector<uint8_t> line(length);
    std::vector<size_t> prefix(length + 1);
    for (size_t l = 0; l < lineCount; ++l) {
        const size_t base = l * lineStep;
        for (size_t i = 0; i < length; ++i) {
            line[i] = values[base + i * stride];
            prefix[i + 1] = prefix[i] + line[i];
        }
        for (size_t i = 0; i < length; ++i) {
            const size_t lo = i > radius ? i - radius : 0;
            const size_t hi = std::min(length - 1, i + radius);
            const size_t ones = prefix[hi + 1] - prefix[lo];
            const size_t windowSize = hi - lo + 1;
            values[base + i * stride] = erode ? (ones == windowSize ? 1 : 0) : (ones > 0 ? 1 : 0);
        }
    }
}

} // namespace

ImageRef ThinSpotAnalyzer::overlay(const MaskBytes& mask, int width, int height, int radius) {
    if (width < 1 || height < 1 || radius < 1) return nullptr;
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    if (static_cast<uint64_t>(mask.size()) != static_cast<uint64_t>(w) * static_cast<uint64_t>(h)) return nullptr;

    std::vector<uint8_t> film(mask.size());
    for (size_t i = 0; i < mask.size(); ++i) film[i] = mask[i] == 0 ? 1 : 0;

    // A window larger than the image acts like one covering it.
    const size_t r = std::min(static_cast<size_t>(radius), std::max(w, h));
    std::vector<uint8_t> opened = film;
    filterLines(opened, h, w, w, 1, r, true);  // erode rows
    filterLines(opened, w, 1, h, w, r, true);  // erode columns
    filterLines(opened, h, w, w, 1, r, false); // dilate rows
    filterLines(opened, w, 1, h, w, r, false); // dilate columns

    bool anyThin = false;
    std::vector<uint8_t> rgba(mask.size() * 4, 0);
    for (size_t i = 0; i < film.size(); ++i) {
        if (film[i] == 1 && opened[i] == 0) {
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
