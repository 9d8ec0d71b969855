#pragma once
// Reads back the text a PDF written by Cairo draws on its pages, so tests can check what a reader sees
// (figures, names) rather than what the document merely carries as metadata or bookmarks.

#include <string>
#include <vector>

namespace stencil::exporttest {

/// The drawn text of every page in drawing order: the glyph codes of each text run mapped back to
/// UTF-8 through the ToUnicode table of the font it is set in. Runs are separated by a newline.
/// Handles what Cairo writes (plain objects, Flate-compressed streams, literal and hex strings); empty when
/// nothing can be read.
std::string pdfDrawnText(const std::string& pdf);

/// One string drawn on a page: where it starts (points from the page's top-left corner, `y` its
/// baseline), how far it advances (from the font's glyph widths and the spacing the PDF gives), its
/// font size and its text.
struct PdfTextRun {
    int page = 0;  ///< from 0, in the order of the document's pages
    double x = 0, y = 0;
    double width = 0;
    double size = 0;
    std::string text;

    double right() const { return x + width; }
    /// The band a line of this size occupies: from about the top of capitals to the bottom of descenders.
    double top() const { return y - 0.93 * size; }
    double bottom() const { return y + 0.24 * size; }
};

/// Every string the pages draw, page by page in drawing order; each string of a TJ array is a run of
/// its own. Horizontal text only (what Cairo writes for these documents).
std::vector<PdfTextRun> pdfTextRuns(const std::string& pdf);

/// What a reader would find wrong with the layout of `runs`, one line each: two runs on a page whose
/// boxes overlap, a run reaching outside `left` … `right`, a run cut with "…". Empty when none.
std::vector<std::string> pdfLayoutFaults(const std::vector<PdfTextRun>& runs, double left, double right);

/// The runs' texts joined with single blanks, in drawing order: a wrapped sentence reads whole again.
std::string pdfJoinedText(const std::vector<PdfTextRun>& runs);

}  // namespace stencil::exporttest
