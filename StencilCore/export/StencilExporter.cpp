/*
 * Turns colour layers into cut films and writes them as SVG or DXF cut files, PNG pictures, PDF
 * sheets or a complete bundle folder. Layers become films with a number, a name and a file stem;
 * each film is then laid out as a sheet, and the writers draw from that sheet. Drawing and length
 * figures share the same limited settings and kerf compensation, so the lengths listed belong to
 * the contours laid out. The bundle export checks its input, stages each file in a hidden folder
 * and renames that folder at the very end, whereas the PNG series, cut files and report go
 * straight to the place the caller names.
 */
#include "StencilCore/export/StencilExporter.h"


#include <algorithm>
#include <cctype>
#include <cmath>

#include "StencilCore/engine/SilhouetteBuilder.h"
#include "StencilCore/export/DxfWriter.h"
#include "StencilCore/export/FilmPngWriter.h"
#include "StencilCore/export/PixelEdgeOutline.h"
#include "StencilCore/export/StagingFolder.h"
#include "StencilCore/export/SvgWriter.h"
#include "StencilCore/export/ZipArchive.h"
#include "StencilCore/geometry/KerfHooks.h"
#include "StencilCore/geometry/SubFoilSplitter.h"
#include "StencilCore/graphics/ParallelWork.h"
#include "StencilCore/model/PaletteManager.h"

