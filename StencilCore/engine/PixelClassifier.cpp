#include "StencilCore/engine/PixelClassifier.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "StencilCore/engine/MaskCleanup.h"
#include "StencilCore/engine/StencilComputation.h"

namespace stencil::PixelClassifier {

namespace {

using ColorSeparation::labFromLinearRGB;
using ColorSeparation::labFromSRGBFloat;
using ColorSeparation::linearizeChannelF;

// A pixel whose RGB lies farther than 60 (squared 3600) from the painting ground is a detail, not ground.
constexpr float groundDetailDistSq = 3600.0f;

inline float sq3(float d0, float d1, float d2) { return d0 * d0 + d1 * d1 + d2 * d2; }

inline float labDistSq(const LabF& p, const LabF& q) { return sq3(p.L - q.L, p.a - q.a, p.b - q.b); }

inline float dot(const LabF& p, const LabF& q) { return p.L * q.L + p.a * q.a + p.b * q.b; }

inline LabF minus(const LabF& p, const LabF& q) { return {p.L - q.L, p.a - q.a, p.b - q.b}; }

inline float rgbDistSq(const PixelRGB& p, const std::array<float, 3>& ref) {
    return sq3(static_cast<float>(p[0]) - ref[0], static_cast<float>(p[1]) - ref[1], static_cast<float>(p[2]) - ref[2]);
}

// Byte from a centre component: rounded half away from zero, clamped to 0 ... 255 (NaN -> 0).
uint8_t centerByte(float v) {
    const float r = std::round(v);
    if (!(r > 0.0f)) return 0;
    if (r > 255.0f) return 255;
    return static_cast<uint8_t>(r);
}

// Per-channel median from 256-bin histograms of n > 0 values: with m = (n + 1) / 2, the smallest value
// whose cumulative count reaches m.
PixelRGB medianFromHistograms(const std::array<std::array<uint32_t, 256>, 3>& hist, uint64_t n) {
    const uint64_t m = (n + 1) / 2;
    PixelRGB out{};
    for (int ch = 0; ch < 3; ++ch) {
        uint64_t cum = 0;
        for (int v = 0; v < 256; ++v) {
            cum += hist[ch][v];
            if (cum >= m) {
                out[ch] = static_cast<uint8_t>(v);
                break;
            }
        }
    }
    return out;
}

// Per-channel median of the given pixels; `pixels` must not be empty.
PixelRGB medianOf(const std::vector<size_t>& pixels, const std::vector<PixelRGB>& rgb) {
    std::array<std::array<uint32_t, 256>, 3> hist{};
    for (size_t i : pixels) {
        const PixelRGB& p = rgb[i];
        ++hist[0][p[0]];
        ++hist[1][p[1]];
        ++hist[2][p[2]];
    }
    return medianFromHistograms(hist, pixels.size());
}

// Working state of one classification.
struct Classifier {
    size_t n = 0;
    std::vector<PixelRGB> rgb;
    std::vector<LabF> pixelLab;
    std::vector<uint8_t> labels;
    std::vector<RGBCenter> centers;  // r, g, b
    std::vector<LabF> colorLab;
    std::vector<int> usable;
    std::vector<bool> ground;  // per colour index (always 256 entries)
    std::vector<int> groundList;

    void setCenter(int c, const PixelRGB& m) {
        centers[c] = {static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2])};
        colorLab[c] = labFromSRGBFloat(centers[c][0], centers[c][1], centers[c][2]);
    }

    // Every colour of `which` that has pixels moves to the median of its pixels.
    void medianUpdate(const std::vector<int>& which) {
        const auto medians = medianColors(static_cast<int>(centers.size()), labels, rgb);
        for (int c : which) {
            if (medians[c]) setCenter(c, *medians[c]);
        }
    }

    std::vector<std::vector<uint8_t>> centerBytes(const std::vector<int>& colors) const {
        std::vector<std::vector<uint8_t>> out;
        out.reserve(colors.size());
        for (int c : colors) {
            out.push_back({centerByte(centers[c][2]), centerByte(centers[c][1]), centerByte(centers[c][0])});
        }
        return out;
    }

    void detailsInGround(const std::array<int, 3>& ref);
    void blendPixels();
    void blendColors();
    void dropTinyColors();
    void finalGroundCheck(const std::array<int, 3>& ref, double toleranceDE);
};

