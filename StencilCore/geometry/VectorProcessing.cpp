/*
 * Moves single points in relation to drawn geometry. One function pulls a point onto the nearest
 * line segment of the given contours, and the other pushes the ends of a bridge outward over a
 * mask until they reach film. Both keep no state between calls and hand their input back when it
 * is unusable or nothing is found.
 */
#include "StencilCore/geometry/VectorProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace stencil {
namespace {

// Projects q onto the line through a and b and clamps the parameter to the segment. For a = (0,
// 0), b = (10, 0) and q = (13, 4), t is 1.3, clamped to 1, which gives (10, 0). Segments shorter
// than 0.001 count as the point a, which keeps the division away from zero.
Point closestPointOnSegment(Point a, Point b, Point q) {
    const double hx = b.x - a.x;
    const double hy = b.y - a.y;
    const double lengthSq = hx * hx + hy * hy;
    if (lengthSq < 1e-6) return a;
    const double t = std::clamp(((q.x - a.x) * hx + (q.y - a.y) * hy) / lengthSq, 0.0, 1.0);
    return {a.x + t * hx, a.y + t * hy};
}

bool isFinite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

} // namespace

Point VectorProcessing::snapToGeometry(Point point, const PathList& paths, double maxDist) {
    if (!isFinite(point)) return point;
    Point best = point;
    // Squared distances are compared, which saves a square root per segment. The comparison is
    // strict, so of two equally near segments the earlier one wins.
    double bestSq = maxDist * maxDist;
    for (const Path& path : paths) {
        bool hasPrevious = false;
        Point previous{0.0, 0.0};
        for (const PathElement& element : path.elements()) {
            if (element.type == PathElementType::MoveTo) {
                previous = element.points[0];
                hasPrevious = true;
            } else if (element.type == PathElementType::LineTo) {
                const Point end = element.points[0];
                if (hasPrevious) {
                    const Point c = closestPointOnSegment(previous, end, point);
                    const double dx = c.x - point.x;
                    const double dy = c.y - point.y;
                    const double distSq = dx * dx + dy * dy;
                    if (distSq < bestSq) {
                        bestSq = distSq;
                        best = c;
                    }
                }
                previous = end;
                hasPrevious = true;
            }
        }
    }
    return best;
}

std::pair<Point, Point> VectorProcessing::castBridgeThroughChannel(Point p1, Point p2, const MaskBytes& mask,
                                                                   int width, int height) {
    if (width <= 0 || height <= 0) return {p1, p2};
    // A longer mask is accepted; only its first width * height bytes are read.
    if (static_cast<uint64_t>(mask.size()) < static_cast<uint64_t>(width) * static_cast<uint64_t>(height))
        return {p1, p2};
    if (!isFinite(p1) || !isFinite(p2)) return {p1, p2};
    const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
    if (!(length >= 0.001)) return {p1, p2};
    // Finite ends whose distance overflows give no usable direction.
    if (!std::isfinite(length)) return {p1, p2};
    const Point d{(p2.x - p1.x) / length, (p2.y - p1.y) / length};

    const auto isOpen = [&](Point p) {
        // The clamp happens in double, so far-off points read the border pixel.
        const int x = static_cast<int>(std::clamp(p.x, 0.0, static_cast<double>(width - 1)));
        const int y = static_cast<int>(std::clamp(p.y, 0.0, static_cast<double>(height - 1)));
        return mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != 0;
    };
    // Steps of 1.5 below 80 pixels: 1.5, 3.0, ..., 79.5 (53 samples).
    const auto firstFilm = [&](Point from, double direction) -> Point {
        for (int i = 1; i <= 53; ++i) {
            const double s = 1.5 * i;
            const Point candidate{from.x + direction * s * d.x, from.y + direction * s * d.y};
            if (!isOpen(candidate)) return candidate;
        }
        return from;
    };

    // The start walks against d and the end along it. With p1 = (10, 5), p2 = (20, 5) and film up
    // to column 7, the start tries x = 8.5, then 7.0, and stops there.
    const Point start = isOpen(p1) ? firstFilm(p1, -1.0) : p1;
    if (!isOpen(p2)) return {start, p2};
    return {start, firstFilm(p2, 1.0)};
}

} // namespace stencil
