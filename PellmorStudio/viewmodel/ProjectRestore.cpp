// Opening a project file: read, decode and check all of it off the GUI thread (ProjectOpening), so that a
// file that fails anywhere leaves the open project as it was; then apply its settings in a fixed order,
// start the picture load with the picture already decoded, and once that load has published its layers
// put back what only exists on top of a separation: layer colours, names, manual bridges, order and the
// active layer. The opened project then counts as saved.

#include "viewmodel/StencilProjectViewModel.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "StencilCore/engine/ManualBridgeBuilder.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/model/ProjectLayerState.h"
#include "StencilCore/model/ProjectSettings.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "kit/LanguageService.h"
#include "viewmodel/PictureFileAccess.h"
#include "viewmodel/ProjectOpening.h"
#include "viewmodel/ViewModelSettings.h"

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

// The folder whose "ProjektBilder" takes a picture carried in a project: per user, never the shared
// temporary folder.
QString pictureCacheRoot() { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); }

// The settings a project file gives, laid over `values` (the open project's). Optional values the file
// lacks are taken out of `fields`, so the project keeps its own.
SettingValues settingsInFile(const StencilProjectDocument& document, SettingValues values,
                             ViewModelSettings::Fields& fields)
{
    using ViewModelSettings::Field;
    const SettingValues& defaults = SettingValues::defaults();
    values.kLayers = static_cast<int>(document.kLayers);
    values.rdpEpsilon = document.rdpEpsilon;
    values.bridgeWidth = document.bridgeWidth;
    values.splitMode = document.splitMode;
    values.isAdhesive = document.isAdhesive;
    values.isBleachMode = document.isBleachMode;
    values.bridgeStyle = document.bridgeStyle.value_or(defaults.bridgeStyle);
    values.maxBridgeLengthMM = document.maxBridgeLengthMM.value_or(defaults.maxBridgeLengthMM);
    values.removeBackground = document.removeBackground.value_or(defaults.removeBackground);
    values.backgroundMaskGrow = static_cast<int>(document.backgroundMaskGrow.value_or(defaults.backgroundMaskGrow));

    const ProjectSettings read = document.settings.value_or(ProjectSettings{});
    values.substrate = read.substrateForReading();
    values.tracingEngine = read.tracerForReading().value_or(values.tracingEngine);
    if (read.bleedPx) values.bleedPx = static_cast<int>(*read.bleedPx);
    if (read.cleanVal) values.cleanVal = static_cast<int>(*read.cleanVal);
    values.substrateToleranceDE = read.substrateToleranceDEForReading();
    values.stableBridges = read.stableBridgesForReading();
    values.bridgeMaxSpanMM = read.bridgeMaxSpanMMForReading();
    values.formatID = read.formatIDForReading();
    values.formatLandscape = read.formatLandscapeForReading();
    values.formatCustomW = read.formatCustomWForReading();
    values.formatCustomH = read.formatCustomHForReading();
    values.subFoilCount = read.subFoilCountForReading();

    // Only what the file holds: a spray value written switches the gun to "custom", also an unchanged one.
    const auto ifStored = [&fields](const auto& stored, auto& value, Field field) {
        if (stored) value = *stored;
        else fields.remove(field);
    };
    ifStored(read.minWebMM, values.minWebMM, Field::minWebMM);
    ifStored(read.passmarksEnabled, values.passmarksEnabled, Field::passmarksEnabled);
    ifStored(read.engraveText, values.enableEngraveText, Field::enableEngraveText);
    ifStored(read.weedingLines, values.enableWeedingLines, Field::enableWeedingLines);
    ifStored(read.weedingGridMM, values.weedingGridMM, Field::weedingGridMM);
    ifStored(read.weedingGapMM, values.weedingGapMM, Field::weedingGapMM);
    ifStored(read.spraySimEnabled, values.spraySimEnabled, Field::spraySimEnabled);
    ifStored(read.spraySoftness, values.spraySoftness, Field::spraySoftness);
    ifStored(read.sprayGrain, values.sprayGrain, Field::sprayGrain);
    ifStored(read.spraySpatter, values.spraySpatter, Field::spraySpatter);
    ifStored(read.sprayFlow, values.sprayFlow, Field::sprayFlow);
    ifStored(read.sprayGunID, values.sprayGunID, Field::sprayGunID);
    ifStored(read.spraySeed, values.spraySeed, Field::spraySeed);
    return values;
}

} // namespace

struct StencilProjectViewModel::PendingProjectRestore {
    uint64_t generation = 0;
    StencilProjectDocument document;
    QUrl projectURL;
    QUrl pictureURL;
    bool loadPublished = false;
};

std::optional<QString> StencilProjectViewModel::loadProject(const QByteArray& bytes, const QUrl& projectURL)
{
    // Overtakes an opening in the background.
    cancelProjectOpening();
    ProjectOpening::Outcome outcome = ProjectOpening::prepareBytes(bytes, QFileInfo(projectURL.toLocalFile()).fileName(),
                                                                   pictureCacheRoot(), CancellationToken());
    if (!outcome.project) return outcome.message == loc("Projekt konnte nicht geöffnet werden") ? outcome.details : outcome.message;
    applyOpenedProject(std::move(*outcome.project), projectURL);
    return std::nullopt;
}

