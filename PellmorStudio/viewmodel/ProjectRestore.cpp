// Opening a project file: decode it, find its picture (the stored path, else the copy carried in the
// file), apply its settings in a fixed order, start the picture load, and once that load has published
// its layers put back what only exists on top of a separation: layer colours, names, manual bridges,
// order and the active layer. The opened project then counts as saved.

#include "viewmodel/StencilProjectViewModel.h"

#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "StencilCore/engine/ManualBridgeBuilder.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/model/ProjectLayerState.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/ProjectValueLimits.h"
#include "kit/LanguageService.h"
#include "viewmodel/ImageLoader.h"
#include "viewmodel/PictureFileAccess.h"

using namespace stencil;

namespace {

// The restore looks again this often while the picture load of the opening runs.
constexpr int restorePollMs = 100;

std::map<QString, QString> layerNamesFromFile(const std::map<std::string, std::string>& names)
{
    std::map<QString, QString> out;
    for (const auto& [hex, name] : names) out[QString::fromStdString(hex)] = QString::fromStdString(name);
    return out;
}

// The work size the picture load will give for this picture with `dimension` as the longest side: the
// longer side limited as the load limits it, never enlarged. Nothing when the picture's size is unknown.
std::optional<std::pair<int, int>> expectedWorkSize(const std::string& picturePath, double dimension)
{
    const std::optional<QSize> size = ImageLoader::displayedSize(PictureFileAccess::urlForPathBytes(picturePath));
    if (!size) return std::nullopt;
    const QSize work = ImageLoader::downsampledSize(*size, dimension);
    return std::make_pair(work.width(), work.height());
}

// Whether the picture loader can read the file at `path` as a picture (its header at least).
bool isDecodablePicture(const std::string& path)
{
    return ImageLoader::displayedSize(PictureFileAccess::urlForPathBytes(path)).has_value();
}

} // namespace

struct StencilProjectViewModel::PendingProjectRestore {
    uint64_t generation = 0;
    StencilProjectDocument document;
    QUrl projectURL;
    QUrl pictureURL;
    bool loadPublished = false;
};

std::optional<QUrl> StencilProjectViewModel::extractEmbeddedPicture(const QByteArray& bytes, const QString& baseName,
                                                                     const QString& ext, QString* failedPath)
{
    StencilProjectDocument carrier;
    carrier.baseName = baseName.toStdString();
    carrier.embeddedImage = std::vector<uint8_t>(bytes.begin(), bytes.end());
    carrier.embeddedImageExt = ext.toStdString();
    // Per user, never the shared temporary folder; names from the file are made safe there.
    const QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    std::string failed;
    const auto path = ProjectPictureFiles::extractEmbeddedPicture(carrier, QFile::encodeName(root).toStdString(), &failed);
    if (!path) {
        if (failedPath) *failedPath = QFile::decodeName(QByteArray::fromStdString(failed));
        return std::nullopt;
    }
    return PictureFileAccess::urlForPathBytes(*path);
}

void StencilProjectViewModel::applyFormatSettings(const StencilProjectDocument& document)
{
    const ProjectSettings settings = document.settings.value_or(ProjectSettings{});
    setAreaEdits(document.areaEdits.value_or(std::vector<AreaEdit>{}));
    setFormatID(QString::fromStdString(settings.formatIDForReading()));
    setFormatLandscape(settings.formatLandscapeForReading());
    setFormatCustomW(settings.formatCustomWForReading());
    setFormatCustomH(settings.formatCustomHForReading());
    setSubFoilCount(settings.subFoilCountForReading());
}

