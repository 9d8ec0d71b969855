#pragma once
// Clean-up and bleed of colour masks (width * height bytes, 255 = opening, 0 = film).
// Openings join through 8 neighbours, film through 4. Stateless; safe from any thread.

#include <cstdint>
#include <vector>

#include "StencilCore/model/Mask.h"

namespace stencil::MaskCleanup {

// Removes specks: opening regions of fewer than `minArea` pixels become film, film regions of fewer
// than `minArea` pixels that do not touch the border become opening, then a 3 x 3 majority (5 of 9 set)
// smooths every pixel not on the outermost rows and columns. Returns `mask` unchanged when minArea < 2,
// a side is not positive, or the mask is not exactly width * height bytes.
MaskBytes cleanMask(const MaskBytes& mask, int width, int height, int minArea);

// Sets every region of pixels equal to `target` (8-connected when `eightConnected`, else 4-connected)
// holding fewer than `minArea` pixels to `replacement`, in place; film regions (target 0) touching the
// border are kept. Uses an explicit stack. Does nothing when the mask is not width * height bytes.
void fillSmallRegions(uint8_t target, uint8_t replacement, bool eightConnected, int width, int height,
                      MaskBytes& mask, int minArea);

// Grows the openings: each pixel becomes the maximum over the s x s square centred on it, clipped to
// the picture, with s = min(width, height, 2 * radius + 1), lowered by one when even. Returns `mask`
// unchanged when s < 3 (radius < 1 or a side below 3) or the mask is not width * height bytes.
MaskBytes bleedMask(const MaskBytes& mask, int width, int height, int radius);

}  // namespace stencil::MaskCleanup
