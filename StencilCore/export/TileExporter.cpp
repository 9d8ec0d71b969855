/*
 * Cuts a motif into a grid of tiles and writes each as SVG and, on request, DXF. exportTiles
 * checks its parameters, then asks tileSheet for one sheet per film, row and column. tileSheet
 * maps the film's contours to the tile's own millimetres, keeps those lying inside as they are and
 * clips the closed ones that cross the edge with Clipper. Files collect in a staging folder whose
 * commit has to come last, so a throw before it means that no finished folder appears. Tiles
 * without cuts are skipped.
 */
#include "StencilCore/export/TileExporter.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

#include "StencilCore/export/DxfWriter.h"
#include "StencilCore/export/StagingFolder.h"
#include "StencilCore/export/SvgWriter.h"
#include "StencilCore/geometry/KerfHooks.h"

namespace stencil {
namespace StencilExporter {

namespace {

// Clipper works on integers, so millimetres are multiplied by this and rounded on the way in, then
// divided on the way out: 12.34567 mm becomes 123457 and returns as 12.3457 mm.
constexpr double kClipperScale = 10000;  // 0.1 µm integer grid
constexpr int kMaxTiles = 10000;

ClipperLib::Path toClipper(const std::vector<Point>& pts) {
    ClipperLib::Path out;
    out.reserve(pts.size());
    for (const Point& p : pts)
        out.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * kClipperScale)),
                         static_cast<ClipperLib::cInt>(std::llround(p.y * kClipperScale)));
    return out;
}

// The tile count is multiplied in 64 bits, so that two large int counts cannot overflow and slip
// under the limit. Steps may be 0, but tile sizes must be positive.
bool validPlan(const TilePlan& plan) {
    return plan.nx >= 1 && plan.ny >= 1 && static_cast<long long>(plan.nx) * plan.ny <= kMaxTiles &&
           std::isfinite(plan.tileW) && std::isfinite(plan.tileH) && plan.tileW > 0 && plan.tileH > 0 &&
           std::isfinite(plan.stepX) && std::isfinite(plan.stepY) && plan.stepX >= 0 && plan.stepY >= 0;
}

}  // namespace

CutSheet tileSheet(const ExportFilm& film, const std::string& baseName, const SheetSettings& s, const TilePlan& plan,
                   int col, int row) {
    // std::clamp would let NaN through, so a non-finite margin becomes 0 before it reaches the
    // sheet size.
    const double margin = std::isfinite(s.marginMM) ? std::clamp(s.marginMM, 0.0, 10000.0) : 0;
    CutSheet::Options o;
    o.marginMM = margin;
    o.passmarksEnabled = s.passmarksEnabled;
    o.passmarkSizeMM = s.passmarkSizeMM;
    o.passTypeHole = s.passTypeHole;
    o.holeDiameterMM = s.holeDiameterMM;
    std::string number = (film.number < 10 ? "0" : "") + std::to_string(film.number);
    // Film 3 with suffix "b" reads "03 b", with suffix "-2" it reads "03-2".
    if (!film.suffix.empty()) number += (film.suffix[0] == '-' ? "" : " ") + film.suffix;
    const std::string label = baseName + " · " + number + " · " + film.colorName + " · K" + std::to_string(row + 1) +
                              "-" + std::to_string(col + 1);
    if (s.enableEngraveText) o.engraveLabel = label;
    if (!validPlan(plan)) return CutSheet{};
    const double tileW = plan.tileW, tileH = plan.tileH;
    CutSheet sheet = CutSheet::frameOnly(tileW + 2 * margin, tileH + 2 * margin, Rect{margin, margin, tileW, tileH}, o);
    sheet.title = label;
    sheet.color = film.color;
    // Written as !(x > 0) so that NaN fails too. The sheet then still carries its frame and title
    // but no cuts, whereas an unusable plan gives a default-constructed one.
    if (!(s.imageWidthPx > 0) || !(s.imageHeightPx > 0) || !(s.motifWidthMM > 0) || !(s.motifHeightMM > 0) ||
        !std::isfinite(s.imageWidthPx * s.imageHeightPx * s.motifWidthMM * s.motifHeightMM))
        return sheet;

    // Motif millimetres -> tile sheet millimetres.
    const double x0 = col * plan.stepX, y0 = row * plan.stepY;
    // Picture pixels are scaled to motif millimetres, then shifted so that the tile's corner lands
    // on the margin. With stepX 280 and margin 10, column 1 is shifted by 10 - 280 = -270, so
    // motif x 300 lands at sheet x 30.
    const SheetMapping mapping{s.motifWidthMM / s.imageWidthPx, s.motifHeightMM / s.imageHeightPx, margin - x0,
                               margin - y0};
    const Rect tile{margin, margin, tileW, tileH};
    const double eps = 1e-9;
    std::vector<CutContour> kept;
    ClipperLib::Path clipRect = toClipper({{tile.x, tile.y}, {tile.maxX(), tile.y}, {tile.maxX(), tile.maxY()},
                                           {tile.x, tile.maxY()}});
    const PathList paths = kerfHooks().apply(film.paths, mapping.scaleX);
    for (CutContour& c : CutGeometry::contoursFromPaths(paths, mapping)) {
        const Rect b = c.bounds();
        if (b.x > tile.maxX() || b.maxX() < tile.x || b.y > tile.maxY() || b.maxY() < tile.y) continue;
        // The tolerance keeps a contour that ends exactly on the tile edge from being clipped, and
        // so flattened, because of rounding in the mapping.
        if (b.x >= tile.x - eps && b.maxX() <= tile.maxX() + eps && b.y >= tile.y - eps && b.maxY() <= tile.maxY() + eps) {
            kept.push_back(std::move(c));  // wholly inside: keep the curves
            continue;
        }
        if (!c.closed) continue;  // open contours are not cut by the tracers; nothing to close them with
        // Clipping each contour on its own keeps even-odd openings exact: a point of the tile lies
        // inside as many clipped contours as it did inside the originals.
        ClipperLib::Paths solution;
        try {
            ClipperLib::Clipper clipper;
            clipper.AddPath(toClipper(c.flattened(CutGeometry::kChordToleranceMM)), ClipperLib::ptSubject, true);
            clipper.AddPath(clipRect, ClipperLib::ptClip, true);
            clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
        } catch (...) {
            continue;  // coordinates out of the clipper's range: leave the contour out
        }
        for (const ClipperLib::Path& part : solution) {
            if (part.size() < 3) continue;
            std::vector<Point> pts;
            pts.reserve(part.size());
            for (const ClipperLib::IntPoint& q : part) pts.push_back({q.X / kClipperScale, q.Y / kClipperScale});
            kept.push_back(CutGeometry::polygon(pts));
        }
    }
    sheet.setCut(std::move(kept));
    return sheet;
}

