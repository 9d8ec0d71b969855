#pragma once
// Rebuild of one layer from its raw (automatically bridged) masks and the bridges the user placed by
// hand: draws every manual bridge into fresh copies of the raw masks, gives film B an offset bridge in
// split mode, restricts film B to where it differs from film A, and traces the contours again.

#include <optional>

#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/model/StencilEnums.h"
#include "StencilCore/model/StencilLayer.h"

namespace stencil::ManualBridgeBuilder {

struct RebuildOptions {
    double bridgeWidth = 0;                          // bridge width in reference pixels of 0.25 mm
    double motifWidthMM = 0;                         // motif width the separation was computed for
    bool splitMode = false;
    BridgeStyle bridgeStyle = BridgeStyle::straight;
    TracingEngine tracingEngine = TracingEngine::smoothFit;
    double epsilon = 1;                              // contour smoothing level of the project
    int minPointCount = 0;                           // accepted, not used
    // Millimetres per work pixel the layer was traced with. Unset: the scale stored in the engine, which
    // another run on the same engine may change at any time; callers that can run beside others set it.
    std::optional<double> traceMMPerPx;
};

// Returns a copy of `layer` with maskA, maskB, pathsA and pathsB recomputed from rawMaskA, rawMaskB and
// manualBridges for a work image of width x height; every other field is unchanged. Manual bridge ends
// come from project files: pairs with a non-finite end or an end farther outside the picture than the
// picture's larger side are skipped, and everything drawn is clipped to the picture. When the size is
// not positive or rawMaskA is missing or smaller than width x height, the layer is returned unchanged.
StencilLayer rebuild(const StencilLayer& layer, int width, int height, const RebuildOptions& options,
                     const StencilEngine& engine);

// Positional form of the above; traces at `traceMMPerPx` when given.
StencilLayer rebuild(const StencilLayer& layer, int width, int height, double bridgeWidth, double motifWidthMM,
                     bool splitMode, BridgeStyle bridgeStyle, const StencilEngine& engine,
                     TracingEngine tracingEngine, double epsilon, int minPointCount,
                     std::optional<double> traceMMPerPx = std::nullopt);

}  // namespace stencil::ManualBridgeBuilder
