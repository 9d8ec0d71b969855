/*
 * Lays out two PDF documents with cairo: a job sheet that runs over as many pages as its films
 * need, and a report kept to a single page. Positions are points from the page's top-left corner,
 * and the y given for a text is its baseline. Both measure wrapped text first and draw afterwards
 * with the same font, width and line limit, because row heights and page breaks depend on the
 * result. PdfFile streams cairo's output into an atomic writer, and just a successful finish()
 * commits it; cairo keeps its first error, so drawing code needs no checks of its own.
 */
#include "StencilCore/export/JobSheetPdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "StencilCore/export/FilmPngWriter.h"
#include "StencilCore/graphics/AtomicFileWriter.h"

namespace stencil {
namespace JobSheetPdf {

namespace {

constexpr double kPageW = 595.28;  // A4 in points
constexpr double kPageH = 841.89;
constexpr double kLeft = 40;
constexpr double kRight = kPageW - 40;
constexpr double kBottom = kPageH - 40;
// Texts longer than this many characters are cut; everything shorter is drawn whole, wrapped.
constexpr size_t kLongText = 2000;
// Lines a film's title or note may take in its row.
constexpr size_t kRowLines = 3;

// Cairo refuses invalid UTF-8 and then stops drawing altogether: replace bad bytes, cut long texts.
std::string cleanText(const std::string& s, size_t maxChars = 90) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < s.size() && chars < maxChars;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The length comes from the lead byte's high bits; 0 marks a byte that cannot start a
        // character.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        // Control characters, line breaks and tabs included, are replaced like bad bytes.
        if (ok && len == 1 && c < 0x20) ok = false;
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            out += '?';
            i += 1;
        }
        // Counts characters, not bytes, so the limit does not depend on how many accented letters
        // a text has.
        ++chars;
    }
    // A bad byte is replaced by exactly one '?', so the output is as long as the input read so
    // far. A text of exactly 90 characters therefore stays whole, and one of 91 keeps 90 and gains
    // the ellipsis.
    if (chars >= maxChars && out.size() < s.size()) out += "…";
    return out;
}

std::string fmt(const char* pattern, double v) {
    char buf[64];
    // NaN and infinity print as 0. The pattern must take exactly one double, and a longer result
    // is cut to the buffer.
    std::snprintf(buf, sizeof buf, pattern, std::isfinite(v) ? v : 0.0);
    return buf;
}

std::string todayText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::string mmText(double w, double h) { return fmt("%.1f", w) + " × " + fmt("%.1f", h) + " mm"; }

// Drawing helpers for one open document. The two cairo handles belong to PdfFile, which creates
// and destroys them; `page` counts from 1 and must move together with cairo's pages because
// bookmarks use it.
struct Pdf {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int page = 1;

