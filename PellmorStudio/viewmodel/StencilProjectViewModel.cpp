/*
 * Builds the project view model and implements its property setters, the timers behind autosave
 * and the dirty check, and the rewording of status texts on a language change. A setter hands its
 * field, the new value and the matching change signal to publish; the written-out ones add side
 * effects, such as dropping a counted part of the project file, raising a revision counter or
 * clearing results derived from the picture. Those counters and the workshop basis are shared
 * state, so the order of the statements around publish matters. The restore of an opened project
 * runs through these same setters, holding back the engine's re-trace with suppressEngineRetrace_.
 */
#include "viewmodel/StencilProjectViewModel.h"

#include "StencilCore/engine/ForegroundMasker.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"

using namespace stencil;

StencilProjectViewModel::StencilProjectViewModel(PreferencesStore& preferences,
                                                 std::shared_ptr<const ForegroundSegmenter> segmenter, QObject* parent)
    : QObject(parent),
      engine_(std::make_shared<StencilEngine>()),
      preferences_(preferences),
      segmenter_(std::move(segmenter))
{
    // The stored mode counts only when it reads as a Boolean; anything else (absent, data) means on.
    // Nothing is written back here.
    const std::string key = illustrationModeKey;
    // An absent key gives true, a stored false gives false, and a key holding data gives true,
    // since the Boolean is read only when the key exists and data() finds nothing.
    backgroundIllustrationMode_ =
        preferences_.contains(key) && !preferences_.data(key) ? preferences_.boolean(key) : true;

    // Starting a running QTimer restarts it, so several performAutoSave calls in quick succession
    // end in one autoSaveDue, autoSaveDelayMs after the last of them.
    autoSaveTask_.setSingleShot(true);
    autoSaveTask_.setInterval(autoSaveDelayMs);
    connect(&autoSaveTask_, &QTimer::timeout, this, &StencilProjectViewModel::autoSaveDue);

    // Debounced: each change notification restarts the second, only the last of a burst gets through.
    dirtyCheckDebounce_.setSingleShot(true);
    dirtyCheckDebounce_.setInterval(dirtyCheckDelayMs);
    // QTimer::start is overloaded; the empty qOverload picks the form without arguments, which
    // uses the interval set above.
    connect(this, &StencilProjectViewModel::objectWillChange, &dirtyCheckDebounce_, qOverload<>(&QTimer::start));
    connect(&dirtyCheckDebounce_, &QTimer::timeout, this, &StencilProjectViewModel::dirtyCheckDue);

    // Passing this as the context ends the connection with the view model, so the lambda cannot
    // run on a destroyed object although the shared preferences live on. Changes to other keys are
    // ignored.
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(appLanguageKey)) rewordStatusTexts();
    });
}

StencilProjectViewModel::~StencilProjectViewModel() = default;

// Shows a status text and keeps the function that made it, so that rewordStatusTexts can make it
// again in another language. The function must not be empty, because it is called at once, and
// whatever it captures has to stay valid for later calls.
void StencilProjectViewModel::wordBatchStatus(std::function<QString()> words)
{
    // A braced list is evaluated from left to right, so words() runs before the function is moved
    // into the record.
    batchStatusWording_ = {words(), std::move(words)};
    setBatchStatus(batchStatusWording_.shown);
}

void StencilProjectViewModel::wordTileExportNote(std::function<QString()> words)
{
    tileExportNoteWording_ = {words(), std::move(words)};
    setTileExportNote(tileExportNoteWording_.shown);
}

void StencilProjectViewModel::wordWeakFixNote(std::function<QString()> words)
{
    weakFixNoteWording_ = {words(), std::move(words)};
    setWeakFixNote(weakFixNoteWording_.shown);
}

void StencilProjectViewModel::wordCalibrationNote(std::function<QString()> words)
{
    calibrationNoteWording_ = {words(), std::move(words)};
    setCalibrationNote(calibrationNoteWording_.shown);
}

