#pragma once
// The one controller of the open project. Lives on the GUI thread and holds the whole state of the
// project: picture and work image, separation settings, layers and their results, tool state, production
// settings, analysis results, spray simulation, costs and tiles, undo history, caches and the running
// background work. It owns the one StencilEngine every computation of the project uses, and the project's
// file session (ProjectFileSession), the one owner of its file state.
//
// Two kinds of state:
// - Published properties have a getter `foo()` and a setter `setFoo()`. Every write, even of an equal
//   value, first emits `objectWillChange()` (the dirty check and several observers rely on it), stores the
//   value, runs the property's observer (if it has one) and emits `fooChanged()` for views bound to it.
// - Plain properties have a getter `foo()` and, where others write them, a setter `setFoo()` that only
//   stores the value: it emits nothing. Views read them when something published changes.
// Views call operations and setters; they never assign a field of the view model.
//
// This header declares all of the state. The operations live in focused source files:
//   StencilProjectViewModel.cpp   construction, setters and their observers
//   ViewModelPipeline.cpp         picture load, recalculation, re-trace and their common end
//   ViewModelHistory.cpp          undo and redo of the layer list
// Further operations (edits, project files, analyses) add files of their own.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "StencilCore/engine/ForegroundSegmenter.h"
#include "StencilCore/engine/StencilComputation.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/geometry/BridgeStability.h"
#include "StencilCore/geometry/SubFoilSplitter.h"
#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/graphics/Uuid.h"
#include "StencilCore/model/AnalysisRecords.h"
#include "StencilCore/model/EditRecords.h"
#include "StencilCore/model/Mask.h"
#include "StencilCore/model/ProjectFileTally.h"
#include "StencilCore/model/SettingValues.h"
#include "StencilCore/model/SeparationReport.h"
#include "StencilCore/model/StencilEnums.h"
#include "StencilCore/model/StencilLayer.h"
#include "viewmodel/BackgroundTask.h"
#include "viewmodel/ExportRuns.h"
#include "viewmodel/PictureFileAccess.h"
#include "viewmodel/ProjectFileSession.h"

namespace ProjectOpening {
struct Outcome;
struct PreparedProject;
}  // namespace ProjectOpening

namespace stencil {
struct ProjectLayerState;
struct ProjectSettings;
struct StencilProjectDocument;
}  // namespace stencil

// Layer and area edits, production figures.
#include <array>

#include "StencilCore/model/PaletteManager.h"
#include "StencilCore/model/SubstrateFormats.h"
#include "viewmodel/ProductionFigures.h"

// Analyses and production.
#include <QStringList>

#include "StencilCore/engine/SettingsAdvisor.h"
#include "StencilCore/export/StencilExporter.h"
#include "StencilCore/export/TileExporter.h"
#include "StencilCore/model/SprayGun.h"
#include "viewmodel/PreflightIssue.h"

class StencilProjectViewModel final : public QObject {
    Q_OBJECT

public:
    using LayerList = std::vector<stencil::StencilLayer>;

    // The per-layer snapshot a re-trace hands to its background work: everything but the contours and
    // the analysis fields. Masks are shared buffers, so taking it copies no pixels.
    struct LayerInput {
        stencil::Uuid id;
        int layerIndex = 0;
        stencil::StencilColor color;
        stencil::Mask rawMaskA;
        stencil::Mask rawMaskB;  // may be absent
        stencil::Mask maskA;
        stencil::Mask maskB;     // may be absent
        std::vector<stencil::Point> computedBridges;
        std::vector<stencil::BridgeEnds> manualBridges;
    };

    // One step of the undo history: the whole layer list (sharing its masks and paths with the live
    // list) and the active layer index at the time.
    struct HistoryEntry {
        LayerList layers;
        int active = 0;
    };

    // Subject mask of the current work image: not computed yet, computed without a result, or a mask.
    struct SubjectMaskCache {
        enum class State { notComputed, noMask, mask };
        State state = State::notComputed;
        stencil::Mask mask;  // only in state `mask`
    };

    // Cached total cut length in mm, valid for one layers revision, mode, tracer, work image and motif width.
    struct StatsCache {
        int64_t revision = 0;
        bool splitMode = false;
        bool isAdhesive = false;
        int subFoilCount = 1;
        stencil::TracingEngine engine = stencil::TracingEngine::smoothFit;
        int64_t workWidth = 0, workHeight = 0;
        double motifWidthMM = 0;
        double cutLengthMM = 0;
    };

    // Cached part-film split of all layers, valid for one layers revision, count and mode.
    struct SubFoilCache {
        int64_t revision = 0;
        int count = 0;
        bool splitMode = false;
        std::vector<std::vector<stencil::SubFoilSplitter::FoilPart>> partsPerLayer;
    };

    // Results of the pipeline's background work (defined where the pipeline is).
    struct SeparationOutcome;
    struct LoadOutcome;
    struct RetraceOutcome;

    // Undo history depth; older steps are dropped.
    static constexpr size_t historyCapacity = 40;
    // The autosave runs this long after the last request.
    static constexpr int autoSaveDelayMs = 500;
    // The dirty state is rechecked this long after the last change notification.
    static constexpr int dirtyCheckDelayMs = 1000;
    // Preferences key of the illustration mode of the background removal.
    static constexpr const char* illustrationModeKey = "bgIllustrationMode";

    // `preferences` keeps the illustration mode and must outlive the view model. `segmenter` finds the
    // subject for the background removal (null: the engine's default).
    explicit StencilProjectViewModel(stencil::PreferencesStore& preferences,
                                     std::shared_ptr<const stencil::ForegroundSegmenter> segmenter = nullptr,
                                     QObject* parent = nullptr);
    ~StencilProjectViewModel() override;

    // ---- Engine ------------------------------------------------------------------------------------

    // The engine of every separation and trace of this project; never replaced. Shared with running
    // background work so that work finishing after the view model is gone still has its engine.
    const std::shared_ptr<stencil::StencilEngine>& engine() const { return engine_; }
    // The subject finder of the background removal (null: the engine's default), for work that makes
    // subject masks of its own in the background.
    const std::shared_ptr<const stencil::ForegroundSegmenter>& segmenter() const { return segmenter_; }

    // ---- Picture and work image --------------------------------------------------------------------

    const QUrl& loadedImageURL() const { return loadedImageURL_; }  // empty: no picture
    void setLoadedImageURL(QUrl value);
    const QString& baseName() const { return baseName_; }
    void setBaseName(QString value);
    // The displayed work image (downsampled picture over white with the area edits); null: none.
    const stencil::ImageRef& loadedImage() const { return loadedImage_; }
    void setLoadedImage(stencil::ImageRef value);
    // Pixel size of the downsampled picture of the last load.
    const stencil::Size& imageSize() const { return imageSize_; }
    void setImageSize(stencil::Size value);
    const std::vector<stencil::AreaEdit>& areaEdits() const { return areaEdits_; }
    void setAreaEdits(std::vector<stencil::AreaEdit> value);

    // Plain: the pipeline writes them with each new work image; tests and benchmarks that stage a work
    // image by hand use the setters.
    // The work image with the area edits; input of every recalculation.
    const stencil::ImageRef& currentWorkCGImage() const { return currentWorkCGImage_; }
    void setCurrentWorkCGImage(stencil::ImageRef value) { currentWorkCGImage_ = std::move(value); }
    // The work image before any area edit.
    const stencil::ImageRef& uneditedWorkCGImage() const { return uneditedWorkCGImage_; }
    void setUneditedWorkCGImage(stencil::ImageRef value) { uneditedWorkCGImage_ = std::move(value); }
    int workWidth() const { return workWidth_; }  // 0: no work image
    void setWorkWidth(int value) { workWidth_ = value; }
    int workHeight() const { return workHeight_; }
    void setWorkHeight(int value) { workHeight_ = value; }
    // Millimetres per work pixel the contours of the current layers were traced with. Kept per picture
    // so that a re-trace uses the scale of the layers it re-traces, whatever ran on the engine meanwhile.
    double traceMMPerPx() const { return traceMMPerPx_; }
    void setTraceMMPerPx(double value) { traceMMPerPx_ = value; }
    // The motif width the current layers were separated at. A later change of the motif width separates
    // nothing anew, so it may differ from lastMotifWidthMM; rebuilds of the layers use it, and a project
    // file keeps it so that opening the project separates exactly as before.
    double separationMotifWidthMM() const { return separationMotifWidthMM_; }
    void setSeparationMotifWidthMM(double value) { separationMotifWidthMM_ = value; }

    // ---- Separation settings (reference pixels of 0.25 mm where named Px/Val/Width) ----------------

