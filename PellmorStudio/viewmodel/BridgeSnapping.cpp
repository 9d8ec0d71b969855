#include "viewmodel/BridgeSnapping.h"

#include <cmath>

namespace BridgeSnapping {

using stencil::PathElementType;
using stencil::Point;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

Point snapToLayer(const stencil::StencilLayer& layer, Point point, double maxDistance)
{
    for (const Point& end : layer.computedBridges)
        if (distance(end, point) <= bridgeEndPriorityPx) return end;

    Point best = point;
    double bestDistance = maxDistance;
    for (const stencil::Path& path : layer.pathsA) {
        for (const stencil::PathElement& element : path.elements()) {
            const Point* candidate = nullptr;
            switch (element.type) {
            case PathElementType::MoveTo:
            case PathElementType::LineTo: candidate = &element.points[0]; break;
            case PathElementType::QuadCurveTo: candidate = &element.points[1]; break;
            case PathElementType::CurveTo: candidate = &element.points[2]; break;
            case PathElementType::CloseSubpath: break;
            }
            if (!candidate) continue;
            const double d = distance(*candidate, point);
            if (d < bestDistance) {
                bestDistance = d;
                best = *candidate;
            }
        }
    }
    return best;
}

}  // namespace BridgeSnapping
