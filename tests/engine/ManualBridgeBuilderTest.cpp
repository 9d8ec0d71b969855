/*
 * Checks how a rebuild turns a layer's raw masks and its hand-placed bridge ends into the final
 * masks and contours of films A and B. A typical test fills a raw mask with 255 (open), adds one
 * bridge, rebuilds, and compares the pixels that became 0 (film) with a run of discs computed here
 * on its own. The fixture's engine carries a recording tracer that answers one path per call, so
 * tests can count the traces and read the traced bytes; the last two tests remove it and use the
 * engine's own tracers. Bridge size depends on picture width against motif width, so tests that
 * measure a bridge choose the two together to get a known scale.
 */
#include "StencilCore/engine/ManualBridgeBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "StencilCore/geometry/BridgeDrawing.h"

using namespace stencil;

namespace {

MaskBytes filled(int w, int h, uint8_t v) { return MaskBytes(size_t(w) * size_t(h), v); }

// Film pixels (0) as a set of (x, y) for comparisons.
std::vector<std::pair<int, int>> filmPixels(const MaskBytes& m, int w) {
    std::vector<std::pair<int, int>> pixels;
    // Walks the mask in row-major order, so the list is sorted by y, then x. Vectors compare
    // element by element, so an expected list must be built in the same order.
    for (size_t i = 0; i < m.size(); ++i) {
        if (m[i] == 0) pixels.emplace_back(int(i % size_t(w)), int(i / size_t(w)));
    }
    return pixels;
}

// The pixels a straight manual bridge of disc radius r covers along a horizontal run of pixels.
std::vector<std::pair<int, int>> horizontalDiscRun(int x0, int x1, int y, int r, int w, int h) {
    std::vector<std::pair<int, int>> pixels;
    // Rows outside, columns inside: the same order as filmPixels, which the equality checks depend
    // on.
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            bool covered = false;
            // Stops at the first disc that covers the pixel, so overlapping discs still list it
            // once.
            for (int cx = x0; cx <= x1 && !covered; ++cx) {
                // Whole-number distance between pixel indices, border included. Radius 1 gives a
                // plus of 5 pixels, radius 2 gives rows of 1, 3, 5, 3 and 1, which is 13 pixels.
                covered = (px - cx) * (px - cx) + (py - y) * (py - y) <= r * r;
            }
            if (covered) pixels.emplace_back(px, py);
        }
    }
    return pixels;
}

// Googletest builds a new fixture for each test, so the engine and the trace record start fresh.
// Within one test the record keeps growing over several rebuilds unless the test clears it.
class ManualBridgeBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records every traced mask and answers with one path per call, so the tests see what was traced.
        engine.setExternalTracer([this](std::span<const uint8_t> mask, int, int, double) -> std::optional<PathList> {
            // The span is only a view of the tracer's input, so the bytes are copied to stay
            // readable after the call.
            traced.emplace_back(mask.begin(), mask.end());
            PathBuilder builder;
            // The mask was recorded just before, so the start x is the number of the call: 1 for
            // the first trace, 2 for the second. Paths from different calls therefore differ, and
            // equal paths point to a shared result instead of a second trace.
            builder.moveTo({double(traced.size()), 0});
            builder.lineTo({1, 1});
            builder.closeSubpath();
            return PathList{builder.build()};
        });
    }

    // Builds a layer with recognisable values in the fields a rebuild should carry over. Without
    // rawB the layer has no raw mask B at all, which is a different case from a B equal to A.
    static StencilLayer layerWith(MaskBytes rawA, std::optional<MaskBytes> rawB, std::vector<BridgeEnds> manual) {
        StencilLayer layer;
        layer.layerIndex = 3;
        layer.color = StencilColor{10, 20, 30};
        layer.rawMaskA = makeMask(std::move(rawA));
        if (rawB) layer.rawMaskB = makeMask(std::move(*rawB));
        // A three-byte marker that fits no picture used here: finding it afterwards shows that the
        // layer came back as it was, finding a full-size mask shows that it was rebuilt.
        layer.maskA = makeMask(MaskBytes{1, 2, 3});
        layer.computedBridges = {{1, 2}, {3, 4}};
        layer.manualBridges = std::move(manual);
        layer.shadowBridges = 2;
        layer.weakIslands = 5;
        return layer;
    }

    // Options for a stroke of 5 pixels at scale 1. The pairs used in these tests fit scale = width
    // / (4 x motifWidthMM): 1000 / (4 x 250) = 1. A test with another width must change
    // motifWidthMM too, for example to 50 at width 200.
    static ManualBridgeBuilder::RebuildOptions scaleOne(bool split) {
        ManualBridgeBuilder::RebuildOptions o;
        o.bridgeWidth = 5;
        o.motifWidthMM = 250;  // with width 1000: scale 1
        o.splitMode = split;
        return o;
    }

    StencilEngine engine;
    std::vector<MaskBytes> traced;
};