    // Plain: the next separation reads them; a write emits nothing.
    int kLayers() const { return kLayers_; }
    void setKLayers(int value) { kLayers_ = value; }
    int bleedPx() const { return bleedPx_; }
    void setBleedPx(int value) { bleedPx_ = value; }
    int cleanVal() const { return cleanVal_; }
    void setCleanVal(int value) { cleanVal_ = value; }
    double bridgeWidth() const { return bridgeWidth_; }
    void setBridgeWidth(double value) { bridgeWidth_ = value; }
    double rdpEpsilon() const { return rdpEpsilon_; }
    void setRdpEpsilon(double value) { rdpEpsilon_ = value; }
    static constexpr int minContourPoints = 5;

    stencil::TracingEngine selectedEngine() const { return selectedEngine_; }
    void setSelectedEngine(stencil::TracingEngine value);
    bool splitMode() const { return splitMode_; }
    void setSplitMode(bool value);
    bool isAdhesive() const { return isAdhesive_; }
    void setIsAdhesive(bool value);
    bool isBleachMode() const { return isBleachMode_; }
    void setIsBleachMode(bool value);
    stencil::BridgeStyle bridgeStyle() const { return bridgeStyle_; }
    void setBridgeStyle(stencil::BridgeStyle value);
    double maxBridgeLengthMM() const { return maxBridgeLengthMM_; }
    void setMaxBridgeLengthMM(double value);
    bool stableBridges() const { return stableBridges_; }
    void setStableBridges(bool value);
    double bridgeMaxSpanMM() const { return bridgeMaxSpanMM_; }
    void setBridgeMaxSpanMM(double value);
    stencil::SubstrateBackground substrate() const { return substrate_; }
    void setSubstrate(stencil::SubstrateBackground value);
    double substrateToleranceDE() const { return substrateToleranceDE_; }
    void setSubstrateToleranceDE(double value);
    bool removeBackground() const { return removeBackground_; }
    void setRemoveBackground(bool value);
    bool backgroundIllustrationMode() const { return backgroundIllustrationMode_; }
    void setBackgroundIllustrationMode(bool value);
    int backgroundMaskGrow() const { return backgroundMaskGrow_; }
    void setBackgroundMaskGrow(int value);
    const std::vector<stencil::MaskStroke>& maskStrokes() const { return maskStrokes_; }
    void setMaskStrokes(std::vector<stencil::MaskStroke> value);

    // Stable bridging as the island bridging reads it.
    stencil::BridgeStability bridgeStability() const { return {stableBridges_, bridgeMaxSpanMM_}; }

    // ---- Layers and results ------------------------------------------------------------------------

    const LayerList& layers() const { return layers_; }
    void setLayers(LayerList value);
    // Changes the layer list in place through `change` and publishes it as one write.
    void modifyLayers(const std::function<void(LayerList&)>& change);
    int activeLayerIndex() const { return activeLayerIndex_; }
    void setActiveLayerIndex(int value);
    // Contours of the adhesive master mask.
    const stencil::PathList& singleAdhesivePaths() const { return singleAdhesivePaths_; }
    void setSingleAdhesivePaths(stencil::PathList value);
    // Adhesive master mask of the last separation; null or empty outside adhesive mode.
    const stencil::Mask& masterAdhesiveMask() const { return masterAdhesiveMask_; }
    void setMasterAdhesiveMask(stencil::Mask value);
    // Layers whose contours form the adhesive film; empty means the whole motif.
    const std::set<stencil::Uuid>& adhesiveSelection() const { return adhesiveSelection_; }
    void setAdhesiveSelection(std::set<stencil::Uuid> value);
    // User names of layer colours, keyed by the colour's hex text.
    const std::map<QString, QString>& layerNames() const { return layerNames_; }
    void setLayerNames(std::map<QString, QString> value);
    const std::optional<stencil::SeparationReport>& separationReport() const { return separationReport_; }
    void setSeparationReport(std::optional<stencil::SeparationReport> value);
    // The last separation was to remove the background but found no subject set apart from one, so it
    // kept the whole picture.
    bool subjectUnsure() const { return subjectUnsure_; }
    void setSubjectUnsure(bool value);
    // A picture load, recalculation or re-trace is running.
    bool isComputing() const { return isComputing_; }
    void setIsComputing(bool value);
    // The stage the running picture load or recalculation has reached, as the run reports it; nothing
    // before the run reports one, during a re-trace and when no computation runs.
    const std::optional<stencil::StencilComputation::SeparationStage>& computingStage() const
    {
        return computingStage_;
    }
    void setComputingStage(std::optional<stencil::StencilComputation::SeparationStage> value);

    // Change counter of the layer data; raised by every write of layers, adhesive paths or selection.
    int64_t layersRevision() const { return layersRevision_; }

    // ---- Tool state (work pixels) ------------------------------------------------------------------

    const std::optional<stencil::Point>& bridgeStartPoint() const { return bridgeStartPoint_; }
    void setBridgeStartPoint(std::optional<stencil::Point> value);
    const std::optional<stencil::Point>& currentHoverPoint() const { return currentHoverPoint_; }
    void setCurrentHoverPoint(std::optional<stencil::Point> value);

    // ---- Production settings -----------------------------------------------------------------------

    bool passmarksEnabled() const { return passmarksEnabled_; }
    void setPassmarksEnabled(bool value);
    bool enableWeedingLines() const { return enableWeedingLines_; }
    void setEnableWeedingLines(bool value);
    double weedingGridMM() const { return weedingGridMM_; }
    void setWeedingGridMM(double value);
    double weedingGapMM() const { return weedingGapMM_; }
    void setWeedingGapMM(double value);
    bool enableEngraveText() const { return enableEngraveText_; }
    void setEnableEngraveText(bool value);
    double overcutMM() const { return overcutMM_; }
    void setOvercutMM(double value);
    int subFoilCount() const { return subFoilCount_; }
    void setSubFoilCount(int value);
    // A format catalogue id, "custom" or "none".
    const QString& formatID() const { return formatID_; }
    void setFormatID(QString value);
    bool formatLandscape() const { return formatLandscape_; }
    void setFormatLandscape(bool value);
    double formatCustomW() const { return formatCustomW_; }
    void setFormatCustomW(double value);
    double formatCustomH() const { return formatCustomH_; }
    void setFormatCustomH(double value);
    bool preflightEnabled() const { return preflightEnabled_; }
    void setPreflightEnabled(bool value);

    // ---- Analysis results and flags ----------------------------------------------------------------

    const std::optional<stencil::LayerSuggestion>& layerSuggestion() const { return layerSuggestion_; }
    void setLayerSuggestion(std::optional<stencil::LayerSuggestion> value);
    bool isAnalyzingLayers() const { return isAnalyzingLayers_; }
    void setIsAnalyzingLayers(bool value);
    const std::optional<stencil::WorkshopAnalysis>& workshop() const { return workshop_; }
    // Publishes an analysis as one of the layers shown now.
    void setWorkshop(std::optional<stencil::WorkshopAnalysis> value);
    // True while `workshop` is present but no longer describes the films shown: its layers have been
    // replaced since it was computed (order, colours, bridges, a recalculation, a repair, an undo), or a
    // value it was computed with is no longer the project's (`workshopSettingsStale`).
    bool workshopStale() const { return workshopLayersStale() || workshopSettingsStale(); }
    bool workshopLayersStale() const { return workshop_.has_value() && workshopBasis_.layerWrites != layerWrites_; }
    // True while `workshop` is present and the minimum web width, the fan or nozzle of the spray gun (or
    // the softness that gives the fan without a gun) differ from those it was computed with, or the motif
    // width written since it was started differs from its own: its millimetres and weak spots are off.
    bool workshopSettingsStale() const;
    bool isAnalyzingWorkshop() const { return isAnalyzingWorkshop_; }
    void setIsAnalyzingWorkshop(bool value);
    double minWebMM() const { return minWebMM_; }
    void setMinWebMM(double value);
    bool showThinOverlay() const { return showThinOverlay_; }
    void setShowThinOverlay(bool value);
    const QString& weakFixNote() const { return weakFixNote_; }
    void setWeakFixNote(QString value);
    // Ids of the settings advice the user hid.
    const std::set<QString>& dismissedAdvice() const { return dismissedAdvice_; }
    void setDismissedAdvice(std::set<QString> value);

    // ---- Spray simulation --------------------------------------------------------------------------

