#include "StencilCore/model/ProjectValueLimits.h"

#include <cmath>

namespace stencil::ProjectValueLimits {

int IntRange::clampToInt(double v) const {
    if (!std::isfinite(v)) return static_cast<int>(fallback);
    const double clamped = std::fmin(std::fmax(v, static_cast<double>(lo)), static_cast<double>(hi));
    return static_cast<int>(clamped);  // truncates toward zero, now safely in range
}

double DoubleRange::clamp(double v) const {
    if (!std::isfinite(v)) return fallback;
    return std::fmin(std::fmax(v, lo), hi);
}

double clampMagnitude(double v, double limit) {
    if (!std::isfinite(v)) return 0;
    return std::fmin(std::fmax(v, -limit), limit);
}

} // namespace stencil::ProjectValueLimits
