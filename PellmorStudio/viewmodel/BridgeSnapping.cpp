/*
 * Finds where a pointer position snaps to by trying bridge ends first, then searching the contours
 * for the closest point. The search carries the best distance so far, which both decides between
 * candidates and lets whole contours be skipped.
 */
#include "viewmodel/BridgeSnapping.h"

#include <algorithm>
#include <cmath>

namespace BridgeSnapping {

using stencil::Point;

namespace {

// The point of the segment a–b nearest to p.
Point nearestOnSegment(Point a, Point b, Point p)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    if (!(lengthSquared > 0)) return a;
    // The clamp keeps the foot on the segment: for (0,0) to (10,0) and p = (14,3), 140/100 = 1.4
    // becomes 1, the end (10,0).
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return {a.x + t * dx, a.y + t * dy};
}

}  // namespace

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

Point snapToLayer(const stencil::StencilLayer& layer, Point point, double maxDistance)
{
    // This pass ignores maxDistance, so an end can win even when the caller allows less.
    for (const Point& end : layer.computedBridges)
        if (distance(end, point) <= bridgeEndPriorityPx) return end;

    Point best = point;
    double bestDistance = maxDistance;
    const auto consider = [&](Point a, Point b) {
        const Point candidate = nearestOnSegment(a, b, point);
        const double d = distance(candidate, point);
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    };
    for (const stencil::Path& path : layer.pathsA) {
        // A contour far from the pointer cannot hold a nearer point: its box is checked first.
        const stencil::Rect box = path.controlPointBounds();
        // Each value is 0 while the point lies within the box on that axis; for x from 10 to 20
        // and a point at 25 it is 5. A curve stays inside its control points' box, so the combined
        // distance never exceeds the true one.
        const double outsideX = std::max({box.minX() - point.x, 0.0, point.x - box.maxX()});
        const double outsideY = std::max({box.minY() - point.y, 0.0, point.y - box.maxY()});
        if (!(std::hypot(outsideX, outsideY) < bestDistance)) continue;
        for (const stencil::Polyline& line : path.flattened(0.01)) {
            const std::vector<Point>& points = line.points;
            if (points.empty()) continue;
            if (points.size() == 1) consider(points[0], points[0]);
            for (size_t i = 1; i < points.size(); ++i) consider(points[i - 1], points[i]);
            consider(points.back(), points.front());  // a cut contour is always closed
        }
    }
    return best;
}

}  // namespace BridgeSnapping