namespace stencil {
namespace StencilExporter {

namespace {

// Goes into the file stem without passing through fileSafe, so it has to stay plain ASCII letters.
constexpr const char* kAdhesiveName = "Klebefolie";
// On a dark shirt every colour film carries this name; the layer number keeps the file names
// apart.
constexpr const char* kBleachName = "Bleiche";
constexpr double kControlDPI = 150;
// Pixel memory the films of a PNG series may hold at the same time.
constexpr double kPngSeriesMemory = 1.5e9;
// Work images and motifs beyond these bounds are not laid out (values from project files can be absurd).
constexpr double kMaxImagePx = 1e6;
constexpr double kMaxMotifMM = 100000;

// std::clamp hands NaN back unchanged, so values are filtered here before they are clamped or cast
// to int. Infinity becomes the fallback too, not the nearest limit.
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// The cast to unsigned char matters: std::toupper is undefined for the negative values a plain
// char can hold in UTF-8 text.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Base "Rose", number 3, suffix "A" and colour "Rot" give "Rose · 03 A · Rot". A suffix that
// brings its own dash is joined without a space: "-2" gives "03-2".
std::string filmLabel(const ExportFilm& f, const std::string& baseName) {
    std::string number = f.number < 10 ? "0" + std::to_string(f.number) : std::to_string(f.number);
    if (!f.suffix.empty()) number += (f.suffix[0] == '-' ? "" : " ") + f.suffix;
    return baseName + " · " + number + " · " + f.colorName;
}

// Copies the values as they are; limits are applied later in sheetOptions. A new sheet setting has
// to be copied here as well, or bundles will ignore it.
SheetSettings settingsOf(const BundleParameters& p) {
    SheetSettings s;
    s.imageWidthPx = p.imageWidthPx;
    s.imageHeightPx = p.imageHeightPx;
    s.motifWidthMM = p.motifWidthMM;
    s.motifHeightMM = p.motifHeightMM;
    s.marginMM = p.marginMM;
    s.passmarkSizeMM = p.passmarkSizeMM;
    s.passTypeHole = p.passTypeHole;
    s.holeDiameterMM = p.holeDiameterMM;
    s.passmarksEnabled = p.passmarksEnabled;
    s.enableEngraveText = p.enableEngraveText;
    s.enableWeedingLines = p.enableWeedingLines;
    s.weedingGridMM = p.weedingGridMM;
    s.weedingGapMM = p.weedingGapMM;
    return s;
}

// Scale along the width: 200 mm over 1000 px gives 0.2. A result of 0 stands for an unusable size,
// so callers test for a value above 0 before dividing by it.
double mmPerPixel(const SheetSettings& s) {
    const double w = finiteOr(s.imageWidthPx, 0), mw = finiteOr(s.motifWidthMM, 0);
    return w > 0 && mw > 0 ? mw / w : 0;
}

// One decimal in both cases; the default captions give "Bohrungen Ø 5.0 mm" or "Kreuze 8.0 mm".
// Empty when marks are switched off.
std::string marksText(const SheetSettings& s, const JobSheetLabels& labels) {
    if (!s.passmarksEnabled) return {};
    char buf[64];
    if (s.passTypeHole) {
        std::snprintf(buf, sizeof buf, "%s Ø %.1f mm", labels.marksHoles.c_str(), finiteOr(s.holeDiameterMM, 0));
    } else {
        std::snprintf(buf, sizeof buf, "%s %.1f mm", labels.marksCrosses.c_str(), finiteOr(s.passmarkSizeMM, 0));
    }
    return buf;
}

// The figures are those of the contours as laid out on the sheet: what the cutter actually cuts, with
// the motif's own scale on each axis and any kerf compensation (cutLengthMM).
JobSheetFilm jobSheetFilm(const ExportFilm& f, const CutSheet& sheet, const SheetSettings& settings, double speed) {
    JobSheetFilm j;
    j.number = f.number;
    j.suffix = f.suffix;
    j.color = f.color;
    j.colorName = f.colorName;
    j.fileName = f.fileStem;
    j.cutLengthMM = cutLengthMM(f, settings);
    // Speeds below 1 mm/s, and non-finite ones, count as 1, so there is no division by zero. The
    // seconds keep their fraction here while the total is truncated: two films of 17 mm at 10 mm/s
    // take 1.7 s each, but the total says 3 s.
    j.estimatedSeconds = j.cutLengthMM / std::max(finiteOr(speed, 1), 1.0);
    j.sheet = sheet;
    return j;
}

// The films' lengths summed in their order, as the program's own figures sum them, and the time of that.
void setTotals(JobSheet& job, double speed) {
    // Has to run after the last film was added. The results are 0 or more, which stops the PDF
    // from using its own sum, the meaning of a negative total.
    double length = 0;
    for (const JobSheetFilm& f : job.films) length += f.cutLengthMM;
    job.totalCutLengthMM = length;
    job.totalSeconds = cuttingSeconds(length, speed);
}

// Fills the header part shared by job sheet and report; films, totals, cost lines and notes are
// left to the caller. `anySheet` may be null, as for a report without films, and the sheet size is
// then 0.
JobSheet jobSheetBase(const std::string& project, const SheetSettings& s, const CutSheet* anySheet,
                      const std::string& preset, const std::string& ground, const std::string& date,
                      const JobSheetLabels& labels) {
    JobSheet j;
    j.projectName = project;
    j.dateText = date;
    j.motifWidthMM = finiteOr(s.motifWidthMM, 0);
    j.motifHeightMM = finiteOr(s.motifHeightMM, 0);
    j.sheetWidthMM = anySheet ? anySheet->widthMM : 0;
    j.sheetHeightMM = anySheet ? anySheet->heightMM : 0;
    j.materialProfile = preset;
    j.paintingGround = ground;
    j.marksText = marksText(s, labels);
    j.labels = labels;
    return j;
}

}  // namespace

// Each run of other characters becomes a single dash, with none at the start or end: if asciiText
// hands over "Rot / Blau", the result is "Rot-Blau". When nothing is left the fallback is returned
// as given, so it must itself be fit for a file name.
std::string fileSafe(const std::string& text, const std::string& fallback) {
    const std::string ascii = DxfWriter::asciiText(text);
    std::string out;
    for (char c : ascii) {
        const bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        const char put = keep ? c : '-';
        // Covers dashes from the text as well as replaced characters, so "A--B" becomes "A-B" and
        // a leading dash disappears.
        if (put == '-' && (out.empty() || out.back() == '-')) continue;
        out += put;
        // The cut at 40 characters can fall right behind a separator, which is why the trimming
        // comes after the loop.
        if (out.size() >= 40) break;
    }
    while (!out.empty() && (out.back() == '-' || out.back() == '_')) out.pop_back();
    return out.empty() ? fallback : out;
}

// "Rose", 3, "Rot" and suffix "A" give "Rose_03_Rot_A". Base name and colour are cleaned one by
// one, so the underscores between the parts survive.
std::string filmStem(const std::string& baseName, int number, const std::string& colorName, const std::string& suffix) {
    char num[16];
    // The clamp keeps the number to four digits without a sign, which fits the buffer.
    std::snprintf(num, sizeof num, "%02d", std::clamp(number, 0, 9999));
    std::string stem = fileSafe(baseName, "Stencil") + "_" + num + "_" + fileSafe(colorName, "Film");
    if (!suffix.empty()) {
        const std::string s = fileSafe(suffix, "");
        // fileSafe has stripped a leading dash from the suffix, so it is put back here: "-2" ends
        // up as "Rose_03_Rot-2", not "Rose_03_Rot_2".
        if (!s.empty()) stem += (suffix[0] == '-' ? "-" : "_") + s;
    }
    return stem;
}

namespace {

// The films of filmList(); without a palette the colour names and file stems stay empty.
std::vector<ExportFilm> makeFilms(const std::string& baseName, const std::vector<StencilLayer>& layers,
                              const FilmListOptions& options, const PaletteManager* palette) {
    std::vector<ExportFilm> films;
    // Contours of the visionPoly engine run through pixel centres and are moved to the pixel
    // edges; those of other engines pass through. The conversion may drop everything, so paths are
    // tested for emptiness again after it.
    const auto cutContours = [&](PathList paths) {
        return options.tracingEngine == TracingEngine::visionPoly ? PixelEdgeOutline::outline(paths) : paths;
    };
    // Adhesive mode yields one film at most and does not look at the layers. Without usable paths
    // the list is empty, which exportBundle reports as an error.
    if (options.isAdhesive) {
        if (!options.adhesivePaths.empty()) {
            ExportFilm f;
            f.number = 1;
            f.colorName = kAdhesiveName;
            f.color = StencilColor(40, 40, 40);
            f.paths = cutContours(options.adhesivePaths);
            if (f.paths.empty()) return films;
            if (palette) f.fileStem = fileSafe(baseName, "Stencil") + "_" + kAdhesiveName;
            films.push_back(std::move(f));
        }
        return films;
    }
    const int count = std::clamp(options.subFoilCount, 1, 8);
    for (size_t i = 0; i < layers.size(); ++i) {
        const StencilLayer& layer = layers[i];
        // getColorDescription takes its channels in the order blue, green, red.
        const std::string name = !palette              ? std::string()
                                 : options.isDarkShirt ? std::string(kBleachName)
                                                       : palette->getColorDescription(layer.color.b, layer.color.g, layer.color.r);
        for (SubFoilSplitter::FoilPart& part : SubFoilSplitter::foilParts(layer, options.splitMode, count)) {
            if (part.paths.empty()) continue;
            ExportFilm f;
            // The number is the layer's place in the spraying order, not a count of films. If the
            // second of three layers has no contours, the films are numbered 1 and 3; all parts of
            // a split layer share one number and differ by suffix.
            f.number = static_cast<int>(i) + 1;
            f.suffix = part.suffix;
            f.color = layer.color;
            f.colorName = name;
            f.paths = cutContours(std::move(part.paths));
            if (f.paths.empty()) continue;
            if (palette) f.fileStem = filmStem(baseName, f.number, name, part.suffix);
            films.push_back(std::move(f));
        }
    }
    return films;
}

}  // namespace

std::vector<ExportFilm> filmList(const std::string& baseName, const std::vector<StencilLayer>& layers,
                                 const FilmListOptions& options, const PaletteManager& palette) {
    return makeFilms(baseName, layers, options, &palette);
}

// Gives the same films in the same order as filmList, without needing a palette. File stems stay
// empty, so the result suits measuring and drawing but not the functions that name files by stem.
std::vector<ExportFilm> filmContours(const std::vector<StencilLayer>& layers, const FilmListOptions& options) {
    return makeFilms(std::string(), layers, options, nullptr);
}

namespace {

// Both the sheets and the length figures take their options from here, so the limits hold for both
// alike. A width of 2000000 px is cut to 1000000, an infinite one becomes 0. Margin, mark and
// weeding values are passed on unchanged.
CutSheet::Options sheetOptions(const SheetSettings& s) {
    CutSheet::Options o;
    o.imageWidthPx = std::clamp(finiteOr(s.imageWidthPx, 0), 0.0, kMaxImagePx);
    o.imageHeightPx = std::clamp(finiteOr(s.imageHeightPx, 0), 0.0, kMaxImagePx);
    o.motifWidthMM = std::clamp(finiteOr(s.motifWidthMM, 0), 0.0, kMaxMotifMM);
    o.motifHeightMM = std::clamp(finiteOr(s.motifHeightMM, 0), 0.0, kMaxMotifMM);
    o.marginMM = s.marginMM;
    o.passmarksEnabled = s.passmarksEnabled;
    o.passmarkSizeMM = s.passmarkSizeMM;
    o.passTypeHole = s.passTypeHole;
    o.holeDiameterMM = s.holeDiameterMM;
    o.weedingLines = s.enableWeedingLines;
    o.weedingGridMM = s.weedingGridMM;
    o.weedingGapMM = s.weedingGapMM;
    return o;
}

// An installed kerf compensation adjusts what is cut (the default passes the paths through).
PathList compensated(const ExportFilm& film, const CutSheet::Options& o) {
    // The kerf compensation gets the scale of the width alone; 0 tells it that there is no usable
    // scale.
    const double mmPerPx = o.imageWidthPx > 0 ? o.motifWidthMM / o.imageWidthPx : 0;
    return kerfHooks().apply(film.paths, mmPerPx);
}

}  // namespace

// Uses the same options and compensation as sheetFor. Changing one of the two without the other
// would make the listed lengths differ from the contours drawn.
double cutLengthMM(const ExportFilm& film, const SheetSettings& settings) {
    const CutSheet::Options o = sheetOptions(settings);
    double total = 0;
    for (const CutContour& c : CutSheet::motifContours(compensated(film, o), o)) total += c.length();
    return total;
}

// Whole seconds, rounded down: 1234 mm at 20 mm/s is 61.7, so 61. A NaN or negative length counts
// as 0, and the upper cap keeps the result finite for an infinite length.
double cuttingSeconds(double lengthMM, double speedMMPerSec) {
    const double speed = std::isfinite(speedMMPerSec) ? std::max(speedMMPerSec, 1.0) : 1.0;
    const double length = std::isnan(lengthMM) ? 0.0 : std::max(lengthMM, 0.0);
    return std::min(std::trunc(length / speed), 1e15);
}

// The title is set in any case, the engraved label just when engraving is on; otherwise it is
// empty. Callers can read `engraveLeftOut` of the result to learn that the label found no room.
CutSheet sheetFor(const ExportFilm& film, const std::string& baseName, const SheetSettings& s) {
    CutSheet::Options o = sheetOptions(s);
    o.engraveLabel = s.enableEngraveText ? filmLabel(film, baseName) : std::string();
    CutSheet sheet = CutSheet::build(compensated(film, o), o);
    sheet.title = filmLabel(film, baseName);
    sheet.color = film.color;
    return sheet;
}

// Returns nothing when the scale is unusable or no outline is found; the bundle treats that as a
// note, not an error. Number, suffix and colour keep their defaults, and the stem carries no
// number.
std::optional<ExportFilm> silhouetteFilm(const BundleParameters& p) {
    const double mmPerPx = mmPerPixel(settingsOf(p));
    if (!(mmPerPx > 0)) return std::nullopt;
    const int w = static_cast<int>(std::clamp(finiteOr(p.imageWidthPx, 0), 0.0, kMaxImagePx));
    const int h = static_cast<int>(std::clamp(finiteOr(p.imageHeightPx, 0), 0.0, kMaxImagePx));
    // Gaps of up to about 3 mm between the motif's pieces are bridged in the joined outline.
    const int mergeRadius = static_cast<int>(std::clamp(std::round(1.5 / mmPerPx), 2.0, 200.0));
    // The radius is 1.5 mm in pixels: at 0.2 mm per pixel 7.5 rounds to 8. It is held between 2
    // and 200 pixels.
    const auto silhouette = SilhouetteBuilder::build(p.layers, w, h, mergeRadius, p.subjectMask, 0, mmPerPx);
    if (!silhouette) return std::nullopt;
    // The joined outline is preferred, the separate pieces are the fallback. The reference points
    // into `silhouette`, which must outlive it.
    const PathList& outline = silhouette->merged.empty() ? silhouette->separate : silhouette->merged;
    if (outline.empty()) return std::nullopt;
    ExportFilm f;
    f.colorName = "Silhouette";
    f.paths = outline;
    f.fileStem = fileSafe(p.baseName, "Stencil") + "_Silhouette";
    return f;
}

// Checks that need no output come first, so unusable input leaves the target folder untouched.
// From the staging folder on, any exception destroys `staging`, which clears what was written; the
// final name appears with the commit.
std::vector<std::filesystem::path> exportBundle(const BundleParameters& p, const PaletteManager& palette) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (p.targetFolder.empty() || !fs::is_directory(p.targetFolder, ec))
        throw ExportError("target folder does not exist: " + p.targetFolder.string());
    const SheetSettings settings = settingsOf(p);
    if (!(mmPerPixel(settings) > 0) || !(finiteOr(p.imageHeightPx, 0) > 0) || !(finiteOr(p.motifHeightMM, 0) > 0))
        throw ExportError("motif or picture size is not usable");

