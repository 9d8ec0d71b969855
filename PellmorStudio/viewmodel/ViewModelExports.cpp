// File exports of the open project besides the bundle: the hand-over files for an outside cutting
// program, the PNG series of the films, the tiles for a small plotter bed and the one-page report.

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>

#include "StencilCore/engine/WorkshopAnalysis.h"
#include "StencilCore/export/TileExporter.h"
#include "kit/DisplayNames.h"
#include "kit/LanguageService.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

// Gathers the per-call measures and the project's own switches into the one settings value that
// the hand-over files, PNG series, tiles and report all use, so their sheets agree. A new sheet
// option belongs here rather than in a single export.
StencilExporter::SheetSettings StencilProjectViewModel::sheetSettings(double motifWidthMM, double marginMM,
                                                                      double passSzMM, bool holeType,
                                                                      double holeDiameterMM) const
{
    StencilExporter::SheetSettings s;
    s.imageWidthPx = workWidth_;
    s.imageHeightPx = workHeight_;
    s.motifWidthMM = motifWidthMM;
    // The height follows the picture's proportions: 300 mm wide at 1200 x 800 px gives 300 * 800 /
    // 1200 = 200 mm. The double comes first in the product, so nothing is rounded to whole
    // numbers. Without a picture width the motif is taken as square, which avoids dividing by
    // zero.
    s.motifHeightMM = workWidth_ > 0 ? motifWidthMM * workHeight_ / workWidth_ : motifWidthMM;
    s.marginMM = marginMM;
    s.passmarkSizeMM = passSzMM;
    s.passTypeHole = holeType;
    s.holeDiameterMM = holeDiameterMM;
    s.passmarksEnabled = passmarksEnabled_;
    s.enableEngraveText = enableEngraveText_;
    // Weeding lines need both the user's switch and an adhesive project. The switch itself keeps
    // its value when the project is not adhesive, and the grid is passed as 0 then.
    s.enableWeedingLines = enableWeedingLines_ && isAdhesive_;
    s.weedingGridMM = isAdhesive_ ? weedingGridEffective() : 0;
    s.weedingGapMM = weedingGapEffective();
    return s;
}

// Builds the film list from the present layers and modes, split into part-films by the effective
// sub-foil count. The PNG series, tiles and report use it; the hand-over builds its own list
// because it wants whole films.
std::vector<StencilExporter::ExportFilm> StencilProjectViewModel::currentFilms(const PaletteManager& paletteMgr) const
{
    StencilExporter::FilmListOptions options;
    options.splitMode = splitMode_;
    options.isAdhesive = isAdhesive_;
    options.adhesivePaths = isAdhesive_ ? effectiveAdhesivePaths() : PathList{};
    options.isDarkShirt = isBleachMode_;
    options.tracingEngine = selectedEngine();  // polygon contours are cut on pixel edges
    options.subFoilCount = effectiveSubFoilCount();
    return StencilExporter::filmList(baseName_.toStdString(), layers_, options, paletteMgr);
}

namespace {

// Makes `folder` and its parents; the system's reason when it cannot.
std::optional<QString> makeFolder(const QString& folder)
{
    // The overload with an error code reports failure without throwing, and a folder that already
    // exists is no error. A filled result means failure here, so callers read "if
    // (makeFolder(...))" as "if it could not be made".
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), error);
    if (!error) return std::nullopt;
    return QString::fromStdString(error.message());
}

}  // namespace

