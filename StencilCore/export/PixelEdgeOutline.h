#pragma once
// Cut outlines of polygon contours that run through pixel centres. Such a contour outlines a w × h
// block from (0, 0) to (w − 1, h − 1); a cutter has to follow the pixel edges instead, from (−0.5, −0.5)
// to (w − 0.5, h − 0.5), or every opening comes out one pixel short.

#include "StencilCore/graphics/Path.h"

namespace stencil::PixelEdgeOutline {

/// The region the pixel-centre contours `paths` enclose (even-odd), grown by half a pixel with mitred
/// corners (holes shrink by as much), as simple closed polygons: no zero-area slit, no self-crossing,
/// no self-touching. A one-pixel-wide run that a contour walks out and back becomes a strip one pixel
/// wide; a single point becomes its pixel square. Subpaths with non-finite or absurd coordinates are
/// left out. Work-image pixels in and out.
PathList outline(const PathList& paths);

}  // namespace stencil::PixelEdgeOutline