    FilmListOptions fo;
    fo.splitMode = p.splitMode;
    fo.isAdhesive = p.isAdhesive;
    fo.adhesivePaths = p.adhesivePaths;
    fo.isDarkShirt = p.isDarkShirt;
    fo.subFoilCount = p.subFoilCount;
    fo.tracingEngine = p.tracingEngine;
    const std::vector<ExportFilm> films = filmList(p.baseName, p.layers, fo, palette);
    // Later code relies on this check: `sheets.front()` needs at least one film.
    if (films.empty()) throw ExportError("there are no films with contours to export");

    const std::string base = fileSafe(p.baseName, "Stencil");
    StagingFolder staging(p.targetFolder, base + "_Bundle");
    // Files in the order they were written; the source of both the zip entries and the returned
    // list.
    std::vector<fs::path> staged;
    // A writer that fails says why in its error text.
    auto stage = [&](const std::string& name, const std::function<bool(const fs::path&, std::string*)>& write) {
        // The name is recorded before the writer runs, so a file left half written by a failure is
        // known to the clean-up too.
        const fs::path file = staging.file(name);
        std::string error;
        if (!write(file, &error)) throw ExportError("cannot write " + name + (error.empty() ? "" : ": " + error));
        staged.push_back(file);
        // The callback sees the path inside the staging folder, which stops being valid with the
        // commit. The lasting paths are those returned at the end.
        if (p.onFileWritten) p.onFileWritten(file);
    };