    bool spraySimEnabled() const { return spraySimEnabled_; }
    void setSpraySimEnabled(bool value);
    // A write of any of the four spray values turns the gun choice into "custom" unless a gun is being
    // applied (`applyingSprayGun`).
    double spraySoftness() const { return spraySoftness_; }
    void setSpraySoftness(double value);
    double sprayGrain() const { return sprayGrain_; }
    void setSprayGrain(double value);
    double spraySpatter() const { return spraySpatter_; }
    void setSpraySpatter(double value);
    double sprayFlow() const { return sprayFlow_; }
    void setSprayFlow(double value);
    // A gun id, "mine" (photo-calibrated profile) or "custom".
    const QString& sprayGunID() const { return sprayGunID_; }
    void setSprayGunID(QString value);
    uint64_t spraySeed() const { return spraySeed_; }
    void setSpraySeed(uint64_t value);
    const std::vector<stencil::ImageRef>& spraySimStages() const { return spraySimStages_; }
    void setSpraySimStages(std::vector<stencil::ImageRef> value);
    const std::optional<QDateTime>& sprayPlayStart() const { return sprayPlayStart_; }
    void setSprayPlayStart(std::optional<QDateTime> value);
    const stencil::ImageRef& calibrationPhoto() const { return calibrationPhoto_; }
    void setCalibrationPhoto(stencil::ImageRef value);
    const stencil::ImageRef& calibrationSim() const { return calibrationSim_; }
    void setCalibrationSim(stencil::ImageRef value);
    bool isCalibrating() const { return isCalibrating_; }
    void setIsCalibrating(bool value);
    const QString& calibrationNote() const { return calibrationNote_; }
    void setCalibrationNote(QString value);

    // Set while a gun's values are applied, so the gun id stays (plain).
    bool applyingSprayGun() const { return applyingSprayGun_; }
    void setApplyingSprayGun(bool value) { applyingSprayGun_ = value; }

    // ---- Costs and tiles ---------------------------------------------------------------------------

    double foilPricePerM2() const { return foilPricePerM2_; }
    void setFoilPricePerM2(double value);
    double hourlyRate() const { return hourlyRate_; }
    void setHourlyRate(double value);
    double paintPricePerMl() const { return paintPricePerMl_; }
    void setPaintPricePerMl(double value);
    double tileBedW() const { return tileBedW_; }
    void setTileBedW(double value);
    double tileBedH() const { return tileBedH_; }
    void setTileBedH(double value);
    double tileOverlapMM() const { return tileOverlapMM_; }
    void setTileOverlapMM(double value);
    bool showTilesOverlay() const { return showTilesOverlay_; }
    void setShowTilesOverlay(bool value);
    const QString& tileExportNote() const { return tileExportNote_; }
    void setTileExportNote(QString value);

    // ---- File state and batch ----------------------------------------------------------------------

    bool isDirty() const { return isDirty_; }
    void setIsDirty(bool value);
    const std::optional<QString>& batchStatus() const { return batchStatus_; }
    void setBatchStatus(std::optional<QString> value);

    // The file the project is kept in (the file session's); empty: no project file.
    const QUrl& currentProjectURL() const { return fileSession_.currentFile(); }
    // The carried picture's file and bytes, kept so that saves need not read the picture again.
    const std::optional<std::pair<QUrl, QByteArray>>& embeddedImageCache() const { return embeddedImageCache_; }
    // The pending autosave: restarted by every request, it emits `autoSaveDue()` once the requests pause.
    const QTimer& autoSaveTask() const { return autoSaveTask_; }

    // Remembers `motifWidthMM` when given and (re)starts the autosave delay.
    void performAutoSave(std::optional<double> motifWidthMM = std::nullopt);

    // ---- History -----------------------------------------------------------------------------------

    bool canUndo() const { return canUndo_; }
    void setCanUndo(bool value);
    bool canRedo() const { return canRedo_; }
    void setCanRedo(bool value);

    const std::vector<HistoryEntry>& undoStack() const { return undoStack_; }  // newest last, at most `historyCapacity`
    const std::vector<HistoryEntry>& redoStack() const { return redoStack_; }  // newest last
    // Drops every undo and redo step, plainly: canUndo and canRedo are left for the caller to publish.
    void clearHistory();
    // Time of the last recolouring that recorded a history step; none: long ago (plain).
    const std::optional<QDateTime>& lastColorHistoryPush() const { return lastColorHistoryPush_; }
    void setLastColorHistoryPush(std::optional<QDateTime> value) { lastColorHistoryPush_ = std::move(value); }

    // Records the current layers before an edit (nothing without layers); drops the oldest step beyond
    // the capacity and empties the redo history.
    void pushHistory();
    // Returns to the state before the last recorded edit / re-applies the last undone one.
    void undo();
    void redo();
    // Installs one history step as the current state.
    void restoreHistory(const HistoryEntry& entry);

    // ---- Tasks and caches --------------------------------------------------------------------------

    // Whether the subject of every new work image is sought ahead, in the background, so that switching
    // the background removal on finds its mask ready (in the engine's mask cache) instead of waiting for
    // the search. Off in a bare view model, which does only what it is asked; the window turns it on.
    void setPrefetchesSubjectMask(bool value);
    // True from the start of a search ahead until it has ended or was cancelled.
    bool isPrefetchingSubjectMask() const { return prefetchingSubjectMask_; }
    // The search for the part of the current work image that the background removal keeps (255 kept), as
    // the separation makes it, to be run off the GUI thread: the outline of a bundle follows it, since
    // the layers alone no longer show where the removed background ends. Empty while the background
    // is not removed.
    std::function<std::optional<stencil::MaskBytes>(const stencil::CancellationToken&)> keptSubjectSearch() const;
    // True while the running separation seeks the subject, the one stage the user may stop.
    bool isSeekingSubject() const;
    // Stops the subject search of the running separation and of the search ahead, and switches the
    // background removal off: a recalculation ends with the layers it had before, a picture being loaded
    // is loaded again without the removal. Nothing is cached, so switching the removal on seeks anew.
    // Does nothing outside the subject stage.
    void cancelSubjectSearch();

    // A re-trace was asked for while a computation ran (plain).
    bool pendingRetrace() const { return pendingRetrace_; }
    void setPendingRetrace(bool value) { pendingRetrace_ = value; }
    // While set, a tracer change starts no re-trace (plain).
    bool suppressEngineRetrace() const { return suppressEngineRetrace_; }
    void setSuppressEngineRetrace(bool value) { suppressEngineRetrace_ = value; }
    const SubjectMaskCache& subjectMaskCache() const { return subjectMaskCache_; }
    const std::optional<StatsCache>& statsCache() const { return statsCache_; }
    const std::optional<SubFoilCache>& subFoilCache() const { return subFoilCache_; }
    // Tests doctor the caches to see that they, and not a new computation, answer.
    SubjectMaskCache& subjectMaskCacheForTesting() { return subjectMaskCache_; }
    std::optional<StatsCache>& statsCacheForTesting() { return statsCache_; }
    std::optional<SubFoilCache>& subFoilCacheForTesting() { return subFoilCache_; }
    // Restarted by every change notification; when it runs out, `dirtyCheckDue()` asks for the dirty
    // state to be recomputed.
    const QTimer& dirtyCheckDebounce() const { return dirtyCheckDebounce_; }
    // (Re)starts the dirty-check delay, for a change that reached the view model without a published write.
    void scheduleDirtyCheck() { dirtyCheckDebounce_.start(); }

    // ---- Picture load, recalculation, re-trace -----------------------------------------------------

    // Loads the picture `file` downsampled and upright, separates it in the background and publishes
    // the new picture, work image and layers. Returns at once. The new file name, base name, settings
    // and (unless `keepProjectEdits`, for another file) the emptied area edits are committed together with
    // the result; a picture that cannot be read leaves the project as it was and reports
    // `computationFailed`.
    void loadImage(const QUrl& file, int kLayers, double bridgeWidth, double motifWidthMM, bool splitMode, int bleedPx,
                   int cleanVal, bool isAdhesive, bool keepProjectEdits);
    // Separates the current work image anew with these settings, after the GUI thread has finished the
    // turn in hand (a burst of requests runs once). While a picture load is still running, that load is
    // run again with these settings instead. Without a work image or a load in flight nothing happens.
    void recalculateLayers(int kLayers, double smoothing, double bridgeWidth, double motifWidthMM, bool splitMode,
                           int bleedPx, int cleanVal, bool isAdhesive);
    // Traces the current layers' masks again with the current tracer. Deferred (`pendingRetrace`) while
    // a computation runs or waits for its start.
    void retraceLayers();
    // Common end of every load, recalculation and re-trace on the GUI thread.
    void finishComputation();

signals:
    // Emitted before every write of a published property, even of an equal value.
    void objectWillChange();

    // A separation (load or recalculation) was handed to the background; a re-trace was.
    void separationStarted();
    void retraceStarted();
    // A picture could not be loaded; `message` is ready to show.
    void computationFailed(const QString& message);
    // The autosave delay ran out: time to write the autosave file.
    void autoSaveDue();
    // The change notifications paused for a second: time to recompute the dirty state.
    void dirtyCheckDue();

