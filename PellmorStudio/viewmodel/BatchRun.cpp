// The batch run: a list of pictures, each separated with the project's current settings on an engine of
// its own and written as a production bundle into a folder of its own. Pictures are handled one after
// another in the background, separation and bundle alike; the GUI thread only counts and reports between
// them. The open project — its layers, settings, history and engine — is never touched.

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <new>

#include "StencilCore/engine/SilhouetteBuilder.h"
#include "StencilCore/engine/StencilComputation.h"
#include "StencilCore/model/ProjectPictureFiles.h"
#include "kit/DisplayNames.h"
#include "kit/LanguageService.h"
#include "viewmodel/ImageLoader.h"
#include "viewmodel/PaletteSnapshot.h"
#include "viewmodel/PictureFileAccess.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

struct StencilProjectViewModel::BatchSettings {
    std::shared_ptr<StencilEngine> engine;  // the batch's own: its trace scale is no business of the project
    std::shared_ptr<const ForegroundSegmenter> segmenter;
    StencilComputation::SeparationSettings separation;
    StencilExporter::BundleParameters bundle;  // everything but the per-picture values
    std::shared_ptr<const PaletteSnapshot> palette;  // taken at the start: the library may be edited meanwhile
    std::array<std::string, 3> shadeLabels;          // worded at the start, on the GUI thread
    std::vector<QUrl> urls;
    QString folder;
    int exported = 0;
    int failed = 0;
};

namespace {

// Why a picture was not exported, worded when shown: one of our own sentences or the system's words.
using FailureReason = std::function<QString()>;

FailureReason ownReason(const char* german)
{
    return [german] { return loc(german); };
}

FailureReason systemReason(const std::string& text)
{
    return [text = QString::fromStdString(text)] { return text; };
}

struct BatchPicture {
    bool separated = false;
    std::vector<StencilLayer> layers;
    PathList adhesivePaths;
    int width = 0;
    int height = 0;
    std::optional<MaskBytes> subjectMask;
};

BatchPicture separatePicture(const QUrl& file, StencilEngine& engine, const StencilComputation::SeparationSettings& settings,
                             const std::shared_ptr<const ForegroundSegmenter>& segmenter, const CancellationToken& cancel,
                             FailureReason& failure)
{
    BatchPicture picture;
    const ImageLoader::WorkPicture loaded = ImageLoader::loadAtWorkSize(file, settings.motifWidthMM);
    if (!loaded.image) {
        failure = ownReason(LOC_NOOP("nicht lesbar, beschädigt oder kein Bild"));
        return picture;
    }
    const std::optional<StencilEngine::WorkImage> prepared =
        StencilEngine::prepareWorkImage(loaded.image, loaded.dimension);
    if (!prepared || !prepared->cgImage || cancel.isCancelled()) {
        failure = ownReason(cancel.isCancelled() ? LOC_NOOP("abgebrochen") : LOC_NOOP("zu groß zum Berechnen"));
        return picture;
    }
    StencilComputation::SeparationResult result = StencilComputation::runSeparation(
        engine, prepared->cgImage, prepared->workWidth, prepared->workHeight, settings, {}, cancel, segmenter);
    if (result.layers.empty() || cancel.isCancelled()) {
        failure = ownReason(cancel.isCancelled() ? LOC_NOOP("abgebrochen") : LOC_NOOP("keine Farbflächen gefunden"));
        return picture;
    }
    picture.separated = true;
    picture.layers = std::move(result.layers);
    picture.adhesivePaths = std::move(result.singleAdhesivePaths);
    // The layers' masks and contours are in work pixels: the bundle measures the picture by them.
    picture.width = prepared->workWidth;
    picture.height = prepared->workHeight;
    picture.subjectMask = SilhouetteBuilder::subjectMask(prepared->cgImage, picture.width, picture.height, segmenter);
    return picture;
}

// Separates the picture and writes its bundle into `<folder>/<picture's name>`; nothing when written, else
// why not. A failed or cancelled export leaves nothing behind, and neither does the folder made for it.
FailureReason exportPicture(const QUrl& file, const QString& folder, StencilEngine& engine,
                            const StencilComputation::SeparationSettings& settings,
                            const std::shared_ptr<const ForegroundSegmenter>& segmenter,
                            const StencilExporter::BundleParameters& bundle, const PaletteManager& palette,
                            const std::array<std::string, 3>& shadeLabels, const CancellationToken& cancel)
{
    FailureReason failure;
    BatchPicture picture = separatePicture(file, engine, settings, segmenter, cancel, failure);
    if (!picture.separated) return failure ? failure : ownReason(LOC_NOOP("keine Farbflächen gefunden"));
    if (cancel.isCancelled()) return ownReason(LOC_NOOP("abgebrochen"));
    // A name from the file system may be anything ("...png" would give ".."): made safe as every other
    // name taken from a file, so the bundle stays inside the chosen folder.
    const QString baseName = QString::fromStdString(ProjectPictureFiles::safeBaseName(
        ProjectPictureFiles::baseNameOfPicture(PictureFileAccess::pathBytes(file))));
    const QString subFolder = QDir(folder).filePath(baseName);
    const bool folderExisted = QDir(subFolder).exists();
    std::error_code made;
    std::filesystem::create_directories(subFolder.toStdString(), made);
    if (made) return systemReason(QDir::toNativeSeparators(subFolder).toStdString() + ": " + made.message());
    StencilExporter::BundleParameters parameters = bundle;
    parameters.targetFolder = subFolder.toStdString();
    parameters.baseName = baseName.toStdString();
    parameters.imageWidthPx = picture.width;
    parameters.imageHeightPx = picture.height;
    // The films are named as the window names this picture's layers: shades of one palette colour apart.
    std::vector<StencilColor> colors;
    for (const StencilLayer& layer : picture.layers) colors.push_back(layer.color);
    const PaletteSnapshot names(palette, colors, shadeLabels);
    parameters.layers = std::move(picture.layers);
    parameters.motifHeightMM = parameters.motifWidthMM * picture.height / std::max(picture.width, 1);
    parameters.adhesivePaths = std::move(picture.adhesivePaths);
    parameters.subjectMask = std::move(picture.subjectMask);
    // Stopping from inside the writer's report makes the exporter drop what it staged.
    parameters.onFileWritten = [cancel](const std::filesystem::path&) {
        if (cancel.isCancelled()) throw StencilExporter::ExportError("cancelled");
    };
    try {
        StencilExporter::exportBundle(parameters, names.manager());
        return {};
    } catch (const std::exception& error) {
        if (!folderExisted) QDir().rmdir(subFolder);
        return systemReason(error.what());
    }
}

}  // namespace