    // Runs parallel to `films`: sheets[i] belongs to films[i], which the job sheet loop below
    // depends on.
    std::vector<CutSheet> sheets;
    sheets.reserve(films.size());
    for (const ExportFilm& film : films) {
        sheets.push_back(sheetFor(film, p.baseName, settings));
        const CutSheet& sheet = sheets.back();
        stage(film.fileStem + ".svg",
              [&](const fs::path& f, std::string* e) { return SvgWriter::write(sheet, p.overcutMM, f, e); });
        if (p.exportDXF)
            stage(film.fileStem + ".dxf",
                  [&](const fs::path& f, std::string* e) { return DxfWriter::write(sheet, f, e); });
    }

    std::vector<std::string> notes;
    bool engraveLeftOut = std::any_of(sheets.begin(), sheets.end(), [](const CutSheet& s) { return s.engraveLeftOut; });
    std::optional<ExportFilm> outline;
    // Kept apart from `sheets` so that the control picture shows the colour films alone, yet held
    // until the job sheet needs it.
    std::optional<CutSheet> outlineSheet;
    if (p.includeSilhouette) {
        outline = silhouetteFilm(p);
        if (outline) {
            const CutSheet& sheet = outlineSheet.emplace(sheetFor(*outline, p.baseName, settings));
            engraveLeftOut = engraveLeftOut || sheet.engraveLeftOut;
            stage(outline->fileStem + ".svg",
                  [&](const fs::path& file, std::string* e) { return SvgWriter::write(sheet, p.overcutMM, file, e); });
            if (p.exportDXF)
                stage(outline->fileStem + ".dxf",
                      [&](const fs::path& file, std::string* e) { return DxfWriter::write(sheet, file, e); });
        } else {
            notes.push_back(p.labels.noSilhouette);
        }
    }
    // One note for the whole bundle, however many films lost their label.
    if (engraveLeftOut) notes.push_back(p.labels.noEngraveRoom);
    if (p.exportSubstrateControl) {
        stage(base + "_Kontrolle.png",
              [&](const fs::path& f, std::string* e) {
                  return FilmPngWriter::writeComposite(sheets, f, kControlDPI, e);
              });
    }

