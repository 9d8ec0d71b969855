/*
 * Checks pixel bytes against their stated size and layout before an image can exist, and reads
 * single pixels back as premultiplied RGBA. The reading side relies on those checks and makes none
 * itself.
 */
#include "StencilCore/graphics/Image.h"

#include <limits>

namespace stencil {

int bytesPerPixel(PixelLayout layout) { return layout == PixelLayout::Gray ? 1 : 4; }

bool layoutHasAlpha(PixelLayout layout) {
    return layout == PixelLayout::RGBAPremultipliedLast || layout == PixelLayout::RGBAStraightLast ||
           layout == PixelLayout::BGRAPremultipliedFirst;
}

ImageRef Image::make(int width, int height, PixelLayout layout, std::vector<uint8_t> bytes, int bytesPerRow) {
    if (width <= 0 || height <= 0) return nullptr;
    const long long minRow = static_cast<long long>(width) * bytesPerPixel(layout);
    if (minRow > std::numeric_limits<int>::max()) return nullptr;
    if (bytesPerRow == 0) bytesPerRow = static_cast<int>(minRow);
    if (bytesPerRow < minRow) return nullptr;
    // The last row needs no padding: a grey image 3 wide and 2 high with 4 bytes per row needs 4 +
    // 3 = 7 bytes.
    const long long needed = static_cast<long long>(bytesPerRow) * (height - 1) + minRow;
    if (needed <= 0 || static_cast<unsigned long long>(needed) > bytes.size()) return nullptr;
    return ImageRef(new Image(width, height, layout, bytesPerRow, std::move(bytes)));
}

PremultipliedPixel Image::pixel(int x, int y) const {
    // The caller must keep x and y inside the image.
    const uint8_t* p = row(y) + static_cast<size_t>(x) * bytesPerPixel(layout_);
    switch (layout_) {
        case PixelLayout::Gray: return {p[0], p[0], p[0], 255};
        case PixelLayout::RGBAPremultipliedLast: return {p[0], p[1], p[2], p[3]};
        case PixelLayout::RGBAStraightLast: {
            const unsigned a = p[3];
            // Adding 127 rounds to nearest: 3 at alpha 128 is 384 / 255, which gives 2 where plain
            // division would give 1.
            auto pm = [a](unsigned c) { return static_cast<uint8_t>((c * a + 127) / 255); };
            return {pm(p[0]), pm(p[1]), pm(p[2]), p[3]};
        }
        case PixelLayout::RGBNoneSkipLast: return {p[0], p[1], p[2], 255};
        case PixelLayout::BGRAPremultipliedFirst: return {p[2], p[1], p[0], p[3]};
    }
    return {};
}

}  // namespace stencil