// Writes the cut files and returns their URLs, or an empty list when there is nothing to write or
// writing fails. The error text is set for a folder that cannot be made and for a write that
// yields no file; a project without layers or matching films leaves it untouched.
std::vector<QUrl> StencilProjectViewModel::generateHandoverFile(const PaletteManager& paletteMgr, const QString& format,
                                                                double motifWidthMM, double marginMM, double passSzMM,
                                                                bool markTypeHole, double holeDiameterMM,
                                                                double overcutMM, QString* error, bool* labelsLeftOut)
{
    // Set ahead of the early returns, so the caller finds a defined value on those paths as well.
    if (labelsLeftOut) *labelsLeftOut = false;
    if (layers_.empty() || workWidth_ < 1 || workHeight_ < 1) return {};
    // The active layer's films A and B (the whole film, not its part-films), or the adhesive film.
    StencilExporter::FilmListOptions options;
    options.splitMode = splitMode_;
    options.isAdhesive = isAdhesive_;
    options.adhesivePaths = isAdhesive_ ? effectiveAdhesivePaths() : PathList{};
    options.isDarkShirt = isBleachMode_;
    options.tracingEngine = selectedEngine();  // polygon contours are cut on pixel edges
    options.subFoilCount = 1;
    std::vector<StencilExporter::ExportFilm> films =
        StencilExporter::filmList(baseName_.toStdString(), layers_, options, paletteMgr);
    if (!isAdhesive_) {
        // Film numbers are compared counting from 1 while the layer index counts from 0: with
        // index 2 active, the films numbered 3 stay. Adhesive films skip this filter because they
        // are not picked by layer.
        const int number = activeLayerIndex_ + 1;
        films.erase(std::remove_if(films.begin(), films.end(),
                                   [number](const StencilExporter::ExportFilm& f) { return f.number != number; }),
                    films.end());
    }
    if (films.empty()) return {};

    // A folder set in exportRuns_ takes precedence; otherwise the files go to a "handover" folder
    // below the application's cache location.
    QString folder = exportRuns_.handoverFolder;
    if (folder.isEmpty())
        folder = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("handover"));
    if (const std::optional<QString> why = makeFolder(folder)) {
        if (error) *error = QDir::toNativeSeparators(folder) + QStringLiteral(": ") + *why;
        return {};
    }

    // Written here and now, on the GUI thread; it counts as an export in flight while it writes all the same.
    const ExportsInFlight::Ticket writing = exportRuns_.inFlight.begin();
    std::string why;
    bool leftOut = false;
    // The label callback refers to a local flag, which works because the call finishes before the
    // flag is read below. The flag is handed on even if no file was written.
    const std::vector<std::filesystem::path> written = StencilExporter::writeCutFiles(
        films, baseName_.toStdString(), sheetSettings(motifWidthMM, marginMM, passSzMM, markTypeHole, holeDiameterMM),
        format.toStdString(), overcutMM, folder.toStdString(), &why, [&leftOut](const std::string&) { leftOut = true; });
    // The reason is passed on when the list came back empty. If some files were written, the
    // caller gets their URLs and the error text stays as it was.
    if (written.empty() && error) *error = QString::fromStdString(why);
    if (labelsLeftOut) *labelsLeftOut = leftOut;
    std::vector<QUrl> urls;
    for (const std::filesystem::path& file : written) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    return urls;
}

// Writes the series on the calling thread and returns the exporter's count. It has no progress,
// cancelling or finished signal; startPNGSeriesExport does the same work in the background with
// all three.
int StencilProjectViewModel::exportPNGSeries(const QUrl& folder, const PaletteManager& paletteMgr, double motifWidthMM,
                                             double marginMM, double passSzMM, bool holeType, double holeDiameterMM)
{
    if (layers_.empty() || workWidth_ < 1 || workHeight_ < 1) return 0;
    // Written as a negated comparison so that NaN is caught too: NaN > 0 is false, just as for 0
    // or -5. Infinity passes that test and needs the second one. Such widths are replaced by the
    // last motif width.
    if (!(motifWidthMM > 0) || !std::isfinite(motifWidthMM)) motifWidthMM = lastMotifWidthMM_;
    const QString path = folder.toLocalFile();
    // A URL that is not a local file gives an empty path. The reason from makeFolder is dropped
    // here, since the return value has room for a count alone.
    if (path.isEmpty() || makeFolder(path)) return 0;
    return StencilExporter::exportPNGSeries(currentFilms(paletteMgr), baseName_.toStdString(),
                                            sheetSettings(motifWidthMM, marginMM, passSzMM, holeType, holeDiameterMM),
                                            path.toStdString());
}

