#include "StencilCore/geometry/PathFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace stencil {
namespace {

Path closedRect(double x, double y, double w, double h) {
    PathBuilder b;
    b.moveTo({x, y});
    b.lineTo({x + w, y});
    b.lineTo({x + w, y + h});
    b.lineTo({x, y + h});
    b.closeSubpath();
    return b.build();
}

TEST(PathFilterTest, ClosedAreaOfSquaresAndOpenPaths) {
    EXPECT_DOUBLE_EQ(*PathFilter::closedArea(closedRect(3, 4, 10, 10)), 100.0);

    PathBuilder open;
    open.moveTo({0, 0});
    open.lineTo({10, 0});
    open.lineTo({10, 10});
    EXPECT_FALSE(PathFilter::closedArea(open.build()).has_value());

    // Two closed squares add up even where they overlap.
    const Path nested = closedRect(0, 0, 10, 10).appending(closedRect(2, 2, 10, 10));
    EXPECT_DOUBLE_EQ(*PathFilter::closedArea(nested), 200.0);
}

TEST(PathFilterTest, ClosedAreaFlattensCurves) {
    // A quadratic bulge over a 10 wide base, control height 10: 6 points on the curve.
    PathBuilder b;
    b.moveTo({0, 0});
    b.quadCurveTo({5, 10}, {10, 0});
    b.closeSubpath();
    std::vector<Point> pts{{0, 0}};
    for (int i = 1; i <= 6; ++i) {
        const double t = i / 6.0;
        pts.push_back({2 * (1 - t) * t * 5 + t * t * 10, 2 * (1 - t) * t * 10});
    }
    double sum = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point& a = pts[i];
        const Point& c = pts[(i + 1) % pts.size()];
        sum += a.x * c.y - c.x * a.y;
    }
    EXPECT_NEAR(*PathFilter::closedArea(b.build()), std::fabs(sum) / 2, 1e-9);
    // The exact parabola segment is 2/3 * 10 * 5; the flattened one is a bit smaller.
    EXPECT_LT(*PathFilter::closedArea(b.build()), 100.0 / 3.0);
}

TEST(PathFilterTest, ClosedAreaFlattensCubicsByEightPoints) {
    // A cubic bulge over a 10 wide base: 8 points on the curve, then back to the start.
    const Point p0{0, 0}, c1{0, 12}, c2{10, 12}, e{10, 0};
    PathBuilder b;
    b.moveTo(p0);
    b.curveTo(c1, c2, e);
    b.closeSubpath();
    std::vector<Point> pts{p0};
    for (int i = 1; i <= 8; ++i) {
        const double t = i / 8.0;
        const double u = 1 - t;
        pts.push_back({u * u * u * p0.x + 3 * t * u * u * c1.x + 3 * t * t * u * c2.x + t * t * t * e.x,
                       u * u * u * p0.y + 3 * t * u * u * c1.y + 3 * t * t * u * c2.y + t * t * t * e.y});
    }
    double sum = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point& a = pts[i];
        const Point& c = pts[(i + 1) % pts.size()];
        sum += a.x * c.y - c.x * a.y;
    }
    EXPECT_NEAR(*PathFilter::closedArea(b.build()), std::fabs(sum) / 2, 1e-9);
}

TEST(PathFilterTest, ClosedAreaIgnoresUnclosedAndDegenerateSubpaths) {
    // A closed square followed by an open subpath: only the square counts.
    PathBuilder trailing;
    trailing.addRect({0, 0, 10, 10});
    trailing.moveTo({20, 0});
    trailing.lineTo({30, 0});
    trailing.lineTo({30, 10});
    EXPECT_DOUBLE_EQ(*PathFilter::closedArea(trailing.build()), 100.0);

    // An open subpath before a closed one is discarded at the next move.
    PathBuilder leading;
    leading.moveTo({20, 0});
    leading.lineTo({30, 0});
    leading.lineTo({30, 10});
    leading.addRect({0, 0, 10, 10});
    EXPECT_DOUBLE_EQ(*PathFilter::closedArea(leading.build()), 100.0);

    // A closed subpath of two points has an area of 0, but it is closed.
    PathBuilder sliver;
    sliver.moveTo({0, 0});
    sliver.lineTo({10, 0});
    sliver.closeSubpath();
    const std::optional<double> area = PathFilter::closedArea(sliver.build());
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(*area, 0.0);
}

TEST(PathFilterTest, RemoveTinyKeepsLargeAndOpenPaths) {
    PathBuilder open;
    open.moveTo({0, 0});
    open.lineTo({0.1, 0});
    const Path onePixel = closedRect(0, 0, 1, 1);  // 0.0625 mm2 at 0.25 mm/px
    const Path twoPixels = closedRect(0, 0, 2, 1); // 0.125 mm2
    const PathList input{onePixel, open.build(), twoPixels};

    const PathList kept = PathFilter::removeTiny(input, 0.25, 0.25);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].elements().size(), input[1].elements().size());
    EXPECT_EQ(kept[1].boundingBox().width, 2.0);

    EXPECT_EQ(PathFilter::removeTiny(input, 0.25, 0.25, 0.0).size(), 3u);
    EXPECT_EQ(PathFilter::removeTiny(input, -0.25, 0.25).size(), 2u); // the factor is absolute
    EXPECT_TRUE(PathFilter::removeTiny({}, 0.25, 0.25).empty());
}

} // namespace
} // namespace stencil