    void loadedImageURLChanged();
    void baseNameChanged();
    void loadedImageChanged();
    void imageSizeChanged();
    void areaEditsChanged();
    void selectedEngineChanged();
    void splitModeChanged();
    void isAdhesiveChanged();
    void isBleachModeChanged();
    void bridgeStyleChanged();
    void maxBridgeLengthMMChanged();
    void stableBridgesChanged();
    void bridgeMaxSpanMMChanged();
    void substrateChanged();
    void substrateToleranceDEChanged();
    void removeBackgroundChanged();
    void backgroundIllustrationModeChanged();
    void backgroundMaskGrowChanged();
    void maskStrokesChanged();
    void layersChanged();
    void activeLayerIndexChanged();
    void singleAdhesivePathsChanged();
    void masterAdhesiveMaskChanged();
    void adhesiveSelectionChanged();
    void layerNamesChanged();
    void separationReportChanged();
    void subjectUnsureChanged();
    void isComputingChanged();
    void computingStageChanged();
    void bridgeStartPointChanged();
    void currentHoverPointChanged();
    void passmarksEnabledChanged();
    void enableWeedingLinesChanged();
    void weedingGridMMChanged();
    void weedingGapMMChanged();
    void enableEngraveTextChanged();
    void overcutMMChanged();
    void subFoilCountChanged();
    void formatIDChanged();
    void formatLandscapeChanged();
    void formatCustomWChanged();
    void formatCustomHChanged();
    void preflightEnabledChanged();
    void layerSuggestionChanged();
    void isAnalyzingLayersChanged();
    void workshopChanged();
    void isAnalyzingWorkshopChanged();
    void minWebMMChanged();
    void showThinOverlayChanged();
    void weakFixNoteChanged();
    void dismissedAdviceChanged();
    void spraySimEnabledChanged();
    void spraySoftnessChanged();
    void sprayGrainChanged();
    void spraySpatterChanged();
    void sprayFlowChanged();
    void sprayGunIDChanged();
    void spraySeedChanged();
    void spraySimStagesChanged();
    void sprayPlayStartChanged();
    void calibrationPhotoChanged();
    void calibrationSimChanged();
    void isCalibratingChanged();
    void calibrationNoteChanged();
    void foilPricePerM2Changed();
    void hourlyRateChanged();
    void paintPricePerMlChanged();
    void tileBedWChanged();
    void tileBedHChanged();
    void tileOverlapMMChanged();
    void showTilesOverlayChanged();
    void tileExportNoteChanged();
    void isDirtyChanged();
    void batchStatusChanged();
    void canUndoChanged();
    void canRedoChanged();

private:
    // Stores `value` in `field` as a published write: objectWillChange, store, notify.
    template <class T>
    void publish(T& field, T value, void (StencilProjectViewModel::*notify)())
    {
        emit objectWillChange();
        field = std::move(value);
        emit(this->*notify)();
    }
    void afterSprayValueWrite();

    // First of the members, so that it is the last to go.
    const std::shared_ptr<stencil::StencilEngine> engine_;

    // ---- Pipeline internals (ViewModelPipeline.cpp) ----
    // A picture load in flight: what it will commit when it succeeds.
    struct LoadRequest {
        QUrl file;
        int kLayers = stencil::SettingValues::defaults().kLayers;
        double bridgeWidth = stencil::SettingValues::defaults().bridgeWidth;
        double motifWidthMM = stencil::SettingValues::defaults().motifWidthMM;
        bool splitMode = stencil::SettingValues::defaults().splitMode;
        int bleedPx = stencil::SettingValues::defaults().bleedPx;
        int cleanVal = stencil::SettingValues::defaults().cleanVal;
        bool isAdhesive = stencil::SettingValues::defaults().isAdhesive;
        double rdpEpsilon = stencil::SettingValues::defaults().rdpEpsilon;
        bool emptiesAreaEdits = false;
        // A project opening: the names its file brought stay as they are for its own restore.
        bool keepsOpenedNames = false;
        std::vector<stencil::AreaEdit> areaEdits;  // replayed on the new work image
        // Set by a project opening: the longest work-image side the project was made at (else it
        // follows the motif width) and the motif width its layers were separated at (else motifWidthMM).
        std::optional<double> workDimension;
        std::optional<double> separationMotifWidthMM;
        // The picture an opening has decoded already at `preloadedDimension` (null: read the file).
        stencil::ImageRef preloadedPicture;
        double preloadedDimension = 0;
    };
    LoadRequest makeLoadRequest(const QUrl& file, int kLayers, double bridgeWidth, double motifWidthMM, bool splitMode,
                                int bleedPx, int cleanVal, bool isAdhesive, bool keepProjectEdits) const;
    void startLoad(LoadRequest request);
    void publishLoad(const LoadRequest& request, LoadOutcome outcome);
    // Drops the picture load in flight, which publishes nothing then: the project stays as it is shown.
    // Nothing without one.
    void cancelPictureLoad();
    // Reports a run's stages to `computingStage` on the GUI thread while `ticket` is current.
    stencil::StencilComputation::SeparationProgressCallback stageReporter(TaskSlot::Ticket ticket);
    void startRecalculation(TaskSlot::Ticket ticket, stencil::ImageRef workImage, int kLayers, double smoothing,
                            double bridgeWidth, double motifWidthMM, bool splitMode, int bleedPx, int cleanVal,
                            bool isAdhesive);
    void publishRetrace(RetraceOutcome outcome);
    // The user's names moved to the nearest colours of the layers a separation has just published
    // (ViewModelLayerEdits.cpp).
    void carryLayerNamesToNewLayers();
    // Seeks the subject of the current work image ahead when that is wanted; cancels a search ahead.
    void prefetchSubjectMask();
    void cancelSubjectMaskPrefetch();
    TaskSlot subjectMaskPrefetchTask;
    bool prefetchesSubjectMask_ = false;
    bool prefetchingSubjectMask_ = false;

    TaskSlot currentComputeTask;  // the picture load, recalculation or re-trace
    bool pendingRetrace_ = false;
    bool suppressEngineRetrace_ = false;
    SubjectMaskCache subjectMaskCache_;
    std::optional<StatsCache> statsCache_;
    std::optional<SubFoilCache> subFoilCache_;
    QTimer dirtyCheckDebounce_;

    // ---- History internals (ViewModelHistory.cpp) ----
    void stepHistory(std::vector<HistoryEntry>& from, std::vector<HistoryEntry>& to);
    void updateHistoryFlags();

    stencil::PreferencesStore& preferences_;
    const std::shared_ptr<const stencil::ForegroundSegmenter> segmenter_;
    std::optional<LoadRequest> loadInFlight_;  // set from the start of a load until it publishes or fails
    bool recalculationQueued_ = false;         // a recalculation waits for the GUI thread's turn to end

    QUrl loadedImageURL_;
    QString baseName_ = QStringLiteral("Stencil");
    stencil::ImageRef loadedImage_;
    stencil::Size imageSize_;
    std::vector<stencil::AreaEdit> areaEdits_;
    stencil::ImageRef currentWorkCGImage_;
    stencil::ImageRef uneditedWorkCGImage_;
    int workWidth_ = 0;
    int workHeight_ = 0;
    double traceMMPerPx_ = stencil::StencilEngine::referenceMMPerPx;
    double separationMotifWidthMM_ = stencil::SettingValues::defaults().motifWidthMM;

    int kLayers_ = stencil::SettingValues::defaults().kLayers;
    int bleedPx_ = stencil::SettingValues::defaults().bleedPx;
    int cleanVal_ = stencil::SettingValues::defaults().cleanVal;
    double bridgeWidth_ = stencil::SettingValues::defaults().bridgeWidth;
    double rdpEpsilon_ = stencil::SettingValues::defaults().rdpEpsilon;
    stencil::TracingEngine selectedEngine_ = stencil::SettingValues::defaults().tracingEngine;
    bool splitMode_ = stencil::SettingValues::defaults().splitMode;
    bool isAdhesive_ = stencil::SettingValues::defaults().isAdhesive;
    bool isBleachMode_ = stencil::SettingValues::defaults().isBleachMode;
    stencil::BridgeStyle bridgeStyle_ = stencil::SettingValues::defaults().bridgeStyle;
    double maxBridgeLengthMM_ = stencil::SettingValues::defaults().maxBridgeLengthMM;
    bool stableBridges_ = stencil::SettingValues::defaults().stableBridges;
    double bridgeMaxSpanMM_ = stencil::SettingValues::defaults().bridgeMaxSpanMM;
    stencil::SubstrateBackground substrate_ = stencil::SettingValues::defaults().substrate;
    double substrateToleranceDE_ = stencil::SettingValues::defaults().substrateToleranceDE;
    bool removeBackground_ = stencil::SettingValues::defaults().removeBackground;
    bool backgroundIllustrationMode_ = true;
    int backgroundMaskGrow_ = stencil::SettingValues::defaults().backgroundMaskGrow;
    std::vector<stencil::MaskStroke> maskStrokes_;

