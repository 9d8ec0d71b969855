#include "StencilCore/engine/SubjectSeeds.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "StencilCore/graphics/ParallelWork.h"

namespace stencil::SubjectSeeds {
namespace {

double seedQuantile(const cv::Mat& values, double q) {
    std::vector<float> v(values.begin<float>(), values.end<float>());
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, size_t(q * double(v.size())));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    return v[k];
}

// Geodesic distance from the seed pixels, a step between neighbours costing its colour difference less a
// little noise: forward and backward raster passes over eight neighbours (Toivanen's scheme), close
// enough to the exact distance for a cue (three rounds of both passes).
cv::Mat geodesicDistance(const cv::Mat& lab, const cv::Mat& seeds) {
    const int w = lab.cols, h = lab.rows;
    cv::Mat dist(h, w, CV_32F, cv::Scalar(1e9f));
    dist.setTo(0, seeds);
    // The cost of the step from every pixel to its left, upper left, upper and upper right neighbour,
    // worked out once for all passes (a step costs the same both ways).
    const auto cost = [&](int x0, int y0, int x1, int y1) {
        const cv::Vec3f a = lab.at<cv::Vec3f>(y0, x0), b = lab.at<cv::Vec3f>(y1, x1);
        const float d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
        return std::max(0.f, std::sqrt(d0 * d0 + d1 * d1 + d2 * d2) - 2.f);
    };
    cv::Mat toLeft(h, w, CV_32F, cv::Scalar(0)), toUpLeft(h, w, CV_32F, cv::Scalar(0)), toUp(h, w, CV_32F, cv::Scalar(0)),
        toUpRight(h, w, CV_32F, cv::Scalar(0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x > 0) toLeft.at<float>(y, x) = cost(x, y, x - 1, y);
            if (y > 0) {
                toUp.at<float>(y, x) = cost(x, y, x, y - 1);
                if (x > 0) toUpLeft.at<float>(y, x) = cost(x, y, x - 1, y - 1);
                if (x < w - 1) toUpRight.at<float>(y, x) = cost(x, y, x + 1, y - 1);
            }
        }
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            float* row = dist.ptr<float>(y);
            const float* above = y > 0 ? dist.ptr<float>(y - 1) : nullptr;
            const float *left = toLeft.ptr<float>(y), *upLeft = toUpLeft.ptr<float>(y), *up = toUp.ptr<float>(y),
                        *upRight = toUpRight.ptr<float>(y);
            for (int x = 0; x < w; ++x) {
                float d = row[x];
                if (x > 0) d = std::min(d, row[x - 1] + left[x]);
                if (above) {
                    d = std::min(d, above[x] + up[x]);
                    if (x > 0) d = std::min(d, above[x - 1] + upLeft[x]);
                    if (x < w - 1) d = std::min(d, above[x + 1] + upRight[x]);
                }
                row[x] = d;
            }
        }
        for (int y = h - 1; y >= 0; --y) {
            float* row = dist.ptr<float>(y);
            const float* below = y < h - 1 ? dist.ptr<float>(y + 1) : nullptr;
            const float* left = toLeft.ptr<float>(y);
            const float* upLeftBelow = below ? toUpLeft.ptr<float>(y + 1) : nullptr;
            const float* upBelow = below ? toUp.ptr<float>(y + 1) : nullptr;
            const float* upRightBelow = below ? toUpRight.ptr<float>(y + 1) : nullptr;
            for (int x = w - 1; x >= 0; --x) {
                float d = row[x];
                if (x < w - 1) d = std::min(d, row[x + 1] + left[x + 1]);
                if (below) {
                    d = std::min(d, below[x] + upBelow[x]);
                    if (x < w - 1) d = std::min(d, below[x + 1] + upLeftBelow[x + 1]);
                    if (x > 0) d = std::min(d, below[x - 1] + upRightBelow[x - 1]);
                }
                row[x] = d;
            }
        }
    }
    return dist;
}

// 1 where a pixel's colour is rarer on the frame (a strip `strip` wide) than in the whole picture.
cv::Mat colourDistinctness(const cv::Mat& lab8, int strip) {
    const int w = lab8.cols, h = lab8.rows;
    constexpr int bins = 8 * 16 * 16;  // L in 8 steps, a and b in 16
    std::vector<double> all(bins, 0), frame(bins, 0);
    cv::Mat bin(h, w, CV_32S);
    double nAll = 0, nFrame = 0;
    for (int y = 0; y < h; ++y) {
        const cv::Vec3b* row = lab8.ptr<cv::Vec3b>(y);
        for (int x = 0; x < w; ++x) {
            const int b = (row[x][0] >> 5) * 256 + (row[x][1] >> 4) * 16 + (row[x][2] >> 4);
            bin.at<int>(y, x) = b;
            all[size_t(b)] += 1;
            nAll += 1;
            if (x < strip || y < strip || x >= w - strip || y >= h - strip) {
                frame[size_t(b)] += 1;
                nFrame += 1;
            }
        }
    }
    cv::Mat distinct(h, w, CV_32F);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t b = size_t(bin.at<int>(y, x));
            const double ratio = (frame[b] / nFrame + 1e-4) / (all[b] / nAll + 1e-4);
            distinct.at<float>(y, x) = float(1.0 / (1.0 + ratio));
        }
    cv::blur(distinct, distinct, cv::Size(3, 3));
    return distinct;
}

