/*
 * Measures the area enclosed by closed subpaths and uses it to drop contours below a physical
 * size. closedArea() turns each subpath into a point list, sampling curves, and hands the list to
 * shoelaceArea() when the subpath closes. removeTiny() scales that pixel area to square
 * millimetres and compares it with the threshold.
 */
#include "StencilCore/geometry/PathFilter.h"

#include <cmath>
#include <vector>

namespace stencil {
namespace {

double shoelaceArea(const std::vector<Point>& points) {
    double sum = 0.0;
    const size_t count = points.size();
    for (size_t i = 0; i < count; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % count];
        sum += a.x * b.y - b.x * a.y;
    }
    // The sign of the sum depends on the winding direction, so dropping it lets clockwise and
    // counter-clockwise contours both add area.
    return std::fabs(sum) * 0.5;
}

} // namespace

std::optional<double> PathFilter::closedArea(const Path& path) {
    std::vector<Point> points;
    Point current{0.0, 0.0};
    bool sawClosed = false;
    double area = 0.0;
    for (const PathElement& element : path.elements()) {
        switch (element.type) {
        case PathElementType::MoveTo:
            points.clear();
            current = element.points[0];
            points.push_back(current);
            break;
        case PathElementType::LineTo:
            current = element.points[0];
            points.push_back(current);
            break;
        case PathElementType::QuadCurveTo: {
            const Point c = element.points[0];
            const Point e = element.points[1];
            // Sampling starts at i = 1 because the curve's start point is already the last one in
            // the list.
            for (int i = 1; i <= 6; ++i) {
                const double t = i / 6.0;
                const double u = 1.0 - t;
                points.push_back({u * u * current.x + 2.0 * u * t * c.x + t * t * e.x,
                                  u * u * current.y + 2.0 * u * t * c.y + t * t * e.y});
            }
            current = e;
            break;
        }
        case PathElementType::CurveTo: {
            const Point c1 = element.points[0];
            const Point c2 = element.points[1];
            const Point e = element.points[2];
            for (int i = 1; i <= 8; ++i) {
                const double t = i / 8.0;
                const double u = 1.0 - t;
                points.push_back(
                    {u * u * u * current.x + 3.0 * t * u * u * c1.x + 3.0 * t * t * u * c2.x + t * t * t * e.x,
                     u * u * u * current.y + 3.0 * t * u * u * c1.y + 3.0 * t * t * u * c2.y + t * t * t * e.y});
            }
            current = e;
            break;
        }
        case PathElementType::CloseSubpath:
            sawClosed = true;
            // One or two points enclose nothing, yet the path still counts as closed, so it
            // reports area 0 rather than no value.
            if (points.size() > 2) area += shoelaceArea(points);
            points.clear();
            break;
        }
    }
    if (!sawClosed) return std::nullopt;
    return area;
}

PathList PathFilter::removeTiny(const PathList& paths, double scaleX, double scaleY, double minAreaMM2) {
    if (!(minAreaMM2 > 0.0)) return paths;
    const double factor = std::fabs(scaleX * scaleY);
    PathList kept;
    kept.reserve(paths.size());
    for (const Path& path : paths) {
        const std::optional<double> area = closedArea(path);
        // With both scales 0.05 and a minimum of 0.1, a 10 × 10 pixel square gives 100 × 0.0025 =
        // 0.25 and stays, while a 5 × 5 one gives 0.0625 and goes.
        if (!area || minAreaMM2 <= *area * factor) kept.push_back(path);
    }
    return kept;
}

} // namespace stencil
