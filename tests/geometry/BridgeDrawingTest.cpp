#include "StencilCore/geometry/BridgeDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace stencil;
using namespace stencil::IslandBridging;

namespace {

class BridgeDrawingTest : public ::testing::Test {
protected:
    void TearDown() override { bridgeHooks().reset(); }

    static MaskBytes openMask(int w, int h) { return MaskBytes(size_t(w) * size_t(h), 255); }

    struct Extent {
        int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1, count = 0;
    };
    static Extent filmExtent(const MaskBytes& m, int w, int h) {
        Extent e;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (m[size_t(y) * size_t(w) + size_t(x)] != 0) continue;
                e.minX = std::min(e.minX, x);
                e.maxX = std::max(e.maxX, x);
                e.minY = std::min(e.minY, y);
                e.maxY = std::max(e.maxY, y);
                ++e.count;
            }
        }
        return e;
    }
    // Mean row of the film pixels in columns [x0, x1].
    static double meanFilmRow(const MaskBytes& m, int w, int h, int x0, int x1) {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (m[size_t(y) * size_t(w) + size_t(x)] == 0) {
                    sum += y;
                    ++count;
                }
            }
        }
        return count == 0 ? -1 : sum / count;
    }
    static int filmInColumn(const MaskBytes& m, int w, int h, int x) {
        int count = 0;
        for (int y = 0; y < h; ++y) count += m[size_t(y) * size_t(w) + size_t(x)] == 0 ? 1 : 0;
        return count;
    }
};

TEST_F(BridgeDrawingTest, StraightBridgeClearsSquareStampedBand) {
    MaskBytes m = openMask(32, 24);
    drawBridge(m, 32, 24, {10, 10}, {20, 10}, 5, BridgeStyle::straight, nullptr, 0);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool inBand = y >= 8 && y <= 12 && x >= 8 && x <= 22;
            EXPECT_EQ(m[size_t(y) * 32 + size_t(x)], inBand ? 0 : 255) << x << "," << y;
        }
    }
}

TEST_F(BridgeDrawingTest, StraightBridgeStopsAfter2000Stamps) {
    const int w = 2600, h = 5;
    MaskBytes m = openMask(w, h);
    drawBridge(m, w, h, {0, 2}, {2500, 2}, 1, BridgeStyle::straight, nullptr, 0);
    // Stroke 1 stamps 3 x 3 squares; the last of 2000 stamps is centred on column 1999.
    const Extent e = filmExtent(m, w, h);
    EXPECT_EQ(e.minX, 0);
    EXPECT_EQ(e.maxX, 2000);
    EXPECT_EQ(e.minY, 1);
    EXPECT_EQ(e.maxY, 3);
}

TEST_F(BridgeDrawingTest, StraightBridgeRoundsEndsHalfAwayFromZeroAndClips) {
    MaskBytes m = openMask(10, 10);
    // (-2.5 -> -3, 4.5 -> 5): the stamps left of the mask are clipped away.
    drawBridge(m, 10, 10, {-2.5, 4.5}, {1.5, 4.5}, 2, BridgeStyle::straight, nullptr, 0);
    const Extent e = filmExtent(m, 10, 10);
    EXPECT_EQ(e.minX, 0);
    EXPECT_EQ(e.maxX, 3);  // end pixel 2, half 1
    EXPECT_EQ(e.minY, 4);
    EXPECT_EQ(e.maxY, 6);
}

TEST_F(BridgeDrawingTest, EqualEndsStampOneShape) {
    MaskBytes straight = openMask(20, 20);
    drawBridge(straight, 20, 20, {10, 10}, {10, 10}, 4, BridgeStyle::straight, nullptr, 0);
    EXPECT_EQ(filmExtent(straight, 20, 20).count, 25);  // one 5 x 5 square
    MaskBytes tapered = openMask(20, 20);
    drawBridge(tapered, 20, 20, {10, 10}, {10, 10}, 4, BridgeStyle::tapered, nullptr, 0);
    EXPECT_EQ(filmExtent(tapered, 20, 20).count, 21);  // one disc of radius 2
}