TEST_F(ManualBridgeBuilderTest, WithoutManualBridgesTheRawMasksAreTracedAndRestricted) {
    const int w = 40, h = 30;
    MaskBytes rawA = filled(w, h, 0);
    for (int y = 5; y < 25; ++y) {
        for (int x = 5; x < 35; ++x) rawA[size_t(y) * w + size_t(x)] = 255;
    }
    MaskBytes rawB = rawA;
    // Film in column 20 of B where A is open, so the two raw masks differ and film B has something
    // to cut.
    for (int y = 5; y < 25; ++y) rawB[size_t(y) * w + 20] = 0;  // B's own bridge

    const StencilLayer layer = layerWith(rawA, rawB, {});
    ManualBridgeBuilder::RebuildOptions o = scaleOne(true);
    const StencilLayer split = ManualBridgeBuilder::rebuild(layer, w, h, o, engine);
    EXPECT_EQ(split.id(), layer.id());
    EXPECT_EQ(split.layerIndex, 3);
    EXPECT_EQ(split.color, layer.color);
    // Compares the mask handles, not the bytes: the rebuilt layer must share the raw mask object
    // of its source.
    EXPECT_EQ(split.rawMaskA, layer.rawMaskA);
    EXPECT_EQ(split.computedBridges, layer.computedBridges);
    EXPECT_EQ(split.shadowBridges, 2);
    EXPECT_EQ(split.weakIslands, 5);
    EXPECT_EQ(*split.maskA, rawA);
    ASSERT_TRUE(split.maskB);
    EXPECT_EQ(*split.maskB, *IslandBridging::restrictPartB(rawA, rawB, w, h));
    // Film A is traced first and film B second, and B's trace gets the restricted mask, not the
    // raw one.
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[0], rawA);
    EXPECT_EQ(traced[1], *split.maskB);
    EXPECT_EQ(split.pathsA.size(), 1u);
    EXPECT_EQ(split.pathsB.size(), 1u);
    EXPECT_TRUE(split.hasPartB());

    // Identical raw masks: nothing for film B to cut.
    traced.clear();
    const StencilLayer same = ManualBridgeBuilder::rebuild(layerWith(rawA, rawA, {}), w, h, o, engine);
    EXPECT_FALSE(same.maskB);
    EXPECT_TRUE(same.pathsB.empty());
    // The one trace belongs to film A; an absent mask B must not cost a second one.
    EXPECT_EQ(traced.size(), 1u);

    // Not split: the raw mask B is kept, film B shares A's contours.
    o.splitMode = false;
    const StencilLayer single = ManualBridgeBuilder::rebuild(layer, w, h, o, engine);
    ASSERT_TRUE(single.maskB);
    EXPECT_EQ(*single.maskB, rawB);
    ASSERT_EQ(single.pathsB.size(), 1u);
    EXPECT_EQ(single.pathsB[0].elements().size(), single.pathsA[0].elements().size());
    // The boxes would differ if B had been traced separately, because each recorded call starts
    // its path at another x.
    EXPECT_EQ(single.pathsB[0].boundingBox(), single.pathsA[0].boundingBox());

    // No raw mask B: a single film.
    const StencilLayer noB = ManualBridgeBuilder::rebuild(layerWith(rawA, std::nullopt, {}), w, h, scaleOne(true), engine);
    // Even in split mode the missing raw mask leaves mask B null, yet film B still ends up with
    // one path.
    EXPECT_FALSE(noB.maskB);
    EXPECT_EQ(noB.pathsB.size(), 1u);
}

