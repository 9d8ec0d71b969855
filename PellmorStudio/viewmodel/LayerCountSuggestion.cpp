/*
 * Gathers two independent facts about the picture, its quantisation errors and whether the ground
 * colour occurs in it within the tolerance, and lets LayerSuggestion::fromErrors weigh them into
 * one suggestion.
 */
#include "viewmodel/LayerCountSuggestion.h"

#include "StencilCore/engine/ColorStatistics.h"

namespace LayerCountSuggestion {

stencil::LayerSuggestion analyze(const stencil::ImageRef& picture, stencil::RGBInt groundColor)
{
    const std::vector<double> errors = stencil::StencilAnalysis::layerQuantizationErrors(picture);
    const bool groundVisible = stencil::StencilAnalysis::containsColor(picture, groundColor.r, groundColor.g,
                                                                        groundColor.b, groundColorTolerance);
    return stencil::LayerSuggestion::fromErrors(errors, groundVisible);
}

}  // namespace LayerCountSuggestion
