/*
 * Checks the values derived from analysis records: a layer's hex text and CMYK shares, the sum
 * over layers, the tiling of a length over a bed, and the layer counts suggested from an error
 * curve. Each test builds its own plain values and shares no state with the others. Tiling is
 * tested per axis first, and the plan for both sides must then agree with two such results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "StencilCore/model/AnalysisRecords.h"

using namespace stencil;

namespace {
WorkshopLayerInfo infoOf(int r, int g, int b) {
    WorkshopLayerInfo info;
    info.r = r;
    info.g = g;
    info.b = b;
    return info;
}
}  // namespace

TEST(AnalysisRecordsTest, HexIsUpperCaseRedGreenBlue) {
    EXPECT_EQ(infoOf(10, 171, 255).hex(), "#0AABFF");
    EXPECT_EQ(infoOf(0, 0, 0).hex(), "#000000");
}

TEST(AnalysisRecordsTest, CmykConversion) {
    struct Case {
        int r, g, b;
        CMYK expected;
    };
    // K is 1 minus the largest channel over 255, and the other inks are what remains, divided by 1
    // - K. For (0, 0, 128) K is about 0.498, so C and M are 1 and Y is 0. Black would divide by
    // zero and is expected as pure K.
    const std::vector<Case> cases = {
        {255, 255, 255, {0, 0, 0, 0}},
        {0, 0, 0, {0, 0, 0, 1}},
        {255, 0, 0, {0, 1, 1, 0}},
        {0, 0, 128, {1, 1, 0, 1 - 128 / 255.0}},
        {1, 0, 0, {0, 1, 1, 254 / 255.0}},  // K just below 0.999: still a colour
    };
    for (const Case& c : cases) {
        const CMYK got = infoOf(c.r, c.g, c.b).cmyk();
        SCOPED_TRACE(infoOf(c.r, c.g, c.b).hex());
        EXPECT_NEAR(got.c, c.expected.c, 1e-9);
        EXPECT_NEAR(got.m, c.expected.m, 1e-9);
        EXPECT_NEAR(got.y, c.expected.y, 1e-9);
        EXPECT_NEAR(got.k, c.expected.k, 1e-9);
    }
}

TEST(AnalysisRecordsTest, TotalMlSumsLayers) {
    WorkshopAnalysis analysis;
    EXPECT_EQ(analysis.totalML(), 0);
    analysis.layers = {infoOf(1, 2, 3), infoOf(4, 5, 6)};
    analysis.layers[0].ml = 0.25;
    analysis.layers[1].ml = 0.5;
    EXPECT_DOUBLE_EQ(analysis.totalML(), 0.75);
}

TEST(AnalysisRecordsTest, TilePlanAxis) {
    // 1000 mm on a 640 mm bed with 20 mm margins (usable 600) and 20 mm overlap.
    const TilePlan::Axis split = TilePlan::axis(1000, 640, 20, 20);
    // The 1000 mm exceed the usable 600, so two tiles share the length plus one overlap: (1000 +
    // 20) / 2 = 510, and the step is 510 - 20 = 490.
    EXPECT_EQ(split.count, 2);
    EXPECT_DOUBLE_EQ(split.tile, 510);
    EXPECT_DOUBLE_EQ(split.step, 490);
    // Fits: one tile of the motif length.
    const TilePlan::Axis fits = TilePlan::axis(600, 640, 20, 20);
    EXPECT_EQ(fits.count, 1);
    EXPECT_DOUBLE_EQ(fits.tile, 600);
    EXPECT_DOUBLE_EQ(fits.step, 600);
    // A tiny bed still has a usable length of 2 o + 10; negative overlap counts as 0.
    const TilePlan::Axis tiny = TilePlan::axis(100, 0, 50, -5);
    // The usable length is 2 * 0 + 10 = 10, since 0 - 2 * 50 is negative, so 100 mm need ten
    // tiles.
    EXPECT_EQ(tiny.count, 10);
    EXPECT_DOUBLE_EQ(tiny.tile, 10);
    EXPECT_DOUBLE_EQ(tiny.step, 10);
    // Absurd lengths do not overflow the count.
    EXPECT_EQ(TilePlan::axis(1e300, 640, 20, 20).count, 10000);
    // An infinite length gives one tile, unlike the huge finite one above, which stops at the
    // limit.
    EXPECT_EQ(TilePlan::axis(std::numeric_limits<double>::infinity(), 640, 20, 20).count, 1);
    // An overlap that is not a number counts as no overlap instead of poisoning the tile count.
    const TilePlan::Axis noOverlap = TilePlan::axis(1000, 640, 20, std::nan(""));
    EXPECT_EQ(noOverlap.count, 2);
    EXPECT_DOUBLE_EQ(noOverlap.tile, 500);
    EXPECT_DOUBLE_EQ(noOverlap.step, 500);
}

TEST(AnalysisRecordsTest, TilePlanBothAxes) {
    const TilePlan plan = TilePlan::make(1000, 300, 640, 640, 20, 20);
    EXPECT_EQ(plan.nx, 2);
    EXPECT_EQ(plan.ny, 1);
    EXPECT_EQ(plan.count(), 2);
    EXPECT_DOUBLE_EQ(plan.tileW, 510);
    EXPECT_DOUBLE_EQ(plan.stepX, 490);
    EXPECT_DOUBLE_EQ(plan.tileH, 300);
    EXPECT_DOUBLE_EQ(plan.stepY, 300);
}

TEST(AnalysisRecordsTest, LayerSuggestionLevels) {
    // Errors for k = 2 ... 16.
    std::vector<double> errors = {40, 30, 25, 20, 17, 15, 12, 10, 9, 8, 7, 6, 5, 4, 3};
    // k(24) = 5 (error 20), k(16) = 7 (15), k(11) = 9 (10).
    const LayerSuggestion plain = LayerSuggestion::fromErrors(errors, false);
    EXPECT_EQ(plain.economy, 5);
    EXPECT_EQ(plain.balanced, 7);
    EXPECT_EQ(plain.detailed, 9);
    EXPECT_EQ(plain.errors, errors);
    const LayerSuggestion ground = LayerSuggestion::fromErrors(errors, true);
    EXPECT_EQ(ground.economy, 4);
    EXPECT_EQ(ground.balanced, 6);
    EXPECT_EQ(ground.detailed, 8);

    for (bool visible : {false, true}) {
        const int d = visible ? 1 : 0;
        const LayerSuggestion empty = LayerSuggestion::fromErrors({}, visible);
        // Without errors the levels fall back to 16, the largest k; errors of 0 meet each
        // threshold at once and give 2, the smallest. A true flag lowers both by one.
        EXPECT_EQ(empty, (LayerSuggestion{16 - d, 16 - d, 16 - d, {}}));
        const LayerSuggestion zeros = LayerSuggestion::fromErrors(std::vector<double>(15, 0.0), visible);
        EXPECT_EQ(zeros.economy, 2 - d);
        EXPECT_EQ(zeros.balanced, 2 - d);
        EXPECT_EQ(zeros.detailed, 2 - d);
    }
}