std::optional<QString> StencilProjectViewModel::loadProject(const QByteArray& bytes, const QUrl& projectURL)
{
    const auto decoded = StencilProjectDocument::decode(std::string_view(bytes.constData(), bytes.size()));
    if (!decoded) return loc("Die Projektdatei ist beschädigt oder hat ein unbekanntes Format.");
    // Numbers outside what the controls offer are limited before anything uses them.
    StencilProjectDocument document = ProjectValueLimits::clampedForUse(*decoded);

    // The picture: the stored path when its file is a readable picture, else the copy carried in the file.
    std::optional<std::string> picturePath;
    bool pictureIsCarriedCopy = false;
    if (document.imageURLBookmark) picturePath = ProjectPictureFiles::resolveBookmark(*document.imageURLBookmark);
    // A file there that is no picture (replaced or damaged since) gives way to the carried copy.
    if (picturePath && document.embeddedImage && !isDecodablePicture(*picturePath)) picturePath.reset();
    QString unusablePath;
    // The carried picture once as Qt bytes (a large picture is not copied more often than needed).
    const QByteArray carried = document.embeddedImage
                                   ? QByteArray(reinterpret_cast<const char*>(document.embeddedImage->data()),
                                                static_cast<qsizetype>(document.embeddedImage->size()))
                                   : QByteArray();
    if (!picturePath && document.embeddedImage) {
        if (auto url = extractEmbeddedPicture(carried, QString::fromStdString(document.baseName),
                                              QString::fromStdString(document.embeddedImageExt.value_or("png")),
                                              &unusablePath)) {
            picturePath = PictureFileAccess::pathBytes(*url);
            pictureIsCarriedCopy = true;
        }
    }
    if (!picturePath && document.embeddedImage) {
        return locf("Das Bild des Projekts wurde nicht gefunden, und die im Projekt gespeicherte Kopie konnte "
                    "nicht nach „%@“ geschrieben werden: Der Ordner ist eine Verknüpfung, gehört einem anderen "
                    "Benutzer oder ist nicht beschreibbar.",
                    {unusablePath});
    }
    if (!picturePath) {
        return loc("Das Bild des Projekts wurde nicht gefunden (Laufwerk nicht angeschlossen oder Datei "
                   "verschoben), und im Projekt ist keine Kopie gespeichert.");
    }
    const QUrl pictureURL = PictureFileAccess::urlForPathBytes(*picturePath);

    // The carried bytes spare reading the picture at the next save, but only while they are the
    // file's bytes: a stored file changed since the save is read again then.
    embeddedImageCache.reset();
    embeddedImageCacheIsCarried = false;
    if (document.embeddedImage) {
        embeddedImageCache = std::make_pair(pictureURL, carried);
        embeddedImageCacheIsCarried = pictureIsCarriedCopy;
        // The restore needs no picture: the copy kept for the next save is the cache's.
        document.embeddedImage.reset();
    }

    // The layers are made again on the work image they were made on: its size is stored, while the
    // motif width may have been changed after the separation. A stored size the picture no longer
    // gives (the file was replaced) and an older file without one take the size of the separation's
    // motif width. Bridge ends and mask strokes belong to the work size they were made on; the strokes
    // feed the separation, so they are fitted to the coming work size before the load starts.
    const double separationWidth = document.separationMotifWidthMM.value_or(document.motifWidthMM);
    std::optional<double> storedDimension;
    if (document.workWidth && document.workHeight) {
        const double longer = static_cast<double>(std::max(*document.workWidth, *document.workHeight));
        const auto stored = std::make_pair(static_cast<int>(*document.workWidth), static_cast<int>(*document.workHeight));
        if (longer <= StencilEngine::maxWorkDimension && expectedWorkSize(*picturePath, longer) == stored) {
            storedDimension = longer;
        }
    }
    const double dimension = storedDimension.value_or(ImageLoader::workDimension(pictureURL, separationWidth));
    if (auto expected = expectedWorkSize(*picturePath, dimension)) {
        document.fitEditsToWorkSize(expected->first, expected->second);
    }

    const ProjectSettings* settings = document.settings ? &*document.settings : nullptr;
    setIsBleachMode(document.isBleachMode);
    rdpEpsilon = document.rdpEpsilon;
    const SettingValues& defaults = SettingValues::defaults();
    setBridgeStyle(document.bridgeStyle.value_or(defaults.bridgeStyle));
    setMaxBridgeLengthMM(document.maxBridgeLengthMM.value_or(defaults.maxBridgeLengthMM));
    setRemoveBackground(document.removeBackground.value_or(defaults.removeBackground));
    setBackgroundMaskGrow(static_cast<int>(document.backgroundMaskGrow.value_or(defaults.backgroundMaskGrow)));
    setLayerNames(layerNamesFromFile(document.layerNames.value_or(std::map<std::string, std::string>{})));
    setMaskStrokes(document.maskStrokes.value_or(std::vector<MaskStroke>{}));
    setSubstrate(settings ? settings->substrateForReading() : defaults.substrate);
    const TracingEngine tracer = (settings ? settings->tracerForReading() : std::nullopt).value_or(selectedEngine());
    if (tracer != selectedEngine()) {
        // The old layers are about to be replaced: no re-trace of them.
        suppressEngineRetrace = true;
        setSelectedEngine(tracer);
        suppressEngineRetrace = false;
    }
    publishProjectGeometry(document.motifWidthMM > 0 ? std::optional<double>(document.motifWidthMM) : std::nullopt,
                           settings ? settings->frameMarginMM : std::nullopt);

    if (settings) {
        if (settings->minWebMM) setMinWebMM(*settings->minWebMM);
        if (settings->passmarksEnabled) setPassmarksEnabled(*settings->passmarksEnabled);
        if (settings->engraveText) setEnableEngraveText(*settings->engraveText);
        if (settings->weedingLines) setEnableWeedingLines(*settings->weedingLines);
        if (settings->weedingGridMM) setWeedingGridMM(*settings->weedingGridMM);
        if (settings->weedingGapMM) setWeedingGapMM(*settings->weedingGapMM);
        if (settings->spraySimEnabled) setSpraySimEnabled(*settings->spraySimEnabled);
        // The spray setters switch the gun to "custom"; a saved gun id, applied after them, wins.
        if (settings->spraySoftness) setSpraySoftness(*settings->spraySoftness);
        if (settings->sprayGrain) setSprayGrain(*settings->sprayGrain);
        if (settings->spraySpatter) setSpraySpatter(*settings->spraySpatter);
        if (settings->sprayFlow) setSprayFlow(*settings->sprayFlow);
        if (settings->sprayGunID) setSprayGunID(QString::fromStdString(*settings->sprayGunID));
        if (settings->spraySeed) setSpraySeed(*settings->spraySeed);
    }
    const ProjectSettings noSettings;
    const ProjectSettings& read = settings ? *settings : noSettings;
    setSubstrateToleranceDE(read.substrateToleranceDEForReading());
    setStableBridges(read.stableBridgesForReading());
    setBridgeMaxSpanMM(read.bridgeMaxSpanMMForReading());
    applyFormatSettings(document);

    const int bleed = read.bleedPx ? static_cast<int>(*read.bleedPx) : bleedPx;
    const int clean = read.cleanVal ? static_cast<int>(*read.cleanVal) : cleanVal;

    // A newer opening, or a picture loaded meanwhile, makes this restore stale.
    auto restore = std::make_shared<PendingProjectRestore>();
    restore->generation = ++projectOpeningGeneration_;
    restore->document = std::move(document);
    restore->projectURL = projectURL;
    restore->pictureURL = pictureURL;
    pendingProjectRestore_ = restore;

    const StencilProjectDocument& d = restore->document;
    LoadRequest request = makeLoadRequest(pictureURL, static_cast<int>(d.kLayers), d.bridgeWidth, d.motifWidthMM,
                                          d.splitMode, bleed, clean, d.isAdhesive, true);
    request.workDimension = storedDimension;
    request.separationMotifWidthMM = separationWidth;
    startLoad(std::move(request));
    scheduleProjectRestore(restore->generation);
    return std::nullopt;
}

