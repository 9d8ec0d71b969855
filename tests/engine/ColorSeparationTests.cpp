#include "StencilCore/engine/ColorSeparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "StencilCore/engine/StencilComputation.h"

namespace stencil {
namespace {

using ColorSeparation::PaletteColor;
using ColorSeparation::PaletteEntry;

// Sample lists from a list of (b, g, r) colours with repeat counts.
struct SampleBuilder {
    std::vector<float> b, g, r;
    SampleBuilder& add(float blue, float green, float red, int times = 1) {
        for (int i = 0; i < times; ++i) {
            b.push_back(blue);
            g.push_back(green);
            r.push_back(red);
        }
        return *this;
    }
};

std::vector<uint8_t> bgraPixels(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < v.size(); i += 4) {
        v[i] = b;
        v[i + 1] = g;
        v[i + 2] = r;
        v[i + 3] = 255;
    }
    return v;
}

// ---- CIELAB ----

TEST(ColorSeparationLabTest, KnownColours) {
    // Published CIELAB values of sRGB colours (D65); they use a longer matrix, hence 0.05.
    struct Case {
        int r, g, b;
        double L, a, bb;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {255, 255, 255, 100.0, 0.005, -0.010},
        {255, 0, 0, 53.24, 80.09, 67.20},
        {0, 255, 0, 87.73, -86.18, 83.18},
        {0, 0, 255, 32.30, 79.19, -107.86},
        {128, 128, 128, 53.59, 0.003, -0.006},
    };
    for (const Case& c : cases) {
        const Lab lab = ColorSeparation::labFromSRGB(c.r, c.g, c.b);
        EXPECT_NEAR(lab.L, c.L, 0.05) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(lab.a, c.a, 0.05) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(lab.b, c.bb, 0.05) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(ColorSeparationLabTest, SinglePrecisionFormsAgree) {
    for (int v = 0; v < 256; v += 5) {
        const float r = static_cast<float>(v), g = static_cast<float>(255 - v), b = static_cast<float>((v * 7) % 256);
        const LabF viaSRGB = ColorSeparation::labFromSRGBFloat(r, g, b);
        const LabF viaLinear = ColorSeparation::labFromLinearRGB(ColorSeparation::linearizeChannelF(r),
                                                                 ColorSeparation::linearizeChannelF(g),
                                                                 ColorSeparation::linearizeChannelF(b));
        // Same single-precision path: bit-identical.
        EXPECT_EQ(viaSRGB.L, viaLinear.L);
        EXPECT_EQ(viaSRGB.a, viaLinear.a);
        EXPECT_EQ(viaSRGB.b, viaLinear.b);
        const Lab d = ColorSeparation::labFromSRGB(v, 255 - v, (v * 7) % 256);
        EXPECT_NEAR(viaSRGB.L, d.L, 1e-3);
        EXPECT_NEAR(viaSRGB.a, d.a, 1e-3);
        EXPECT_NEAR(viaSRGB.b, d.b, 1e-3);
    }
}

// ---- normalisation and sampling ----

TEST(ColorSeparationNormalizeTest, EngineLayoutIsUsedAsItIs) {
    auto bytes = bgraPixels(3, 2, 10, 20, 30);
    bytes[3] = 0;  // a transparent pixel stays as it is
    const ImageRef img = Image::make(3, 2, PixelLayout::BGRAPremultipliedFirst, bytes);
    ASSERT_TRUE(img);
    EXPECT_EQ(ColorSeparation::normalizedBGRA(img), img);
}

TEST(ColorSeparationNormalizeTest, OtherLayoutsAreFlattenedOverWhite) {
    // RGBA straight: one opaque red pixel, one fully transparent pixel.
    const std::vector<uint8_t> rgba{255, 0, 0, 255, 0, 0, 0, 0};
    const ImageRef img = Image::make(2, 1, PixelLayout::RGBAStraightLast, rgba);
    ASSERT_TRUE(img);
    const ImageRef out = ColorSeparation::normalizedBGRA(img);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->layout(), PixelLayout::BGRAPremultipliedFirst);
    const auto& d = out->data();
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 8), (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 255, 255}));

    // Grey pictures become grey BGRA, rows in the same order.
    const ImageRef grey = Image::make(1, 2, PixelLayout::Gray, std::vector<uint8_t>{40, 200});
    const ImageRef g2 = ColorSeparation::normalizedBGRA(grey);
    ASSERT_TRUE(g2);
    EXPECT_EQ(g2->data()[0], 40);
    EXPECT_EQ(g2->data()[2], 40);
    EXPECT_EQ(g2->row(1)[1], 200);

    EXPECT_EQ(ColorSeparation::normalizedBGRA(nullptr), nullptr);
}

