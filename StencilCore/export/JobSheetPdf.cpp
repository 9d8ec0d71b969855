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

// Cairo refuses invalid UTF-8 and then stops drawing altogether: replace bad bytes, cut long texts.
std::string cleanText(const std::string& s, size_t maxChars = 90) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < s.size() && chars < maxChars;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok && len == 1 && c < 0x20) ok = false;
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            out += '?';
            i += 1;
        }
        ++chars;
    }
    if (chars >= maxChars && out.size() < s.size()) out += "…";
    return out;
}

std::string fmt(const char* pattern, double v) {
    char buf[64];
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

struct Pdf {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int page = 1;

    // Draws `s` from (x, y), cut with "…" to `maxWidth` points (0: up to the right page margin).
    void text(double x, double y, const std::string& s, double size, bool bold = false, double gray = 0,
              double maxWidth = 0) {
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
        cairo_set_source_rgb(cr, gray, gray, gray);
        cairo_move_to(cr, x, y);
        const std::string t = fitted(cleanText(s), maxWidth > 0 ? maxWidth : kRight - x);
        cairo_show_text(cr, t.c_str());
    }
    std::string fitted(std::string t, double maxWidth) {
        cairo_text_extents_t ext;
        cairo_text_extents(cr, t.c_str(), &ext);
        if (ext.x_advance <= maxWidth) return t;
        // Drop whole characters from the end until the text and the ellipsis fit.
        while (!t.empty()) {
            while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
            if (!t.empty()) t.pop_back();  // the lead byte, or an ASCII character
            const std::string candidate = t + "…";
            cairo_text_extents(cr, candidate.c_str(), &ext);
            if (ext.x_advance <= maxWidth) return candidate;
        }
        return t;
    }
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
    if (!(sheet.widthMM > 0) || !(sheet.heightMM > 0)) return false;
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
        cairo_new_sub_path(cr);
        cairo_arc(cr, c.center.x, c.center.y, c.diameterMM / 2, 0, 2 * M_PI);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_set_line_width(cr, 0.5);
    cairo_rectangle(cr, x, y, w, h);
    cairo_stroke(cr);
}

// All films stacked in spraying order on a white ground: what the painting will look like.
void drawMotif(cairo_t* cr, const std::vector<JobSheetFilm>& films, double x, double y, double w, double h) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    for (const JobSheetFilm& f : films) {
        if (!beginSheetSpace(cr, f.sheet, x, y, w, h)) continue;
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setColor(cr, f.color);
        addContours(cr, f.sheet.cut);
        cairo_fill(cr);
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
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

std::string filmTitle(const JobSheetFilm& f) {
    std::string t = std::to_string(f.number);
    if (!f.suffix.empty()) t += (f.suffix[0] == '-' ? "" : " ") + f.suffix;
    t += " · " + f.colorName + " (" + f.color.hex() + ")";
    return t;
}

// Opens a PDF on a fresh temporary file beside `file`; `finish` renames it into place on success.
class PdfFile {
public:
    explicit PdfFile(const std::filesystem::path& file) : file_(file), out_(file) {
        pdf.surface = cairo_pdf_surface_create_for_stream(&PdfFile::sink, &out_, kPageW, kPageH);
        pdf.cr = cairo_create(pdf.surface);
    }
    ~PdfFile() {
        if (pdf.cr) cairo_destroy(pdf.cr);
        if (pdf.surface) cairo_surface_destroy(pdf.surface);
    }
    bool ok() const {
        return out_.ok() && cairo_surface_status(pdf.surface) == CAIRO_STATUS_SUCCESS &&
               cairo_status(pdf.cr) == CAIRO_STATUS_SUCCESS;
    }
    bool finish(std::string* error) {
        if (!out_.ok()) return writeFailed(error);
        if (!ok()) return fail(error, cairo_status_to_string(cairo_status(pdf.cr) != CAIRO_STATUS_SUCCESS
                                                                  ? cairo_status(pdf.cr)
                                                                  : cairo_surface_status(pdf.surface)));
        cairo_destroy(pdf.cr);
        pdf.cr = nullptr;
        cairo_surface_finish(pdf.surface);
        const cairo_status_t st = cairo_surface_status(pdf.surface);
        cairo_surface_destroy(pdf.surface);
        pdf.surface = nullptr;
        if (!out_.ok()) return writeFailed(error);
        if (st != CAIRO_STATUS_SUCCESS) return fail(error, cairo_status_to_string(st));
        if (!out_.commit()) return writeFailed(error);
        return true;
    }
    Pdf pdf;

private:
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
    p.text(kLeft, y, title + " – " + s.projectName, 18, true);
    y += 20;
    p.text(kLeft, y, s.labels.date + ": " + (s.dateText.empty() ? todayText() : s.dateText), 10, false, 0.3);
    y += 22;
}

void infoLine(Pdf& p, double x, double y, const std::string& label, const std::string& value) {
    p.text(x, y, label + ":", 10, true);
    p.text(x + 95, y, value, 10, false, 0, 160);
}

}  // namespace

void releaseFontCaches() {
    cairo_debug_reset_static_data();
    // fontconfig comes with Cairo; look it up rather than linking it for this one call.
    using Fini = void (*)();
    if (auto fini = reinterpret_cast<Fini>(dlsym(RTLD_DEFAULT, "FcFini"))) fini();
}

std::string durationText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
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
    if (!out.ok()) return out.finish(error);
    cairo_pdf_surface_set_metadata(p.surface, CAIRO_PDF_METADATA_TITLE,
                                   cleanText(s.labels.jobSheet + " – " + s.projectName, 200).c_str());
    double y = 60;
    header(p, s, s.labels.jobSheet, y);

    double totalLength = 0, totalTime = 0;
    for (const JobSheetFilm& f : s.films) {
        totalLength += f.cutLengthMM;
        totalTime += f.estimatedSeconds;
    }
    const double col2 = kLeft + 260;
    infoLine(p, kLeft, y, s.labels.motif, mmText(s.motifWidthMM, s.motifHeightMM));
    infoLine(p, col2, y, s.labels.sheet, mmText(s.sheetWidthMM, s.sheetHeightMM));
    y += 15;
    infoLine(p, kLeft, y, s.labels.material, s.materialProfile);
    infoLine(p, col2, y, s.labels.ground, s.paintingGround);
    y += 15;
    infoLine(p, kLeft, y, s.labels.marks, s.marksText.empty() ? "–" : s.marksText);
    infoLine(p, col2, y, s.labels.total,
             fmt("%.2f m", totalLength / 1000) + " · " + durationText(totalTime));
    y += 15;
    for (const std::string& n : s.notes) {
        p.text(kLeft, y, n, 9, false, 0.3);
        y += 12;
    }
    y += 14;
    p.text(kLeft, y, s.labels.films, 13, true);
    y += 10;

    constexpr double kRowH = 70;
    for (const JobSheetFilm& f : s.films) {
        if (y + kRowH > kBottom) {
            p.newPage();
            y = 50;
        }
        p.bookmark(filmTitle(f), y);
        cairo_set_source_rgb(p.cr, 0.85, 0.85, 0.85);
        cairo_set_line_width(p.cr, 0.5);
        cairo_move_to(p.cr, kLeft, y);
        cairo_line_to(p.cr, kRight, y);
        cairo_stroke(p.cr);
        drawThumbnail(p.cr, f.sheet, kLeft, y + 5, 60, 60);
        swatch(p.cr, f.color, kLeft + 72, y + 8, 16);
        p.text(kLeft + 96, y + 20, filmTitle(f), 12, true, 0, kRight - 80 - (kLeft + 96));
        p.text(kLeft + 96, y + 36, f.note.empty() ? f.fileName : f.note, 9, false, 0.3, kRight - 80 - (kLeft + 96));
        if (!f.note.empty() && !f.fileName.empty()) p.text(kLeft + 96, y + 50, f.fileName, 9, false, 0.3);
        p.textRight(kRight, y + 20, fmt("%.2f m", f.cutLengthMM / 1000), 11, true);
        p.textRight(kRight, y + 36, durationText(f.estimatedSeconds), 10);
        y += kRowH;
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

    // Motif on the left, dimensions on the right.
    const double box = 230;
    drawMotif(p.cr, s.films, kLeft, y, box, box);
    const double x2 = kLeft + box + 20;
    double y2 = y + 12;
    auto info = [&](const std::string& label, const std::string& value) {
        p.text(x2, y2, label + ":", 10, true);
        p.text(x2, y2 + 13, value, 10);
        y2 += 32;
    };
    info(s.labels.motif, mmText(s.motifWidthMM, s.motifHeightMM));
    info(s.labels.sheet, mmText(s.sheetWidthMM, s.sheetHeightMM));
    info(s.labels.marks, s.marksText.empty() ? "–" : s.marksText);
    info(s.labels.material, s.materialProfile);
    info(s.labels.ground, s.paintingGround);
    y += box + 28;

    p.text(kLeft, y, s.labels.films, 13, true);
    y += 18;
    double totalLength = 0, totalTime = 0;
    for (const JobSheetFilm& f : s.films) {
        totalLength += f.cutLengthMM;
        totalTime += f.estimatedSeconds;
    }
    const size_t reserve = 5 + s.costLines.size() + s.notes.size();
    const double rowH = 17;
    const size_t fit = static_cast<size_t>(std::max(0.0, (kBottom - y - reserve * 14.0) / rowH));
    size_t shown = 0;
    for (const JobSheetFilm& f : s.films) {
        if (shown + 1 >= fit && shown + 1 < s.films.size()) {
            p.text(kLeft, y + 4, "… +" + std::to_string(s.films.size() - shown), 10);
            y += rowH;
            break;
        }
        p.bookmark(filmTitle(f), y);
        swatch(p.cr, f.color, kLeft, y - 9, 11);
        p.text(kLeft + 18, y, filmTitle(f), 10, true, 0, 225);
        if (!f.note.empty()) p.text(kLeft + 250, y, f.note, 9, false, 0.3, kRight - 110 - (kLeft + 250));
        p.textRight(kRight - 60, y, fmt("%.2f m", f.cutLengthMM / 1000), 9);
        p.textRight(kRight, y, durationText(f.estimatedSeconds), 9);
        y += rowH;
        ++shown;
    }
    p.text(kLeft + 18, y, s.labels.total, 10, true);
    p.textRight(kRight - 60, y, fmt("%.2f m", totalLength / 1000), 9, true);
    p.textRight(kRight, y, durationText(totalTime), 9, true);
    y += 24;
    auto block = [&](const std::string& title, const std::vector<std::string>& lines) {
        if (lines.empty() || y > kBottom - 14) return;
        p.text(kLeft, y, title, 12, true);
        y += 15;
        for (const std::string& l : lines) {
            if (y > kBottom) break;
            p.text(kLeft, y, l, 9);
            y += 13;
        }
        y += 8;
    };
    block(s.labels.costs, s.costLines);
    block(s.labels.notes, s.notes);
    return out.finish(error);
}

}  // namespace JobSheetPdf
}  // namespace stencil