    // Sets cairo's current font, which the measuring methods then use; it stays set after the
    // call.
    void font(double size, bool bold) {
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
    }
    // Width of `t` in the current font.
    double advance(const std::string& t) {
        cairo_text_extents_t ext;
        cairo_text_extents(cr, t.c_str(), &ext);
        // The advance rather than the ink width, so side bearings and trailing spaces count too.
        return ext.x_advance;
    }
    double advance(const std::string& t, double size, bool bold) {
        font(size, bold);
        // Measures the cleaned text, since that is what text() will draw, and leaves the font
        // changed.
        return advance(cleanText(t, kLongText));
    }
    // `s` broken into lines no wider than `maxWidth`: between words, and inside a word only when the
    // word alone is too wide. Beyond `maxLines` (0: no limit) the last line ends in "…": only for
    // absurdly long texts, which would push everything else off a one-page document.
    std::vector<std::string> wrapped(const std::string& s, double size, bool bold, double maxWidth,
                                     size_t maxLines = 0) {
        font(size, bold);
        const std::string t = cleanText(s, kLongText);
        std::vector<std::string> lines;
        std::string line;
        size_t at = 0;
        // Running up to and including the size lets a trailing space end in one last empty word;
        // after that `at` lies past the end and the loop stops.
        while (at <= t.size()) {
            size_t end = t.find(' ', at);
            if (end == std::string::npos) end = t.size();
            const std::string word = t.substr(at, end - at);
            at = end + 1;
            // Several spaces in a row yield empty words, so they shrink to one space.
            if (word.empty()) continue;
            const std::string joined = line.empty() ? word : line + " " + word;
            if (advance(joined) <= maxWidth) {
                line = joined;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            line = word;
            // Cuts a word that is too wide into pieces. The last piece stays in `line`, so the
            // next word can still join it.
            while (line.size() > 1 && advance(line) > maxWidth) {
                // The longest start of the word that fits, whole characters only (at least one).
                size_t cut = line.size();
                // Steps back until the start fits. An index on a continuation byte moves on to its
                // lead byte: for "aü", three bytes long, cut goes from 3 over 2 to 1 and leaves
                // "a".
                do {
                    --cut;
                    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
                } while (cut > 0 && advance(line.substr(0, cut)) > maxWidth);
                // Not even one character fits. Taking it anyway shortens the word on each pass,
                // without which the loop would not end.
                if (cut == 0) {
                    cut = 1;
                    while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) ++cut;
                }
                lines.push_back(line.substr(0, cut));
                line.erase(0, cut);
            }
        }
        // An empty text still gives one empty line, so callers may subtract 1 from the line count
        // of a title without wrapping below zero.
        if (!line.empty() || lines.empty()) lines.push_back(line);
        if (maxLines > 0 && lines.size() > maxLines) {
            // All remaining text is joined to the last permitted line and then cut to width, so
            // that line is filled up before the ellipsis.
            std::string rest = lines[maxLines - 1];
            for (size_t k = maxLines; k < lines.size(); ++k) rest += " " + lines[k];
            lines.resize(maxLines);
            lines.back() = fitted(rest + "…", maxWidth);
        }
        return lines;
    }
    // Draws `s` from (x, y) wrapped to `maxWidth`, one line every `lineHeight`; returns the baseline
    // below its last line.
    double paragraph(double x, double y, const std::string& s, double size, bool bold, double gray, double maxWidth,
                     double lineHeight, size_t maxLines = 0) {
        for (const std::string& line : wrapped(s, size, bold, maxWidth, maxLines)) {
            text(x, y, line, size, bold, gray, maxWidth);
            y += lineHeight;
        }
        // Three lines from y = 100 with a line height of 12 return 136, where the next paragraph
        // can start.
        return y;
    }
    // Draws `s` from (x, y), cut with "…" to `maxWidth` points (0: up to the right page margin).
    void text(double x, double y, const std::string& s, double size, bool bold = false, double gray = 0,
              double maxWidth = 0) {
        font(size, bold);
        cairo_set_source_rgb(cr, gray, gray, gray);
        cairo_move_to(cr, x, y);
        // Cleaning comes before measuring, since cairo would stop at invalid UTF-8. Lines from
        // wrapped() are cleaned a second time, which leaves them as they are.
        const std::string t = fitted(cleanText(s, kLongText), maxWidth > 0 ? maxWidth : kRight - x);
        cairo_show_text(cr, t.c_str());
    }
    std::string fitted(std::string t, double maxWidth) {
        cairo_text_extents_t ext;
        // Measures in the current font, so the caller must have set it.
        cairo_text_extents(cr, t.c_str(), &ext);
        if (ext.x_advance <= maxWidth) return t;
        // Drop whole characters from the end until the text and the ellipsis fit.
        while (!t.empty()) {
            while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
            if (!t.empty()) t.pop_back();  // the lead byte, or an ASCII character
            const std::string candidate = t + "…";
            cairo_text_extents(cr, candidate.c_str(), &ext);
            // When the text is used up, the ellipsis alone is tried as well; if even that is too
            // wide, the result is empty.
            if (ext.x_advance <= maxWidth) return candidate;
        }
        return t;
    }
    // Places the text so that its advance ends at `xRight`. It has no width limit of its own, so
    // callers keep enough room free to the left.
    void textRight(double xRight, double y, const std::string& s, double size, bool bold = false) {
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
        const std::string t = cleanText(s);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, t.c_str(), &ext);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, xRight - ext.x_advance, y);
        cairo_show_text(cr, t.c_str());
    }
    void newPage() {
        cairo_show_page(cr);
        ++page;
    }
    void bookmark(const std::string& title, double y) {
        // The target lies 20 points above the baseline so that the row's top is in view: on page
        // 1, y = 50 gives "page=1 pos=[40.0 30.0]". Call it after a page break, or the page number
        // is one too low.
        const std::string attrs = "page=" + std::to_string(page) + " pos=[" + fmt("%.1f", kLeft) + " " +
                                  fmt("%.1f", std::max(0.0, y - 20)) + "]";
        const std::string t = cleanText(title, 200);
        cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, t.c_str(), attrs.c_str(),
                                      static_cast<cairo_pdf_outline_flags_t>(0));
    }
};

