/*
 * Picks the main colours of an image and the strong colours those miss. An image is brought to
 * 32-bit pixels with blue first, every fourth pixel of every fourth row is copied into three
 * parallel float arrays, and both the k-means palette and the accent search read these arrays. The
 * accent search takes a palette in the same blue, green, red order and looks for groups of samples
 * far from it in Lab. Separately, centres in red, green, blue order become entries with a luma,
 * which can be sorted by it. Nothing is kept between calls.
 */
#include "StencilCore/engine/ColorSeparation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "StencilCore/graphics/Bitmap.h"
#include "StencilCore/graphics/ParallelWork.h"

namespace stencil::ColorSeparation {

namespace {

// Byte from a float: clamped to 0 ... 255 (NaN -> 0), then truncated.
uint8_t truncatedByte(float v) {
    // Written as a negated test because every comparison with NaN is false; converting NaN or a
    // value out of range to a byte would be undefined.
    if (!(v > 0.0f)) return 0;
    if (v > 255.0f) return 255;
    return static_cast<uint8_t>(v);
}

// Byte from a float: rounded half away from zero, then clamped to 0 ... 255 (NaN -> 0).
uint8_t roundedByte(float v) {
    const float r = std::round(v);
    if (!(r > 0.0f)) return 0;
    if (r > 255.0f) return 255;
    return static_cast<uint8_t>(r);
}

// Histogram bin of a channel value: its top three bits (values clamped to 0 ... 255 first).
int topBits(float v) {
    float f = std::floor(v);
    if (!(f > 0.0f)) f = 0.0f;
    if (f > 255.0f) f = 255.0f;
    // Gives 0 to 7: 200 falls in bin 6, which holds 192 to 223.
    return static_cast<int>(f) >> 5;
}

inline float sq3(float d0, float d1, float d2) { return d0 * d0 + d1 * d1 + d2 * d2; }

// Left squared to save the root, so limits compared with it are squares too: 784 for 28, 196 for
// 14.
inline float labDistSq(const LabF& p, const LabF& q) { return sq3(p.L - q.L, p.a - q.a, p.b - q.b); }

}  // namespace

ImageRef normalizedBGRA(const ImageRef& image) {
    if (!image) return nullptr;
    const uint32_t info = image->bitmapInfo();
    const uint32_t alpha = info & 0x1F;
    if (image->bitsPerPixel() == 32 && image->bitsPerComponent() == 8 && (info & 0x7000) == 0x2000 &&
        (alpha == 2 || alpha == 4 || alpha == 6)) {
        // The same image is handed back, not a copy, and it gets no white ground as the redrawn
        // ones do.
        return image;
    }
    const int w = image->width();
    const int h = image->height();
    auto bitmap = Bitmap::create(w, h, PixelLayout::BGRAPremultipliedFirst);
    if (!bitmap) return nullptr;
    // The white ground goes down before the image, so that see-through pixels come out mixed with
    // white.
    bitmap->setFillColor(1, 1, 1, 1);
    bitmap->fillRect(Rect{0, 0, static_cast<double>(w), static_cast<double>(h)});
    bitmap->drawImage(*image, Rect{0, 0, static_cast<double>(w), static_cast<double>(h)});
    return bitmap->makeImage();
}

// Unusable sizes or a buffer that is too short give empty arrays. The last row need only reach the
// third byte of its last pixel, not its full length: 10 by 2 pixels of 4 bytes in rows of 64 need
// 64 + 36 + 3 = 103 bytes.
Samples samplePixels(const uint8_t* bytes, size_t byteCount, int width, int height, int bytesPerRow,
                     int bytesPerPixel) {
    Samples s;
    if (bytes == nullptr || width <= 0 || height <= 0 || bytesPerPixel < 3 || bytesPerRow <= 0) return s;
    const size_t bpr = static_cast<size_t>(bytesPerRow);
    const size_t bpp = static_cast<size_t>(bytesPerPixel);
    const size_t W = static_cast<size_t>(width);
    const size_t H = static_cast<size_t>(height);
    // Sides are ints, so these products cannot overflow 64 bits.
    if ((H - 1) * bpr + (W - 1) * bpp + 3 > byteCount) return s;
    // Rounded up, as the steps start at 0: a width of 10 gives three samples, at 0, 4 and 8.
    const size_t n = ((W + 3) / 4) * ((H + 3) / 4);
    s.b.reserve(n);
    s.g.reserve(n);
    s.r.reserve(n);
    for (size_t y = 0; y < H; y += 4) {
        for (size_t x = 0; x < W; x += 4) {
            const size_t o = y * bpr + x * bpp;
            s.b.push_back(static_cast<float>(bytes[o]));
            s.g.push_back(static_cast<float>(bytes[o + 1]));
            s.r.push_back(static_cast<float>(bytes[o + 2]));
        }
    }
    return s;
}

// Returns min(k, n) colours, which may repeat, or a single mid grey when the arrays are empty or
// differ in length or k is below 1. Starting centres come from a coarse histogram instead of
// chance, so the same samples start from the same centres.
std::vector<PaletteColor> kMeansPalette(const std::vector<float>& b, const std::vector<float>& g,
                                        const std::vector<float>& r, int k, int iterations) {
    const size_t n = b.size();
    if (n == 0 || k < 1 || g.size() != n || r.size() != n) return {PaletteColor{128, 128, 128}};
    const size_t kk = std::min(static_cast<size_t>(k), n);

    // Histogram of 512 bins over the top three bits of red, green, blue (red highest).
    std::array<int64_t, 512> count{};
    std::array<std::array<float, 3>, 512> sum{};  // b, g, r
    for (size_t i = 0; i < n; ++i) {
        // Red 200, green 100, blue 30 give 6 * 64 + 3 * 8 + 0 = bin 408.
        const int bin = topBits(r[i]) * 64 + topBits(g[i]) * 8 + topBits(b[i]);
        ++count[bin];
        sum[bin][0] += b[i];
        sum[bin][1] += g[i];
        sum[bin][2] += r[i];
    }
    std::vector<int> bins;
    std::array<std::array<float, 3>, 512> mean{};
    for (int bin = 0; bin < 512; ++bin) {
        if (count[bin] == 0) continue;
        bins.push_back(bin);
        const float c = static_cast<float>(count[bin]);
        mean[bin] = {sum[bin][0] / c, sum[bin][1] / c, sum[bin][2] / c};
    }

    // Seeds: the fullest bin, then repeatedly the bin maximising (squared distance to the nearest seed)
    // times its count; a score of 0 is never chosen, so seeding may stop early.
    std::vector<int> seeds;
    {
        // There is at least one sample, so `bins` is not empty. Of equally full bins the lowest
        // wins.
        int first = bins.front();
        for (int bin : bins) {
            if (count[bin] > count[first]) first = bin;
        }
        seeds.push_back(first);
    }
    while (seeds.size() < kk) {
        int best = -1;
        float bestScore = 0.0f;
        for (int bin : bins) {
            float d = std::numeric_limits<float>::infinity();
            for (int s : seeds) {
                d = std::min(d, sq3(mean[bin][0] - mean[s][0], mean[bin][1] - mean[s][1], mean[bin][2] - mean[s][2]));
            }
            // Weighs distance against size: 10 samples at squared distance 10000 beat 90 samples
            // at 1000. A bin that is already a seed has distance 0 to itself and so cannot be
            // picked twice.
            const float score = d * static_cast<float>(count[bin]);
            if (score > bestScore) {
                bestScore = score;
                best = bin;
            }
        }
        if (best < 0) break;
        seeds.push_back(best);
    }

    std::vector<std::array<float, 3>> centers(kk);
    // When seeding stopped early the last seed fills the remaining places: 3 seeds for 5 centres
    // give seeds 0, 1, 2, 2, 2. Ties go to the lower index, so the repeats win no samples in the
    // first round.
    for (size_t j = 0; j < kk; ++j) centers[j] = mean[seeds[std::min(j, seeds.size() - 1)]];

    std::vector<std::array<float, 3>> acc(kk);
    std::vector<int64_t> members(kk);
    // The nearest centre of every sample is found side by side; the sums are then added in sample order,
    // as float sums depend on their order.
    std::vector<uint32_t> nearest(n);
    for (int it = 0; it < iterations; ++it) {
        std::fill(acc.begin(), acc.end(), std::array<float, 3>{0, 0, 0});
        std::fill(members.begin(), members.end(), 0);
        // The ranges only read `centers` and write their own entries of `nearest`, so they need no
        // lock.
        ParallelWork::forEachRange(n, 8192, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                size_t bestJ = 0;
                float bestD = std::numeric_limits<float>::infinity();
                for (size_t j = 0; j < kk; ++j) {
                    const float d = sq3(b[i] - centers[j][0], g[i] - centers[j][1], r[i] - centers[j][2]);
                    if (d < bestD) {
                        bestD = d;
                        bestJ = j;
                    }
                }
                nearest[i] = static_cast<uint32_t>(bestJ);
            }
        });
        for (size_t i = 0; i < n; ++i) {
            const size_t bestJ = nearest[i];
            acc[bestJ][0] += b[i];
            acc[bestJ][1] += g[i];
            acc[bestJ][2] += r[i];
            ++members[bestJ];
        }
        for (size_t j = 0; j < kk; ++j) {
            // A centre without samples stays where it is, which also avoids dividing by zero.
            if (members[j] == 0) continue;
            const float c = static_cast<float>(members[j]);
            centers[j] = {acc[j][0] / c, acc[j][1] / c, acc[j][2] / c};
        }
    }

    std::vector<PaletteColor> out;
    out.reserve(kk);
    // Cut off, not rounded: a mean of 127.9 gives 127, whereas accents and palette entries round.
    for (const auto& c : centers) out.push_back({truncatedByte(c[0]), truncatedByte(c[1]), truncatedByte(c[2])});
    return out;
}