// What the GUI thread and the running PNG series share.
struct ExportRuns::PngSeriesRun {
    // Both values cross threads while the series runs: the worker side counts films up and the GUI
    // thread reads them, while the stop flag travels the other way. Hence the atomics.
    std::atomic<int64_t> written{0};
    std::atomic<bool> cancelled{false};
    // Set before the task starts and just read afterwards, so it needs neither an atomic nor the
    // lock.
    int64_t expected = 0;
    // Guards the list below, because films are written side by side and several may fail at the
    // same moment. Take it for reading as well.
    std::mutex failuresLock;
    QStringList failures;  // "<file>: <reason>" of every film not written
};

bool StencilProjectViewModel::startPNGSeriesExport(const QUrl& folder, const PaletteManager& paletteMgr,
                                                   double motifWidthMM, double marginMM, double passSzMM,
                                                   bool holeType, double holeDiameterMM)
{
    // A non-null pngSeriesRun is the mark of a running series, so a second start is turned down
    // until the completion handler clears it. A false result means nothing was started and no
    // finished signal was sent.
    if (exportRuns_.pngSeriesRun || layers_.empty() || workWidth_ < 1 || workHeight_ < 1) return false;
    if (!(motifWidthMM > 0) || !std::isfinite(motifWidthMM)) motifWidthMM = lastMotifWidthMM_;
    const QString path = folder.toLocalFile();
    if (path.isEmpty()) return false;
    std::vector<StencilExporter::ExportFilm> films = currentFilms(paletteMgr);
    if (films.empty()) return false;
    // A folder that cannot be made ends the series at once, with the reason.
    if (const std::optional<QString> why = makeFolder(path)) {
        const QString failure = QDir::toNativeSeparators(path) + QStringLiteral(": ") + *why;
        // The signal goes out before this function returns, so a listener must be connected before
        // the start. No run or ticket exists yet on this path, so nothing has to be cleared.
        emit pngSeriesFinished(0, int(films.size()), false, path, {failure});
        return true;
    }

    // Shared by the member, the worker and the completion handler. The counters and failures
    // therefore outlive the reset of the member and can still be read for the final report.
    auto run = std::make_shared<ExportRuns::PngSeriesRun>();
    run->expected = int64_t(films.size());
    emit objectWillChange();
    exportRuns_.pngSeriesRun = run;
    // Registers the series with the exports in flight, giving them a way to stop it and a way to
    // ask for its progress. Both callbacks go through the member, which is why it is set first.
    exportRuns_.pngSeriesTicket = exportRuns_.inFlight.begin([this] { cancelPNGSeriesExport(); }, [this] {
        const auto [written, expected] = pngSeriesProgress();
        return ExportsInFlight::Progress{written, expected, locf("Film %@ von %@ geschrieben", {written, expected})};
    });
    // Name, settings, films and target are worked out on the GUI thread and given to the worker as
    // its own values. The worker captures no view model, so edits made during the export do not
    // reach it.
    const std::string base = baseName_.toStdString();
    const StencilExporter::SheetSettings settings =
        sheetSettings(motifWidthMM, marginMM, passSzMM, holeType, holeDiameterMM);
    exportRuns_.pngSeriesTask.start<int>(
        this,
        [run, films = std::move(films), base, settings, target = path.toStdString()](const CancellationToken& cancel) {
            StencilExporter::PngSeriesProgress progress;
            progress.filmWritten = [run] { run->written.fetch_add(1); };
            // Two sources can stop the series: the user's flag in the run and the task's own
            // token. Either one is enough.
            progress.cancelled = [run, cancel] { return run->cancelled.load() || cancel.isCancelled(); };
            progress.filmFailed = [run](const std::string& file, const std::string& error) {
                const std::lock_guard<std::mutex> hold(run->failuresLock);
                run->failures << QString::fromStdString(file) + QStringLiteral(": ") + QString::fromStdString(error);
            };
            return StencilExporter::exportPNGSeries(films, base, settings, target, 300, progress);
        },
        [this, run, path](int written) {
            emit objectWillChange();
            // Cleared before the finished signal, so a listener may start the next series straight
            // away. The captured run keeps the results alive for the lines below.
            exportRuns_.pngSeriesRun.reset();
            exportRuns_.pngSeriesTicket.end();
            QStringList failures;
            {
                // The list is copied under the lock, then sorted and sent without it, so no
                // listener runs while the lock is held.
                const std::lock_guard<std::mutex> hold(run->failuresLock);
                failures = run->failures;
            }
            failures.sort();  // films are written side by side: their failures come in any order
            emit pngSeriesFinished(written, int(run->expected), run->cancelled.load(), path, failures);
        });
    return true;
}

