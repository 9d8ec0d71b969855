#pragma once
// DXF cut files: ASCII AutoCAD R12 (AC1009), millimetres, y axis up.

#include <filesystem>
#include <string>

#include "StencilCore/export/CutFontMetrics.h"
#include "StencilCore/export/CutSheet.h"

namespace stencil {

namespace DxfWriter {

/// DXF layer names, one per kind, with the AutoCAD colour numbers that match the SVG strokes.
inline constexpr const char* kCutLayer = "CUT";        // colour 1, red
inline constexpr const char* kFrameLayer = "FRAME";    // colour 5, blue
inline constexpr const char* kMarksLayer = "MARKS";    // colour 3, green
inline constexpr const char* kEngraveLayer = "ENGRAVE"; // colour 7, black/white
inline constexpr const char* kWeedLayer = "WEED";      // colour 2, yellow

/// The DXF document of one sheet: every contour as one POLYLINE (closed contours with the closed
/// flag), curves flattened to a chord error of at most 0.01 mm; drill holes as CIRCLE, weeding lines
/// as LINE, the label as TEXT (ASCII only: other characters are transliterated). The sheet's y axis
/// is flipped (y_dxf = height - y) so the drawing stands upright. Never throws.
std::string document(const CutSheet& sheet);

/// Writes `document(sheet)` to `file` all or nothing (AtomicFileWriter). Returns false when the file cannot be
/// written, with the reason in `error` when given; an earlier file there is then left as it was.
bool write(const CutSheet& sheet, const std::filesystem::path& file, std::string* error = nullptr);

/// How labels are transliterated and measured (asciiText, textWidthMM, kTextMetrics): CutFontMetrics.h.

}  // namespace DxfWriter
}  // namespace stencil
