#include "StencilCore/geometry/IslandBridging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>

using namespace stencil;
using namespace stencil::IslandBridging;

namespace {

struct Canvas {
    int w;
    int h;
    MaskBytes m;
    Canvas(int w_, int h_, uint8_t value = 0) : w(w_), h(h_), m(size_t(w_) * size_t(h_), value) {}
    uint8_t& at(int x, int y) { return m[size_t(y) * size_t(w) + size_t(x)]; }
    void rect(int x0, int y0, int x1, int y1, uint8_t v) {  // inclusive corners
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) at(x, y) = v;
        }
    }
    // Pixels whose centre lies within `radius` of (cx, cy).
    void disc(double cx, double cy, double radius, uint8_t v) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) at(x, y) = v;
            }
        }
    }
    int count(uint8_t v) const { return int(std::count(m.begin(), m.end(), v)); }
};

// Film pixels (0) that are not 4-connected to the film on the picture border.
int detachedFilmPixels(const MaskBytes& m, int w, int h) {
    std::vector<uint8_t> seen(m.size(), 0);
    std::vector<size_t> stack;
    const auto push = [&](size_t i) {
        if (m[i] == 0 && seen[i] == 0) {
            seen[i] = 1;
            stack.push_back(i);
        }
    };
    for (int x = 0; x < w; ++x) {
        push(size_t(x));
        push(size_t(h - 1) * size_t(w) + size_t(x));
    }
    for (int y = 0; y < h; ++y) {
        push(size_t(y) * size_t(w));
        push(size_t(y) * size_t(w) + size_t(w - 1));
    }
    while (!stack.empty()) {
        const size_t i = stack.back();
        stack.pop_back();
        const size_t x = i % size_t(w);
        const size_t y = i / size_t(w);
        if (x + 1 < size_t(w)) push(i + 1);
        if (x > 0) push(i - 1);
        if (y + 1 < size_t(h)) push(i + size_t(w));
        if (y > 0) push(i - size_t(w));
    }
    int detached = 0;
    for (size_t i = 0; i < m.size(); ++i) detached += (m[i] == 0 && seen[i] == 0) ? 1 : 0;
    return detached;
}

double distanceToSegment(Point m, Point a, Point b) {
    const Point d = b - a;
    const double len2 = d.x * d.x + d.y * d.y;
    double t = len2 < 1e-9 ? 0 : std::clamp(((m.x - a.x) * d.x + (m.y - a.y) * d.y) / len2, 0.0, 1.0);
    return std::hypot(m.x - (a.x + t * d.x), m.y - (a.y + t * d.y));
}

Point mid(const std::pair<Point, Point>& bridge) {
    return {(bridge.first.x + bridge.second.x) / 2, (bridge.first.y + bridge.second.y) / 2};
}

class IslandBridgingTest : public ::testing::Test {
protected:
    void TearDown() override { bridgeHooks().reset(); }

    static BridgeOptions options(int bridgeWidth) {
        BridgeOptions o;
        o.bridgeWidth = bridgeWidth;
        o.minIslandArea = 1;
        return o;
    }
};

TEST(BridgeStabilityTest, RequiredBridges) {
    struct Case {
        BridgeStability stability;
        double area;
        double perimeter;
        int expected;
    };
    const Case cases[] = {
        {{true, 0}, 99.9, 1000, 1},   {{true, 0}, 100, 0, 2},        {{true, 0}, 999.9, 0, 2},
        {{true, 0}, 1000, 0, 3},      {{false, 0}, 5000, 0, 3},      {{true, 60}, 1500, 200, 4},
        {{true, 60}, 1500, 120, 3},   {{true, 60}, 10, 121, 3},      {{true, -5}, 10, 1e6, 1},
        {{true, 1e-300}, 10, 1e300, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.stability.required(c.area, c.perimeter), c.expected) << c.area << " " << c.perimeter;
    }
}

