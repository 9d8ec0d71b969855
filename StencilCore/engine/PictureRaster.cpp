#include "StencilCore/engine/PictureRaster.h"

#include <cstring>
#include <new>

namespace stencil {

namespace {

// An opaque picture drawn at its own size lands pixel for pixel (one sample on each source pixel, which
// replaces whatever was below, white or not): the bytes follow directly. Nothing when the picture has
// another size, a pixel that is not opaque, or the layout is not one of the three colour layouts.
std::optional<std::vector<uint8_t>> copyOpaqueOneToOne(const Image& picture, int width, int height,
                                                        PixelLayout layout) {
    if (picture.width() != width || picture.height() != height) return std::nullopt;
    if (layout != PixelLayout::RGBNoneSkipLast && layout != PixelLayout::RGBAPremultipliedLast &&
        layout != PixelLayout::BGRAPremultipliedFirst)
        return std::nullopt;
    const size_t W = static_cast<size_t>(width);
    std::vector<uint8_t> out;
    try {
        out.assign(W * static_cast<size_t>(height) * 4, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    // The same four-byte layout: whole rows are copied once their alpha bytes are all opaque.
    if (picture.layout() == layout && layout != PixelLayout::RGBNoneSkipLast && picture.bytesPerRow() >= width * 4 &&
        picture.data().size() >= static_cast<size_t>(picture.bytesPerRow()) * static_cast<size_t>(height)) {
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = picture.row(y);
            for (size_t x = 0; x < W; ++x)
                if (in[4 * x + 3] != 255) return std::nullopt;
            std::memcpy(out.data() + static_cast<size_t>(y) * W * 4, in, W * 4);
        }
        return out;
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out.data() + static_cast<size_t>(y) * W * 4;
        for (int x = 0; x < width; ++x) {
            const PremultipliedPixel p = picture.pixel(x, y);
            if (p.a != 255) return std::nullopt;
            uint8_t* px = row + static_cast<size_t>(x) * 4;
            if (layout == PixelLayout::BGRAPremultipliedFirst) {
                px[0] = p.b, px[1] = p.g, px[2] = p.r, px[3] = 255;
            } else {
                px[0] = p.r, px[1] = p.g, px[2] = p.b;
                if (layout == PixelLayout::RGBAPremultipliedLast) px[3] = 255;  // the skip byte stays 0
            }
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> rasterizePicture(const Image& picture, int width, int height,
                                                     const RasterOptions& options) {
    if (width <= 0 || height <= 0) return std::nullopt;
    if (auto direct = copyOpaqueOneToOne(picture, width, height, options.layout)) return direct;
    auto bitmap = Bitmap::create(width, height, options.layout);
    if (!bitmap) return std::nullopt;
    if (options.fillWhiteFirst) {
        bitmap->setFillColor(1, 1, 1, 1);
        bitmap->fillRect(Rect{0, 0, double(width), double(height)});
    }
    bitmap->setInterpolationQuality(options.interpolation);
    bitmap->drawImage(picture, Rect{0, 0, double(width), double(height)});
    const size_t n = size_t(bitmap->bytesPerRow()) * size_t(height);
    return std::vector<uint8_t>(bitmap->data(), bitmap->data() + n);
}

}  // namespace stencil
