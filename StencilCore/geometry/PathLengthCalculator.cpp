/*
 * Adds up the drawn length of all paths in pixels and converts the sum to millimetres once at the
 * end. Each element advances a current point, and a remembered subpath start supplies the closing
 * side. Curves are sampled at even parameter steps and measured chord by chord, so their result
 * never exceeds the true length, apart from rounding.
 */
#include "StencilCore/geometry/PathLengthCalculator.h"

#include <cmath>

namespace stencil {
namespace {

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

} // namespace

double PathLengthCalculator::calculateLengthMM(const PathList& paths, double pxToMMRatio) {
    double total = 0.0;
    for (const Path& path : paths) {
        Point current{0.0, 0.0};
        Point subpathStart{0.0, 0.0};
        for (const PathElement& element : path.elements()) {
            switch (element.type) {
            case PathElementType::MoveTo:
                // A move adds no length, since nothing is drawn between subpaths.
                current = element.points[0];
                subpathStart = current;
                break;
            case PathElementType::LineTo:
                total += distance(current, element.points[0]);
                current = element.points[0];
                break;
            case PathElementType::QuadCurveTo: {
                const Point c = element.points[0];
                const Point e = element.points[1];
                // The running sample needs its own variable: the curve formula keeps reading
                // current as the fixed start point, so current may only advance after the loop.
                Point previous = current;
                for (int i = 1; i <= 8; ++i) {
                    const double t = i / 8.0;
                    const double u = 1.0 - t;
                    const Point sample{u * u * current.x + 2.0 * u * t * c.x + t * t * e.x,
                                       u * u * current.y + 2.0 * u * t * c.y + t * t * e.y};
                    total += distance(previous, sample);
                    previous = sample;
                }
                current = e;
                break;
            }
            case PathElementType::CurveTo: {
                const Point c1 = element.points[0];
                const Point c2 = element.points[1];
                const Point e = element.points[2];
                Point previous = current;
                for (int i = 1; i <= 10; ++i) {
                    const double t = i / 10.0;
                    const double u = 1.0 - t;
                    const Point sample{
                        u * u * u * current.x + 3.0 * t * u * u * c1.x + 3.0 * t * t * u * c2.x + t * t * t * e.x,
                        u * u * u * current.y + 3.0 * t * u * u * c1.y + 3.0 * t * t * u * c2.y + t * t * t * e.y};
                    total += distance(previous, sample);
                    previous = sample;
                }
                current = e;
                break;
            }
            case PathElementType::CloseSubpath:
                // A square of side 10 drawn with three lines has 30 so far and gains its fourth
                // side here, giving 40. If the last line already returned to the start, this adds
                // 0.
                total += distance(current, subpathStart);
                current = subpathStart;
                break;
            }
        }
    }
    return total * pxToMMRatio;
}

} // namespace stencil
