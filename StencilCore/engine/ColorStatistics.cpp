/*
 * Reads a picture's pixels through the picture raster and reduces them to colour statistics. The
 * flat-colour count tallies exact colours, accepts them from the most frequent down and then
 * requires all remaining ones to lie on a mix of two accepted colours, as the soft edges between
 * flat areas do. The other two measurements work on a reduced copy: one counts pixels close to a
 * given colour, the other runs a small k-means for each cluster count and reports the mean error.
 * Nothing is kept between calls, and a raster that cannot be made ends each measurement with its
 * empty or false result.
 */
#include "StencilCore/engine/ColorStatistics.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "StencilCore/engine/PictureRaster.h"

namespace stencil::StencilAnalysis {
namespace {

using RGBd = std::array<double, 3>;

// Smallest distance from c to a segment between two chosen colours (a chosen before b); infinite with
// fewer than two chosen colours. Stops early once a pair lies within `stopBelow`.
double blendDistance(const RGBd& c, const std::vector<RGBd>& chosen, double stopBelow) {
    // After an early stop the value is merely known to be within `stopBelow`, not the minimum, so
    // callers may compare it with that same limit but not use it as a distance.
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < chosen.size(); ++i) {
        for (size_t j = i + 1; j < chosen.size(); ++j) {
            const RGBd& a = chosen[i];
            const RGBd& b = chosen[j];
            const double ab0 = b[0] - a[0], ab1 = b[1] - a[1], ab2 = b[2] - a[2];
            const double len2 = ab0 * ab0 + ab1 * ab1 + ab2 * ab2;
            double t = 0;
            if (len2 != 0) {
                // Position of c's projection along a to b, clamped so that colours beyond an end
                // are measured to that end. From black to white, c = (140, 128, 128) gives t = 132
                // / 255, the nearest mix (132, 132, 132) and a distance of sqrt(96), about 9.8.
                t = ((c[0] - a[0]) * ab0 + (c[1] - a[1]) * ab1 + (c[2] - a[2]) * ab2) / len2;
                t = std::clamp(t, 0.0, 1.0);
            }
            const double d0 = c[0] - (a[0] + t * ab0), d1 = c[1] - (a[1] + t * ab1), d2 = c[2] - (a[2] + t * ab2);
            best = std::min(best, std::sqrt(d0 * d0 + d1 * d1 + d2 * d2));
            if (best <= stopBelow) return best;
        }
    }
    return best;
}

RGBd unpack(uint32_t packed) {
    return {double((packed >> 16) & 0xFF), double((packed >> 8) & 0xFF), double(packed & 0xFF)};
}

// Reduced size of a copy: scale min(limit ÷ longer side, 1), sides truncated, at least 1.
std::pair<int, int> reducedSize(int w, int h, double limit) {
    const double s = std::min(limit / double(std::max(w, h)), 1.0);
    // Truncation can bring a thin side to 0: 4000 x 10 with limit 256 has scale 0.064 and a short
    // side of 0.64, which is raised to 1. Callers divide by the pixel count and rely on this.
    return {std::max(1, int(double(w) * s)), std::max(1, int(double(h) * s))};
}

}  // namespace