TEST(BridgeStabilityTest, WidthFactor) {
    const BridgeStability on{true, 0};
    EXPECT_EQ(on.widthFactor(999.999), 1.0);
    EXPECT_EQ(on.widthFactor(1000), 1.25);
    EXPECT_EQ(on.widthFactor(3999.999), 1.25);
    EXPECT_EQ(on.widthFactor(4000), 1.5);
    const BridgeStability off{false, 60};
    for (const double area : {0.0, 1000.0, 4000.0, 1e9}) EXPECT_EQ(off.widthFactor(area), 1.0);
    EXPECT_EQ((BridgeStability{true, 60}), (BridgeStability{true, 60}));
    EXPECT_NE((BridgeStability{true, 60}), (BridgeStability{true, 61}));
}

TEST(SortIndicesByKeyTest, StableAscending) {
    std::vector<int> indices{0, 1, 2, 3};
    sortIndicesByKey(indices, {2, 1, 2, 0});
    EXPECT_EQ(indices, (std::vector<int>{3, 1, 0, 2}));
    std::vector<int> subset{2, 0};
    sortIndicesByKey(subset, {5, 0, 5});
    EXPECT_EQ(subset, (std::vector<int>{2, 0}));
    std::vector<int> withNaN{0, 1, 2};
    sortIndicesByKey(withNaN, {std::nan(""), 3, 1});
    EXPECT_EQ(withNaN, (std::vector<int>{2, 1, 0}));
}

TEST_F(IslandBridgingTest, DegenerateInputComesBackUnchanged) {
    int reports = 0;
    BridgeOptions o = options(5);
    o.report = [&](int) { ++reports; };
    const MaskBytes small(4 * 9, 255);
    BridgeResult r = applyBridges(small, 4, 9, o);
    EXPECT_EQ(r.maskA, small);
    EXPECT_EQ(r.maskB, small);
    const MaskBytes shortMask(10 * 10 - 1, 255);
    r = applyBridges(shortMask, 10, 10, o);
    EXPECT_EQ(r.maskA, shortMask);
    EXPECT_TRUE(r.bridgesA.empty());
    EXPECT_EQ(reports, 0);
}

TEST_F(IslandBridgingTest, MaskWithoutOpeningsHasNoIslands) {
    const Canvas c(40, 30, 0);
    std::vector<int> reported;
    BridgeOptions o = options(5);
    o.splitMode = true;
    o.stability = {true, 10};
    o.report = [&](int weak) { reported.push_back(weak); };
    const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
    EXPECT_EQ(r.maskA, c.m);
    EXPECT_EQ(r.maskB, c.m);
    EXPECT_TRUE(r.bridgesA.empty());
    EXPECT_TRUE(r.bridgesB.empty());
    EXPECT_EQ(reported, std::vector<int>{0});
}

// A film disc 20 pixels across in an opening, 10 pixels from the opening's left edge and farther from
// the others: the only bridge runs left along the shortest ray.
Canvas discInOpening() {
    Canvas c(100, 100, 0);
    c.rect(20, 20, 79, 79, 255);
    c.disc(39.5, 49.5, 10, 0);
    return c;
}

TEST_F(IslandBridgingTest, DiscInOpeningGetsOneBridgeAlongTheShortestRay) {
    const Canvas c = discInOpening();
    ASSERT_GT(detachedFilmPixels(c.m, c.w, c.h), 0);
    const BridgeResult r = applyBridges(c.m, c.w, c.h, options(5));
    ASSERT_EQ(r.bridgesA.size(), 1u);
    const auto [p1, p2] = r.bridgesA[0];
    EXPECT_LT(p2.x, p1.x);                     // towards the near (left) edge
    EXPECT_NEAR(p1.y, p2.y, 0.5);              // along the horizontal ray
    EXPECT_EQ(p2.x, 19);                       // first film pixel left of the opening
    EXPECT_NEAR(p1.x, 29, 1.01);               // first sample outside the disc
    EXPECT_EQ(r.bridgesB, r.bridgesA);
    EXPECT_EQ(r.maskB, r.maskA);
    EXPECT_EQ(detachedFilmPixels(r.maskA, c.w, c.h), 0);
    // Only the bridge changed the mask: right of the disc the opening is untouched.
    for (int x = 51; x < 80; ++x) EXPECT_EQ(r.maskA[size_t(49) * 100 + size_t(x)], 255);
}

