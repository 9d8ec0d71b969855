#include "StencilCore/engine/StencilComputation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "StencilCore/engine/ColorSeparation.h"

namespace stencil::StencilComputation {

std::set<int> layersNearColor(const std::vector<std::vector<uint8_t>>& centers, int r, int g, int b,
                              double toleranceDE) {
    std::set<int> result;
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    const bool useTolerance = toleranceDE > 0;
    const Lab ref = useTolerance ? ColorSeparation::labFromSRGB(r, g, b) : Lab{};
    for (size_t i = 0; i < centers.size(); ++i) {
        const auto& c = centers[i];
        if (c.size() < 3) continue;
        const double dr = static_cast<double>(c[2]) - r;
        const double dg = static_cast<double>(c[1]) - g;
        const double db = static_cast<double>(c[0]) - b;
        const double d = std::sqrt(dr * dr + dg * dg + db * db);
        if (bestDistance > d) best = static_cast<int>(i);
        bestDistance = std::min(bestDistance, d);
        if (useTolerance) {
            const auto lab = ColorSeparation::labFromSRGB(c[2], c[1], c[0]);
            const double dL = lab.L - ref.L;
            const double da = lab.a - ref.a;
            const double dB = lab.b - ref.b;
            if (toleranceDE >= std::sqrt(dL * dL + da * da + dB * dB)) result.insert(static_cast<int>(i));
        }
    }
    if (best >= 0 && bestDistance <= 70) result.insert(best);
    if (result.size() < centers.size()) return result;
    if (best >= 0) return {best};
    return {};
}

}  // namespace stencil::StencilComputation