void StencilProjectViewModel::cancelPNGSeriesExport()
{
    // Raises the flag and leaves the run in place. The series counts as running until the
    // completion handler has cleared it, and a new start is refused until then.
    if (exportRuns_.pngSeriesRun) exportRuns_.pngSeriesRun->cancelled = true;
}

std::pair<int64_t, int64_t> StencilProjectViewModel::pngSeriesProgress() const
{
    const std::shared_ptr<ExportRuns::PngSeriesRun>& run = exportRuns_.pngSeriesRun;
    if (!run) return {0, 0};
    // Capped so that a progress display cannot pass its end: 9 counted of 8 expected is shown as 8
    // of 8. Without a run the answer is 0 of 0, so a caller must not divide by the second number
    // unchecked.
    return {std::min(run->written.load(), run->expected), run->expected};
}

// Common to the direct and the background tile export, so both cut the same films with the same
// plan. The callbacks are left for the caller to set, since each of the two reports in its own
// way.
StencilExporter::TileParameters StencilProjectViewModel::tileParameters(double motifWidthMM, double marginMM,
                                                                       double passSzMM, bool holeType,
                                                                       double holeDiameterMM,
                                                                       const PaletteManager& paletteMgr,
                                                                       const QUrl& targetFolder) const
{
    StencilExporter::TileParameters parameters;
    parameters.targetFolder = targetFolder.toLocalFile().toStdString();
    parameters.baseName = baseName_.toStdString();
    parameters.films = currentFilms(paletteMgr);
    parameters.settings = sheetSettings(motifWidthMM, marginMM, passSzMM, holeType, holeDiameterMM);
    parameters.plan = tilePlan(motifWidthMM, marginMM);
    parameters.overcutMM = overcutMM_;
    // startTileExport counts two files per film and tile while this is on; its expected total
    // follows the flag.
    parameters.exportDXF = true;
    return parameters;
}

QString StencilProjectViewModel::tileExportDoneNote(const TilePlan& plan,
                                                    const std::vector<std::filesystem::path>& written,
                                                    bool labelsLeftOut) const
{
    // Shows just the name of the folder that holds the first file: a file in "/out/Motif" gives
    // "Motif". With no files there is no first entry to look at, so the name stays empty.
    const QString where =
        written.empty() ? QString() : QFileInfo(QString::fromStdString(written.front().parent_path().string())).fileName();
    const QString done =
        locf("%@ Kacheln (%@ Dateien) nach „%@“ exportiert.", {int64_t(plan.count()), int64_t(written.size()), where});
    if (!labelsLeftOut) return done;
    return done + QLatin1Char(' ') + loc("Gravur-Text weggelassen: Der Rand der Kacheln ist zu schmal dafür.");
}