// Finds at most one accent per pass and adds it to the references, so later passes look only at
// samples far from the palette and from the accents found so far. It stops early when no group is
// large enough.
std::vector<PaletteColor> findAccentColors(const std::vector<float>& b, const std::vector<float>& g,
                                           const std::vector<float>& r, const std::vector<PaletteColor>& palette,
                                           int maxCount) {
    std::vector<PaletteColor> out;
    const size_t n = b.size();
    if (n == 0 || g.size() != n || r.size() != n || maxCount < 1) return out;

    std::vector<LabF> lab(n);
    for (size_t i = 0; i < n; ++i) lab[i] = labFromSRGBFloat(r[i], g[i], b[i]);
    std::vector<LabF> refs;
    // Every accent takes samples of its own, so there are never more accents than samples.
    refs.reserve(palette.size() + std::min(static_cast<size_t>(maxCount), n));
    for (const auto& p : palette) {
        // The palette holds blue first, the conversion takes red first.
        refs.push_back(labFromSRGBFloat(static_cast<float>(p[2]), static_cast<float>(p[1]), static_cast<float>(p[0])));
    }

    // Minimum cluster size: 0.15 % of the samples, at least 8.
    const uint64_t fifteenN = 15 * static_cast<uint64_t>(n);
    // 100000 samples need a group of 150; up to 5333 samples the floor of 8 applies.
    const size_t minSize = fifteenN < 80000 ? 8 : static_cast<size_t>(fifteenN / 10000);

    struct Candidate {
        size_t sample;
        float distSq;
    };
    std::vector<Candidate> candidates;
    for (int pass = 0; pass < maxCount; ++pass) {
        candidates.clear();
        for (size_t i = 0; i < n; ++i) {
            float d = std::numeric_limits<float>::infinity();
            for (const auto& ref : refs) d = std::min(d, labDistSq(lab[i], ref));
            // Only samples more than 28 from their nearest reference count; without references all
            // do.
            if (refs.empty() || d > 784.0f) candidates.push_back({i, d});
        }
        if (candidates.size() < minSize) break;
        // Farthest first. The stable sort keeps equally far samples in image order, so the choice
        // of seed is repeatable.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& x, const Candidate& y) { return x.distSq > y.distSq; });

        // The first of the 300 farthest candidates whose ΔE-14 neighbourhood holds enough candidates.
        const size_t seedCount = std::min<size_t>(300, candidates.size());
        std::optional<size_t> winner;
        for (size_t s = 0; s < seedCount && !winner; ++s) {
            const LabF& seed = lab[candidates[s].sample];
            size_t members = 0;
            for (const auto& c : candidates) {
                // Counting stops once the group is large enough, as only that matters here; the
                // seed counts itself.
                if (labDistSq(lab[c.sample], seed) < 196.0f && ++members >= minSize) break;
            }
            if (members >= minSize) winner = s;
        }
        if (!winner) break;

        const LabF seed = lab[candidates[*winner].sample];
        float sumL = 0, sumA = 0, sumB = 0;
        float sumBlue = 0, sumGreen = 0, sumRed = 0;
        size_t members = 0;
        // Goes through all candidates again, because the count above may have stopped early and
        // the means need the whole group.
        for (const auto& c : candidates) {
            const LabF& p = lab[c.sample];
            if (!(labDistSq(p, seed) < 196.0f)) continue;
            sumL += p.L;
            sumA += p.a;
            sumB += p.b;
            sumBlue += b[c.sample];
            sumGreen += g[c.sample];
            sumRed += r[c.sample];
            ++members;
        }
        const float m = static_cast<float>(members);
        // The mean is taken twice: in Lab as the reference for the next passes, and from the
        // sample bytes as the colour returned. `members` is at least `minSize` here, so the
        // divisions hold.
        refs.push_back({sumL / m, sumA / m, sumB / m});
        out.push_back({roundedByte(sumBlue / m), roundedByte(sumGreen / m), roundedByte(sumRed / m)});
    }
    return out;
}

// An index outside `centers` gives an entry that carries the index and otherwise keeps its
// defaults.
PaletteEntry paletteEntry(int index, const std::vector<RGBCenter>& centers) {
    PaletteEntry e;
    e.index = index;
    if (index < 0 || static_cast<size_t>(index) >= centers.size()) return e;
    const RGBCenter& c = centers[static_cast<size_t>(index)];
    e.r = roundedByte(c[0]);
    e.g = roundedByte(c[1]);
    e.b = roundedByte(c[2]);
    // Uses the rounded bytes, so entries of equal colour get equal luma: 200, 100, 50 give 59.8 +
    // 58.7 + 5.7 = 124.2.
    e.luma = 0.299f * static_cast<float>(e.r) + (0.587f * static_cast<float>(e.g) + 0.114f * static_cast<float>(e.b));
    return e;
}

void sortLightestFirst(std::vector<PaletteEntry>& entries) {
    // Entries of equal luma keep the order they came in.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PaletteEntry& x, const PaletteEntry& y) { return x.luma > y.luma; });
}

}  // namespace stencil::ColorSeparation