// Pixels on a ground colour that lie far from the painting ground move to a usable colour; when many of
// them stay far from their new colour, their median becomes a new colour (at most two).
void Classifier::detailsInGround(const std::array<int, 3>& ref) {
    const std::array<float, 3> refF{static_cast<float>(ref[0]), static_cast<float>(ref[1]), static_cast<float>(ref[2])};
    std::vector<size_t> moved;
    for (size_t i = 0; i < n; ++i) {
        if (ground[labels[i]] && rgbDistSq(rgb[i], refF) > groundDetailDistSq) {
            labels[i] = static_cast<uint8_t>(nearestColor(pixelLab[i], colorLab, usable));
            moved.push_back(i);
        }
    }
    const uint64_t threeN = 3 * static_cast<uint64_t>(n);
    const uint64_t threshold = threeN < 16000 ? 16 : threeN / 1000;
    for (int pass = 0; pass < 2; ++pass) {
        // A new colour must still fit a one-byte label.
        if (centers.size() >= 255) continue;
        std::vector<size_t> far;
        for (size_t i : moved) {
            if (std::sqrt(labDistSq(pixelLab[i], colorLab[labels[i]])) > 25.0f) far.push_back(i);
        }
        if (far.size() < threshold) break;
        const PixelRGB m = medianOf(far, rgb);
        const int c = static_cast<int>(centers.size());
        centers.push_back({});
        colorLab.push_back({});
        setCenter(c, m);
        usable.push_back(c);
        for (size_t i : far) labels[i] = static_cast<uint8_t>(nearestColor(pixelLab[i], colorLab, usable));
        moved = std::move(far);
    }
}

// A pixel lying in CIELAB close to the segment between two other colours (closer than half its own
// distance, and than 8) goes to the nearer end of the closest such segment.
void Classifier::blendPixels() {
    struct Pair {
        int a, b;
        LabF d;
        float l;
        LabF mid;       // midpoint of the segment
        float halfLen;  // half its length
    };
    std::vector<Pair> pairs;
    for (size_t i = 0; i < usable.size(); ++i) {
        for (size_t j = i + 1; j < usable.size(); ++j) {
            const int a = usable[i];
            const int b = usable[j];
            const LabF& la = colorLab[a];
            const LabF d = minus(colorLab[b], la);
            const LabF mid{la.L + 0.5f * d.L, la.a + 0.5f * d.a, la.b + 0.5f * d.b};
            pairs.push_back({a, b, d, std::max(dot(d, d), 0.000001f), mid, 0.5f * std::sqrt(dot(d, d))});
        }
    }
    if (pairs.empty()) return;
    // A pixel's outcome depends only on its Lab colour and label: runs of equal pixels reuse it.
    bool havePrevious = false;
    LabF prevLab{};
    int prevOwn = -1;
    int prevChoice = -1;
    for (size_t i = 0; i < n; ++i) {
        const int own = labels[i];
        if (ground[own]) continue;
        const LabF& p = pixelLab[i];
        if (havePrevious && own == prevOwn && p.L == prevLab.L && p.a == prevLab.a && p.b == prevLab.b) {
            if (prevChoice >= 0) labels[i] = static_cast<uint8_t>(prevChoice);
            continue;
        }
        int choice = -1;
        const float e = std::sqrt(labDistSq(p, colorLab[own]));
        if (e > 2.0f) {
            float limit = std::min(0.5f * e, 8.0f);
            for (const Pair& pr : pairs) {
                if (pr.a == own || pr.b == own) continue;
                // The segment lies within halfLen of its midpoint; a pixel farther than limit + halfLen
                // from the midpoint cannot come within limit of it (0.05 covers rounding).
                const float reach = limit + pr.halfLen + 0.05f;
                if (labDistSq(p, pr.mid) > reach * reach) continue;
                const LabF& la = colorLab[pr.a];
                float t = dot(minus(p, la), pr.d) / pr.l;
                t = std::clamp(t, 0.0f, 1.0f);
                const LabF proj{la.L + t * pr.d.L, la.a + t * pr.d.a, la.b + t * pr.d.b};
                const float dist = std::sqrt(labDistSq(p, proj));
                if (dist < limit) {
                    limit = dist;
                    choice = t < 0.5f ? pr.a : pr.b;
                }
            }
        }
        if (choice >= 0) labels[i] = static_cast<uint8_t>(choice);
        havePrevious = true;
        prevLab = p;
        prevOwn = own;
        prevChoice = choice;
    }
}

