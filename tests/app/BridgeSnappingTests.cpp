// Where the manual bridge tool lands on a layer.
#include <gtest/gtest.h>

#include <cmath>

#include "LayerFixtures.h"
#include "viewmodel/BridgeSnapping.h"

using stencil::Point;

namespace {

stencil::StencilLayer layerWithCurves()
{
    stencil::StencilLayer layer = fixtures::layerOfColor(10, 20, 30);
    stencil::PathBuilder b;
    b.moveTo({100, 100});
    b.lineTo({140, 100});
    b.quadCurveTo({200, 100}, {200, 160});  // control (200, 100) must never be a candidate
    b.curveTo({300, 160}, {300, 300}, {260, 300});
    b.closeSubpath();
    layer.pathsA = {b.build()};
    return layer;
}

}  // namespace

TEST(BridgeSnapping, NearestContourPointStrictlyInsideTheDistance)
{
    const stencil::StencilLayer layer = layerWithCurves();
    struct Case {
        const char* name;
        Point pointer;
        Point expected;
    };
    const Case cases[] = {
        {"on a straight edge, straight down to it", {120, 108}, {120, 100}},
        {"past the last corner, the corner", {96, 96}, {100, 100}},
        // (176.1, 203.1) lies 5 px off the middle of the closing line from (260, 300) back to (100, 100).
        {"the closing segment counts", {180 - 5 * 1.0 / std::hypot(1.0, 0.8), 200 + 5 * 0.8 / std::hypot(1.0, 0.8)},
         {180, 200}},
        {"exactly 40 px away stays put", {120, 60}, {120, 60}},
        {"just inside 40 px snaps", {120, 60.5}, {120, 100}},
        {"nothing near stays put", {500, 500}, {500, 500}},
    };
    for (const Case& c : cases) {
        const Point snapped = BridgeSnapping::snapToLayer(layer, c.pointer, 40);
        EXPECT_NEAR(snapped.x, c.expected.x, 1e-6) << c.name;
        EXPECT_NEAR(snapped.y, c.expected.y, 1e-6) << c.name;
    }
}

TEST(BridgeSnapping, CurvesAreFollowedNotTheirControlPoints)
{
    const stencil::StencilLayer layer = layerWithCurves();
    // The quad from (140, 100) to (200, 160) with its control at (200, 100): its point at t = 1/2 is
    // (185, 115), and a pointer on the normal there lands on it; the control point is never taken.
    const Point onNormal{185 + 4 / std::sqrt(2.0), 115 - 4 / std::sqrt(2.0)};
    const Point snapped = BridgeSnapping::snapToLayer(layer, onNormal, 40);
    EXPECT_NEAR(snapped.x, 185, 0.05);
    EXPECT_NEAR(snapped.y, 115, 0.05);
    const Point nearControl = BridgeSnapping::snapToLayer(layer, {199, 101}, 40);
    EXPECT_GT(BridgeSnapping::distance(nearControl, {200, 100}), 5);
}

// A logo's bar as the tracer gives it: a long rectangle whose straight edges carry only a few corners.
// Two clicks at one x across the bar, each a little off its edge, make a bridge straight across: both
// ends stay at the clicked x and land on the edges.
TEST(BridgeSnapping, TwoClicksAcrossABarKeepTheirX)
{
    stencil::StencilLayer layer = fixtures::layerOfColor(20, 60, 200);
    stencil::PathBuilder bar;
    bar.addPolygon({{20, 100}, {80, 100}, {260, 100}, {420, 100}, {420, 140}, {300, 140}, {90, 140}, {20, 140}});
    layer.pathsA = {bar.build()};
    for (double x : {30.0, 150.0, 184.0, 231.0, 410.0}) {
        const Point top = BridgeSnapping::snapToLayer(layer, {x, 94}, BridgeSnapping::snapDistancePx);
        const Point bottom = BridgeSnapping::snapToLayer(layer, {x, 147}, BridgeSnapping::snapDistancePx);
        EXPECT_NEAR(top.x, x, 0.5) << "top end of the bridge at x " << x;
        EXPECT_NEAR(top.y, 100, 0.5) << "top end of the bridge at x " << x;
        EXPECT_NEAR(bottom.x, x, 0.5) << "bottom end of the bridge at x " << x;
        EXPECT_NEAR(bottom.y, 140, 0.5) << "bottom end of the bridge at x " << x;
    }
}

TEST(BridgeSnapping, ComputedBridgeEndsWinInListOrder)
{
    stencil::StencilLayer layer = layerWithCurves();
    layer.computedBridges = {{150, 110}, {146, 104}, {400, 400}};
    // (146, 104) is nearer to the pointer, and the contour point (140, 100) nearer still, but the first
    // bridge end within 16 px wins.
    EXPECT_EQ(BridgeSnapping::snapToLayer(layer, {141, 101}, 40), (Point{150, 110}));
    // Exactly 16 px from a bridge end still counts.
    EXPECT_EQ(BridgeSnapping::snapToLayer(layer, {416, 400}, 40), (Point{400, 400}));
    // Beyond 16 px the contour competes as usual.
    EXPECT_EQ(BridgeSnapping::snapToLayer(layer, {120, 104}, 40), (Point{120, 100}));
}

TEST(BridgeSnapping, EmptyLayerReturnsThePoint)
{
    const stencil::StencilLayer layer = fixtures::layerOfColor(0, 0, 0);
    EXPECT_EQ(BridgeSnapping::snapToLayer(layer, {12.5, 7}, 40), (Point{12.5, 7}));
}
