#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "RunnerTestPictures.h"
#include "StencilCore/engine/ColorStatistics.h"

using namespace stencil;
using namespace stencil::testpics;

namespace {

// A 100 × 100 picture whose first `counts[i]` pixels (in row order) have colour `colors[i]`, the rest the
// last colour.
ImageRef stripes(const std::vector<RGB>& colors, const std::vector<int>& counts, int w = 100, int h = 100) {
    return picture(w, h, [&](int x, int y) {
        int i = y * w + x;
        for (size_t c = 0; c < counts.size(); ++c) {
            if (i < counts[c]) return colors[c];
            i -= counts[c];
        }
        return colors.back();
    });
}

}  // namespace

TEST(DominantColorCount, FlatColourCases) {
    const RGB red{200, 0, 0}, blue{0, 0, 200}, white{255, 255, 255}, mid{100, 0, 100};
    struct Case {
        const char* name;
        ImageRef pic;
        std::optional<int> expected;
    };
    std::vector<RGB> many;
    std::vector<int> manyCounts;
    for (int i = 0; i < 17; ++i) {
        many.push_back(RGB{uint8_t(i * 15), uint8_t(255 - i * 15), uint8_t((i * 70) % 256)});
        manyCounts.push_back(i < 16 ? 580 : 0);
    }
    // One colour at 80 %, the rest in 200 colours of 50 pixels each (0.5 %... below minShare 0.005 when 49).
    auto speckled = picture(100, 100, [](int x, int y) {
        const int i = y * 100 + x;
        if (i < 8000) return RGB{10, 20, 30};
        const int k = (i - 8000) / 40;  // 50 colours of 40 pixels (0.4 %)
        return RGB{uint8_t(250 - k), uint8_t(k * 3), 128};
    });
    const std::vector<Case> cases = {
        {"one exact colour", uniform(20, 10, red), 1},
        {"two colours with a blended edge", stripes({red, mid, blue}, {4950, 100, 4950}), 2},
        {"mix of 1 % skipped", stripes({red, blue, mid}, {4950, 4950, 100}), 2},
        {"mix of 3 % accepted", stripes({red, blue, mid}, {4850, 4850, 300}), 3},
        {"two close colours of 3 % and more", stripes({RGB{100, 100, 100}, RGB{105, 100, 100}}, {5000, 5000}), 2},
        {"single colour beside small others", speckled, std::nullopt},
        {"seventeen flat colours", stripes(many, manyCounts), std::nullopt},
        {"stray colour below the least share", stripes({white, red, RGB{0, 255, 0}}, {6000, 3960, 40}), std::nullopt},
        {"stray colour of 1 % accepted", stripes({white, red, RGB{0, 255, 0}}, {6000, 3900, 100}), 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StencilAnalysis::dominantColorCount(c.pic), c.expected) << c.name;
    }
}

TEST(DominantColorCount, LowCoverageAndTooManyColoursGiveNothing) {
    // Three flat colours covering 70 %, the other 30 % mixes of the first two (each mix colour < 0.5 %).
    const RGB a{0, 0, 0}, b{250, 250, 250};
    auto low = picture(100, 100, [&](int x, int y) {
        const int i = y * 100 + x;
        if (i < 3500) return a;
        if (i < 7000) return b;
        const int k = (i - 7000) / 40;  // 75 grey levels on the segment from a to b
        const uint8_t v = uint8_t(3 + k * 3);
        return RGB{v, v, v};
    });
    EXPECT_EQ(StencilAnalysis::dominantColorCount(low), std::nullopt);
    // More than 20,000 distinct colours.
    auto noisy = picture(200, 200, [](int x, int y) { return RGB{uint8_t(x), uint8_t(y), uint8_t((x * 7 + y) % 256)}; });
    EXPECT_EQ(StencilAnalysis::dominantColorCount(noisy), std::nullopt);
    EXPECT_EQ(StencilAnalysis::dominantColorCount(nullptr), std::nullopt);
}

