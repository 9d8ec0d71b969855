#include "StencilCore/geometry/PathLengthCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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

// A circle of four cubic arcs with the usual control distance 0.5523 r.
Path bezierCircle(Point c, double r) {
    const double k = 0.5522847498 * r;
    PathBuilder b;
    b.moveTo({c.x + r, c.y});
    b.curveTo({c.x + r, c.y + k}, {c.x + k, c.y + r}, {c.x, c.y + r});
    b.curveTo({c.x - k, c.y + r}, {c.x - r, c.y + k}, {c.x - r, c.y});
    b.curveTo({c.x - r, c.y - k}, {c.x - k, c.y - r}, {c.x, c.y - r});
    b.curveTo({c.x + k, c.y - r}, {c.x + r, c.y - k}, {c.x + r, c.y});
    b.closeSubpath();
    return b.build();
}

Path polyline(const std::vector<std::vector<Point>>& subpaths, bool closed) {
    PathBuilder b;
    for (const auto& points : subpaths) {
        b.moveTo(points.front());
        for (size_t i = 1; i < points.size(); ++i) b.lineTo(points[i]);
        if (closed) b.closeSubpath();
    }
    return b.build();
}

TEST(PathLengthCalculatorTest, PolygonsMeasureTheirSidesAtTheGivenScale) {
    struct Case {
        const char* name;
        PathList paths;
        double mmPerPixel, expected;
    };
    const Case cases[] = {
        {"nothing", {}, 0.25, 0},
        {"closed square counts its closing side", {closedRect(5, 5, 10, 10)}, 0.25, 10},
        {"open polyline has no closing side", {polyline({{{0, 0}, {3, 0}, {3, 4}}}, false)}, 1, 7},
        {"several paths add up", {closedRect(0, 0, 10, 10), closedRect(20, 0, 5, 5)}, 1, 60},
        // Two triangles in one path: each close returns to its own subpath's start.
        {"close returns to its own subpath's start",
         {polyline({{{0, 0}, {3, 0}, {3, 4}}, {{10, 0}, {16, 0}, {16, 8}}}, true)}, 1, 12 + 24},
        {"scale multiplies", {polyline({{{0, 0}, {3, 0}, {3, 4}}}, true)}, 2.5, 30},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PathLengthCalculator::calculateLengthMM(c.paths, c.mmPerPixel), c.expected) << c.name;
}

TEST(PathLengthCalculatorTest, CircleIsMeasuredByChordsSlightlyShort) {
    // 40 chords of 9 degrees each: 80 r sin(4.5 deg), a little under 2 pi r.
    const double r = 100.0;
    const double measured = PathLengthCalculator::calculateLengthMM({bezierCircle({200, 200}, r)}, 1.0);
    const double chords = 80.0 * r * std::sin(4.5 * std::numbers::pi / 180.0);
    EXPECT_LT(measured, 2.0 * std::numbers::pi * r);
    // The cubic arcs deviate from the true circle by under 0.03 %.
    EXPECT_NEAR(measured, chords, 0.5);
}

TEST(PathLengthCalculatorTest, QuadraticCurveUsesEightChords) {
    // A straight quadratic (control at the middle) measures exactly its length.
    PathBuilder straight;
    straight.moveTo({0, 0});
    straight.quadCurveTo({5, 0}, {10, 0});
    EXPECT_NEAR(PathLengthCalculator::calculateLengthMM({straight.build()}, 1.0), 10.0, 1e-12);

    // A parabola arc: 8 chords are shorter than 64 chords, which are close to the arc.
    PathBuilder arc;
    arc.moveTo({0, 0});
    arc.quadCurveTo({50, 100}, {100, 0});
    const Path path = arc.build();
    double fine = 0.0;
    Point previous{0, 0};
    for (int i = 1; i <= 64; ++i) {
        const double t = i / 64.0;
        const Point p{2 * (1 - t) * t * 50 + t * t * 100, 2 * (1 - t) * t * 100};
        fine += std::hypot(p.x - previous.x, p.y - previous.y);
        previous = p;
    }
    double eight = 0.0;
    previous = {0, 0};
    for (int i = 1; i <= 8; ++i) {
        const double t = i / 8.0;
        const Point p{2 * (1 - t) * t * 50 + t * t * 100, 2 * (1 - t) * t * 100};
        eight += std::hypot(p.x - previous.x, p.y - previous.y);
        previous = p;
    }
    const double measured = PathLengthCalculator::calculateLengthMM({path}, 1.0);
    EXPECT_NEAR(measured, eight, 1e-9);
    EXPECT_LT(measured, fine);
}

TEST(PathLengthCalculatorTest, CubicCurveUsesTenChords) {
    // An S-shaped cubic: the measured length is the sum of exactly 10 chords.
    const Point p0{0, 0}, c1{30, 80}, c2{70, -80}, e{100, 0};
    PathBuilder builder;
    builder.moveTo(p0);
    builder.curveTo(c1, c2, e);
    const auto sample = [&](int i, int n) {
        const double t = static_cast<double>(i) / n;
        const double u = 1 - t;
        return Point{u * u * u * p0.x + 3 * t * u * u * c1.x + 3 * t * t * u * c2.x + t * t * t * e.x,
                     u * u * u * p0.y + 3 * t * u * u * c1.y + 3 * t * t * u * c2.y + t * t * t * e.y};
    };
    const auto chords = [&](int n) {
        double sum = 0;
        for (int i = 1; i <= n; ++i) {
            const Point a = sample(i - 1, n), b = sample(i, n);
            sum += std::hypot(b.x - a.x, b.y - a.y);
        }
        return sum;
    };
    const double measured = PathLengthCalculator::calculateLengthMM({builder.build()}, 0.5);
    EXPECT_NEAR(measured, 0.5 * chords(10), 1e-9);
    // Neither 8 nor 12 chords would give that length.
    EXPECT_GT(std::fabs(measured - 0.5 * chords(8)), 0.01);
    EXPECT_GT(std::fabs(measured - 0.5 * chords(12)), 0.01);
}

}  // namespace
}  // namespace stencil
