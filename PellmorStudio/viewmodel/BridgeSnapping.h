#pragma once
// Where the manual bridge tool lands: the pointer snaps to a bridge end the separation made, or else to
// the nearest point on a contour of the layer's film A. Pure functions on one layer.
//
// The nearest point on the contour, not the nearest contour corner: along a straight edge the corners can
// lie far from the click, and a bridge whose ends slid to them would run slanted, away from where the user
// put it. The nearest point is the foot of the perpendicular, so two clicks across a bar keep their line.

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/model/StencilLayer.h"

namespace BridgeSnapping {

inline constexpr double snapDistancePx = 40;        // farthest contour point the tool accepts
inline constexpr double bridgeEndPriorityPx = 16;   // a computed bridge end this near beats any contour point
inline constexpr double shortestManualBridgePx = 3; // snapped ends closer than this add no bridge

// The first computed bridge end (in list order) within 16 px of `point`; otherwise the point of the pathsA
// contours (curves followed to within a hundredth of a pixel, every subpath taken as closed) nearest to
// `point` and strictly nearer than `maxDistance`; otherwise `point` itself.
stencil::Point snapToLayer(const stencil::StencilLayer& layer, stencil::Point point, double maxDistance);

double distance(stencil::Point a, stencil::Point b);

}  // namespace BridgeSnapping
