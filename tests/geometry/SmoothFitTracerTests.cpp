#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "SmoothFitStagedTrace.h"
#include "StencilCore/geometry/SmoothFitTracer.h"
#include "StencilCore/graphics/ParallelWork.h"

using namespace stencil;

namespace {

using Segment = SmoothFitTracer::CubicSegment;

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
    PathList trace(int level = 3, double mmPerPx = 0.25, const std::optional<TraceGuide>& guide = {}) const {
        return SmoothFitTracer::traceContours(bytes, width, height, level, mmPerPx, guide);
    }
};

// A picture of uniform colour, or split into two colours at column `splitX`.
ImageRef rgbaPicture(int w, int h, int splitX = -1) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            const bool right = splitX >= 0 && x >= splitX;
            p[0] = right ? 240 : 30;
            p[1] = right ? 200 : 60;
            p[2] = right ? 10 : 90;
            p[3] = 255;
        }
    return Image::make(w, h, PixelLayout::RGBAPremultipliedLast, std::move(px));
}

// Twice the signed area of the polygon through the segment end points (y down: negative means
// counter-clockwise on the screen).
double signedArea2(const Path& path) {
    std::vector<Point> pts;
    for (const PathElement& e : path.elements()) {
        if (e.type == PathElementType::MoveTo) pts.push_back(e.points[0]);
        if (e.type == PathElementType::CurveTo) pts.push_back(e.points[2]);
    }
    double s = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point& a = pts[i];
        const Point& b = pts[(i + 1) % pts.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s;
}

Point bezierAt(const Segment& s, double u) {
    const double v = 1 - u;
    return s.p0 * (v * v * v) + s.c1 * (3 * u * v * v) + s.c2 * (3 * u * u * v) + s.p3 * (u * u * u);
}

double dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Closed polygon sampled densely along the outline of an axis-aligned square.
SmoothFitTracer::Contour squareContour(double side, int perSide) {
    SmoothFitTracer::Contour c;
    const Point corners[4] = {{0, 0}, {0, side}, {side, side}, {side, 0}};
    for (int k = 0; k < 4; ++k) {
        const Point a = corners[k], b = corners[(k + 1) % 4];
        for (int i = 0; i < perSide; ++i) c.push_back(a + (b - a) * (static_cast<double>(i) / perSide));
    }
    return c;
}

SmoothFitTracer::Contour circleContour(double radius, int n) {
    SmoothFitTracer::Contour c;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        c.push_back({radius * std::cos(t), radius * std::sin(t)});
    }
    return c;
}

}  // namespace

// ---- The whole tracer ----

TEST(SmoothFitTracerTest, UnusableInputGivesNoPath) {
    TestMask small(4, 4);
    small.fillRect(0, 0, 4, 4);
    EXPECT_TRUE(small.trace().empty());

    TestMask m(8, 8);
    m.fillRect(1, 1, 6, 6);
    std::vector<uint8_t> shorter(m.bytes.begin(), m.bytes.end() - 1);
    EXPECT_TRUE(SmoothFitTracer::traceContours(shorter, 8, 8, 3, 0.25).empty());
    std::vector<uint8_t> longer = m.bytes;
    longer.push_back(255);
    EXPECT_TRUE(SmoothFitTracer::traceContours(longer, 8, 8, 3, 0.25).empty());
    EXPECT_TRUE(SmoothFitTracer::traceContours({}, 8, 8, 3, 0.25).empty());

    TestMask faint(8, 8);
    faint.fillRect(0, 0, 8, 8, 127);  // below the set threshold everywhere
    EXPECT_TRUE(faint.trace().empty());
}

TEST(SmoothFitTracerTest, LonePixelNeverReachesTheIsoLevel) {
    TestMask m(9, 9);
    m.set(4, 4);
    for (int level = 1; level <= 5; ++level) EXPECT_TRUE(m.trace(level).empty()) << "level " << level;
}

TEST(SmoothFitTracerTest, SmallestAreaDecidesSmallBlocks) {
    struct Case {
        int blockSide;
        int level;
        size_t paths;
    };
    for (const Case c : {Case{4, 3, 0}, Case{5, 3, 1}, Case{5, 5, 0}}) {
        TestMask m(15, 15);
        m.fillRect(5, 5, c.blockSide, c.blockSide);
        EXPECT_EQ(m.trace(c.level).size(), c.paths) << c.blockSide << " at level " << c.level;
    }
}

TEST(SmoothFitTracerTest, FullMaskGivesOnePathAlongTheOuterEdge) {
    TestMask m(5, 5);
    m.fillRect(0, 0, 5, 5);
    const PathList paths = m.trace();
    ASSERT_EQ(paths.size(), 1u);
    const Rect box = paths[0].boundingBox();
    // The zero padding puts the iso-line on the mask's own edge; the corner cells cut it diagonally.
    EXPECT_NEAR(box.minX(), 0, 0.3);
    EXPECT_NEAR(box.minY(), 0, 0.3);
    EXPECT_NEAR(box.maxX(), 5, 0.3);
    EXPECT_NEAR(box.maxY(), 5, 0.3);
    EXPECT_TRUE(paths[0].containsEvenOdd({2.5, 2.5}));
    EXPECT_FALSE(paths[0].containsEvenOdd({0.05, 0.05}));  // a corner is cut off
    const auto& e = paths[0].elements();
    EXPECT_EQ(e.front().type, PathElementType::MoveTo);
    EXPECT_EQ(e.back().type, PathElementType::CloseSubpath);
    for (size_t i = 1; i + 1 < e.size(); ++i) EXPECT_EQ(e[i].type, PathElementType::CurveTo);
}

