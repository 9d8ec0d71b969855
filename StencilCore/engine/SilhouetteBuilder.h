#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "StencilCore/engine/ForegroundSegmenter.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/model/Mask.h"
#include "StencilCore/model/StencilLayer.h"

namespace stencil {

// Outline of the whole motif: its contours as they are and after its pieces were joined.
struct SilhouetteResult {
    PathList separate;              // contours of the motif region, work-image pixels
    PathList merged;                // contours after joining; == separate for a one-piece region
    int componentCount = 0;         // pieces (4-connected) of the motif region
    int mergedComponentCount = 0;   // pieces left after joining (1 when joining succeeded)
};

// The region that the motif covers on the work image, regardless of its colour layers. Masks here
// count a byte of 128 or more as set and produce only 0 and 255.
namespace SilhouetteBuilder {

// The subject of `picture` from the segmenter (default: the engine's), sampled by nearest pixel to
// width x height: 255 on the subject. Nothing when width or height is 4 or less, there is no
// picture, or the segmenter finds no subject / gives an unusable map.
std::optional<MaskBytes> subjectMask(const ImageRef& picture, int width, int height,
                                     std::shared_ptr<const ForegroundSegmenter> segmenter = nullptr);

// The motif region (holes filled, pieces below the minimum size removed): from `subjectMask` when it
// is width x height and more than n / 200 of it is set, else from the non-pattern layers (everything
// the edge-touching background layers do not reach from the edge). Nothing when width or height is
// 4 or less, no non-pattern layer exists, or no region is left.
std::optional<MaskBytes> motifMask(const std::vector<StencilLayer>& layers, int width, int height,
                                   const std::optional<MaskBytes>& subjectMask);

// Traces the motif region (smooth-fit tracer, level 3, `mmPerPx`, no guide) and, when it has
// several pieces, joins them by closings of growing radius (from max(2, mergeRadiusPx), doubling, up
// to max(r, min(width, height) / 6)) and traces the joined region. `epsilon` is accepted and not
// used. Nothing when there is no motif region.
std::optional<SilhouetteResult> build(const std::vector<StencilLayer>& layers, int width, int height,
                                      int mergeRadiusPx, const std::optional<MaskBytes>& subjectMask,
                                      double epsilon, double mmPerPx);

// Closing (dilation then erosion with a (2r + 1) square) of a mask padded by r pixels of 0 on every
// side, so the edge of the picture does not hold the erosion back. r < 1 returns the mask as 0/255;
// a radius beyond the larger side is taken as that side (the result is the same). Empty when the
// mask is not width x height.
MaskBytes closeMask(const MaskBytes& mask, int width, int height, int r);

}  // namespace SilhouetteBuilder

}  // namespace stencil
