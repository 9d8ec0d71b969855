#pragma once
// The production exports of a project: the bundle of cut files with its job sheet, PNG films, single
// cut files for a hand-over, and the project report. Plain functions of layers, paths and settings.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "StencilCore/export/CutSheet.h"
#include "StencilCore/export/ExportError.h"
#include "StencilCore/export/JobSheetPdf.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/model/Mask.h"
#include "StencilCore/model/StencilEnums.h"
#include "StencilCore/model/StencilLayer.h"

namespace stencil {

class PaletteManager;

namespace StencilExporter {

/// One film to cut, in spraying order.
struct ExportFilm {
    int number = 0;           ///< spraying order: layer position + 1 (1 for the adhesive film)
    std::string suffix;       ///< part suffix of the film ("", "A", "B", "A1", "-2" ...)
    StencilColor color{};
    std::string colorName;    ///< the user's or palette name; "Klebefolie" / "Bleiche" in those modes
    std::string fileStem;     ///< base name, film number, colour name and suffix, file-safe
    PathList paths;           ///< cut contours in work-image pixels, along pixel edges
};

/// Which films a project has.
struct FilmListOptions {
    bool splitMode = false;
    bool isAdhesive = false;      ///< one adhesive masking film from `adhesivePaths` instead of the layers
    PathList adhesivePaths;
    bool isDarkShirt = false;     ///< bleach mode: the films are named "Bleiche"
    int subFoilCount = 1;         ///< part-films per film, clamped to 1 … 8
    /// The tracer that made the contours. Polygon contours run through pixel centres; their films get
    /// the clean pixel-edge outline of what they enclose (PixelEdgeOutline).
    TracingEngine tracingEngine = TracingEngine::smoothFit;
};

/// The films of a project in spraying order: every layer (parts A and B in split mode, each divided
/// into its part-films), or the single adhesive film, with their cut contours. Films without contours
/// are left out.
std::vector<ExportFilm> filmList(const std::string& baseName, const std::vector<StencilLayer>& layers,
                                 const FilmListOptions& options, const PaletteManager& palette);

/// The same films with empty colour names and file stems: for figures that need only the contours.
std::vector<ExportFilm> filmContours(const std::vector<StencilLayer>& layers, const FilmListOptions& options);

/// `text` reduced to letters, digits, '-' and '_' (umlauts spelled out, other characters become '-'),
/// at most 40 characters; `fallback` when nothing is left.
std::string fileSafe(const std::string& text, const std::string& fallback);

/// File stem of a film: base, two-digit number, colour name and suffix ("Tiger_01_Karmin_A",
/// "Tiger_02_Gelb-1").
std::string filmStem(const std::string& baseName, int number, const std::string& colorName, const std::string& suffix);

/// The values of a production bundle (see exportBundle). Defaults are those of a new project.
struct BundleParameters {
    std::filesystem::path targetFolder;   ///< existing folder; the bundle becomes a new folder inside it
    std::string baseName = "Stencil";
    double imageWidthPx = 0, imageHeightPx = 0;
    std::vector<StencilLayer> layers;     ///< in spraying order
    double motifWidthMM = 200, motifHeightMM = 200;
    double marginMM = 20;
    double passmarkSizeMM = 8;
    bool passTypeHole = false;
    double holeDiameterMM = 5;
    double overcutMM = 0.5;               ///< SVG only (cutting programs add their own to DXF shapes)
    bool exportDXF = true;
    bool splitMode = false;
    bool isAdhesive = false;
    PathList adhesivePaths;
    bool enableWeedingLines = false;
    double weedingGridMM = 0;             ///< 0: no weeding lines
    double weedingGapMM = 3;
    bool passmarksEnabled = true;
    bool enableEngraveText = true;
    bool includeSilhouette = false;       ///< adds the motif outline as its own cut file
    std::optional<MaskBytes> subjectMask; ///< helps the silhouette find the motif
    bool exportSubstrateControl = false;  ///< adds a true-size PNG of all films stacked in colour
    bool createZip = false;               ///< adds one ZIP of all files of the bundle
    int subFoilCount = 1;
    TracingEngine tracingEngine = TracingEngine::smoothFit;  ///< the tracer of the layers' contours
    std::string substrateDesc;
    std::string presetName;
    bool isDarkShirt = false;
    double cuttingSpeedMMPerSec = 40;     ///< for the job sheet's time estimates
    std::string dateText;                 ///< job sheet date; empty = today
    JobSheetLabels labels;                ///< captions of the job sheet
    /// Called after each file is written to the staging folder; an exception thrown from it stops the
    /// export like any other failure.
    std::function<void(const std::filesystem::path&)> onFileWritten;
};

/// Writes the production bundle into the new folder `<target>/<base>_Bundle` (`_Bundle-2`, … when
/// taken): per film `<stem>.svg` (and `.dxf`), `<base>_Jobsheet.pdf`, optionally
/// `<base>_Silhouette.svg/.dxf` (silhouetteFilm), `<base>_Kontrolle.png` and `<base>_Bundle.zip` holding all
/// of them. The job sheet lists every film and the outline stencil after them, and counts them all in its
/// totals.
/// Everything is written into a hidden staging folder beside it, which is renamed into place only
/// when complete. Returns the written files. Throws ExportError when there is nothing to export or
/// anything cannot be written; then nothing is left and nothing existing is touched.
std::vector<std::filesystem::path> exportBundle(const BundleParameters& parameters, const PaletteManager& palette);

/// The outline stencil a bundle adds with `includeSilhouette`: the outline of the whole motif (of the subject
/// mask when it holds enough of the picture, else of the layers), its pieces joined across gaps of about
/// 3 mm, as a film without number or colour named `<base>_Silhouette`. None when no outline is found or
/// the picture or motif size is not usable.
std::optional<ExportFilm> silhouetteFilm(const BundleParameters& parameters);

/// Layout values shared by the single-file exports.
struct SheetSettings {
    double imageWidthPx = 0, imageHeightPx = 0;
    double motifWidthMM = 200, motifHeightMM = 200;
    double marginMM = 20;
    double passmarkSizeMM = 8;
    bool passTypeHole = false;
    double holeDiameterMM = 5;
    bool passmarksEnabled = true;
    bool enableEngraveText = true;
    bool enableWeedingLines = false;
    double weedingGridMM = 0;
    double weedingGapMM = 3;
};

/// The sheet of one film with these settings (label: base name, number and suffix, colour name).
CutSheet sheetFor(const ExportFilm& film, const std::string& baseName, const SheetSettings& settings);

/// Length in mm of what the cutter cuts for `film`: its contours as laid out at the motif's size (with
/// any kerf compensation; frame, marks and weeding lines not counted). A project's cut length is the
/// sum over its films in their order; the job sheet, the report and the program's figures all take it
/// from here.
double cutLengthMM(const ExportFilm& film, const SheetSettings& settings);

/// Whole seconds to cut `lengthMM` at `speedMMPerSec`; speeds below 1 mm/s, non-finite ones included,
/// count as 1 mm/s.
double cuttingSeconds(double lengthMM, double speedMMPerSec);

/// What a running PNG series reports and asks while it writes (both may be called from worker threads).
struct PngSeriesProgress {
    /// Called once for every film that was written.
    std::function<void()> filmWritten;
    /// Asked before every film: true stops the series there (films already written stay, complete).
    std::function<bool()> cancelled;
    /// Called for every film that could not be written, with its file name and the reason.
    std::function<void(const std::string& fileName, const std::string& error)> filmFailed;
};

/// Writes each film as `<stem>.png` at `dpi` into `folder` (existing files are replaced). Returns the
/// number of images written; never throws.
int exportPNGSeries(const std::vector<ExportFilm>& films, const std::string& baseName, const SheetSettings& settings,
                    const std::filesystem::path& folder, double dpi = 300, const PngSeriesProgress& progress = {});

/// Writes the cut file of each film in `format` ("SVG" or "DXF", case-insensitive; anything else is
/// SVG) into `folder`, replacing files of the same name. Returns the files written; never throws
/// (films that cannot be written are left out, the first one's reason in `error` when given).
/// `onLabelLeftOut` is called for each file written without its label because its margin had no room.
std::vector<std::filesystem::path> writeCutFiles(const std::vector<ExportFilm>& films, const std::string& baseName,
                                                 const SheetSettings& settings, const std::string& format,
                                                 double overcutMM, const std::filesystem::path& folder,
                                                 std::string* error = nullptr,
                                                 const std::function<void(const std::string& fileStem)>&
                                                     onLabelLeftOut = {});

/// Values of the project report beyond the sheet settings.
struct ReportParameters {
    std::string projectName = "Stencil";
    std::string presetName;
    std::string substrateDesc;
    double speedMMPerSec = 40;
    std::vector<std::string> costLines;
    std::vector<std::string> notes;
    std::map<std::string, std::string> colorMixes;  ///< colour hex text -> mix / recipe line of that film
    std::string dateText;
    JobSheetLabels labels;
};

/// Writes the one-page project report PDF of the films. False when it cannot be written, with the
/// reason in `error` when given.
bool exportReportPDF(const std::filesystem::path& file, const std::vector<ExportFilm>& films,
                     const SheetSettings& settings, const ReportParameters& report, std::string* error = nullptr);

}  // namespace StencilExporter
}  // namespace stencil