TEST(SmoothFitTracerTest, RingGivesTwoPathsOfOppositeDirection) {
    TestMask m(30, 30);
    m.fillRect(3, 3, 24, 24);
    m.fillRect(10, 10, 10, 10, 0);
    const PathList paths = m.trace();
    ASSERT_EQ(paths.size(), 2u);
    const double a0 = signedArea2(paths[0]), a1 = signedArea2(paths[1]);
    const double outer = std::fabs(a0) > std::fabs(a1) ? a0 : a1;
    const double hole = std::fabs(a0) > std::fabs(a1) ? a1 : a0;
    EXPECT_LT(outer, 0);  // counter-clockwise on the screen
    EXPECT_GT(hole, 0);
    // The hole border follows the hole's pixel edges (10 × 10 pixels from 10 to 20).
    const Path& holePath = std::fabs(a0) > std::fabs(a1) ? paths[1] : paths[0];
    EXPECT_NEAR(holePath.boundingBox().midX(), 15, 0.2);
    EXPECT_NEAR(holePath.boundingBox().width, 10, 1.0);
}

TEST(SmoothFitTracerTest, OutOfRangeLevelsAndScalesActAsTheirBounds) {
    TestMask m(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x - 11.5) * (x - 11.5) + (y - 12) * (y - 12) < 64 || (x > 15 && y > 15)) m.set(x, y);
    EXPECT_EQ(m.trace(9), m.trace(5));
    EXPECT_EQ(m.trace(0), m.trace(1));
    EXPECT_EQ(m.trace(-7), m.trace(1));
    EXPECT_NE(m.trace(1), m.trace(5));
    const PathList floor = m.trace(3, 0.01);
    EXPECT_EQ(m.trace(3, 0), floor);
    EXPECT_EQ(m.trace(3, -1), floor);
    EXPECT_EQ(m.trace(3, std::nan("")), floor);
    // An infinite scale makes every length in pixels zero: no contour is too small to keep and the fit
    // has no tolerance, as for any huge finite scale. The paths stay finite and on the mask.
    const PathList unbounded = m.trace(3, std::numeric_limits<double>::infinity());
    ASSERT_FALSE(unbounded.empty());
    EXPECT_EQ(unbounded, m.trace(3, 1e300));
    for (const Path& path : unbounded) {
        const Rect box = path.controlPointBounds();
        EXPECT_TRUE(std::isfinite(box.width) && std::isfinite(box.height));
        EXPECT_GE(box.x, -1);
        EXPECT_GE(box.y, -1);
        EXPECT_LE(box.x + box.width, 25);
        EXPECT_LE(box.y + box.height, 25);
        EXPECT_EQ(path.elements().back().type, PathElementType::CloseSubpath);
    }
}

TEST(SmoothFitTracerTest, SquareIsSplitAtItsFourCorners) {
    TestMask m(30, 30);
    m.fillRect(5, 5, 20, 20);
    const PathList paths = m.trace();
    ASSERT_EQ(paths.size(), 1u);
    std::vector<Point> ends;
    for (const PathElement& e : paths[0].elements()) {
        if (e.type == PathElementType::MoveTo) ends.push_back(e.points[0]);
        if (e.type == PathElementType::CurveTo) ends.push_back(e.points[2]);
    }
    EXPECT_GE(ends.size(), 5u);  // the start point plus at least four segment ends
    // The blurred corners are rounded; a segment end lies near each of them.
    for (const Point corner : {Point{5, 5}, Point{25, 5}, Point{25, 25}, Point{5, 25}}) {
        double best = 1e9;
        for (const Point& p : ends) best = std::min(best, dist(p, corner));
        EXPECT_LT(best, 1.5) << corner.x << "," << corner.y;
    }
}

TEST(SmoothFitTracerTest, GuideOfWrongSizeChangesNothingAndRightSizeLowersSigma) {
    TestMask m(20, 20);
    m.fillRect(4, 4, 12, 11);
    const PathList plain = m.trace();
    ASSERT_EQ(plain.size(), 1u);
    const auto wrong = TraceGuide::fromImage(rgbaPicture(21, 20));
    ASSERT_TRUE(wrong.has_value());
    EXPECT_EQ(m.trace(3, 0.25, wrong), plain);
    // A uniform picture changes no pixel, yet the smaller sigma changes the contour.
    const auto uniform = TraceGuide::fromImage(rgbaPicture(20, 20));
    ASSERT_TRUE(uniform.has_value());
    const PathList guided = m.trace(3, 0.25, uniform);
    ASSERT_EQ(guided.size(), 1u);
    EXPECT_NE(guided, plain);
}

