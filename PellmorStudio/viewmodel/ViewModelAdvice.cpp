// The settings advisor's view of the project: its input assembled from the current state, and the
// advice, computed afresh on every read.

#include <algorithm>
#include <cmath>

#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

// Builds the input from the members on each call and caches nothing, so settingsAdvice() follows
// every change of state.
AdviceInput StencilProjectViewModel::settingsAdviceInput() const
{
    AdviceInput input;
    input.cleanVal = cleanVal_;
    input.bleedPx = bleedPx_;
    // llround has no defined result for NaN or values beyond its range, and clamp lets NaN
    // through, so finiteness is tested first. 2.5 becomes 3, infinity 0.
    input.smoothing = std::isfinite(rdpEpsilon_) ? int64_t(std::llround(std::clamp(rdpEpsilon_, -1e15, 1e15))) : 0;
    input.producedLayers = std::count_if(layers_.begin(), layers_.end(), [](const StencilLayer& l) { return !l.isPattern; });
    input.accentColors = 0;
    // A bridgeWidth_ of 4 gives 1.0 mm.
    input.bridgeWidthMM = bridgeWidth_ * 0.25;
    input.minWebMM = minWebMM_;
    input.stabilityMaxSpanMM = bridgeMaxSpanMM_;
    input.stableBridges = stableBridges_;
    input.splitMode = splitMode_;
    input.removeBackground = removeBackground_;
    input.substrateToleranceDE = substrateToleranceDE_;
    input.weakIslands = 0;
    // Unlike producedLayers, this sum includes pattern layers.
    for (const StencilLayer& layer : layers_) input.weakIslands += layer.weakIslands;
    // Without a separation report, these three figures read as zero, the same as a report that
    // found nothing.
    input.lostDarkCount = separationReport_ ? separationReport_->lostDarkCount : 0;
    input.lostDarkAreaMM2 = separationReport_ ? separationReport_->lostDarkAreaMM2 : 0;
    input.substrateSharePercent = separationReport_ ? separationReport_->substrateSharePercent : 0;
    return input;
}

std::vector<SettingsAdvice> StencilProjectViewModel::settingsAdvice() const
{
    if (isAdhesive_ || isBleachMode_ || layers_.empty()) return {};
    return SettingsAdvisor::advise(settingsAdviceInput());
}
