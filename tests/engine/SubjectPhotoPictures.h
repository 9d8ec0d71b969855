#pragma once
// What the subject finder's photograph tests share: the references' shapes, the work image of a photograph
// (or of a part of it) at a given size, and the share of a mask kept.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "StencilCore/engine/PictureRaster.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/graphics/ImageFile.h"

namespace subject_photos {

struct Ellipse {
    double cx, cy, rx, ry;  // shares of the picture's width and height
};
struct Box {
    double x0, y0, x1, y1;  // shares of the picture's width and height
};

// The work image of the photograph at `path`, or of the part of it within `crop`, with `side` as its longer
// side; null when it cannot be read.
inline stencil::ImageRef photoWorkImage(const std::string& path, std::optional<Box> crop, int side) {
    using namespace stencil;
    ImageRef picture = ImageFile::load(path, crop ? 4 * side : side);
    if (!picture) return nullptr;
    if (crop) {
        RasterOptions ro;
        ro.layout = PixelLayout::BGRAPremultipliedFirst;
        ro.interpolation = Interpolation::None;
        const auto bytes = rasterizePicture(*picture, picture->width(), picture->height(), ro);
        if (!bytes) return nullptr;
        const int W = picture->width(), H = picture->height();
        const int x0 = int(crop->x0 * W), y0 = int(crop->y0 * H), w = int(crop->x1 * W) - x0, h = int(crop->y1 * H) - y0;
        std::vector<uint8_t> part(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            std::copy_n(bytes->data() + (size_t(y0 + y) * size_t(W) + size_t(x0)) * 4, size_t(w) * 4,
                        part.data() + size_t(y) * size_t(w) * 4);
        picture = Image::make(w, h, PixelLayout::BGRAPremultipliedFirst, std::move(part));
    }
    const auto work = StencilEngine::prepareWorkImage(picture, side);
    return work ? work->cgImage : nullptr;
}

inline double keptShare(const stencil::MaskBytes& mask) {
    return double(std::count(mask.begin(), mask.end(), uint8_t(255))) / double(std::max<size_t>(mask.size(), 1));
}

}  // namespace subject_photos
