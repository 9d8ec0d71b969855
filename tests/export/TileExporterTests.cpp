// Tiles of a motif larger than the bed: clipped per tile, overlapping, each with frame and marks.

#include <gtest/gtest.h>

#include <set>

#include "ExportTestSupport.h"
#include "StencilCore/export/SvgWriter.h"
#include "StencilCore/export/TileExporter.h"
#include "StencilCore/model/AnalysisRecords.h"

namespace stencil {
namespace {

using namespace exporttest;
namespace fs = std::filesystem;

// Exports a synthetic film tile by tile and checks the result against the film's own opening mask.
// The fixture supplies one film, its sheet settings and a tile plan. The coverage test turns each
// tile sheet back into a mask in motif pixels, so that cuts from different tiles can be compared
// pixel by pixel. The remaining tests check the plan's numbers, the curves of an unclipped
// contour, and the files on disk after both successful and failing exports.
constexpr double kMargin = 5;
constexpr double kOverlap = 10;

// Every test builds its own instance, so it may replace the plan or alter the film without
// affecting other tests.
struct TileFixture {
    SyntheticFilm film = makeSyntheticFilm();
    StencilExporter::ExportFilm exportFilm;
    StencilExporter::SheetSettings settings;
    TilePlan plan;

    TileFixture() {
        exportFilm.number = 1;
        exportFilm.colorName = "Rot";
        exportFilm.color = StencilColor(30, 30, 220);
        exportFilm.fileStem = "Tiger_01_Rot";
        exportFilm.paths = film.paths;
        // These four sizes fix the scale of 2 pixels per mm that tileRaster and the coverage
        // test's band limits hard-code; change them together.
        settings.imageWidthPx = 200;
        settings.imageHeightPx = 150;
        settings.motifWidthMM = 100;  // 0.5 mm per pixel
        settings.motifHeightMM = 75;
        settings.marginMM = kMargin;
        // A bed of 80 x 60 mm: usable 70 x 50, so 2 x 2 tiles of 55 x 42.5 mm, 45 and 32.5 mm apart.
        plan = TilePlan::make(100, 75, 80, 60, kMargin, kOverlap);
    }

    // The tile's openings, read back from its SVG, in motif pixels.
    MaskBytes tileRaster(const CutSheet& sheet, int col, int row) const {
        const std::string svg = SvgWriter::document(sheet, 0);
        // The tile's origin in motif mm. In column 1 it is 45, so sheet x = 5, just inside the
        // margin, maps to 2 * 5 + 2 * (45 - 5) = pixel 90.
        const double x0 = col * plan.stepX, y0 = row * plan.stepY;
        // tile mm -> motif mm (+ x0 - margin) -> pixels (× 2)
        const AffineTransform back{2, 0, 0, 2, 2 * (x0 - kMargin), 2 * (y0 - kMargin)};
        PathList paths;
        for (const std::string& d : svgPathData(svg, "cut")) paths.push_back(parseSvgPathData(d).transformed(back));
        return rasterise(paths, film.width, film.height);
    }
};

TEST(TileExporterTests, PlanOfTheFixtureHasFourOverlappingTiles) {
    TileFixture f;
    EXPECT_EQ(f.plan.nx, 2);
    EXPECT_EQ(f.plan.ny, 2);
    EXPECT_DOUBLE_EQ(f.plan.tileW - f.plan.stepX, kOverlap);
    EXPECT_DOUBLE_EQ(f.plan.tileH - f.plan.stepY, kOverlap);
}

TEST(TileExporterTests, TilesCoverTheMotifWithTheStatedOverlap) {
    TileFixture f;
    std::vector<MaskBytes> rasters;
    // Rows run outermost, so a raster's index is row * 2 + col: 0 and 2 are the left tiles, 1 and
    // 3 the right ones.
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const CutSheet sheet = StencilExporter::tileSheet(f.exportFilm, "Tiger", f.settings, f.plan, col, row);
            EXPECT_DOUBLE_EQ(sheet.widthMM, f.plan.tileW + 2 * kMargin);
            EXPECT_DOUBLE_EQ(sheet.heightMM, f.plan.tileH + 2 * kMargin);
            EXPECT_EQ(sheet.frame.size(), 1u);
            EXPECT_EQ(sheet.marks.size(), 4u);  // own registration crosses
            EXPECT_FALSE(sheet.cut.empty());
            rasters.push_back(f.tileRaster(sheet, col, row));
        }
    }
    // Every opening pixel of the motif is cut on some tile, and no tile cuts outside the openings.
    MaskBytes unionMask(f.film.mask.size(), 0);
    // Counted per tile, so a stray pixel cut by two tiles counts twice.
    size_t outside = 0;
    for (const MaskBytes& r : rasters) {
        for (size_t i = 0; i < r.size(); ++i) {
            if (r[i] >= 128) {
                unionMask[i] = 255;
                outside += f.film.mask[i] < 128;
            }
        }
    }
    size_t open = 0;
    for (uint8_t v : f.film.mask) open += v >= 128;
    // Allows 0.2 % of the open pixels to differ, since contours that were clipped, written and
    // rasterised again may shift slightly at their edges.
    EXPECT_LE(differingPixels(unionMask, f.film.mask), open / 500);
    EXPECT_LE(outside, open / 500);
    // In the overlap band (motif x 45 … 55 mm = pixels 90 … 110) the left and right tiles both cut.
    size_t shared = 0, bandOpen = 0;
    for (int y = 0; y < 150; ++y) {
        // Stays two pixels inside the band on either side, so rounding at the clip edges cannot
        // decide the result.
        for (int x = 92; x < 108; ++x) {
            const size_t i = static_cast<size_t>(y) * 200 + x;
            if (f.film.mask[i] < 128) continue;
            ++bandOpen;
            // Either row may supply the cut, as the pixel can lie in the upper or the lower tile.
            const bool left = rasters[0][i] >= 128 || rasters[2][i] >= 128;
            const bool right = rasters[1][i] >= 128 || rasters[3][i] >= 128;
            shared += left && right;
        }
    }
    // Without an open pixel in the band, the equality below would hold as 0 == 0 and prove
    // nothing.
    EXPECT_GT(bandOpen, 0u);
    EXPECT_EQ(shared, bandOpen);
}

