#pragma once
// Reads back the text a PDF written by Cairo draws on its pages, so tests can check what a reader sees
// (figures, names) rather than what the document merely carries as metadata or bookmarks.

#include <string>

namespace stencil::exporttest {

/// The drawn text of every page in drawing order: the glyph codes of each text run mapped back to
/// UTF-8 through the ToUnicode table of the font it is set in. Runs are separated by a newline.
/// Handles what Cairo writes (plain objects, Flate-compressed streams, literal and hex strings); empty when
/// nothing can be read.
std::string pdfDrawnText(const std::string& pdf);

}  // namespace stencil::exporttest