// Minor colours (share at most 3 %) that are only a blend of two others are dissolved into those two,
// one at a time, smallest share first.
void Classifier::blendColors() {
    // Colour centres do not move here and dissolving only removes colours, so a colour's best pair stays
    // best until one of its ends is dissolved, and a colour without a pair never gains one: pair searches
    // are cached across rounds.
    struct PairSearch {
        bool done = false;
        int u1 = -1;
        int u2 = -1;
    };
    std::vector<PairSearch> cache(centers.size());
    auto searchPair = [&](int c) {
        PairSearch found;
        found.done = true;
        float bestDist = std::numeric_limits<float>::infinity();
        for (int u1 : usable) {
            for (int u2 : usable) {
                if (u1 == c || u2 == c || !(u1 < u2)) continue;
                const LabF& l1 = colorLab[u1];
                const LabF d = minus(colorLab[u2], l1);
                const float t = dot(minus(colorLab[c], l1), d) / std::max(dot(d, d), 0.000001f);
                if (!(t > 0.1f && t < 0.9f)) continue;
                const LabF proj{l1.L + t * d.L, l1.a + t * d.a, l1.b + t * d.b};
                const float dist = std::sqrt(labDistSq(colorLab[c], proj));
                if (dist < 12.0f && dist < bestDist) {
                    bestDist = dist;
                    found.u1 = u1;
                    found.u2 = u2;
                }
            }
        }
        return found;
    };
    while (usable.size() >= 3) {
        const auto shares = labelShares(static_cast<int>(centers.size()), labels);
        std::vector<int> order = usable;
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return shares[x] < shares[y]; });
        int dissolved = -1;
        for (int c : order) {
            if (!(shares[c] <= 0.03)) continue;
            if (!cache[c].done) cache[c] = searchPair(c);
            if (cache[c].u1 >= 0) {
                dissolveColor(c, labels, colorLab, pixelLab, usable, cache[c].u1, cache[c].u2);
                dissolved = c;
                break;
            }
        }
        if (dissolved < 0) break;
        for (PairSearch& entry : cache) {
            if (entry.done && (entry.u1 == dissolved || entry.u2 == dissolved)) entry = PairSearch{};
        }
    }
}

// Colours keeping fewer than 0.3 % of the pixels are dissolved into their nearest usable neighbours.
void Classifier::dropTinyColors() {
    const auto shares = labelShares(static_cast<int>(centers.size()), labels);
    const std::vector<int> start = usable;
    for (int c : start) {
        if (!(shares[c] < 0.003) || usable.size() < 2) continue;
        std::vector<int> others;
        others.reserve(usable.size());
        for (int u : usable) {
            if (u != c) others.push_back(u);
        }
        dissolveColor(c, labels, colorLab, pixelLab, usable, others);
    }
}

// Colours that ended up matching the painting ground hand their far-from-ground pixels to the others.
void Classifier::finalGroundCheck(const std::array<int, 3>& ref, double toleranceDE) {
    const std::array<float, 3> refF{static_cast<float>(ref[0]), static_cast<float>(ref[1]), static_cast<float>(ref[2])};
    std::vector<int> indices;
    for (int c = 0; c < static_cast<int>(centers.size()); ++c) {
        if (ground[c] || std::find(usable.begin(), usable.end(), c) != usable.end()) indices.push_back(c);
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<size_t> counts(centers.size(), 0);
        for (uint8_t l : labels) ++counts[l];
        std::vector<int> present;
        for (int c : indices) {
            if (counts[c] > 0) present.push_back(c);
        }
        const auto matches = StencilComputation::layersNearColor(centerBytes(present), ref[0], ref[1], ref[2],
                                                                 toleranceDE);
        std::vector<bool> isE(256, false);
        std::vector<int> receivers;
        for (size_t p = 0; p < present.size(); ++p) {
            if (matches.count(static_cast<int>(p))) {
                isE[present[p]] = true;
            } else {
                receivers.push_back(present[p]);
            }
        }
        if (matches.empty() || receivers.empty() || n == 0) return;
        bool changed = false;
        for (size_t i = 0; i < n; ++i) {
            if (isE[labels[i]] && rgbDistSq(rgb[i], refF) > groundDetailDistSq) {
                labels[i] = static_cast<uint8_t>(nearestColor(pixelLab[i], colorLab, receivers));
                changed = true;
            }
        }
        if (!changed) return;
        medianUpdate(receivers);
    }
}

}  // namespace

