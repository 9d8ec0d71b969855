#pragma once
// Immutable raster images in the byte layouts the engine reads and writes. Rows are stored top row
// first. Held as `ImageRef` (shared, const) wherever identity matters, e.g. for caches keyed by picture.

#include <cstdint>
#include <memory>
#include <vector>

namespace stencil {

// The numeric values are the Core Graphics bitmap-info words of the same layouts.
enum class PixelLayout : uint32_t {
    Gray = 0,                       // one byte per pixel, no alpha
    RGBAPremultipliedLast = 1,      // bytes red, green, blue, alpha; colour premultiplied by alpha
    RGBAStraightLast = 3,           // bytes red, green, blue, alpha; colour not premultiplied
    RGBNoneSkipLast = 5,            // bytes red, green, blue, one unused byte (opaque)
    BGRAPremultipliedFirst = 0x2002 // 32-bit little-endian ARGB words: bytes blue, green, red, alpha
};

int bytesPerPixel(PixelLayout layout);
bool layoutHasAlpha(PixelLayout layout);

// One pixel as premultiplied red, green, blue, alpha bytes.
struct PremultipliedPixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

class Image;
using ImageRef = std::shared_ptr<const Image>;

class Image {
public:
    // Makes an image from pixel bytes. `bytesPerRow` 0 means tightly packed. Returns nullptr when a side
    // is not positive, the size overflows, or `bytes` is shorter than the layout needs.
    static ImageRef make(int width, int height, PixelLayout layout, std::vector<uint8_t> bytes, int bytesPerRow = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelLayout layout() const { return layout_; }
    uint32_t bitmapInfo() const { return static_cast<uint32_t>(layout_); }
    // The alpha part of the bitmap info (Core Graphics numbering: 0 none, 1 premultiplied last,
    // 2 premultiplied first, 3 last, 5 none-skip-last, 6 none-skip-first).
    uint32_t alphaInfo() const { return bitmapInfo() & 0x1F; }
    int bitsPerComponent() const { return 8; }
    int bitsPerPixel() const { return bytesPerPixel(layout_) * 8; }
    int bytesPerRow() const { return bytesPerRow_; }
    const std::vector<uint8_t>& data() const { return bytes_; }
    const uint8_t* row(int y) const { return bytes_.data() + static_cast<size_t>(y) * bytesPerRow_; }

    // Pixel (x, y) (y from the top) converted to premultiplied RGBA. Grey gives r = g = b.
    PremultipliedPixel pixel(int x, int y) const;

private:
    Image(int w, int h, PixelLayout layout, int bpr, std::vector<uint8_t> bytes)
        : width_(w), height_(h), layout_(layout), bytesPerRow_(bpr), bytes_(std::move(bytes)) {}
    int width_;
    int height_;
    PixelLayout layout_;
    int bytesPerRow_;
    std::vector<uint8_t> bytes_;
};

}  // namespace stencil