// ---- TraceGuide ----

TEST(TraceGuideTest, KeepsTheRGBBytesOfPicturesOfAtLeastFiveByFive) {
    EXPECT_FALSE(TraceGuide::fromImage(nullptr).has_value());
    EXPECT_FALSE(TraceGuide::fromImage(rgbaPicture(4, 9)).has_value());
    EXPECT_FALSE(TraceGuide::fromImage(rgbaPicture(9, 4)).has_value());
    const auto guide = TraceGuide::fromImage(rgbaPicture(6, 5, 3));
    ASSERT_TRUE(guide.has_value());
    EXPECT_EQ(guide->width(), 6);
    EXPECT_EQ(guide->height(), 5);
    ASSERT_EQ(guide->rgb().size(), 6u * 5 * 3);
    // Row 0 column 0 (left colour) and row 4 column 5 (right colour): red, green, blue order.
    EXPECT_EQ(guide->rgb()[0], 30);
    EXPECT_EQ(guide->rgb()[1], 60);
    EXPECT_EQ(guide->rgb()[2], 90);
    const size_t last = (4 * 6 + 5) * 3;
    EXPECT_EQ(guide->rgb()[last], 240);
    EXPECT_EQ(guide->rgb()[last + 1], 200);
    EXPECT_EQ(guide->rgb()[last + 2], 10);
}

// ---- Stages ----

TEST(SmoothFitStagesTest, SmoothFieldKeepsConstantsAndReflectsAtTheEdges) {
    const int w = 9, h = 7;
    std::vector<float> constant(w * h, 0.75f);
    for (float v : SmoothFitTracer::smoothField(constant, w, h, 1.0)) EXPECT_NEAR(v, 0.75f, 1e-6);

    // A single 1 in the first column: after the horizontal pass it holds w(0) + w(−1) (index −1 reflects
    // onto 0); the vertical pass of a row that is 1 everywhere leaves that unchanged.
    std::vector<float> edge(w * h, 0.0f);
    for (int y = 0; y < h; ++y) edge[y * w] = 1.0f;
    const double sigma = 1.0;
    double sum = 0;
    for (int i = -3; i <= 3; ++i) sum += std::exp(-0.5 * i * i);
    const double expected = (1 + std::exp(-0.5)) / sum;
    const std::vector<float> out = SmoothFitTracer::smoothField(edge, w, h, sigma);
    EXPECT_NEAR(out[3 * w], expected, 1e-6);
    EXPECT_NEAR(out[3 * w + 4], 0.0, 1e-6);  // beyond the radius of 3

    // An interior impulse keeps its mass and spreads symmetrically.
    std::vector<float> impulse(w * h, 0.0f);
    impulse[3 * w + 4] = 1.0f;
    const std::vector<float> spread = SmoothFitTracer::smoothField(impulse, w, h, 0.85);
    double mass = 0;
    for (float v : spread) mass += v;
    EXPECT_NEAR(mass, 1.0, 1e-5);
    EXPECT_FLOAT_EQ(spread[3 * w + 3], spread[3 * w + 5]);
    EXPECT_FLOAT_EQ(spread[2 * w + 4], spread[4 * w + 4]);

    // Kernels wider than the image stay inside it.
    std::vector<float> tiny(2 * 2, 1.0f);
    for (float v : SmoothFitTracer::smoothField(tiny, 2, 2, 5.0)) EXPECT_NEAR(v, 1.0f, 1e-6);
}

TEST(SmoothFitStagesTest, MarchingSquaresRunsCounterClockwiseAroundTheInside) {
    // One inside node in a 3 × 3 grid: a diamond through the four edge midpoints.
    std::vector<float> grid(9, 0.0f);
    grid[4] = 1.0f;
    const auto contours = SmoothFitTracer::marchingSquares(grid, 3, 3);
    ASSERT_EQ(contours.size(), 1u);
    const auto& c = contours[0];
    ASSERT_EQ(c.size(), 4u);
    // Starts at the lowest slot: the horizontal slot of node (1, 0), crossing at (0.5, 1).
    EXPECT_EQ(c[0], (Point{0.5, 1}));
    double area2 = 0;
    for (size_t i = 0; i < c.size(); ++i) area2 += c[i].x * c[(i + 1) % 4].y - c[(i + 1) % 4].x * c[i].y;
    EXPECT_LT(area2, 0);  // counter-clockwise on the screen
    EXPECT_NEAR(std::fabs(area2) / 2, 0.5, 1e-12);
}

