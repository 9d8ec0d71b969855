// Where the manual bridge tool lands on a layer.
#include <gtest/gtest.h>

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

TEST(BridgeSnapping, ElementEndPointsOnlyStrictlyInsideTheDistance)
{
    const stencil::StencilLayer layer = layerWithCurves();
    struct Case {
        const char* name;
        Point pointer;
        Point expected;
    };
    const Case cases[] = {
        {"line end nearest", {142, 104}, {140, 100}},
        {"quad end point", {200, 150}, {200, 160}},
        {"a control point is no candidate", {198, 104}, {198, 104}},  // the quad's control lies 4.5 px away
        {"cubic end, not its controls", {296, 296}, {260, 300}},
        {"move-to point", {101, 99}, {100, 100}},
        {"exactly 40 px away stays put", {100, 60}, {100, 60}},
        {"just inside 40 px snaps", {100, 60.5}, {100, 100}},
        {"nothing near stays put", {500, 500}, {500, 500}},
    };
    for (const Case& c : cases) EXPECT_EQ(BridgeSnapping::snapToLayer(layer, c.pointer, 40), c.expected) << c.name;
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
    // Beyond 16 px the contour points compete as usual.
    EXPECT_EQ(BridgeSnapping::snapToLayer(layer, {100, 120}, 40), (Point{100, 100}));
}

TEST(BridgeSnapping, EmptyLayerReturnsThePoint)
{
    const stencil::StencilLayer layer = fixtures::layerOfColor(0, 0, 0);
    EXPECT_EQ(BridgeSnapping::snapToLayer(layer, {12.5, 7}, 40), (Point{12.5, 7}));
}