void setColor(cairo_t* cr, const StencilColor& c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

void addContours(cairo_t* cr, const std::vector<CutContour>& contours) {
    for (const CutContour& c : contours) {
        cairo_move_to(cr, c.start.x, c.start.y);
        for (const CutSegment& s : c.segments) {
            if (s.cubic)
                cairo_curve_to(cr, s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.end.x, s.end.y);
            else
                cairo_line_to(cr, s.end.x, s.end.y);
        }
        if (c.closed) cairo_close_path(cr);
    }
}

// Fits the sheet (mm) into the box, centred; returns false when the sheet has no area.
bool beginSheetSpace(cairo_t* cr, const CutSheet& sheet, double x, double y, double w, double h) {
    // Returns before saving anything; after true, a saved cairo state is pending and the caller
    // must restore it.
    if (!(sheet.widthMM > 0) || !(sheet.heightMM > 0)) return false;
    // The tighter side decides. A sheet of 240 x 340 mm in a 60 x 60 box gets 60 / 340 = 0.176,
    // becomes about 42.4 wide and starts 8.8 from the left.
    const double scale = std::min(w / sheet.widthMM, h / sheet.heightMM);
    cairo_save(cr);
    cairo_translate(cr, x + (w - sheet.widthMM * scale) / 2, y + (h - sheet.heightMM * scale) / 2);
    cairo_scale(cr, scale, scale);
    return true;
}

void drawThumbnail(cairo_t* cr, const CutSheet& sheet, double x, double y, double w, double h) {
    if (!beginSheetSpace(cr, sheet, x, y, w, h)) return;
    setColor(cr, FilmPngWriter::filmColor(sheet.color));
    cairo_rectangle(cr, 0, 0, sheet.widthMM, sheet.heightMM);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, sheet.color);
    addContours(cr, sheet.cut);
    addContours(cr, sheet.marks);
    cairo_fill(cr);
    for (const SheetCircle& c : sheet.holes) {
        // Starts each circle afresh, as cairo would otherwise draw a line to it from the previous
        // one.
        cairo_new_sub_path(cr);
        cairo_arc(cr, c.center.x, c.center.y, c.diameterMM / 2, 0, 2 * M_PI);
    }
    cairo_fill(cr);
    // Leaves the sheet's scale before the border is drawn, so box and line width are in points
    // again.
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_set_line_width(cr, 0.5);
    cairo_rectangle(cr, x, y, w, h);
    cairo_stroke(cr);
}