std::vector<std::filesystem::path> exportTiles(const TileParameters& p) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (p.targetFolder.empty() || !fs::is_directory(p.targetFolder, ec))
        throw ExportError("target folder does not exist: " + p.targetFolder.string());
    if (!validPlan(p.plan)) throw ExportError("the tile plan is not usable");
    const SheetSettings& s = p.settings;
    if (!(s.imageWidthPx > 0) || !(s.imageHeightPx > 0) || !(s.motifWidthMM > 0) || !(s.motifHeightMM > 0))
        throw ExportError("motif or picture size is not usable");

    const std::string base = fileSafe(p.baseName, "Stencil");
    StagingFolder staging(p.targetFolder, base + "_Kacheln");
    std::vector<fs::path> staged;
    std::string error;  // the reason of the writer that failed
    // `ok`: the writer's answer, its file named by staging.file(name), which recorded it before the write.
    auto stage = [&](const std::string& name, bool ok) {
        // A failed write throws before the file is recorded. The callback receives the path inside
        // the staging folder, not the final one.
        const fs::path file = staging.path() / name;
        if (!ok) throw ExportError("cannot write " + name + (error.empty() ? "" : ": " + error));
        staged.push_back(file);
        if (p.onFileWritten) p.onFileWritten(file);
    };
    for (const ExportFilm& film : p.films) {
        for (int row = 0; row < p.plan.ny; ++row) {
            for (int col = 0; col < p.plan.nx; ++col) {
                const CutSheet sheet = tileSheet(film, p.baseName, s, p.plan, col, row);
                if (sheet.cut.empty()) continue;  // nothing of this film on this tile
                const std::string stem =
                    film.fileStem + "_K" + std::to_string(row + 1) + "-" + std::to_string(col + 1);
                // The write runs while the arguments are evaluated, so `error` is already filled
                // when stage looks at `ok`.
                stage(stem + ".svg", SvgWriter::write(sheet, p.overcutMM, staging.file(stem + ".svg"), &error));
                if (p.exportDXF) stage(stem + ".dxf", DxfWriter::write(sheet, staging.file(stem + ".dxf"), &error));
                if (sheet.engraveLeftOut && p.onLabelLeftOut) p.onLabelLeftOut(stem);
            }
        }
    }
    // Checked before the commit, so an export without any cut does not put an empty folder in
    // place.
    if (staged.empty()) throw ExportError("no tile has anything to cut");
    const fs::path finalFolder = staging.commit();
    // The staged paths point into the staging folder; after the commit the same file names are
    // found under the folder that commit returned.
    std::vector<fs::path> written;
    for (const fs::path& f : staged) written.push_back(finalFolder / f.filename());
    return written;
}

}  // namespace StencilExporter
}  // namespace stencil
