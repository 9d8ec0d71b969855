#pragma once

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Path.h"

#include <vector>

namespace stencil {

// One straight weeding cut in millimetres on the sheet (origin top-left, y down).
// Horizontal segments have y1 == y2 and x1 <= x2; vertical ones x1 == x2 and y1 <= y2.
struct WeedingSegment {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;

    friend bool operator==(const WeedingSegment&, const WeedingSegment&) = default;
};

namespace StencilExporter {

// Parameters of weedingSegments(). A contour point (x, y) lies on the sheet at
// (x * scaleX + offsetX, y * scaleY + offsetY) millimetres.
struct WeedingParameters {
    double scaleX = 1.0;        // mm per contour unit in x
    double scaleY = 1.0;        // mm per contour unit in y
    double offsetX = 0.0;       // mm
    double offsetY = 0.0;       // mm
    double totalWidthMM = 0.0;  // sheet width
    double totalHeightMM = 0.0; // sheet height
    double marginMM = 0.0;      // no grid line within this distance of the sheet edges
    double gridMM = 0.0;        // spacing of the grid lines
    double gapMM = 0.5;         // clearance kept from cut lines (at least 0.5 mm is used)
    double minLengthMM = 0.0;   // shortest segment returned
};

// Weeding-line segments of one film: a regular grid of straight cuts across the sheet that
// keeps `gapMM` clear of the film's cut contours except where a grid line meets a cut, where
// it runs up to the cut. Works on a 3 px/mm raster of the sheet. Returns horizontal segments
// first (top to bottom, left to right), then vertical ones (left to right, top to bottom).
// Empty when the grid, width or height is not positive or not finite, when the raster would
// exceed 39,999,999 pixels, when there would be more grid lines than raster rows/columns, or
// when the raster cannot be allocated.
std::vector<WeedingSegment> weedingSegments(const PathList& paths, double scaleX, double scaleY, double offsetX,
                                            double offsetY, double totalWidthMM, double totalHeightMM,
                                            double marginMM, double gridMM, double gapMM, double minLengthMM);

// Same, with the arguments bundled.
std::vector<WeedingSegment> weedingSegments(const PathList& paths, const WeedingParameters& parameters);

// The 12-point outline of a plus-shaped registration cross around `center` with overall
// size `sizeMM` and bar width `barWidthMM`, clockwise from the top bar's left corner (y down).
// The outline is not closed by repeating its first point.
std::vector<Point> createCrosshairPolygon(Point center, double sizeMM, double barWidthMM);

} // namespace StencilExporter
} // namespace stencil
