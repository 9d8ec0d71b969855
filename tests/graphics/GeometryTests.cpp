/*
 * Pins down the edge rules of rectangles and the order in which transforms combine. The null
 * rectangle behaves as an empty set: it adds nothing to a union, contains nothing and is contained
 * in nothing here.
 */
#include <gtest/gtest.h>

#include "StencilCore/graphics/Geometry.h"

using namespace stencil;

TEST(RectTest, InsetNegativeGrowsAndOverInsetGivesNull) {
    Rect r{10, 20, 30, 40};
    EXPECT_EQ(r.insetBy(-5, -2), (Rect{5, 18, 40, 44}));
    EXPECT_EQ(r.insetBy(5, 5), (Rect{15, 25, 20, 30}));
    // Taking 16 from both sides of a width of 30 leaves -2, hence null.
    EXPECT_TRUE(r.insetBy(16, 0).isNull());
}

TEST(RectTest, UnionWithNullIsTheOtherOperand) {
    Rect r{1, 2, 3, 4};
    EXPECT_EQ(Rect::null().unionWith(r), r);
    EXPECT_EQ(r.unionWith(Rect::null()), r);
    // The union spans x from 1 to 11 and y from 2 to 11, gap included.
    EXPECT_EQ(r.unionWith(Rect{10, 10, 1, 1}), (Rect{1, 2, 10, 9}));
    EXPECT_TRUE(Rect::null().unionWith(Rect::null()).isNull());
}

// With the far edges left out, a point on the border of two adjoining rectangles belongs to just
// one.
TEST(RectTest, PointContainmentIsHalfOpen) {
    Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_TRUE(r.contains(Point{9.999, 9.999}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_FALSE(r.contains(Point{5, 10}));
    EXPECT_FALSE(Rect::null().contains(Point{0, 0}));
}

TEST(RectTest, RectContainmentAllowsTouchingEdgesButNotNull) {
    Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.contains(Rect{0, 0, 10, 10}));
    EXPECT_TRUE(r.contains(Rect{2, 2, 3, 3}));
    EXPECT_FALSE(r.contains(Rect{5, 5, 6, 1}));
    EXPECT_FALSE(r.contains(Rect::null()));
    EXPECT_FALSE(Rect::null().contains(r));
}

TEST(AffineTransformTest, TranslateThenScaleActsLikeContextCalls) {
    // translate(0, 100) then scale(3, -3): a local point (1, 2) lands at (3, 94).
    AffineTransform t = AffineTransform::identity().translatedBy(0, 100).scaledBy(3, -3);
    Point p = t.apply({1, 2});
    EXPECT_DOUBLE_EQ(p.x, 3);
    EXPECT_DOUBLE_EQ(p.y, 94);
    // The inverse undoes the steps backwards: (94 - 100) / -3 = 2.
    Point back = t.inverted().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 2, 1e-12);
}