TEST_F(IslandBridgingTest, IslandBelowMinimumAreaIsCutOut) {
    const Canvas c = discInOpening();
    const int discArea = c.count(0) - (100 * 100 - 60 * 60);
    BridgeOptions o = options(5);
    o.minIslandArea = discArea + 1;
    const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
    EXPECT_TRUE(r.bridgesA.empty());
    Canvas expected(100, 100, 0);
    expected.rect(20, 20, 79, 79, 255);
    EXPECT_EQ(r.maskA, expected.m);
    EXPECT_EQ(r.maskB, expected.m);
    o.minIslandArea = discArea;  // exactly the area: kept and bridged
    EXPECT_EQ(applyBridges(c.m, c.w, c.h, o).bridgesA.size(), 1u);
}

TEST_F(IslandBridgingTest, NarrowGapGivesNoCandidateAndNoWeakIsland) {
    Canvas c(60, 60, 0);
    c.rect(18, 18, 41, 41, 255);
    c.rect(20, 20, 39, 39, 0);  // island with a gap of 2 pixels all round
    std::vector<int> reported;
    BridgeOptions o = options(5);
    o.stability = {true, 1};
    o.report = [&](int weak) { reported.push_back(weak); };
    const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
    EXPECT_TRUE(r.bridgesA.empty());
    EXPECT_EQ(r.maskA, c.m);
    EXPECT_EQ(reported, std::vector<int>{0});
}

TEST_F(IslandBridgingTest, BridgeLengthLimitCutsOutSmallFarIslands) {
    // Scale 0.2: islands of at least round(2500 x 0.04) = 100 pixels keep their long candidates.
    Canvas c(160, 80, 0);
    c.rect(10, 10, 69, 69, 255);
    c.rect(36, 36, 43, 43, 0);  // 64 pixels, gap 26
    c.rect(90, 10, 149, 69, 255);
    c.rect(114, 34, 125, 45, 0);  // 144 pixels, gap 24
    BridgeOptions o = options(3);
    o.scale = 0.2;
    o.maxBridgeLength = 10;
    const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
    ASSERT_EQ(r.bridgesA.size(), 1u);
    EXPECT_GT(r.bridgesA[0].first.x, 100);  // the big island's bridge
    for (int y = 36; y <= 43; ++y) {
        for (int x = 36; x <= 43; ++x) EXPECT_EQ(r.maskA[size_t(y) * 160 + size_t(x)], 255);
    }
    EXPECT_EQ(detachedFilmPixels(r.maskA, c.w, c.h), 0);
    // Without the limit both islands are bridged.
    o.maxBridgeLength = 0;
    EXPECT_EQ(applyBridges(c.m, c.w, c.h, o).bridgesA.size(), 2u);
}