std::optional<int> dominantColorCount(const ImageRef& picture, int maxColors, double minShare, double strongShare,
                                      double maxBlendShare, double tolerance) {
    if (!picture) return std::nullopt;
    const int64_t W = picture->width(), H = picture->height();
    const int64_t n = W * H;
    // The product is formed in 64 bits, so large sides cannot overflow before the limit is tested.
    if (n <= 0 || n > 40'000'000) return std::nullopt;

    // Runs of one colour are counted first and added in one step (same totals, same order of new colours).
    std::unordered_map<uint32_t, int64_t> counts;
    counts.reserve(1024);
    uint32_t current = 0;
    int64_t run = 0;
    bool tooMany = false;
    auto add = [&](uint32_t packed) {
        if (run > 0 && packed == current) {
            ++run;
            return;
        }
        // A run reaches `counts` when the next colour arrives, so the last run stays pending until
        // `finish`, and the limit on distinct colours is noticed at that moment too.
        if (run > 0) {
            auto [it, inserted] = counts.try_emplace(current, 0);
            it->second += run;
            tooMany = tooMany || (inserted && counts.size() > 20'000);
        }
        current = packed;
        run = 1;
    };
    // The made-up colour is left as a pending run that never reaches `counts`; calling `add` again
    // without resetting `run` would count it.
    auto finish = [&] { add(current ^ 1u); };  // a different colour ends the last run

    // An opaque picture reads as itself over white, so its pixels are counted straight from it until a
    // pixel that is not opaque turns up; then the picture is drawn over white and counted from the start.
    bool opaque = true;
    for (int y = 0; y < int(H) && opaque && !tooMany; ++y)
        for (int x = 0; x < int(W) && !tooMany; ++x) {
            const PremultipliedPixel px = picture->pixel(x, y);
            if (px.a != 255) {
                opaque = false;
                break;
            }
            add((uint32_t(px.r) << 16) | (uint32_t(px.g) << 8) | uint32_t(px.b));
        }
    // Storing the last run can itself exceed the colour limit, hence the test after this call.
    if (opaque && !tooMany) finish();
    if (tooMany) return std::nullopt;
    if (!opaque) {
        counts.clear();
        // Drops the run left pending by the abandoned first pass; otherwise its pixels would be
        // counted twice.
        run = 0;
        RasterOptions ro;
        ro.layout = PixelLayout::RGBNoneSkipLast;
        ro.fillWhiteFirst = true;
        ro.interpolation = Interpolation::None;
        auto bytes = rasterizePicture(*picture, int(W), int(H), ro);
        if (!bytes) return std::nullopt;
        const uint8_t* p = bytes->data();
        for (int64_t i = 0; i < n && !tooMany; ++i, p += 4)
            add((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]));
        if (!tooMany) finish();
        if (tooMany) return std::nullopt;
    }

    std::vector<std::pair<uint32_t, int64_t>> entries(counts.begin(), counts.end());
    // Ordering by colour value first makes equal counts fall in a fixed order after the stable
    // sort. Without it the hash map's order would decide which colours are accepted first, and
    // with that the result.
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.second > b.second; });

    std::vector<RGBd> chosen;
    std::unordered_set<uint32_t> chosenSet;
    int64_t covered = 0;
    for (const auto& [packed, count] : entries) {
        const double share = double(count) / double(n);
        // Counts descend from here on, so no later colour can reach the share either.
        if (share < minShare) break;
        // The first two colours skip the mix test, as a mix needs two ends. With the default
        // shares, a mid grey covering 2 % beside accepted black and white is passed over as a mix,
        // while one covering 4 % is accepted.
        if (chosen.size() >= 2 && share < strongShare &&
            blendDistance(unpack(packed), chosen, tolerance) <= tolerance)
            continue;
        chosen.push_back(unpack(packed));
        chosenSet.insert(packed);
        covered += count;
        if (int64_t(chosen.size()) > int64_t(maxColors)) return std::nullopt;
    }
    // Passed-over colours do not add to `covered`; with a blend share of 0.25 the accepted colours
    // must hold at least 75 % of the pixels.
    if (chosen.empty() || double(covered) / double(n) < 1.0 - maxBlendShare) return std::nullopt;
    // One stray pixel off every mix is enough for no value. With a single accepted colour the
    // distance is infinite, so the picture must then consist of that colour alone.
    for (const auto& e : entries) {
        if (chosenSet.count(e.first)) continue;
        if (!(blendDistance(unpack(e.first), chosen, tolerance) <= tolerance)) return std::nullopt;
    }
    return int(chosen.size());
}

bool containsColor(const ImageRef& picture, int r, int g, int b, int tolerance) {
    if (!picture) return false;
    const auto [w, h] = reducedSize(picture->width(), picture->height(), 256.0);
    RasterOptions ro;
    ro.layout = PixelLayout::RGBNoneSkipLast;
    ro.fillWhiteFirst = true;
    ro.interpolation = Interpolation::Default;
    auto bytes = rasterizePicture(*picture, w, h, ro);
    if (!bytes) return false;
    int64_t count = 0;
    const int64_t n = int64_t(w) * h;
    const uint8_t* p = bytes->data();
    // 64-bit differences: the colour and tolerance are arbitrary ints.
    const int64_t tol = tolerance;
    for (int64_t i = 0; i < n; ++i, p += 4) {
        if (std::abs(int64_t(p[0]) - r) <= tol && std::abs(int64_t(p[1]) - g) <= tol &&
            std::abs(int64_t(p[2]) - b) <= tol)
            ++count;
    }
    // A 256 x 192 copy has 49,152 pixels, so 492 matches are needed.
    return double(count) / double(n) >= 0.01;
}

