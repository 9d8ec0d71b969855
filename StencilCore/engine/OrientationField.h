#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "StencilCore/graphics/Geometry.h"

namespace stencil {

// Per-pixel direction of the local structure of a grey picture (perpendicular to the dominant
// brightness gradient) and how pronounced it is, from the smoothed structure tensor of Sobel
// gradients. Immutable value.
struct OrientationField {
    int width = 0;
    int height = 0;
    std::vector<float> angle;      // radians, x right / y down; 0 where flat
    std::vector<float> coherence;  // 0 (no preferred direction) ... 1 (one clear direction)

    // Takes width x height luminance bytes row by row. Returns nothing when width or height is
    // 2 or less or the byte count differs from width x height. radius < 1 smooths with 1.
    static std::optional<OrientationField> compute(const std::vector<uint8_t>& luminance, int width, int height,
                                                   int radius);

    // Mean of coherence x sin²(segment direction - structure angle) over 7 samples along the
    // segment (samples outside the picture are skipped). 0 for segments of at most half a pixel
    // and for segments wholly outside.
    double misalignment(Point from, Point to) const;
};

// Separable box mean of one float field of w x h with a window of 2r + 1 samples and clamp-to-edge
// indices (single-precision running sums). Returns the field unchanged when its size does not
// match w x h, w or h < 1, or r < 0.
std::vector<float> smoothTensorField(const std::vector<float>& field, int w, int h, int r);

}  // namespace stencil