TEST(ColorSeparationSampleTest, EveryFourthPixelOfEveryFourthRow) {
    // 5 x 5 picture whose blue byte is the pixel's position.
    std::vector<uint8_t> bytes(5 * 5 * 4);
    for (int i = 0; i < 25; ++i) {
        bytes[i * 4] = static_cast<uint8_t>(i);
        bytes[i * 4 + 1] = static_cast<uint8_t>(100 + i);
        bytes[i * 4 + 2] = static_cast<uint8_t>(200 + i);
    }
    const auto s = ColorSeparation::samplePixels(bytes.data(), bytes.size(), 5, 5, 20, 4);
    EXPECT_EQ(s.b, (std::vector<float>{0, 4, 20, 24}));
    EXPECT_EQ(s.g, (std::vector<float>{100, 104, 120, 124}));
    EXPECT_EQ(s.r, (std::vector<float>{200, 204, 220, 224}));

    // Padded rows follow the stride; a short buffer gives nothing.
    std::vector<uint8_t> padded(2 * 40, 0);
    padded[32] = 9;  // pixel (8, 0)
    const auto p = ColorSeparation::samplePixels(padded.data(), padded.size(), 9, 2, 40, 4);
    EXPECT_EQ(p.b, (std::vector<float>{0, 0, 9}));
    EXPECT_TRUE(ColorSeparation::samplePixels(padded.data(), 60, 9, 2, 40, 4).b.empty());
}

// ---- k-means palette ----

TEST(ColorSeparationKMeansTest, NoSamplesOrNoColoursGiveMidGrey) {
    const PaletteColor grey{128, 128, 128};
    EXPECT_EQ(ColorSeparation::kMeansPalette({}, {}, {}, 4, 6), std::vector<PaletteColor>{grey});
    SampleBuilder s;
    s.add(1, 2, 3);
    EXPECT_EQ(ColorSeparation::kMeansPalette(s.b, s.g, s.r, 0, 6), std::vector<PaletteColor>{grey});
    // One sample: one colour, whatever k is.
    EXPECT_EQ(ColorSeparation::kMeansPalette(s.b, s.g, s.r, 9, 6), std::vector<PaletteColor>{PaletteColor({1, 2, 3})});
}

TEST(ColorSeparationKMeansTest, SeedingAssignmentAndTruncatedMeans) {
    struct Sample {
        float b, g, r;
        int times;
    };
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        int k, iterations;
        std::vector<PaletteColor> expected;  // (b, g, r)
    };
    const Case cases[] = {
        // Seeding finds two seeds and stops; the further centres copy the second seed, whose samples all
        // go to the lowest of the equal centres.
        {"two flat colours, five centres", {{200, 30, 30, 10}, {10, 220, 40, 25}}, 5, 6,
         {{10, 220, 40}, {200, 30, 30}, {200, 30, 30}, {200, 30, 30}, {200, 30, 30}}},
        // Same top three bits: one seed at the mean 14 exactly; every centre starts there and all samples
        // go to centre 0.
        {"colours of one bin", {{10, 10, 10, 3}, {20, 20, 20, 2}}, 3, 6, {{14, 14, 14}, {14, 14, 14}, {14, 14, 14}}},
        // Means 10.33, 200.67, 0.33 are truncated, not rounded.
        {"truncated centres", {{10, 200, 0, 1}, {10, 201, 0, 1}, {11, 201, 1, 1}}, 1, 6, {{10, 200, 0}}},
        // Bins: black x100, white x10 (score 3 * 255^2 * 10), grey 100 x50 (score 3 * 100^2 * 50). White
        // wins the second seed although grey is more frequent; grey then joins black.
        {"second seed weighs distance by count", {{0, 0, 0, 100}, {255, 255, 255, 10}, {100, 100, 100, 50}}, 2, 6,
         {{33, 33, 33}, {255, 255, 255}}},
        // Two bins of equal count: the lower bin number (blue is the lowest bits) is the first seed;
        // blue-only is bin 7, red-only bin 448.
        {"equal counts seed the lower bin", {{0, 0, 250, 5}, {250, 0, 0, 5}}, 2, 0, {{250, 0, 0}, {0, 0, 250}}},
    };
    for (const Case& c : cases) {
        SampleBuilder s;
        for (const Sample& x : c.samples) s.add(x.b, x.g, x.r, x.times);
        EXPECT_EQ(ColorSeparation::kMeansPalette(s.b, s.g, s.r, c.k, c.iterations), c.expected) << c.name;
    }
}