void StencilProjectViewModel::openProject(const QUrl& projectURL)
{
    using Outcome = std::shared_ptr<ProjectOpening::Outcome>;
    const std::string path = PictureFileAccess::pathBytes(projectURL);
    const QString root = pictureCacheRoot();
    const QString fileName = QFileInfo(projectURL.toLocalFile()).fileName();
    projectOpenTask.start<Outcome>(
        this,
        [path, root, fileName](const CancellationToken& cancel) {
            try {
                return std::make_shared<ProjectOpening::Outcome>(ProjectOpening::prepareFile(path, root, cancel));
            } catch (const std::bad_alloc&) {
                auto out = std::make_shared<ProjectOpening::Outcome>();
                out->message = loc("Projekt konnte nicht geöffnet werden");
                out->details = locf("Für die Datei „%@“ reicht der Arbeitsspeicher nicht.", {fileName});
                return out;
            }
        },
        [this, projectURL](Outcome outcome) { finishProjectOpening(std::move(*outcome), projectURL); });
    if (!openingProject_) {
        openingProject_ = true;
        emit openingProjectChanged();
    }
}

void StencilProjectViewModel::cancelProjectOpening()
{
    // A picture the opening extracted goes with its dropped result.
    projectOpenTask.cancel();
    if (!openingProject_) return;
    openingProject_ = false;
    emit openingProjectChanged();
}

void StencilProjectViewModel::finishProjectOpening(ProjectOpening::Outcome outcome, const QUrl& projectURL)
{
    openingProject_ = false;
    emit openingProjectChanged();
    if (outcome.cancelled) return;
    if (!outcome.project) {
        emit projectOpenFailed(outcome.message, outcome.details);
        return;
    }
    const StencilProjectDocument& document = outcome.project->document;
    const std::optional<double> width =
        document.motifWidthMM > 0 ? std::optional<double>(document.motifWidthMM) : std::nullopt;
    const std::optional<double> margin = document.settings ? document.settings->frameMarginMM : std::nullopt;
    applyOpenedProject(std::move(*outcome.project), projectURL);
    emit projectOpened(width, margin);
}

void StencilProjectViewModel::applyOpenedProject(ProjectOpening::PreparedProject&& project, const QUrl& projectURL)
{
    if (project.extractedCopy) project.extractedCopy->keep();
    const QUrl pictureURL = project.pictureURL;

    // The carried bytes spare reading the picture at the next save, but only while they are the
    // file's bytes: a stored file changed since the save is read again then.
    embeddedImageCache.reset();
    embeddedImageCacheIsCarried = false;
    if (!project.carriedPicture.isEmpty()) {
        embeddedImageCache = std::make_pair(pictureURL, std::move(project.carriedPicture));
        embeddedImageCacheIsCarried = project.pictureIsCarriedCopy;
    }
    StencilProjectDocument& document = project.document;

    // The file's settings over the open project's. The separation's own values (layer count, bridge width,
    // split, adhesive, bleed and clean value) travel with the picture load; the sizes are handed over as
    // the file has them.
    using ViewModelSettings::Field;
    ViewModelSettings::Fields fields = ViewModelSettings::Fields::all().remove(
        {Field::kLayers, Field::bleedPx, Field::cleanVal, Field::bridgeWidth, Field::splitMode, Field::isAdhesive,
         Field::overcutMM, Field::motifWidthMM, Field::frameMarginMM});
    const SettingValues values = settingsInFile(document, ViewModelSettings::current(*this), fields);
    setLayerNames(layerNamesFromFile(document.layerNames.value_or(std::map<std::string, std::string>{})));
    setMaskStrokes(document.maskStrokes.value_or(std::vector<MaskStroke>{}));
    setAreaEdits(document.areaEdits.value_or(std::vector<AreaEdit>{}));
    {
        // The old layers are about to be replaced: a tracer change re-traces none of them.
        const QScopedValueRollback<bool> noRetrace(suppressEngineRetrace_, true);
        ViewModelSettings::apply(*this, values, fields);
    }
    publishProjectGeometry(document.motifWidthMM > 0 ? std::optional<double>(document.motifWidthMM) : std::nullopt,
                           document.settings ? document.settings->frameMarginMM : std::nullopt);

    // A newer opening, or a picture loaded meanwhile, makes this restore stale.
    auto restore = std::make_shared<PendingProjectRestore>();
    restore->generation = ++projectOpeningGeneration_;
    restore->document = std::move(document);
    restore->projectURL = projectURL;
    restore->pictureURL = pictureURL;
    pendingProjectRestore_ = restore;

    const StencilProjectDocument& d = restore->document;
    LoadRequest request = makeLoadRequest(pictureURL, values.kLayers, values.bridgeWidth, d.motifWidthMM,
                                          values.splitMode, values.bleedPx, values.cleanVal, values.isAdhesive, true);
    request.workDimension = project.storedDimension;
    request.separationMotifWidthMM = project.separationMotifWidthMM;
    request.preloadedPicture = project.picture.image;
    request.preloadedDimension = project.picture.dimension;
    startLoad(std::move(request));
    scheduleProjectRestore(restore->generation);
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
    if (document.fitEditsToWorkSize(workWidth_, workHeight_)) {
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
    if (positions.empty() || workWidth_ < 1 || workHeight_ < 1) return;
    ManualBridgeBuilder::RebuildOptions options;
    options.bridgeWidth = isAdhesive() ? 0 : bridgeWidth_;
    options.motifWidthMM = separationMotifWidthMM_;
    options.splitMode = splitMode() && !isAdhesive();
    options.bridgeStyle = bridgeStyle();
    options.tracingEngine = selectedEngine();
    options.epsilon = rdpEpsilon_;
    options.minPointCount = minContourPoints;
    // Traced at the scale of the layers being rebuilt, whatever another run stores in the shared engine.
    options.traceMMPerPx = traceMMPerPx_;
    modifyLayers([&](LayerList& list) {
        for (int position : positions) {
            if (position < 0 || position >= static_cast<int>(list.size())) continue;
            auto& layer = list[static_cast<std::size_t>(position)];
            layer = ManualBridgeBuilder::rebuild(layer, workWidth_, workHeight_, options, *engine_);
        }
    });
}
