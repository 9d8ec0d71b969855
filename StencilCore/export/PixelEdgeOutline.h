#pragma once
// Cut outlines of polygon contours that run through pixel centres. Such a contour outlines a w × h
// block at the origin from (0, 0) to (w − 1, h − 1); cut files (like the smooth-fit tracer's contours)
// take pixel (x, y) as the square from (x, y) to (x + 1, y + 1), so the cut has to follow the pixel edges
// from (0, 0) to (w, h), or every opening comes out one pixel short on its right and bottom side.

#include "StencilCore/graphics/Path.h"

namespace stencil::PixelEdgeOutline {

/// The region the pixel-centre contours `paths` enclose (even-odd), grown by half a pixel with mitred
/// corners (holes shrink by as much) and moved by half a pixel right and down onto the pixel edges, as
/// simple closed polygons: no zero-area slit, no self-crossing, no self-touching. A one-pixel-wide run
/// that a contour walks out and back becomes a strip one pixel wide; a single point becomes its pixel
/// square. Subpaths with non-finite or absurd coordinates are left out. Work-image pixels in and out.
PathList outline(const PathList& paths);

}  // namespace stencil::PixelEdgeOutline
