// The palette (k-means, accent colours) and the whole separation against plain implementations written
// out step by step, on random samples and pictures. Sums, means and distances are single precision and
// must be formed in sample order, so the results agree exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "StencilCore/engine/ColorSeparation.h"
#include "StencilCore/engine/MaskCleanup.h"
#include "StencilCore/engine/PixelClassifier.h"

namespace stencil {
namespace {

using ColorSeparation::PaletteColor;

// Squared distance, left unrooted: callers compare it with squared limits, such as 784 for 28 and
// 196 for 14. The terms are added left to right in float; another grouping could change the last
// bit and break exact equality.
float d2(float a0, float a1, float a2, float b0, float b1, float b2) {
    const float x = a0 - b0, y = a1 - b1, z = a2 - b2;
    return x * x + y * y + z * z;
}

// Seeds come from a coarse 512-bin colour histogram, then plain assign-and-average rounds refine
// them. After k is limited to the sample count, exactly k colours come back, with repeats if there
// are fewer distinct seeds.
std::vector<PaletteColor> referenceKMeans(const std::vector<float>& b, const std::vector<float>& g,
                                          const std::vector<float>& r, int k, int iterations) {
    const size_t n = b.size();
    // Has to come before the limit on k: with no samples k would become 0 and no bin could serve
    // as first seed.
    if (n == 0 || k < 1) return {PaletteColor{128, 128, 128}};
    k = static_cast<int>(std::min<size_t>(static_cast<size_t>(k), n));
    std::vector<long> count(512, 0);
    std::vector<std::array<float, 3>> sum(512, {0, 0, 0});
    for (size_t i = 0; i < n; ++i) {
        // Keeps the top three bits of each channel, with red the most significant. For example
        // b=40, g=100, r=200 gives 6*64 + 3*8 + 1 = 409. Samples must lie in 0 to 255, otherwise
        // the index leaves the 512 bins.
        const int bin = (int(std::floor(r[i])) >> 5) * 64 + (int(std::floor(g[i])) >> 5) * 8 + (int(std::floor(b[i])) >> 5);
        ++count[bin];
        sum[bin][0] += b[i];
        sum[bin][1] += g[i];
        sum[bin][2] += r[i];
    }
    // Call only for bins that hold samples; an empty bin would give 0/0.
    auto mean = [&](int bin) {
        const float c = float(count[bin]);
        return std::array<float, 3>{sum[bin][0] / c, sum[bin][1] / c, sum[bin][2] / c};
    };
    std::vector<int> seeds;
    int first = -1;
    for (int bin = 0; bin < 512; ++bin) {
        // The strict comparison leaves a tie with the lower bin number.
        if (count[bin] > 0 && (first < 0 || count[bin] > count[first])) first = bin;
    }
    seeds.push_back(first);
    while (static_cast<int>(seeds.size()) < k) {
        int best = -1;
        // A bin that is already a seed has distance 0 and so score 0. Starting at 0 with a strict
        // comparison means it cannot be chosen twice.
        float bestScore = 0;
        for (int bin = 0; bin < 512; ++bin) {
            if (count[bin] == 0) continue;
            const auto m = mean(bin);
            float d = std::numeric_limits<float>::infinity();
            for (int s : seeds) {
                const auto ms = mean(s);
                d = std::min(d, d2(m[0], m[1], m[2], ms[0], ms[1], ms[2]));
            }
            // Large bins can beat more distant small ones: squared distance 100 with 50 samples
            // scores 5000, while 900 with 5 samples scores 4500.
            const float score = d * float(count[bin]);
            if (score > bestScore) {
                bestScore = score;
                best = bin;
            }
        }
        // No bin is left that differs from the seeds, so fewer than k seeds are possible.
        if (best < 0) break;
        seeds.push_back(best);
    }
    std::vector<std::array<float, 3>> c;
    // Missing seeds are filled with copies of the last one, which keeps the result at k entries.
    for (int j = 0; j < k; ++j) c.push_back(mean(seeds[std::min<size_t>(static_cast<size_t>(j), seeds.size() - 1)]));
    for (int it = 0; it < iterations; ++it) {
        std::vector<std::array<float, 3>> s(c.size(), {0, 0, 0});
        std::vector<long> cnt(c.size(), 0);
        for (size_t i = 0; i < n; ++i) {
            size_t bj = 0;
            float bd = std::numeric_limits<float>::infinity();
            for (size_t j = 0; j < c.size(); ++j) {
                const float d = d2(b[i], g[i], r[i], c[j][0], c[j][1], c[j][2]);
                // Equal distances go to the lowest centre index, so a duplicate centre receives no
                // samples.
                if (d < bd) {
                    bd = d;
                    bj = j;
                }
            }
            s[bj][0] += b[i];
            s[bj][1] += g[i];
            s[bj][2] += r[i];
            ++cnt[bj];
        }
        for (size_t j = 0; j < c.size(); ++j) {
            // A centre without samples stays where it was, which also avoids dividing by zero.
            if (cnt[j] > 0) c[j] = {s[j][0] / float(cnt[j]), s[j][1] / float(cnt[j]), s[j][2] / float(cnt[j])};
        }
    }
    std::vector<PaletteColor> out;
    for (const auto& v : c) {
        PaletteColor p{};
        // The cast truncates, so a mean of 14.9 becomes 14. Channel order stays blue, green, red.
        for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>(v[ch] <= 0 ? 0.0f : std::min(v[ch], 255.0f));
        out.push_back(p);
    }
    return out;
}

// Each pass adds at most one accent. Its Lab mean joins the references, so the next pass only
// looks at samples far from the palette and from earlier accents.
std::vector<PaletteColor> referenceAccents(const std::vector<float>& b, const std::vector<float>& g,
                                           const std::vector<float>& r, const std::vector<PaletteColor>& palette,
                                           int maxCount) {
    const size_t n = b.size();
    std::vector<PaletteColor> out;
    if (n == 0) return out;
    auto labD2 = [](const LabF& p, const LabF& q) { return d2(p.L, p.a, p.b, q.L, q.a, q.b); };
    std::vector<LabF> lab;
    for (size_t i = 0; i < n; ++i) lab.push_back(ColorSeparation::labFromSRGBFloat(r[i], g[i], b[i]));
    std::vector<LabF> refs;
    // Palette entries are stored blue first while the conversion takes red first, hence the
    // reversed indices.
    for (const auto& p : palette) refs.push_back(ColorSeparation::labFromSRGBFloat(p[2], p[1], p[0]));
    // Smallest cluster size, max(8, 15n/10000) in integer division: n = 5333 gives 8, n = 60000
    // gives 90.
    const size_t s = 15 * n < 80000 ? 8 : 15 * n / 10000;
    for (int pass = 0; pass < maxCount; ++pass) {
        std::vector<std::pair<size_t, float>> cand;
        for (size_t i = 0; i < n; ++i) {
            float d = std::numeric_limits<float>::infinity();
            for (const auto& q : refs) d = std::min(d, labD2(lab[i], q));
            // A candidate is more than 28 (squared: 784) from its nearest reference.
            if (refs.empty() || d > 784.0f) cand.push_back({i, d});
        }
        if (cand.size() < s) break;
        // Farthest first. Stability keeps equal distances in sample order, which decides the
        // sample a cluster forms around and the order of the sums below.
        std::stable_sort(cand.begin(), cand.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
        std::vector<size_t> cluster;
        // The first candidate with enough neighbours wins, not the one with the largest cluster,
        // and only the 300 farthest are tried.
        for (size_t k = 0; k < std::min<size_t>(300, cand.size()) && cluster.empty(); ++k) {
            std::vector<size_t> members;
            for (const auto& c : cand) {
                // Within 14 (squared: 196) of the tried candidate, which counts itself at distance
                // 0. Members are gathered in candidate order, farthest first.
                if (labD2(lab[c.first], lab[cand[k].first]) < 196.0f) members.push_back(c.first);
            }
            if (members.size() >= s) cluster = members;
        }
        if (cluster.empty()) break;
        LabF sumLab{0, 0, 0};
        float sb = 0, sg = 0, sr = 0;
        for (size_t i : cluster) {
            sumLab.L += lab[i].L;
            sumLab.a += lab[i].a;
            sumLab.b += lab[i].b;
            sb += b[i];
            sg += g[i];
            sr += r[i];
        }
        const float m = float(cluster.size());
        // The reference is the mean of the Lab values, not the Lab value of the rounded accent
        // colour; the two can differ slightly.
        refs.push_back({sumLab.L / m, sumLab.a / m, sumLab.b / m});
        // Rounds halves up, so 10.5 becomes 11, unlike the truncation in the k-means result.
        auto byteOf = [](float v) { return static_cast<uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); };
        out.push_back({byteOf(sb / m), byteOf(sg / m), byteOf(sr / m)});
    }
    return out;
}

// Random samples: a few colour clusters of random spread and size.
void randomSamples(std::mt19937& rng, std::vector<float>& b, std::vector<float>& g, std::vector<float>& r) {
    std::uniform_int_distribution<int> byte(0, 255), clusters(1, 7), size(1, 400), spread(0, 40);
    b.clear();
    g.clear();
    r.clear();
    const int nc = clusters(rng);
    for (int c = 0; c < nc; ++c) {
        const int cb = byte(rng), cg = byte(rng), cr = byte(rng), sp = spread(rng), sz = size(rng);
        std::uniform_int_distribution<int> off(-sp, sp);
        for (int i = 0; i < sz; ++i) {
            // Clamping keeps the samples inside the range that the histogram bins need.
            b.push_back(float(std::clamp(cb + off(rng), 0, 255)));
            g.push_back(float(std::clamp(cg + off(rng), 0, 255)));
            r.push_back(float(std::clamp(cr + off(rng), 0, 255)));
        }
    }
    // Interleave the clusters.
    std::vector<size_t> order(b.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<float> b2, g2, r2;
    // One permutation serves all three lists, so the channels of a sample stay together.
    for (size_t i : order) {
        b2.push_back(b[i]);
        g2.push_back(g[i]);
        r2.push_back(r[i]);
    }
    b.swap(b2);
    g.swap(g2);
    r.swap(r2);
}

TEST(ColorSeparationReferenceTest, KMeansAndAccentsAgreeWithPlainImplementations) {
    std::mt19937 rng(404);
    std::uniform_int_distribution<int> kDist(1, 12), itDist(0, 8), accDist(1, 6);
    for (int round = 0; round < 200; ++round) {
        std::vector<float> b, g, r;
        randomSamples(rng, b, g, r);
        // Zero iterations compares the seeding alone.
        const int k = kDist(rng), it = itDist(rng), acc = accDist(rng);
        const auto pal = ColorSeparation::kMeansPalette(b, g, r, k, it);
        ASSERT_EQ(pal, referenceKMeans(b, g, r, k, it)) << "round " << round;
        // Both sides take the same palette, already proven equal, so a mismatch here points to the
        // accent step.
        ASSERT_EQ(ColorSeparation::findAccentColors(b, g, r, pal, acc), referenceAccents(b, g, r, pal, acc))
            << "round " << round;
    }
}

TEST(ColorSeparationReferenceTest, KMeansAndAccentsAgreeOnManySamples) {
    // Enough samples that the work is split into pieces.
    std::mt19937 rng(12);
    std::uniform_int_distribution<int> byte(0, 255), spread(-30, 30);
    std::vector<float> b, g, r;
    for (int i = 0; i < 60000; ++i) {
        // The test for 7 comes first: i = 21 gives 200, i = 9 gives 40 and i = 10 gives 120.
        const int c = i % 7 == 0 ? 200 : (i % 3 == 0 ? 40 : 120);
        b.push_back(float(std::clamp(c + spread(rng), 0, 255)));
        g.push_back(float(std::clamp(255 - c + spread(rng), 0, 255)));
        r.push_back(float(i % 501 < 120 ? byte(rng) : std::clamp(c / 2 + spread(rng), 0, 255)));
    }
    for (int k : {2, 6, 12}) {
        const auto pal = ColorSeparation::kMeansPalette(b, g, r, k, 6);
        ASSERT_EQ(pal, referenceKMeans(b, g, r, k, 6)) << k;
        ASSERT_EQ(ColorSeparation::findAccentColors(b, g, r, pal, 6), referenceAccents(b, g, r, pal, 6)) << k;
    }
}

TEST(ColorSeparationReferenceTest, ProcessLayersIsThePaletteClassifierAndMaskSteps) {
    std::mt19937 rng(9);
    // The ranges deliberately pass the accepted limits, such as k = -1 or 8 accents, so that the
    // clamping is compared too.
    std::uniform_int_distribution<int> side(12, 60), byte(0, 255), kDist(-1, 9), acc(-1, 8), bleed(-2, 6),
        clean(-1, 3), coin(0, 2);
    for (int round = 0; round < 25; ++round) {
        const int w = side(rng), h = side(rng);
        // Rectangles of a few colours with light noise.
        std::vector<std::array<int, 3>> cols(static_cast<size_t>(2 + coin(rng) * 2));
        for (auto& c : cols) c = {byte(rng), byte(rng), byte(rng)};
        // Alpha stays 255 throughout, so premultiplied and straight colour are the same.
        std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4, 255);
        std::uniform_int_distribution<int> noise(-4, 4), cx(0, w - 1), cy(0, h - 1);
        std::vector<std::array<int, 4>> rects;
        for (size_t i = 1; i < cols.size() * 2; ++i) rects.push_back({cx(rng), cy(rng), cx(rng), cy(rng)});
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                size_t ci = 0;
                for (size_t q = 0; q < rects.size(); ++q) {
                    const auto& R = rects[q];
                    if (x >= std::min(R[0], R[2]) && x <= std::max(R[0], R[2]) && y >= std::min(R[1], R[3]) &&
                        y <= std::max(R[1], R[3])) {
                        // Later rectangles cover earlier ones. Rectangle 0 takes colour 1, and the
                        // index wraps back to the background colour 0.
                        ci = (q + 1) % cols.size();
                    }
                }
                uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
                // Colours are held red first but written blue first.
                for (int ch = 0; ch < 3; ++ch) p[2 - ch] = static_cast<uint8_t>(std::clamp(cols[ci][ch] + noise(rng), 0, 255));
            }
        }
        const ImageRef img = Image::make(w, h, PixelLayout::BGRAPremultipliedFirst, bytes);
        ASSERT_TRUE(img);
        ProcessLayersOptions o;
        o.k = kDist(rng);
        o.accentColors = acc(rng);
        o.bleedPx = bleed(rng);
        o.cleanVal = clean(rng);
        if (coin(rng) > 0) o.substrateRef = std::array<int, 3>{255, 255, 255};
        o.substrateToleranceDE = 10;