TEST(SmoothFitStagesTest, SaddleCellsFollowTheCentreValue) {
    // Two diagonal inside nodes meeting in one cell (case 5). A high centre joins them into one contour,
    // a low centre keeps them apart.
    auto grid = [](float diagonal, float other) {
        std::vector<float> g(16, 0.0f);
        g[1 * 4 + 1] = diagonal;  // top-left of the middle cell
        g[2 * 4 + 2] = diagonal;  // bottom-right
        g[1 * 4 + 2] = other;
        g[2 * 4 + 1] = other;
        return g;
    };
    EXPECT_EQ(SmoothFitTracer::marchingSquares(grid(1.0f, 0.4f), 4, 4).size(), 1u);  // centre 0.7
    EXPECT_EQ(SmoothFitTracer::marchingSquares(grid(0.6f, 0.0f), 4, 4).size(), 2u);  // centre 0.3
    EXPECT_TRUE(SmoothFitTracer::marchingSquares(std::vector<float>(5, 1.0f), 2, 2).empty());
}

TEST(SmoothFitStagesTest, SmoothPolylineKeepsACircleNearItsRadius) {
    const auto circle = circleContour(10, 64);
    const auto smooth = SmoothFitTracer::smoothPolyline(circle, 8);
    ASSERT_EQ(smooth.size(), circle.size());
    for (const Point& p : smooth) EXPECT_NEAR(std::hypot(p.x, p.y), 10, 0.05);
    // A square's corners are rounded but the shape does not shrink overall.
    const auto square = SmoothFitTracer::smoothPolyline(squareContour(10, 10), 8);
    EXPECT_LT(square[0].x, 1.0);
    EXPECT_GT(square[0].x, 0.0);
    EXPECT_NEAR(square[5].x, 0.0, 0.05);  // mid-edge point barely moves
}

TEST(SmoothFitStagesTest, FindCornersFindsSquareCornersAndNoneOnACircle) {
    // Starting mid-edge: the four corners, at indices 10, 30, 50, 70.
    auto square = squareContour(20, 20);
    std::rotate(square.begin(), square.begin() + 70, square.end());
    EXPECT_EQ(SmoothFitTracer::findCorners(square, 2.5, 55), (std::vector<int>{10, 30, 50, 70}));
    // Starting at a corner: the last point, one unit before it, is a corner as well, because neither the
    // neighbourhood test nor the spacing test wraps around the start.
    EXPECT_EQ(SmoothFitTracer::findCorners(squareContour(20, 20), 2.5, 55),
              (std::vector<int>{0, 20, 40, 60, 79}));
    EXPECT_TRUE(SmoothFitTracer::findCorners(circleContour(10, 80), 2.5, 55).empty());
    // Side 2 at a window of 2.5: the corners at arc 2 (index 8) and 6 (index 24) lie within the window
    // after the kept corners at arc 0 and 4; the last point (arc 7.75) is 3.75 after the one at 4.
    EXPECT_EQ(SmoothFitTracer::findCorners(squareContour(2, 8), 2.5, 55), (std::vector<int>{0, 16, 31}));
    EXPECT_TRUE(SmoothFitTracer::findCorners(SmoothFitTracer::Contour(5, Point{1, 1}), 2.5, 55).empty());
}

TEST(SmoothFitStagesTest, ChordLengthParameters) {
    const std::vector<Point> pts{{0, 0}, {3, 4}, {3, 4}, {6, 8}};
    EXPECT_EQ(SmoothFitTracer::chordLengthParameters(pts), (std::vector<double>{0, 0.5, 0.5, 1}));
    const std::vector<Point> still{{2, 2}, {2, 2}, {2, 2}};
    EXPECT_EQ(SmoothFitTracer::chordLengthParameters(still), (std::vector<double>{0, 0, 0}));
}

TEST(SmoothFitStagesTest, TwoPointRunIsOneSegmentWithThirdLengthHandles) {
    const std::vector<Point> run{{0, 0}, {6, 0}};
    const auto segs = SmoothFitTracer::fitCubic(run, {0, 1}, {0, 1}, 0.01);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0].p0, (Point{0, 0}));
    EXPECT_EQ(segs[0].c1, (Point{0, 2}));
    EXPECT_EQ(segs[0].c2, (Point{6, 2}));
    EXPECT_EQ(segs[0].p3, (Point{6, 0}));
}

TEST(SmoothFitStagesTest, GenerateBezierRecoversAKnownCurve) {
    const Segment truth{{0, 0}, {2, 4}, {7, 5}, {10, 0}};
    std::vector<Point> pts;
    std::vector<double> u;
    for (int i = 0; i <= 20; ++i) {
        u.push_back(i / 20.0);
        pts.push_back(bezierAt(truth, i / 20.0));
    }
    const Point t1{2 / std::hypot(2, 4), 4 / std::hypot(2, 4)};
    const Point t2{-3 / std::hypot(3, 5), 5 / std::hypot(3, 5)};
    const Segment fit = SmoothFitTracer::generateBezier(pts, u, t1, t2);
    EXPECT_NEAR(fit.c1.x, 2, 1e-9);
    EXPECT_NEAR(fit.c1.y, 4, 1e-9);
    EXPECT_NEAR(fit.c2.x, 7, 1e-9);
    EXPECT_NEAR(fit.c2.y, 5, 1e-9);

    // Handles pointing away from the points fall back to a third of the chord.
    const Segment fallback = SmoothFitTracer::generateBezier(pts, u, {-t1.x, -t1.y}, {-t2.x, -t2.y});
    EXPECT_NEAR(dist(fallback.c1, fallback.p0), 10.0 / 3, 1e-9);
    EXPECT_NEAR(dist(fallback.c2, fallback.p3), 10.0 / 3, 1e-9);
}