TEST_F(BridgeDrawingTest, CorruptEndsDrawNothing) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    for (const BridgeStyle style : BridgeStyles::allCases()) {
        for (const Point bad : {Point{nan, 3}, Point{3, inf}, Point{1e12, 3}, Point{-1e9, -1e9}}) {
            MaskBytes m = openMask(16, 16);
            drawBridge(m, 16, 16, {3, 3}, bad, 3, style, nullptr, 0);
            EXPECT_EQ(m, openMask(16, 16));
        }
    }
    MaskBytes tooSmall(10, 255);
    drawBridge(tooSmall, 16, 16, {1, 1}, {5, 5}, 3, BridgeStyle::straight, nullptr, 0);
    EXPECT_EQ(tooSmall, MaskBytes(10, 255));
}

TEST_F(BridgeDrawingTest, TaperWidthsAreWidestAtTheEnds) {
    const std::vector<double> widths = taperWidths(21, 4);
    ASSERT_EQ(widths.size(), 21u);
    EXPECT_NEAR(widths.front(), 1.9 * 4, 1e-9);
    EXPECT_NEAR(widths.back(), 1.9 * 4, 1e-9);
    EXPECT_DOUBLE_EQ(widths[10], 4.0);
    for (size_t i = 1; i <= 10; ++i) EXPECT_LE(widths[i], widths[i - 1]);
    EXPECT_EQ(taperWidths(1, 6), std::vector<double>{6});
    EXPECT_EQ(taperWidths(0, 6), std::vector<double>{6});
}

TEST_F(BridgeDrawingTest, TaperedBridgeIsWiderAtItsEnds) {
    const int w = 80, h = 40;
    MaskBytes m = openMask(w, h);
    drawBridge(m, w, h, {15, 20}, {65, 20}, 6, BridgeStyle::tapered, nullptr, 0);
    // End width 11.4 -> disc radius 6 (13 rows); middle width 6 -> radius 3 (7 rows).
    EXPECT_EQ(filmInColumn(m, w, h, 15), 13);
    EXPECT_EQ(filmInColumn(m, w, h, 65), 13);
    EXPECT_EQ(filmInColumn(m, w, h, 40), 7);
}

TEST_F(BridgeDrawingTest, ResamplePolylineSpacesPointsEvenly) {
    const std::vector<Point> points = resamplePolyline({{0, 0}, {7, 0}, {7, 7}}, 0.7);
    ASSERT_EQ(points.size(), 20u);  // 14 / 0.7
    EXPECT_EQ(points.front(), (Point{0, 0}));
    EXPECT_NEAR(points.back().x, 7, 1e-12);
    EXPECT_NEAR(points.back().y, 7, 1e-12);
    const double spacing = 14.0 / 19.0;
    EXPECT_NEAR(points[5].x, 5 * spacing, 1e-12);
    EXPECT_NEAR(points[15].y, 15 * spacing - 7, 1e-12);
    // Short and degenerate lines.
    EXPECT_EQ(resamplePolyline({{0, 0}, {1, 0}}, 0.7).size(), 2u);
    EXPECT_EQ(resamplePolyline({{2, 2}, {2, 2}}, 0.7), std::vector<Point>{(Point{2, 2})});
    EXPECT_EQ(resamplePolyline({{2, 2}}, 0.7).size(), 1u);
}

TEST_F(BridgeDrawingTest, StampDiscsRoundsHalfRadiusToEven) {
    struct Case {
        double width;
        int radius;
    };
    for (const Case c : {Case{5, 2}, Case{7, 4}, Case{3, 2}, Case{1, 1}, Case{0.2, 1}, Case{9, 4}}) {
        MaskBytes m = openMask(21, 21);
        stampDiscs(m, 21, 21, {{10, 10}}, {c.width});
        const Extent e = filmExtent(m, 21, 21);
        EXPECT_EQ(e.maxY - e.minY, 2 * c.radius) << c.width;
        // Disc of all offsets with dx² + dy² <= r² + r.
        int expected = 0;
        for (int dy = -c.radius; dy <= c.radius; ++dy) {
            for (int dx = -c.radius; dx <= c.radius; ++dx) expected += dx * dx + dy * dy <= c.radius * (c.radius + 1);
        }
        EXPECT_EQ(e.count, expected) << c.width;
    }
    EXPECT_EQ(filmExtent([] {
                  MaskBytes m = openMask(21, 21);
                  stampDiscs(m, 21, 21, {{10, 10}}, {5}); return m; }(), 21, 21).count, 21);
}