// The size from which an island keeps its long candidates is round(2500 x scale²), the square taken
// first. At these scales the area sits on a half, where multiplying by the scale twice in turn rounds
// to the other side; an island of exactly that many pixels is kept or cut out accordingly.
TEST_F(IslandBridgingTest, BigIslandSizeSquaresTheScaleFirst) {
    struct Case {
        int area;
        double scale;
    };
    const Case cases[] = {{74, 0.17262676501632068}, {86, 0.18601075237738274}};
    for (const Case& k : cases) {
        Canvas c(80, 80, 0);
        c.rect(10, 10, 69, 69, 255);
        for (int p = 0; p < k.area; ++p) c.at(35 + p % 10, 35 + p / 10) = 0;  // gap of 25
        const double bigArea = std::round(2500 * (k.scale * k.scale));
        ASSERT_NE(bigArea, std::round(2500 * k.scale * k.scale)) << "fixture is not on the half";
        BridgeOptions o = options(3);
        o.scale = k.scale;
        o.maxBridgeLength = 10;
        const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
        const bool big = k.area >= bigArea;
        EXPECT_EQ(r.bridgesA.size(), big ? 1u : 0u) << "area " << k.area;
        EXPECT_EQ(r.maskA[size_t(36) * 80 + 36], big ? 0 : 255) << "area " << k.area;
    }
}

TEST_F(IslandBridgingTest, SplitModeKeepsFilmBBridgesAwayFromFilmA) {
    Canvas c(120, 120, 0);
    c.rect(10, 10, 109, 109, 255);
    c.disc(59.5, 59.5, 14, 0);
    BridgeOptions o = options(5);
    o.splitMode = true;
    const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
    ASSERT_EQ(r.bridgesA.size(), 1u);
    ASSERT_EQ(r.bridgesB.size(), 1u);
    EXPECT_GE(distanceToSegment(mid(r.bridgesB[0]), r.bridgesA[0].first, r.bridgesA[0].second), 4.0 * 5);
    EXPECT_EQ(detachedFilmPixels(r.maskA, c.w, c.h), 0);
    EXPECT_EQ(detachedFilmPixels(r.maskB, c.w, c.h), 0);
    EXPECT_NE(r.maskA, r.maskB);
}

// An island whose only gap wider than 3 pixels is a channel to the right: one candidate direction.
Canvas islandWithOneChannel() {
    Canvas c(100, 100, 0);
    c.rect(38, 38, 61, 61, 255);
    c.rect(40, 40, 59, 59, 0);
    c.rect(60, 48, 89, 51, 255);
    return c;
}

TEST_F(IslandBridgingTest, SplitModeReusesFilmABridgeWhenNothingElseHolds) {
    const Canvas c = islandWithOneChannel();
    BridgeOptions o = options(3);
    o.splitMode = true;
    const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
    ASSERT_EQ(r.bridgesA.size(), 1u);
    EXPECT_EQ(r.bridgesB, r.bridgesA);
    EXPECT_EQ(r.maskB, r.maskA);
    EXPECT_EQ(detachedFilmPixels(r.maskB, c.w, c.h), 0);
}

TEST_F(IslandBridgingTest, SplitModeFallsBackToSmallerSpacing) {
    // Two rays only (right and down), their bridges 2.2 to 4 stroke widths apart at the midpoints.
    Canvas c(100, 100, 0);
    c.rect(38, 38, 61, 61, 255);
    c.rect(40, 40, 59, 59, 0);
    c.rect(60, 48, 71, 51, 255);
    c.rect(48, 60, 51, 71, 255);
    BridgeOptions o = options(5);
    o.splitMode = true;
    const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
    ASSERT_EQ(r.bridgesA.size(), 1u);
    ASSERT_EQ(r.bridgesB.size(), 1u);
    EXPECT_NE(r.bridgesB[0], r.bridgesA[0]);
    const double gap = distanceToSegment(mid(r.bridgesB[0]), r.bridgesA[0].first, r.bridgesA[0].second);
    EXPECT_LT(gap, 4.0 * 5);
    EXPECT_GE(gap, 2.0 * 5);
}

