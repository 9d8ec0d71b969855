#pragma once

#include "StencilCore/graphics/Geometry.h"

#include <vector>

namespace stencil {

// Where a painting-ground format sits around the motif, in millimetres in the motif's frame:
// the motif's top-left corner at (0, 0), x right, y down.
struct FormatLayout {
    Rect formatRect;                     // the format, centred on the motif
    std::vector<Point> passmarkCenters;  // top-left, top-right, bottom-left, bottom-right, or empty
    bool motifOutside = false;           // the motif exceeds the format by more than 0.01 mm
    bool passmarksOutside = false;       // a registration mark does not lie wholly inside the format

    friend bool operator==(const FormatLayout&, const FormatLayout&) = default;

    // Centres the format (formatW × formatH) on the motif (motifW × motifH), places the four
    // registration marks half the frame margin out from the motif's corners when `passmarks` is
    // true, and tests whether marks of `passmarkRadiusMM` and the motif fit (0.01 mm tolerance).
    // Never fails: degenerate or non-finite inputs give a degenerate rectangle and flags as
    // computed (a comparison with NaN is false).
    static FormatLayout compute(double motifW, double motifH, double formatW, double formatH,
                                double frameMarginMM, double passmarkRadiusMM, bool passmarks);
};

} // namespace stencil