// ---- accent colours ----

TEST(ColorSeparationAccentTest, ClusterSizeThresholds) {
    // Grey samples plus a red cluster; the accent needs max(8, 15 n / 10000) samples.
    struct Case {
        int n, cluster;
        bool found;
    };
    const Case cases[] = {{5333, 8, true}, {5333, 7, false}, {5334, 8, true}, {100000, 150, true}, {100000, 149, false}};
    const std::vector<PaletteColor> palette{PaletteColor{128, 128, 128}};
    for (const Case& c : cases) {
        SampleBuilder s;
        s.add(128, 128, 128, c.n - c.cluster).add(0, 0, 255, c.cluster);
        const auto acc = ColorSeparation::findAccentColors(s.b, s.g, s.r, palette, 3);
        if (c.found) {
            EXPECT_EQ(acc, (std::vector<PaletteColor>{PaletteColor{0, 0, 255}})) << c.n << "/" << c.cluster;
        } else {
            EXPECT_TRUE(acc.empty()) << c.n << "/" << c.cluster;
        }
    }
}

TEST(ColorSeparationAccentTest, FarthestClusterFirstAndLaterOnesFarFromEarlier) {
    const std::vector<PaletteColor> palette{PaletteColor{128, 128, 128}};
    SampleBuilder s;
    s.add(128, 128, 128, 500)
        .add(0, 0, 255, 10)    // red: about ΔE 105 from grey
        .add(0, 0, 245, 10)    // near red (within ΔE 14 of it): no accent of its own
        .add(255, 0, 0, 10);   // blue: about ΔE 135 from grey, so found first
    EXPECT_EQ(ColorSeparation::findAccentColors(s.b, s.g, s.r, palette, 1),
              (std::vector<PaletteColor>{PaletteColor{255, 0, 0}}));
    EXPECT_EQ(ColorSeparation::findAccentColors(s.b, s.g, s.r, palette, 6),
              (std::vector<PaletteColor>{PaletteColor{255, 0, 0}, PaletteColor{0, 0, 250}}));
    EXPECT_TRUE(ColorSeparation::findAccentColors(s.b, s.g, s.r, palette, 0).empty());
    // An absurd count finds what there is.
    EXPECT_EQ(ColorSeparation::findAccentColors(s.b, s.g, s.r, palette, std::numeric_limits<int>::max()),
              (std::vector<PaletteColor>{PaletteColor{255, 0, 0}, PaletteColor{0, 0, 250}}));
    EXPECT_TRUE(ColorSeparation::findAccentColors({}, {}, {}, palette, 3).empty());
}

TEST(ColorSeparationAccentTest, ClusterWithinTwentyEightOfAnAccentIsNoSecondAccent) {
    // Dark red lies ΔE ~21 from red: outside red's ΔE-14 cluster, but too close to red to be a
    // candidate once red is an accent.
    const std::vector<PaletteColor> palette{PaletteColor{128, 128, 128}};
    SampleBuilder s;
    s.add(128, 128, 128, 500).add(0, 0, 255, 10).add(0, 0, 200, 10);
    EXPECT_EQ(ColorSeparation::findAccentColors(s.b, s.g, s.r, palette, 6),
              (std::vector<PaletteColor>{PaletteColor{0, 0, 255}}));
}

TEST(ColorSeparationAccentTest, AccentMeanRoundsHalfAwayFromZero) {
    const std::vector<PaletteColor> palette{PaletteColor{128, 128, 128}};
    SampleBuilder s;
    s.add(128, 128, 128, 100).add(0, 10, 200, 4).add(1, 11, 201, 4);  // means 0.5, 10.5, 200.5
    EXPECT_EQ(ColorSeparation::findAccentColors(s.b, s.g, s.r, palette, 1),
              (std::vector<PaletteColor>{PaletteColor{1, 11, 201}}));
}