TEST_F(IslandBridgingTest, SplitModeFallsBackToTheSmallestSpacing) {
    // An island in a ring of 1 pixel with two channels, along the rays at 0 and 22.5 degrees from about
    // its centroid. The shorter one holds film A; the midpoint of the other lies between 1.2 and 2 stroke
    // widths from it, so only the last spacing gives film B a bridge of its own instead of reusing A's.
    Canvas c(110, 100, 0);
    c.rect(39, 39, 60, 60, 255);
    c.rect(40, 40, 59, 59, 0);
    c.rect(60, 48, 69, 51, 255);
    const double angle = std::numbers::pi / 8;
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            // Pixels within 1.5 of the ray segment from 10 to 24 pixels out of the centroid.
            const double along = (x - 49.5) * std::cos(angle) + (y - 49.5) * std::sin(angle);
            const double across = -(x - 49.5) * std::sin(angle) + (y - 49.5) * std::cos(angle);
            if (along >= 10 && along <= 24 && std::fabs(across) <= 1.5) c.at(x, y) = 255;
        }
    }
    BridgeOptions o = options(5);
    o.splitMode = true;
    const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
    ASSERT_EQ(r.bridgesA.size(), 1u);
    EXPECT_LT(r.bridgesA[0].second.y, 52);  // the channel along the row
    ASSERT_EQ(r.bridgesB.size(), 1u);
    EXPECT_NE(r.bridgesB[0], r.bridgesA[0]);
    const double gap = distanceToSegment(mid(r.bridgesB[0]), r.bridgesA[0].first, r.bridgesA[0].second);
    EXPECT_LT(gap, 2.0 * 5);
    EXPECT_GE(gap, 1.2 * 5);
    EXPECT_EQ(detachedFilmPixels(r.maskB, c.w, c.h), 0);
}

TEST_F(IslandBridgingTest, StableBridgesSpreadAroundLargeIslands) {
    // Scale 0.25: one pixel is 1 mm. A 75 x 20 island is 1500 mm² with a rim of 186 mm: with a span
    // of 60 mm it needs 4 bridges, at least 35 degrees apart around its centroid.
    Canvas c(140, 90, 0);
    c.rect(15, 20, 124, 69, 255);
    c.rect(32, 35, 106, 54, 0);
    BridgeOptions o = options(3);
    o.scale = 0.25;
    o.stability = {true, 60};
    std::vector<int> reported;
    o.report = [&](int weak) { reported.push_back(weak); };
    const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
    ASSERT_EQ(r.bridgesA.size(), 4u);
    EXPECT_EQ(reported, std::vector<int>{0});
    const Point centroid{69, 44.5};
    std::vector<double> angles;
    for (const auto& [p1, p2] : r.bridgesA) angles.push_back(std::atan2(p1.y - centroid.y, p1.x - centroid.x));
    for (size_t i = 0; i < angles.size(); ++i) {
        for (size_t j = i + 1; j < angles.size(); ++j) {
            EXPECT_GE(std::fabs(std::remainder(angles[i] - angles[j], 2 * std::numbers::pi)), 0.6108652381980153);
        }
    }
    EXPECT_EQ(detachedFilmPixels(r.maskA, c.w, c.h), 0);
    // Stable bridges off: the spanning forest alone.
    o.stability = {false, 60};
    EXPECT_EQ(applyBridges(c.m, c.w, c.h, o).bridgesA.size(), 1u);
}

