#pragma once

#include "StencilCore/graphics/Image.h"
#include "StencilCore/model/Mask.h"

namespace stencil {

// Finds film webs too thin to hold, for the thin-web overlay of the preview.
namespace ThinSpotAnalyzer {

// Overlay of the film (mask byte 0) that a morphological opening with a square window of
// side 2 * radius + 1 removes, i.e. film narrower than about 2 * radius + 1 pixels. The
// window is clipped to the image, so the border neither erodes nor dilates.
// Returns a width x height RGBA image (premultiplied alpha last) that is transparent except
// for the thin pixels, which are red at alpha 220 (premultiplied bytes 220, 0, 0, 220).
// Returns nullptr when there is no thin pixel, for a size < 1, a radius < 1, a mask whose
// length is not width * height, or when the image cannot be made.
ImageRef overlay(const MaskBytes& mask, int width, int height, int radius);

} // namespace ThinSpotAnalyzer
} // namespace stencil