TEST(SmoothFitStagesTest, FitCubicSplitsUntilEveryPointIsWithinTolerance) {
    // A sine wave of several periods cannot be one cubic.
    std::vector<Point> pts;
    for (int i = 0; i <= 400; ++i) pts.push_back({i * 0.1, 3 * std::sin(i * 0.1)});
    const double tol = 0.05;
    const auto segs = SmoothFitTracer::fitCubic(pts, {1 / std::sqrt(10.0), 3 / std::sqrt(10.0)},
                                                {-1, 0}, tol * tol);
    ASSERT_GT(segs.size(), 3u);
    EXPECT_EQ(segs.front().p0, pts.front());
    EXPECT_EQ(segs.back().p3, pts.back());
    for (size_t i = 1; i < segs.size(); ++i) EXPECT_EQ(segs[i].p0, segs[i - 1].p3);
    // Every input point lies near the fitted curve.
    for (size_t k = 0; k < pts.size(); k += 7) {
        double best = 1e9;
        for (const Segment& s : segs)
            for (int j = 0; j <= 200; ++j) best = std::min(best, dist(bezierAt(s, j / 200.0), pts[k]));
        EXPECT_LT(best, tol * 1.5) << "point " << k;
    }
    EXPECT_TRUE(SmoothFitTracer::fitCubic(std::vector<Point>{{1, 1}}, {1, 0}, {-1, 0}, 1).empty());
}

TEST(SmoothFitStagesTest, FitCubicOnALongNoisyRunNeedsNoRecursion) {
    // A zero tolerance splits down to two-point pieces: 100 000 points, 99 999 segments, no deep stack.
    std::vector<Point> pts;
    for (int i = 0; i < 100000; ++i) pts.push_back({static_cast<double>(i), (i % 2) ? 0.5 : -0.5});
    const auto segs = SmoothFitTracer::fitCubic(pts, {1, 0}, {-1, 0}, 0);
    EXPECT_EQ(segs.size(), pts.size() - 1);
}

TEST(SmoothFitStagesTest, FitClosedContourUsesOneRunWithoutCorners) {
    const auto circle = circleContour(10, 40);
    const auto segs = SmoothFitTracer::fitClosedContour(circle, 0.25, 55, 2.5);
    ASSERT_FALSE(segs.empty());
    EXPECT_EQ(segs.front().p0, circle.front());
    EXPECT_EQ(segs.back().p3, circle.front());  // the run closes on itself

    // Fewer than 9 points: no corner split even for a square.
    const auto tinySquare = squareContour(10, 2);  // 8 points
    const auto tinySegs = SmoothFitTracer::fitClosedContour(tinySquare, 0.25, 55, 2.5);
    ASSERT_FALSE(tinySegs.empty());
    EXPECT_EQ(tinySegs.front().p0, tinySquare.front());

    // With corners every run starts at a corner, in corner order.
    const auto square = squareContour(20, 20);
    const auto squareSegs = SmoothFitTracer::fitClosedContour(square, 0.25, 55, 2.5);
    ASSERT_GE(squareSegs.size(), 4u);
    EXPECT_EQ(squareSegs.front().p0, square[0]);
    EXPECT_EQ(squareSegs.back().p3, square[0]);
    for (size_t i = 1; i < squareSegs.size(); ++i) EXPECT_EQ(squareSegs[i].p0, squareSegs[i - 1].p3);
}

TEST(SmoothFitStagesTest, SquareMorphologyAndBoxSums) {
    // 5 × 5 with a single set pixel at (1, 1).
    std::vector<uint8_t> v(25, 0);
    v[1 * 5 + 1] = 1;
    const auto grown = SmoothFitTracer::dilateSquare(v, 5, 5, 1);
    int count = 0;
    for (uint8_t b : grown) count += b;
    EXPECT_EQ(count, 9);
    EXPECT_EQ(grown[0], 1);
    EXPECT_EQ(grown[3 * 5 + 3], 0);
    EXPECT_EQ(SmoothFitTracer::dilateSquare(v, 5, 5, 0), v);

    // Eroding an all-set image keeps it whole: the outside of the image never erodes.
    const std::vector<uint8_t> full(25, 1);
    EXPECT_EQ(SmoothFitTracer::erodeSquare(full, 5, 5, 2), full);
    std::vector<uint8_t> holed = full;
    holed[2 * 5 + 2] = 0;
    const auto eroded = SmoothFitTracer::erodeSquare(holed, 5, 5, 1);
    EXPECT_EQ(eroded[1 * 5 + 1], 0);
    EXPECT_EQ(eroded[0], 1);

    const std::vector<float> ones(25, 1.0f);
    const auto sums = SmoothFitTracer::boxSum(ones, 5, 5, 1);
    EXPECT_FLOAT_EQ(sums[0], 4);           // corner: clipped 2 × 2
    EXPECT_FLOAT_EQ(sums[2], 6);           // edge: 3 × 2
    EXPECT_FLOAT_EQ(sums[2 * 5 + 2], 9);   // interior
    EXPECT_FLOAT_EQ(SmoothFitTracer::boxSum(ones, 5, 5, 10)[12], 25);
}