// The span is the longest rim one bridge may hold. A wider span asks fewer bridges of an island: its weak
// count falls because the island is held by fewer bridges, not because it is held better. A narrower span
// never takes a bridge away. Advice against weak islands therefore asks for a narrower span.
TEST_F(IslandBridgingTest, AWiderSpanSilencesAWeakIslandWithFewerBridges) {
    // Scale 0.25: one pixel is 1 mm. The 75 x 20 island of 1500 mm² has a rim of 186 mm.
    Canvas c(140, 90, 0);
    c.rect(15, 20, 124, 69, 255);
    c.rect(32, 35, 106, 54, 0);
    struct Outcome {
        double spanMM;
        size_t bridges;
        int weak;
    };
    std::vector<Outcome> outcomes;
    for (const double span : {10.0, 20.0, 40.0, 60.0, 120.0, 240.0}) {
        BridgeOptions o = options(3);
        o.scale = 0.25;
        o.splitMode = true;
        o.stability = {true, span};
        int weak = -1;
        o.report = [&weak](int n) { weak = n; };
        const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
        outcomes.push_back({span, r.bridgesA.size(), weak});
    }
    for (size_t i = 1; i < outcomes.size(); ++i) {
        SCOPED_TRACE(outcomes[i].spanMM);
        EXPECT_LE(outcomes[i].bridges, outcomes[i - 1].bridges) << "a wider span never adds bridges";
        EXPECT_LE(outcomes[i].weak, outcomes[i - 1].weak);
    }
    ASSERT_GT(outcomes.front().weak, 0) << "the narrowest span asks more bridges than the island can take";
    EXPECT_EQ(outcomes.back().weak, 0);
    EXPECT_LT(outcomes.back().bridges, outcomes.front().bridges) << "silenced with fewer bridges";
}

TEST_F(IslandBridgingTest, RingIslandBridgesStartAtItsOuterRim) {
    // A film ring whose centroid lies in its own hole: every ray first crosses the hole, so every
    // bridge must start where the ray leaves the ring outward, not near the centroid.
    Canvas c(120, 120, 0);
    c.rect(10, 10, 109, 109, 255);
    c.disc(59.5, 59.5, 30, 0);
    c.disc(59.5, 59.5, 18, 255);
    BridgeOptions o = options(3);
    o.scale = 0.25;
    o.stability = {true, 30};
    const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
    ASSERT_GE(r.bridgesA.size(), 2u);
    for (const auto& [p1, p2] : r.bridgesA) EXPECT_GE(std::hypot(p1.x - 59.5, p1.y - 59.5), 29) << p1.x << "," << p1.y;
    EXPECT_EQ(detachedFilmPixels(r.maskA, c.w, c.h), 0);
    // The ring's hole stays open: no film spur crosses it.
    int filmInHole = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (std::hypot(x - 59.5, y - 59.5) <= 16 && r.maskA[size_t(y) * size_t(c.w) + size_t(x)] == 0) ++filmInHole;
    EXPECT_EQ(filmInHole, 0);
}

// The bridge count of a stable island depends on area x (mm per pixel)², the square taken first. These
// islands and scales sit exactly on the 1000 mm² step, where multiplying the area by mm per pixel twice
// in turn lands on the other side of it.
TEST_F(IslandBridgingTest, StableBridgeCountSquaresTheMillimetresPerPixelFirst) {
    struct Case {
        int extraPixels;  // added below an 11 x 10 block
        double scale;
    };
    const Case cases[] = {{5, 0.08477912478906585}, {12, 0.0873212459828649}};
    for (const Case& k : cases) {
        Canvas c(60, 60, 0);
        c.rect(15, 15, 44, 44, 255);
        c.rect(25, 25, 35, 34, 0);
        for (int x = 0; x < k.extraPixels; ++x) c.at(25 + x % 11, 35 + x / 11) = 0;
        const int area = 110 + k.extraPixels;
        const double mmPerPx = 0.25 / k.scale;
        const bool large = double(area) * (mmPerPx * mmPerPx) >= 1000;
        ASSERT_NE(large, double(area) * mmPerPx * mmPerPx >= 1000) << "fixture is not on the step";
        BridgeOptions o = options(3);
        o.scale = k.scale;
        o.stability = {true, 0};
        const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
        EXPECT_EQ(r.bridgesA.size(), large ? 3u : 2u) << "area " << area;
    }
}

TEST_F(IslandBridgingTest, IslandThatCannotGetEnoughBridgesIsWeak) {
    const Canvas c = islandWithOneChannel();
    BridgeOptions o = options(3);
    o.scale = 0.25;
    o.stability = {true, 5};  // a rim of 76 mm needs 16 bridges
    std::vector<int> reported;
    o.report = [&](int weak) { reported.push_back(weak); };
    const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
    EXPECT_EQ(reported, std::vector<int>{1});
    EXPECT_EQ(r.bridgesA.size(), 1u);
}

