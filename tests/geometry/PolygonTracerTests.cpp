#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "StencilCore/geometry/PolygonTracer.h"
#include "StencilCore/graphics/ParallelWork.h"

using namespace stencil;

namespace {

struct TestMask {
    int width;
    int height;
    std::vector<uint8_t> bytes;

    TestMask(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(w) * h, 0) {}
    void set(int x, int y, uint8_t v = 255) { bytes[static_cast<size_t>(y) * width + x] = v; }
    void fillRect(int x0, int y0, int w, int h, uint8_t v = 255) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) set(x, y, v);
    }
};

// The points of a closed polygon path: the move, then every line (the close adds no point).
std::vector<Point> polygonPoints(const Path& path) {
    std::vector<Point> pts;
    for (const PathElement& e : path.elements()) {
        if (e.type == PathElementType::MoveTo || e.type == PathElementType::LineTo) pts.push_back(e.points[0]);
    }
    return pts;
}

// Twice the signed area in y-down coordinates: negative for counter-clockwise travel on the screen.
double signedArea2(const std::vector<Point>& p) {
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s;
}

void expectPointsNear(const std::vector<Point>& actual, const std::vector<Point>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-12) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-12) << "point " << i;
    }
}

// The padded grid the tracer builds from a mask.
std::vector<int32_t> paddedGrid(const TestMask& m) {
    const int C = m.width + 2;
    std::vector<int32_t> grid(static_cast<size_t>(C) * (m.height + 2), 0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) grid[(y + 1) * C + x + 1] = m.bytes[y * m.width + x] / 128;
    return grid;
}

}  // namespace

TEST(PolygonTracerTest, UnusableInputGivesNoPath) {
    TestMask m(6, 6);
    m.fillRect(1, 1, 3, 3);
    EXPECT_TRUE(tracePolygonContours(m.bytes, 0, 6, 3, 1).empty());
    EXPECT_TRUE(tracePolygonContours(m.bytes, 6, 0, 3, 1).empty());
    EXPECT_TRUE(tracePolygonContours(m.bytes, -6, -6, 3, 1).empty());
    std::vector<uint8_t> shortMask(m.bytes.begin(), m.bytes.end() - 1);
    EXPECT_TRUE(tracePolygonContours(shortMask, 6, 6, 3, 1).empty());
    // Sides whose product overflows must not be mistaken for a long enough mask.
    EXPECT_TRUE(tracePolygonContours(m.bytes, std::numeric_limits<int>::max(), 2, 3, 1).empty());
}

TEST(PolygonTracerTest, ExtraBytesBeyondTheMaskAreIgnored) {
    TestMask m(6, 6);
    m.fillRect(1, 1, 3, 3);
    const PathList exact = tracePolygonContours(m.bytes, 6, 6, 3, 1);
    std::vector<uint8_t> longer = m.bytes;
    longer.insert(longer.end(), 12, 255);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(tracePolygonContours(longer, 6, 6, 3, 1), exact);
}

TEST(PolygonTracerTest, IsolatedPixelsAndPairsGiveNoPath) {
    TestMask lone(5, 5);
    lone.set(2, 2);
    EXPECT_TRUE(tracePolygonContours(lone.bytes, 5, 5, 3, 1).empty());
    TestMask pair(5, 5);
    pair.set(1, 2);
    pair.set(2, 2);
    EXPECT_TRUE(tracePolygonContours(pair.bytes, 5, 5, 3, 1).empty());
    TestMask block(5, 5);
    block.fillRect(1, 1, 2, 2);
    EXPECT_EQ(tracePolygonContours(block.bytes, 5, 5, 3, 1).size(), 1u);
}

TEST(PolygonTracerTest, ThreeInARowGiveAFlatThreePointPath) {
    TestMask m(7, 5);
    m.fillRect(2, 2, 3, 1);
    const PathList paths = tracePolygonContours(m.bytes, 7, 5, 3, 1);
    ASSERT_EQ(paths.size(), 1u);
    expectPointsNear(polygonPoints(paths[0]), {{2.25, 2}, {3.5, 2}, {2.25, 2}});
    EXPECT_EQ(paths[0].elements().back().type, PathElementType::CloseSubpath);
}

