#include "StencilCore/export/CutSheet.h"

#include <algorithm>
#include <cmath>


namespace stencil {

namespace {

// Sheets beyond this size (mm) are not laid out: no cutter handles them and rasters would explode.
constexpr double kMaxSheetMM = 100000;

double sane(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void CutSheet::setCut(std::vector<CutContour> contours) {
    const CutGeometry::Nesting nest = CutGeometry::orientByNesting(contours);
    cut = std::move(contours);
    cutParent.assign(cut.size(), -1);
    for (size_t i = 0; i < cut.size(); ++i) {
        // Only holes (odd depth) are grouped with their enclosing contour; islands inside holes
        // stand on their own.
        if (nest.depth[i] % 2 == 1) cutParent[i] = nest.parent[i];
    }
}

double CutSheet::cutLengthMM() const {
    double total = 0;
    for (const CutContour& c : cut) total += c.length();
    return total;
}

}  // namespace stencil
