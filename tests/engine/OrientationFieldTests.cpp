/*
 * Checks the field of local line directions and their strength that is computed from a grey
 * picture, and the score telling how far a segment runs against it. Small synthetic pictures with
 * known answers go through compute, whose result is empty for unusable input, and the angles,
 * coherences and misalignments are then compared with values found by hand. The box smoothing is
 * also tested on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "StencilCore/engine/OrientationField.h"

using namespace stencil;

namespace {

// Dark left half, light right half.
std::vector<uint8_t> verticalEdge(int w, int h) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(w) * h);
    // For w = 20, columns 0 to 9 hold 20 and columns 10 to 19 hold 220. All rows are alike, so
    // brightness changes only horizontally.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bytes[static_cast<std::size_t>(y) * w + x] = x < w / 2 ? 20 : 220;
    return bytes;
}

}  // namespace

// Both sides must be at least 3 and the byte count must equal their product: 10 bytes do not fill
// 4 x 4. The 3 x 3 picture is the smallest accepted, and a radius of 1 reaches its centre from
// each of the nine pixels.
TEST(OrientationFieldTest, RejectsTooSmallOrMismatchedInput) {
    EXPECT_FALSE(OrientationField::compute(std::vector<uint8_t>(2 * 5, 0), 2, 5, 1));
    EXPECT_FALSE(OrientationField::compute(std::vector<uint8_t>(5 * 2, 0), 5, 2, 1));
    EXPECT_FALSE(OrientationField::compute(std::vector<uint8_t>(10, 0), 4, 4, 1));
    EXPECT_FALSE(OrientationField::compute({}, -3, -3, 1));
    const auto tiny = OrientationField::compute({0, 0, 0, 0, 0, 255, 0, 0, 255}, 3, 3, 1);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->angle.size(), 9u);
    // The single interior gradient is spread to every pixel by the smoothing.
    for (float c : tiny->coherence) EXPECT_GT(c, 0.0f);
}

TEST(OrientationFieldTest, FlatPictureHasNoStructure) {
    const auto field = OrientationField::compute(std::vector<uint8_t>(100, 77), 10, 10, 2);
    ASSERT_TRUE(field);
    for (std::size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(field->angle[i], 0.0f);
        EXPECT_EQ(field->coherence[i], 0.0f);
    }
    // Without structure there is no direction to run against, so even a long diagonal scores 0.
    EXPECT_EQ(field->misalignment({1, 1}, {8, 8}), 0);
}

TEST(OrientationFieldTest, VerticalEdgeRunsAlongY) {
    const int w = 20, h = 20;
    const auto field = OrientationField::compute(verticalEdge(w, h), w, h, 1);
    ASSERT_TRUE(field);
    for (int y = 3; y < 17; ++y) {
        for (int x = 9; x <= 10; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            // The angle is that of the edge itself, not of the gradient, which points along x
            // here.
            EXPECT_NEAR(field->angle[i], M_PI / 2, 1e-6) << x << "," << y;
            EXPECT_NEAR(field->coherence[i], 1.0, 1e-6);
        }
    }
    // Across the edge, every sample within the structure: misalignment 1; along it: 0.
    EXPECT_NEAR(field->misalignment({8.5, 10}, {11.5, 10}), 1.0, 1e-6);
    EXPECT_NEAR(field->misalignment({9, 3}, {9, 16}), 0.0, 1e-6);
    // A long horizontal segment also samples flat parts, which lower the mean.
    const double across = field->misalignment({0, 10}, {19, 10});
    EXPECT_GT(across, 0.0);
    EXPECT_LT(across, 1.0);
}

TEST(OrientationFieldTest, MisalignmentEdgeCases) {
    const auto field = OrientationField::compute(verticalEdge(20, 20), 20, 20, 1);
    ASSERT_TRUE(field);
    // Degenerate segments score 0 instead of failing: one about 0.42 pixels long, one wholly
    // outside the picture, one with huge finite ends and one with a NaN coordinate.
    EXPECT_EQ(field->misalignment({10, 10}, {10.3, 10.3}), 0);
    EXPECT_EQ(field->misalignment({-100, -100}, {-50, -60}), 0);
    EXPECT_EQ(field->misalignment({1e300, 0}, {-1e300, 0}), 0);
    EXPECT_EQ(field->misalignment({NAN, 0}, {10, 10}), 0);
}

TEST(OrientationFieldTest, RadiusBelowOneSmoothsWithOne) {
    const auto bytes = verticalEdge(12, 9);
    const auto one = OrientationField::compute(bytes, 12, 9, 1);
    for (int radius : {0, -4}) {
        const auto other = OrientationField::compute(bytes, 12, 9, radius);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->angle, one->angle);
        EXPECT_EQ(other->coherence, one->coherence);
    }
}

TEST(OrientationFieldTest, SmoothTensorFieldIsAClampedBoxMean) {
    // Row [0, 3, 6] with r = 1: windows (0,0,3), (0,3,6), (3,6,6).
    const std::vector<float> row = {0, 3, 6};
    // Positions past an end repeat the edge value and the divisor stays 2r + 1, so out[0] = (0 + 0
    // + 3) / 3 = 1 and out[2] = (3 + 6 + 6) / 3 = 5.
    const auto out = smoothTensorField(row, 3, 1, 1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 3.0f);
    EXPECT_FLOAT_EQ(out[2], 5.0f);
    // Column direction as well.
    const auto col = smoothTensorField(row, 1, 3, 1);
    EXPECT_FLOAT_EQ(col[0], 1.0f);
    EXPECT_FLOAT_EQ(col[2], 5.0f);
    EXPECT_EQ(smoothTensorField(row, 2, 2, 1), row) << "size mismatch leaves the field";
    // An enormous radius is bounded work: the mean of the two clamped edges.
    for (float v : smoothTensorField(row, 3, 1, std::numeric_limits<int>::max())) EXPECT_NEAR(v, 3.0, 1e-3);
    // The whole computation must also accept the largest int as radius, where a plain 2r + 1 would
    // overflow.
    EXPECT_TRUE(OrientationField::compute(std::vector<uint8_t>(16, 9), 4, 4, std::numeric_limits<int>::max()));
}