TEST(DominantColorCount, EqualCountsExamineSmallerPackedValueFirst) {
    // c (packed 200) and d (packed 0x7D0064) have equal counts below the strong share. d lies halfway
    // between a and c. Examined first, c is accepted and d is then a mix of a and c: 3 colours. Were d
    // examined first, it would be accepted and c (far from every segment) too: 4.
    const RGB a{250, 0, 0}, b{0, 250, 0}, c{0, 0, 200}, d{125, 0, 100};
    auto pic = stripes({a, b, d, c}, {4800, 4800, 200, 200});
    EXPECT_EQ(StencilAnalysis::dominantColorCount(pic), 3);
    // The cap: accepting a fourth colour when at most 3 are allowed gives nothing.
    EXPECT_EQ(StencilAnalysis::dominantColorCount(pic, 2, 0.005, 0.03, 0.25, 14), std::nullopt);
}

TEST(ContainsColor, ThresholdAndTransparency) {
    const RGB white{255, 255, 255}, red{255, 0, 0};
    // 100 × 100: exactly 100 red pixels = 1 %.
    auto exact = stripes({red, white}, {100, 9900});
    EXPECT_TRUE(StencilAnalysis::containsColor(exact, 255, 0, 0, 0));
    auto less = stripes({red, white}, {99, 9901});
    EXPECT_FALSE(StencilAnalysis::containsColor(less, 255, 0, 0, 0));
    // Within the tolerance per channel.
    EXPECT_TRUE(StencilAnalysis::containsColor(exact, 230, 24, 24, 25));
    EXPECT_FALSE(StencilAnalysis::containsColor(exact, 230, 0, 0, 24));
    // Fully transparent picture reads as white.
    auto transparent = Image::make(10, 10, PixelLayout::RGBAPremultipliedLast, std::vector<uint8_t>(400, 0));
    EXPECT_TRUE(StencilAnalysis::containsColor(transparent, 255, 255, 255, 0));
    EXPECT_FALSE(StencilAnalysis::containsColor(nullptr, 255, 255, 255, 0));
}

TEST(LayerQuantizationErrors, DegenerateAndTwoColourPictures) {
    auto transparent = Image::make(10, 10, PixelLayout::RGBAPremultipliedLast, std::vector<uint8_t>(400, 0));
    EXPECT_EQ(StencilAnalysis::layerQuantizationErrors(transparent), std::vector<double>(15, 0.0));
    auto tiny = uniform(4, 4, RGB{1, 2, 3});  // 16 samples
    EXPECT_EQ(StencilAnalysis::layerQuantizationErrors(tiny), std::vector<double>(15, 0.0));
    auto two = picture(64, 32, [](int x, int) { return x < 20 ? RGB{0, 0, 0} : RGB{255, 128, 0}; });
    EXPECT_EQ(StencilAnalysis::layerQuantizationErrors(two), std::vector<double>(15, 0.0));
    EXPECT_TRUE(StencilAnalysis::layerQuantizationErrors(nullptr).empty());
}

TEST(LayerQuantizationErrors, ErrorsFallAsKGrows) {
    // A smooth gradient: more clusters fit it better; k = 2 gives a quarter of the range on average.
    auto grad = picture(256, 8, [](int x, int) { return RGB{uint8_t(x), 0, 0}; });
    auto e = StencilAnalysis::layerQuantizationErrors(grad);
    ASSERT_EQ(e.size(), 15u);
    EXPECT_GT(e[0], e[14]);
    for (size_t i = 1; i < e.size(); ++i) EXPECT_LE(e[i], e[i - 1] + 1e-9) << i;
    // The reduced copy has 128 columns over 0 … 255 red; two clusters split it in halves: mean distance
    // ≈ a quarter of the half-range (≈ 32).
    EXPECT_NEAR(e[0], 32.0, 2.0);
}