TEST(PolygonTracerTest, LevelsSixAndAboveSmoothTwice) {
    // Three pixels in a row: the border visits columns 2, 3, 4, 3 and repeats the start. One averaging
    // round gives x = 2.25, 3, 3.5, 3, 2.25; a second gives 2.4375, 2.9375, 3.25, 2.9375, 2.4375, whose
    // farthest point from the start is 0.8125 away. The reduction keeps it only above the tolerance.
    struct Case {
        int level;
        double pxScale;
        std::vector<Point> expected;  // empty: no path
    };
    const std::vector<Case> cases = {
        {1, 1, {{2.25, 2}, {3.5, 2}, {2.25, 2}}},          // one round, tolerance 0.4
        {5, 0.5, {{2.25, 2}, {3.5, 2}, {2.25, 2}}},        // one round, tolerance 0.5
        {6, 0.5, {{2.4375, 2}, {3.25, 2}, {2.4375, 2}}},   // two rounds, tolerance 0.6
        {7, 0.5, {{2.4375, 2}, {3.25, 2}, {2.4375, 2}}},   // two rounds, tolerance 0.7
        {6, 1, {}},                                          // two rounds, tolerance 1.2 > 0.8125
        {9, 0.5, {}},                                        // still two rounds, tolerance 0.9
    };
    TestMask m(7, 5);
    m.fillRect(2, 2, 3, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", scale " << c.pxScale);
        const PathList paths = tracePolygonContours(m.bytes, 7, 5, c.level, c.pxScale);
        if (c.expected.empty()) {
            EXPECT_TRUE(paths.empty());
            continue;
        }
        ASSERT_EQ(paths.size(), 1u);
        expectPointsNear(polygonPoints(paths[0]), c.expected);
    }
}

TEST(PolygonTracerTest, FullMaskGivesFivePointsWithCornersPulledIn) {
    TestMask m(5, 5);
    m.fillRect(0, 0, 5, 5);
    const PathList paths = tracePolygonContours(m.bytes, 5, 5, 3, 1);
    ASSERT_EQ(paths.size(), 1u);
    expectPointsNear(polygonPoints(paths[0]), {{0, 0.25}, {0.25, 3.75}, {3.75, 3.75}, {3.75, 0.25}, {0.25, 0}});
}

TEST(PolygonTracerTest, RingGivesOuterAndHoleBordersOfOppositeDirection) {
    TestMask m(12, 12);
    m.fillRect(1, 1, 10, 10);
    m.fillRect(4, 4, 4, 4, 0);
    const PathList paths = tracePolygonContours(m.bytes, 12, 12, 3, 1);
    ASSERT_EQ(paths.size(), 2u);
    const double outer = signedArea2(polygonPoints(paths[0]));
    const double hole = signedArea2(polygonPoints(paths[1]));
    EXPECT_LT(outer, 0);  // counter-clockwise on the screen
    EXPECT_GT(hole, 0);
    EXPECT_GT(std::fabs(outer), std::fabs(hole));
}

TEST(PolygonTracerTest, FollowBordersStepsDownFirstAndCutsHoleCornersDiagonally) {
    TestMask m(8, 8);
    m.fillRect(1, 1, 6, 6);
    m.fillRect(3, 3, 2, 2, 0);
    std::vector<int32_t> grid = paddedGrid(m);
    const auto contours = PolygonTracer::followBorders(grid, 10, 10);
    ASSERT_EQ(contours.size(), 2u);

    const auto& outer = contours[0];
    EXPECT_EQ(outer.front(), (Point{1, 1}));
    EXPECT_EQ(outer[1], (Point{1, 2}));  // first step from the top-left pixel goes down
    EXPECT_EQ(outer.back(), outer.front());
    EXPECT_EQ(outer.size(), 20u + 1);  // the 20 border pixels of a 6 × 6 block, start repeated

    // The hole border runs through the 8-connected ring around the 2 × 2 hole: 8 pixels, no corner pixel.
    const auto& hole = contours[1];
    EXPECT_EQ(hole.back(), hole.front());
    EXPECT_EQ(hole.size(), 8u + 1);
    for (const Point& p : hole) {
        const bool corner = (p.x == 2 || p.x == 5) && (p.y == 2 || p.y == 5);
        EXPECT_FALSE(corner) << p.x << "," << p.y;
    }
    for (size_t i = 1; i < hole.size(); ++i) {
        EXPECT_LE(std::fabs(hole[i].x - hole[i - 1].x), 1);
        EXPECT_LE(std::fabs(hole[i].y - hole[i - 1].y), 1);
    }
}

TEST(PolygonTracerTest, FollowBordersRejectsTinyOrMismatchedGrids) {
    std::vector<int32_t> tiny(4, 1);
    EXPECT_TRUE(PolygonTracer::followBorders(tiny, 2, 2).empty());
    std::vector<int32_t> wrong(10, 0);
    EXPECT_TRUE(PolygonTracer::followBorders(wrong, 4, 4).empty());
}

