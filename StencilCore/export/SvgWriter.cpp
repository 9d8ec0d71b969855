/*
 * Turns a laid-out cut sheet into SVG text, with one Inkscape layer group for each kind of
 * content, and hands that text to the atomic file writer. The document function builds the whole
 * string in memory: contours go through one group writer that assembles path data, while engraved
 * labels and weeding lines are written directly. Numbers in coordinates and sizes pass through one
 * formatter, so the output has a uniform precision and no NaN or infinity. The width estimate for
 * labels is also public and fixes the length at which a label is drawn. Nothing is kept between
 * calls.
 */
#include "StencilCore/export/SvgWriter.h"

#include <cmath>
#include <charconv>

#include "StencilCore/graphics/AtomicFileWriter.h"

namespace stencil {
namespace SvgWriter {

namespace {

// Works byte by byte: the bytes of multi-byte UTF-8 characters are all 0x80 or above and pass
// unchanged. The cast to unsigned matters, because with a signed char those bytes would compare
// below 0x20 and be dropped. A carriage return is dropped too.
std::string escapeXml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Control characters are not allowed in XML 1.0.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
        }
    }
    return out;
}

void appendPoint(std::string& d, Point p) {
    d += number(p.x);
    d += ' ';
    d += number(p.y);
}

// Coordinates are absolute, and each segment holds only its end point, so it starts where the
// previous one ended. The caller must already have put a start point into `d`.
void appendSegments(std::string& d, const std::vector<CutSegment>& segments) {
    for (const CutSegment& s : segments) {
        if (s.cubic) {
            d += " C";
            appendPoint(d, s.c1);
            d += ' ';
            appendPoint(d, s.c2);
            d += ' ';
            appendPoint(d, s.end);
        } else {
            d += " L";
            appendPoint(d, s.end);
        }
    }
}

// May be called repeatedly on the same `d`: each call adds a further subpath, which is how a
// contour and its holes end up in one path element.
void appendContour(std::string& d, const CutContour& c, double overcutMM) {
    if (!d.empty()) d += ' ';
    d += 'M';
    appendPoint(d, c.start);
    appendSegments(d, c.segments);
    if (c.closed) {
        d += " Z";
        // After "Z" the pen stands on the start again: the overcut continues from there.
        if (overcutMM > 0) appendSegments(d, c.overcutTail(overcutMM).segments);
    }
}

// `id` and `style` are inserted without escaping, so pass only fixed, XML-safe text. The caller
// writes the closing tag.
void openGroup(std::string& out, const char* id, const std::string& style) {
    out += "  <g id=\"";
    out += id;
    out += "\" inkscape:groupmode=\"layer\" inkscape:label=\"";
    out += id;
    out += "\" ";
    out += style;
    out += ">\n";
}

// `extra` is finished markup placed after the paths; it keeps the group alive even when there are
// no contours. `parents` may be null, and a list whose length differs from `contours` is ignored,
// giving every contour its own path.
void writeContourGroup(std::string& out, const char* id, const char* color, const std::vector<CutContour>& contours,
                       const std::vector<int>* parents, double overcutMM, const std::string& extra = {}) {
    if (contours.empty() && extra.empty()) return;
    openGroup(out, id,
              std::string("fill=\"none\" fill-rule=\"evenodd\" stroke=\"") + color +
                  "\" stroke-width=\"0.1\" stroke-linejoin=\"round\" stroke-linecap=\"round\"");
    // Holes go into the compound path of their enclosing contour.
    std::vector<std::vector<size_t>> children(contours.size());
    std::vector<bool> isChild(contours.size(), false);
    if (parents && parents->size() == contours.size()) {
        for (size_t i = 0; i < contours.size(); ++i) {
            const int p = (*parents)[i];
            // Only a contour without a parent can take children. With parents {-1, 0, 1}, contour
            // 1 joins the path of contour 0, but contour 2 gets its own path because its parent is
            // itself a child. This way each contour is written exactly once and none is lost in a
            // nested chain.
            if (p >= 0 && static_cast<size_t>(p) < contours.size() && (*parents)[p] < 0) {
                children[p].push_back(i);
                isChild[i] = true;
            }
        }
    }
    for (size_t i = 0; i < contours.size(); ++i) {
        if (isChild[i]) continue;
        std::string d;
        appendContour(d, contours[i], overcutMM);
        for (size_t k : children[i]) appendContour(d, contours[k], overcutMM);
        out += "    <path d=\"";
        out += d;
        out += "\"/>\n";
    }
    out += extra;
    out += "  </g>\n";
}

// Advance widths in thousandths of an em of the printable ASCII characters, from the space on: per
// character the wider of DejaVu Sans and Arial/Helvetica.
constexpr unsigned short kAsciiAdvance[95] = {
    318, 401, 460, 838, 637, 951, 780, 275, 391, 391, 500, 838, 318, 361, 318, 337,
    637, 637, 637, 637, 637, 637, 637, 637, 637, 637, 337, 337, 838, 838, 838, 556,
    1015, 685, 687, 722, 771, 667, 611, 778, 752, 295, 500, 667, 558, 863, 749, 788,
    667, 788, 722, 667, 611, 732, 685, 989, 686, 667, 686, 391, 337, 391, 838, 556,
    500, 613, 635, 550, 635, 616, 353, 635, 634, 278, 278, 580, 278, 975, 634, 612,
    635, 635, 412, 521, 393, 634, 592, 818, 592, 592, 525, 637, 337, 637, 838,
};