    LayerList layers_;
    int activeLayerIndex_ = 0;
    stencil::PathList singleAdhesivePaths_;
    stencil::Mask masterAdhesiveMask_;
    std::set<stencil::Uuid> adhesiveSelection_;
    std::map<QString, QString> layerNames_;
    std::optional<stencil::SeparationReport> separationReport_;
    bool subjectUnsure_ = false;
    bool isComputing_ = false;
    std::optional<stencil::StencilComputation::SeparationStage> computingStage_;
    int64_t layersRevision_ = 0;
    // Writes of `layers` alone (the revision also counts the adhesive choice, which no analysis reads).
    int64_t layerWrites_ = 0;

    std::optional<stencil::Point> bridgeStartPoint_;
    std::optional<stencil::Point> currentHoverPoint_;

    bool passmarksEnabled_ = stencil::SettingValues::defaults().passmarksEnabled;
    bool enableWeedingLines_ = stencil::SettingValues::defaults().enableWeedingLines;
    double weedingGridMM_ = stencil::SettingValues::defaults().weedingGridMM;
    double weedingGapMM_ = stencil::SettingValues::defaults().weedingGapMM;
    bool enableEngraveText_ = stencil::SettingValues::defaults().enableEngraveText;
    double overcutMM_ = stencil::SettingValues::defaults().overcutMM;
    int subFoilCount_ = stencil::SettingValues::defaults().subFoilCount;
    QString formatID_ = QString::fromStdString(stencil::SettingValues::defaults().formatID);
    bool formatLandscape_ = stencil::SettingValues::defaults().formatLandscape;
    double formatCustomW_ = stencil::SettingValues::defaults().formatCustomW;
    double formatCustomH_ = stencil::SettingValues::defaults().formatCustomH;
    bool preflightEnabled_ = true;

    std::optional<stencil::LayerSuggestion> layerSuggestion_;
    bool isAnalyzingLayers_ = false;
    std::optional<stencil::WorkshopAnalysis> workshop_;
    // What `workshop_` was computed from besides the layers' masks, to tell when it is out of date.
    struct WorkshopBasis {
        int64_t layerWrites = 0;       // `layerWrites_` of the layers it describes
        int64_t motifWidthWrites = 0;  // `motifWidthWrites_` when it was started
        double motifWidthMM = 0;
        double minWebMM = 0;
        double fanMM = 0;
        double nozzleMM = 0;
    };
    WorkshopBasis workshopBasis_;
    // Writes of the project's motif width (published, plain or with an autosave request). The analysis
    // is given its width by the caller; only a width written after it started can say that width is no
    // longer the project's.
    int64_t motifWidthWrites_ = 0;
    WorkshopBasis currentWorkshopBasis(double motifWidthMM) const;
    void publishWorkshop(std::optional<stencil::WorkshopAnalysis> value, WorkshopBasis basis);
    bool isAnalyzingWorkshop_ = false;
    double minWebMM_ = stencil::SettingValues::defaults().minWebMM;
    bool showThinOverlay_ = true;
    QString weakFixNote_;
    std::set<QString> dismissedAdvice_;

    bool spraySimEnabled_ = stencil::SettingValues::defaults().spraySimEnabled;
    double spraySoftness_ = stencil::SettingValues::defaults().spraySoftness;
    double sprayGrain_ = stencil::SettingValues::defaults().sprayGrain;
    double spraySpatter_ = stencil::SettingValues::defaults().spraySpatter;
    double sprayFlow_ = stencil::SettingValues::defaults().sprayFlow;
    QString sprayGunID_ = QString::fromStdString(stencil::SettingValues::defaults().sprayGunID);
    uint64_t spraySeed_ = stencil::SettingValues::defaults().spraySeed;
    std::vector<stencil::ImageRef> spraySimStages_;
    std::optional<QDateTime> sprayPlayStart_;
    stencil::ImageRef calibrationPhoto_;
    stencil::ImageRef calibrationSim_;
    bool isCalibrating_ = false;
    QString calibrationNote_;
    bool applyingSprayGun_ = false;
    TaskSlot spraySimTask;  // the running spray rendering

    double foilPricePerM2_ = 12.0;
    double hourlyRate_ = 30.0;
    double paintPricePerMl_ = 0.6;
    double tileBedW_ = 600.0;
    double tileBedH_ = 900.0;
    double tileOverlapMM_ = 10.0;
    bool showTilesOverlay_ = true;
    QString tileExportNote_;

    bool isDirty_ = false;
    std::optional<QString> batchStatus_;

    bool canUndo_ = false;
    bool canRedo_ = false;
    std::vector<HistoryEntry> undoStack_;
    std::vector<HistoryEntry> redoStack_;
    std::optional<QDateTime> lastColorHistoryPush_;

    // ===========================================================================================
    // Edits of the layers and the picture, production figures and the layer-count suggestion.
    //   ViewModelBridges.cpp      manual bridges and mask strokes
    //   ViewModelLayerEdits.cpp   colour, names, order and adhesive choice of the layers
    //   ViewModelAreaEdits.cpp    area edits of the picture and the subject mask
    //   ViewModelProduction.cpp   tiles, cut figures, films, part-films, formats; layer-count suggestion
    // An edit whose preconditions do not hold does nothing: no change, no message, no history step.
    // An edit that would take the project past a limit of the project file reader (ProjectFileLimits) is
    // refused the same way, but with `editRefused`: what the program writes, it opens again. Every edit that
    // adds to the file (a mask-brush dab, an area edit, a manual bridge, a layer name) asks the running count
    // of the whole file (ViewModelFileCount.cpp), which it keeps up to date as it adds.
    // ==================================================================================================
public:
    // ---- Manual bridges and mask strokes (work pixels) ----

    // The point snapped on the active layer: a computed bridge end within 16 px (first in list order),
    // else the nearest point on a film-A contour strictly nearer than `maxDistance`, else the point itself.
    stencil::Point snapToNearestContour(stencil::Point point, double maxDistance) const;
    // Publishes the snapped pointer position when it differs from the one shown.
    void updateHoverPosition(stencil::Point rawImagePoint);
    // Adds a bridge between the two snapped points to the active layer and rebuilds it (one undo step).
    void addManualBridge(stencil::Point from, stencil::Point to);
    // Removes the active layer's newest manual bridge and rebuilds it (one undo step).
    void undoLastManualBridge();
    // Rebuilds one layer's masks and contours from its raw masks and manual bridges.
    void rebuildLayerMasksAndContours(int layerIndex);
    // One dab of the subject-mask brush; takes effect at the next separation. When the file could not hold
    // it, none is added; the first dab refused since the last edit taken says so.
    void addMaskStroke(double x, double y, double radius, bool add);
    void clearMaskStrokes();

    // ---- Layer edits ----

    // Recolours one layer; recolours less than 1.5 s apart form one undo step. The user's name of the
    // old colour follows the layer.
    void updateLayerColor(int index, uint8_t r, uint8_t g, uint8_t b);
    // Gives the active layer the colour of the active palette nearest to the work image at `point`.
    void applyPipette(stencil::Point point, const stencil::PaletteManager& paletteMgr);
    // The work image's colour at `point` (truncated toward zero); none outside or without a picture.
    std::optional<std::array<uint8_t, 3>> sampleWorkColor(stencil::Point point) const;
    // Sets the user's name of a colour; a blank name removes it.
    void setLayerName(const QString& name, const QString& hex);
    // The user's trimmed name of the colour, else the name of the nearest palette colour.
    QString layerDisplayName(const QString& hex, uint8_t r, uint8_t g, uint8_t b,
                             const stencil::PaletteManager& paletteMgr) const;
    // Moves the layers at `offsets` before the layer at `destination` (the count: to the end), as a
    // list drag does; the moved layer becomes the active one (one undo step).
    void moveLayer(const std::set<int>& offsets, int destination);
    // Swaps the active layer with the one before / after it; the selection follows (one undo step).
    void moveLayerUp();
    void moveLayerDown();
    // Orders the layers lightest first, stable for equal lightness; the active layer stays selected.
    void autoOrderLayersLightToDark();
    bool isAdhesiveColorSelected(const stencil::Uuid& layerID) const;
    void toggleAdhesiveColor(const stencil::Uuid& layerID);

    // ---- Area edits and subject mask ----

    // [r, g, b] of the current work image at the pixel (truncated toward zero); none outside.
    std::optional<std::vector<int64_t>> workPixelColor(double x, double y) const;
    // Append an edit and replay the list on the unedited work image in the background. The edited
    // picture is published (and `areaEditsReplayed()` emitted) when the newest replay for the current
    // picture finishes; older replays and replays of a replaced picture publish nothing.
    void addBrushEdit(const std::vector<stencil::Point>& points, double radius,
                      std::optional<std::vector<int64_t>> color, std::optional<double> tolerance);
    void addReplaceEdit(std::optional<std::vector<int64_t>> color, double x, double y, double tolerance);
    // Appends an edit the canvas made itself (flatten, colour family) and replays the list, as above.
    void addAreaEdit(stencil::AreaEdit edit);
    void undoLastAreaEdit();
    void clearAreaEdits();
    void reapplyAreaEdits();
    // The colour family at the pixel drawn on a transparent picture, and the number of its pixels.
    std::pair<stencil::ImageRef, int64_t> familySelectionPreview(double x, double y, bool byHue, double tolerance,
                                                                 bool connected) const;
    // The subject mask of the shown picture at the work-image size, computed once per picture (a failed
    // detection is remembered too); null when there is none.
    stencil::Mask currentSubjectMask();