// ---- palette entries and order ----

TEST(ColorSeparationPaletteEntryTest, RoundsClampsAndComputesLuma) {
    const std::vector<ColorSeparation::RGBCenter> centers{{10.5f, 254.5f, -0.5f}, {300.f, 0.49f, 99.5f}};
    const PaletteEntry e0 = ColorSeparation::paletteEntry(0, centers);
    EXPECT_EQ(e0.index, 0);
    EXPECT_EQ(e0.r, 11);
    EXPECT_EQ(e0.g, 255);
    EXPECT_EQ(e0.b, 0);
    EXPECT_FLOAT_EQ(e0.luma, 0.299f * 11 + 0.587f * 255);
    const PaletteEntry e1 = ColorSeparation::paletteEntry(1, centers);
    EXPECT_EQ(e1.r, 255);
    EXPECT_EQ(e1.g, 0);
    EXPECT_EQ(e1.b, 100);
    const PaletteEntry bad = ColorSeparation::paletteEntry(5, centers);
    EXPECT_EQ(bad.index, 5);
    EXPECT_EQ(bad.luma, 0.0f);
}

TEST(ColorSeparationPaletteEntryTest, LightestFirstIsStable) {
    std::vector<PaletteEntry> entries{{0, 0, 0, 0, 10.f}, {1, 0, 0, 0, 50.f}, {2, 0, 0, 0, 10.f}, {3, 0, 0, 0, 50.f},
                                      {4, 0, 0, 0, 200.f}};
    ColorSeparation::sortLightestFirst(entries);
    std::vector<int> order;
    for (const auto& e : entries) order.push_back(e.index);
    EXPECT_EQ(order, (std::vector<int>{4, 1, 3, 0, 2}));
}

// ---- painting-ground colours ----

TEST(StencilComputationTest, LayersNearColor) {
    using Centers = std::vector<std::vector<uint8_t>>;
    struct Case {
        const char* name;
        Centers centers;  // b, g, r
        std::array<int, 3> ref;  // r, g, b
        double tolerance;
        std::set<int> expected;
    };
    const Case cases[] = {
        // Tolerance 0: only the nearest in RGB, and only within 70.
        {"nearest within 70", {{0, 0, 0}, {220, 220, 220}, {0, 0, 255}}, {255, 255, 255}, 0, {1}},
        {"71 is too far", {{0, 0, 71}, {0, 0, 200}}, {0, 0, 0}, 0, {}},
        {"nearest farther than 70", {{0, 0, 0}, {0, 80, 0}}, {0, 0, 150}, 0, {}},
        {"distance 70 counts", {{0, 0, 0}, {0, 0, 255}}, {70, 0, 0}, 0, {0}},
        // First of equal distances wins.
        {"tie", {{0, 0, 10}, {10, 0, 0}, {255, 255, 255}}, {0, 0, 0}, 0, {0}},
        // With a tolerance every colour within ΔE matches, plus the nearest.
        {"tolerance", {{250, 250, 250}, {255, 255, 255}, {0, 0, 0}, {60, 60, 60}}, {255, 255, 255}, 10, {0, 1}},
        // When all would match only the nearest is kept.
        {"all match", {{250, 250, 250}, {255, 255, 255}}, {255, 255, 255}, 10, {1}},
        // A run's default tolerance is 10: grey 228 (ΔE 9.4 from white) is supplied by a white ground,
        // grey 223 (ΔE 11.2) is not.
        {"run default", {{255, 255, 255}, {228, 228, 228}, {223, 223, 223}, {0, 0, 0}}, {255, 255, 255},
         StencilComputation::SeparationSettings{}.substrateToleranceDE, {0, 1}},
        {"single entry", {{255, 255, 255}}, {255, 255, 255}, 10, {0}},
        // Short entries are skipped and never returned.
        {"short entries", {{255, 255}, {}, {250, 250, 250}, {0, 0, 0}}, {255, 255, 255}, 10, {2}},
        {"empty", {}, {255, 255, 255}, 10, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StencilComputation::layersNearColor(c.centers, c.ref[0], c.ref[1], c.ref[2], c.tolerance), c.expected)
            << c.name;
    }
}

}  // namespace
}  // namespace stencil
