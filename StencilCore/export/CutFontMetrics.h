#pragma once
// The faces the cut files set their engraved labels in, measured. The SVG and DXF writers size their texts
// by these figures and the sheet layout places labels by them, so a label laid out clear of the marks stays
// clear in either file.

#include <string>

namespace stencil {

/// How far a face's glyphs reach above the baseline (accented capitals) and below it (descenders), in
/// font sizes.
struct CutFontMetrics {
    double ascent = 0;
    double descent = 0;
};

namespace SvgWriter {

/// Engraved texts are set in the renderer's sans-serif face. Every text is written with `textLength`
/// (glyphs and spacing fitted to it), set to textWidthMM: at least the natural width of the text in the
/// faces renderers pick for sans-serif (DejaVu Sans, Arial, Helvetica), so a renderer that ignores
/// `textLength` stays within it too. Characters outside the table count as one em.
double textWidthMM(const std::string& utf8, double fontSizeMM);
/// How far those faces' glyphs reach.
inline constexpr CutFontMetrics kTextMetrics{0.93, 0.24};

}  // namespace SvgWriter

namespace DxfWriter {

/// Width of `asciiText` as a TEXT of the STANDARD style draws it at `heightMM`: the stroke font "txt"
/// advances every character by the text height (a glyph 4 units wide and 2 units of space, capitals 6
/// units high).
double textWidthMM(const std::string& asciiText, double heightMM);
/// How far that font's glyphs reach: capitals one text height, descenders a third of it.
inline constexpr CutFontMetrics kTextMetrics{1.0, 2.0 / 6.0};

/// Text reduced to printable ASCII (German umlauts spelled out, other characters replaced by '?'): what
/// a DXF TEXT holds, and so what its width is measured of.
std::string asciiText(const std::string& utf8);

}  // namespace DxfWriter
}  // namespace stencil