TEST(PolygonTracerTest, LowLevelsShareOneRoundAndTheToleranceFloor) {
    TestMask m(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if ((x - 15) * (x - 15) + (y - 14) * (y - 14) < 120) m.set(x, y);
    const PathList level2 = tracePolygonContours(m.bytes, 30, 30, 2, 1);
    ASSERT_FALSE(level2.empty());
    EXPECT_EQ(tracePolygonContours(m.bytes, 30, 30, 1, 1), level2);
    EXPECT_EQ(tracePolygonContours(m.bytes, 30, 30, 0, 1), level2);
    EXPECT_EQ(tracePolygonContours(m.bytes, 30, 30, -4, 1), level2);
    EXPECT_NE(tracePolygonContours(m.bytes, 30, 30, 5, 1), level2);
}

TEST(PolygonTracerTest, HugeLevelsAndScalesStayBounded) {
    TestMask m(20, 20);
    m.fillRect(3, 3, 12, 9);
    for (int level : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        for (double scale : {1e300, -1.0, std::nan("")}) {
            const PathList paths = tracePolygonContours(m.bytes, 20, 20, level, scale);
            EXPECT_LE(paths.size(), 1u);
        }
    }
}

TEST(PolygonTracerTest, DouglasPeuckerKeepsOnlyPointsBeyondTheTolerance) {
    struct Case {
        std::vector<Point> in;
        double tolerance;
        std::vector<Point> expected;
    };
    const std::vector<Case> cases = {
        {{{0, 0}, {1, 0}}, 0.1, {{0, 0}, {1, 0}}},                                  // too short to reduce
        {{{0, 0}, {1, 0.05}, {2, 0}, {3, 0}}, 0.1, {{0, 0}, {3, 0}}},              // within tolerance
        {{{0, 0}, {1, 1}, {2, 0}}, 0.5, {{0, 0}, {1, 1}, {2, 0}}},                 // apex kept
        {{{0, 0}, {1, 0}, {2, 0}}, -1, {{0, 0}, {2, 0}}},                          // zero distance never selects
        {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 0.5, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}},  // closed: distance to start
        {{{0, 0}, {1, 2}, {2, 2}, {3, 0}}, 0.8, {{0, 0}, {1, 2}, {3, 0}}},         // first of equal maxima
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        expectPointsNear(PolygonTracer::douglasPeucker(cases[i].in, cases[i].tolerance), cases[i].expected);
    }
}

TEST(PolygonTracerTest, CleanPolygonDropsClosePointsAndCollinearPoints) {
    // Close points go first, then the midpoint of a straight edge.
    expectPointsNear(PolygonTracer::cleanPolygon({{0, 0}, {0.2, 0}, {2, 0}, {4, 0}, {4, 3}}, 0.5),
                     {{0, 0}, {4, 0}, {4, 3}});
    // When spacing would leave fewer than 3 points the input comes back unchanged.
    const std::vector<Point> tight{{0, 0}, {0.3, 0}, {0.3, 0.3}};
    expectPointsNear(PolygonTracer::cleanPolygon(tight, 0.5), tight);
    // A fold-back (opposite directions) stays; a point between two segments of one direction goes,
    // judged cyclically (the last point sits between (2, 0) and the first point).
    expectPointsNear(PolygonTracer::cleanPolygon({{0, 0}, {2, 0}, {1, 0}}, 0.5), {{0, 0}, {2, 0}});
    // Segments of 10^-4 or less never make a point collinear.
    const std::vector<Point> tiny{{0, 0}, {2, 0}, {2 + 5e-5, 0}, {2, 2}};
    expectPointsNear(PolygonTracer::cleanPolygon(tiny, 0), tiny);
}

