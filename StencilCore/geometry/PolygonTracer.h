#pragma once
// Polygon tracer: turns a layer mask into straight-edged closed contours, one per border of the mask
// (outer borders and borders of holes). Borders are followed through the indices of the border pixels
// (8-connected, after Suzuki and Abe), softened by neighbour averaging, reduced by Ramer–Douglas–Peucker
// and cleaned of points that are too close together or nearly collinear.
//
// Points are pixel indices (column, row), so a block of w × h set pixels at the origin is outlined from
// (0, 0) to (w − 1, h − 1): half a pixel inside the outline of the smooth-fit tracer.

#include <cstdint>
#include <span>
#include <vector>

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Path.h"

namespace stencil {

// Traces `mask` (rows top first; a byte >= 128 is set; bytes beyond width × height are ignored) into
// closed polygon paths. `level` sets smoothing rounds and reduction tolerance; `pxScale` is work pixels
// per 0.25 mm. Returns an empty list for a side below 1 or a mask shorter than width × height.
// Never throws.
PathList tracePolygonContours(std::span<const uint8_t> mask, int width, int height, int level, double pxScale);

namespace PolygonTracer {

// Follows every border of a padded grid of `columns` × `rows` cells (values 0 or 1 in, marks written in
// place). Each contour lists the border pixels as (column − 1, row − 1) in visiting order with the first
// point repeated at the end. Empty for a grid below 3 × 3 or of the wrong length.
std::vector<std::vector<Point>> followBorders(std::vector<int32_t>& grid, int columns, int rows);
// The same on a grid of byte cells (the tracer's own; it skips runs of cells eight at a time). The
// marks it leaves differ (−1 and 2 instead of border numbers); the contours are the same.
std::vector<std::vector<Point>> followBorders(std::vector<int8_t>& grid, int columns, int rows);

// Ramer–Douglas–Peucker reduction with an explicit stack; lists below 3 points come back unchanged.
std::vector<Point> douglasPeucker(const std::vector<Point>& points, double tolerance);

// Drops points no farther than `spacing` from the last kept one, then nearly collinear points (judged
// cyclically within the kept list). When spacing leaves fewer than 3 points the input comes back as is.
std::vector<Point> cleanPolygon(const std::vector<Point>& points, double spacing);

}  // namespace PolygonTracer

}  // namespace stencil
