#pragma once
// Cut contours in sheet millimetres: the common geometry of the SVG, DXF, PNG and tile writers.

#include <array>
#include <vector>

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Path.h"

namespace stencil {

/// One piece of a contour, from the previous end point to `end`: a straight line, or a cubic
/// Bezier curve with the control points `c1`, `c2` (quadratic curves are raised to cubics exactly).
struct CutSegment {
    bool cubic = false;
    Point c1{}, c2{}, end{};
};

/// One subpath: `start`, then its segments; a closed contour returns to `start` after its last
/// segment (the closing edge is implied, as by an SVG "Z").
struct CutContour {
    Point start{};
    std::vector<CutSegment> segments;
    bool closed = false;

    /// The vertices of the contour with every curve replaced by chords whose distance from the
    /// curve stays within `toleranceMM`. Starts with `start`; a closed contour does not repeat it at the end.
    std::vector<Point> flattened(double toleranceMM) const;

    /// Shoelace area of the flattened contour (positive = clockwise on a y-down sheet); 0 when open.
    double signedArea() const;

    /// The same outline walked the other way round, starting at the same point.
    CutContour reversed() const;

    /// Length along the contour including the closing edge (curves measured finely).
    double length() const;

    /// The open piece that continues past the start along the contour for `lengthMM` (at most once
    /// round): the overcut that makes the knife cross its own start. Empty segments when not closed or
    /// `lengthMM` <= 0.
    CutContour overcutTail(double lengthMM) const;

    /// Tight bounds of the flattened contour.
    Rect bounds() const;
};

/// A linear map from contour coordinates (work-image pixels) to sheet millimetres.
struct SheetMapping {
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    Point apply(Point p) const { return {p.x * scaleX + offsetX, p.y * scaleY + offsetY}; }
};

namespace CutGeometry {

/// Largest chord error used when curves have to be replaced by straight lines (mm).
inline constexpr double kChordToleranceMM = 0.01;

/// Splits `paths` into contours mapped to millimetres. Subpaths without any segment and subpaths
/// with a non-finite coordinate are dropped; a closing line that only repeats the start is folded
/// into the close.
std::vector<CutContour> contoursFromPaths(const PathList& paths, const SheetMapping& mapping);

/// Nesting of closed contours: `depth` (how many closed contours enclose it) and `parent` (index of
/// the innermost enclosing one, -1 for none). Open contours get depth 0 and no parent.
struct Nesting {
    std::vector<int> depth;
    std::vector<int> parent;
};
Nesting nesting(const std::vector<CutContour>& contours);

/// Turns outer contours (even depth) clockwise and holes (odd depth) anticlockwise on the y-down
/// sheet, so that non-zero filling gives the same openings as even-odd filling. Returns the nesting.
Nesting orientByNesting(std::vector<CutContour>& contours);

/// Chord points of one cubic (p0 excluded, p3 included) within `toleranceMM`.
void flattenCubic(Point p0, Point c1, Point c2, Point p3, double toleranceMM, std::vector<Point>& out);

/// Whether two edges of the flattened closed contour that are not neighbours cross or touch (a
/// self-crossing or self-touching path, which confuses cutter software). False for open contours.
bool selfCrossing(const CutContour& contour);

/// Closed rectangle contour (clockwise on the y-down sheet).
CutContour rectangle(const Rect& rect);

/// Closed contour through `points` with straight edges (the first point is not repeated).
CutContour polygon(const std::vector<Point>& points);

}  // namespace CutGeometry
}  // namespace stencil
