#include <gtest/gtest.h>

#include <cmath>

#include "LayerFixtures.h"
#include "StencilCore/engine/SpraySimulation.h"

using namespace stencil;
using namespace stencil::testing;
namespace SA = stencil::StencilAnalysis;

namespace {

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

Rgb pixelAt(const ImageRef& image, int x, int y) {
    const uint8_t* p = image->row(y) + 4 * x;
    return {p[0], p[1], p[2]};
}

struct SprayParams {
    double softness = 1, grain = 0, spatter = 0, flow = 1;
    uint64_t seed = 7;
    bool bleach = false;
};

std::vector<ImageRef> spray(const std::vector<StencilLayer>& layers, int w, int h, const SprayParams& p,
                            std::array<float, 3> base = {10, 20, 30}) {
    return SA::renderSprayStages(layers, w, h, base, p.bleach, p.softness, p.grain, p.spatter, p.flow, p.seed);
}

}  // namespace

TEST(SpraySimulationTest, NoLayersGivesTheGroundAlone) {
    const auto stages = spray({}, 4, 3, {});
    ASSERT_EQ(stages.size(), 1u);
    const ImageRef& ground = stages[0];
    EXPECT_EQ(ground->width(), 4);
    EXPECT_EQ(ground->height(), 3);
    EXPECT_EQ(ground->bitmapInfo(), 5u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(pixelAt(ground, x, y), (Rgb{10, 20, 30}));
            EXPECT_EQ(ground->row(y)[4 * x + 3], 255);
        }
    EXPECT_TRUE(spray({}, 0, 3, {}).empty());
}

TEST(SpraySimulationTest, FullFlowOnFullCoverGivesThePaintExactly) {
    const int w = 12, h = 8;
    const StencilLayer layer = layerWith(rgb(200, 100, 50), MaskBytes(w * h, 255));
    auto stages = spray({layer}, w, h, {});
    ASSERT_EQ(stages.size(), 2u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) EXPECT_EQ(pixelAt(stages[1], x, y), (Rgb{200, 100, 50}));
    // Bleach mode paints the bleach colour whatever the layer colour.
    SprayParams bleach;
    bleach.bleach = true;
    stages = spray({layer}, w, h, bleach);
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(pixelAt(stages[1], 5, 5), (Rgb{228, 208, 172}));
}

TEST(SpraySimulationTest, SoftnessSetsTheReachOfTheSoftEdge) {
    // An opening in columns 0...4; three passes of radius r reach 3 r columns beyond it, but the
    // outermost column of radius 3 gets less than one byte of paint (1/343 of it).
    const int w = 30, h = 3;
    const StencilLayer layer = layerWith(rgb(255, 255, 255), maskWhere(w, h, rect(0, 0, 4, 2)));
    struct Case {
        double softness;
        int reach;  // last column with visible paint
    };
    for (const Case& c : std::vector<Case>{{0.4, 7}, {0, 7}, {2.4, 10}, {2.5, 12}, {-3, 7}}) {
        SprayParams p;
        p.softness = c.softness;
        const auto stages = spray({layer}, w, h, p, {0, 0, 0});
        ASSERT_EQ(stages.size(), 2u);
        EXPECT_NE(pixelAt(stages[1], c.reach, 1), (Rgb{0, 0, 0})) << c.softness;
        EXPECT_EQ(pixelAt(stages[1], c.reach + 1, 1), (Rgb{0, 0, 0})) << c.softness;
    }
}

TEST(SpraySimulationTest, TinyCoverageLeavesTheCanvasUntouched) {
    // Flow so small that even full cover gives alpha 0.00198 <= 0.002 (painting would lift 0.9 to 1.4).
    const int w = 6, h = 6;
    const StencilLayer layer = layerWith(rgb(255, 255, 255), MaskBytes(w * h, 255));
    SprayParams p;
    p.flow = 0.0018;
    const auto stages = spray({layer}, w, h, p, {0.9f, 0.9f, 0.9f});
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[1]->data(), stages[0]->data());
}