void StencilProjectViewModel::exportTiles(double motifWidthMM, double marginMM, double passSzMM, bool holeType,
                                          double holeDiameterMM, const PaletteManager& paletteMgr,
                                          const QUrl& targetFolder)
{
    // This direct form blocks until the tiles are written and reports through the note alone. It
    // sets up no run and no ticket, and it does not emit tileExportFinished.
    if (layers_.empty() || workWidth_ < 1 || workHeight_ < 1) {
        wordTileExportNote([] { return loc("Keine Schablonen zum Exportieren."); });
        return;
    }
    StencilExporter::TileParameters parameters =
        tileParameters(motifWidthMM, marginMM, passSzMM, holeType, holeDiameterMM, paletteMgr, targetFolder);
    bool labelsLeftOut = false;
    parameters.onLabelLeftOut = [&labelsLeftOut](const std::string&) { labelsLeftOut = true; };
    try {
        const std::vector<std::filesystem::path> written = StencilExporter::exportTiles(parameters);
        // The plan, file list and flag are captured by value, so the wording does not depend on
        // locals that end with this call. The failure note below likewise copies the reason out of
        // the exception.
        wordTileExportNote([this, plan = parameters.plan, written, labelsLeftOut] {
            return tileExportDoneNote(plan, written, labelsLeftOut);
        });
    } catch (const std::exception& error) {
        wordTileExportNote([reason = QString::fromUtf8(error.what())] {
            return locf("Kachel-Export fehlgeschlagen: %@", {reason});
        });
    }
}

// What the GUI thread and the running export share: the count of files written so far and the stop.
struct ExportRuns::TileExportRun {
    std::atomic<int64_t> written{0};
    std::atomic<bool> cancelled{false};
    int64_t expected = 0;
    // Called on the worker's thread after a file is written, before the check for a stop.
    std::function<void(const std::filesystem::path&)> fileWritten;  // see setTileFileWrittenHook
};

namespace {
// Carries the worker's result to the completion handler. An error that is set means failure, and
// the file list is then still empty, because it is assigned only when the exporter returns
// normally.
struct TileExportOutcome {
    std::vector<std::filesystem::path> written;
    std::optional<std::string> error;
    bool labelsLeftOut = false;
};
}  // namespace