        // The same steps by hand.
        const auto s = ColorSeparation::samplePixels(bytes.data(), bytes.size(), w, h, w * 4, 4);
        auto pal = ColorSeparation::kMeansPalette(s.b, s.g, s.r, std::clamp(o.k, 1, 255), 6);
        // Zero or a negative count skips accents; 8 is cut to 6.
        if (o.accentColors >= 1) {
            const auto a = ColorSeparation::findAccentColors(s.b, s.g, s.r, pal, std::min(o.accentColors, 6));
            pal.insert(pal.end(), a.begin(), a.end());
        }
        std::vector<ColorSeparation::RGBCenter> centers;
        for (const auto& p : pal) centers.push_back({float(p[2]), float(p[1]), float(p[0])});
        // With sides of at most 60 the quotient rounds to 0, so these pictures use the minimum of
        // 2.
        const int hScale = std::max(2, static_cast<int>(std::round(std::min(w, h) / 400.0)));
        const auto cls = PixelClassifier::classifyPixels(bytes.data(), bytes.size(), w, h, w * 4, 4, centers,
                                                         o.substrateToleranceDE, o.substrateRef, hScale);
        std::vector<ColorSeparation::PaletteEntry> entries;
        // Entries are built from the classifier's own indices and centres, not from the palette
        // passed in.
        for (int i : cls.indices) entries.push_back(ColorSeparation::paletteEntry(i, cls.centers));
        ColorSeparation::sortLightestFirst(entries);
        const int b = std::clamp(o.bleedPx, 0, 40), c = std::clamp(o.cleanVal, 0, 40);

        const auto got = ColorSeparation::processLayers(img, o);
        // Sizes are asserted first because the loop indexes both lists by entry.
        ASSERT_EQ(got.centers.size(), entries.size()) << "round " << round;
        ASSERT_EQ(got.masks.size(), entries.size()) << "round " << round;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(got.centers[i], (std::array<uint8_t, 3>{entries[i].b, entries[i].g, entries[i].r}));
            MaskBytes m(static_cast<size_t>(w) * h, 0);
            // The entry's index is the classifier label, not its position after sorting, so i
            // cannot be used here.
            for (size_t p = 0; p < m.size(); ++p) m[p] = cls.labels[p] == entries[i].index ? 255 : 0;
            // The limit is the area of a square of side 2c+1: c = 2 gives 25. Cleaning precedes
            // bleeding, so it sees the mask before it is widened.
            if (c > 0) m = MaskCleanup::cleanMask(m, w, h, (2 * c + 1) * (2 * c + 1));
            // Layer 0, the lightest, gets no bleed.
            if (b > 0 && i > 0) m = MaskCleanup::bleedMask(m, w, h, b);
            ASSERT_EQ(got.masks[i], m) << "round " << round << " layer " << i;
        }
    }
}

}  // namespace
}  // namespace stencil