TEST_F(BridgeDrawingTest, StampDiscsIgnoresMismatchedOrBadInput) {
    MaskBytes m = openMask(12, 12);
    stampDiscs(m, 12, 12, {{5, 5}, {6, 6}}, {3});
    stampDiscs(m, 12, 12, {}, {});
    stampDiscs(m, 12, 12, {{std::nan(""), 5}}, {3});
    EXPECT_EQ(m, openMask(12, 12));
    stampDiscs(m, 12, 12, {{5, 5}}, {std::numeric_limits<double>::infinity()});
    EXPECT_EQ(filmExtent(m, 12, 12).count, 144);  // an endless width covers the mask, no overflow
}

TEST_F(BridgeDrawingTest, CurvedBridgeBendsToTheSeedSide) {
    const int w = 100, h = 80;
    // Seed 4 (even): first control point on the side of the normal (-d.y, d.x) = (0, 1), i.e. below.
    MaskBytes even = openMask(w, h);
    drawBridge(even, w, h, {20, 40}, {80, 40}, 2, BridgeStyle::curved, nullptr, 4);
    EXPECT_GT(meanFilmRow(even, w, h, 30, 40), 41.5);
    EXPECT_LT(meanFilmRow(even, w, h, 60, 70), 38.5);
    MaskBytes odd = openMask(w, h);
    drawBridge(odd, w, h, {20, 40}, {80, 40}, 2, BridgeStyle::curved, nullptr, 5);
    EXPECT_LT(meanFilmRow(odd, w, h, 30, 40), 38.5);
    EXPECT_GT(meanFilmRow(odd, w, h, 60, 70), 41.5);
}

TEST_F(BridgeDrawingTest, CurvedBridgeAvoidsFilmWhenLabelsAreGiven) {
    const int w = 100, h = 80;
    // Film below the line on the left half: the first candidate (seed 4) bends into it.
    std::vector<int32_t> labels(size_t(w) * size_t(h), 0);
    for (int y = 42; y < h; ++y) {
        for (int x = 25; x < 50; ++x) labels[size_t(y) * size_t(w) + size_t(x)] = 1;
    }
    MaskBytes m = openMask(w, h);
    drawBridge(m, w, h, {20, 40}, {80, 40}, 2, BridgeStyle::curved, &labels, 4);
    EXPECT_LT(meanFilmRow(m, w, h, 30, 40), 38.5);  // the mirrored candidate was taken
    EXPECT_GT(meanFilmRow(m, w, h, 60, 70), 41.5);

    // Film everywhere: all eight candidates fail, the bridge is drawn straight and tapered.
    std::fill(labels.begin(), labels.end(), 7);
    MaskBytes blocked = openMask(w, h);
    drawBridge(blocked, w, h, {20, 40}, {80, 40}, 4, BridgeStyle::curved, &labels, 4);
    MaskBytes tapered = openMask(w, h);
    drawBridge(tapered, w, h, {20, 40}, {80, 40}, 4, BridgeStyle::tapered, nullptr, 4);
    EXPECT_EQ(blocked, tapered);
}

TEST_F(BridgeDrawingTest, CurvedBridgeRejectsCandidatesLeavingTheMask) {
    const int w = 100, h = 60;
    // Along the top edge both S-curves of the first pair bend out of the mask on one half; the second
    // pair (0.3, 0.0) with the seed's sign bends only downward and is taken.
    const std::vector<int32_t> labels(size_t(w) * size_t(h), 0);
    MaskBytes m = openMask(w, h);
    drawBridge(m, w, h, {20, 3}, {80, 3}, 2, BridgeStyle::curved, &labels, 4);
    EXPECT_GT(meanFilmRow(m, w, h, 55, 65), 5.0);
    for (int x = 30; x <= 70; ++x) EXPECT_EQ(m[size_t(x)], 255) << x;  // nothing on the top row mid-span
    // Without labels the first candidate is taken and runs off the top on its second half.
    MaskBytes unchecked = openMask(w, h);
    drawBridge(unchecked, w, h, {20, 3}, {80, 3}, 2, BridgeStyle::curved, nullptr, 4);
    EXPECT_LT(meanFilmRow(unchecked, w, h, 55, 65), 3.0);
}