TEST_F(ManualBridgeBuilderTest, StraightBridgeRunsBetweenTruncatedEnds) {
    const int w = 1000, h = 60;
    // Stroke 5 at scale 1: disc radius 2; film B's bridge is offset by max(15, 8 x 4 + 5) = 37 pixels.
    const StencilLayer layer = layerWith(filled(w, h, 255), filled(w, h, 255), {{{10.9, 5.2}, {30.7, 5.8}}});
    const StencilLayer r = ManualBridgeBuilder::rebuild(layer, w, h, scaleOne(true), engine);
    // Ends are cut down to whole pixels, not rounded: (10.9, 5.2) becomes (10, 5) and (30.7, 5.8)
    // becomes (30, 5). Rounding would shift the run to x 11 to 31.
    EXPECT_EQ(filmPixels(*r.maskA, w), horizontalDiscRun(10, 30, 5, 2, w, h));
    // Normal (-d.y, d.x) / |d| x 37 from (10.9, 5.2) gives (9.78..., 42.18...): pixels (9, 42) to (29, 42).
    ASSERT_TRUE(r.maskB);
    // Row 42 is the only film in B, so the strip under A's bridge at row 5 stays open there: each
    // film cuts what the other one holds back.
    EXPECT_EQ(filmPixels(*r.maskB, w), horizontalDiscRun(9, 29, 42, 2, w, h));
}

TEST_F(ManualBridgeBuilderTest, StrokeIsAtLeastThree) {
    const int w = 1000, h = 20;
    struct Case {
        double bridgeWidth;
        int radius;  // stroke / 2
    };
    // At scale 0.5 a width of 9 gives 4.5, rounded to 5, and 5 / 2 = 2 in whole numbers. A width
    // of -4 gives -2, which is raised to 3 like any stroke that is too thin, so its radius is 1.
    for (const Case c : {Case{5, 1} /* round(2.5) = 3 */, Case{4, 1} /* 2, raised to 3 */, Case{9, 2}, Case{-4, 1}}) {
        ManualBridgeBuilder::RebuildOptions o;
        o.bridgeWidth = c.bridgeWidth;
        o.motifWidthMM = 500;  // scale 0.5
        const StencilLayer layer = layerWith(filled(w, h, 255), std::nullopt, {{{10, 10}, {40, 10}}});
        const StencilLayer r = ManualBridgeBuilder::rebuild(layer, w, h, o, engine);
        EXPECT_EQ(filmPixels(*r.maskA, w), horizontalDiscRun(10, 40, 10, c.radius, w, h)) << c.bridgeWidth;
    }
}

TEST_F(ManualBridgeBuilderTest, FilmBBridgeFlipsSideWhenTheOffsetStartLeavesThePicture) {
    const int w = 1000, h = 80;
    // Downward bridge near the left edge: the normal (-d.y, d.x) points left, out of the picture.
    const StencilLayer layer = layerWith(filled(w, h, 255), filled(w, h, 255), {{{5, 10}, {5, 60}}});
    const StencilLayer r = ManualBridgeBuilder::rebuild(layer, w, h, scaleOne(true), engine);
    ASSERT_TRUE(r.maskB);
    const auto film = filmPixels(*r.maskB, w);
    ASSERT_FALSE(film.empty());
    for (const auto& [x, y] : film) {
        // The offset is 37 pixels: 5 - 37 = -32 lies outside, so the bridge goes to 5 + 37 = 42.
        // With disc radius 2 its film spans columns 40 to 44.
        EXPECT_GE(x, 42 - 2);
        EXPECT_LE(x, 42 + 2);
    }
}

