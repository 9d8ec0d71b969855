#include "StencilCore/engine/PictureRaster.h"

namespace stencil {

std::optional<std::vector<uint8_t>> rasterizePicture(const Image& picture, int width, int height,
                                                     const RasterOptions& options) {
    if (width <= 0 || height <= 0) return std::nullopt;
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