TEST_F(BridgeDrawingTest, NaturalBridgePhaseUsesSeedMagnitude) {
    const int w = 100, h = 80;
    const auto draw = [&](int seed) {
        MaskBytes m = openMask(w, h);
        drawBridge(m, w, h, {10, 40}, {90, 40}, 6, BridgeStyle::natural, nullptr, seed);
        return m;
    };
    // -3 and 3 are both odd (same bend) and have the phase 3.
    EXPECT_EQ(draw(-3), draw(3));
    // 3 and 10 share the phase but not the bend side; 3 and 5 share the bend but not the phase.
    EXPECT_NE(draw(3), draw(10));
    EXPECT_NE(draw(3), draw(5));
}

TEST_F(BridgeDrawingTest, ShaperHookDrawsInsteadOfBuiltInShapes) {
    bool called = false;
    double seenWidth = 0;
    bridgeHooks().setShaper([&](Point, Point, double width, int seed) -> std::optional<std::vector<BridgeStroke>> {
        called = true;
        seenWidth = width;
        // Reading the hooks from inside a hook must not deadlock.
        EXPECT_EQ(bridgeHooks().mmPerPixel(), 0.25);
        if (seed == 1) return std::vector<BridgeStroke>{};  // empty: fall through
        return std::vector<BridgeStroke>{{{{3, 3}}, {1}}, {{{8, 8}, {9, 9}}, {1}} /* unusable */};
    });
    MaskBytes m = openMask(20, 20);
    drawBridge(m, 20, 20, {2, 10}, {18, 10}, 1, BridgeStyle::straight, nullptr, 0);
    EXPECT_TRUE(called);
    EXPECT_EQ(seenWidth, 2.0);  // at least 2
    const Extent e = filmExtent(m, 20, 20);
    EXPECT_EQ(e.count, 9);  // only the one usable disc of radius 1
    EXPECT_EQ(e.minX, 2);
    EXPECT_EQ(e.maxX, 4);

    MaskBytes fallback = openMask(20, 20);
    drawBridge(fallback, 20, 20, {2, 10}, {18, 10}, 1, BridgeStyle::straight, nullptr, 1);
    MaskBytes plain = openMask(20, 20);
    bridgeHooks().reset();
    drawBridge(plain, 20, 20, {2, 10}, {18, 10}, 1, BridgeStyle::straight, nullptr, 1);
    EXPECT_EQ(fallback, plain);
}

TEST_F(BridgeDrawingTest, OverrideAndWidthScaleHooks) {
    const auto drawPlain = [](BridgeStyle style, int stroke) {
        MaskBytes m = openMask(40, 40);
        drawBridge(m, 40, 40, {5, 20}, {35, 20}, stroke, style, nullptr, 0);
        return m;
    };
    const MaskBytes straight4 = drawPlain(BridgeStyle::straight, 4);
    const MaskBytes straight6 = drawPlain(BridgeStyle::straight, 6);

    // The override's style replaces the requested one (and drops a plain shaper).
    bridgeHooks().setShaper([](Point, Point, double, int) -> std::optional<std::vector<BridgeStroke>> {
        return std::vector<BridgeStroke>{{{{1, 1}}, {1}}};
    });
    bridgeHooks().setOverride([](Point, Point) -> std::optional<BridgeOverride> {
        BridgeOverride o;
        o.style = BridgeStyle::straight;
        o.widthFactor = 1.5;  // round(4 x 1.5) = 6
        return o;
    });
    MaskBytes m = openMask(40, 40);
    drawBridge(m, 40, 40, {5, 20}, {35, 20}, 4, BridgeStyle::curved, nullptr, 0);
    EXPECT_EQ(m, straight6);

    // An absent override result changes nothing; the width scale widens only above 1.
    bridgeHooks().reset();
    bridgeHooks().setOverride([](Point, Point) -> std::optional<BridgeOverride> { return std::nullopt; });
    bridgeHooks().setWidthScale([](Point, Point) { return 0.5; });
    EXPECT_EQ(drawPlain(BridgeStyle::straight, 4), straight4);
    bridgeHooks().setWidthScale([](Point, Point) { return 1.5; });
    EXPECT_EQ(drawPlain(BridgeStyle::straight, 4), straight6);
}