int nearestColor(const LabF& p, const std::vector<LabF>& colorLab, const std::vector<int>& candidates) {
    int best = 0;
    float bestD = std::numeric_limits<float>::infinity();
    for (int c : candidates) {
        if (c < 0 || static_cast<size_t>(c) >= colorLab.size()) continue;
        const float d = labDistSq(p, colorLab[c]);
        if (d < bestD) {
            bestD = d;
            best = c;
        }
    }
    return best;
}

std::vector<std::optional<PixelRGB>> medianColors(int colorCount, const std::vector<uint8_t>& labels,
                                                  const std::vector<PixelRGB>& rgb) {
    const size_t colors = static_cast<size_t>(std::max(colorCount, 0));
    std::vector<std::optional<PixelRGB>> out(colors);
    if (colors == 0) return out;
    std::vector<std::array<std::array<uint32_t, 256>, 3>> hist(colors);
    std::vector<uint64_t> count(colors, 0);
    const size_t n = std::min(labels.size(), rgb.size());
    for (size_t i = 0; i < n; ++i) {
        const size_t c = labels[i];
        if (c >= colors) continue;
        ++count[c];
        ++hist[c][0][rgb[i][0]];
        ++hist[c][1][rgb[i][1]];
        ++hist[c][2][rgb[i][2]];
    }
    for (size_t c = 0; c < colors; ++c) {
        if (count[c] > 0) out[c] = medianFromHistograms(hist[c], count[c]);
    }
    return out;
}

std::vector<double> labelShares(int colorCount, const std::vector<uint8_t>& labels) {
    const size_t colors = static_cast<size_t>(std::max(colorCount, 0));
    std::vector<uint64_t> count(colors, 0);
    for (uint8_t l : labels) {
        if (l < colors) ++count[l];
    }
    const double total = labels.empty() ? 1.0 : static_cast<double>(labels.size());
    std::vector<double> out(colors);
    for (size_t c = 0; c < colors; ++c) out[c] = static_cast<double>(count[c]) / total;
    return out;
}

void dissolveColor(int c, std::vector<uint8_t>& labels, const std::vector<LabF>& colorLab,
                   const std::vector<LabF>& pixelLab, std::vector<int>& usable, const std::vector<int>& others) {
    const size_t n = std::min(labels.size(), pixelLab.size());
    for (size_t i = 0; i < n; ++i) {
        if (labels[i] == c) labels[i] = static_cast<uint8_t>(nearestColor(pixelLab[i], colorLab, others));
    }
    usable.erase(std::remove(usable.begin(), usable.end(), c), usable.end());
}

void dissolveColor(int c, std::vector<uint8_t>& labels, const std::vector<LabF>& colorLab,
                   const std::vector<LabF>& pixelLab, std::vector<int>& usable, int u1, int u2) {
    const LabF& l1 = colorLab[u1];
    const LabF d = minus(colorLab[u2], l1);
    const float den = std::max(dot(d, d), 0.000001f);
    const size_t n = std::min(labels.size(), pixelLab.size());
    for (size_t i = 0; i < n; ++i) {
        if (labels[i] != c) continue;
        const float t = dot(minus(pixelLab[i], l1), d) / den;
        labels[i] = static_cast<uint8_t>(t < 0.5f ? u1 : u2);
    }
    usable.erase(std::remove(usable.begin(), usable.end(), c), usable.end());
}

std::vector<uint8_t> modeFilter(const std::vector<uint8_t>& labels, int width, int height, int h) {
    if (h < 1 || width <= 0 || height <= 0) return labels;
    const size_t W = static_cast<size_t>(width);
    const size_t H = static_cast<size_t>(height);
    if (labels.size() != W * H) return labels;
    // A radius beyond the picture covers all of it.
    const int r = std::min(h, std::max(width, height));
    std::array<bool, 256> present{};
    for (uint8_t l : labels) present[l] = true;

    std::vector<uint8_t> out(labels.size(), 0);
    std::vector<uint32_t> best(labels.size(), 0);
    // Summed-area table; unsigned wrap-around keeps window differences exact.
    std::vector<uint32_t> sat((W + 1) * (H + 1), 0);
    bool first = true;
    for (int label = 0; label < 256; ++label) {
        if (!present[label]) continue;
        for (size_t y = 0; y < H; ++y) {
            uint32_t rowSum = 0;
            const uint8_t* in = labels.data() + y * W;
            uint32_t* above = sat.data() + y * (W + 1);
            uint32_t* cur = above + (W + 1);
            for (size_t x = 0; x < W; ++x) {
                rowSum += in[x] == label ? 1u : 0u;
                cur[x + 1] = above[x + 1] + rowSum;
            }
        }
        for (size_t y = 0; y < H; ++y) {
            const size_t y0 = y >= static_cast<size_t>(r) ? y - static_cast<size_t>(r) : 0;
            const size_t y1 = std::min(H - 1, y + static_cast<size_t>(r));
            const uint32_t* top = sat.data() + y0 * (W + 1);
            const uint32_t* bottom = sat.data() + (y1 + 1) * (W + 1);
            for (size_t x = 0; x < W; ++x) {
                const size_t x0 = x >= static_cast<size_t>(r) ? x - static_cast<size_t>(r) : 0;
                const size_t x1 = std::min(W - 1, x + static_cast<size_t>(r));
                const uint32_t count = bottom[x1 + 1] - top[x1 + 1] - bottom[x0] + top[x0];
                const size_t i = y * W + x;
                if (first || count > best[i]) {
                    best[i] = count;
                    out[i] = static_cast<uint8_t>(label);
                }
            }
        }
        first = false;
    }
    return out;
}