void StencilProjectViewModel::startTileExport(double motifWidthMM, double marginMM, double passSzMM, bool holeType,
                                              double holeDiameterMM, const PaletteManager& paletteMgr,
                                              const QUrl& targetFolder)
{
    // While an export runs, a further start returns without changing the note or sending a signal.
    if (exportRuns_.tileExportRun) return;
    if (layers_.empty() || workWidth_ < 1 || workHeight_ < 1) {
        wordTileExportNote([] { return loc("Keine Schablonen zum Exportieren."); });
        // The note is worded first because the signal passes its text along.
        emit tileExportFinished(false, tileExportNote_);
        return;
    }
    StencilExporter::TileParameters parameters =
        tileParameters(motifWidthMM, marginMM, passSzMM, holeType, holeDiameterMM, paletteMgr, targetFolder);
    auto run = std::make_shared<ExportRuns::TileExportRun>();
    // Films times tiles, doubled when DXF is written too: 3 films on 4 tiles give 3 * 4 * 2 = 24
    // files. The cast comes first so that the product is formed in 64 bits.
    run->expected = int64_t(parameters.films.size()) * parameters.plan.count() * (parameters.exportDXF ? 2 : 1);
    // The hook is copied into the run, so the worker does not read it from the view model while
    // the GUI thread may be setting a new one.
    run->fileWritten = exportRuns_.tileFileWritten;
    // Copied out before the parameters are moved into the worker, because the closing note still
    // needs the tile count.
    const TilePlan plan = parameters.plan;
    emit objectWillChange();
    exportRuns_.tileExportRun = run;
    exportRuns_.tileExportTicket = exportRuns_.inFlight.begin([this] { cancelTileExport(); }, [this] {
        const auto [written, expected] = tileExportProgress();
        return ExportsInFlight::Progress{written, expected,
                                         locf("%@ von %@ Kachel-Dateien geschrieben", {written, expected})};
    });
    wordTileExportNote([] { return loc("Kacheln werden exportiert …"); });

    exportRuns_.tileExportTask.start<TileExportOutcome>(
        this,
        [run, parameters = std::move(parameters)](const CancellationToken& cancel) mutable {
            const auto stopped = [run, cancel] { return run->cancelled.load() || cancel.isCancelled(); };
            // Stopping from inside the writer's report makes the exporter drop what it staged.
            parameters.onFileWritten = [run, stopped](const std::filesystem::path& file) {
                // The order matters: the finished file is counted, then the hook hears of it, then
                // the stop is checked. A cancel made from inside the hook thus takes effect at
                // this same file.
                run->written.fetch_add(1);
                if (run->fileWritten) run->fileWritten(file);
                if (stopped()) throw StencilExporter::ExportError("cancelled");
            };
            TileExportOutcome outcome;
            parameters.onLabelLeftOut = [&outcome](const std::string&) { outcome.labelsLeftOut = true; };
            // Catches a cancel that came before the worker got going, so the exporter is not even
            // entered.
            if (stopped()) {
                outcome.error = "cancelled";
                return outcome;
            }
            try {
                outcome.written = StencilExporter::exportTiles(parameters);
            } catch (const std::exception& error) {
                // A failure is turned into text here and travels back as part of the outcome, to
                // be worded on completion.
                outcome.error = error.what();
            }
            return outcome;
        },
        // The export counts as running until its worker has stopped: a cancelled one ends only here, once
        // the exporter has taken away what it staged.
        [this, plan, run](TileExportOutcome outcome) {
            emit objectWillChange();
            // The run and its ticket are released before any note or signal, so a listener that
            // reacts to the end can start another export.
            exportRuns_.tileExportRun.reset();
            exportRuns_.tileExportTicket.end();
            // Both conditions are needed. A cancel that arrives after the last check leaves no
            // error: the files are complete, and the export is reported as done. A cancelled
            // export ends with its note and sends no tileExportFinished.
            if (outcome.error && run->cancelled.load()) {
                wordTileExportNote([] { return loc("Kachel-Export abgebrochen."); });
                return;
            }
            const bool succeeded = !outcome.error;
            if (succeeded)
                wordTileExportNote([this, plan, written = outcome.written, leftOut = outcome.labelsLeftOut] {
                    return tileExportDoneNote(plan, written, leftOut);
                });
            else
                wordTileExportNote([reason = QString::fromStdString(*outcome.error)] {
                    return locf("Kachel-Export fehlgeschlagen: %@", {reason});
                });
            emit tileExportFinished(succeeded, tileExportNote_);
        });
}

void StencilProjectViewModel::cancelTileExport()
{
    // The worker stops at its next file and reports back; until then the export is still running.
    if (exportRuns_.tileExportRun) exportRuns_.tileExportRun->cancelled = true;
}

std::pair<int64_t, int64_t> StencilProjectViewModel::tileExportProgress() const
{
    const std::shared_ptr<ExportRuns::TileExportRun>& run = exportRuns_.tileExportRun;
    if (!run) return {0, 0};
    return {std::min(run->written.load(), run->expected), run->expected};
}

bool StencilProjectViewModel::exportReportPDF(const QUrl& file, double motifWidthMM, double marginMM,
                                              const QString& presetName, double speedMMPerSec, double passSzMM,
                                              bool holeType, double holeDiameterMM, const PaletteManager& paletteMgr,
                                              QString* error)
{
    // Collecting and writing are separate steps; here they run one after the other on the calling
    // thread. A caller that wants to write elsewhere can take the writer itself.
    const std::function<bool(std::string*)> write = reportPDFWriter(
        file, motifWidthMM, marginMM, presetName, speedMMPerSec, passSzMM, holeType, holeDiameterMM, paletteMgr);
    std::string why;
    // An empty writer means the project, file or width did not qualify. It has to be tested before
    // the call, since calling an empty std::function throws; the error text is then empty.
    if (write && write(&why)) return true;
    if (error) *error = QString::fromStdString(why);
    return false;
}

