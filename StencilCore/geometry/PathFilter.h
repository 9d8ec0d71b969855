#pragma once

#include "StencilCore/graphics/Path.h"

#include <optional>

namespace stencil {

// Area of closed contours and removal of contours too small to cut.
namespace PathFilter {

// Default smallest contour area kept, in square millimetres.
inline constexpr double defaultMinAreaMM2 = 0.1;

// Area in square pixels enclosed by the closed subpaths of `path` (curves flattened:
// quadratic by 6, cubic by 8 points). Areas of several closed subpaths add up (holes are
// not subtracted); points of an unclosed subpath are discarded. Returns no value when the
// path has no closed subpath.
std::optional<double> closedArea(const Path& path);

// The paths whose closed area times |scaleX * scaleY| is at least minAreaMM2, in their
// order; open paths are always kept. A minAreaMM2 of 0 or less keeps everything.
PathList removeTiny(const PathList& paths, double scaleX, double scaleY,
                    double minAreaMM2 = defaultMinAreaMM2);

} // namespace PathFilter
} // namespace stencil
