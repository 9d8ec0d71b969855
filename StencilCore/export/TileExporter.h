#pragma once
// Tiles of a motif larger than the cutting bed: every film cut into overlapping tiles, each tile a
// sheet of its own with frame and registration marks.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "StencilCore/export/StencilExporter.h"
#include "StencilCore/model/AnalysisRecords.h"

namespace stencil {

namespace StencilExporter {

struct TileParameters {
    std::filesystem::path targetFolder;  ///< existing folder; the tiles go into a new folder inside it
    std::string baseName = "Stencil";
    std::vector<ExportFilm> films;       ///< from filmList, in spraying order
    SheetSettings settings;              ///< picture and motif size, margin and marks of every tile
    TilePlan plan;                       ///< tile sizes and steps in motif millimetres
    double overcutMM = 0.5;              ///< SVG only
    bool exportDXF = true;
    /// Called after each staged file; an exception thrown from it stops the export.
    std::function<void(const std::filesystem::path&)> onFileWritten;
    /// Called for each tile written without its label because its margin had no room for it.
    std::function<void(const std::string& fileStem)> onLabelLeftOut;
};

/// The part of `film` that tile (column `col`, row `row`, from 0) of `plan` cuts, on the tile's own
/// sheet: tile width + 2 × margin by tile height + 2 × margin, with frame, marks and label. Contours
/// inside the tile keep their curves; contours crossing its edge are clipped to it (flattened to
/// 0.01 mm), so every opening is closed along the tile edge.
CutSheet tileSheet(const ExportFilm& film, const std::string& baseName, const SheetSettings& settings,
                   const TilePlan& plan, int col, int row);

/// Writes every tile of every film that has something to cut as `<stem>_K<row>-<col>.svg` (and
/// `.dxf`), rows and columns counted from 1, into the new folder `<target>/<base>_Kacheln` (`-2`, …
/// when taken), staged and renamed into place like the bundle. Returns the written files. Throws
/// ExportError when the plan or sizes are unusable, there are more than 10,000 tiles, nothing is cut on
/// any tile, or a file cannot be written; then nothing is left behind.
std::vector<std::filesystem::path> exportTiles(const TileParameters& parameters);

}  // namespace StencilExporter
}  // namespace stencil
