// Cut-file writing of a busy film: many small curved openings with holes on a 1600 px work image.
#include <benchmark/benchmark.h>

#include "StencilCore/export/CutSheet.h"
#include "StencilCore/export/DxfWriter.h"
#include "StencilCore/export/SvgWriter.h"
#include "StencilCore/export/TileExporter.h"

using namespace stencil;

namespace {

void addCircle(PathBuilder& b, Point c, double r) {
    // A cubic curve comes close to a quarter circle when its control points lie about 0.5523 radii
    // along the tangents from its ends. For r = 10 the offset is 5.523.
    const double k = 0.5523 * r;
    b.moveTo({c.x + r, c.y});
    b.curveTo({c.x + r, c.y + k}, {c.x + k, c.y + r}, {c.x, c.y + r});
    b.curveTo({c.x - k, c.y + r}, {c.x - r, c.y + k}, {c.x - r, c.y});
    b.curveTo({c.x - r, c.y - k}, {c.x - k, c.y - r}, {c.x, c.y - r});
    b.curveTo({c.x + k, c.y - r}, {c.x + r, c.y - k}, {c.x + r, c.y});
    b.closeSubpath();
}

// n × n rings (disc with a hole) spread over 1600 × 1600 pixels.
PathList busyFilm(int n) {
    PathList paths;
    const double step = 1600.0 / n;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // The centre of the grid cell: with n = 40 a cell is 40 pixels wide, the first centre
            // is (20, 20), the disc has radius 16 and the hole 6, which leaves 8 pixels between
            // neighbouring discs.
            const Point c{(x + 0.5) * step, (y + 0.5) * step};
            PathBuilder outer, hole;
            addCircle(outer, c, step * 0.4);
            // Both circles run in the same direction and are stored as separate paths, so only its
            // position inside the disc marks the hole.
            addCircle(hole, c, step * 0.15);
            paths.push_back(outer.build());
            paths.push_back(hole.build());
        }
    }
    return paths;
}

CutSheet::Options options() {
    CutSheet::Options o;
    // 1600 pixels over 400 mm make 0.25 mm per pixel; the pixel size must match the area that
    // busyFilm fills.
    o.imageWidthPx = o.imageHeightPx = 1600;
    o.motifWidthMM = o.motifHeightMM = 400;
    o.marginMM = 20;
    return o;
}

void BM_BuildSheet(benchmark::State& state) {
    const PathList paths = busyFilm(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(CutSheet::build(paths, options()));
    // Counts paths, not rings: n = 10 gives 200 per iteration and n = 40 gives 3200, so the two
    // runs can be compared by rate.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_BuildSheet)->Arg(10)->Arg(40);

void BM_SvgDocument(benchmark::State& state) {
    // The sheet is built once before the loop, so the time is that of writing the document alone.
    const CutSheet sheet = CutSheet::build(busyFilm(40), options());
    for (auto _ : state) benchmark::DoNotOptimize(SvgWriter::document(sheet, 0.5));
}
BENCHMARK(BM_SvgDocument);

void BM_DxfDocument(benchmark::State& state) {
    const CutSheet sheet = CutSheet::build(busyFilm(40), options());
    for (auto _ : state) benchmark::DoNotOptimize(DxfWriter::document(sheet));
}
BENCHMARK(BM_DxfDocument);

void BM_TileSheet(benchmark::State& state) {
    StencilExporter::ExportFilm film;
    film.paths = busyFilm(40);
    StencilExporter::SheetSettings s;
    s.imageWidthPx = s.imageHeightPx = 1600;
    s.motifWidthMM = s.motifHeightMM = 400;
    // The first two values repeat the motif size set in s, so change them together.
    const TilePlan plan = TilePlan::make(400, 400, 300, 300, 20, 10);
    for (auto _ : state) benchmark::DoNotOptimize(StencilExporter::tileSheet(film, "B", s, plan, 0, 0));
}
BENCHMARK(BM_TileSheet);

}  // namespace
