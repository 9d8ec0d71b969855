#include "StencilCore/engine/ForegroundSegmenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "StencilCore/engine/GrabCut.h"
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
    const double side = std::min<double>(options_.maxSide, std::max<double>(options_.minSide, longer * options_.sideShare));
    const double scale = longer > side && side > 0 ? side / longer : 1.0;
    const int w = std::max(8, int(W * scale)), h = std::max(8, int(H * scale));
    // The detail picture for the focus cue, at most the picture's own size; the reduced one is drawn from
    // it, which costs less than drawing the picture twice.
    const double detailScale = std::min(1.0, scale * std::max(1, options_.detailFactor));
    const int dw = std::max(w, int(W * detailScale)), dh = std::max(h, int(H * detailScale));

    ReducedPicture reduced;
    reduced.detailWidth = dw;
    reduced.detailHeight = dh;
    reduced.detail.resize(size_t(dw) * size_t(dh) * 3);
    cv::Mat detail(dh, dw, CV_8UC3, reduced.detail.data());
    // Transparent parts count as white, as everywhere else in the engine.
    if (picture->layout() == PixelLayout::BGRAPremultipliedFirst && picture->bytesPerRow() >= 4 * W &&
        picture->data().size() >= size_t(picture->bytesPerRow()) * size_t(H)) {
        // The engine's own layout is reduced in place by area averaging. Averaging is linear, so laying the
        // averaged premultiplied colours over white (adding what the alpha leaves) is the same as averaging
        // the colours laid over white first, but for rounding; an opaque picture gives the same bytes.
        try {
            const cv::Mat own(H, W, CV_8UC4, const_cast<uint8_t*>(picture->data().data()), size_t(picture->bytesPerRow()));
            cv::Mat averaged;
            cv::resize(own, averaged, detail.size(), 0, 0, cv::INTER_AREA);
            for (int y = 0; y < dh; ++y) {
                const uint8_t* in = averaged.ptr<uint8_t>(y);
                uint8_t* out = detail.ptr<uint8_t>(y);
                for (int x = 0; x < dw; ++x, in += 4, out += 3) {
                    const int under = 255 - in[3];
                    out[0] = uint8_t(std::min(255, in[0] + under));
                    out[1] = uint8_t(std::min(255, in[1] + under));
                    out[2] = uint8_t(std::min(255, in[2] + under));
                }
            }
        } catch (const cv::Exception&) {
            return std::nullopt;
        }
    } else {
        // Any other layout is drawn at its own size (reduced by area averaging after) or, when larger than
        // `maxDrawnPixels`, drawn reduced, so the copy stays small.
        constexpr double maxDrawnPixels = 4e6;
        const bool ownSize = double(W) * double(H) <= maxDrawnPixels;
        const int drawnWidth = ownSize ? W : dw, drawnHeight = ownSize ? H : dh;
        RasterOptions ro;
        ro.layout = PixelLayout::RGBNoneSkipLast;
        ro.fillWhiteFirst = true;
        ro.interpolation = ownSize ? Interpolation::None : Interpolation::Medium;
        auto rgbx = rasterizePicture(*picture, drawnWidth, drawnHeight, ro);
        if (!rgbx || rgbx->size() < size_t(drawnWidth) * size_t(drawnHeight) * 4) return std::nullopt;
        try {
            const cv::Mat drawn(drawnHeight, drawnWidth, CV_8UC4, rgbx->data());  // red, green, blue, unused
            if (drawnWidth == dw && drawnHeight == dh) {
                cv::cvtColor(drawn, detail, cv::COLOR_RGBA2BGR);
            } else {
                cv::Mat areaReduced;
                cv::resize(drawn, areaReduced, detail.size(), 0, 0, cv::INTER_AREA);
                cv::cvtColor(areaReduced, detail, cv::COLOR_RGBA2BGR);
            }
        } catch (const cv::Exception&) {
            return std::nullopt;
        }
    }
    reduced.width = w;
    reduced.height = h;
    reduced.bgr.resize(size_t(w) * size_t(h) * 3);
    try {
        const cv::Mat detail(dh, dw, CV_8UC3, reduced.detail.data());
        cv::Mat small(h, w, CV_8UC3, reduced.bgr.data());
        if (dw == w && dh == h) detail.copyTo(small);
        else cv::resize(detail, small, small.size(), 0, 0, cv::INTER_AREA);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    if (dw == w && dh == h) {
        reduced.detail.clear();
        reduced.detailWidth = reduced.detailHeight = 0;
    }
    return reduced;
}

