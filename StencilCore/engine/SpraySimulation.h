#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "StencilCore/graphics/CancellationToken.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/model/StencilLayer.h"

namespace stencil {

// Figures of a sprayed result, compared between a photo and simulated stages.
struct SprayMetrics {
    double grad = 0;     // mean edge sharpness
    double noise = 0;    // mean grain in flat areas
    double speckle = 0;  // share of specks
    friend bool operator==(const SprayMetrics&, const SprayMetrics&) = default;
};

namespace StencilAnalysis {

// Renders the sprayed motif stage by stage: the bare ground (`base`, r/g/b 0...255) first, then
// one picture per layer whose maskA is width x height (other layers are skipped but keep their
// array position for the noise). Every opening gives a soft patch of paint (box blur of radius
// max(1, round(softness)), 3 passes) with grain, spatter specks and coverage `flow`; bleach mode
// paints every layer in (228, 208, 172). The same seed gives identical pictures. Checks `cancel`
// before each layer and then returns the stages made so far. Empty for a size that is not positive.
std::vector<ImageRef> renderSprayStages(const std::vector<StencilLayer>& layers, int width, int height,
                                        std::array<float, 3> base, bool bleach, double softness, double grain,
                                        double spatter, double flow, uint64_t seed,
                                        const CancellationToken& cancel = {});

// Opaque RGB picture (layout RGBNoneSkipLast) of a canvas of w x h x 3 floats (r, g, b per pixel,
// top row first); values clamped to 0...255 and truncated. nullptr for a size that is not
// positive or a canvas shorter than 3 w h.
ImageRef sprayImage(const std::vector<float>& canvas, int w, int h);

// The picture drawn (high interpolation) into a w x h grey bitmap, as floats 0...255 row by row;
// empty when the bitmap cannot be made or there is no picture.
std::vector<float> lumaGrid(const ImageRef& image, int w, int h);

// Edge sharpness, flat-area grain and speck share of a luma grid of w x h. (0, 0, 0) when the
// grid does not hold w x h values; grids under 9 x 9 have no noise or speckle figures.
SprayMetrics sprayMetrics(const std::vector<float>& luma, int w, int h);

// Noise value 0...1 of a 64-bit key (stateless hash, logical shifts, wrap-around arithmetic).
float sprayNoise(uint64_t key);

}  // namespace StencilAnalysis

}  // namespace stencil
