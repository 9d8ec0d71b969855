/*
 * Draws cut sheets as pixels and writes them as PNG, either one film on its own or all films
 * stacked for a preview. A single film goes through cairo directly, split into bands of rows that
 * are drawn in parallel into one shared buffer; the composite uses the Bitmap class instead. Both
 * take their scale from effectiveDPI(), and the same value is written into the PNG, so a
 * resolution that had to be lowered still prints at true size. Rendering reports failure as a null
 * image, which writeImage() turns into an error text.
 */
#include "StencilCore/export/FilmPngWriter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/graphics/Bitmap.h"
#include "StencilCore/graphics/ParallelWork.h"
#include "StencilCore/graphics/PngEncoder.h"

namespace stencil {
namespace FilmPngWriter {

namespace {

Path contourPath(const std::vector<CutContour>& contours) {
    PathBuilder b;
    for (const CutContour& c : contours) {
        b.moveTo(c.start);
        for (const CutSegment& s : c.segments) {
            if (s.cubic)
                b.curveTo(s.c1, s.c2, s.end);
            else
                b.lineTo(s.end);
        }
        if (c.closed) b.closeSubpath();
    }
    return b.build();
}

Color toColor(const StencilColor& c) { return Color{c.r / 255.0, c.g / 255.0, c.b / 255.0, 1}; }

// Rows per band of a film drawn in parallel: small enough to spread over every core, large enough that
// adding all contours to each band costs little.
constexpr int kBandRows = 128;

void setSource(cairo_t* cr, const StencilColor& c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// Adds to cairo's current path without clearing it; the caller's fill draws the path and empties
// it again.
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

// Draws rows [top, top + rows) of the film into `pixels` (cairo's 32-bit ARGB words, opaque, `stride` bytes
// per row), in sheet millimetres with y down.
void drawBand(const CutSheet& sheet, double ppmm, int width, int top, int rows, uint8_t* pixels, int stride) {
    // The surface draws straight into the caller's memory without a copy, so each band fills its
    // own part of the finished image.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, rows, stride);
    cairo_t* cr = cairo_create(surface);
    setSource(cr, filmColor(sheet.color));
    // Covers the whole band first, which also makes every pixel opaque whatever the buffer held
    // before.
    cairo_paint(cr);
    // The shift comes before the scaling, so it counts in pixels: for the band with top = 256,
    // pixel row 256 of the film lands in row 0.
    cairo_translate(cr, 0, -top);
    cairo_scale(cr, ppmm, ppmm);
    // With even-odd filling, a hole inside an opening keeps the film colour, independent of the
    // direction the contours run in.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setSource(cr, sheet.color);
    addContours(cr, sheet.cut);
    cairo_fill(cr);
    // Filled apart from the motif: in one even-odd path, a mark overlapping a cut would turn the
    // shared area back into film.
    addContours(cr, sheet.marks);
    cairo_fill(cr);
    for (const SheetCircle& c : sheet.holes) {
        // Without a new subpath, cairo would join each circle to the end of the one before it with
        // a line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, c.center.x, c.center.y, c.diameterMM / 2, 0, 2 * std::numbers::pi);
    }
    cairo_fill(cr);
    if (!sheet.weed.empty()) {
        for (const SheetLine& l : sheet.weed) {
            cairo_move_to(cr, l.a.x, l.a.y);
            cairo_line_to(cr, l.b.x, l.b.y);
        }
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        // The width is in millimetres because the scale is still active; at 300 dpi, 0.2 mm is
        // about 2.4 pixels.
        cairo_set_line_width(cr, 0.2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Makes cairo finish any pending drawing into the caller's buffer before the surface goes
    // away.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

// Encodes and writes a rendered film; a missing image is a sheet without area or too little memory.
bool writeImage(const ImageRef& image, double dpi, const std::filesystem::path& file, std::string* error) {
    const auto failed = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!image) return failed("the film has no area or there is not enough memory to draw it");
    const std::vector<uint8_t> bytes = encodeWithResolution(*image, dpi);
    if (bytes.empty()) return failed("the film could not be encoded as PNG");
    return AtomicFileWriter::write(file, std::span<const uint8_t>(bytes), error);
}

}  // namespace

StencilColor filmColor(const StencilColor& paint) {
    // Weighted brightness from 0 to 255. Pure yellow reaches about 226 and gets the dark film,
    // pure red about 76 and gets the light one.
    const double luma = 0.299 * paint.r + 0.587 * paint.g + 0.114 * paint.b;
    return luma > 150 ? StencilColor(70, 70, 70) : StencilColor(225, 225, 225);
}

double effectiveDPI(const CutSheet& sheet, double dpi) {
    // The negated comparisons also catch NaN, which fails every ordering test.
    if (!(dpi > 0) || !std::isfinite(dpi) || !(sheet.widthMM > 0) || !(sheet.heightMM > 0)) return 0;
    const double pixels = (sheet.widthMM * dpi / 25.4) * (sheet.heightMM * dpi / 25.4);
    // Pixels grow with the square of the resolution, hence the root. A sheet of 1000 x 1000 mm at
    // 300 dpi would have about 139.5 million pixels; it drops to 203.2 dpi, which is 8000 x 8000.
    if (pixels > kMaxPixels) dpi *= std::sqrt(kMaxPixels / pixels);
    return dpi;
}

ImageRef render(const CutSheet& sheet, double dpi) {
    const double used = effectiveDPI(sheet, dpi);
    if (used <= 0) return nullptr;
    const double ppmm = used / 25.4;
    // Even a very narrow sheet keeps one pixel; 210 mm at 300 dpi gives 2480.
    const int w = std::max(1, static_cast<int>(std::lround(sheet.widthMM * ppmm)));
    const int h = std::max(1, static_cast<int>(std::lround(sheet.heightMM * ppmm)));
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    // Cairo returns -1 for a width it cannot handle, and the bands below rely on rows without
    // padding.
    if (stride != w * 4) return nullptr;
    std::vector<uint8_t> pixels;
    try {
        // At the pixel limit this takes about 256 MB, so a failed allocation is reported as a
        // missing image.
        pixels.resize(size_t(stride) * size_t(h));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Bands are independent: each one draws every shape clipped to its rows.
    const size_t bands = size_t((h + kBandRows - 1) / kBandRows);
    // Bands cover separate rows and use their own cairo surfaces, so they need no locking. A film
    // of 3508 rows makes 28 bands, the last with 52 rows.
    ParallelWork::forEach(bands, [&](size_t b) {
        const int top = int(b) * kBandRows;
        const int rows = std::min(kBandRows, h - top);
        drawBand(sheet, ppmm, w, top, rows, pixels.data() + size_t(top) * size_t(stride), stride);
    });
    // Cairo's ARGB words lie in memory as blue, green, red, alpha on little-endian machines, which
    // is the layout named here.
    return Image::make(w, h, PixelLayout::BGRAPremultipliedFirst, std::move(pixels), stride);
}

ImageRef renderComposite(const std::vector<CutSheet>& sheets, double dpi) {
    if (sheets.empty()) return nullptr;
    const CutSheet& first = sheets.front();
    const double used = effectiveDPI(first, dpi);
    if (used <= 0) return nullptr;
    const double ppmm = used / 25.4;
    const int w = std::max(1, static_cast<int>(std::lround(first.widthMM * ppmm)));
    const int h = std::max(1, static_cast<int>(std::lround(first.heightMM * ppmm)));
    auto bitmap = Bitmap::create(w, h, PixelLayout::RGBNoneSkipLast);
    if (!bitmap) return nullptr;
    bitmap->setFillColor(1, 1, 1);
    bitmap->fillRect(Rect{0, 0, static_cast<double>(w), static_cast<double>(h)});
    // Moves the origin by the image height and turns y over, so sheet y = 0 maps to h in the
    // bitmap's coordinates and larger y to smaller values.
    bitmap->translate(0, h);
    bitmap->scale(ppmm, -ppmm);
    for (const CutSheet& sheet : sheets) {
        if (sheet.cut.empty()) continue;
        bitmap->setFillColor(toColor(sheet.color));
        bitmap->fillPath(contourPath(sheet.cut));
    }
    // Outlines are drawn after all fills, so no paint colour covers them; the width of 0.3 is in
    // millimetres.
    bitmap->setStrokeColor(0.3, 0.3, 0.3);
    bitmap->setLineWidth(0.3);
    if (!first.frame.empty()) bitmap->strokePath(contourPath(first.frame));
    if (!first.marks.empty()) bitmap->strokePath(contourPath(first.marks));
    for (const SheetCircle& c : first.holes) {
        PathBuilder b;
        const double r = c.diameterMM / 2;
        b.addEllipse(Rect{c.center.x - r, c.center.y - r, 2 * r, 2 * r});
        bitmap->strokePath(b.build());
    }
    return bitmap->makeImage();
}

bool writeComposite(const std::vector<CutSheet>& sheets, const std::filesystem::path& file, double dpi,
                    std::string* error) {
    const ImageRef image = renderComposite(sheets, dpi);
    // The argument is evaluated even when rendering returned null, so front() must be avoided for
    // an empty list.
    return writeImage(image, sheets.empty() ? 0 : effectiveDPI(sheets.front(), dpi), file, error);
}

std::vector<uint8_t> encodeWithResolution(const Image& image, double dpi) {
    auto png = PngEncoder::encode(image, PngEncoder::Options{PngEncoder::Effort::Fast, dpi});
    // A failed encoding becomes an empty vector, which writeImage() treats as an error.
    return png ? std::move(*png) : std::vector<uint8_t>{};
}

bool write(const CutSheet& sheet, const std::filesystem::path& file, double dpi, std::string* error) {
    return writeImage(render(sheet, dpi), effectiveDPI(sheet, dpi), file, error);
}

}  // namespace FilmPngWriter
}  // namespace stencil