TEST(SmoothFitStagesTest, GuideRefinementPlacesEdgePixelsBetweenTheColours) {
    // Dark left half, bright right half, a mid-grey column 10 (set) and a darker grey column 9 (clear).
    const int w = 20, h = 12;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = x < 9 ? 0 : x == 9 ? 100 : x == 10 ? 128 : 255;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    const auto guide = TraceGuide::fromImage(Image::make(w, h, PixelLayout::RGBAPremultipliedLast, px));
    ASSERT_TRUE(guide.has_value());
    TestMask m(w, h);
    m.fillRect(10, 0, 10, h);

    const auto field = SmoothFitTracer::refineEdgesWithGuide(m.bytes, w, h, *guide);
    ASSERT_TRUE(field.has_value());
    const int y = 6;
    EXPECT_NEAR((*field)[y * w + 10], 128.0 / 255, 1e-5);  // set pixel, stays above 0.5
    EXPECT_NEAR((*field)[y * w + 9], 100.0 / 255, 1e-5);   // clear pixel, stays at or below 0.5
    EXPECT_EQ((*field)[y * w + 15], 1.0f);
    EXPECT_EQ((*field)[y * w + 3], 0.0f);

    // Wrong guide size or mask length: no field.
    TestMask other(w + 1, h);
    EXPECT_FALSE(SmoothFitTracer::refineEdgesWithGuide(other.bytes, w + 1, h, *guide).has_value());
    EXPECT_FALSE(SmoothFitTracer::refineEdgesWithGuide(std::vector<uint8_t>(5, 0), w, h, *guide).has_value());
}

TEST(SmoothFitStagesTest, GuideRefinementLeavesPixelsThatWouldCrossTheThreshold) {
    // A set pixel that looks like the outside colour keeps 1.0 (its alpha would fall below 0.5).
    const int w = 20, h = 12;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = x < 11 ? 0 : 255;  // the picture's edge lies one column right of the mask's
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    const auto guide = TraceGuide::fromImage(Image::make(w, h, PixelLayout::RGBAPremultipliedLast, px));
    ASSERT_TRUE(guide.has_value());
    TestMask m(w, h);
    m.fillRect(10, 0, 10, h);
    const auto field = SmoothFitTracer::refineEdgesWithGuide(m.bytes, w, h, *guide);
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ((*field)[6 * w + 10], 1.0f);
}

// ---- Fast paths against plain implementations of the same steps ----

namespace {

// The Gaussian of the tracer written as plainly as possible: float weights, float sums over i = −d … d
// in order, reflected then clamped indices.
std::vector<float> referenceBlur(const std::vector<float>& f, int w, int h, double sigma) {
    const int d = std::max(static_cast<int>(std::ceil(3 * sigma)), 1);
    std::vector<float> k(2 * d + 1);
    float sum = 0;
    for (int i = -d; i <= d; ++i) k[i + d] = static_cast<float>(std::exp(-0.5 * (i / sigma) * (i / sigma)));
    for (float v : k) sum += v;
    for (float& v : k) v /= sum;
    auto refl = [](int i, int n) {
        if (i < 0) i = -i - 1;
        if (i >= n) i = 2 * n - i - 1;
        return std::clamp(i, 0, n - 1);
    };
    std::vector<float> hor(f.size()), out(f.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -d; i <= d; ++i) acc += k[i + d] * f[y * w + refl(x + i, w)];
            hor[y * w + x] = acc;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -d; i <= d; ++i) acc += k[i + d] * hor[refl(y + i, h) * w + x];
            out[y * w + x] = acc;
        }
    return out;
}

