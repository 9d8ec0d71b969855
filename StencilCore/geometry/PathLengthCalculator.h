#pragma once

#include "StencilCore/graphics/Path.h"

namespace stencil {

// Cut-length measurement of traced contours (for cutting time estimates).
namespace PathLengthCalculator {

// Total length of all contours in millimetres. Lines are measured exactly, quadratic
// curves by 8 chords and cubic curves by 10 chords, and a closed subpath counts its
// closing side. Each path starts with current point and subpath start at (0, 0).
// Returns the pixel length times pxToMMRatio; an empty list gives 0.
double calculateLengthMM(const PathList& paths, double pxToMMRatio);

} // namespace PathLengthCalculator
} // namespace stencil