    using AreaEditReplayer =
        std::function<stencil::ImageRef(const std::vector<stencil::AreaEdit>&, const stencil::ImageRef&)>;
    // Replays a list of edits on a picture; runs on a pool thread. Tests put a slow one in.
    void setAreaEditReplayer(AreaEditReplayer value) { areaEditReplayer_ = std::move(value); }
    const TaskSlot& areaEditTask() const { return areaEditTask_; }  // the newest replay

    // ---- Production figures ----

    // Tiles of a motif `motifW` mm wide with the frame margin `margin` on the plotter bed.
    stencil::TilePlan tilePlan(double motifW, double margin) const;
    using CuttingStats = ProductionFigures::CuttingStats;
    // Total cut length in metres and cutting time in whole seconds (speeds below 1 mm/s count as 1).
    CuttingStats totalCuttingStats(double motifWidthMM, double speedMMPerSec);
    int64_t foilCount();
    // The costs of one motif with the current prices, films, cutting time and workshop analysis.
    ProductionFigures::MotifCosts motifCosts(double motifWidthMM, double marginMM, double speedMMPerSec);
    // The cost lines the workshop shows and the report lists: film, cutting, paint and their sum.
    struct CostTexts {
        QString film, cutting, paint, total;
    };
    static CostTexts costTexts(const ProductionFigures::MotifCosts& costs);
    stencil::PathList effectiveAdhesivePaths() const;
    double weedingGridEffective() const;
    double weedingGapEffective() const;
    std::optional<stencil::Size> formatSizeMM() const;
    int effectiveSubFoilCount() const;
    // Part-films of one layer (all layers are split together and cached per layers revision).
    std::vector<stencil::SubFoilSplitter::FoilPart> subFoilParts(int layerIndex);
    // The painting-ground format catalogue, read once.
    static const std::vector<stencil::SubstrateFormat>& formats();

    // ---- Layer-count suggestion ----

    // Analyses the shown picture in the background and publishes `layerSuggestion`. Nothing without a
    // picture or while an analysis of the same picture runs; a result for a picture that is no longer
    // shown is dropped.
    void analyzeLayerSuggestion();

    using LayerSuggestionAnalyzer = std::function<stencil::LayerSuggestion(const stencil::ImageRef&, stencil::RGBInt)>;
    // Runs on a pool thread. Tests put a slow one in.
    void setLayerSuggestionAnalyzer(LayerSuggestionAnalyzer value) { layerSuggestionAnalyzer_ = std::move(value); }

signals:
    // The newest area-edit replay for the current picture has been published.
    void areaEditsReplayed();
    // An edit was refused because the project file could not hold it, or an opened project holds more than a
    // file takes (what keeps it from being saved, and what to remove); `message` is ready to show. A run of
    // refusals with the same words says them once; the next edit taken, or another project, ends the run.
    void editRefused(const QString& message);

private:
    // The running count of the project's file (stencil::ProjectFileTally, ViewModelFileCount.cpp): the lists
    // edits add to, counted as the edits add to them. A list replaced whole (an opening, undo, clearing) is
    // counted again when next asked for (none: not counted since); the frame is counted whenever asked for.
    struct FileCount {
        std::optional<stencil::ProjectFileList> maskStrokes;
        std::optional<stencil::ProjectFileList> areaEdits;
        std::optional<stencil::ProjectFileList> layerNames;
        std::optional<std::vector<stencil::ProjectFileList>> bridgesPerLayer;
        // The size of the picture file as last looked at, and for which picture.
        std::optional<std::pair<QUrl, int64_t>> pictureFileBytes;
    };
    FileCount fileCount_;
    // The project's file as a save would write it now, its picture carried; `names` stand for the layer names
    // in the layer states when given (a name about to change). Without a picture the lists alone: no file.
    stencil::ProjectFileTally fileTally(const std::map<QString, QString>* names = nullptr);
    // The bytes of the picture a save would carry (as cached, else the picture file's size); none: none carried.
    std::optional<int64_t> carriedPictureBytes();
    // Whether the file takes `tally`, the project with an edit made; else says why, in `ownCountMessage`'s words
    // when the limit passed is the count `ownCount` the edit adds to (as ProjectFileDecoding names it).
    bool fileTakes(const stencil::ProjectFileTally& tally, std::string_view ownCount,
                   const std::function<QString()>& ownCountMessage);
    // Emits editRefused unless the same words were the last said in this run of refusals.
    void sayRefused(const QString& message);
    // An edit was taken: the run of refusals ends.
    void editTaken() { refusalSaid_.clear(); }
    // Another project is shown: nothing said of the one before counts, and all is counted anew.
    void startFileCount();
    // Says when the project as it is now would not be written (an opened project past a limit), what to remove.
    void sayWhatKeepsTheFileFromBeingWritten();
    QString refusalSaid_;  // the last refusal said since an edit was taken; empty: none
    stencil::ImageRef suggestionPicture_;  // picture of the running layer-count analysis
    LayerSuggestionAnalyzer layerSuggestionAnalyzer_;
    TaskSlot layerSuggestionTask;
    AreaEditReplayer areaEditReplayer_;
    TaskSlot areaEditTask_;
public:
    // ==== Project files: writer, opening and restore, autosave, dirty tracking, saving ==============
    // (ProjectDocumentWriter.cpp, ProjectRestore.cpp; the file state: ProjectFileSession)

    // The project's motif width and frame margin (stored in lastMotifWidthMM and lastFrameMarginMM).
    // Published: the sidebar writes through to them, so a change of either marks the project dirty,
    // is autosaved and goes into every save.
    double motifWidthMM() const { return lastMotifWidthMM_; }
    void setMotifWidthMM(double value);
    const std::optional<double>& frameMarginMM() const { return lastFrameMarginMM; }
    void setFrameMarginMM(std::optional<double> value);
    // Stores the frame margin as a plain write: emits nothing.
    void setLastFrameMarginMM(std::optional<double> value) { lastFrameMarginMM = std::move(value); }
    // Stores the motif width as given, without notice (unchecked: tests hand it broken values).
    void setLastMotifWidthMM(double value)
    {
        ++motifWidthWrites_;
        lastMotifWidthMM_ = value;
    }

    // The JSON bytes of the project document (version 2): nothing when no picture is loaded or the
    // document cannot be encoded. A given frame margin is remembered as the project's. With
    // `embedImage` the picture's bytes travel along; `pictureEmbedded` tells whether they could.
    std::optional<QByteArray> exportProjectDocument(double motifWidthMM, std::optional<double> frameMarginMM,
                                                    bool embedImage, bool* pictureEmbedded = nullptr);
    // The settings the document keeps under "settings".
    stencil::ProjectSettings projectSettingsSnapshot() const;
    // The motif width (limited as the controls allow) / frame margin stored in a project file's bytes;
    // nothing for bytes that are not a project document, or a file without a margin.
    static std::optional<double> savedMotifWidthMM(const QByteArray& bytes);
    static std::optional<double> savedFrameMarginMM(const QByteArray& bytes);

    // The project's file state: its file, the stamp of what is on disk, the opening and its restore,
    // saving and the crash copy. The operations below forward to it.
    ProjectFileSession& fileSession() { return fileSession_; }
    const ProjectFileSession& fileSession() const { return fileSession_; }

    // Opens a project file's bytes on this thread: nothing when the project is being opened, else the
    // message why not (the view model then is untouched). When the opening's picture load has published,
    // the layer states are restored and the project counts as saved under `projectURL`
    // (`projectRestored()`).
    std::optional<QString> loadProject(const QByteArray& bytes, const QUrl& projectURL = {})
    {
        return fileSession_.openBytes(bytes, projectURL);
    }
    // Opens the project file at `projectURL` in the background: read, decoded and its picture decoded
    // before anything of the open project changes. Ends in projectOpened() (the project is being
    // applied as loadProject does) or projectOpenFailed(); cancelling ends it in neither. A newer
    // opening cancels an older one. Refused while the project is being saved: false, and `refusal` says why.
    // With `files` taking pictures, a picture chosen ends it in openedFileIsPicture() instead of a failure.
    bool openProject(const QUrl& projectURL, QString* refusal = nullptr, OpenedFiles files = OpenedFiles::projects)
    {
        return fileSession_.open(projectURL, refusal, files);
    }
    // True from openProject until the opening ended, failed or was cancelled.
    bool isOpeningProject() const { return fileSession_.isOpening(); }
    // Lays saved layer states over the current layers (colours, names, manual bridges, order).
    void restoreLayerStates(const std::vector<stencil::ProjectLayerState>& states);

