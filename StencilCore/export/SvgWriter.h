#pragma once
// SVG cut files at true size: width/height in mm, viewBox in mm, one stroke colour per kind.

#include <filesystem>
#include <string>

#include "StencilCore/export/CutFontMetrics.h"
#include "StencilCore/export/CutSheet.h"

namespace stencil {

namespace SvgWriter {

/// Stroke colours of the groups, chosen to match the usual laser/plotter layer colours.
inline constexpr const char* kCutColor = "#FF0000";
inline constexpr const char* kFrameColor = "#0000FF";
inline constexpr const char* kMarksColor = "#00E000";
inline constexpr const char* kEngraveColor = "#000000";
inline constexpr const char* kWeedColor = "#D0D000";

/// The SVG document of one sheet. Groups (also Inkscape layers) "cut", "frame", "marks",
/// "engrave", "weed", each omitted when empty. Every closed contour is written with its holes as one
/// compound `<path>`, cubic segments as "C"; with `overcutMM` > 0 each closed contour continues past its
/// start by that length along itself. Never throws.
std::string document(const CutSheet& sheet, double overcutMM);

/// Writes `document(sheet, overcutMM)` to `file` all or nothing (AtomicFileWriter). Returns false when the
/// file cannot be written, with the reason in `error` when given; an earlier file there is then left as it was.
bool write(const CutSheet& sheet, double overcutMM, const std::filesystem::path& file, std::string* error = nullptr);

/// How labels are measured (textWidthMM, kTextMetrics): CutFontMetrics.h.

/// Number text with at most 4 decimals, no trailing zeros, no "-0" (shared with the DXF writer).
std::string number(double value);

}  // namespace SvgWriter
}  // namespace stencil