TEST_F(IslandBridgingTest, EdgeCostHookOrdersCandidates) {
    // Without the hook the disc is bridged to the near (left) edge; a cost that prefers bridges ending
    // on the right turns the choice around. The hook sees work-image coordinates.
    const Canvas c = discInOpening();
    int calls = 0;
    bool inPicture = true;
    bridgeHooks().setEdgeCost([&](Point p1, Point p2, double dist) {
        ++calls;
        EXPECT_TRUE(static_cast<bool>(bridgeHooks().edgeCost()));  // the hook lock is not held here
        inPicture = inPicture && p2.x >= 0 && p2.x < 100 && p1.x >= 0 && p1.x < 100;
        return p2.x < p1.x ? 1000.0 + dist : dist;
    });
    const BridgeResult r = applyBridges(c.m, c.w, c.h, options(5));
    EXPECT_GT(calls, 16);  // 32 rays per island
    EXPECT_TRUE(inPicture);
    ASSERT_EQ(r.bridgesA.size(), 1u);
    EXPECT_GT(r.bridgesA[0].second.x, r.bridgesA[0].first.x);
}

TEST_F(IslandBridgingTest, AbsurdSettingsDoNotCrash) {
    const Canvas c = discInOpening();
    for (const double scale : {std::nan(""), -3.0, 1e300, std::numeric_limits<double>::infinity()}) {
        BridgeOptions o = options(5);
        o.scale = scale;
        o.maxBridgeLength = std::nan("");
        const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
        EXPECT_EQ(r.maskA.size(), c.m.size());
        EXPECT_EQ(r.bridgesA.size(), 1u);
    }
    // An endless span rule and the widest stroke: bounded work, no overflow; the film covers the picture.
    BridgeOptions o = options(std::numeric_limits<int>::max());
    o.stability = {true, 1e-300};
    int weak = -1;
    o.report = [&](int w) { weak = w; };
    const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
    EXPECT_EQ(weak, 1);
    EXPECT_EQ(r.maskA, MaskBytes(c.m.size(), 0));
}

// Random masks: openings (rectangles and discs, apart from each other and from the border) holding film
// islands, some islands holding openings with further islands. Every gap is wider than 3 pixels, so
// every island finds candidates; after bridging all film must hang together.
Canvas randomMask(std::mt19937& rng) {
    Canvas c(96 + int(rng() % 64), 80 + int(rng() % 64), 0);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> openings;
    for (int attempt = 0; attempt < 30 && openings.size() < 5; ++attempt) {
        const int w = 18 + int(rng() % 40);
        const int h = 18 + int(rng() % 40);
        if (w + 12 >= c.w || h + 12 >= c.h) continue;
        const int x0 = 6 + int(rng() % unsigned(c.w - w - 12));
        const int y0 = 6 + int(rng() % unsigned(c.h - h - 12));
        const Box box{x0, y0, x0 + w - 1, y0 + h - 1};
        const bool clear = std::none_of(openings.begin(), openings.end(), [&](const Box& o) {
            return box.x0 <= o.x1 + 6 && o.x0 <= box.x1 + 6 && box.y0 <= o.y1 + 6 && o.y0 <= box.y1 + 6;
        });
        if (!clear) continue;
        openings.push_back(box);
        const bool round = unit(rng) < 0.4;
        const double cx = (box.x0 + box.x1) / 2.0;
        const double cy = (box.y0 + box.y1) / 2.0;
        const double rOpen = std::min(w, h) / 2.0 - 0.5;
        if (round) {
            c.disc(cx, cy, rOpen, 255);
        } else {
            c.rect(box.x0, box.y0, box.x1, box.y1, 255);
        }
        // One island, 5 or more pixels from the opening's edge, maybe with a hole and a second island.
        const double rIsland = 3 + unit(rng) * std::max(0.0, rOpen - 9);
        const double ox = (unit(rng) - 0.5) * 2 * std::max(0.0, rOpen - 6 - rIsland) / 1.5;
        const double oy = (unit(rng) - 0.5) * 2 * std::max(0.0, rOpen - 6 - rIsland) / 1.5;
        c.disc(cx + ox, cy + oy, rIsland, 0);
        if (rIsland > 12 && unit(rng) < 0.7) {
            c.disc(cx + ox, cy + oy, rIsland - 5, 255);
            if (rIsland > 17) c.disc(cx + ox, cy + oy, rIsland - 11, 0);
        }
    }
    return c;
}