void StencilProjectViewModel::publishProjectGeometry(std::optional<double> motifWidthMM,
                                                     std::optional<double> frameMarginMM)
{
    // Published without an autosave request: the opening's own load asks for one when it ends.
    if (motifWidthMM) publish(lastMotifWidthMM, *motifWidthMM, &StencilProjectViewModel::motifWidthMMChanged);
    publish(lastFrameMarginMM, frameMarginMM, &StencilProjectViewModel::frameMarginMMChanged);
}

void StencilProjectViewModel::notePictureLoadPublished()
{
    if (pendingProjectRestore_) pendingProjectRestore_->loadPublished = true;
}

void StencilProjectViewModel::notePictureLoadFailed()
{
    // The load of this opening ended without layers: the saved states belong to no layers shown, and
    // the opened file must not become the save target of what is shown instead.
    pendingProjectRestore_.reset();
}

void StencilProjectViewModel::scheduleProjectRestore(uint64_t generation)
{
    QTimer::singleShot(restorePollMs, this, [this, generation] { runProjectRestore(generation); });
}

void StencilProjectViewModel::runProjectRestore(uint64_t generation)
{
    const auto restore = pendingProjectRestore_;
    if (!restore || restore->generation != generation || generation != projectOpeningGeneration_) return;
    if (isComputing() || !restore->loadPublished) {
        scheduleProjectRestore(generation);
        return;
    }
    pendingProjectRestore_.reset();
    // Another picture published meanwhile: these states are not for its layers.
    if (loadedImageURL() != restore->pictureURL) return;

    StencilProjectDocument& document = restore->document;
    setBaseName(QString::fromStdString(document.baseName));
    if (document.fitEditsToWorkSize(workWidth, workHeight)) {
        setMaskStrokes(document.maskStrokes.value_or(std::vector<MaskStroke>{}));
    }

    if (document.layerStates && !document.layerStates->empty()) {
        restoreLayerStates(*document.layerStates);
    } else if (!document.manualBridgesPerLayer.empty()) {
        LayerList restored = layers();
        const std::vector<int> positions = document.restoreBridgesByPosition(restored);
        setLayers(std::move(restored));
        rebuildRestoredLayers(positions);
    }

    const auto saved = document.settings ? document.settings->activeLayerIndex : std::nullopt;
    if (auto active = ProjectLayerRestore::activeLayerIndex(saved, layers().size())) setActiveLayerIndex(*active);

    markSaved(restore->projectURL.isEmpty() ? std::nullopt : std::optional<QUrl>(restore->projectURL));
    emit projectRestored();
}

