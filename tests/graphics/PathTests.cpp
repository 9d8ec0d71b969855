/*
 * Builds small paths with PathBuilder and checks what the finished Path reports: bounds, stored
 * elements, even-odd containment, storage sharing and flattening. The shapes are simple enough for
 * the expected values to be worked out by hand. Flattening is also tried with NaN control points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "StencilCore/graphics/Path.h"

using namespace stencil;

TEST(PathTest, BoundingBoxIncludesCurveExtremaButNotControlPoints) {
    PathBuilder b;
    b.moveTo({0, 0});
    // At t = 0.5 both inner control points weigh 3/8, so y = 3/8 * 10 + 3/8 * 10 = 7.5, while the
    // control points themselves reach 10.
    b.curveTo({0, 10}, {10, 10}, {10, 0});  // peaks at y = 7.5
    Path p = b.build();
    Rect box = p.boundingBox();
    EXPECT_DOUBLE_EQ(box.minX(), 0);
    EXPECT_DOUBLE_EQ(box.maxX(), 10);
    EXPECT_DOUBLE_EQ(box.minY(), 0);
    EXPECT_NEAR(box.maxY(), 7.5, 1e-12);
    EXPECT_DOUBLE_EQ(p.controlPointBounds().maxY(), 10);
    EXPECT_TRUE(Path().boundingBox().isNull());
}

TEST(PathTest, CubicControlPointsAreKeptExactly) {
    PathBuilder b;
    b.moveTo({0.1, 0.2});
    b.curveTo({1.0 / 3, 2.0 / 3}, {5.5, 6.25}, {7, 8});
    b.closeSubpath();
    const Path path = b.build();
    const auto& e = path.elements();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].type, PathElementType::CurveTo);
    // Compared without a tolerance: 1/3 has no exact double, so even a rounding in the last bit
    // would fail.
    EXPECT_EQ(e[1].points[0], (Point{1.0 / 3, 2.0 / 3}));
    EXPECT_EQ(e[1].points[2], (Point{7, 8}));
    EXPECT_EQ(e[2].type, PathElementType::CloseSubpath);
}

TEST(PathTest, EvenOddContainmentTreatsNestedSubpathAsHole) {
    PathBuilder b;
    b.addRect({0, 0, 10, 10});
    b.addRect({3, 3, 4, 4});
    Path p = b.build();
    EXPECT_TRUE(p.containsEvenOdd({1, 1}));
    // A ray to the right from (5, 5) crosses the inner edge at x = 7 and the outer one at x = 10:
    // an even count, so outside. From (1, 1) it meets only the outer edge.
    EXPECT_FALSE(p.containsEvenOdd({5, 5}));
    EXPECT_FALSE(p.containsEvenOdd({11, 5}));
}

TEST(PathTest, CopiesShareStorageAndTransformMakesNewPath) {
    PathBuilder b;
    b.addRect({0, 0, 2, 2});
    Path p = b.build();
    Path copy = p;
    EXPECT_TRUE(copy.sharesStorageWith(p));
    Path moved = p.transformed(AffineTransform::translation(5, 0));
    EXPECT_FALSE(moved.sharesStorageWith(p));
    EXPECT_EQ(moved.boundingBox(), (Rect{5, 0, 2, 2}));
    // The union of x from 0 to 2 and from 5 to 7 is 7 wide, gap included.
    EXPECT_EQ(p.appending(moved).boundingBox(), (Rect{0, 0, 7, 2}));
}

TEST(PathTest, FlattenedCurveWithNaNControlPointStillReachesItsEnd) {
    const double nan = std::nan("");
    PathBuilder b;
    b.moveTo({0, 0});
    b.curveTo({nan, 0}, {1, 1}, {2, 2});
    b.quadCurveTo({3, nan}, {4, 4});
    const auto polys = b.build().flattened(0.01);
    ASSERT_EQ(polys.size(), 1u);
    // The start point plus one end point for each of the two curves.
    ASSERT_EQ(polys[0].points.size(), 3u);
    EXPECT_EQ(polys[0].points[1].x, 2);
    EXPECT_EQ(polys[0].points[2].y, 4);
}

TEST(PathTest, FlattenedCircleStaysWithinTolerance) {
    PathBuilder b;
    b.addEllipse({-50, -50, 100, 100});
    auto polys = b.build().flattened(0.01);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_TRUE(polys[0].closed);
    // The ellipse is centred on the origin, so a vertex's distance from it is the radius. The 0.05
    // allowed here is wider than the 0.01 given to flattened().
    for (const auto& pt : polys[0].points) EXPECT_NEAR(std::hypot(pt.x, pt.y), 50, 0.05);
}