TEST(SpraySimulationTest, SameSeedSameImagesOtherSeedOnlyChangesNoise) {
    const int w = 24, h = 16;
    const StencilLayer layer = layerWith(rgb(200, 30, 30), maskWhere(w, h, rect(6, 4, 15, 11)));
    SprayParams noisy;
    noisy.grain = 0.6;
    noisy.spatter = 0.9;
    noisy.flow = 0.8;
    noisy.softness = 2;
    const auto a = spray({layer, layer}, w, h, noisy);
    const auto b = spray({layer, layer}, w, h, noisy);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i]->data(), b[i]->data());
    noisy.seed = 8;
    EXPECT_NE(spray({layer, layer}, w, h, noisy)[2]->data(), a[2]->data());

    SprayParams smooth;
    smooth.flow = 0.7;
    smooth.softness = 2;
    const auto s1 = spray({layer}, w, h, smooth);
    smooth.seed = 12345;
    const auto s2 = spray({layer}, w, h, smooth);
    EXPECT_EQ(s1[1]->data(), s2[1]->data()) << "without grain and spatter the seed does not matter";
}

TEST(SpraySimulationTest, NoiseHashAndKeys) {
    // Projects store their spray seed, and the seed must give the same picture in every version of the
    // program: the hash is part of the file format and may never change. Key 1 by hand: k ^ (k >> 31) = 1,
    // z = 1 x 0xd6e8feb86659fd93; the low 24 bits of z are 0x59fd93, those of z >> 29 (0x6b747f5c3) are
    // 0x47f5c3; their xor is 0x1e0850 = 1968208. Key 0 stays 0.
    EXPECT_EQ(SA::sprayNoise(0), 0.0f);
    EXPECT_EQ(SA::sprayNoise(1), float(0x59fd93 ^ 0x47f5c3) / 16777215.0f);
    EXPECT_EQ(0x59fd93 ^ 0x47f5c3, 1968208);
    // A key with high bits: k ^ (k >> 31) = 0x12345678bed47201; z = 0x723ce7ed91017393; the low 24 bits of
    // z and of z >> 29 (0x391e73f6c) are 0x017393 and 0xe73f6c.
    EXPECT_EQ(SA::sprayNoise(0x123456789abcdef0ULL), float(0x017393 ^ 0xe73f6c) / 16777215.0f);

    // A misfit layer is skipped but keeps its position for the noise of the layers after it.
    const int w = 5, h = 4;
    const StencilLayer good = layerWith(rgb(255, 255, 255), MaskBytes(w * h, 255));
    const StencilLayer misfit = layerWith(rgb(255, 0, 0), MaskBytes(3, 255));
    SprayParams p;
    p.grain = 0.5;
    p.flow = 0.5;
    p.seed = 99;
    const auto stages = spray({good, misfit, good}, w, h, p, {0, 0, 0});
    ASSERT_EQ(stages.size(), 3u);
    // Expected third stage: the first stage's canvas, then layer index 2's grain on full cover.
    auto expectedChannel = [&](std::size_t layerIndex, std::size_t pixel, float start) {
        const uint64_t key = 99ULL * 0xbf58476d1ce4e5b9ULL + (layerIndex + 1) * 0x5718c1e6aae94465ULL +
                             pixel * 0x9e3779b97f4a7c15ULL;
        const float a = 1.0f * (1 - SA::sprayNoise(key) * (0.5f * 0.55f));
        const float alpha = std::min(a * 0.5f * 1.1f, 1.0f);
        return start + (255 - start) * alpha;
    };
    for (std::size_t p = 0; p < static_cast<std::size_t>(w * h); ++p) {
        const float first = expectedChannel(0, p, 0);
        const float third = expectedChannel(2, p, first);
        const int x = static_cast<int>(p % w), y = static_cast<int>(p / w);
        EXPECT_EQ(pixelAt(stages[1], x, y).r, static_cast<int>(first)) << p;
        EXPECT_EQ(pixelAt(stages[2], x, y).r, static_cast<int>(third)) << p;
    }
}