std::function<bool(std::string*)> StencilProjectViewModel::reportPDFWriter(
    const QUrl& file, double motifWidthMM, double marginMM, const QString& presetName, double speedMMPerSec,
    double passSzMM, bool holeType, double holeDiameterMM, const PaletteManager& paletteMgr)
{
    if (layers_.empty() || workWidth_ < 1 || workHeight_ < 1 || file.toLocalFile().isEmpty()) return {};
    // The width is not replaced by the last one here as it is for the PNG series. It must be a
    // real, positive number because it is divided by the pixel width further down.
    if (!std::isfinite(motifWidthMM) || motifWidthMM <= 0) return {};

    StencilExporter::ReportParameters report;
    report.projectName = baseName_.toStdString();
    report.presetName = presetName.toStdString();
    report.substrateDesc = substrateDisplayName(substrate_).toStdString();
    report.speedMMPerSec = speedMMPerSec;
    report.labels = jobSheetLabels();
    for (const auto& [hex, line] : paletteMgr.recipeLines()) report.colorMixes[hex] = line;
    // These findings enter the notes first; those of a workshop analysis made by the writer are
    // added after them.
    for (const PreflightIssue& issue : preflightIssues(motifWidthMM, marginMM, passSzMM, holeType, holeDiameterMM))
        report.notes.push_back(issue.text.toStdString());

    // The costs as the workshop shows them. The paint needs the workshop analysis: when it has not been run
    // for these layers, the report runs it on its own thread before writing (and lists its findings too).
    struct WorkshopRun {
        LayerList layers;
        int width, height;
        double mmPerPx, minWebMM, fanMM, nozzleMM, paintPricePerML;
    };
    const ProductionFigures::MotifCosts costs = motifCosts(motifWidthMM, marginMM, speedMMPerSec);
    std::optional<WorkshopRun> workshopRun;
    // The values are filled in by position, so their order must match the struct; swapped doubles
    // would still compile. The scale is motif width over pixel width: 300 mm on 1200 px gives 0.25
    // mm per pixel. If the paint amount is already known, no analysis is prepared.
    if (!costs.paintML)
        workshopRun = WorkshopRun{layers_,          workWidth_,         workHeight_,         motifWidthMM / workWidth_,
                                  minWebMM_,        workshopFanMM(),   workshopNozzleMM(), paintPricePerMl_};

    // Everything the writer reads is copied here; the films share their immutable masks and paths.
    return [path = std::filesystem::path(file.toLocalFile().toStdString()), films = currentFilms(paletteMgr),
            settings = sheetSettings(motifWidthMM, marginMM, passSzMM, holeType, holeDiameterMM),
            report = std::move(report), costs, workshopRun = std::move(workshopRun)](std::string* error) {
        // The captured values are constant inside the writer, so it fills copies. Calling it twice
        // therefore does not list the notes and costs twice.
        StencilExporter::ReportParameters filled = report;
        ProductionFigures::MotifCosts figures = costs;
        if (workshopRun) {
            const WorkshopAnalysis workshop =
                StencilAnalysis::computeWorkshop(workshopRun->layers, workshopRun->width, workshopRun->height,
                                                 workshopRun->mmPerPx, workshopRun->minWebMM, workshopRun->fanMM,
                                                 workshopRun->nozzleMM);
            // The paint has to be added before the cost texts are made below, because the total is
            // worded from these figures.
            figures = ProductionFigures::withPaint(figures, workshop.totalML(), workshopRun->paintPricePerML);
            for (const PreflightIssue& issue : workshopIssues(workshop))
                filled.notes.push_back(issue.text.toStdString());
        }
        const CostTexts texts = costTexts(figures);
        // This order of film, cutting, paint and total is the order in which the lines are handed
        // to the report.
        for (const QString& line : {texts.film, texts.cutting, texts.paint, texts.total})
            filled.costLines.push_back(line.toStdString());
        return StencilExporter::exportReportPDF(path, films, settings, filled, error);
    };
}