TEST(TileExporterTests, ContoursInsideATileKeepTheirCurves) {
    TileFixture f;
    // The usable 190 x 190 mm exceeds the motif, so no contour meets a tile edge.
    f.plan = TilePlan::make(100, 75, 200, 200, kMargin, kOverlap);  // one tile
    ASSERT_EQ(f.plan.count(), 1);
    const CutSheet sheet = StencilExporter::tileSheet(f.exportFilm, "Tiger", f.settings, f.plan, 0, 0);
    // Must stop the test on a mismatch, because the next line indexes the first contour.
    ASSERT_EQ(sheet.cut.size(), 3u);
    EXPECT_TRUE(sheet.cut[0].segments[0].cubic);
}

TEST(TileExporterTests, ExportWritesOneFilePerTileWithCutsAndFailsCleanly) {
    TileFixture f;
    TempDir dir;
    StencilExporter::TileParameters p;
    p.targetFolder = dir.path();
    p.baseName = "Tiger";
    p.films = {f.exportFilm};
    p.settings = f.settings;
    p.plan = f.plan;
    const auto files = StencilExporter::exportTiles(p);
    // Collapses repeated names, so the size check together with the eight lookups proves that
    // exactly these names occur: four tiles in two formats.
    std::set<std::string> names;
    for (const auto& file : files) {
        EXPECT_EQ(file.parent_path(), dir.path() / "Tiger_Kacheln");
        EXPECT_TRUE(fs::exists(file));
        names.insert(file.filename().string());
    }
    for (const char* tile : {"K1-1", "K1-2", "K2-1", "K2-2"}) {
        EXPECT_TRUE(names.count(std::string("Tiger_01_Rot_") + tile + ".svg")) << tile;
        EXPECT_TRUE(names.count(std::string("Tiger_01_Rot_") + tile + ".dxf")) << tile;
    }
    EXPECT_EQ(names.size(), 8u);

    // Unusable plans and failures half-way leave nothing behind.
    TempDir other;
    // A fresh folder keeps the successful export's files out of the final emptiness check.
    p.targetFolder = other.path();
    // Each case starts again from the valid parameters, so only the field changed below can cause
    // the error.
    auto bad = p;
    bad.plan.nx = 0;
    EXPECT_THROW(StencilExporter::exportTiles(bad), StencilExporter::ExportError);
    bad = p;
    // NaN makes every ordered comparison false, so a check such as tileW <= 0 would not catch it.
    bad.plan.tileW = NAN;
    EXPECT_THROW(StencilExporter::exportTiles(bad), StencilExporter::ExportError);
    bad = p;
    bad.plan.nx = bad.plan.ny = 200;
    EXPECT_THROW(StencilExporter::exportTiles(bad), StencilExporter::ExportError);
    bad = p;
    bad.films.clear();
    EXPECT_THROW(StencilExporter::exportTiles(bad), StencilExporter::ExportError);
    bad = p;
    // Two callbacks return normally and the third throws, so the export fails after output has
    // begun.
    int n = 0;
    bad.onFileWritten = [&](const fs::path&) {
        if (++n == 3) throw StencilExporter::ExportError("stop");
    };
    EXPECT_THROW(StencilExporter::exportTiles(bad), StencilExporter::ExportError);
    // Checked once after all five failures; a leftover subfolder, even an empty one, would also
    // fail it.
    EXPECT_TRUE(fs::is_empty(other.path()));
}

}  // namespace
}  // namespace stencil