void StencilProjectViewModel::restoreLayerStates(const std::vector<ProjectLayerState>& states)
{
    const auto namesForFile = [this] {
        LayerNameMap out;
        for (const auto& [hex, name] : layerNames()) out[hex.toStdString()] = name.toStdString();
        return out;
    }();
    ProjectLayerRestore::Restored restored = ProjectLayerRestore::apply(layers(), namesForFile, states);
    setLayers(std::move(restored.layers));
    const auto names = layerNamesFromFile(restored.names);
    if (names != layerNames()) setLayerNames(names);

    std::vector<int> positions;
    for (std::size_t i = 0; i < layers().size(); ++i) {
        if (!layers()[i].isPattern && !layers()[i].manualBridges.empty()) positions.push_back(static_cast<int>(i));
    }
    rebuildRestoredLayers(positions);
}

void StencilProjectViewModel::rebuildRestoredLayers(const std::vector<int>& positions)
{
    if (positions.empty() || workWidth < 1 || workHeight < 1) return;
    ManualBridgeBuilder::RebuildOptions options;
    options.bridgeWidth = isAdhesive() ? 0 : bridgeWidth;
    options.motifWidthMM = separationMotifWidthMM;
    options.splitMode = splitMode() && !isAdhesive();
    options.bridgeStyle = bridgeStyle();
    options.tracingEngine = selectedEngine();
    options.epsilon = rdpEpsilon;
    options.minPointCount = minContourPoints;
    // Traced at the scale of the layers being rebuilt, whatever another run stores in the shared engine.
    options.traceMMPerPx = traceMMPerPx;
    modifyLayers([&](LayerList& list) {
        for (int position : positions) {
            if (position < 0 || position >= static_cast<int>(list.size())) continue;
            auto& layer = list[static_cast<std::size_t>(position)];
            layer = ManualBridgeBuilder::rebuild(layer, workWidth, workHeight, options, *engine);
        }
    });
}