void StencilProjectViewModel::runBatch(const std::vector<QUrl>& urls, const QUrl& folder,
                                       const PaletteManager& paletteMgr, double motifWidthMM, double marginMM,
                                       double passSzMM, bool passHole, double holeDiameterMM,
                                       const QString& presetName, const QString& substrateDesc)
{
    if (exportRuns_.batchRunning || urls.empty()) return;

    auto batch = std::make_shared<BatchSettings>();
    batch->engine = std::make_shared<StencilEngine>();
    batch->segmenter = segmenter_;
    batch->palette = std::make_shared<const PaletteSnapshot>(paletteMgr);
    batch->shadeLabels = colorShadeLabels();
    batch->urls = urls;
    batch->folder = folder.toLocalFile();

    StencilComputation::SeparationSettings& s = batch->separation;
    s.k = kLayers_;
    s.bleedPx = bleedPx_;
    s.cleanVal = cleanVal_;
    s.bridgeWidth = isAdhesive_ || !std::isfinite(bridgeWidth_) || bridgeWidth_ <= 0
                        ? 0
                        : static_cast<int>(std::min(bridgeWidth_, 1.0e6));
    s.splitMode = isAdhesive_ ? false : splitMode_;
    s.isBleachMode = isBleachMode_;
    s.epsilon = rdpEpsilon_;
    s.minContourPoints = minContourPoints;
    s.tracingEngine = selectedEngine_;
    s.bridgeStyle = bridgeStyle_;
    s.maxBridgeLengthMM = maxBridgeLengthMM_;
    s.motifWidthMM = motifWidthMM;
    s.substrate = substrate_;
    s.substrateToleranceDE = substrateToleranceDE_;
    s.removeBackground = removeBackground_;
    s.backgroundMaskGrow = backgroundMaskGrow_;
    s.backgroundIllustrationMode = backgroundIllustrationMode_;
    s.accentColors = 0;
    s.stableBridges = stableBridges_;
    s.bridgeMaxSpanMM = bridgeMaxSpanMM_;
    s.isAdhesive = isAdhesive_;

    StencilExporter::BundleParameters& b = batch->bundle;
    b.motifWidthMM = motifWidthMM;
    b.marginMM = marginMM;
    b.passmarkSizeMM = passSzMM;
    b.passTypeHole = passHole;
    b.holeDiameterMM = holeDiameterMM;
    b.overcutMM = overcutMM_;
    b.exportDXF = true;
    b.splitMode = s.splitMode;
    b.tracingEngine = s.tracingEngine;  // polygon contours are cut on pixel edges
    b.isAdhesive = isAdhesive_;
    b.enableWeedingLines = enableWeedingLines_;
    b.weedingGridMM = isAdhesive_ ? std::clamp(weedingGridMM_, 10.0, 200.0) : 0.0;
    b.weedingGapMM = std::clamp(weedingGapMM_, 0.5, 10.0);
    b.passmarksEnabled = passmarksEnabled_;
    b.enableEngraveText = enableEngraveText_;
    b.includeSilhouette = true;
    b.exportSubstrateControl = false;
    b.createZip = false;
    b.subFoilCount = effectiveSubFoilCount();
    b.substrateDesc = substrateDesc.toStdString();
    b.presetName = presetName.toStdString();
    b.labels = jobSheetLabels();
    b.isDarkShirt = isBleachMode_;

    exportRuns_.batchFailures.clear();
    exportRuns_.batchFailureReasons.clear();
    exportRuns_.batchRunning = true;
    exportRuns_.batchCancelled = false;
    exportRuns_.batchTicket = exportRuns_.inFlight.begin([this] { cancelBatch(); }, [this] {
        return ExportsInFlight::Progress{0, 0, batchStatus_.value_or(QString())};
    });
    wordBatchStatus([] { return loc("Starte …"); });
    startBatchPicture(std::move(batch), 0);
}

