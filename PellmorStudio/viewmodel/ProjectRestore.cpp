// The content of an opened project (the file session drives the opening and owns its file state): its
// settings applied in a fixed order and the picture load that brings its layers, with the picture already
// decoded; once that load has published, what only exists on top of a separation is put back: layer
// colours, names, manual bridges, order and the active layer.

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

std::map<QString, QString> layerNamesFromFile(const std::map<std::string, std::string>& names)
{
    std::map<QString, QString> out;
    for (const auto& [hex, name] : names) out[QString::fromStdString(hex)] = QString::fromStdString(name);
    return out;
}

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

StencilProjectViewModel::LoadRequest StencilProjectViewModel::applyOpenedProject(ProjectOpening::PreparedProject& project)
{
    if (project.extractedCopy) project.extractedCopy->keep();
    const QUrl pictureURL = project.pictureURL;

    // The carried bytes spare reading the picture at the next save, but only while they are the
    // file's bytes: a stored file changed since the save is read again then.
    embeddedImageCache_.reset();
    embeddedImageCacheIsCarried = false;
    if (!project.carriedPicture.isEmpty()) {
        embeddedImageCache_ = std::make_pair(pictureURL, std::move(project.carriedPicture));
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

    LoadRequest request = makeLoadRequest(pictureURL, values.kLayers, values.bridgeWidth, document.motifWidthMM,
                                          values.splitMode, values.bleedPx, values.cleanVal, values.isAdhesive, true);
    request.workDimension = project.storedDimension;
    request.separationMotifWidthMM = project.separationMotifWidthMM;
    request.preloadedPicture = project.picture.image;
    request.preloadedDimension = project.picture.dimension;
    return request;
}

void StencilProjectViewModel::publishProjectGeometry(std::optional<double> motifWidthMM,
                                                     std::optional<double> frameMarginMM)
{
    // Published without an autosave request: the opening's own load asks for one when it ends.
    if (motifWidthMM) publish(lastMotifWidthMM_, *motifWidthMM, &StencilProjectViewModel::motifWidthMMChanged);
    publish(lastFrameMarginMM, frameMarginMM, &StencilProjectViewModel::frameMarginMMChanged);
}

void StencilProjectViewModel::restoreOpenedLayers(StencilProjectDocument& document)
{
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