// Marching squares with the full successor table, walked slot by slot.
std::vector<SmoothFitTracer::Contour> referenceMarchingSquares(const std::vector<float>& g, int C, int R) {
    std::vector<int> succ(2 * C * R, -1);
    auto v = [&](int i, int j) { return g[i * C + j]; };
    const int table[16][4] = {{-1, -1, -1, -1}, {3, 0, -1, -1}, {0, 1, -1, -1}, {3, 1, -1, -1},
                              {1, 2, -1, -1},   {3, 0, 1, 2},   {0, 2, -1, -1}, {3, 2, -1, -1},
                              {2, 3, -1, -1},   {2, 0, -1, -1}, {0, 1, 2, 3},   {2, 1, -1, -1},
                              {1, 3, -1, -1},   {1, 0, -1, -1}, {0, 3, -1, -1}, {-1, -1, -1, -1}};
    for (int i = 0; i + 1 < R; ++i)
        for (int j = 0; j + 1 < C; ++j) {
            const int c = (v(i, j) >= 0.5f) + 2 * (v(i, j + 1) >= 0.5f) + 4 * (v(i + 1, j + 1) >= 0.5f) +
                          8 * (v(i + 1, j) >= 0.5f);
            int links[4];
            std::copy(table[c], table[c] + 4, links);
            const float centre = (v(i, j) + v(i, j + 1) + v(i + 1, j + 1) + v(i + 1, j)) / 4.0f;
            if (c == 5 && centre >= 0.5f) std::copy_n(std::array<int, 4>{1, 0, 3, 2}.begin(), 4, links);
            if (c == 10 && centre >= 0.5f) std::copy_n(std::array<int, 4>{0, 3, 2, 1}.begin(), 4, links);
            const int slot[4] = {i * C + j, C * R + i * C + j + 1, (i + 1) * C + j, C * R + i * C + j};
            for (int k = 0; k < 4 && links[k] >= 0; k += 2) succ[slot[links[k]]] = slot[links[k + 1]];
        }
    std::vector<SmoothFitTracer::Contour> out;
    std::vector<bool> visited(succ.size(), false);
    for (int s = 0; s < 2 * C * R; ++s) {
        if (succ[s] < 0 || visited[s]) continue;
        SmoothFitTracer::Contour chain;
        int cur = s;
        bool closed = false;
        while (true) {
            visited[cur] = true;
            if (cur < C * R) {
                const int i = cur / C, j = cur % C;
                const double a = v(i, j), b = v(i, j + 1);
                chain.push_back({j + (0.5 - a) / (b - a), static_cast<double>(i)});
            } else {
                const int i = (cur - C * R) / C, j = (cur - C * R) % C;
                const double a = v(i, j), b = v(i + 1, j);
                chain.push_back({static_cast<double>(j), i + (0.5 - a) / (b - a)});
            }
            const int next = succ[cur];
            if (next < 0) break;
            if (visited[next]) {
                closed = next == s;
                break;
            }
            cur = next;
        }
        if (closed && chain.size() > 2) out.push_back(chain);
    }
    return out;
}

std::vector<float> randomField(int w, int h, uint32_t seed, double density) {
    std::vector<float> f(static_cast<size_t>(w) * h);
    for (float& v : f) {
        seed = seed * 1664525u + 1013904223u;
        const double r = (seed >> 8) / 16777216.0;
        v = r < density ? static_cast<float>(r / density) : 0.0f;
    }
    return f;
}

}  // namespace

TEST(SmoothFitStagesTest, BlurMatchesThePlainSumsBitForBit) {
    struct Case {
        int w, h;
        double sigma, density;
    };
    // Dense and sparse fields (sparse ones exercise the skipping of all-zero columns), odd widths,
    // kernels wider than the image.
    for (const Case c : {Case{37, 23, 1.0, 0.9}, Case{64, 9, 0.7, 0.02}, Case{5, 40, 1.2, 0.1},
                         Case{3, 3, 2.5, 0.5}, Case{101, 17, 0.96, 0.005}}) {
        const auto f = randomField(c.w, c.h, 7u + c.w, c.density);
        const auto fast = SmoothFitTracer::smoothField(f, c.w, c.h, c.sigma);
        const auto plain = referenceBlur(f, c.w, c.h, c.sigma);
        ASSERT_EQ(fast.size(), plain.size());
        for (size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i], plain[i]) << c.w << "x" << c.h << " at " << i;
    }
}

TEST(SmoothFitStagesTest, MarchingSquaresMatchesTheFullSuccessorTable) {
    // Unpadded random grids: open chains at the border, saddles of both kinds, values exactly 0.5.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        const int C = 23 + static_cast<int>(seed), R = 17;
        auto g = randomField(C, R, seed, 1.0);
        for (size_t i = 0; i < g.size(); i += 11) g[i] = 0.5f;
        const auto fast = SmoothFitTracer::marchingSquares(g, C, R);
        const auto plain = referenceMarchingSquares(g, C, R);
        ASSERT_EQ(fast.size(), plain.size()) << seed;
        for (size_t c = 0; c < fast.size(); ++c) EXPECT_EQ(fast[c], plain[c]) << seed << " contour " << c;
    }
    // The smallest grids: a single cell, one row or one column of cells, a single inside node.
    for (const auto& [C, R] : {std::pair{2, 2}, std::pair{2, 9}, std::pair{9, 2}, std::pair{3, 3}, std::pair{4, 3}}) {
        for (uint32_t seed = 10; seed < 40; ++seed) {
            const auto g = randomField(C, R, seed, 1.0);
            EXPECT_EQ(SmoothFitTracer::marchingSquares(g, C, R), referenceMarchingSquares(g, C, R))
                << C << "x" << R << " seed " << seed;
        }
    }
    std::vector<float> dot(9, 0.0f);
    dot[4] = 1.0f;
    const auto around = SmoothFitTracer::marchingSquares(dot, 3, 3);
    ASSERT_EQ(around.size(), 1u);
    EXPECT_EQ(around[0], referenceMarchingSquares(dot, 3, 3)[0]);
    EXPECT_EQ(around[0].size(), 4u);
}