// The same for the characters beyond ASCII that labels commonly hold (names, the separator dot).
unsigned short advanceBeyondAscii(char32_t c) {
    switch (c) {
        case U'ä': case U'à': case U'á': case U'â': return 613;
        case U'ö': case U'ó': case U'ò': case U'ô': return 612;
        case U'ü': case U'ú': case U'ù': case U'û': return 634;
        case U'é': case U'è': case U'ê': case U'ë': return 616;
        case U'Ä': return 685;
        case U'Ö': case U'Ø': return 788;
        case U'Ü': return 732;
        case U'ß': return 630;
        case U'ç': return 556;
        case U'·': return 318;
        case U'×': return 838;
        case U'–': return 556;
        case U'°': return 500;
        case U'€': return 637;
        // An unlisted character counts as a full em, wider than nearly all listed ones, so that
        // unknown text is more likely over- than underestimated.
        default: return 1000;
    }
}

}  // namespace

// Sums advances in thousandths of an em and scales by the font size: "AB" at 10 mm gives (685 +
// 687) / 1000 * 10 = 13.72 mm. Kerning is not considered, and a font size that is not finite and
// positive gives 0.
double textWidthMM(const std::string& utf8, double fontSizeMM) {
    double thousandths = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            // The bounds keep the index within the 95 entries (0x7E gives 94); control characters
            // add no width.
            if (c >= 0x20 && c < 0x7F) thousandths += kAsciiAdvance[c - 0x20];
            ++i;
            continue;
        }
        // The lead byte's high bits give the sequence length; 1 marks a stray or impossible lead
        // byte. For "ä" (C3 A4) the length is 2 and the code becomes (0x03 << 6) | 0x24 = 0xE4.
        const size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        bool valid = len > 1 && i + len <= utf8.size();
        char32_t code = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; valid && k < len; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        thousandths += valid ? advanceBeyondAscii(code) : 1000;
        // After a broken sequence only one byte is skipped, so decoding picks up again at the next
        // intact character and the loop always advances.
        i += valid ? len : 1;
    }
    const double size = std::isfinite(fontSizeMM) && fontSizeMM > 0 ? fontSizeMM : 0;
    return thousandths / 1000 * size;
}

// Rounds to four decimals and trims trailing zeros: 12.5 gives "12.5", 3 gives "3". `to_chars`
// ignores the locale, so the separator is always a point, as SVG needs. Non-finite values and
// those too long for the buffer become "0".
std::string number(double value) {
    if (!std::isfinite(value)) return "0";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    if (res.ec != std::errc()) return "0";
    std::string s(buf, res.ptr);
    const size_t dot = s.find('.');
    if (dot != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // Tiny negative values such as -0.00001 round to "-0.0000" and are trimmed to "-0".
    if (s == "-0") s = "0";
    return s;
}

// The viewBox repeats the millimetre size without a unit, so one user unit is one millimetre and
// sheet coordinates go in unscaled. Unusable sizes and overcuts count as 0.
std::string document(const CutSheet& sheet, double overcutMM) {
    const double w = std::isfinite(sheet.widthMM) && sheet.widthMM > 0 ? sheet.widthMM : 0;
    const double h = std::isfinite(sheet.heightMM) && sheet.heightMM > 0 ? sheet.heightMM : 0;
    const double overcut = std::isfinite(overcutMM) && overcutMM > 0 ? overcutMM : 0;
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" version=\"1.1\" width=\"" +
           number(w) + "mm\" height=\"" + number(h) + "mm\" viewBox=\"0 0 " + number(w) + " " + number(h) +
           "\">\n";
    if (!sheet.title.empty()) out += "  <title>" + escapeXml(sheet.title) + "</title>\n";
    writeContourGroup(out, "cut", kCutColor, sheet.cut, &sheet.cutParent, overcut);
    writeContourGroup(out, "frame", kFrameColor, sheet.frame, nullptr, overcut);
    // Round holes become circle elements inside the marks group and, unlike closed contours, get
    // no overcut.
    std::string circles;
    for (const SheetCircle& c : sheet.holes) {
        circles += "    <circle cx=\"" + number(c.center.x) + "\" cy=\"" + number(c.center.y) + "\" r=\"" +
                   number(c.diameterMM / 2) + "\"/>\n";
    }
    writeContourGroup(out, "marks", kMarksColor, sheet.marks, nullptr, overcut, circles);
    if (!sheet.engrave.empty()) {
        openGroup(out, "engrave",
                  std::string("fill=\"") + kEngraveColor + "\" stroke=\"none\" font-family=\"sans-serif\"");
        // `textLength` makes the viewer fit the glyphs to the estimated width, so a label takes up
        // the same room whichever sans-serif font is substituted.
        for (const SheetText& t : sheet.engrave) {
            out += "    <text x=\"" + number(t.baseline.x) + "\" y=\"" + number(t.baseline.y) + "\" font-size=\"" +
                   number(t.heightMM) + "\" textLength=\"" + number(textWidthMM(t.text, t.heightMM)) +
                   "\" lengthAdjust=\"spacingAndGlyphs\">" + escapeXml(t.text) + "</text>\n";
        }
        out += "  </g>\n";
    }
    if (!sheet.weed.empty()) {
        openGroup(out, "weed",
                  std::string("fill=\"none\" stroke=\"") + kWeedColor + "\" stroke-width=\"0.1\"");
        for (const SheetLine& l : sheet.weed) {
            out += "    <path d=\"M" + number(l.a.x) + " " + number(l.a.y) + " L" + number(l.b.x) + " " +
                   number(l.b.y) + "\"/>\n";
        }
        out += "  </g>\n";
    }
    out += "</svg>\n";
    return out;
}

bool write(const CutSheet& sheet, double overcutMM, const std::filesystem::path& file, std::string* error) {
    return AtomicFileWriter::write(file, document(sheet, overcutMM), error);
}

}  // namespace SvgWriter
}  // namespace stencil
