#pragma once
// Retouching the source picture before separation: brush strokes (optionally "smart"), colour
// replacement, colour families and flattening of soft gradients, and the replay of a project's list of
// `AreaEdit` records on a work image of any size. Pure functions on values; any thread.

#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "StencilCore/graphics/CancellationToken.h"
#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/model/CieLab.h"
#include "StencilCore/model/EditRecords.h"

namespace stencil {

// Red, green, blue bytes.
using RGBTriple = std::array<uint8_t, 3>;
// One flag (0 or 1) per pixel, row by row.
using Selection = std::vector<uint8_t>;

// Straight (not premultiplied) RGBA pixels, rows from the top, 4 bytes per pixel.
struct EditImage {
    int64_t width = 0;
    int64_t height = 0;
    std::vector<uint8_t> rgba;

    EditImage() = default;
    // Takes the bytes as given; operations leave a buffer whose length is not width × height × 4 alone.
    EditImage(int64_t width, int64_t height, std::vector<uint8_t> rgba)
        : width(width), height(height), rgba(std::move(rgba)) {}

    // Draws the picture at its own size and un-premultiplies it. Nothing for a null picture.
    static std::optional<EditImage> fromImage(const ImageRef& picture);
    // The picture of the buffer (premultiplied RGBA); null when the buffer is inconsistent or too large.
    ImageRef makeImage() const;

    // Positive sides and exactly width × height × 4 bytes.
    bool isConsistent() const;
};

namespace ImageEditing {

// sRGB bytes to CIELAB (D65) in single precision.
LabF labFromSRGB(uint8_t r, uint8_t g, uint8_t b);

// Paints discs of `radius` pixels (at least 0.5) along the polyline in `color`; with a smart tolerance
// only pixels within that Lab distance of the colour under the first point (taken before painting).
// Unchanged for no points, a radius ≤ 0 or non-finite, or an inconsistent buffer. Radii above
// width + height count as width + height; only stamps that can reach the picture are visited. Unchanged
// too once `cancel` fires (checked between stamps). `stamped`, when given, is called after every stamp
// (on the calling thread), so a caller can tell the painting is under way.
EditImage paintStroke(EditImage image, const std::vector<Point>& points, double radius, RGBTriple color,
                      std::optional<double> smartTolerance, const CancellationToken& cancel = {},
                      const std::function<void()>& stamped = {});

// The colour family of pixel (x, y): by Lab distance, or by hue (grey references select greys). With
// `connected`, only the 4-connected region around the pixel. All false for a position outside.
Selection selectFamily(const EditImage& image, int64_t x, int64_t y, bool byHue, double tolerance, bool connected);

// Paints the selected pixels in `color`, or in their mean colour (halves away from zero) when absent.
// Unchanged when the selection has the wrong length, or nothing is selected and no colour is given.
EditImage fill(EditImage image, const Selection& selection, std::optional<RGBTriple> color);

// Replaces every pixel within Lab distance max(tolerance, 0) of `source` by `target`; returns the count.
std::pair<EditImage, int64_t> replaceColor(EditImage image, RGBTriple source, RGBTriple target, double tolerance);

// Flattens the region grown from (x, y): a neighbour joins when it is within `tolerance` of the pixel it
// is reached from and within `maxDrift` of the region's running mean. Paints the region in `color` or its
// mean colour; returns the region's size (0 and unchanged for a position outside).
std::pair<EditImage, int64_t> flattenArea(EditImage image, int64_t x, int64_t y, double tolerance, double maxDrift,
                                          std::optional<RGBTriple> color);

// Replays the edits in order on the picture. The picture itself for an empty list, or when it cannot be
// read or the result cannot be made. Edits that cannot apply (no colour for a brush or replacement, a
// position outside, a non-finite or absurd position, point or radius) are skipped. The picture itself too
// once `cancel` fires (checked between edits and between a brush's stamps). `stamped` is handed to
// paintStroke for every brush edit.
ImageRef apply(const std::vector<AreaEdit>& edits, const ImageRef& picture, const CancellationToken& cancel = {},
               const std::function<void()>& stamped = {});

}  // namespace ImageEditing
}  // namespace stencil
