#include "StencilCore/engine/ForegroundSegmenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "StencilCore/engine/PictureRaster.h"

namespace stencil {

bool ForegroundMap::isValid() const {
    if (width <= 0 || height <= 0) return false;
    const int64_t bpp = format == Format::Float32 ? 4 : 1;
    if (int64_t(bytesPerRow) < int64_t(width) * bpp) return false;
    return uint64_t(data.size()) >= uint64_t(bytesPerRow) * uint64_t(height);
}

bool ForegroundMap::isForeground(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const size_t row = size_t(y) * size_t(bytesPerRow);
    if (format == Format::Float32) {
        float v;
        std::memcpy(&v, data.data() + row + size_t(x) * 4, sizeof v);
        return v > 0.5f;
    }
    return data[row + size_t(x)] >= 128;
}

std::optional<ForegroundMap> GrabCutSegmenter::foreground(const ImageRef& picture) const {
    if (!picture) return std::nullopt;
    const int W = picture->width(), H = picture->height();
    if (W < 8 || H < 8) return std::nullopt;
    const double longer = std::max(W, H);
    const double scale = longer > options_.maxSide && options_.maxSide > 0 ? options_.maxSide / longer : 1.0;
    const int w = std::max(8, int(W * scale)), h = std::max(8, int(H * scale));

    // Transparent parts count as white, as everywhere else in the engine.
    RasterOptions ro;
    ro.layout = PixelLayout::RGBNoneSkipLast;
    ro.fillWhiteFirst = true;
    ro.interpolation = Interpolation::Medium;
    auto rgbx = rasterizePicture(*picture, w, h, ro);
    if (!rgbx) return std::nullopt;

    try {
        cv::Mat bgr(h, w, CV_8UC3);
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = rgbx->data() + size_t(y) * size_t(w) * 4;
            uint8_t* dst = bgr.ptr<uint8_t>(y);
            for (int x = 0; x < w; ++x) {
                dst[3 * x] = src[4 * x + 2];
                dst[3 * x + 1] = src[4 * x + 1];
                dst[3 * x + 2] = src[4 * x];
            }
        }
        const int dx = std::max(1, int(std::lround(w * options_.borderInset)));
        const int dy = std::max(1, int(std::lround(h * options_.borderInset)));
        const cv::Rect rect(dx, dy, w - 2 * dx, h - 2 * dy);
        if (rect.width < 2 || rect.height < 2) return std::nullopt;

        cv::Mat labels(h, w, CV_8UC1, cv::Scalar(cv::GC_BGD));
        cv::Mat bgdModel, fgdModel;
        cv::theRNG() = cv::RNG(options_.seed);  // thread-local: keeps the result repeatable
        cv::grabCut(bgr, labels, rect, bgdModel, fgdModel, std::max(1, options_.iterations), cv::GC_INIT_WITH_RECT);

        ForegroundMap map;
        map.width = w;
        map.height = h;
        map.bytesPerRow = w;
        map.format = ForegroundMap::Format::Byte;
        map.data.assign(size_t(w) * size_t(h), 0);
        size_t count = 0;
        for (int y = 0; y < h; ++y) {
            const uint8_t* l = labels.ptr<uint8_t>(y);
            for (int x = 0; x < w; ++x) {
                if (l[x] == cv::GC_FGD || l[x] == cv::GC_PR_FGD) {
                    map.data[size_t(y) * size_t(w) + size_t(x)] = 255;
                    ++count;
                }
            }
        }
        const double rectArea = double(rect.width) * double(rect.height);
        if (double(count) < options_.minSubjectShare * double(w) * double(h)) return std::nullopt;
        if (double(count) >= options_.maxRectangleShare * rectArea) return std::nullopt;
        return map;
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

std::shared_ptr<const ForegroundSegmenter> defaultForegroundSegmenter() {
    static const std::shared_ptr<const ForegroundSegmenter> instance = std::make_shared<GrabCutSegmenter>();
    return instance;
}

}  // namespace stencil
