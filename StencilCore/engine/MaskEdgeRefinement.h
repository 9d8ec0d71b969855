#pragma once
// Enlarging a coarse foreground map to the picture's size along the picture's own edges. The subject is
// found on a reduced picture; sampled up pixel by pixel its outline would come out in steps as wide as
// the reduction. Here the map is enlarged smoothly and then passed through a guided filter (He, Sun and
// Tang) with the full-size picture as guide: within each window the mask becomes a linear function of
// the picture's colours, so its 50 % line moves onto the colour edge nearby. Box filters only, so the cost
// is linear in the pixels and grows only slightly with the window; the result is the same on any number of
// threads. Where a window's colours hardly vary the filter would only blur the mask, so the enlarged map
// counts there in proportion, and it keeps its shape instead of wearing away parts thinner than the window.

#include <optional>

#include "StencilCore/engine/ForegroundSegmenter.h"
#include "StencilCore/graphics/CancellationToken.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/model/Mask.h"

namespace stencil::MaskEdgeRefinement {

struct Options {
    // Window radius in steps of the enlargement (picture pixels per map pixel), so the window always
    // reaches over one step of the coarse outline to the edge behind it; at least `minRadius` pixels.
    double radiusInSteps = 2.0;
    int minRadius = 2;
    // How strongly colour differences inside a window count (colours 0 … 1): a smaller value follows
    // weaker edges, including those of a textured background.
    double epsilon = 0.004;
};

// The window radius in pixels used for a map of mapWidth × mapHeight enlarged to width × height.
int windowRadius(int mapWidth, int mapHeight, int width, int height, const Options& options = {});

// The 0/255 mask of `picture`'s width × height from `map` (read as `ForegroundMap` says: float above 0.5
// or byte from 128 is foreground), enlarged bilinearly, filtered with the picture as guide (transparent
// parts read as white) and cut at one half. Nothing for an invalid map, a null or unreadable picture, or
// when `cancel` fires (it is checked between the filter's passes).
std::optional<MaskBytes> enlarge(const ForegroundMap& map, const ImageRef& picture, const Options& options = {},
                                 const CancellationToken& cancel = {});

}  // namespace stencil::MaskEdgeRefinement
