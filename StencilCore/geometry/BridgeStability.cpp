#include "StencilCore/geometry/BridgeStability.h"

#include <cmath>
#include <limits>

namespace stencil {

int BridgeStability::required(double areaMM2, double perimeterMM) const {
    int count = 1;
    if (areaMM2 >= 1000) {
        count = 3;
    } else if (areaMM2 >= 100) {
        count = 2;
    }
    if (maxSpanMM > 0) {
        const double spans = std::ceil(perimeterMM / maxSpanMM);
        // A tiny span can give an enormous (or NaN) ratio; keep it inside int range.
        const double capped = std::isnan(spans) ? 0.0 : std::fmin(spans, double(std::numeric_limits<int>::max()));
        if (capped > count) count = static_cast<int>(capped);
    }
    return count;
}

double BridgeStability::widthFactor(double areaMM2) const {
    if (!enabled) return 1.0;
    if (areaMM2 >= 4000) return 1.5;
    if (areaMM2 >= 1000) return 1.25;
    return 1.0;
}

}  // namespace stencil
