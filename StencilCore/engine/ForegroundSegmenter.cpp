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

namespace {
thread_local int roundsOfLastSegment = 0;
}

int GrabCutSegmenter::lastRoundCount() { return roundsOfLastSegment; }

std::optional<ForegroundMap> GrabCutSegmenter::foreground(const ImageRef& picture) const {
    return foreground(picture, CancellationToken());
}

std::optional<ForegroundMap> GrabCutSegmenter::foreground(const ImageRef& picture,
                                                          const CancellationToken& cancel) const {
    if (cancel.isCancelled()) return std::nullopt;
    const std::optional<ReducedPicture> reduced = reduce(picture);
    if (!reduced) return std::nullopt;
    return segment(*reduced, cancel);
}

std::optional<GrabCutSegmenter::ReducedPicture> GrabCutSegmenter::reduce(const ImageRef& picture) const {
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

    ReducedPicture reduced;
    reduced.width = w;
    reduced.height = h;
    reduced.bgr.resize(size_t(w) * size_t(h) * 3);
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
        reduced.bgr[3 * i] = (*rgbx)[4 * i + 2];
        reduced.bgr[3 * i + 1] = (*rgbx)[4 * i + 1];
        reduced.bgr[3 * i + 2] = (*rgbx)[4 * i];
    }
    return reduced;
}

std::optional<ForegroundMap> GrabCutSegmenter::segment(const ReducedPicture& reduced,
                                                       const CancellationToken& cancel) const {
    roundsOfLastSegment = 0;
    const int w = reduced.width, h = reduced.height;
    if (w < 8 || h < 8 || reduced.bgr.size() < size_t(w) * size_t(h) * 3) return std::nullopt;
    try {
        // OpenCV only reads the pixels through this header.
        const cv::Mat bgr(h, w, CV_8UC3, const_cast<uint8_t*>(reduced.bgr.data()));
        const int dx = std::max(1, int(std::lround(w * options_.borderInset)));
        const int dy = std::max(1, int(std::lround(h * options_.borderInset)));
        const cv::Rect rect(dx, dy, w - 2 * dx, h - 2 * dy);
        if (rect.width < 2 || rect.height < 2) return std::nullopt;

        cv::Mat labels(h, w, CV_8UC1, cv::Scalar(cv::GC_BGD));
        cv::Mat bgdModel, fgdModel;
        cv::theRNG() = cv::RNG(options_.seed);  // thread-local: keeps the result repeatable
        // One round per call, so cancellation is seen between rounds; the first call also sets the labels
        // from the rectangle and seeds the colour models.
        const int rounds = std::max(1, options_.iterations);
        cv::Mat before;
        for (int round = 0; round < rounds; ++round) {
            if (cancel.isCancelled()) return std::nullopt;
            if (round > 0) labels.copyTo(before);
            cv::grabCut(bgr, labels, rect, bgdModel, fgdModel, 1, round == 0 ? cv::GC_INIT_WITH_RECT : cv::GC_EVAL);
            roundsOfLastSegment = round + 1;
            if (round > 0 && double(cv::countNonZero(labels != before)) <= options_.settledShare * double(w) * double(h))
                break;
        }
        if (cancel.isCancelled()) return std::nullopt;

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