TEST(SmoothFitTracerTest, WholeTracerEqualsItsStagesRunOneByOne) {
    // Blobs on a 61 × 47 mask (width not a multiple of eight, blank rows and columns).
    TestMask m(61, 47);
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 61; ++x) {
            const bool blob = (x - 20) * (x - 20) + (y - 20) * (y - 20) < 150;
            const bool bar = x > 35 && x < 58 && y > 8 && y < 14;
            const bool hole = (x - 20) * (x - 20) + (y - 22) * (y - 22) < 16;
            if ((blob && !hole) || bar || (x > 40 && y > 30 && (x + y) % 7 < 4)) m.set(x, y);
        }
    const PathList traced = m.trace(3, 0.25);
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(traced, smoothfitreference::stagedTrace(m.bytes, 61, 47, 3, 0.25, std::nullopt));
}

// ---- One thread against many ----

namespace {

// Restores the thread count a test changed.
struct ThreadCountScope {
    explicit ThreadCountScope(int count) { ParallelWork::setThreadCount(count); }
    ~ThreadCountScope() { ParallelWork::setThreadCount(0); }
};

}  // namespace

TEST(SmoothFitParallelTest, TallFieldsBlurToThePlainSumsOnAnyThreadCount) {
    // Tall enough that the rows are blurred in several bands, whose seams must not show.
    struct Case {
        int w, h;
        double sigma, density;
    };
    for (const int threads : {1, 3, 8}) {
        const ThreadCountScope scope(threads);
        for (const Case c : {Case{45, 700, 1.0, 0.3}, Case{9, 1001, 1.2, 0.05}, Case{70, 333, 0.7, 0.9}}) {
            const auto f = randomField(c.w, c.h, 11u + c.h, c.density);
            const auto fast = SmoothFitTracer::smoothField(f, c.w, c.h, c.sigma);
            const auto plain = referenceBlur(f, c.w, c.h, c.sigma);
            ASSERT_EQ(fast.size(), plain.size());
            for (size_t i = 0; i < fast.size(); ++i)
                ASSERT_EQ(fast[i], plain[i]) << threads << " threads, " << c.w << "x" << c.h << " at " << i;
        }
    }
}

TEST(SmoothFitParallelTest, TallGridsGiveTheFullTableIsoLinesOnAnyThreadCount) {
    // Tall enough that the lines are walked in many row bands and joined across them: random values
    // (many short lines, saddles, values of exactly 0.5) and long waves (lines crossing many bands, and
    // open lines ending on every border of the unpadded grid).
    const int C = 41, R = 420;
    auto noise = randomField(C, R, 99u, 1.0);
    for (size_t i = 0; i < noise.size(); i += 13) noise[i] = 0.5f;
    std::vector<float> waves(static_cast<size_t>(C) * R);
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j)
            waves[static_cast<size_t>(i) * C + j] =
                static_cast<float>(0.58 + 0.45 * std::sin(j / 5.0 + i / 37.0) * std::cos(i / 23.0 - j / 11.0));
    for (const auto* grid : {&noise, &waves}) {
        const auto plain = referenceMarchingSquares(*grid, C, R);
        ASSERT_FALSE(plain.empty());
        for (const int threads : {1, 3, 8}) {
            const ThreadCountScope scope(threads);
            const auto fast = SmoothFitTracer::marchingSquares(*grid, C, R);
            ASSERT_EQ(fast.size(), plain.size()) << threads << " threads";
            for (size_t c = 0; c < fast.size(); ++c) EXPECT_EQ(fast[c], plain[c]) << threads << " threads, line " << c;
        }
    }
}

TEST(SmoothFitParallelTest, TallMaskTracesTheSameOnOneThreadAndMany) {
    // Discs, rings and thin diagonal stripes crossing many rows, on a mask tall enough for several bands;
    // with and without a guide (the guide reads its field from the refined values instead of the mask).
    const int w = 150, h = 900;
    TestMask m(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cy = (y / 60) * 60 + 30;
            const int r2 = (x - 50) * (x - 50) + (y - cy) * (y - cy);
            const bool ring = r2 < 24 * 24 && r2 >= 12 * 12;
            const bool stripe = x > 90 && (x + y) % 23 < 3;
            const bool dots = x > 120 && (x / 3 + y / 3) % 2 == 0;
            if (ring || stripe || dots || x < 4) m.set(x, y);
        }
    const auto guide = TraceGuide::fromImage(rgbaPicture(w, h, 100));
    ASSERT_TRUE(guide.has_value());
    for (const int level : {1, 3, 5}) {
        for (const bool withGuide : {false, true}) {
            const std::optional<TraceGuide> g = withGuide ? guide : std::nullopt;
            PathList single;
            {
                const ThreadCountScope scope(1);
                single = m.trace(level, 0.25, g);
            }
            ASSERT_FALSE(single.empty());
            for (const int threads : {2, 5, 8}) {
                const ThreadCountScope scope(threads);
                EXPECT_EQ(m.trace(level, 0.25, g), single) << "level " << level << ", guide " << withGuide
                                                           << ", " << threads << " threads";
            }
        }
    }
}