std::vector<double> layerQuantizationErrors(const ImageRef& picture) {
    if (!picture) return {};
    const auto [w, h] = reducedSize(picture->width(), picture->height(), 128.0);
    RasterOptions ro;
    ro.layout = PixelLayout::RGBAPremultipliedLast;
    ro.fillWhiteFirst = false;
    ro.interpolation = Interpolation::Medium;
    auto bytes = rasterizePicture(*picture, w, h, ro);
    if (!bytes) return {};

    struct S {
        float r, g, b;
    };
    std::vector<S> samples;
    const size_t total = size_t(w) * size_t(h);
    samples.reserve(total);
    for (size_t i = 0; i < total; ++i) {
        const uint8_t* p = bytes->data() + i * 4;
        // The bytes are premultiplied, so a partly transparent pixel that passes enters with its
        // darkened colour.
        if (p[3] > 128) samples.push_back({float(p[0]), float(p[1]), float(p[2])});
    }
    const size_t n = samples.size();
    if (n < 17) return std::vector<double>(15, 0.0);

    auto dist2 = [](const S& a, const S& b) {
        const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
        return dr * dr + dg * dg + db * db;
    };
    // Seeding is deterministic: the middle sample first, then for each k the sample farthest from
    // all seeds so far. `d` holds each sample's squared distance to its nearest seed.
    std::vector<S> seeds{samples[n / 2]};
    std::vector<float> d(n);
    for (size_t i = 0; i < n; ++i) d[i] = dist2(samples[i], seeds[0]);

    std::vector<double> result;
    result.reserve(15);
    std::vector<int> assign(n, 0);
    for (int k = 2; k <= 16; ++k) {
        size_t pick = 0;
        // Below any squared distance, so a sample is picked even when all distances are 0; the new
        // seed then duplicates an earlier one.
        float best = -1;
        for (size_t i = 0; i < n; ++i) {
            if (d[i] > best) {
                best = d[i];
                pick = i;
            }
        }
        seeds.push_back(samples[pick]);
        for (size_t i = 0; i < n; ++i) d[i] = std::min(d[i], dist2(samples[i], samples[pick]));

        // The rounds move a copy. `seeds` and `d` must keep the original sample colours, because
        // the next k extends them by one seed.
        std::vector<S> centres = seeds;
        for (int iter = 0; iter < 6; ++iter) {
            // Single precision sums stay exact here: at most 128 x 128 samples of 255 total
            // 4,177,920, below 2^24. A larger reduced copy could lose that.
            std::vector<S> sums(size_t(k), S{0, 0, 0});
            std::vector<float> cnt(size_t(k), 0.f);
            for (size_t i = 0; i < n; ++i) {
                float bd = FLT_MAX;
                int bi = 0;
                for (int c = 0; c < k; ++c) {
                    const float dd = dist2(samples[i], centres[size_t(c)]);
                    // Strict comparison gives ties to the lower index, so a duplicate centre
                    // receives no samples.
                    if (dd < bd) {
                        bd = dd;
                        bi = c;
                    }
                }
                assign[i] = bi;
                sums[size_t(bi)].r += samples[i].r;
                sums[size_t(bi)].g += samples[i].g;
                sums[size_t(bi)].b += samples[i].b;
                cnt[size_t(bi)] += 1.f;
            }
            for (int c = 0; c < k; ++c) {
                // A centre without samples stays where it is, which also avoids dividing by zero.
                if (cnt[size_t(c)] > 0)
                    centres[size_t(c)] = {sums[size_t(c)].r / cnt[size_t(c)], sums[size_t(c)].g / cnt[size_t(c)],
                                          sums[size_t(c)].b / cnt[size_t(c)]};
            }
        }
        double sum = 0;
        // `assign` dates from before the last centre update, so each distance is to the centre the
        // sample was last assigned to, even if another has since become nearer. The value for k
        // ends up at index k - 2.
        for (size_t i = 0; i < n; ++i) sum += double(std::sqrt(dist2(samples[i], centres[size_t(assign[i])])));
        result.push_back(sum / double(n));
    }
    return result;
}

}  // namespace stencil::StencilAnalysis