TEST(DominantColorCount, TranslucentPixelsReadOverWhiteWhereverTheyAre) {
    // Three flat colours; a fully transparent pixel reads as white, a half-transparent red one as a
    // blend (a pixel too few to count). Wherever it sits, the count matches the opaque picture's.
    const int w = 100, h = 100;
    const RGB red{200, 0, 0}, blue{0, 0, 200}, white{255, 255, 255};
    auto colourAt = [&](int x, int y) { return y < 30 ? red : (x < 40 ? blue : white); };
    const ImageRef opaque = picture(w, h, colourAt);
    EXPECT_EQ(StencilAnalysis::dominantColorCount(opaque), 3);
    for (const int at : {0, 4321, w * h - 1}) {
        for (const uint8_t alpha : {uint8_t(0), uint8_t(128)}) {
            std::vector<uint8_t> bytes(size_t(w) * h * 4);
            for (int i = 0; i < w * h; ++i) {
                const RGB c = colourAt(i % w, i / w);
                bytes[size_t(i) * 4 + 0] = c[0];
                bytes[size_t(i) * 4 + 1] = c[1];
                bytes[size_t(i) * 4 + 2] = c[2];
                bytes[size_t(i) * 4 + 3] = 255;
            }
            uint8_t* p = &bytes[size_t(at) * 4];
            p[0] = alpha == 0 ? 0 : 100;  // premultiplied: red at half strength, or nothing
            p[1] = p[2] = 0;
            p[3] = alpha;
            const ImageRef pic = Image::make(w, h, PixelLayout::RGBAPremultipliedLast, std::move(bytes));
            ASSERT_TRUE(pic);
            EXPECT_EQ(StencilAnalysis::dominantColorCount(pic), 3) << "pixel " << at << " alpha " << int(alpha);
        }
    }
}

TEST(LayerQuantizationErrors, FarthestPointSeedsFromTheMiddleSample) {
    // 20 × 1 samples of red 0 (10), 100 (5) and 200 (5). The first seed is sample 10 (red 100); the
    // farthest from it is sample 0 (red 0; the 200s are as far, the first wins). From {100, 0} the 200s
    // join the 100s, whose centre moves to 150: error(2) = (5 × 50 + 5 × 50) ÷ 20 = 25. The third seed
    // is a 200 and every sample then sits on a centre: 0 from k = 3 on. (Starting from sample 0 instead
    // would give 33.3 for k = 2.)
    auto pic = picture(20, 1, [](int x, int) { return RGB{uint8_t(x < 10 ? 0 : x < 15 ? 100 : 200), 0, 0}; });
    std::vector<double> expected(15, 0.0);
    expected[0] = 25.0;
    EXPECT_EQ(StencilAnalysis::layerQuantizationErrors(pic), expected);
}

TEST(ContainsColor, ExtremeColourArgumentsAnswerWithoutOverflow) {
    const auto white = uniform(8, 8, RGB{255, 255, 255});
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    EXPECT_FALSE(StencilAnalysis::containsColor(white, kMin, 255, 255, kMax));
    EXPECT_FALSE(StencilAnalysis::containsColor(white, 255, kMin, 255, kMax));
    EXPECT_FALSE(StencilAnalysis::containsColor(white, 255, 255, kMin, 0));
    EXPECT_TRUE(StencilAnalysis::containsColor(white, 255 - kMax, 255, 255, kMax));  // a distance of exactly kMax
    EXPECT_FALSE(StencilAnalysis::containsColor(white, 255, 255, 255, kMin));
}

TEST(DominantColorCount, AtMostTwentyThousandDistinctColours) {
    // Black and white cover 80 % of 400 × 250 pixels; every other pixel is a distinct near-grey within
    // 7 of the black–white segment, so each is a mix. With 20,000 distinct colours in all the count is 2;
    // one distinct colour more gives nothing.
    auto make = [](int distinct) {
        std::vector<RGB> greys;
        std::set<uint32_t> seen;
        for (int v = 10; v <= 245 && int(greys.size()) < distinct - 2; ++v)
            for (int d = 0; d < 729 && int(greys.size()) < distinct - 2; ++d) {
                const RGB c{uint8_t(v + d % 9 - 4), uint8_t(v + d / 9 % 9 - 4), uint8_t(v + d / 81 - 4)};
                if (seen.insert(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]).second) greys.push_back(c);
            }
        return picture(400, 250, [greys](int x, int y) {
            const int i = y * 400 + x;
            if (i < int(greys.size())) return greys[size_t(i)];
            return i % 2 ? RGB{0, 0, 0} : RGB{255, 255, 255};
        });
    };
    EXPECT_EQ(StencilAnalysis::dominantColorCount(make(20'000)), 2);
    EXPECT_EQ(StencilAnalysis::dominantColorCount(make(20'001)), std::nullopt);
}
