#pragma once
// PNG images of films at a stated resolution, for printing or checking a film at true size.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "StencilCore/export/CutSheet.h"
#include "StencilCore/graphics/Image.h"

namespace stencil {

namespace FilmPngWriter {

inline constexpr double kDefaultDPI = 300;
/// Larger sheets are rendered at a lower resolution so that one image stays below this many pixels.
inline constexpr double kMaxPixels = 64e6;

/// The colour the film itself is drawn in: a light grey, or a dark grey when the paint colour is light,
/// so that openings always stand out.
StencilColor filmColor(const StencilColor& paint);

/// The resolution actually used for a sheet at `dpi` (lowered for huge sheets; 0 for unusable input).
double effectiveDPI(const CutSheet& sheet, double dpi);

/// Renders the sheet: the whole sheet in the film colour, the openings (cut contours, registration
/// crosses, drill holes) in the sheet's paint colour, weeding lines as thin dark lines, antialiased.
/// Size: round(width mm × dpi ÷ 25.4) × round(height mm × dpi ÷ 25.4) at `effectiveDPI`.
/// nullptr when the sheet has no area or `dpi` is not positive.
ImageRef render(const CutSheet& sheet, double dpi = kDefaultDPI);

/// All sheets stacked on a white ground, each sheet's openings in its paint colour, in the given order
/// (spraying order), with the first sheet's frame and marks outlined: a true-size check of the whole
/// motif. The sheets are expected to share one size; the first one's size is used.
ImageRef renderComposite(const std::vector<CutSheet>& sheets, double dpi);

/// Renders the composite and writes it as PNG (atomically). False when nothing can be rendered or written,
/// with the reason in `error` when given.
bool writeComposite(const std::vector<CutSheet>& sheets, const std::filesystem::path& file, double dpi,
                    std::string* error = nullptr);

/// PNG bytes of `image` with a pHYs chunk stating `dpi`, so that it prints at true size.
std::vector<uint8_t> encodeWithResolution(const Image& image, double dpi);

/// Renders and writes the PNG (atomically). False when nothing can be rendered or written, with the reason
/// in `error` when given.
bool write(const CutSheet& sheet, const std::filesystem::path& file, double dpi = kDefaultDPI,
           std::string* error = nullptr);

}  // namespace FilmPngWriter
}  // namespace stencil