// The frame pixels (the outermost ring) that count as background: those of colour clusters at least as
// common on the frame as inside it, and the frame's largest cluster when it holds most of the frame.
// `nearBackground` gets 1 for every pixel within `closeness` of a background cluster's centre.
cv::Mat backgroundFrame(const cv::Mat& lab, int clusters, int strip, double closeness, cv::Mat& nearBackground) {
    const int w = lab.cols, h = lab.rows;
    std::vector<cv::Point> ring;
    for (int x = 0; x < w; ++x) {
        ring.push_back({x, 0});
        ring.push_back({x, h - 1});
    }
    for (int y = 1; y < h - 1; ++y) {
        ring.push_back({0, y});
        ring.push_back({w - 1, y});
    }
    cv::Mat seeds(h, w, CV_8U, cv::Scalar(0));
    const int k = std::clamp(clusters, 1, int(ring.size()));
    cv::Mat samples(int(ring.size()), 3, CV_32F);
    for (size_t i = 0; i < ring.size(); ++i) {
        const cv::Vec3f v = lab.at<cv::Vec3f>(ring[i]);
        for (int c = 0; c < 3; ++c) samples.at<float>(int(i), c) = v[c];
    }
    cv::Mat assignment, centres;
    cv::theRNG() = cv::RNG(0x5EED5EEDu);  // thread-local: keeps the clusters repeatable
    cv::kmeans(samples, k, assignment, cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.5), 2,
               cv::KMEANS_PP_CENTERS, centres);
    std::vector<double> frameShare(size_t(k), 0), innerShare(size_t(k), 0);
    for (int i = 0; i < assignment.rows; ++i) frameShare[size_t(assignment.at<int>(i))] += 1.0 / assignment.rows;
    double inner = 0;
    cv::Mat nearest(h, w, CV_8S, cv::Scalar(-1));
    for (int y = 0; y < h; ++y) {
        const cv::Vec3f* row = lab.ptr<cv::Vec3f>(y);
        for (int x = 0; x < w; ++x) {
            int best = 0;
            float bestDistance = 1e30f;
            for (int c = 0; c < k; ++c) {
                const float* centre = centres.ptr<float>(c);
                const float d0 = row[x][0] - centre[0], d1 = row[x][1] - centre[1], d2 = row[x][2] - centre[2];
                const float d = d0 * d0 + d1 * d1 + d2 * d2;
                if (d < bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
            if (bestDistance <= closeness * closeness) nearest.at<int8_t>(y, x) = int8_t(best);
            if (x < strip || y < strip || x >= w - strip || y >= h - strip) continue;
            innerShare[size_t(best)] += 1;
            inner += 1;
        }
    }
    std::vector<bool> background(size_t(k), false);
    size_t largest = 0;
    for (size_t c = 0; c < size_t(k); ++c) {
        innerShare[c] /= std::max(1.0, inner);
        if (frameShare[c] > frameShare[largest]) largest = c;
        background[c] = frameShare[c] >= innerShare[c];
    }
    if (frameShare[largest] >= 0.6) background[largest] = true;
    for (size_t i = 0; i < ring.size(); ++i)
        if (background[size_t(assignment.at<int>(int(i)))]) seeds.at<uint8_t>(ring[i]) = 1;
    nearBackground = cv::Mat(h, w, CV_8U, cv::Scalar(0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = nearest.at<int8_t>(y, x);
            if (c >= 0 && background[size_t(c)]) nearBackground.at<uint8_t>(y, x) = 1;
        }
    if (cv::countNonZero(seeds) == 0)
        for (const cv::Point& p : ring) seeds.at<uint8_t>(p) = 1;
    return seeds;
}

// Focus 0 … 1 (0.5 neutral) at w × h from the detail picture, and how much it varies over the picture.
cv::Mat focusOf(const cv::Mat& detailBgr, int w, int h, double& spread) {
    cv::Mat gray, g, fine, coarse, s1, s3;
    cv::cvtColor(detailBgr, gray, cv::COLOR_BGR2GRAY);
    gray.convertTo(g, CV_32F);
    cv::GaussianBlur(g, s1, cv::Size(0, 0), 1.0);
    cv::GaussianBlur(g, s3, cv::Size(0, 0), 3.0);
    fine = cv::abs(g - s1);
    coarse = cv::abs(s1 - s3);
    const int r = std::max(2, int(std::lround(0.02 * std::max(detailBgr.cols, detailBgr.rows))));
    cv::blur(fine, fine, cv::Size(2 * r + 1, 2 * r + 1));
    cv::blur(coarse, coarse, cv::Size(2 * r + 1, 2 * r + 1));
    if (fine.cols != w || fine.rows != h) {
        cv::resize(fine, fine, cv::Size(w, h), 0, 0, cv::INTER_AREA);
        cv::resize(coarse, coarse, cv::Size(w, h), 0, 0, cv::INTER_AREA);
    }
    const cv::Mat ratio = fine / (coarse + 0.5f);
    const double high = std::max(1e-3, seedQuantile(ratio, 0.95)), low = seedQuantile(ratio, 0.10);
    const double typicalContrast = std::max(0.5, seedQuantile(coarse, 0.5));
    spread = 1.0 - low / high;
    cv::Mat focus(h, w, CV_32F);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double sharp = std::clamp((ratio.at<float>(y, x) - low) / std::max(1e-3, high - low), 0.0, 1.0);
            // Where there is hardly any contrast, sharpness cannot be told: neutral.
            const double confidence = std::min(1.0, coarse.at<float>(y, x) / typicalContrast);
            focus.at<float>(y, x) = float(0.5 + confidence * (sharp - 0.5));
        }
    return focus;
}

// OpenCV fills its tables for the 8-bit Lab conversion on first use without a lock: two searches starting
// at once would both fill them and one copy would be lost. Filled once, before any search converts.
void prepareLabConversion() {
    static std::once_flag once;
    std::call_once(once, [] {
        const cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar(0, 0, 0));
        cv::Mat lab;
        cv::cvtColor(pixel, lab, cv::COLOR_BGR2Lab);
    });
}

}  // namespace

