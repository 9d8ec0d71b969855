#include "StencilCore/export/CutSheet.h"

#include <algorithm>
#include <cmath>

#include "StencilCore/geometry/WeedingLines.h"
#include "StencilCore/model/FormatLayout.h"

namespace stencil {

namespace {

// Sheets beyond this size (mm) are not laid out: no cutter handles them and rasters would explode.
constexpr double kMaxSheetMM = 100000;

double sane(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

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

    if (!o.engraveLabel.empty() && margin >= 4) {
        const double textH = std::clamp(margin * 0.3, 2.0, 6.0);
        // In the bottom margin, clear of the corner marks.
        const double x = margin + std::max(0.0, sane(o.passmarkSizeMM, 0) / 2);
        const double baseline = sheet.heightMM - (margin - textH) / 2;
        sheet.engrave.push_back(SheetText{Point{x, baseline}, textH, o.engraveLabel});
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
