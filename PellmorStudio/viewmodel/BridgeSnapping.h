#pragma once
// Where the manual bridge tool lands: the pointer snaps to a bridge end the separation made, or else to
// the nearest end point of a contour element of the layer's film A. Pure functions on one layer.

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/model/StencilLayer.h"

namespace BridgeSnapping {

inline constexpr double snapDistancePx = 40;        // farthest contour point the tool accepts
inline constexpr double bridgeEndPriorityPx = 16;   // a computed bridge end this near beats any contour point
inline constexpr double shortestManualBridgePx = 3; // snapped ends closer than this add no bridge

// The first computed bridge end (in list order) within 16 px of `point`; otherwise the element end
// point of pathsA strictly nearer than `maxDistance` and nearest of all (move-to / line-to point, the
// end of a quadratic or cubic curve; control points and curve interiors never count); otherwise
// `point` itself.
stencil::Point snapToLayer(const stencil::StencilLayer& layer, stencil::Point point, double maxDistance);

double distance(stencil::Point a, stencil::Point b);

}  // namespace BridgeSnapping
