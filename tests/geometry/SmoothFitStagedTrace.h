#pragma once
// The smooth-fit tracer rebuilt from its public stages, one after the other on whole buffers: mask to
// field (or the guide's refined field), blur, iso-lines on the zero-framed field, thinning, area filter,
// Taubin smoothing and a closed fit. The tracer fuses and parallelises these; it must give the same
// paths bit for bit. The closed fit is a parameter, so the fit itself can be the plain reference too.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "StencilCore/geometry/SmoothFitTracer.h"

namespace stencil::smoothfitreference {

using ClosedFit = std::function<std::vector<SmoothFitTracer::CubicSegment>(
    const SmoothFitTracer::Contour&, double tolerance, double cornerAngleDegrees, double window)>;

inline PathList stagedTrace(const std::vector<uint8_t>& mask, int w, int h, int level, double mmPerPx,
                            const std::optional<TraceGuide>& guide,
                            const ClosedFit& fit = &SmoothFitTracer::fitClosedContour) {
    // Blur sigma in work pixels and fitting tolerance per 0.25 mm, per smoothing level.
    const double sigmas[] = {0.7, 0.85, 1.0, 1.1, 1.2}, factors[] = {0.2, 0.22, 0.25, 0.3, 0.35};
    const int row = level <= 0 ? 0 : std::min(level, 5) - 1;
    const double s = 0.25 / std::max(mmPerPx, 0.01);
    double sigma = sigmas[row];
    std::vector<float> field(mask.size());
    for (size_t i = 0; i < mask.size(); ++i) field[i] = mask[i] >= 128 ? 1.0f : 0.0f;
    if (guide) {
        if (auto refined = SmoothFitTracer::refineEdgesWithGuide(mask, w, h, *guide)) {
            field = *refined;
            sigma *= 0.8;
        }
    }
    const std::vector<float> blurred = SmoothFitTracer::smoothField(field, w, h, sigma);
    std::vector<float> padded(static_cast<size_t>(w + 2) * (h + 2), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) padded[(y + 1) * (w + 2) + x + 1] = blurred[y * w + x];
    PathList out;
    for (auto contour : SmoothFitTracer::marchingSquares(padded, w + 2, h + 2)) {
        for (Point& p : contour) p = {p.x - 0.5, p.y - 0.5};
        if (contour.size() < 6) continue;
        SmoothFitTracer::Contour thin{contour[0]};
        for (size_t i = 1; i < contour.size(); ++i)
            if (std::hypot(contour[i].x - thin.back().x, contour[i].y - thin.back().y) >= 0.5)
                thin.push_back(contour[i]);
        if (thin.size() < 6) continue;
        double area2 = 0;
        for (size_t i = 0; i < thin.size(); ++i) {
            const Point& a = thin[i];
            const Point& b = thin[(i + 1) % thin.size()];
            area2 += a.x * b.y - b.x * a.y;
        }
        if (std::fabs(area2) / 2 < 20 * s * s) continue;
        const auto segs = fit(SmoothFitTracer::smoothPolyline(thin, 8), factors[row] * s, 55, 2.5 * s);
        if (segs.empty()) continue;
        PathBuilder b;
        b.moveTo(segs.front().p0);
        for (const auto& seg : segs) b.curveTo(seg.c1, seg.c2, seg.p3);
        b.closeSubpath();
        out.push_back(b.build());
    }
    return out;
}

}  // namespace stencil::smoothfitreference