// All films stacked in spraying order on a white ground: what the painting will look like.
void drawMotif(cairo_t* cr, const std::vector<JobSheetFilm>& films, double x, double y, double w, double h) {
    // The ground fills the whole box, while each film is fitted on its own; the layers line up
    // when their sheets share one size.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    for (const JobSheetFilm& f : films) {
        // The outline stencil adds no paint: filled, it would hide the motif.
        if (f.outline || !beginSheetSpace(cr, f.sheet, x, y, w, h)) continue;
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setColor(cr, f.color);
        addContours(cr, f.sheet.cut);
        cairo_fill(cr);
        // Undoes this film's scale before the next film sets its own; without it the scales would
        // multiply.
        cairo_restore(cr);
    }
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_set_line_width(cr, 0.5);
    cairo_rectangle(cr, x, y, w, h);
    cairo_stroke(cr);
}

void swatch(cairo_t* cr, const StencilColor& c, double x, double y, double size) {
    setColor(cr, c);
    cairo_rectangle(cr, x, y, size, size);
    // Keeps the path so that the same square can be outlined, which leaves a white swatch visible
    // on white paper.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

std::string filmTitle(const JobSheetFilm& f) {
    if (f.outline) return f.colorName;
    std::string t = std::to_string(f.number);
    // A suffix starting with '-' follows the number directly, others after a space: 3 with "-2"
    // reads "3-2", with "b" it reads "3 b".
    if (!f.suffix.empty()) t += (f.suffix[0] == '-' ? "" : " ") + f.suffix;
    t += " · " + f.colorName + " (" + f.color.hex() + ")";
    return t;
}

// Opens a PDF on a fresh temporary file beside `file`; `finish` renames it into place on success.
class PdfFile {
public:
    explicit PdfFile(const std::filesystem::path& file) : file_(file), out_(file) {
        // Cairo keeps the address of `out_` for its callback, so the object must stay in place
        // while the surface lives.
        pdf.surface = cairo_pdf_surface_create_for_stream(&PdfFile::sink, &out_, kPageW, kPageH);
        pdf.cr = cairo_create(pdf.surface);
    }
    ~PdfFile() {
        // After finish() both handles are null and nothing happens here. On an early exit,
        // destroying the surface may still send data to sink(); that works because `out_` outlives
        // this body, and no commit follows.
        if (pdf.cr) cairo_destroy(pdf.cr);
        if (pdf.surface) cairo_surface_destroy(pdf.surface);
    }
    bool ok() const {
        return out_.ok() && cairo_surface_status(pdf.surface) == CAIRO_STATUS_SUCCESS &&
               cairo_status(pdf.cr) == CAIRO_STATUS_SUCCESS;
    }
    bool finish(std::string* error) {
        // The file's own error comes first: cairo would just report a general write error for the
        // same cause.
        if (!out_.ok()) return writeFailed(error);
        if (!ok()) return fail(error, cairo_status_to_string(cairo_status(pdf.cr) != CAIRO_STATUS_SUCCESS
                                                                  ? cairo_status(pdf.cr)
                                                                  : cairo_surface_status(pdf.surface)));
        // The context holds a reference to the surface, so it goes first; clearing the pointer
        // keeps the destructor from releasing it twice.
        cairo_destroy(pdf.cr);
        pdf.cr = nullptr;
        // Writes the rest of the PDF through sink(), so both the writer and the surface can still
        // fail here and are checked again below.
        cairo_surface_finish(pdf.surface);
        // The status must be read before the surface is destroyed.
        const cairo_status_t st = cairo_surface_status(pdf.surface);
        cairo_surface_destroy(pdf.surface);
        pdf.surface = nullptr;
        if (!out_.ok()) return writeFailed(error);
        if (st != CAIRO_STATUS_SUCCESS) return fail(error, cairo_status_to_string(st));
        // Committing comes last, when every byte has been accepted, so a broken PDF does not
        // replace an earlier file.
        if (!out_.commit()) return writeFailed(error);
        return true;
    }
    Pdf pdf;

private:
    // Called by cairo with each chunk of output. Returning an error puts the surface into a
    // lasting error state, which ok() and finish() then see.
    static cairo_status_t sink(void* closure, const unsigned char* data, unsigned int length) {
        return static_cast<AtomicFileWriter*>(closure)->append(data, length) ? CAIRO_STATUS_SUCCESS
                                                                             : CAIRO_STATUS_WRITE_ERROR;
    }
    bool fail(std::string* error, const std::string& why) {
        if (error) *error = "cannot write " + file_.string() + ": " + why;
        return false;
    }
    bool writeFailed(std::string* error) {
        if (error) *error = out_.error();
        return false;
    }
    std::filesystem::path file_;
    AtomicFileWriter out_;
};

void header(Pdf& p, const JobSheet& s, const std::string& title, double& y) {
    // `y` goes in as the title's baseline and comes out as the start of the content: from 60, a
    // title of one line puts the date at 80 and returns 102.
    y = p.paragraph(kLeft, y, title + " – " + s.projectName, 18, true, 0, kRight - kLeft, 22) - 2;
    p.text(kLeft, y, s.labels.date + ": " + (s.dateText.empty() ? todayText() : s.dateText), 10, false, 0.3);
    y += 22;
}

struct Info {
    std::string label, value;
};

// A column of captioned values from `x` to `right`: every value starts after the column's longest
// caption and wraps within the column.
struct InfoColumn {
    double x = 0, valueX = 0, valueWidth = 0;
    std::vector<std::string> labels;
    std::vector<std::vector<std::string>> values;

    InfoColumn(Pdf& p, double left, double right, const std::vector<Info>& rows) : x(left) {
        double widest = 0;
        for (const Info& row : rows) {
            labels.push_back(row.label + ":");
            // Captions are measured in bold because draw() prints them in bold.
            widest = std::max(widest, p.advance(labels.back(), kSize, true));
        }
        valueX = x + widest + 6;
        // Very long captions still leave the values 40 points, even if that reaches past the
        // column's right edge.
        valueWidth = std::max(right - valueX, 40.0);
        for (const Info& row : rows) values.push_back(p.wrapped(row.value, kSize, false, valueWidth));
    }
    // Rows past the end count as 0 lines, so columns of different length can be drawn side by
    // side.
    size_t lines(size_t row) const { return row < values.size() ? values[row].size() : 0; }
    void draw(Pdf& p, size_t row, double y) const {
        if (row >= values.size()) return;
        p.text(x, y, labels[row], kSize, true);
        for (const std::string& line : values[row]) {
            p.text(valueX, y, line, kSize, false, 0, valueWidth);
            y += kLine;
        }
    }
    static constexpr double kSize = 10, kLine = 13;
};

double totalLengthMM(const JobSheet& s) {
    // A negative total means none was given, and the films are summed instead; 0 is taken as a
    // real total. totalSeconds() works the same way.
    if (s.totalCutLengthMM >= 0) return s.totalCutLengthMM;
    double total = 0;
    for (const JobSheetFilm& f : s.films) total += f.cutLengthMM;
    return total;
}

double totalSeconds(const JobSheet& s) {
    if (s.totalSeconds >= 0) return s.totalSeconds;
    double total = 0;
    for (const JobSheetFilm& f : s.films) total += f.estimatedSeconds;
    return total;
}

}  // namespace