Cues compute(const BgrPicture& picture, const BgrPicture& detail, const Options& options,
             const CancellationToken& cancel) {
    const int w = picture.width, h = picture.height;
    if (w < 8 || h < 8 || !picture.bgr || cancel.isCancelled()) return {};
    // OpenCV only reads the pixels through these headers.
    const cv::Mat bgr(h, w, CV_8UC3, const_cast<uint8_t*>(picture.bgr));
    cv::Mat smoothed, lab8, lab;
    cv::GaussianBlur(bgr, smoothed, cv::Size(3, 3), 0);
    prepareLabConversion();
    cv::cvtColor(smoothed, lab8, cv::COLOR_BGR2Lab);
    lab8.convertTo(lab, CV_32FC3);
    const int strip = std::max(2, int(std::lround(options.borderStrip * std::min(w, h))));

    // The focus cue reads only the pictures; it is worked out beside the others.
    cv::Mat distinct, nearBackground, geodesic, focus;
    double spread = 0;
    ParallelWork::forEach(2, [&](size_t piece) {
        if (piece == 1) {
            const bool hasDetail = detail.bgr && detail.width >= 8 && detail.height >= 8;
            focus = focusOf(
                hasDetail ? cv::Mat(detail.height, detail.width, CV_8UC3, const_cast<uint8_t*>(detail.bgr)) : bgr, w, h,
                spread);
            return;
        }
        distinct = colourDistinctness(lab8, strip);
        if (cancel.isCancelled()) return;
        const cv::Mat frame = backgroundFrame(lab, std::min(options.borderClusters, 100), strip,
                                              options.backgroundColourCloseness, nearBackground);
        geodesic = geodesicDistance(lab, frame);
        if (cancel.isCancelled()) return;
        geodesic = cv::min(geodesic / std::max(1.0, seedQuantile(geodesic, 0.97)), 1.0);
    });
    if (cancel.isCancelled() || geodesic.empty() || focus.empty()) return {};
    // Focus counts from a spread of 0.3 (all the picture equally sharp) to full weight at 0.7.
    const double focusWeight = options.focusWeight * std::clamp((spread - 0.3) / 0.4, 0.0, 1.0);
    const double total = options.geodesicWeight + options.colourWeight + focusWeight;
    const cv::Mat score =
        (options.geodesicWeight * geodesic + options.colourWeight * distinct + focusWeight * focus) / total;

    Cues cues;
    cues.width = w;
    cues.height = h;
    cues.score.assign(score.begin<float>(), score.end<float>());
    cues.sureBackground.resize(size_t(w) * size_t(h));
    cues.frameColoured.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            cues.sureBackground[i] = geodesic.at<float>(y, x) < 0.03f ? 1 : 0;
            cues.frameColoured[i] = nearBackground.at<uint8_t>(y, x);
        }
    cv::Mat score8, unused;
    score.convertTo(score8, CV_8U, 255);
    cues.threshold = std::clamp(cv::threshold(score8, unused, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU) / 255.0, 0.2, 0.8);
    return cues;
}

