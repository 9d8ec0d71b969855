#pragma once

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/model/Mask.h"

#include <utility>

namespace stencil {

// Point snapping onto contours and stretching a bridge across an opening.
namespace VectorProcessing {

// The point on a line segment of `paths` nearest to `point`, when that segment lies
// strictly closer than maxDist; otherwise `point` itself. Only line segments count:
// curves and close elements are ignored. Non-finite input returns `point`.
Point snapToGeometry(Point point, const PathList& paths, double maxDist);

// Stretches the bridge p1 -> p2 outward along its own direction until each end that lies
// in an opening (nonzero mask byte) reaches film (byte 0), looking up to 79.5 pixels in
// steps of 1.5. An end already on film, or one that meets no film, stays. Returns the
// ends unchanged for unusable input (size <= 0, a mask shorter than width * height, a
// bridge shorter than 0.001 pixels, non-finite coordinates or a length that overflows).
std::pair<Point, Point> castBridgeThroughChannel(Point p1, Point p2, const MaskBytes& mask, int width,
                                                 int height);

} // namespace VectorProcessing
} // namespace stencil