int modeFilterScale(int width, int height) {
    const double m = static_cast<double>(std::min(width, height));
    if (m / 800.0 < 1.0) return 2;
    return static_cast<int>(std::round(2.0 * m / 800.0));
}

PixelClassification classifyPixels(const uint8_t* bytes, size_t byteCount, int width, int height, int bytesPerRow,
                                   int bytesPerPixel, const std::vector<RGBCenter>& centers, double toleranceDE,
                                   const std::optional<std::array<int, 3>>& substrate, int scale) {
    PixelClassification result;
    if (bytes == nullptr || width <= 0 || height <= 0 || bytesPerPixel < 3 || bytesPerRow <= 0 || centers.empty()) {
        return result;
    }
    const size_t W = static_cast<size_t>(width);
    const size_t H = static_cast<size_t>(height);
    const size_t bpr = static_cast<size_t>(bytesPerRow);
    const size_t bpp = static_cast<size_t>(bytesPerPixel);
    if ((H - 1) * bpr + (W - 1) * bpp + 3 > byteCount) return result;

    Classifier k;
    k.n = W * H;
    const size_t n = k.n;

    // Pixel colours through a linearisation table, palette colours by the same formula.
    std::array<float, 256> lin{};
    for (int v = 0; v < 256; ++v) lin[v] = linearizeChannelF(static_cast<float>(v));
    k.rgb.resize(n);
    k.pixelLab.resize(n);
    for (size_t y = 0; y < H; ++y) {
        const uint8_t* row = bytes + y * bpr;
        for (size_t x = 0; x < W; ++x) {
            const uint8_t* px = row + x * bpp;
            const size_t i = y * W + x;
            const PixelRGB p{px[2], px[1], px[0]};
            k.rgb[i] = p;
            // Neighbouring pixels often share a colour; reuse the conversion then.
            if (x > 0 && k.rgb[i - 1] == p) {
                k.pixelLab[i] = k.pixelLab[i - 1];
            } else {
                k.pixelLab[i] = labFromLinearRGB(lin[p[0]], lin[p[1]], lin[p[2]]);
            }
        }
    }
    const size_t colorCount = std::min<size_t>(centers.size(), ColorSeparation::maxLabelColors);
    k.centers.assign(centers.begin(), centers.begin() + static_cast<std::ptrdiff_t>(colorCount));
    k.colorLab.resize(colorCount);
    for (size_t c = 0; c < colorCount; ++c) {
        k.colorLab[c] = labFromSRGBFloat(k.centers[c][0], k.centers[c][1], k.centers[c][2]);
    }
    k.ground.assign(256, false);

    // First assignment: every pixel to its nearest colour.
    for (size_t c = 0; c < colorCount; ++c) k.usable.push_back(static_cast<int>(c));
    k.labels.resize(n);
    for (size_t i = 0; i < n; ++i) k.labels[i] = static_cast<uint8_t>(nearestColor(k.pixelLab[i], k.colorLab, k.usable));

    // Colours the painting ground supplies are not usable (unless none would be left).
    if (substrate) {
        const auto& ref = *substrate;
        const auto positions = StencilComputation::layersNearColor(k.centerBytes(k.usable), ref[0], ref[1], ref[2],
                                                                   toleranceDE);
        std::vector<int> rest;
        for (int c : k.usable) {
            if (!positions.count(c)) rest.push_back(c);
        }
        if (!rest.empty() && !positions.empty()) {
            for (int c : positions) {
                k.ground[c] = true;
                k.groundList.push_back(c);
            }
            k.usable = rest;
        }
        // Details hidden in ground colours.
        if (!k.groundList.empty()) k.detailsInGround(ref);
    }

    // Median update, then reassignment of everything not on the ground.
    k.medianUpdate(k.usable);
    for (size_t i = 0; i < n; ++i) {
        if (!k.ground[k.labels[i]]) {
            k.labels[i] = static_cast<uint8_t>(nearestColor(k.pixelLab[i], k.colorLab, k.usable));
        }
    }

    // Blends between colours: pixels first, then whole colours.
    if (k.usable.size() >= 3) k.blendPixels();
    k.blendColors();

    // Mode filter over all labels, ground ones included.
    if (scale >= 1) k.labels = modeFilter(k.labels, width, height, scale);

    // Tiny colours, then a second median update.
    k.dropTinyColors();
    k.medianUpdate(k.usable);

    // Final check of the painting-ground colours (it changes labels and centres, never the colour sets).
    if (substrate) k.finalGroundCheck(*substrate, toleranceDE);

    for (int c = 0; c < static_cast<int>(k.centers.size()); ++c) {
        if (k.ground[c] || std::find(k.usable.begin(), k.usable.end(), c) != k.usable.end()) {
            result.indices.push_back(c);
        }
    }
    result.labels = std::move(k.labels);
    result.centers = std::move(k.centers);
    return result;
}

}  // namespace stencil::PixelClassifier

