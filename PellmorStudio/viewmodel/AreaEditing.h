#pragma once
// Building the area-edit records of the brush and the colour replacement, reading a work-image pixel
// and drawing the colour-family preview. Pure functions; the view model keeps the list and replays it.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "StencilCore/engine/ImageEditing.h"
#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/model/EditRecords.h"

namespace AreaEditing {

using ColorList = std::optional<std::vector<int64_t>>;

// A brush stroke through `points` (work pixels) on a work image of width × height: positions and radius
// stored as fractions; "smart" exactly when a tolerance is given. Nothing for no points or no size.
std::optional<stencil::AreaEdit> brushEdit(const std::vector<stencil::Point>& points, double radius,
                                           const ColorList& color, std::optional<double> tolerance, int64_t width,
                                           int64_t height);

// A colour replacement picked at pixel (x, y): stored at the pixel's centre as fractions.
std::optional<stencil::AreaEdit> replaceEdit(const ColorList& color, double x, double y, double tolerance,
                                             int64_t width, int64_t height);

// Pixel (x, y) truncated toward zero; nothing outside the picture or for an inconsistent buffer.
std::optional<std::vector<int64_t>> pixelColor(const stencil::EditImage& image, double x, double y);

inline constexpr uint8_t familyPreviewRGBA[4] = {255, 0, 200, 140};

// The colour family of pixel (x, y) drawn in the preview colour on a transparent picture of the same
// size, and the number of selected pixels. The picture is null when it cannot be made.
std::pair<stencil::ImageRef, int64_t> familyPreview(const stencil::EditImage& image, double x, double y, bool byHue,
                                                    double tolerance, bool connected);

}  // namespace AreaEditing
