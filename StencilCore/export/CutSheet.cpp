#include "StencilCore/export/CutSheet.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "StencilCore/export/CutFontMetrics.h"
#include "StencilCore/geometry/WeedingLines.h"
#include "StencilCore/model/FormatLayout.h"

namespace stencil {

namespace {

// Sheets beyond this size (mm) are not laid out: no cutter handles them and rasters would explode.
constexpr double kMaxSheetMM = 100000;

double sane(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Per millimetre of text height: the width and the heights above and below the baseline that the label
// takes in whichever writer draws it larger.
struct EngraveLabelMetrics {
    double width = 0, ascent = 0, descent = 0;
};

EngraveLabelMetrics engraveLabelMetrics(const std::string& text) {
    return {std::max(SvgWriter::textWidthMM(text, 1), DxfWriter::textWidthMM(DxfWriter::asciiText(text), 1)),
            std::max(SvgWriter::kTextMetrics.ascent, DxfWriter::kTextMetrics.ascent),
            std::max(SvgWriter::kTextMetrics.descent, DxfWriter::kTextMetrics.descent)};
}

// The label in the bottom margin of `sheet`, clear of its marks, the motif's area above the margin and the
// sheet's edge: the free strips are the one between the bottom marks (the margin's height) and those below
// and above them (the sheet's width). Each strip gives the largest text height that fits it, at most
// `preferredMM`; the largest wins, the strip between the marks on a tie. None when even that is below the
// smallest height.
std::optional<SheetText> placeEngraveLabel(const CutSheet& sheet, double margin, const std::string& text,
                                    double preferredMM) {
    const double clear = CutSheet::kEngraveClearanceMM;
    const double w = sheet.widthMM, h = sheet.heightMM;
    const double bandTop = h - margin + clear, bandBottom = h - clear;
    std::vector<Rect> boxes;
    for (const CutContour& m : sheet.marks) boxes.push_back(m.bounds());
    for (const SheetCircle& c : sheet.holes)
        boxes.push_back(Rect{c.center.x - c.diameterMM / 2, c.center.y - c.diameterMM / 2, c.diameterMM, c.diameterMM});
    double leftEnd = 0, rightStart = w, marksTop = h, marksBottom = h - margin;
    bool marksInBand = false;
    for (const Rect& b : boxes) {
        if (b.maxY() <= h - margin || b.y >= h) continue;  // a top mark
        marksInBand = true;
        if (b.x + b.width / 2 < w / 2)
            leftEnd = std::max(leftEnd, b.maxX());
        else
            rightStart = std::min(rightStart, b.x);
        marksTop = std::min(marksTop, b.y);
        marksBottom = std::max(marksBottom, b.maxY());
    }
    std::vector<Rect> strips;
    if (marksInBand) {
        strips.push_back(Rect{leftEnd + clear, bandTop, rightStart - leftEnd - 2 * clear, bandBottom - bandTop});
        strips.push_back(Rect{clear, marksBottom + clear, w - 2 * clear, bandBottom - marksBottom - clear});
        strips.push_back(Rect{clear, bandTop, w - 2 * clear, marksTop - clear - bandTop});
    } else {
        strips.push_back(Rect{clear, bandTop, w - 2 * clear, bandBottom - bandTop});
    }
    const EngraveLabelMetrics per = engraveLabelMetrics(text);
    const double boxPerMM = per.ascent + per.descent;
    double best = 0;
    const Rect* chosen = nullptr;
    for (const Rect& strip : strips) {
        if (!(strip.width > 0) || !(strip.height > 0)) continue;
        double fits = std::min(preferredMM, strip.height / boxPerMM);
        if (per.width > 0) fits = std::min(fits, strip.width / per.width);
        if (fits > best) {
            best = fits;
            chosen = &strip;
        }
    }
    if (!chosen || best < CutSheet::kMinEngraveHeightMM) return std::nullopt;
    // Vertically centred in its strip, read from the strip's left end.
    const double baseline = chosen->y + (chosen->height - best * boxPerMM) / 2 + best * per.ascent;
    return SheetText{Point{chosen->x, baseline}, best, text};
}

}  // namespace

Rect SheetText::extent() const {
    const EngraveLabelMetrics per = engraveLabelMetrics(text);
    const double size = std::isfinite(heightMM) && heightMM > 0 ? heightMM : 0;
    return Rect{baseline.x, baseline.y - per.ascent * size, per.width * size, (per.ascent + per.descent) * size};
}

void CutSheet::setCut(std::vector<CutContour> contours) {
    const CutGeometry::Nesting nest = CutGeometry::orientByNesting(contours);
    cut = std::move(contours);
    cutParent.assign(cut.size(), -1);
    for (size_t i = 0; i < cut.size(); ++i) {
        // Only holes (odd depth) are grouped with their enclosing contour; islands inside holes
        // stand on their own.
        if (nest.depth[i] % 2 == 1) cutParent[i] = nest.parent[i];
    }
}

double CutSheet::cutLengthMM() const {
    double total = 0;
    for (const CutContour& c : cut) total += c.length();
    return total;
}

CutSheet CutSheet::frameOnly(double widthMM, double heightMM, const Rect& motifRect, const Options& o) {
    CutSheet sheet;
    sheet.widthMM = std::clamp(sane(widthMM, 0), 0.0, kMaxSheetMM);
    sheet.heightMM = std::clamp(sane(heightMM, 0), 0.0, kMaxSheetMM);
    if (sheet.widthMM <= 0 || sheet.heightMM <= 0) return sheet;
    sheet.frame.push_back(CutGeometry::rectangle(Rect{0, 0, sheet.widthMM, sheet.heightMM}));
    const double margin = std::clamp(sane(o.marginMM, 0), 0.0, kMaxSheetMM);

    if (o.passmarksEnabled && margin > 0) {
        const double size = std::clamp(sane(o.passmarkSizeMM, 0), 0.0, margin);
        const double hole = std::clamp(sane(o.holeDiameterMM, 0), 0.0, margin);
        const FormatLayout layout = FormatLayout::compute(motifRect.width, motifRect.height, motifRect.width,
                                                          motifRect.height, margin, size / 2, true);
        for (const Point& c : layout.passmarkCenters) {
            const Point center{c.x + motifRect.x, c.y + motifRect.y};
            if (o.passTypeHole) {
                if (hole > 0) sheet.holes.push_back(SheetCircle{center, hole});
            } else if (size > 0) {
                const double bar = std::clamp(size / 8, 0.3, 2.0);
                const std::vector<Point> outline = StencilExporter::createCrosshairPolygon(center, size, bar);
                sheet.marks.push_back(CutGeometry::polygon(outline));
            }
        }
    }

    if (!o.engraveLabel.empty()) {
        if (const std::optional<SheetText> label =
                placeEngraveLabel(sheet, margin, o.engraveLabel, std::clamp(margin * 0.3, 2.0, 6.0)))
            sheet.engrave.push_back(*label);
        else
            sheet.engraveLeftOut = true;
    }
    return sheet;
}

std::vector<CutContour> CutSheet::motifContours(const PathList& paths, const Options& o) {
    const double motifW = std::clamp(sane(o.motifWidthMM, 0), 0.0, kMaxSheetMM);
    const double motifH = std::clamp(sane(o.motifHeightMM, 0), 0.0, kMaxSheetMM);
    const double imgW = sane(o.imageWidthPx, 0), imgH = sane(o.imageHeightPx, 0);
    if (imgW <= 0 || imgH <= 0 || motifW <= 0 || motifH <= 0) return {};
    return CutGeometry::contoursFromPaths(paths, SheetMapping{motifW / imgW, motifH / imgH, 0, 0});
}

CutSheet CutSheet::build(const PathList& paths, const Options& o) {
    const double margin = std::clamp(sane(o.marginMM, 0), 0.0, kMaxSheetMM);
    const double motifW = std::clamp(sane(o.motifWidthMM, 0), 0.0, kMaxSheetMM);
    const double motifH = std::clamp(sane(o.motifHeightMM, 0), 0.0, kMaxSheetMM);
    CutSheet sheet = frameOnly(motifW + 2 * margin, motifH + 2 * margin, Rect{margin, margin, motifW, motifH}, o);
    if (sheet.widthMM <= 0 || sheet.heightMM <= 0) return sheet;
    const double imgW = sane(o.imageWidthPx, 0), imgH = sane(o.imageHeightPx, 0);
    if (imgW <= 0 || imgH <= 0 || motifW <= 0 || motifH <= 0) return sheet;

    const SheetMapping mapping{motifW / imgW, motifH / imgH, margin, margin};
    sheet.setCut(CutGeometry::contoursFromPaths(paths, mapping));

    if (o.weedingLines && sane(o.weedingGridMM, 0) > 0) {
        const auto segments = StencilExporter::weedingSegments(
            paths, mapping.scaleX, mapping.scaleY, mapping.offsetX, mapping.offsetY, sheet.widthMM,
            sheet.heightMM, margin, o.weedingGridMM, sane(o.weedingGapMM, 3), 3.0);
        for (const auto& s : segments) sheet.weed.push_back(SheetLine{Point{s.x1, s.y1}, Point{s.x2, s.y2}});
    }
    return sheet;
}

}  // namespace stencil
