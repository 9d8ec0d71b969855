/*
 * Widens or opens film webs that fail the thin-web test and traces the altered layers again. For
 * each layer, the test gives a grid of flags, the chosen mode turns that into one grid of pixels
 * to change, and this grid is written alike to each of the four masks that fits the work size. New
 * paths are then traced from the new masks. A layer without a thin web, or whose maskA does not
 * fit, passes through as it came. The two radius functions turn millimetres into pixel radii.
 */
#include "viewmodel/WeakSpotRepair.h"

#include <algorithm>
#include <cmath>

#include "StencilCore/engine/WorkshopAnalysis.h"
#include "StencilCore/geometry/BridgeDrawing.h"

using namespace stencil;

namespace WeakSpotRepair {

namespace {

// Limits before the cast, because converting a double beyond the int range is undefined. For 800 ×
// 600, 0.4 gives 1, 2.9 gives 2 and 5000 gives 800.
int limitedRadius(double radius, int width, int height)
{
    const int largest = std::max({width, height, 1});
    if (!(radius >= 1)) return 1;  // also NaN
    return static_cast<int>(std::min(radius, double(largest)));
}

bool holds(const Mask& mask, size_t n) { return mask && mask->size() == n; }

}  // namespace

int widenRadius(double minWebMM, double mmPerPx, int width, int height)
{
    if (!(mmPerPx > 0) || !std::isfinite(mmPerPx)) return 1;
    // Half the web width, as the openings on both sides pull back: 1.25 mm at 0.25 mm per pixel is
    // 5 px, halved to 2.5 and cut to 2.
    return limitedRadius(std::trunc(minWebMM / mmPerPx * 0.5), width, height);
}

int checkRadius(double minWebMM, double mmPerPx, int width, int height)
{
    return limitedRadius(StencilAnalysis::thinCheckRadius(minWebMM, mmPerPx), width, height);
}

Result repair(std::vector<StencilLayer> layers, const Settings& settings, StencilEngine& engine)
{
    Result result;
    const int w = settings.width, h = settings.height;
    if (w < 1 || h < 1) {
        result.layers = std::move(layers);
        return result;
    }
    const size_t n = size_t(w) * size_t(h);
    const auto trace = [&](const Mask& mask) {
        // At the scale these layers were traced with, not the one stored in the shared engine.
        return engine.traceContours(maskBytes(mask), w, h, settings.tracer, settings.epsilon,
                                    settings.minContourPoints, settings.traceMMPerPx);
    };

    for (StencilLayer& layer : layers) {
        if (!holds(layer.maskA, n)) continue;
        const bool partBUsable = holds(layer.maskB, n);
        const FlagGrid open = StencilAnalysis::openGrid(layer, n);
        const FlagGrid thin = StencilAnalysis::thinFoil(open, w, h, settings.checkRadius);
        if (std::none_of(thin.begin(), thin.end(), [](uint8_t t) { return t != 0; })) continue;

        FlagGrid changed(n, 0);
        // In the masks 0 is film and 255 is opening, so widening writes 0 and removing a web
        // writes 255.
        uint8_t newValue = 0;
        if (settings.widen) {
            std::vector<float> weights(n);
            for (size_t i = 0; i < n; ++i) weights[i] = thin[i] ? 1.f : 0.f;
            const std::vector<float> blurred = StencilAnalysis::boxBlur(std::move(weights), w, h, settings.widenRadius, 1);
            // The blur carries each thin flag widenRadius pixels outwards, and open pixels it
            // reaches become film. Existing film is not touched.
            for (size_t i = 0; i < n; ++i) changed[i] = open[i] && blurred[i] > 1e-4f;
            newValue = 0;
        } else {
            changed = thin;
            newValue = 255;
            // Opening a web must not cut loose film that hung on it.
            const auto protect = [&](const MaskBytes& before) {
                MaskBytes after = before;
                for (size_t i = 0; i < n; ++i)
                    if (changed[i]) after[i] = 255;
                // Tries the cut on a copy and returns the pixels that have to stay film. A pixel
                // that either part needs is then kept in both.
                return StencilAnalysis::connectionsToRestore(before, after, changed, w, h);
            };
            const FlagGrid keepA = protect(*layer.maskA);
            const FlagGrid keepB = partBUsable ? protect(*layer.maskB) : FlagGrid{};
            for (size_t i = 0; i < n; ++i)
                if ((keepA.size() == n && keepA[i]) || (keepB.size() == n && keepB[i])) changed[i] = 0;
        }

        // The edit goes into copies, so the buffers the layer pointed to until now are not
        // written.
        MaskBytes maskA = *layer.maskA;
        MaskBytes maskB = partBUsable ? *layer.maskB : MaskBytes{};
        const bool rawAUsable = holds(layer.rawMaskA, n);
        const bool rawBUsable = holds(layer.rawMaskB, n);
        MaskBytes rawA = rawAUsable ? *layer.rawMaskA : MaskBytes{};
        MaskBytes rawB = rawBUsable ? *layer.rawMaskB : MaskBytes{};
        int64_t count = 0;
        for (size_t i = 0; i < n; ++i) {
            if (!changed[i]) continue;
            maskA[i] = newValue;
            if (partBUsable) maskB[i] = newValue;
            if (rawAUsable) rawA[i] = newValue;
            if (rawBUsable) rawB[i] = newValue;
            ++count;
        }
        result.changedPixels += count;

        layer.maskA = makeMask(std::move(maskA));
        if (rawAUsable) layer.rawMaskA = makeMask(std::move(rawA));
        if (rawBUsable) layer.rawMaskB = makeMask(std::move(rawB));
        if (partBUsable) layer.maskB = makeMask(std::move(maskB));
        layer.pathsA = trace(layer.maskA);

        // Part B is derived again from the repaired maskA and rawMaskB, so both must be replaced
        // before this. An empty result drops part B together with its paths.
        if (settings.splitMode && rawBUsable) {
            std::optional<MaskBytes> restricted = IslandBridging::restrictPartB(*layer.maskA, *layer.rawMaskB, w, h);
            if (restricted) {
                layer.maskB = makeMask(std::move(*restricted));
                layer.pathsB = trace(layer.maskB);
            } else {
                layer.maskB = nullptr;
                layer.pathsB.clear();
            }
        } else if (partBUsable) {
            layer.pathsB = settings.splitMode ? trace(layer.maskB) : layer.pathsA;
        } else {
            layer.pathsB = settings.splitMode ? PathList{} : layer.pathsA;
        }
    }
    result.layers = std::move(layers);
    return result;
}

}  // namespace WeakSpotRepair