TEST_F(ManualBridgeBuilderTest, VeryShortBridgeGetsNoFilmBBridge) {
    const int w = 1000, h = 40;
    // The ends are 0.005 pixels apart and both truncate to (20, 20). Film A still gets a disc
    // there, while so short a line gives film B no offset bridge.
    const StencilLayer layer = layerWith(filled(w, h, 255), filled(w, h, 255), {{{20, 20}, {20.003, 20.004}}});
    const StencilLayer r = ManualBridgeBuilder::rebuild(layer, w, h, scaleOne(true), engine);
    EXPECT_EQ(filmPixels(*r.maskA, w).size(), 13u);  // one disc of radius 2
    ASSERT_TRUE(r.maskB);                            // A and B now differ by that disc
    EXPECT_TRUE(filmPixels(*r.maskB, w).empty());
}

TEST_F(ManualBridgeBuilderTest, WithoutSplitModeMaskBStaysRaw) {
    const int w = 1000, h = 40;
    const MaskBytes rawB = filled(w, h, 255);
    const StencilLayer layer = layerWith(filled(w, h, 255), rawB, {{{10, 20}, {60, 20}}});
    const StencilLayer r = ManualBridgeBuilder::rebuild(layer, w, h, scaleOne(false), engine);
    EXPECT_FALSE(filmPixels(*r.maskA, w).empty());
    ASSERT_TRUE(r.maskB);
    // The bridge is drawn into A alone; B must match its raw bytes exactly.
    EXPECT_EQ(*r.maskB, rawB);
    ASSERT_EQ(r.pathsB.size(), r.pathsA.size());
    // One trace serves both films, since B takes over A's paths.
    EXPECT_EQ(traced.size(), 1u);
}

TEST_F(ManualBridgeBuilderTest, ShapedStylesUseDrawBridgeWithoutLabels) {
    const int w = 1000, h = 80;
    for (const BridgeStyle style : {BridgeStyle::tapered, BridgeStyle::curved, BridgeStyle::natural}) {
        ManualBridgeBuilder::RebuildOptions o = scaleOne(false);
        o.bridgeStyle = style;
        const StencilLayer layer = layerWith(filled(w, h, 255), std::nullopt, {{{20.7, 40.2}, {90.1, 44.9}}});
        const StencilLayer r = ManualBridgeBuilder::rebuild(layer, w, h, o, engine);
        MaskBytes expected = filled(w, h, 255);
        // Shaped styles get the fractional ends as they are, unlike the straight style. The last
        // argument is the sum of the truncated start coordinates, 20 + 40 = 60, and must match
        // what the rebuild passes for the masks to be equal byte for byte.
        IslandBridging::drawBridge(expected, w, h, {20.7, 40.2}, {90.1, 44.9}, 5, style, nullptr, 20 + 40);
        EXPECT_EQ(*r.maskA, expected);
    }
}