void releaseFontCaches() {
    // Cairo requires that none of its objects are alive at this point. It goes before fontconfig
    // because its font caches hold fontconfig data.
    cairo_debug_reset_static_data();
    // fontconfig comes with Cairo; look it up rather than linking it for this one call.
    using Fini = void (*)();
    // If the symbol is not found, the second step is simply skipped.
    if (auto fini = reinterpret_cast<Fini>(dlsym(RTLD_DEFAULT, "FcFini"))) fini();
}

std::string durationText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // The cap keeps the conversion within a 32-bit long, and adding 0.5 rounds to whole seconds:
    // 59.6 gives "1:00 min", and 3725 gives "1:02 h" with the seconds dropped.
    const long total = static_cast<long>(std::min(seconds, 1e9) + 0.5);
    char buf[48];
    if (total >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld h", total / 3600, (total / 60) % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld min", total / 60, total % 60);
    return buf;
}

bool writeJobSheet(const JobSheet& s, const std::filesystem::path& file, std::string* error) {
    PdfFile out(file);
    Pdf& p = out.pdf;
    // finish() fails here with the reason in `error`, so the cause is reported in one place.
    if (!out.ok()) return out.finish(error);
    cairo_pdf_surface_set_metadata(p.surface, CAIRO_PDF_METADATA_TITLE,
                                   cleanText(s.labels.jobSheet + " – " + s.projectName, 200).c_str());
    double y = 60;
    header(p, s, s.labels.jobSheet, y);

    const double col2 = kLeft + 260;
    const InfoColumn left(p, kLeft, col2 - 12,
                          {{s.labels.motif, mmText(s.motifWidthMM, s.motifHeightMM)},
                           {s.labels.material, s.materialProfile},
                           {s.labels.marks, s.marksText.empty() ? "–" : s.marksText}});
    const InfoColumn right(p, col2, kRight,
                           {{s.labels.sheet, mmText(s.sheetWidthMM, s.sheetHeightMM)},
                            {s.labels.ground, s.paintingGround},
                            {s.labels.total, fmt("%.2f m", totalLengthMM(s) / 1000) + " · " + durationText(totalSeconds(s))}});
    // Three rows, matching the three entries of each column. The taller side sets the step: two
    // lines beside one move y by 2 x 13 + 2 = 28.
    for (size_t row = 0; row < 3; ++row) {
        left.draw(p, row, y);
        right.draw(p, row, y);
        y += double(std::max<size_t>({left.lines(row), right.lines(row), 1})) * InfoColumn::kLine + 2;
    }
    for (const std::string& n : s.notes) {
        // Tested once per note, so a note starts no lower than 60 points above the bottom margin.
        if (y > kBottom - 60) {
            p.newPage();
            y = 50;
        }
        y = p.paragraph(kLeft, y, n, 9, false, 0.3, kRight - kLeft, 12);
    }
    y += 14;
    p.text(kLeft, y, s.labels.films, 13, true);
    y += 10;

    // Leaves 96 points for the pictures: the thumbnail takes 40 to 100 and the swatch 112 to 128,
    // so text starts at 136.
    const double textX = kLeft + 96;
    for (const JobSheetFilm& f : s.films) {
        // Title, note and file name wrap in the space left of the figures; the row grows with them.
        const std::string length = fmt("%.2f m", f.cutLengthMM / 1000), time = durationText(f.estimatedSeconds);
        // Uses the sizes and weights of the textRight() calls below, so the wrapped text cannot
        // run into the figures.
        const double figures = std::max(p.advance(length, 11, true), p.advance(time, 10, false));
        const double textW = kRight - figures - 12 - textX;
        // Without a note, the file name moves up into its place and the third text stays empty.
        const std::string& second = f.note.empty() ? f.fileName : f.note;
        const std::string third = f.note.empty() ? std::string() : f.fileName;
        const size_t titleLines = p.wrapped(filmTitle(f), 12, true, textW, kRowLines).size();
        const size_t secondLines = second.empty() ? 0 : p.wrapped(second, 9, false, textW, kRowLines).size();
        const size_t thirdLines = third.empty() ? 0 : p.wrapped(third, 9, false, textW, kRowLines).size();
        const double textBottom = 20 + double(titleLines - 1) * 15 + 16 + double(secondLines + thirdLines) * 12;
        const double rowH = std::max(70.0, textBottom + 4);
        // A row moves to the next page as a whole, so its picture and texts stay together.
        if (y + rowH > kBottom) {
            p.newPage();
            y = 50;
        }
        // Set after the possible page break, when the page number and y are final.
        p.bookmark(filmTitle(f), y);
        cairo_set_source_rgb(p.cr, 0.85, 0.85, 0.85);
        cairo_set_line_width(p.cr, 0.5);
        cairo_move_to(p.cr, kLeft, y);
        cairo_line_to(p.cr, kRight, y);
        cairo_stroke(p.cr);
        // Ends 65 points below the row's top, which is why a row is at least 70 high.
        drawThumbnail(p.cr, f.sheet, kLeft, y + 5, 60, 60);
        if (!f.outline) swatch(p.cr, f.color, kLeft + 72, y + 8, 16);
        // Together with the extra 1, a title of one line puts the next baseline at y + 36, as the
        // height calculation assumes.
        double line = p.paragraph(textX, y + 20, filmTitle(f), 12, true, 0, textW, 15, kRowLines) + 1;
        if (!second.empty()) line = p.paragraph(textX, line, second, 9, false, 0.3, textW, 12, kRowLines);
        if (!third.empty()) p.paragraph(textX, line, third, 9, false, 0.3, textW, 12, kRowLines);
        p.textRight(kRight, y + 20, length, 11, true);
        p.textRight(kRight, y + 36, time, 10);
        y += rowH;
    }
    return out.finish(error);
}

