/*
 * Turns the numbers of a project document or a settings template into ones the rest of the program
 * can compute with. Both clampedForUse overloads copy their argument, correct the copy in place
 * and return it, so the stored record keeps its own values. Settings go through the named ranges,
 * while positions and fractions are limited in magnitude only. An optional number that is absent
 * stays absent, and a stored work size or separation width that is unusable is removed rather than
 * corrected.
 */
#include "StencilCore/model/ProjectValueLimits.h"

#include "StencilCore/model/SettingsTemplate.h"
#include "StencilCore/model/StencilProjectDocument.h"

#include <cmath>

namespace stencil::ProjectValueLimits {

int IntRange::clampToInt(double v) const {
    // Has to come before the limits: std::fmax ignores a NaN operand, so a NaN would otherwise
    // come out as `lo` instead of the fallback.
    if (!std::isfinite(v)) return static_cast<int>(fallback);
    // Limited while still a double, because converting a double outside the int range is
    // undefined. With layerCount, 1e300 gives 16, 7.9 gives 7 and -5 gives 2.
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

double clampMotifWidth(double v) {
    // Finite values only: -3 and 0 pass unchanged, 0.4 is raised to 1, and NaN or an infinity of
    // either sign goes on to the clamp and gives 200.
    if (std::isfinite(v) && v <= 0) return v;
    return motifWidthMM.clamp(v);
}

namespace {

double position(double v) { return clampMagnitude(v, coordinateLimit); }
double fraction(double v) { return clampMagnitude(v, fractionLimit); }

} // namespace

StencilProjectDocument clampedForUse(const StencilProjectDocument& document) {
    StencilProjectDocument d = document;
    d.kLayers = layerCount.clamp(d.kLayers);
    d.bridgeWidth = bridgeWidth.clamp(d.bridgeWidth);
    d.rdpEpsilon = rdpEpsilon.clamp(d.rdpEpsilon);
    d.motifWidthMM = clampMotifWidth(d.motifWidthMM);
    if (d.backgroundMaskGrow) d.backgroundMaskGrow = maskGrow.clamp(*d.backgroundMaskGrow);
    // A work size that cannot be a picture's gives no scale to rescale the stored points by.
    const bool usableWorkSize = d.workWidth && d.workHeight && *d.workWidth >= 1 && *d.workHeight >= 1 &&
                                *d.workWidth <= workSideLimit && *d.workHeight <= workSideLimit;
    // The two sides stand or fall together: a stored 800 x 0 loses its width as well.
    if (!usableWorkSize) {
        d.workWidth.reset();
        d.workHeight.reset();
    }
    // The separation's width belongs to the stored work size; without that, or when not positive, the
    // layers count as separated at the motif width.
    if (!usableWorkSize || (d.separationMotifWidthMM && !(*d.separationMotifWidthMM > 0))) {
        // The negated comparison is also true for NaN, so a NaN width is dropped here instead of
        // becoming the fallback of 200 below.
        d.separationMotifWidthMM.reset();
    }
    if (d.separationMotifWidthMM) d.separationMotifWidthMM = motifWidthMM.clamp(*d.separationMotifWidthMM);
    if (d.settings) {
        auto& s = *d.settings;
        if (s.bleedPx) s.bleedPx = bleedPx.clamp(*s.bleedPx);
        if (s.cleanVal) s.cleanVal = cleanVal.clamp(*s.cleanVal);
        if (s.subFoilCount) s.subFoilCount = subFoilCount.clamp(*s.subFoilCount);
    }
    for (auto& [layer, pairs] : d.manualBridgesPerLayer) {
        for (auto& p : pairs) {
            p.startX = position(p.startX);
            p.startY = position(p.startY);
            p.endX = position(p.endX);
            p.endY = position(p.endY);
        }
    }
    if (d.layerStates) {
        for (auto& state : *d.layerStates) {
            for (double& v : state.manualBridges) v = position(v);
        }
    }
    if (d.maskStrokes) {
        for (auto& stroke : *d.maskStrokes) {
            stroke.x = position(stroke.x);
            stroke.y = position(stroke.y);
            stroke.r = position(stroke.r);
        }
    }
    if (d.areaEdits) {
        for (auto& edit : *d.areaEdits) {
            // A position of -0.2 stays as it is, 25000 becomes 10000 and a non-finite one becomes
            // 0.
            edit.x = fraction(edit.x);
            edit.y = fraction(edit.y);
            if (edit.radius) edit.radius = fraction(*edit.radius);
            if (edit.points) {
                for (double& v : *edit.points) v = fraction(v);
            }
        }
    }
    return d;
}

SettingsTemplate clampedForUse(const SettingsTemplate& settingsTemplate) {
    SettingsTemplate t = settingsTemplate;
    t.kLayers = layerCount.clamp(t.kLayers);
    t.rdpEpsilon = rdpEpsilon.clamp(t.rdpEpsilon);
    t.motifWidthMM = clampMotifWidth(t.motifWidthMM);
    t.bleedPx = bleedPx.clamp(t.bleedPx);
    t.cleanVal = cleanVal.clamp(t.cleanVal);
    t.bridgeWidth = bridgeWidth.clamp(t.bridgeWidth);
    t.maskGrow = maskGrow.clamp(t.maskGrow);
    if (t.accentColors) t.accentColors = accentColors.clamp(*t.accentColors);
    return t;
}

} // namespace stencil::ProjectValueLimits
