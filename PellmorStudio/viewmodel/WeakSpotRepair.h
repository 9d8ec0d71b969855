#pragma once
// Repair of film webs thinner than the minimum web width: either the webs are cut away (the openings on
// both sides merge, except where that would cut a piece of film loose) or the openings next to them
// shrink so the web grows. Works on copies of the layers; callable from any thread.

#include <cstdint>
#include <vector>

#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/model/StencilEnums.h"
#include "StencilCore/model/StencilLayer.h"

namespace WeakSpotRepair {

struct Settings {
    int width = 0;
    int height = 0;
    int checkRadius = 1;   // radius of the thin-web test, work pixels
    bool widen = false;    // true: shrink the openings around thin webs; false: remove the webs
    int widenRadius = 1;   // how far the openings shrink, work pixels
    stencil::TracingEngine tracer = stencil::TracingEngine::smoothFit;
    double epsilon = 3;
    int minContourPoints = 0;
    bool splitMode = false;
    double traceMMPerPx = 0.25;  // scale the layers were traced with
};

struct Result {
    std::vector<stencil::StencilLayer> layers;
    int64_t changedPixels = 0;
};

// Radius by which widening shrinks the openings: max(1, trunc(minWebMM ÷ mmPerPx × 0.5)), limited to
// the larger side of the work image (a wider web cannot matter); 1 for values that are not numbers.
int widenRadius(double minWebMM, double mmPerPx, int width, int height);
// The engine's thin-web radius for these values, limited the same way.
int checkRadius(double minWebMM, double mmPerPx, int width, int height);

// Repairs every layer whose masks match width × height and have thin webs, and traces those layers again
// with `engine`. Other layers stay as they are.
Result repair(std::vector<stencil::StencilLayer> layers, const Settings& settings, stencil::StencilEngine& engine);

}  // namespace WeakSpotRepair