TEST_F(IslandBridgingTest, PropertyAllFilmHangsTogetherAfterBridging) {
    std::mt19937 rng(20261216);
    int islandsSeen = 0;
    for (int round = 0; round < 60; ++round) {
        const Canvas c = randomMask(rng);
        islandsSeen += detachedFilmPixels(c.m, c.w, c.h) > 0 ? 1 : 0;
        BridgeOptions o = options(2 + int(rng() % 6));
        o.style = BridgeStyles::allCases()[size_t(rng() % 4)];
        o.splitMode = rng() % 2 == 0;
        o.stability = {rng() % 3 == 0, rng() % 2 == 0 ? 0.0 : 20.0};
        o.scale = 0.5 + (rng() % 4) * 0.25;
        o.maxBridgeLength = rng() % 4 == 0 ? 12.0 : 0.0;
        const BridgeResult r = applyBridges(c.m, c.w, c.h, o);
        ASSERT_EQ(r.maskA.size(), c.m.size());
        EXPECT_EQ(detachedFilmPixels(r.maskA, c.w, c.h), 0) << "round " << round;
        EXPECT_EQ(detachedFilmPixels(r.maskB, c.w, c.h), 0) << "round " << round;
        // Outside split mode B has A's bridges; only curved shapes differ (film B bends the other way).
        if (!o.splitMode && (o.style == BridgeStyle::straight || o.style == BridgeStyle::tapered)) {
            EXPECT_EQ(r.maskB, r.maskA);
        }
        if (!o.splitMode) {
            EXPECT_EQ(r.bridgesB, r.bridgesA);
        }
        // Bridging only adds film, except where islands are cut out (minimum area 1: only by the
        // length limit).
        if (o.maxBridgeLength == 0) {
            for (size_t i = 0; i < c.m.size(); ++i) {
                if (c.m[i] == 0) {
                    ASSERT_EQ(r.maskA[i], 0);
                }
            }
        }
    }
    EXPECT_GT(islandsSeen, 40);
}

TEST_F(IslandBridgingTest, ConcurrentRunsGiveTheSameResults) {
    std::mt19937 rng(7);
    std::vector<Canvas> masks;
    for (int i = 0; i < 6; ++i) masks.push_back(randomMask(rng));
    BridgeOptions o = options(4);
    o.splitMode = true;
    o.style = BridgeStyle::curved;
    o.stability = {true, 20};
    std::vector<BridgeResult> sequential;
    for (const Canvas& c : masks) sequential.push_back(applyBridges(c.m, c.w, c.h, o));
    std::vector<BridgeResult> parallel(masks.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < masks.size(); ++i) {
        threads.emplace_back([&, i] { parallel[i] = applyBridges(masks[i].m, masks[i].w, masks[i].h, o); });
    }
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < masks.size(); ++i) {
        EXPECT_EQ(parallel[i].maskA, sequential[i].maskA);
        EXPECT_EQ(parallel[i].maskB, sequential[i].maskB);
        EXPECT_EQ(parallel[i].bridgesB, sequential[i].bridgesB);
    }
}

}  // namespace
