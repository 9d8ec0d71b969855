#pragma once
// Drawing of single bridges into a stencil mask (0 = film, 255 = opening), widening of thin film webs
// after bridging, and the restriction of film B to the openings where it differs from film A.

#include <cstdint>
#include <optional>
#include <vector>

#include "StencilCore/geometry/BridgeHooks.h"
#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/model/Mask.h"
#include "StencilCore/model/StencilEnums.h"

namespace stencil::IslandBridging {

// Draws one bridge (film, byte 0) from `from` to `to` into `mask` (width x height, row-major) in the
// given style, after consulting the bridge hooks. `labels` (optional, same size as the mask, 0 on
// openings) lets curved shapes avoid running over film; `seed` picks the bend side and width phase.
// Everything is clipped to the mask. Draws nothing when the mask is smaller than width x height, when
// an end is not finite, or when an end lies farther outside the mask than its larger side (such ends
// can only come from corrupt input). A label image of the wrong size is ignored.
void drawBridge(MaskBytes& mask, int width, int height, Point from, Point to, int strokeWidth,
                BridgeStyle style, const std::vector<int32_t>* labels, int seed);

// Restricts mask B to the 8-connected opening components (pixels where A or B is 255) in which A and B
// differ anywhere; all other pixels become 0. Returns nothing when no component differs, when a size
// is not positive or when a mask does not hold exactly width x height bytes.
std::optional<MaskBytes> restrictPartB(const MaskBytes& maskA, const MaskBytes& maskB, int width, int height);

// Widens film webs narrower than `kernel` (made odd) pixels between openings by (d - 1) / 2 pixels on
// each side. Does nothing when d < 3, d >= width or height, or the mask is too small; leaves the mask
// unchanged when a filter fails.
void reinforceThinWebs(MaskBytes& mask, int width, int height, int kernel);

// Building blocks of the shaped bridges (exposed for the tests).

// Resamples a polyline to truncate(length / step) evenly spaced points (at least 2) from its first to
// its last point. Fewer than 2 points come back unchanged; a polyline of no length (or a non-finite
// one) gives its first point alone.
std::vector<Point> resamplePolyline(const std::vector<Point>& points, double step);

// Widths of a tapered stroke of `count` points: 1.9 x width at both ends, width in the middle.
std::vector<double> taperWidths(int count, double width);

// Stamps a filled disc of radius round-half-to-even(width / 2) (at least 1) at every point, clipped to
// the mask. Nothing is drawn when the lists are empty or differ in length; non-finite points are skipped.
void stampDiscs(MaskBytes& mask, int width, int height, const std::vector<Point>& points,
                const std::vector<double>& widths);

}  // namespace stencil::IslandBridging