namespace {

cv::Mat labOfPicture(const BgrPicture& picture) {
    const cv::Mat bgr(picture.height, picture.width, CV_8UC3, const_cast<uint8_t*>(picture.bgr));
    cv::Mat lab8, lab;
    prepareLabConversion();
    cv::cvtColor(bgr, lab8, cv::COLOR_BGR2Lab);
    lab8.convertTo(lab, CV_32FC3);
    return lab;
}

}  // namespace

std::vector<uint8_t> enclosedPlainParts(const BgrPicture& picture, const std::vector<uint8_t>& kept) {
    const int w = picture.width, h = picture.height;
    std::vector<uint8_t> parts(size_t(w) * size_t(h), 0);
    if (w < 8 || h < 8 || !picture.bgr || kept.size() != parts.size()) return parts;
    const cv::Mat lab = labOfPicture(picture);
    // Gradient magnitude over the three channels.
    cv::Mat gx, gy, magnitude(h, w, CV_32F, cv::Scalar(0));
    cv::Sobel(lab, gx, CV_32F, 1, 0, 3);
    cv::Sobel(lab, gy, CV_32F, 0, 1, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const cv::Vec3f a = gx.at<cv::Vec3f>(y, x), b = gy.at<cv::Vec3f>(y, x);
            magnitude.at<float>(y, x) = std::sqrt(a.dot(a) + b.dot(b)) / 8.f;
        }
    const double median = seedQuantile(magnitude, 0.5);
    // An edge: a step well above the picture's typical one (and not below 6 levels a pixel).
    const float edge = float(std::max(6.0, 2.0 * median));
    cv::Mat unedged(h, w, CV_8U, cv::Scalar(0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!kept[size_t(y) * size_t(w) + size_t(x)] && magnitude.at<float>(y, x) < edge) unedged.at<uint8_t>(y, x) = 255;
    cv::Mat regions;
    const int count = cv::connectedComponents(unedged, regions, 4, CV_32S);
    std::vector<double> area(size_t(count), 0), gradient(size_t(count), 0), againstKept(size_t(count), 0), border(size_t(count), 0);
    std::vector<bool> atFrame(size_t(count), false);
    double keptArea = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            keptArea += kept[size_t(y) * size_t(w) + size_t(x)] != 0;
            const int k = regions.at<int>(y, x);
            if (k == 0) continue;
            area[size_t(k)] += 1;
            gradient[size_t(k)] += magnitude.at<float>(y, x);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) atFrame[size_t(k)] = true;
            for (const cv::Point d : {cv::Point(1, 0), cv::Point(-1, 0), cv::Point(0, 1), cv::Point(0, -1)}) {
                const int X = x + d.x, Y = y + d.y;
                if (X < 0 || Y < 0 || X >= w || Y >= h || regions.at<int>(Y, X) == k) continue;
                border[size_t(k)] += 1;
                // Against the kept part directly or across an edge pixel next to it.
                bool nearKept = kept[size_t(Y) * size_t(w) + size_t(X)] != 0;
                for (int e = 1; e <= 2 && !nearKept; ++e) {
                    const int X2 = x + e * d.x, Y2 = y + e * d.y;
                    if (X2 >= 0 && Y2 >= 0 && X2 < w && Y2 < h) nearKept = kept[size_t(Y2) * size_t(w) + size_t(X2)] != 0;
                }
                againstKept[size_t(k)] += nearKept;
            }
        }
    // A part taken is at least 0.5 % of the kept part and at most all of it, its mean gradient at most the
    // picture's median, and it lies against the kept part along at least a fifth of its border (the rest
    // are edges).
    const double minArea = 0.005 * keptArea, minAgainst = 0.2;
    std::vector<bool> take(size_t(count), false);
    for (size_t k = 1; k < size_t(count); ++k)
        take[k] = !atFrame[k] && area[k] >= minArea && area[k] <= keptArea && gradient[k] / area[k] <= median &&
                  againstKept[k] >= minAgainst * border[k];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (take[size_t(regions.at<int>(y, x))] && regions.at<int>(y, x) != 0) parts[size_t(y) * size_t(w) + size_t(x)] = 1;
    // The edge pixels round a part taken (its outline, and the step to the kept part) join it.
    cv::Mat taken(h, w, CV_8U, parts.data()), grown;
    cv::dilate(taken, grown, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (grown.at<uint8_t>(y, x) && !kept[i] && regions.at<int>(y, x) == 0) parts[i] = 1;
        }
    return parts;
}

}  // namespace stencil::SubjectSeeds