TEST_F(ManualBridgeBuilderTest, CorruptBridgeEndsAreSkippedOrClipped) {
    const int w = 200, h = 40;
    const double inf = std::numeric_limits<double>::infinity();
    // One layer holds all four cases: a NaN end, an infinite end, a line wholly left of the
    // picture and a line wholly below it. A single one being drawn would show in mask A.
    const std::vector<BridgeEnds> corrupt{{{std::nan(""), 5}, {20, 5}}, {{0, 0}, {inf, 0}},
                                          {{-1e300, 10}, {-1e299, 10}}, {{5, 1e18}, {5, 2e18}}};
    for (const BridgeStyle style : BridgeStyles::allCases()) {
        ManualBridgeBuilder::RebuildOptions o = scaleOne(true);
        o.motifWidthMM = 50;  // scale 1 at width 200
        o.bridgeStyle = style;
        const StencilLayer r =
            ManualBridgeBuilder::rebuild(layerWith(filled(w, h, 255), filled(w, h, 255), corrupt), w, h, o, engine);
        EXPECT_EQ(*r.maskA, filled(w, h, 255));
    }
    // A straight bridge starting outside the picture is drawn only where it is inside.
    ManualBridgeBuilder::RebuildOptions o = scaleOne(false);
    o.motifWidthMM = 50;
    const StencilLayer clipped =
        ManualBridgeBuilder::rebuild(layerWith(filled(w, h, 255), std::nullopt, {{{-150, 20}, {30, 20}}}), w, h, o, engine);
    // The expected run can start at x = 0: discs centred further left would add no pixel, because
    // the disc at 0 already covers as much of the edge columns as they could.
    EXPECT_EQ(filmPixels(*clipped.maskA, w), horizontalDiscRun(0, 30, 20, 2, w, h));
    // Absurd widths are capped: the whole picture becomes film, quickly.
    o.bridgeWidth = 1e300;
    const StencilLayer wide =
        ManualBridgeBuilder::rebuild(layerWith(filled(w, h, 255), std::nullopt, {{{10, 20}, {30, 20}}}), w, h, o, engine);
    // The capped width must still be large enough to cover all of the 200 x 40 picture from a
    // bridge in its middle.
    EXPECT_EQ(*wide.maskA, filled(w, h, 0));
}

TEST_F(ManualBridgeBuilderTest, FarOutsideEndsAreClippedToThePicture) {
    ManualBridgeBuilder::RebuildOptions o = scaleOne(false);
    o.motifWidthMM = 25;  // scale 1 at width 100: stroke 5, disc radius 2
    const StencilLayer vertical = ManualBridgeBuilder::rebuild(
        layerWith(filled(100, 100, 255), std::nullopt, {{{50, 50}, {50, -150}}}), 100, 100, o, engine);
    const MaskBytes& a = *vertical.maskA;
    // Sampled down column 50: row 10 lies on the line and row 0 is where it leaves the picture. At
    // the inner end, row 50, the disc reaches row 52, and row 53 is the first open one.
    EXPECT_EQ(a[10 * 100 + 50], 0);
    EXPECT_EQ(a[0 * 100 + 50], 0);
    EXPECT_EQ(a[52 * 100 + 50], 0);
    EXPECT_EQ(a[53 * 100 + 50], 255);
    // Ends on both sides far beyond the picture: the run across it.
    const int w = 200, h = 40;
    o.motifWidthMM = 50;
    const StencilLayer across = ManualBridgeBuilder::rebuild(
        layerWith(filled(w, h, 255), std::nullopt, {{{-1e18, 10}, {1e18, 10}}}), w, h, o, engine);
    EXPECT_EQ(filmPixels(*across.maskA, w), horizontalDiscRun(0, w - 1, 10, 2, w, h));
    // Shaped bridges are clipped the same way and drawn where they are inside.
    for (const BridgeStyle style : {BridgeStyle::tapered, BridgeStyle::curved, BridgeStyle::natural}) {
        o.bridgeStyle = style;
        const StencilLayer shaped = ManualBridgeBuilder::rebuild(
            layerWith(filled(w, h, 255), std::nullopt, {{{5, 20}, {5, 1e300}}}), w, h, o, engine);
        // Checks one pixel, five rows below the start on the line itself, because the outline
        // around it varies with the style.
        EXPECT_EQ(shaped.maskA->at(size_t(25 * w + 5)), 0) << int(style);
    }
}