    JobSheet job = jobSheetBase(p.baseName, settings, &sheets.front(), p.presetName, p.substrateDesc, p.dateText,
                                p.labels);
    for (size_t i = 0; i < films.size(); ++i)
        job.films.push_back(jobSheetFilm(films[i], sheets[i], settings, p.cuttingSpeedMMPerSec));
    // The sheet lists what the bundle holds: the outline stencil is cut too, so it counts in the totals.
    if (outline) {
        // The reference stays valid as long as job.films does not grow again, so nothing may be
        // added while it is in use.
        JobSheetFilm& listed =
            job.films.emplace_back(jobSheetFilm(*outline, *outlineSheet, settings, p.cuttingSpeedMMPerSec));
        listed.outline = true;
        // Replaces the name "Silhouette" in the list by the translated caption. The sheet was
        // built earlier, so its title and engraving keep "Silhouette".
        listed.colorName = p.labels.outline;
    }
    // Comes after the outline was added, otherwise its length would be missing from the totals.
    setTotals(job, p.cuttingSpeedMMPerSec);
    if (p.isAdhesive) {
        // The adhesive film serves every colour: list the spraying order.
        for (size_t i = 0; i < p.layers.size(); ++i) {
            const StencilColor& c = p.layers[i].color;
            notes.push_back(std::to_string(i + 1) + ". " + palette.getColorDescription(c.b, c.g, c.r) + " (" +
                            c.hex() + ")");
        }
    }
    job.notes = notes;
    stage(base + "_Jobsheet.pdf",
          [&](const fs::path& f, std::string* e) { return JobSheetPdf::writeJobSheet(job, f, e); });