void StencilProjectViewModel::cancelBatch()
{
    if (!exportRuns_.batchRunning) return;
    exportRuns_.batchCancelled = true;
}

void StencilProjectViewModel::startBatchPicture(std::shared_ptr<BatchSettings> batch, size_t index)
{
    if (index >= batch->urls.size() || exportRuns_.batchCancelled) {
        exportRuns_.batchTask.cancel();
        finishBatch(std::move(batch));
        return;
    }
    const QString path = batch->urls[index].toLocalFile();
    const QString fileName = QFileInfo(path).fileName();
    wordBatchStatus([number = int64_t(index + 1), count = int64_t(batch->urls.size()), fileName] {
        return locf("Bild %@ von %@: %@", {number, count, fileName});
    });

    exportRuns_.batchTask.start<FailureReason>(
        this,
        [file = batch->urls[index], batch](const CancellationToken& cancel) -> FailureReason {
            // A picture too large for the memory left counts as a failed one; the batch goes on.
            try {
                return exportPicture(file, batch->folder, *batch->engine, batch->separation, batch->segmenter,
                                     batch->bundle, batch->palette->manager(), batch->shadeLabels, cancel);
            } catch (const std::bad_alloc&) {
                return ownReason(LOC_NOOP("zu wenig freier Speicher"));
            }
        },
        [this, batch, index, fileName](FailureReason failure) {
            if (!failure) {
                ++batch->exported;
            } else {
                ++batch->failed;
                exportRuns_.batchFailures.append(fileName);
                exportRuns_.batchFailureReasons.push_back(std::move(failure));
            }
            startBatchPicture(batch, index + 1);
        });
}

QStringList StencilProjectViewModel::batchFailureLines() const
{
    QStringList lines;
    const QStringList& names = exportRuns_.batchFailures;
    const std::vector<std::function<QString()>>& reasons = exportRuns_.batchFailureReasons;
    for (size_t i = 0; i < reasons.size() && i < size_t(names.size()); ++i)
        lines << names[qsizetype(i)] + QStringLiteral(" (") + reasons[i]() + QLatin1Char(')');
    return lines;
}

void StencilProjectViewModel::finishBatch(std::shared_ptr<BatchSettings> batch)
{
    const auto words = [this, exported = batch->exported, count = int64_t(batch->urls.size()), failed = batch->failed] {
        QString text = locf("Fertig: %@ von %@ exportiert", {exported, count});
        if (failed > 0) {
            text += locf(", %@ Fehler", {failed});
            text += locf(" – nicht exportiert: %@", {batchFailureLines().join(QStringLiteral(", "))});
        }
        return text;
    };
    exportRuns_.batchRunning = false;
    exportRuns_.batchCancelled = false;
    exportRuns_.batchTicket.end();
    // The final text stays until the next export of the row: a long list of failures must be readable.
    wordBatchStatus(words);
    emit batchFinished();
}

void StencilProjectViewModel::dismissBatchStatus()
{
    if (exportRuns_.batchRunning || !batchStatus_) return;
    batchStatusWording_ = {};
    setBatchStatus(std::nullopt);
}
