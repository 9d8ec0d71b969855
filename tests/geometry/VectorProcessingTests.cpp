#include "StencilCore/geometry/VectorProcessing.h"

#include <gtest/gtest.h>

#include <limits>

namespace stencil {
namespace {

Path segment(Point a, Point b) {
    PathBuilder builder;
    builder.moveTo(a);
    builder.lineTo(b);
    return builder.build();
}

TEST(SnapToGeometryTest, SnapsOnlyStrictlyWithinDistance) {
    const PathList paths{segment({0, 0}, {10, 0})};
    struct Case {
        const char* name;
        Point point;
        double maxDist;
        Point expected;
    };
    const Case cases[] = {
        {"exactly at max distance stays", {5, 3}, 3, {5, 3}},
        {"foot of the perpendicular", {5, 2}, 3, {5, 0}},
        {"nearer end before the start", {-1, 1}, 3, {0, 0}},
        {"nearer end after the end", {12, -1}, 3, {10, 0}},
        {"too far stays", {5, 20}, 3, {5, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VectorProcessing::snapToGeometry(c.point, paths, c.maxDist), c.expected) << c.name;
}

TEST(SnapToGeometryTest, TakesTheClosestSegmentAndIgnoresCurves) {
    PathBuilder builder;
    builder.moveTo({0, 0});
    builder.lineTo({10, 0});
    builder.quadCurveTo({15, 5}, {10, 10}); // ignored; the previous point stays (10, 0)
    builder.lineTo({0, 10});                // the segment (10, 0) -> (0, 10)
    const PathList paths{builder.build(), segment({0, 4}, {10, 4})};
    // Distance 2 to the first segment, 1 to the last; the diagonal is farther.
    EXPECT_EQ(VectorProcessing::snapToGeometry({3, 3}, paths, 5), (Point{3, 4}));
    // The curve passes through (12.5, 5) but does not attract the point.
    EXPECT_EQ(VectorProcessing::snapToGeometry({12.5, 5}, {builder.build()}, 1), (Point{12.5, 5}));
    // The line after the curve starts at the point before the curve: its foot is on the diagonal.
    EXPECT_EQ(VectorProcessing::snapToGeometry({5, 6}, {builder.build()}, 5), (Point{4.5, 5.5}));
}

TEST(SnapToGeometryTest, DegenerateSegmentSnapsToItsStart) {
    const PathList paths{segment({4, 4}, {4, 4})};
    EXPECT_EQ(VectorProcessing::snapToGeometry({4.5, 4}, paths, 1), (Point{4, 4}));
}

// A 40 x 10 mask: film at columns 0..9 and 30..39, an opening (channel) at columns 10..29.
MaskBytes channelMask() {
    MaskBytes mask(40 * 10, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 30; ++x) mask[y * 40 + x] = 255;
    return mask;
}

TEST(CastBridgeTest, EndsInTheOpeningReachTheFilm) {
    const MaskBytes mask = channelMask();
    const auto [start, end] = VectorProcessing::castBridgeThroughChannel({15, 5}, {25, 5}, mask, 40, 10);
    // Steps of 1.5: 15 - 4 * 1.5 = 9 is the first film column on the left, 25 + 4 * 1.5 = 31 on the right.
    EXPECT_EQ(start, (Point{9, 5}));
    EXPECT_EQ(end, (Point{31, 5}));
}

TEST(CastBridgeTest, EndsOnFilmOrWithoutFilmInReachStay) {
    const MaskBytes mask = channelMask();
    const auto onFilm = VectorProcessing::castBridgeThroughChannel({5, 5}, {35, 5}, mask, 40, 10);
    EXPECT_EQ(onFilm.first, (Point{5, 5}));
    EXPECT_EQ(onFilm.second, (Point{35, 5}));

    // A mask open everywhere: no film within 79.5 pixels.
    const MaskBytes open(200 * 10, 255);
    const auto none = VectorProcessing::castBridgeThroughChannel({90, 5}, {110, 5}, open, 200, 10);
    EXPECT_EQ(none.first, (Point{90, 5}));
    EXPECT_EQ(none.second, (Point{110, 5}));
}

TEST(CastBridgeTest, SamplesAreClampedButTheFoundPointIsNot) {
    // Film only in column 0 of a 20 x 5 mask. Stepping left from x = 1.25 reads the clamped column 0 at
    // x = -0.25, which becomes the new start as it is, outside the mask.
    MaskBytes mask(20 * 5, 255);
    for (int y = 0; y < 5; ++y) mask[y * 20] = 0;
    const auto [start, end] = VectorProcessing::castBridgeThroughChannel({1.25, 2}, {6.25, 2}, mask, 20, 5);
    EXPECT_EQ(start, (Point{-0.25, 2}));
    // To the right every clamped sample up to 79.5 pixels is open: the end stays.
    EXPECT_EQ(end, (Point{6.25, 2}));
}

TEST(CastBridgeTest, UnusableInputReturnsTheEnds) {
    const MaskBytes mask = channelMask();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Point p1, p2;
        int width, height;
        size_t maskSize;
    };
    const Case cases[] = {
        {"zero width", {15, 5}, {25, 5}, 0, 10, mask.size()},
        {"short mask", {15, 5}, {25, 5}, 40, 10, mask.size() - 1},
        {"too short bridge", {15, 5}, {15.0005, 5}, 40, 10, mask.size()},
        {"non-finite end", {15, 5}, {nan, 5}, 40, 10, mask.size()},
        // Finite ends so far apart that their distance overflows: no direction can be taken.
        {"overflowing length", {15, -1e308}, {15, 1e308}, 40, 10, mask.size()},
    };
    for (const Case& c : cases) {
        const MaskBytes m(mask.begin(), mask.begin() + static_cast<std::ptrdiff_t>(c.maskSize));
        const auto [a, b] = VectorProcessing::castBridgeThroughChannel(c.p1, c.p2, m, c.width, c.height);
        EXPECT_TRUE(a == c.p1 || (std::isnan(a.x) && std::isnan(c.p1.x))) << c.name;
        EXPECT_TRUE(b == c.p2 || (std::isnan(b.x) && std::isnan(c.p2.x))) << c.name;
    }
}

} // namespace
} // namespace stencil
