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
#include "StencilCore/model/StencilProjectDocument.h"
#include "kit/LanguageService.h"
#include "viewmodel/PictureFileAccess.h"
#include "viewmodel/ProjectFileMapping.h"
#include "viewmodel/ProjectOpening.h"
#include "viewmodel/ViewModelSettings.h"
#include "viewmodel/WorkPool.h"

using namespace stencil;

using ProjectFileMapping::layerNamesFromFile;

StencilProjectViewModel::LoadRequest StencilProjectViewModel::applyOpenedProject(ProjectOpening::PreparedProject& project)
{
    if (project.extractedCopy) project.extractedCopy->keep();
    const QUrl pictureURL = project.pictureURL;

    // The carried bytes spare reading the picture at the next save, but only while they are the
    // file's bytes: a stored file changed since the save is read again then.
    // The former project's carried picture is released on the pool: hundreds of megabytes take the GUI
    // thread tens of milliseconds to give back.
    if (embeddedImageCache_) releaseInTheBackground(std::exchange(embeddedImageCache_, std::nullopt));
    embeddedImageCacheIsCarried = false;
    if (!project.carriedPicture.isEmpty()) {
        embeddedImageCache_ = std::make_pair(pictureURL, std::move(project.carriedPicture));
        embeddedImageCacheIsCarried = project.pictureIsCarriedCopy;
    }
    StencilProjectDocument& document = project.document;
    // Another project: nothing said of the one before counts.
    startFileCount();

    // The file's settings over the open project's. The separation's own values (layer count, bridge width,
    // split, adhesive, bleed and clean value) travel with the picture load; the sizes are handed over as
    // the file has them.
    using ViewModelSettings::Field;
    ViewModelSettings::Fields fields = ViewModelSettings::Fields::all().remove(
        {Field::kLayers, Field::bleedPx, Field::cleanVal, Field::bridgeWidth, Field::splitMode, Field::isAdhesive,
         Field::overcutMM, Field::motifWidthMM, Field::frameMarginMM});
    const SettingValues values = ProjectFileMapping::readSettings(document, ViewModelSettings::current(*this), fields);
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
    if (motifWidthMM) {
        ++motifWidthWrites_;
        publish(lastMotifWidthMM_, *motifWidthMM, &StencilProjectViewModel::motifWidthMMChanged);
    }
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

    // The opened project is whole: what its file is to hold is counted now, and should a save of it not open
    // again (a file written by another program), the user hears what keeps it from being saved.
    startFileCount();
    sayWhatKeepsTheFileFromBeingWritten();
}

void StencilProjectViewModel::restoreLayerStates(const std::vector<ProjectLayerState>& states)
{
    ProjectLayerRestore::Restored restored =
        ProjectLayerRestore::apply(layers(), ProjectFileMapping::layerNamesForFile(layerNames()), states);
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