TEST(SpraySimulationTest, SpatterOnlyLandsOutsideTheOpenings) {
    const int w = 40, h = 40;
    const StencilLayer layer = layerWith(rgb(255, 255, 255), maskWhere(w, h, rect(15, 15, 24, 24)));
    SprayParams p;
    p.spatter = 1;
    p.softness = 1;
    p.flow = 1;
    p.seed = 3;
    const auto specks = spray({layer}, w, h, p, {0, 0, 0});
    p.spatter = 0;
    const auto clean = spray({layer}, w, h, p, {0, 0, 0});
    ASSERT_EQ(specks.size(), 2u);
    int changed = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (pixelAt(specks[1], x, y) == pixelAt(clean[1], x, y)) continue;
            ++changed;
            EXPECT_FALSE(x >= 15 && x <= 24 && y >= 15 && y <= 24) << "speck inside the opening";
            // A speck has at least half strength: 0.5 x 1.1 of white.
            EXPECT_GE(pixelAt(specks[1], x, y).r, 140);
        }
    }
    EXPECT_GT(changed, 0);
}

TEST(SpraySimulationTest, CancelledRunKeepsTheStagesMadeSoFar) {
    const int w = 4, h = 4;
    const StencilLayer layer = layerWith(rgb(255, 255, 255), MaskBytes(w * h, 255));
    CancellationSource source;
    source.cancel();
    const auto stages = SA::renderSprayStages({layer, layer}, w, h, {0, 0, 0}, false, 1, 0, 0, 1, 1, source.token());
    EXPECT_EQ(stages.size(), 1u);
}

TEST(SpraySimulationTest, SprayImageClampsAndTruncates) {
    const std::vector<float> canvas = {300, -5, 254.9f, 0.99f, 128.5f, NAN};
    const ImageRef image = SA::sprayImage(canvas, 2, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->data(), (std::vector<uint8_t>{255, 0, 254, 255, 0, 128, 0, 255}));
    EXPECT_FALSE(SA::sprayImage(canvas, 3, 1)) << "canvas too short";
    EXPECT_FALSE(SA::sprayImage(canvas, 0, 1));
}

TEST(SpraySimulationTest, LumaGridReadsThePictureInRowOrder) {
    // Top row white, bottom row black.
    const std::vector<float> canvas = {255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0};
    const ImageRef image = SA::sprayImage(canvas, 2, 2);
    const auto grid = SA::lumaGrid(image, 2, 2);
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_EQ(grid, (std::vector<float>{255, 255, 0, 0}));
    EXPECT_TRUE(SA::lumaGrid(nullptr, 2, 2).empty());
    EXPECT_TRUE(SA::lumaGrid(image, 0, 2).empty());
}

TEST(SpraySimulationTest, SprayMetrics) {
    const int w = 20, h = 20;
    EXPECT_EQ(SA::sprayMetrics(std::vector<float>(w * h, 90), w, h), SprayMetrics{});
    EXPECT_EQ(SA::sprayMetrics(std::vector<float>(10, 90), w, h), SprayMetrics{}) << "size mismatch";
    EXPECT_EQ(SA::sprayMetrics({}, 0, 0), SprayMetrics{});

    // One bright speck on a flat ground: a speck and some flat-area grain.
    std::vector<float> speck(w * h, 50);
    speck[10 * w + 10] = 250;
    const SprayMetrics m = SA::sprayMetrics(speck, w, h);
    EXPECT_GT(m.grad, 0);
    EXPECT_GT(m.noise, 0);
    EXPECT_DOUBLE_EQ(m.speckle, 1.0 / (12 * 12));

    // A hard vertical edge.
    std::vector<float> hard(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) hard[y * w + x] = x < 10 ? 0.0f : 200.0f;
    // A step of 200: the central differences of each row telescope to twice the rise, spread over
    // (w - 2) x (h - 2) pixels of which (h - 2) rows count.
    EXPECT_NEAR(SA::sprayMetrics(hard, w, h).grad, 2 * 200.0 / 18, 1e-3);
}