    // The crash copy of this project in the user's own application-data folder: named after the base
    // name and a short hash of the project file's path (the picture's while there is no project file),
    // so every open project has its own.
    QString autosaveURL() const { return fileSession_.crashCopyPath(); }
    // Writes the autosave file now (without the picture). Runs on autoSaveDue(). A write that cannot be
    // completed (a full disk, a folder that is not the user's own) keeps the previous autosave file,
    // sets autoSaveError() and emits autoSaveFailed(); the project in memory is untouched.
    void writeAutoSave() { fileSession_.writeCrashCopy(); }
    // Why the last autosave was not written; empty after one that was.
    const QString& autoSaveError() const { return fileSession_.crashCopyError(); }
    // The content fingerprint; nothing without a picture.
    std::optional<QByteArray> projectFingerprint();
    // Recomputes isDirty from the fingerprint. Runs on dirtyCheckDue() and after every autosave.
    void updateDirtyNow() { fileSession_.updateDirtyNow(); }
    // Makes the current state the saved one; a given URL becomes the project's file, and its file's content
    // as it is now is what a later save checks for changes made elsewhere.
    void markSaved(std::optional<QUrl> url = std::nullopt) { fileSession_.markSaved(std::move(url)); }

    using ProjectSaveResult = ProjectFileSession::SaveResult;
    // The one way a project is saved. Writes the project with its picture atomically to `target`
    // (width and margin default to the project's). Written with the picture: the project counts as
    // saved. Written without it (the picture file could not be read): saved to `target` but still
    // dirty, with a warning. Not written (no picture, memory ran out, the write failed, or the file
    // changed on disk and `overwriteChangedFile` is false, an opening is in flight): nothing changes.
    // Encoded and written on a pool thread; this call waits for it. The window saves through
    // fileSession().startSave and keeps answering meanwhile.
    ProjectSaveResult saveProject(const QUrl& target, std::optional<double> motifWidthMM = std::nullopt,
                                  std::optional<double> frameMarginMM = std::nullopt,
                                  bool overwriteChangedFile = false)
    {
        return fileSession_.save(target, motifWidthMM, frameMarginMM, overwriteChangedFile);
    }
    // A file name for a save panel: the base name with its unsafe characters replaced (as the batch and
    // the autosave replace them) followed by `suffix`, so a name taken from a file can neither steer the
    // panel into another folder nor show as something else; without a base name, `suffix` alone.
    QString proposedFileName(const QString& suffix) const;

signals:
    void motifWidthMMChanged();
    void frameMarginMMChanged();
    // The autosave file was written.
    void autoSaveWritten();
    // The autosave file could not be written: the whole message, naming the file or folder (as
    // autoSaveError() has it), and its two parts: why, and the file or folder concerned.
    void autoSaveFailed(const QString& message, const QString& reason, const QString& place);
    // An opened project's layer states were restored and it counts as saved.
    void projectRestored();
    void openingProjectChanged();
    // An opening in the background was applied: the motif width (limited) and frame margin it carries.
    void projectOpened(std::optional<double> motifWidthMM, std::optional<double> frameMarginMM);
    // An opening in the background failed; the open project is as it was. The alert's text and details.
    void projectOpenFailed(const QString& message, const QString& details);
    // An opening that takes pictures too found one at `pictureURL`, not a project; the open project is as it
    // was. The window loads it as its picture button does.
    void openedFileIsPicture(const QUrl& pictureURL);
    // The window's save action has ended (ProjectFileSession::endSaveAction); `saved`: the project counts as
    // saved.
    void saveActionEnded(bool saved);

private:
    friend class ProjectFileSession;
    double lastMotifWidthMM_ = stencil::SettingValues::defaults().motifWidthMM;
    std::optional<std::pair<QUrl, QByteArray>> embeddedImageCache_;
    // The cache holds a picture carried in the opened project, shown from its extracted copy: those
    // bytes are the project's picture whatever becomes of the copy's file. Otherwise the cache serves
    // only while the picture file has the same content (or is gone).
    bool embeddedImageCacheIsCarried = false;
    QTimer autoSaveTask_;
    std::optional<double> lastFrameMarginMM;  // the project's frame margin; none: not handed over yet
    // The picture a save embeds and the cache of its bytes, as one value a save can take along to its
    // pool thread.
    struct PictureSource {
        QUrl url;
        std::optional<std::pair<QUrl, QByteArray>> cache;
        bool cacheIsCarried = false;
    };
    // The picture's bytes for `source` (any thread), `source.cache` brought up to date; nothing when the
    // picture is neither readable nor cached. Throws std::bad_alloc when memory runs out reading it.
    static std::optional<QByteArray> pictureBytes(PictureSource& source);
    std::optional<QByteArray> embeddedPictureBytes();
    // exportProjectDocument without its guard against memory running out.
    std::optional<QByteArray> encodeProjectDocument(double motifWidthMM, std::optional<double> frameMarginMM,
                                                    bool embedImage, bool* pictureEmbedded);
    void publishProjectGeometry(std::optional<double> motifWidthMM, std::optional<double> frameMarginMM);
    void rebuildRestoredLayers(const std::vector<int>& positions);
    // The content of an opened project (ProjectRestore.cpp): its settings, names, strokes and geometry
    // applied now, and the picture load that brings its layers, for the file session to start.
    LoadRequest applyOpenedProject(ProjectOpening::PreparedProject& project);
    // What lies on top of the opened project's layers once its picture load has published: base name,
    // fitted strokes, layer states, the active layer.
    void restoreOpenedLayers(stencil::StencilProjectDocument& document);
    // The document of the open project without its picture (ProjectDocumentWriter.cpp); null when no
    // picture is loaded. A given frame margin is remembered as the project's.
    std::shared_ptr<stencil::StencilProjectDocument> projectDocument(double motifWidthMM,
                                                                     std::optional<double> frameMarginMM);
    // The frame of that document (stencil::countFrame): as projectDocument makes it, without the mask strokes,
    // area edits, layer names and manual bridges; the layer states name their colours by `names`. Nothing
    // when no picture is loaded.
    std::optional<stencil::StencilProjectDocument> projectFrame(const std::map<QString, QString>& names) const;
    // What projectDocument and projectFrame both write.
    void writeDocumentFrame(stencil::StencilProjectDocument& document, double motifWidthMM) const;

    // Made after the view model's base: it connects to the view model's signals.
    ProjectFileSession fileSession_{*this};
    // ==== end of project files ========================================================================

    // ==================================================================================================
    // Analyses and production: spray simulation, workshop analysis and weak-spot repair, pre-export
    // check, settings advice, batch run, hand-over and the file exports.
    //   ViewModelSpray.cpp      spray profiles, rendering, playback, reseeding and photo calibration
    //   ViewModelWorkshop.cpp   workshop analysis and weak-spot repair (the repair itself: WeakSpotRepair)
    //   PreflightCheck.cpp      the pre-export findings
    //   ViewModelAdvice.cpp     the settings advisor's input and advice
    //   BatchRun.cpp            pictures separated and exported as bundles beside the open project
    //   ViewModelExports.cpp    hand-over files, PNG series, tiles and the project report
    //   ExportRuns.h            what the batch run and the background exports hold while they run
    // Background work publishes only while the picture and the layers it started from are still shown.
    // ==================================================================================================
public:
    // ---- Spray simulation ----

    // Preferences key of the photo-calibrated profile: a list of three numbers (softness, grain, spatter).
    static constexpr const char* sprayProfileKey = "mySprayProfile";
    // The built-in gun whose id is `sprayGunID`; null for "mine", "custom" and unknown ids.
    const stencil::SprayGun* sprayGun() const;
    // Applies a profile: "mine" (the stored calibration), a gun of the table, or anything else ("custom").
    void applySprayGun(const QString& id);
    // Renders the stages anew (ground first, then one per layer) or, when off or empty, clears them.
    // The newest request wins.
    void refreshSpraySim();
    void startSprayPlayback();
    void stopSprayPlayback();
    // A new noise seed, uniform in 1 ... 2^63 - 1.
    void rerollSpray();
    // Fits softness, grain and spatter to the photo in the background and stores them as "mine".
    void calibrateSpray(const QUrl& photoURL);
    // The calibrated profile stored in the preferences; none unless exactly three numbers.
    std::optional<std::array<double, 3>> storedSprayProfile() const;
    // Whether the preferences hold any list under `sprayProfileKey` (the gun picker offers "mine" then).
    bool hasStoredSprayProfileList() const;

    // ---- Workshop analysis and weak-spot repair ----

