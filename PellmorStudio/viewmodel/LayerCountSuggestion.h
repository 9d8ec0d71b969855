#pragma once
// The economical, balanced and detailed layer counts suggested for a picture: the smallest colour
// counts whose quantisation error falls to 24, 16 and 11, one less each when the painting-ground colour
// already shows in the picture. Runs on any thread.

#include "StencilCore/graphics/Image.h"
#include "StencilCore/model/AnalysisRecords.h"
#include "StencilCore/model/StencilEnums.h"

namespace LayerCountSuggestion {

inline constexpr int groundColorTolerance = 24;

stencil::LayerSuggestion analyze(const stencil::ImageRef& picture, stencil::RGBInt groundColor);

}  // namespace LayerCountSuggestion
