/*
 * Turns pointer input in work pixels into edit records that hold fractions of the picture size,
 * and answers what lies under a pixel. The record builders only check, divide and package, so the
 * positions they store do not depend on the pixel size. The colour reader and the family preview
 * instead work on the picture buffer: both give up on an inconsistent one, then truncate the
 * position through the same helper. No state is kept between calls.
 */
#include "viewmodel/AreaEditing.h"

#include <cmath>

namespace AreaEditing {

namespace {

// Truncation toward zero that cannot overflow: anything outside the int64 range is out of the picture.
std::optional<int64_t> truncatedCoordinate(double v)
{
    // The limit sits just under 2^63, about 9.22e18, because casting a double beyond the int64_t
    // range is undefined. NaN and infinities fail the first test.
    if (!std::isfinite(v) || std::fabs(v) >= 9.0e18) return std::nullopt;
    return static_cast<int64_t>(std::trunc(v));
}

// Truncation comes before the range test, so -0.5 counts as column 0 while -1.0 is outside.
std::optional<std::pair<int64_t, int64_t>> pixelInside(const stencil::EditImage& image, double x, double y)
{
    const auto px = truncatedCoordinate(x), py = truncatedCoordinate(y);
    if (!px || !py || *px < 0 || *py < 0 || *px >= image.width || *py >= image.height) return std::nullopt;
    return std::pair{*px, *py};
}

}  // namespace

std::optional<stencil::AreaEdit> brushEdit(const std::vector<stencil::Point>& points, double radius,
                                           const ColorList& color, std::optional<double> tolerance, int64_t width,
                                           int64_t height)
{
    if (width <= 0 || height <= 0 || points.empty()) return std::nullopt;
    const double w = double(width), h = double(height);
    std::vector<double> fractions;
    fractions.reserve(points.size() * 2);
    for (const stencil::Point& p : points) {
        fractions.push_back(p.x / w);
        fractions.push_back(p.y / h);
    }
    // A tolerance of 0 still sets the last flag, since only its presence is tested. The radius is
    // scaled by the width alone: 20 px on an 800 × 400 picture is stored as 0.025.
    return stencil::AreaEdit(points.front().x / w, points.front().y / h, tolerance.value_or(0), 0, color,
                             std::string("brush"), std::move(fractions), radius / w, tolerance.has_value());
}

std::optional<stencil::AreaEdit> replaceEdit(const ColorList& color, double x, double y, double tolerance,
                                             int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0) return std::nullopt;
    // Pixel 3 of 10 becomes 0.35; scaled back that is 3.5, which truncates to 3 even after a small
    // rounding error.
    return stencil::AreaEdit((x + 0.5) / double(width), (y + 0.5) / double(height), tolerance, 0, color,
                             std::string("replace"), std::nullopt, std::nullopt);
}

std::optional<std::vector<int64_t>> pixelColor(const stencil::EditImage& image, double x, double y)
{
    if (!image.isConsistent()) return std::nullopt;
    const auto pixel = pixelInside(image, x, y);
    if (!pixel) return std::nullopt;
    // Rows of four bytes per pixel: (3, 2) in a picture 10 wide starts at byte 92.
    const size_t offset = size_t(pixel->second * image.width + pixel->first) * 4;
    return std::vector<int64_t>{image.rgba[offset], image.rgba[offset + 1], image.rgba[offset + 2]};
}

std::pair<stencil::ImageRef, int64_t> familyPreview(const stencil::EditImage& image, double x, double y, bool byHue,
                                                    double tolerance, bool connected)
{
    if (!image.isConsistent()) return {nullptr, 0};
    // A position outside the picture selects nothing; the engine answers it with an all-false selection.
    const auto px = truncatedCoordinate(x), py = truncatedCoordinate(y);
    const stencil::Selection selection =
        stencil::ImageEditing::selectFamily(image, px.value_or(-1), py.value_or(-1), byHue, tolerance, connected);
    stencil::EditImage overlay(image.width, image.height, std::vector<uint8_t>(image.rgba.size(), 0));
    int64_t count = 0;
    // The second condition keeps all four byte writes inside the overlay even if the selection is
    // longer than the picture.
    for (size_t i = 0; i < selection.size() && i * 4 + 3 < overlay.rgba.size(); ++i) {
        if (!selection[i]) continue;
        ++count;
        for (int c = 0; c < 4; ++c) overlay.rgba[i * 4 + size_t(c)] = familyPreviewRGBA[c];
    }
    return {overlay.makeImage(), count};
}

}  // namespace AreaEditing