    // Computes the workshop figures of the current layers in the background and publishes `workshop`.
    // Nothing without layers, work image or a usable motif width, or while an analysis or repair runs.
    void analyzeWorkshop(double motifWidthMM);
    // Removes (or, with `widen`, widens) film webs thinner than `minWebMM` in every layer, one undo step,
    // a note in `weakFixNote`, then the analysis again. Same preconditions as the analysis.
    void fixWeakSpots(bool widen, double motifWidthMM);
    // Fan width and nozzle the analysis assumes: the chosen gun's, else derived from the softness.
    double workshopFanMM() const;
    double workshopNozzleMM() const;

    // ---- Pre-export check ----

    // The findings of the current project in their fixed order; reads only. A workshop analysis of
    // layers that have changed since (`workshopStale`) adds none.
    std::vector<PreflightIssue> preflightIssues(double motifWidthMM, double marginMM, double passSzMM, bool holeType,
                                                double holeDiameterMM);
    // The findings of a workshop analysis, the last of the check's order (thin webs, spraying order).
    // Reads only its argument: any thread may ask.
    static std::vector<PreflightIssue> workshopIssues(const stencil::WorkshopAnalysis& workshop);

    // ---- Settings advice ----

    stencil::AdviceInput settingsAdviceInput() const;
    // Empty in adhesive or bleach mode and without layers.
    std::vector<stencil::SettingsAdvice> settingsAdvice() const;

    // ---- Batch run, hand-over and exports ----

    // Every export of this project running now, whoever runs it: the sidebar's exports hold a ticket of
    // it while they write, as the view model's own do.
    ExportsInFlight& exportsInFlight() { return exportRuns_.inFlight; }
    const ExportsInFlight& exportsInFlight() const { return exportRuns_.inFlight; }

    // Separates every picture with the current settings on an engine of its own and writes each into a
    // bundle folder of its own inside `folder`, one after another in the background, reporting in
    // `batchStatus`. The open project is not touched. Nothing while a batch runs.
    void runBatch(const std::vector<QUrl>& urls, const QUrl& folder, const stencil::PaletteManager& paletteMgr,
                  double motifWidthMM, double marginMM, double passSzMM, bool passHole, double holeDiameterMM,
                  const QString& presetName, const QString& substrateDesc);
    // Stops a running batch after the picture in hand; the final text tells how far it got.
    void cancelBatch();
    // Names of the pictures the last batch could not export.
    const QStringList& batchFailures() const { return exportRuns_.batchFailures; }
    // Each of them with the reason it was not exported, "<name> (<reason>)", in the current language.
    QStringList batchFailureLines() const;
    // Takes away the final text of the last batch, which stays until the next export of the extras row
    // starts; nothing while a batch runs.
    void dismissBatchStatus();
    bool isBatchRunning() const { return exportRuns_.batchRunning; }

    // Writes the cut files of the active layer (film A, and film B in split mode) in `format` ("SVG" or
    // "DXF") into the per-user hand-over folder and returns them; empty when there is nothing to write or
    // nothing could be written (then with the system's reason in `error` when given). `labelsLeftOut`,
    // when given, tells whether a file was written without its engraved label (no room in its margin).
    std::vector<QUrl> generateHandoverFile(const stencil::PaletteManager& paletteMgr, const QString& format,
                                           double motifWidthMM, double marginMM, double passSzMM, bool markTypeHole,
                                           double holeDiameterMM, double overcutMM, QString* error = nullptr,
                                           bool* labelsLeftOut = nullptr);
    // Folder of the hand-over files; empty: the user's cache folder.
    const QString& handoverFolder() const { return exportRuns_.handoverFolder; }
    void setHandoverFolder(QString value) { exportRuns_.handoverFolder = std::move(value); }
    // exportPNGSeries on a pool thread, so the window stays responsive while the films are drawn and
    // encoded. False, and nothing started, while one runs or without layers. The outcome goes to
    // `pngSeriesFinished`, at once when the folder cannot be made.
    bool startPNGSeriesExport(const QUrl& folder, const stencil::PaletteManager& paletteMgr, double motifWidthMM,
                              double marginMM, double passSzMM, bool holeType, double holeDiameterMM);
    // Stops the running series before the films not yet begun; films already written stay, complete.
    void cancelPNGSeriesExport();
    bool isExportingPNGSeries() const { return bool(exportRuns_.pngSeriesRun); }
    // Films written so far and the films of the running series; (0, 0) while none runs.
    std::pair<int64_t, int64_t> pngSeriesProgress() const;
    // One PNG per film of the current layers; returns how many were written.
    int exportPNGSeries(const QUrl& folder, const stencil::PaletteManager& paletteMgr, double motifWidthMM = -1,
                        double marginMM = 20, double passSzMM = 8, bool holeType = false, double holeDiameterMM = 5);
    // Writes the tiles of the current tile plan for every film; the outcome goes to `tileExportNote`.
    void exportTiles(double motifWidthMM, double marginMM, double passSzMM, bool holeType, double holeDiameterMM,
                     const stencil::PaletteManager& paletteMgr, const QUrl& targetFolder);
    // Writes the one-page project report; false when it could not be written (the reason in `error`).
    bool exportReportPDF(const QUrl& file, double motifWidthMM, double marginMM, const QString& presetName,
                         double speedMMPerSec, double passSzMM, bool holeType, double holeDiameterMM,
                         const stencil::PaletteManager& paletteMgr, QString* error = nullptr);
    // The same report gathered now, on the GUI thread; calling the result writes it (true when written,
    // else the system's reason in its argument when given) and may happen on any thread. Empty when there
    // is nothing to report.
    std::function<bool(std::string* error)> reportPDFWriter(const QUrl& file, double motifWidthMM, double marginMM,
                                                            const QString& presetName, double speedMMPerSec,
                                                            double passSzMM, bool holeType, double holeDiameterMM,
                                                            const stencil::PaletteManager& paletteMgr);
    // exportTiles on a pool thread, so a large plan neither blocks the window nor has to run to its end:
    // nothing while one runs; the outcome goes to `tileExportNote` and `tileExportFinished`. A cancelled
    // export leaves no files behind and says so in the note.
    void startTileExport(double motifWidthMM, double marginMM, double passSzMM, bool holeType, double holeDiameterMM,
                         const stencil::PaletteManager& paletteMgr, const QUrl& targetFolder);
    // Asks the running export to stop at its next file; it still runs (and counts as running) until its
    // worker has stopped and taken away what it staged, then says so in the note.
    void cancelTileExport();
    bool isExportingTiles() const { return bool(exportRuns_.tileExportRun); }
    // Called on the tile export's own thread after each file it writes (a test holds the export there);
    // taken by the next export that starts.
    void setTileFileWrittenHook(std::function<void(const std::filesystem::path&)> hook)
    {
        exportRuns_.tileFileWritten = std::move(hook);
    }
    // Files written so far and the most the running export can write; (0, 0) while none runs.
    std::pair<int64_t, int64_t> tileExportProgress() const;

signals:
    // A batch finished (its final text is in `batchStatus`).
    void batchFinished();
    // A tile export ended (not when cancelled); `message` is the note it left.
    void tileExportFinished(bool succeeded, const QString& message);
    // A PNG series ended: `written` of `expected` films are in `folder`; `cancelled` when it was stopped.
    // `failures` names each film not written with the reason ("<file>: <reason>").
    void pngSeriesFinished(int written, int expected, bool cancelled, const QString& folder,
                           const QStringList& failures);

private:
    struct BatchSettings;
    void startBatchPicture(std::shared_ptr<BatchSettings> batch, size_t index);
    void finishBatch(std::shared_ptr<BatchSettings> batch);
    std::vector<stencil::StencilExporter::ExportFilm> currentFilms(const stencil::PaletteManager& paletteMgr) const;
    stencil::StencilExporter::SheetSettings sheetSettings(double motifWidthMM, double marginMM, double passSzMM,
                                                          bool holeType, double holeDiameterMM) const;

    // Status texts that stay on screen keep how they were worded, so a change of the interface language
    // words them again. A wording counts only while its text is the one shown.
    struct StatusWording {
        QString shown;
        std::function<QString()> words;
    };
    void wordBatchStatus(std::function<QString()> words);
    void wordTileExportNote(std::function<QString()> words);
    void wordWeakFixNote(std::function<QString()> words);
    void wordCalibrationNote(std::function<QString()> words);
    void rewordStatusTexts();
    StatusWording batchStatusWording_;
    StatusWording tileExportNoteWording_;
    StatusWording weakFixNoteWording_;
    StatusWording calibrationNoteWording_;

    ExportRuns exportRuns_;
    stencil::StencilExporter::TileParameters tileParameters(double motifWidthMM, double marginMM, double passSzMM,
                                                            bool holeType, double holeDiameterMM,
                                                            const stencil::PaletteManager& paletteMgr,
                                                            const QUrl& targetFolder) const;
    QString tileExportDoneNote(const stencil::TilePlan& plan, const std::vector<std::filesystem::path>& written,
                               bool labelsLeftOut) const;
};