    if (p.createZip) {
        std::vector<ZipEntry> entries;
        // The list is complete before the zip is staged, so the archive holds every file written
        // so far, the job sheet included, but not itself. Entries are bare file names without a
        // folder.
        for (const fs::path& f : staged) entries.push_back({f, f.filename().string()});
        stage(base + "_Bundle.zip", [&](const fs::path& f, std::string* e) { return ZipArchive::write(f, entries, e); });
    }

    // Must follow the last write, since the staged paths no longer exist afterwards. The returned
    // paths are rebuilt from the folder commit() reports, which may carry a number such as "-2"
    // when the plain name was taken.
    const fs::path finalFolder = staging.commit();
    std::vector<fs::path> written;
    for (const fs::path& f : staged) written.push_back(finalFolder / f.filename());
    return written;
}

// Returns how many films were written. A film that fails is reported through the callback and does
// not stop the others. The callbacks are called from inside the parallel work, possibly several at
// once, so they must be thread-safe.
int exportPNGSeries(const std::vector<ExportFilm>& films, const std::string& baseName, const SheetSettings& settings,
                    const std::filesystem::path& folder, double dpi, const PngSeriesProgress& progress) {
    if (films.empty()) return 0;
    // Films are drawn and encoded side by side, as many at a time as threads and memory allow (a film
    // at 300 dpi takes tens of megabytes; huge sheets are drawn one at a time, each on all threads).
    const CutSheet first = sheetFor(films.front(), baseName, settings);
    const double used = FilmPngWriter::effectiveDPI(first, dpi);
    // Four bytes per pixel, with the first sheet's size taken for all films. A sheet of 254 × 508
    // mm at 300 dpi has about 3001 × 6001 pixels, 72 MB, so the memory limit allows 20 at a time.
    const double filmBytes = 4 * (first.widthMM * used / 25.4 + 1) * (first.heightMM * used / 25.4 + 1);
    const double perFilm = filmBytes > 1 ? filmBytes : 1;  // also for an unusable size (NaN)
    const size_t byMemory = size_t(std::clamp(std::floor(kPngSeriesMemory / perFilm), 1.0, 64.0));
    const size_t atOnce = std::min<size_t>(byMemory, size_t(ParallelWork::threadCount()));
    // char instead of bool on purpose: std::vector<bool> packs its elements into shared bits, and
    // threads setting neighbouring ones would race.
    std::vector<char> written(films.size(), 0);
    // Works in batches: 45 films at 20 a time run as 20, 20 and 5.
    for (size_t begin = 0; begin < films.size(); begin += atOnce) {
        const size_t end = std::min(films.size(), begin + atOnce);
        ParallelWork::forEach(end - begin, [&](size_t k) {
            const size_t i = begin + k;
            // Asked once per film before it starts. A cancelled film calls neither callback, and
            // films already being drawn are finished.
            if (progress.cancelled && progress.cancelled()) return;
            const std::string name = films[i].fileStem + ".png";
            std::string error;
            try {
                const CutSheet sheet = i == 0 ? first : sheetFor(films[i], baseName, settings);
                written[i] = FilmPngWriter::write(sheet, folder / name, dpi, &error) ? 1 : 0;
            } catch (const std::exception& e) {
                written[i] = 0;  // out of memory for this film: the others are still written
                error = e.what();
            }
            if (written[i] && progress.filmWritten) progress.filmWritten();
            if (!written[i] && progress.filmFailed) progress.filmFailed(name, error);
        });
    }
    return int(std::count(written.begin(), written.end(), 1));
}

// Any format other than "DXF", in upper or lower case, gives SVG; the overcut applies to SVG
// alone. A film that cannot be written is skipped and the rest go on, so a shorter list than
// `films` is the sign of failure.
std::vector<std::filesystem::path> writeCutFiles(const std::vector<ExportFilm>& films, const std::string& baseName,
                                                 const SheetSettings& settings, const std::string& format,
                                                 double overcutMM, const std::filesystem::path& folder,
                                                 std::string* error,
                                                 const std::function<void(const std::string& fileStem)>& onLabelLeftOut) {
    std::vector<std::filesystem::path> written;
    const bool dxf = upper(format) == "DXF";
    for (const ExportFilm& film : films) {
        const CutSheet sheet = sheetFor(film, baseName, settings);
        const auto file = folder / (film.fileStem + (dxf ? ".dxf" : ".svg"));
        std::string why;
        const bool ok = dxf ? DxfWriter::write(sheet, file, &why) : SvgWriter::write(sheet, overcutMM, file, &why);
        if (ok) {
            written.push_back(file);
            // Reported after a successful write, so the caller hears of a missing label just for
            // files that exist.
            if (sheet.engraveLeftOut && onLabelLeftOut) onLabelLeftOut(film.fileStem);
        } else if (error && error->empty()) {
            *error = why;
        }
    }
    return written;
}

// Works without films too: the sheet size and totals are then 0. Sheets are built in the films'
// order, so both lists share an index.
bool exportReportPDF(const std::filesystem::path& file, const std::vector<ExportFilm>& films,
                     const SheetSettings& settings, const ReportParameters& report, std::string* error) {
    std::vector<CutSheet> sheets;
    for (const ExportFilm& f : films) sheets.push_back(sheetFor(f, report.projectName, settings));
    JobSheet job = jobSheetBase(report.projectName, settings, sheets.empty() ? nullptr : &sheets.front(),
                                report.presetName, report.substrateDesc, report.dateText, report.labels);
    for (size_t i = 0; i < films.size(); ++i) {
        job.films.push_back(jobSheetFilm(films[i], sheets[i], settings, report.speedMMPerSec));
        // Mixes are looked up by the colour's hex text, so all films of one colour, such as the
        // parts of a split layer, get the same note.
        const auto mix = report.colorMixes.find(films[i].color.hex());
        if (mix != report.colorMixes.end()) job.films.back().note = mix->second;
    }
    setTotals(job, report.speedMMPerSec);
    job.costLines = report.costLines;
    job.notes = report.notes;
    return JobSheetPdf::writeReport(job, file, error);
}

}  // namespace StencilExporter
}  // namespace stencil