// Makes the kept texts anew after a language change. Each is replaced only while the property
// still equals the text last worded for it: one that was cleared or overwritten through its plain
// setter no longer matches and is left as it is.
void StencilProjectViewModel::rewordStatusTexts()
{
    // The status is optional: after setBatchStatus(std::nullopt) the comparison is false, so a
    // cleared status does not come back with the language change.
    if (batchStatusWording_.words && batchStatus_ == batchStatusWording_.shown) {
        // The record takes the new text as well, otherwise the next language change would compare
        // with the former language's text and skip this one.
        batchStatusWording_.shown = batchStatusWording_.words();
        setBatchStatus(batchStatusWording_.shown);
    }
    if (tileExportNoteWording_.words && tileExportNote_ == tileExportNoteWording_.shown) {
        tileExportNoteWording_.shown = tileExportNoteWording_.words();
        setTileExportNote(tileExportNoteWording_.shown);
    }
    if (weakFixNoteWording_.words && weakFixNote_ == weakFixNoteWording_.shown) {
        weakFixNoteWording_.shown = weakFixNoteWording_.words();
        setWeakFixNote(weakFixNoteWording_.shown);
    }
    if (calibrationNoteWording_.words && calibrationNote_ == calibrationNoteWording_.shown) {
        calibrationNoteWording_.shown = calibrationNoteWording_.words();
        setCalibrationNote(calibrationNoteWording_.shown);
    }
}

// Only arms the timer; the work is left to autoSaveDue. A given width becomes the last motif width
// at once, and without one the last width stays.
void StencilProjectViewModel::performAutoSave(std::optional<double> motifWidthMM)
{
    if (motifWidthMM) {
        // Counted even when the width is the same as before, as in publishProjectGeometry: the
        // counter tells of writes, not of differences.
        ++motifWidthWrites_;
        lastMotifWidthMM_ = *motifWidthMM;
    }
    autoSaveTask_.start();
}

// Setters of published properties without an observer.
using LayerNameMap = std::map<QString, QString>;