namespace stencil::ColorSeparation {

namespace {

ProcessLayersResult separate(const ImageRef& workImage, const ProcessLayersOptions& options) {
    ProcessLayersResult result;
    const ImageRef image = normalizedBGRA(workImage);
    if (!image) return result;
    const int W = image->width();
    const int H = image->height();
    const auto& bytes = image->data();
    const int bpp = image->bitsPerPixel() / 8;

    const Samples samples = samplePixels(bytes.data(), bytes.size(), W, H, image->bytesPerRow(), bpp);
    const int k = std::clamp(options.k, 1, 255);
    std::vector<PaletteColor> palette = kMeansPalette(samples.b, samples.g, samples.r, k, kMeansIterations);
    if (options.accentColors >= 1) {
        // Labels are bytes: never more than 256 colours in all.
        const int room = maxLabelColors - static_cast<int>(palette.size());
        const int maxCount = std::min({options.accentColors, maxAccentColors, room});
        if (maxCount > 0) {
            const auto accents = findAccentColors(samples.b, samples.g, samples.r, palette, maxCount);
            palette.insert(palette.end(), accents.begin(), accents.end());
        }
    }
    std::vector<RGBCenter> centers;
    centers.reserve(palette.size());
    for (const auto& p : palette) {
        centers.push_back({static_cast<float>(p[2]), static_cast<float>(p[1]), static_cast<float>(p[0])});
    }

    const int h = PixelClassifier::modeFilterScale(W, H);
    const auto cls = PixelClassifier::classifyPixels(bytes.data(), bytes.size(), W, H, image->bytesPerRow(), bpp, centers,
                                                     options.substrateToleranceDE, options.substrateRef, h);
    if (cls.labels.empty()) return result;

    std::vector<PaletteEntry> entries;
    entries.reserve(cls.indices.size());
    for (int index : cls.indices) entries.push_back(paletteEntry(index, cls.centers));
    sortLightestFirst(entries);

    const int bleed = std::clamp(options.bleedPx, 0, 40);
    const int clean = std::clamp(options.cleanVal, 0, 40);
    for (size_t i = 0; i < entries.size(); ++i) {
        const PaletteEntry& e = entries[i];
        result.centers.push_back({e.b, e.g, e.r});
        MaskBytes mask(cls.labels.size(), 0);
        for (size_t p = 0; p < mask.size(); ++p) {
            if (cls.labels[p] == e.index) mask[p] = 255;
        }
        if (clean > 0) mask = MaskCleanup::cleanMask(mask, W, H, (2 * clean + 1) * (2 * clean + 1));
        if (bleed > 0 && i > 0) mask = MaskCleanup::bleedMask(mask, W, H, bleed);
        result.masks.push_back(std::move(mask));
    }
    return result;
}

}  // namespace

ProcessLayersResult processLayers(const ImageRef& workImage, const ProcessLayersOptions& options) {
    // A picture too large for the working buffers gives the empty result, like any unusable picture.
    try {
        return separate(workImage, options);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace stencil::ColorSeparation
