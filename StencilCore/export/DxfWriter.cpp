/*
 * Turns a laid-out CutSheet into DXF text, built whole in memory as a flat run of code and value
 * pairs and then handed to the atomic writer. document() emits header, tables, an empty blocks
 * section and entities in that order, so layers and the text style are declared before the
 * entities that name them. The helpers append to one shared Out buffer and get the sheet height
 * passed in for turning y. Labels go through asciiText() first, and textWidthMM() measures text in
 * that reduced form.
 */
#include "StencilCore/export/DxfWriter.h"

#include <cmath>

#include "StencilCore/export/SvgWriter.h"
#include "StencilCore/graphics/AtomicFileWriter.h"

namespace stencil {
namespace DxfWriter {

namespace {

class Out {
public:
    void pair(int code, const std::string& value) {
        // Group codes right-aligned in three columns, as AutoCAD writes them.
        const std::string c = std::to_string(code);
        // Pads to three columns: 0 becomes "  0" and 62 becomes " 62".
        if (c.size() < 3) text_.append(3 - c.size(), ' ');
        text_ += c;
        text_ += '\n';
        text_ += value;
        text_ += '\n';
    }
    void pair(int code, double value) { pair(code, SvgWriter::number(value)); }
    // Integers need their own method: an int given to pair() would convert to double and run
    // through the number formatter.
    void integer(int code, int value) { pair(code, std::to_string(value)); }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

void layerEntry(Out& o, const char* name, int color) {
    o.pair(0, "LAYER");
    o.pair(2, name);
    o.integer(70, 0);
    o.integer(62, color);
    o.pair(6, "CONTINUOUS");
}

void polyline(Out& o, const char* layer, const std::vector<Point>& pts, bool closed, double height) {
    // One point or none makes no line, so the whole entity is left out.
    if (pts.size() < 2) return;
    o.pair(0, "POLYLINE");
    o.pair(8, layer);
    // Code 66 announces that vertices follow; a reader takes them in until SEQEND, so the two
    // belong together.
    o.integer(66, 1);
    o.pair(10, 0.0);
    o.pair(20, 0.0);
    o.pair(30, 0.0);
    o.integer(70, closed ? 1 : 0);
    for (const Point& p : pts) {
        o.pair(0, "VERTEX");
        o.pair(8, layer);
        o.pair(10, p.x);
        // On a sheet 240 mm high, y = 30 from the top becomes 210 from the bottom.
        o.pair(20, height - p.y);
        o.pair(30, 0.0);
    }
    o.pair(0, "SEQEND");
    o.pair(8, layer);
}

void contours(Out& o, const char* layer, const std::vector<CutContour>& list, double height) {
    for (const CutContour& c : list) {
        polyline(o, layer, c.flattened(CutGeometry::kChordToleranceMM), c.closed, height);
    }
}

}  // namespace

std::string asciiText(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            // Control characters are dropped: a line break inside a label would end its value
            // early and put every later code and value pair out of step.
            if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte's high bits give the length of the sequence; 1 marks a byte that cannot
        // start one, such as a stray continuation byte.
        size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        bool valid = len > 1 && i + len <= utf8.size();
        for (size_t k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        // Just one byte is skipped, so reading picks up again at the next valid character; a
        // sequence cut short gives one '?' for each of its bytes.
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        const std::string seq = utf8.substr(i, len);
        static const std::pair<const char*, const char*> map[] = {
            {"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"Ä", "Ae"}, {"Ö", "Oe"}, {"Ü", "Ue"}, {"ß", "ss"},
            {"é", "e"},  {"è", "e"},  {"à", "a"},  {"×", "x"},  {"–", "-"},  {"—", "-"},  {"·", "-"},
            {"≈", "~"},  {"Ø", "D"},  {"°", "deg"}};
        // A valid character outside the table becomes a single '?', whatever its byte count.
        // "Grün" comes out as "Gruen", while u followed by a combining diaeresis gives "u?".
        std::string rep = "?";
        for (const auto& [from, to] : map) {
            if (seq == from) {
                rep = to;
                break;
            }
        }
        out += rep;
        i += len;
    }
    return out;
}

double textWidthMM(const std::string& asciiText, double heightMM) {
    const double height = std::isfinite(heightMM) && heightMM > 0 ? heightMM : 0;
    // Counts every byte as one text height wide, so the text must already have gone through
    // asciiText(): 12 characters at 5 mm give 60 mm.
    return static_cast<double>(asciiText.size()) * height;
}

std::string document(const CutSheet& sheet) {
    // A NaN, infinite or negative size becomes 0, which keeps the extents and limits below finite.
    const double w = std::isfinite(sheet.widthMM) && sheet.widthMM > 0 ? sheet.widthMM : 0;
    const double h = std::isfinite(sheet.heightMM) && sheet.heightMM > 0 ? sheet.heightMM : 0;
    Out o;
    o.pair(0, "SECTION");
    o.pair(2, "HEADER");
    o.pair(9, "$ACADVER");
    o.pair(1, "AC1009");
    o.pair(9, "$INSUNITS");  // 4 = millimetres; read by laser and plotter software
    o.integer(70, 4);
    o.pair(9, "$INSBASE");
    o.pair(10, 0.0);
    o.pair(20, 0.0);
    o.pair(30, 0.0);
    o.pair(9, "$EXTMIN");
    o.pair(10, 0.0);
    o.pair(20, 0.0);
    o.pair(30, 0.0);
    o.pair(9, "$EXTMAX");
    o.pair(10, w);
    o.pair(20, h);
    o.pair(30, 0.0);
    o.pair(9, "$LIMMIN");
    o.pair(10, 0.0);
    o.pair(20, 0.0);
    o.pair(9, "$LIMMAX");
    o.pair(10, w);
    o.pair(20, h);
    o.pair(0, "ENDSEC");

    o.pair(0, "SECTION");
    o.pair(2, "TABLES");
    o.pair(0, "TABLE");
    o.pair(2, "LTYPE");
    o.integer(70, 1);
    o.pair(0, "LTYPE");
    o.pair(2, "CONTINUOUS");
    o.integer(70, 0);
    o.pair(3, "Solid line");
    o.integer(72, 65);
    o.integer(73, 0);
    o.pair(40, 0.0);
    o.pair(0, "ENDTAB");
    o.pair(0, "TABLE");
    o.pair(2, "LAYER");
    // This count matches the five layerEntry() calls that follow; adding a layer means changing
    // both.
    o.integer(70, 5);
    layerEntry(o, kCutLayer, 1);
    layerEntry(o, kFrameLayer, 5);
    layerEntry(o, kMarksLayer, 3);
    layerEntry(o, kEngraveLayer, 7);
    layerEntry(o, kWeedLayer, 2);
    o.pair(0, "ENDTAB");
    o.pair(0, "TABLE");
    o.pair(2, "STYLE");
    o.integer(70, 1);
    o.pair(0, "STYLE");
    // Every TEXT entity names this style in its code 7, so the two spellings must agree.
    o.pair(2, "STANDARD");
    o.integer(70, 0);
    o.pair(40, 0.0);
    o.pair(41, 1.0);
    o.pair(50, 0.0);
    o.integer(71, 0);
    o.pair(42, 2.5);
    o.pair(3, "txt");
    o.pair(4, "");
    o.pair(0, "ENDTAB");
    o.pair(0, "ENDSEC");

    o.pair(0, "SECTION");
    o.pair(2, "BLOCKS");
    o.pair(0, "ENDSEC");

    o.pair(0, "SECTION");
    o.pair(2, "ENTITIES");
    contours(o, kCutLayer, sheet.cut, h);
    contours(o, kFrameLayer, sheet.frame, h);
    contours(o, kMarksLayer, sheet.marks, h);
    for (const SheetCircle& c : sheet.holes) {
        o.pair(0, "CIRCLE");
        o.pair(8, kMarksLayer);
        o.pair(10, c.center.x);
        o.pair(20, h - c.center.y);
        o.pair(30, 0.0);
        // A CIRCLE takes its radius in code 40, hence half the diameter.
        o.pair(40, c.diameterMM / 2);
    }
    for (const SheetText& t : sheet.engrave) {
        o.pair(0, "TEXT");
        o.pair(8, kEngraveLayer);
        o.pair(10, t.baseline.x);
        o.pair(20, h - t.baseline.y);
        o.pair(30, 0.0);
        o.pair(40, t.heightMM);
        o.pair(1, asciiText(t.text));
        o.pair(7, "STANDARD");
    }
    for (const SheetLine& l : sheet.weed) {
        o.pair(0, "LINE");
        o.pair(8, kWeedLayer);
        o.pair(10, l.a.x);
        o.pair(20, h - l.a.y);
        o.pair(30, 0.0);
        o.pair(11, l.b.x);
        o.pair(21, h - l.b.y);
        o.pair(31, 0.0);
    }
    o.pair(0, "ENDSEC");
    o.pair(0, "EOF");
    return o.take();
}

bool write(const CutSheet& sheet, const std::filesystem::path& file, std::string* error) {
    return AtomicFileWriter::write(file, document(sheet), error);
}

}  // namespace DxfWriter
}  // namespace stencil