TEST_F(ManualBridgeBuilderTest, UnusableLayersComeBackUnchanged) {
    StencilLayer noMask;
    // The bridge gives the rebuild something to draw, so the unchanged result comes from the
    // missing raw mask and not from an empty bridge list.
    noMask.manualBridges = {{{1, 1}, {5, 5}}};
    const StencilLayer r = ManualBridgeBuilder::rebuild(noMask, 10, 10, scaleOne(true), engine);
    EXPECT_FALSE(r.maskA);
    EXPECT_EQ(r.id(), noMask.id());
    const StencilLayer shortMask = layerWith(filled(5, 5, 255), std::nullopt, {{{1, 1}, {5, 5}}});
    // The raw mask has 25 bytes where 10 x 10 needs 100. Equal handles mean the marker mask was
    // kept, not replaced by a copy. The next check does the same for a width of zero.
    EXPECT_EQ(ManualBridgeBuilder::rebuild(shortMask, 10, 10, scaleOne(true), engine).maskA, shortMask.maskA);
    EXPECT_EQ(ManualBridgeBuilder::rebuild(shortMask, 0, 10, scaleOne(true), engine).maskA, shortMask.maskA);
    // A raw mask B of the wrong size draws nothing into B and gives no film B.
    const StencilLayer badB = layerWith(filled(10, 10, 255), filled(3, 3, 255), {{{1, 1}, {8, 8}}});
    const StencilLayer rb = ManualBridgeBuilder::rebuild(badB, 10, 10, scaleOne(true), engine);
    EXPECT_FALSE(rb.maskB);
    EXPECT_TRUE(traced.size() >= 1u);
}

TEST_F(ManualBridgeBuilderTest, BuiltInTracersSeeTheBridges) {
    // Clearing the recording tracer makes the engine trace the masks itself, so path counts now
    // reflect the real shapes.
    engine.setExternalTracer(nullptr);
    const int w = 120, h = 80;
    MaskBytes raw = filled(w, h, 0);
    for (int y = 10; y < 70; ++y) {
        for (int x = 10; x < 110; ++x) raw[size_t(y) * w + size_t(x)] = 255;
    }
    for (const TracingEngine tracer : TracingEngines::allCases()) {
        ManualBridgeBuilder::RebuildOptions o = scaleOne(false);
        o.motifWidthMM = 30;  // scale 1 at width 120
        o.tracingEngine = tracer;
        o.epsilon = 1;
        const StencilLayer plain = ManualBridgeBuilder::rebuild(layerWith(raw, std::nullopt, {}), w, h, o, engine);
        // A bridge across the whole opening splits it into two openings.
        const StencilLayer bridged =
            ManualBridgeBuilder::rebuild(layerWith(raw, std::nullopt, {{{60, 5}, {60, 75}}}), w, h, o, engine);
        EXPECT_EQ(plain.pathsA.size(), 1u) << TracingEngines::rawValue(tracer);
        EXPECT_EQ(bridged.pathsA.size(), 2u) << TracingEngines::rawValue(tracer);
    }
}

TEST_F(ManualBridgeBuilderTest, AGivenScaleWinsOverTheOneStoredInTheEngine) {
    engine.setExternalTracer(nullptr);
    const int w = 120, h = 80;
    MaskBytes raw = filled(w, h, 0);
    for (int y = 10; y < 70; ++y) {
        for (int x = 10; x < 110; ++x) raw[size_t(y) * w + size_t(x)] = 255;
    }
    const StencilLayer layer = layerWith(raw, std::nullopt, {{{60, 5}, {60, 75}}});
    ManualBridgeBuilder::RebuildOptions o = scaleOne(false);
    o.motifWidthMM = 30;
    StencilEngine atLayerScale;
    // 30 mm over 120 pixels is 0.25 mm per pixel, the layer's true scale. The reference paths come
    // from a separate engine that has this value stored.
    atLayerScale.setTraceMMPerPx(0.25);
    const PathList expected = ManualBridgeBuilder::rebuild(layer, w, h, o, atLayerScale).pathsA;

    engine.setTraceMMPerPx(5);
    // Shows first that the stored scale changes the paths for this layer; otherwise the equality
    // below would hold whichever scale was used.
    ASSERT_NE(ManualBridgeBuilder::rebuild(layer, w, h, o, engine).pathsA, expected)
        << "without a given scale the stored one is used";
    o.traceMMPerPx = 0.25;
    EXPECT_EQ(ManualBridgeBuilder::rebuild(layer, w, h, o, engine).pathsA, expected);
    EXPECT_EQ(engine.traceMMPerPx(), 5) << "the stored scale is left alone";
}

}  // namespace
