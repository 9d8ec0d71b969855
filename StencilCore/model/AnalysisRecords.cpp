/*
 * Works out the figures shown for layers and tiles: layer counts from quantisation errors, colour
 * conversions, the paint total and the split of a large motif. These are pure calculations on
 * their arguments or own fields; make() runs the same axis() rule once across and once down.
 */
#include "StencilCore/model/AnalysisRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace stencil {

LayerSuggestion LayerSuggestion::fromErrors(const std::vector<double>& errors, bool groundVisible) {
    auto kFor = [&errors](double threshold) {
        const std::size_t count = std::min<std::size_t>(errors.size(), 15);
        for (std::size_t i = 0; i < count; ++i) {
            if (errors[i] <= threshold) return static_cast<int>(i) + 2;
        }
        return 16;
    };
    const int d = groundVisible ? 1 : 0;
    LayerSuggestion s;
    s.economy = kFor(24) - d;
    // Errors of 30, 20, 14 and 9 give 3, 4 and 5 layers, or 2, 3 and 4 when the ground is visible.
    s.balanced = std::max(kFor(24), kFor(16)) - d;
    s.detailed = std::max(s.balanced, kFor(11) - d);
    s.errors = errors;
    return s;
}

std::string WorkshopLayerInfo::hex() const {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", r & 0xFF, g & 0xFF, b & 0xFF);
    return text;
}

CMYK WorkshopLayerInfo::cmyk() const {
    const double k = 1.0 - std::max({r, g, b}) / 255.0;
    // Keeps the divisor 1 - k away from 0 for black; a brightest channel of 1 gives k of about
    // 0.996 and is still converted.
    if (k >= 0.999) return {0, 0, 0, 1};
    return {(1.0 - r / 255.0 - k) / (1.0 - k), (1.0 - g / 255.0 - k) / (1.0 - k),
            (1.0 - b / 255.0 - k) / (1.0 - k), k};
}

double WorkshopAnalysis::totalML() const {
    double total = 0;
    for (const WorkshopLayerInfo& info : layers) total += info.ml;
    return total;
}

TilePlan::Axis TilePlan::axis(double length, double bedLength, double margin, double overlap) {
    const double o = overlap > 0 ? overlap : 0.0;  // a NaN overlap counts as none
    const double usable = std::max(bedLength - 2 * margin, 2 * o + 10);
    // The negated comparison also sends a NaN length down the single-tile path.
    if (!(length > usable) || !std::isfinite(length)) return {1, length, length};
    // usable - o >= o + 10 > 0, so the division is safe; the cap keeps the count an int.
    const double n = std::min(std::ceil((length - o) / (usable - o)), 10000.0);
    // Length 1000, bed 420, margin 10 and overlap 20 leave 400 usable: 980 / 380 rounds up to 3
    // tiles of about 346.7, stepping 326.7.
    const double tile = (length + (n - 1) * o) / n;
    return {static_cast<int>(n), tile, tile - o};
}

TilePlan TilePlan::make(double motifW, double motifH, double bedW, double bedH, double margin, double overlap) {
    const Axis across = axis(motifW, bedW, margin, overlap);
    const Axis down = axis(motifH, bedH, margin, overlap);
    return {across.count, down.count, across.tile, down.tile, across.step, down.step};
}

}  // namespace stencil