TEST_F(BridgeDrawingTest, ReinforcementWidensThinWebsOnly) {
    const int w = 40, h = 30;
    // Openings everywhere except a film line of 1 pixel at column 10 and a band of 5 at columns 25 ... 29.
    MaskBytes m = openMask(w, h);
    for (int y = 0; y < h; ++y) {
        m[size_t(y) * w + 10] = 0;
        for (int x = 25; x < 30; ++x) m[size_t(y) * w + size_t(x)] = 0;
    }
    reinforceThinWebs(m, w, h, 5);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool film = (x >= 8 && x <= 12) || (x >= 25 && x < 30);
            ASSERT_EQ(m[size_t(y) * w + size_t(x)], film ? 0 : 255) << x << "," << y;
        }
    }
}

TEST_F(BridgeDrawingTest, ReinforcementSkipsKernelsThatDoNotFit) {
    const int w = 9, h = 20;
    MaskBytes m = openMask(w, h);
    for (int y = 0; y < h; ++y) m[size_t(y) * w + 4] = 0;
    const MaskBytes before = m;
    reinforceThinWebs(m, w, h, 9);  // d >= width
    EXPECT_EQ(m, before);
    reinforceThinWebs(m, w, h, 1);  // d < 3
    EXPECT_EQ(m, before);
    reinforceThinWebs(m, w, h, 4);  // even kernel: made odd, 5
    EXPECT_EQ(filmInColumn(m, w, h, 2), h);
    EXPECT_EQ(filmInColumn(m, w, h, 1), 0);
}

TEST_F(BridgeDrawingTest, RestrictPartBKeepsOnlyDifferingComponents) {
    const int w = 30, h = 20;
    MaskBytes a(size_t(w) * h, 0);
    const auto open = [&](MaskBytes& m, int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) m[size_t(y) * w + size_t(x)] = 255;
        }
    };
    open(a, 2, 2, 9, 9);      // component 1
    open(a, 10, 10, 12, 12);  // touches component 1 only diagonally at (9,9)-(10,10)
    open(a, 20, 2, 27, 9);    // component 2, identical in both
    EXPECT_FALSE(restrictPartB(a, a, w, h).has_value());

    MaskBytes b = a;
    for (int y = 2; y <= 9; ++y) b[size_t(y) * w + 5] = 0;  // a bridge of film B across component 1
    const std::optional<MaskBytes> restricted = restrictPartB(a, b, w, h);
    ASSERT_TRUE(restricted.has_value());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + size_t(x);
            const bool inFirst = (x >= 2 && x <= 9 && y >= 2 && y <= 9) || (x >= 10 && x <= 12 && y >= 10 && y <= 12);
            EXPECT_EQ((*restricted)[i], inFirst ? b[i] : 0) << x << "," << y;
        }
    }
}

TEST_F(BridgeDrawingTest, RestrictPartBRejectsBadSizes) {
    const MaskBytes a(20, 255);
    MaskBytes b(20, 0);
    EXPECT_FALSE(restrictPartB(a, b, 5, 3).has_value());
    EXPECT_FALSE(restrictPartB(a, MaskBytes(19, 0), 5, 4).has_value());
    EXPECT_FALSE(restrictPartB(a, b, 0, 4).has_value());
    EXPECT_FALSE(restrictPartB(a, b, -5, -4).has_value());
    EXPECT_TRUE(restrictPartB(a, b, 5, 4).has_value());
}

}  // namespace