namespace {

// Border following written out cell by cell (every cell of the frame's inside in row order, directions
// from the cell coordinates): the plain form of the same algorithm.
std::vector<std::vector<Point>> plainFollowBorders(std::vector<int32_t>& grid, int C, int R) {
    const int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    const int dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    auto at = [&](int x, int y) -> int32_t& { return grid[size_t(y) * size_t(C) + size_t(x)]; };
    std::vector<std::vector<Point>> contours;
    int32_t nbd = 1;
    for (int r = 1; r <= R - 2; ++r)
        for (int c = 1; c <= C - 2; ++c) {
            const int32_t f = at(c, r);
            int start;
            if (f == 1 && at(c - 1, r) == 0) start = 4;
            else if (f >= 1 && at(c + 1, r) == 0) start = 0;
            else continue;
            ++nbd;
            int p1x = -1, p1y = -1;
            for (int k = 0; k < 8; ++k) {
                const int d = (start + k) % 8;
                if (at(c + dx[d], r + dy[d]) != 0) {
                    p1x = c + dx[d];
                    p1y = r + dy[d];
                    break;
                }
            }
            if (p1x < 0) {
                at(c, r) = -nbd;
                continue;
            }
            std::vector<Point> contour;
            int qx = c, qy = r, px = p1x, py = p1y;
            while (true) {
                contour.push_back({double(qx - 1), double(qy - 1)});
                int dPrev = 0;
                for (int d = 0; d < 8; ++d)
                    if (qx + dx[d] == px && qy + dy[d] == py) dPrev = d;
                int nx = px, ny = py;
                bool eastClear = false;
                for (int k = 1; k <= 8; ++k) {
                    const int d = ((dPrev - k) % 8 + 8) % 8;
                    if (at(qx + dx[d], qy + dy[d]) != 0) {
                        nx = qx + dx[d];
                        ny = qy + dy[d];
                        break;
                    }
                    if (d == 0) eastClear = true;
                }
                if (eastClear) at(qx, qy) = -nbd;
                else if (at(qx, qy) == 1) at(qx, qy) = nbd;
                if (nx == c && ny == r && qx == p1x && qy == p1y) break;
                px = qx;
                py = qy;
                qx = nx;
                qy = ny;
            }
            if (contour.size() - 1 >= 3) {
                contour.push_back(contour.front());
                contours.push_back(std::move(contour));
            }
        }
    return contours;
}

}  // namespace

TEST(PolygonTracerTest, BorderFollowingMatchesTheCellByCellScan) {
    std::mt19937 rng(404);
    for (int round = 0; round < 120; ++round) {
        const int w = 3 + int(rng() % 60), h = 3 + int(rng() % 40);
        const int C = w + 2, R = h + 2;
        std::vector<int32_t> grid(size_t(C) * size_t(R), 0);
        // Blobs with holes and specks, so runs, holes and single cells all occur.
        const int density = int(rng() % 100);
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x) grid[size_t(y) * C + x] = int(rng() % 100) < density ? 1 : 0;
        for (int pass = 0; pass < int(rng() % 3); ++pass) {
            std::vector<int32_t> next = grid;
            for (int y = 1; y <= h; ++y)
                for (int x = 1; x <= w; ++x) {
                    int n = 0;
                    for (int yy = -1; yy <= 1; ++yy)
                        for (int xx = -1; xx <= 1; ++xx) n += grid[size_t(y + yy) * C + x + xx];
                    next[size_t(y) * C + x] = n >= 5 ? 1 : 0;
                }
            grid = next;
        }
        std::vector<int32_t> plain = grid;
        std::vector<int8_t> bytes(grid.begin(), grid.end());
        const auto got = PolygonTracer::followBorders(grid, C, R);
        const auto want = plainFollowBorders(plain, C, R);
        ASSERT_EQ(got.size(), want.size()) << w << "x" << h;
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "contour " << i;
        EXPECT_EQ(grid, plain) << "labels left in the grid";
        // The byte grid's scan skips runs a word at a time; its contours must not change.
        EXPECT_EQ(PolygonTracer::followBorders(bytes, C, R), want) << w << "x" << h;
    }
}

TEST(PolygonTracerTest, ManyBordersTraceTheSameOnOneThreadAndMany) {
    // Tall enough for the grid to be filled in several bands, with enough borders (blobs, holes,
    // specks) of unequal length to be reduced side by side in a different order than they are found.
    TestMask m(97, 400);
    std::mt19937 rng(77);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const int cy = (y / 50) * 50 + 25, cx = 30 + (y / 50) % 3 * 20;
            const int r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if ((r2 < 20 * 20 && r2 >= 6 * 6) || (x > 80 && rng() % 3 == 0)) m.set(x, y);
        }
    struct RestoreThreadCount {
        ~RestoreThreadCount() { ParallelWork::setThreadCount(0); }
    } restore;
    for (const int level : {1, 4, 7}) {
        ParallelWork::setThreadCount(1);
        const PathList single = tracePolygonContours(m.bytes, m.width, m.height, level, 1.0);
        ASSERT_GT(single.size(), 20u);
        for (const int threads : {3, 8}) {
            ParallelWork::setThreadCount(threads);
            EXPECT_EQ(tracePolygonContours(m.bytes, m.width, m.height, level, 1.0), single)
                << "level " << level << ", " << threads << " threads";
        }
    }
}
