#pragma once
// Colour statistics of a picture: how many flat colours it is made of, whether a colour covers a visible
// share of it, and how well k cluster colours fit it for k = 2 … 16. Stateless; any thread.

#include <optional>
#include <vector>

#include "StencilCore/graphics/Image.h"

namespace stencil::StencilAnalysis {

// Parameters of the flat-colour count; the defaults are the values the separation run passes.
struct DominantColorParams {
    int maxColors = 16;           // accepting one colour more than this gives no value
    double minShare = 0.005;      // least share of all pixels for an exact colour to be considered
    double strongShare = 0.03;    // from this share a colour is accepted even when it lies on a mix
    double maxBlendShare = 0.25;  // largest share of pixels that may lie outside the accepted colours
    double tolerance = 14;        // RGB distance within which a colour lies on the mix of two accepted ones
};

// The number of flat colours of `picture` (drawn over white at full size), or nothing when the picture
// is not made of a few flat colours, is empty or null, has more than 40,000,000 pixels or more than
// 20,000 distinct colours.
std::optional<int> dominantColorCount(const ImageRef& picture, int maxColors, double minShare, double strongShare,
                                      double maxBlendShare, double tolerance);
inline std::optional<int> dominantColorCount(const ImageRef& picture, const DominantColorParams& p = {}) {
    return dominantColorCount(picture, p.maxColors, p.minShare, p.strongShare, p.maxBlendShare, p.tolerance);
}

// True when pixels within `tolerance` per channel of (r, g, b) cover at least 1 % of a copy of the
// picture reduced to at most 256 pixels on its longer side and drawn over white. False for a null picture.
bool containsColor(const ImageRef& picture, int r, int g, int b, int tolerance);

// Mean distance of the pixels of a copy reduced to at most 128 pixels on its longer side to the nearest
// of k cluster colours, for k = 2 … 16 (15 values). Empty when the picture is null or the bitmap cannot
// be made; 15 zeros when fewer than 17 pixels have alpha above 128.
std::vector<double> layerQuantizationErrors(const ImageRef& picture);

}  // namespace stencil::StencilAnalysis