// The property name is pasted into both field and signal: baseName yields baseName_ and
// baseNameChanged, so all three must keep matching names. A type with a comma outside parentheses,
// such as a std::map with its two arguments, would be split into two macro arguments and needs an
// alias.
#define PUBLISHED_SETTER(Type, name, Setter)                                                                 \
    void StencilProjectViewModel::Setter(Type value)                                                        \
    {                                                                                                        \
        publish(name##_, std::move(value), &StencilProjectViewModel::name##Changed);                         \
    }

PUBLISHED_SETTER(QString, baseName, setBaseName)
PUBLISHED_SETTER(Size, imageSize, setImageSize)
PUBLISHED_SETTER(bool, splitMode, setSplitMode)
PUBLISHED_SETTER(bool, isAdhesive, setIsAdhesive)
PUBLISHED_SETTER(bool, isBleachMode, setIsBleachMode)
PUBLISHED_SETTER(BridgeStyle, bridgeStyle, setBridgeStyle)
PUBLISHED_SETTER(double, maxBridgeLengthMM, setMaxBridgeLengthMM)
PUBLISHED_SETTER(bool, stableBridges, setStableBridges)
PUBLISHED_SETTER(double, bridgeMaxSpanMM, setBridgeMaxSpanMM)
PUBLISHED_SETTER(SubstrateBackground, substrate, setSubstrate)
PUBLISHED_SETTER(double, substrateToleranceDE, setSubstrateToleranceDE)
PUBLISHED_SETTER(bool, removeBackground, setRemoveBackground)
PUBLISHED_SETTER(int, backgroundMaskGrow, setBackgroundMaskGrow)
PUBLISHED_SETTER(int, activeLayerIndex, setActiveLayerIndex)
PUBLISHED_SETTER(Mask, masterAdhesiveMask, setMasterAdhesiveMask)
PUBLISHED_SETTER(std::optional<SeparationReport>, separationReport, setSeparationReport)
PUBLISHED_SETTER(bool, subjectUnsure, setSubjectUnsure)
PUBLISHED_SETTER(bool, isComputing, setIsComputing)
PUBLISHED_SETTER(std::optional<StencilComputation::SeparationStage>, computingStage, setComputingStage)
PUBLISHED_SETTER(std::optional<Point>, bridgeStartPoint, setBridgeStartPoint)
PUBLISHED_SETTER(std::optional<Point>, currentHoverPoint, setCurrentHoverPoint)
PUBLISHED_SETTER(bool, passmarksEnabled, setPassmarksEnabled)
PUBLISHED_SETTER(bool, enableWeedingLines, setEnableWeedingLines)
PUBLISHED_SETTER(double, weedingGridMM, setWeedingGridMM)
PUBLISHED_SETTER(double, weedingGapMM, setWeedingGapMM)
PUBLISHED_SETTER(bool, enableEngraveText, setEnableEngraveText)
PUBLISHED_SETTER(double, overcutMM, setOvercutMM)
PUBLISHED_SETTER(int, subFoilCount, setSubFoilCount)
PUBLISHED_SETTER(QString, formatID, setFormatID)
PUBLISHED_SETTER(bool, formatLandscape, setFormatLandscape)
PUBLISHED_SETTER(double, formatCustomW, setFormatCustomW)
PUBLISHED_SETTER(double, formatCustomH, setFormatCustomH)
PUBLISHED_SETTER(bool, preflightEnabled, setPreflightEnabled)
PUBLISHED_SETTER(std::optional<LayerSuggestion>, layerSuggestion, setLayerSuggestion)
PUBLISHED_SETTER(bool, isAnalyzingLayers, setIsAnalyzingLayers)
PUBLISHED_SETTER(bool, isAnalyzingWorkshop, setIsAnalyzingWorkshop)
PUBLISHED_SETTER(double, minWebMM, setMinWebMM)
PUBLISHED_SETTER(bool, showThinOverlay, setShowThinOverlay)
PUBLISHED_SETTER(QString, weakFixNote, setWeakFixNote)
PUBLISHED_SETTER(std::set<QString>, dismissedAdvice, setDismissedAdvice)
PUBLISHED_SETTER(bool, spraySimEnabled, setSpraySimEnabled)
PUBLISHED_SETTER(QString, sprayGunID, setSprayGunID)
PUBLISHED_SETTER(uint64_t, spraySeed, setSpraySeed)
PUBLISHED_SETTER(std::vector<ImageRef>, spraySimStages, setSpraySimStages)
PUBLISHED_SETTER(std::optional<QDateTime>, sprayPlayStart, setSprayPlayStart)
PUBLISHED_SETTER(ImageRef, calibrationPhoto, setCalibrationPhoto)
PUBLISHED_SETTER(ImageRef, calibrationSim, setCalibrationSim)
PUBLISHED_SETTER(bool, isCalibrating, setIsCalibrating)
PUBLISHED_SETTER(QString, calibrationNote, setCalibrationNote)
PUBLISHED_SETTER(double, foilPricePerM2, setFoilPricePerM2)
PUBLISHED_SETTER(double, hourlyRate, setHourlyRate)
PUBLISHED_SETTER(double, paintPricePerMl, setPaintPricePerMl)
PUBLISHED_SETTER(double, tileBedW, setTileBedW)
PUBLISHED_SETTER(double, tileBedH, setTileBedH)
PUBLISHED_SETTER(double, tileOverlapMM, setTileOverlapMM)
PUBLISHED_SETTER(bool, showTilesOverlay, setShowTilesOverlay)
PUBLISHED_SETTER(QString, tileExportNote, setTileExportNote)
PUBLISHED_SETTER(bool, isDirty, setIsDirty)
PUBLISHED_SETTER(std::optional<QString>, batchStatus, setBatchStatus)
PUBLISHED_SETTER(bool, canUndo, setCanUndo)
PUBLISHED_SETTER(bool, canRedo, setCanRedo)

#undef PUBLISHED_SETTER

// ---- Setters with observers ----

// The lists the project file grows by, replaced whole: the running count of the file counts them again when next
// asked for (an edit that adds to one tells the count what it added after it set the list).
void StencilProjectViewModel::setAreaEdits(std::vector<AreaEdit> value)
{
    // Dropped before publishing, so that a slot run directly by the change signal does not find
    // the count of the former list.
    fileCount_.areaEdits.reset();
    publish(areaEdits_, std::move(value), &StencilProjectViewModel::areaEditsChanged);
}

void StencilProjectViewModel::setMaskStrokes(std::vector<MaskStroke> value)
{
    fileCount_.maskStrokes.reset();
    publish(maskStrokes_, std::move(value), &StencilProjectViewModel::maskStrokesChanged);
}

void StencilProjectViewModel::setLayerNames(std::map<QString, QString> value)
{
    fileCount_.layerNames.reset();
    publish(layerNames_, std::move(value), &StencilProjectViewModel::layerNamesChanged);
}

void StencilProjectViewModel::setLoadedImageURL(QUrl value)
{
    // The picture file a save carries may have changed with it: its size is looked at anew. The window takes
    // its line of refusals away with the picture: one said before is said again.
    fileCount_.pictureFileBytes.reset();
    refusalSaid_.clear();
    publish(loadedImageURL_, std::move(value), &StencilProjectViewModel::loadedImageURLChanged);
}

void StencilProjectViewModel::setSelectedEngine(TracingEngine value)
{
    // Kept because publish overwrites the field, and choosing the same engine again must not trace
    // the layers anew.
    const TracingEngine previous = selectedEngine_;
    // The suppress flag is read now, not when the queued call runs. That is why the short-lived
    // guard in applyOpenedProject is enough, although a re-trace would start only after the guard
    // is gone.
    publish(selectedEngine_, value, &StencilProjectViewModel::selectedEngineChanged);
    // The re-trace starts after the work in hand, so settings written in the same turn reach it.
    if (value != previous && !suppressEngineRetrace_)
        QMetaObject::invokeMethod(this, &StencilProjectViewModel::retraceLayers, Qt::QueuedConnection);
}

void StencilProjectViewModel::setLoadedImage(ImageRef value)
{
    publish(loadedImage_, std::move(value), &StencilProjectViewModel::loadedImageChanged);
    // Everything derived from the picture is stale, even when the same picture is stored again.
    setLayerSuggestion(std::nullopt);
    // Also records a fresh basis for the now empty analysis.
    setWorkshop(std::nullopt);
    subjectMaskCache_ = SubjectMaskCache{};
}

void StencilProjectViewModel::setLayers(LayerList value)
{
    // The layers hold the manual bridges.
    fileCount_.bridgesPerLayer.reset();
    // Raised before publishing, so that a workshop analysis published from a slot of layersChanged
    // is stamped with the new count.
    ++layerWrites_;
    publish(layers_, std::move(value), &StencilProjectViewModel::layersChanged);
    ++layersRevision_;
}

void StencilProjectViewModel::setWorkshop(std::optional<WorkshopAnalysis> value)
{
    publishWorkshop(std::move(value), currentWorkshopBasis(lastMotifWidthMM_));
}

// Stores an analysis together with the state it was made for. The basis is in place before the
// signal, so a slot of workshopChanged can already compare with it.
void StencilProjectViewModel::publishWorkshop(std::optional<WorkshopAnalysis> value, WorkshopBasis basis)
{
    // The caller's own count is replaced: a basis arriving with 4 while layerWrites_ stands at 5
    // is stored with 5.
    basis.layerWrites = layerWrites_;
    workshopBasis_ = basis;
    publish(workshop_, std::move(value), &StencilProjectViewModel::workshopChanged);
}

// Edits a copy and sets it as a whole, so rebuilding three layers in one call counts as one write,
// and a change that throws leaves the layers untouched. Layers set by other means while the change
// runs would be overwritten by the copy.
void StencilProjectViewModel::modifyLayers(const std::function<void(LayerList&)>& change)
{
    LayerList copy = layers_;
    change(copy);
    setLayers(std::move(copy));
}

void StencilProjectViewModel::setSingleAdhesivePaths(PathList value)
{
    publish(singleAdhesivePaths_, std::move(value), &StencilProjectViewModel::singleAdhesivePathsChanged);
    // The foil paths are no part of layers_, yet they move the same revision as a layer change
    // does; the selection below does likewise.
    ++layersRevision_;
}

void StencilProjectViewModel::setAdhesiveSelection(std::set<Uuid> value)
{
    publish(adhesiveSelection_, std::move(value), &StencilProjectViewModel::adhesiveSelectionChanged);
    ++layersRevision_;
}

// Runs after each of the four spray setters has published its value. While applyingSprayGun_ is
// set the ID stays, so a gun's values can go through the same setters without turning the gun into
// "custom".
void StencilProjectViewModel::afterSprayValueWrite()
{
    // A hand-set value, even the gun's own, no longer is the gun's profile.
    if (!applyingSprayGun_ && sprayGunID_ != QLatin1String("custom")) setSprayGunID(QStringLiteral("custom"));
}

void StencilProjectViewModel::setSpraySoftness(double value)
{
    publish(spraySoftness_, value, &StencilProjectViewModel::spraySoftnessChanged);
    afterSprayValueWrite();
}

void StencilProjectViewModel::setSprayGrain(double value)
{
    publish(sprayGrain_, value, &StencilProjectViewModel::sprayGrainChanged);
    afterSprayValueWrite();
}

void StencilProjectViewModel::setSpraySpatter(double value)
{
    publish(spraySpatter_, value, &StencilProjectViewModel::spraySpatterChanged);
    afterSprayValueWrite();
}

void StencilProjectViewModel::setSprayFlow(double value)
{
    publish(sprayFlow_, value, &StencilProjectViewModel::sprayFlowChanged);
    afterSprayValueWrite();
}

// The constructor fills the field directly instead of coming through here, so starting up neither
// writes the preference nor prefetches a mask.
void StencilProjectViewModel::setBackgroundIllustrationMode(bool value)
{
    publish(backgroundIllustrationMode_, value, &StencilProjectViewModel::backgroundIllustrationModeChanged);
    preferences_.setBoolean(illustrationModeKey, value);
    // The mask cached ahead was made for the other mode.
    prefetchSubjectMask();
}
