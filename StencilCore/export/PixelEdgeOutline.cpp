#include "StencilCore/export/PixelEdgeOutline.h"

#include <polyclipping/clipper.hpp>

#include <cmath>

namespace stencil::PixelEdgeOutline {

namespace {

// Clipper works on integers: 1/1024 pixel keeps every centre and half-pixel step exact.
constexpr double kUnitsPerPixel = 1024;
// Coordinates beyond this are not from any picture (and would leave Clipper's integer range).
constexpr double kMaxCoordinate = 1e9;
// Polygons below this area (square pixels) are rounding debris of the union.
constexpr double kMinArea = 1e-4;
constexpr double kChordTolerance = 0.05;

ClipperLib::cInt units(double v) { return static_cast<ClipperLib::cInt>(std::llround(v * kUnitsPerPixel)); }

ClipperLib::Paths rings(const PathList& paths) {
    ClipperLib::Paths out;
    for (const Path& path : paths) {
        for (const Polyline& line : path.flattened(kChordTolerance)) {
            ClipperLib::Path ring;
            bool usable = !line.points.empty();
            for (const Point& p : line.points) {
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kMaxCoordinate ||
                    std::abs(p.y) > kMaxCoordinate) {
                    usable = false;
                    break;
                }
                const ClipperLib::IntPoint q(units(p.x), units(p.y));
                if (ring.empty() || !(ring.back() == q)) ring.push_back(q);
            }
            if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
            if (usable && !ring.empty()) out.push_back(std::move(ring));
        }
    }
    return out;
}

}  // namespace

PathList outline(const PathList& paths) {
    const ClipperLib::Paths centres = rings(paths);
    if (centres.empty()) return {};
    // The grown region is the enclosed area joined with a one-pixel band along every contour: the band
    // adds the half pixel outside outer borders, takes it from holes, and turns slits and single points
    // into their pixels, whatever the contours' orientation.
    ClipperLib::ClipperOffset offset(2.0);
    offset.AddPaths(centres, ClipperLib::jtMiter, ClipperLib::etClosedLine);
    ClipperLib::Paths bands;
    offset.Execute(bands, 0.5 * kUnitsPerPixel);

    ClipperLib::Clipper clipper;
    clipper.StrictlySimple(true);
    clipper.AddPaths(centres, ClipperLib::ptSubject, true);
    clipper.AddPaths(bands, ClipperLib::ptClip, true);
    ClipperLib::Paths region;
    clipper.Execute(ClipperLib::ctUnion, region, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
    ClipperLib::CleanPolygons(region);

    PathList out;
    for (const ClipperLib::Path& polygon : region) {
        if (polygon.size() < 3 ||
            std::abs(ClipperLib::Area(polygon)) < kMinArea * kUnitsPerPixel * kUnitsPerPixel)
            continue;
        // From pixel centres to the frame whose pixel (x, y) spans (x, y) to (x + 1, y + 1).
        const auto point = [](const ClipperLib::IntPoint& q) {
            return Point{q.X / kUnitsPerPixel + 0.5, q.Y / kUnitsPerPixel + 0.5};
        };
        PathBuilder builder;
        builder.moveTo(point(polygon[0]));
        for (size_t i = 1; i < polygon.size(); ++i) builder.lineTo(point(polygon[i]));
        builder.closeSubpath();
        out.push_back(builder.build());
    }
    return out;
}

}  // namespace stencil::PixelEdgeOutline