std::optional<ForegroundMap> GrabCutSegmenter::segment(const ReducedPicture& reduced,
                                                       const CancellationToken& cancel) const {
    roundsOfLastSegment = 0;
    const int w = reduced.width, h = reduced.height;
    if (w < 8 || h < 8 || reduced.bgr.size() < size_t(w) * size_t(h) * 3) return std::nullopt;
    const bool hasDetail = reduced.detailWidth >= 8 && reduced.detailHeight >= 8 &&
                           reduced.detail.size() >= size_t(reduced.detailWidth) * size_t(reduced.detailHeight) * 3;
    try {
        const SubjectSeeds::Cues cues = SubjectSeeds::compute(
            {w, h, reduced.bgr.data()},
            hasDetail ? SubjectSeeds::BgrPicture{reduced.detailWidth, reduced.detailHeight, reduced.detail.data()}
                      : SubjectSeeds::BgrPicture{},
            options_.seeds, cancel);
        if (cues.score.empty() || cancel.isCancelled()) return std::nullopt;

        // Starting labels from the cues: far above the split sure subject, above it probable subject, on
        // the frame's smooth background sure background, the rest probable background.
        const double split = cues.threshold, sure = std::min(0.95, split + 0.5 * (1 - split));
        std::vector<uint8_t> labels(size_t(w) * size_t(h));
        size_t sureBackground = 0, subject = 0;
        for (size_t i = 0; i < labels.size(); ++i) {
            const float s = cues.score[i];
            uint8_t label = s >= sure ? GrabCut::SureSubject : s >= split ? GrabCut::ProbableSubject : GrabCut::ProbableBackground;
            if (cues.frameColoured[i]) label = GrabCut::ProbableBackground;
            if (label == GrabCut::ProbableBackground && cues.sureBackground[i]) label = GrabCut::SureBackground;
            sureBackground += label == GrabCut::SureBackground;
            subject += label == GrabCut::SureSubject || label == GrabCut::ProbableSubject;
            labels[i] = label;
        }
        if (sureBackground == 0 || subject == 0) return std::nullopt;

        GrabCut::Options cutOptions;
        cutOptions.rounds = options_.iterations;
        cutOptions.settledShare = options_.settledShare;
        cutOptions.seed = options_.seed;
        const GrabCut::Outcome outcome = GrabCut::refine(reduced.bgr.data(), w, h, labels, cutOptions, cancel);
        roundsOfLastSegment = outcome.rounds;
        if (!outcome.ok || cancel.isCancelled()) return std::nullopt;

        // The light rim of a device on a ground that shares its colour goes to the background with the
        // ground's colour model; the picture's edges close it off from the ground, so it comes back.
        if (options_.fillEnclosedPlainParts) {
            std::vector<uint8_t> kept(labels.size());
            for (size_t i = 0; i < labels.size(); ++i) kept[i] = labels[i] & 1;
            const std::vector<uint8_t> plain = SubjectSeeds::enclosedPlainParts({w, h, reduced.bgr.data()}, kept);
            for (size_t i = 0; i < plain.size(); ++i)
                if (plain[i]) labels[i] = GrabCut::ProbableSubject;
        }

        // Parts of the subject: keep those whose mean score comes near the best part's (a part smaller
        // than a thousandth of the picture counts as a speck).
        cv::Mat foreground(h, w, CV_8UC1);
        for (size_t i = 0; i < labels.size(); ++i) foreground.data[i] = (labels[i] & 1) ? 255 : 0;
        cv::Mat parts;
        const int partCount = cv::connectedComponents(foreground, parts, 8, CV_32S);
        std::vector<double> scoreSum(size_t(partCount), 0), area(size_t(partCount), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int k = parts.at<int>(y, x);
                if (k == 0) continue;
                scoreSum[size_t(k)] += cues.score[size_t(y) * size_t(w) + size_t(x)];
                area[size_t(k)] += 1;
            }
        const double speck = 0.001 * double(w) * double(h);
        double best = 0;
        for (size_t k = 1; k < size_t(partCount); ++k)
            if (area[k] >= speck) best = std::max(best, scoreSum[k] / area[k]);

        ForegroundMap map;
        map.width = w;
        map.height = h;
        map.bytesPerRow = w;
        map.format = ForegroundMap::Format::Byte;
        map.data.assign(size_t(w) * size_t(h), 0);
        size_t count = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t k = size_t(parts.at<int>(y, x));
                if (k == 0 || area[k] < speck || scoreSum[k] / area[k] < options_.keepPartShare * best) continue;
                map.data[size_t(y) * size_t(w) + size_t(x)] = 255;
                ++count;
            }
        if (double(count) < options_.minSubjectShare * double(w) * double(h)) return std::nullopt;
        if (double(count) > options_.maxSubjectShare * double(w) * double(h)) return std::nullopt;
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