bool writeReport(const JobSheet& s, const std::filesystem::path& file, std::string* error) {
    PdfFile out(file);
    Pdf& p = out.pdf;
    if (!out.ok()) return out.finish(error);
    cairo_pdf_surface_set_metadata(p.surface, CAIRO_PDF_METADATA_TITLE,
                                   cleanText(s.labels.report + " – " + s.projectName, 200).c_str());
    double y = 60;
    header(p, s, s.labels.report, y);

    // Motif on the left, dimensions on the right; long values wrap in their column.
    const double box = 230;
    drawMotif(p.cr, s.films, kLeft, y, box, box);
    const double x2 = kLeft + box + 20;
    double y2 = y + 12;
    // Stacks a caption and its value and moves the shared `y2` down, so the order of the calls is
    // the order on the page.
    auto info = [&](const std::string& label, const std::string& value) {
        y2 = p.paragraph(x2, y2, label + ":", 10, true, 0, kRight - x2, 13);
        y2 = p.paragraph(x2, y2, value, 10, false, 0, kRight - x2, 13) + 6;
    };
    info(s.labels.motif, mmText(s.motifWidthMM, s.motifHeightMM));
    info(s.labels.sheet, mmText(s.sheetWidthMM, s.sheetHeightMM));
    info(s.labels.marks, s.marksText.empty() ? "–" : s.marksText);
    info(s.labels.material, s.materialProfile);
    info(s.labels.ground, s.paintingGround);
    // Continues below whichever reaches further down, the picture or the column of values.
    y = std::max(y + box, y2 - 12) + 28;

    p.text(kLeft, y, s.labels.films, 13, true);
    y += 18;

    // Columns of a film row: swatch and title, the note (colour mix), length and time at the right.
    const double titleX = kLeft + 18, noteX = kLeft + 250, timeRight = kRight;
    // The widest figure of all films and of the bold totals sets each column, so the figures line
    // up and the titles and notes get the rest.
    double timeW = 0, lengthW = 0;
    for (const JobSheetFilm& f : s.films) {
        timeW = std::max(timeW, p.advance(durationText(f.estimatedSeconds), 9, false));
        lengthW = std::max(lengthW, p.advance(fmt("%.2f m", f.cutLengthMM / 1000), 9, false));
    }
    timeW = std::max(timeW, p.advance(durationText(totalSeconds(s)), 9, true));
    lengthW = std::max(lengthW, p.advance(fmt("%.2f m", totalLengthMM(s) / 1000), 9, true));
    const double lengthRight = timeRight - timeW - 12;
    const double titleW = noteX - 10 - titleX;
    // What remains between the fixed start of the notes and the widest length, with a gap of 10.
    const double noteW = lengthRight - lengthW - 10 - noteX;
    constexpr double rowLine = 12;
    auto rowHeight = [&](const JobSheetFilm& f) {
        const size_t title = p.wrapped(filmTitle(f), 10, true, titleW, kRowLines).size();
        const size_t note = f.note.empty() ? 0 : p.wrapped(f.note, 9, false, noteW, kRowLines).size();
        // Title and note stand side by side, so the longer one counts. One line takes 17 points,
        // three take 41; a title has at least one line, which keeps the subtraction from wrapping.
        return double(std::max(title, note) - 1) * rowLine + 17;
    };

    // The costs and notes below the films are measured first: films that do not fit above them are
    // summarised in one line, so every cost line and note is printed whole.
    const double totalRowH = 24;
    auto blockHeight = [&](const std::vector<std::string>& lines) {
        if (lines.empty()) return 0.0;
        // Mirrors block() below: 15 for the heading, 13 per line and 8 after the block, so two
        // short cost lines need 49. A change in one place needs the same change in the other.
        double h = 15 + 8;
        for (const std::string& l : lines) h += double(p.wrapped(l, 9, false, kRight - kLeft).size()) * 13;
        return h;
    };
    // The sum includes the 13 + 8 points that block() moves on after its last baseline. They may
    // fall below the margin, which is why 21 is added back for the limit.
    const double below = totalRowH + blockHeight(s.costLines) + blockHeight(s.notes);
    // Lowest baseline of the total row that leaves the last note's baseline on the page.
    const double filmsBottom = kBottom - below + 21;
    for (size_t i = 0; i < s.films.size(); ++i) {
        const JobSheetFilm& f = s.films[i];
        const double h = rowHeight(f);
        // Films before the last also reserve 17 points for the summary line, so when the next film
        // does not fit, the summary still does.
        const bool last = i + 1 == s.films.size();
        // Room for this row, and for the summary line of the rest unless this is the last film.
        if (y + h + (last ? 0 : 17) > filmsBottom && i > 0) {
            // Counts this film and all after it: stopping at index 9 of 12 prints "… +3". The
            // first film is always drawn, and the totals below still include the films left out
            // here.
            p.text(kLeft, y + 4, "… +" + std::to_string(s.films.size() - i), 10);
            y += 17;
            break;
        }
        p.bookmark(filmTitle(f), y);
        // Raised by 9 because y is the text's baseline, so the square stands beside the title's
        // letters.
        if (!f.outline) swatch(p.cr, f.color, kLeft, y - 9, 11);
        p.paragraph(titleX, y, filmTitle(f), 10, true, 0, titleW, rowLine, kRowLines);
        if (!f.note.empty()) p.paragraph(noteX, y, f.note, 9, false, 0.3, noteW, rowLine, kRowLines);
        p.textRight(lengthRight, y, fmt("%.2f m", f.cutLengthMM / 1000), 9);
        p.textRight(timeRight, y, durationText(f.estimatedSeconds), 9);
        y += h;
    }
    // The caption may run across the note column, which is empty in this row, up to the total
    // length.
    p.text(titleX, y, s.labels.total, 10, true, 0, lengthRight - lengthW - 10 - titleX);
    p.textRight(lengthRight, y, fmt("%.2f m", totalLengthMM(s) / 1000), 9, true);
    p.textRight(timeRight, y, durationText(totalSeconds(s)), 9, true);
    y += totalRowH;
    auto block = [&](const std::string& title, const std::vector<std::string>& lines) {
        // Skips the heading when there would be no room for a line below it.
        if (lines.empty() || y > kBottom - 14) return;
        p.text(kLeft, y, title, 12, true);
        y += 15;
        for (const std::string& l : lines) {
            // A line that no longer fits is left out whole rather than cut.
            const double h = double(p.wrapped(l, 9, false, kRight - kLeft).size()) * 13;
            // `y` is the line's first baseline, so y + h - 13 is its last, and that one must stay
            // above the margin.
            if (y + h - 13 > kBottom) break;
            y = p.paragraph(kLeft, y, l, 9, false, 0, kRight - kLeft, 13);
        }
        y += 8;
    };
    // Costs come before notes; each block starts where the previous one left y.
    block(s.labels.costs, s.costLines);
    block(s.labels.notes, s.notes);
    return out.finish(error);
}

}  // namespace JobSheetPdf
}  // namespace stencil
