// Picture load, recalculation and re-trace: the three computations that share `currentComputeTask`.
// The GUI thread takes a snapshot, the separation or tracing runs on a pool thread, and the result is
// published back on the GUI thread only while it is still the one wanted.

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <new>

#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/engine/ImageEditing.h"
#include "StencilCore/engine/StencilComputation.h"
#include "kit/LanguageService.h"
#include "viewmodel/ImageLoader.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

namespace {

// Bridge width in whole reference pixels as the separation takes it: truncated toward zero, none in
// adhesive mode; a width that is not a positive finite number means no bridges.
int separationBridgeWidth(double bridgeWidth, bool isAdhesive)
{
    if (isAdhesive || !std::isfinite(bridgeWidth) || bridgeWidth <= 0) return 0;
    return static_cast<int>(std::min(bridgeWidth, 1.0e6));
}

// What a separation needs besides the work image; copied on the GUI thread.
struct SeparationJob {
    std::shared_ptr<StencilEngine> engine;
    std::shared_ptr<const ForegroundSegmenter> segmenter;
    StencilComputation::SeparationSettings settings;
};

}  // namespace

struct StencilProjectViewModel::SeparationOutcome {
    StencilComputation::SeparationResult result;
    std::optional<SeparationReport> report;
    double traceMMPerPx = StencilEngine::referenceMMPerPx;
};

struct StencilProjectViewModel::LoadOutcome {
    bool readable = false;
    ImageRef uneditedWorkImage;
    ImageRef editedWorkImage;
    Size pictureSize;
    SeparationOutcome separation;
};

struct StencilProjectViewModel::RetraceOutcome {
    struct TracedLayer {
        Uuid id;
        Mask maskA;  // the masks that were traced, to see whether the layer changed meanwhile
        Mask maskB;
        PathList pathsA;
        PathList pathsB;
    };
    std::vector<TracedLayer> layers;
    PathList adhesivePaths;
};

// ---- Snapshot -------------------------------------------------------------------------------------------

namespace {

struct SeparationArguments {
    int kLayers;
    int bleedPx;
    int cleanVal;
    double bridgeWidth;
    bool splitMode;
    bool isAdhesive;
    double epsilon;
    double motifWidthMM;
};

SeparationJob makeSeparationJob(const StencilProjectViewModel& model,
                                       std::shared_ptr<const ForegroundSegmenter> segmenter,
                                       const SeparationArguments& args)
{
    SeparationJob job;
    job.engine = model.engine();
    job.segmenter = std::move(segmenter);
    StencilComputation::SeparationSettings& s = job.settings;
    s.k = args.kLayers;
    s.bleedPx = args.bleedPx;
    s.cleanVal = args.cleanVal;
    s.bridgeWidth = separationBridgeWidth(args.bridgeWidth, args.isAdhesive);
    s.splitMode = args.isAdhesive ? false : args.splitMode;
    s.isBleachMode = model.isBleachMode();
    s.epsilon = args.epsilon;
    s.minContourPoints = StencilProjectViewModel::minContourPoints;
    s.tracingEngine = model.selectedEngine();
    s.bridgeStyle = model.bridgeStyle();
    s.maxBridgeLengthMM = model.maxBridgeLengthMM();
    s.motifWidthMM = args.motifWidthMM;
    s.substrate = model.substrate();
    s.substrateToleranceDE = model.substrateToleranceDE();
    s.removeBackground = model.removeBackground();
    s.backgroundMaskGrow = model.backgroundMaskGrow();
    s.backgroundIllustrationMode = model.backgroundIllustrationMode();
    s.maskStrokes = model.maskStrokes();
    s.accentColors = 0;
    s.stableBridges = model.stableBridges();
    s.bridgeMaxSpanMM = model.bridgeMaxSpanMM();
    s.isAdhesive = args.isAdhesive;
    return job;
}

StencilProjectViewModel::SeparationOutcome runSeparationJob(const SeparationJob& job, const ImageRef& workImage,
                                                            int width, int height, const CancellationToken& cancel,
                                                            const StencilComputation::SeparationProgressCallback& progress)
{
    StencilProjectViewModel::SeparationOutcome outcome;
    std::optional<SeparationReport> report;
    outcome.result = StencilComputation::runSeparation(
        *job.engine, workImage, width, height, job.settings, [&report](const SeparationReport& r) { report = r; },
        cancel, job.segmenter, progress);
    outcome.report = report;
    // The scale these layers were traced with, kept with them for later re-traces.
    outcome.traceMMPerPx = StencilComputation::workingValues(job.settings, outcome.result.workWidth).traceScale;
    return outcome;
}

}  // namespace

StencilComputation::SeparationProgressCallback StencilProjectViewModel::stageReporter(TaskSlot::Ticket ticket)
{
    // Called on the pool thread; the stage is shown only while this computation is still the current one.
    return [guard = QPointer<StencilProjectViewModel>(this), ticket](StencilComputation::SeparationStage stage) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, ticket, stage] {
                if (guard && guard->currentComputeTask.isCurrent(ticket)) guard->setComputingStage(stage);
            },
            Qt::QueuedConnection);
    };
}

// ---- Picture load -------------------------------------------------------------------------------------

void StencilProjectViewModel::loadImage(const QUrl& file, int kLayers, double bridgeWidth, double motifWidthMM,
                                        bool splitMode, int bleedPx, int cleanVal, bool isAdhesive,
                                        bool keepProjectEdits)
{
    startLoad(makeLoadRequest(file, kLayers, bridgeWidth, motifWidthMM, splitMode, bleedPx, cleanVal, isAdhesive,
                              keepProjectEdits));
}

StencilProjectViewModel::LoadRequest StencilProjectViewModel::makeLoadRequest(const QUrl& file, int kLayers,
                                                                              double bridgeWidth, double motifWidthMM,
                                                                              bool splitMode, int bleedPx, int cleanVal,
                                                                              bool isAdhesive,
                                                                              bool keepProjectEdits) const
{
    LoadRequest request;
    request.file = file;
    request.kLayers = kLayers;
    request.bridgeWidth = bridgeWidth;
    request.motifWidthMM = motifWidthMM;
    request.splitMode = splitMode;
    request.bleedPx = bleedPx;
    request.cleanVal = cleanVal;
    request.isAdhesive = isAdhesive;
    request.rdpEpsilon = rdpEpsilon_;
    // Reloading the same picture keeps its area edits and replays them; another picture starts clean.
    request.emptiesAreaEdits = !keepProjectEdits && file != loadedImageURL_;
    if (!request.emptiesAreaEdits) request.areaEdits = areaEdits_;
    request.keepsOpenedNames = keepProjectEdits;
    return request;
}

void StencilProjectViewModel::startLoad(LoadRequest request)
{
    setIsComputing(true);
    setBridgeStartPoint(std::nullopt);
    setCurrentHoverPoint(std::nullopt);
    recalculationQueued_ = false;
    loadInFlight_ = request;

    const double separationWidth = request.separationMotifWidthMM.value_or(request.motifWidthMM);
    const SeparationJob job = makeSeparationJob(
        *this, segmenter_,
        {request.kLayers, request.bleedPx, request.cleanVal, request.bridgeWidth, request.splitMode,
         request.isAdhesive, request.rdpEpsilon, separationWidth});
    const QUrl file = request.file;
    const std::optional<double> workDimension = request.workDimension;
    const ImageLoader::WorkPicture preloaded{request.preloadedPicture, request.preloadedDimension};
    const std::vector<AreaEdit> edits = request.areaEdits;

    setComputingStage(std::nullopt);
    emit separationStarted();
    // The work image is about to change; a failed load seeks the old one's subject again.
    cancelSubjectMaskPrefetch();
    const TaskSlot::Ticket ticket = currentComputeTask.renew();
    currentComputeTask.startWithTicket<LoadOutcome>(
        ticket, this,
        [job, file, separationWidth, workDimension, edits, preloaded,
         progress = stageReporter(ticket)](const CancellationToken& cancel) {
            LoadOutcome outcome;
            // Memory running out on the way fails the load like an unreadable picture: the open
            // project stays.
            try {
                const ImageLoader::WorkPicture loaded =
                    preloaded.image ? preloaded : ImageLoader::loadAtWorkSize(file, separationWidth, workDimension);
                const ImageRef& picture = loaded.image;
                if (!picture) return outcome;
                const std::optional<StencilEngine::WorkImage> prepared =
                    StencilEngine::prepareWorkImage(picture, loaded.dimension);
                if (!prepared || !prepared->cgImage) return outcome;
                outcome.uneditedWorkImage = prepared->cgImage;
                outcome.editedWorkImage = ImageEditing::apply(edits, prepared->cgImage, cancel);
                outcome.pictureSize = Size{double(picture->width()), double(picture->height())};
                outcome.readable = true;
                if (cancel.isCancelled()) return outcome;
                outcome.separation = runSeparationJob(job, outcome.editedWorkImage, prepared->workWidth,
                                                      prepared->workHeight, cancel, progress);
            } catch (const std::bad_alloc&) {
                return LoadOutcome{};
            }
            return outcome;
        },
        [this, request](LoadOutcome outcome) { publishLoad(request, std::move(outcome)); });
}

void StencilProjectViewModel::publishLoad(const LoadRequest& request, LoadOutcome outcome)
{
    loadInFlight_.reset();
    if (!outcome.readable) {
        // The project stays as it was: picture, layers, file name, settings and area edits.
        setComputingStage(std::nullopt);
        setIsComputing(false);
        prefetchSubjectMask();
        emit computationFailed(locf("Das Bild „%@“ konnte nicht geladen werden.",
                                    {QFileInfo(request.file.toLocalFile()).fileName()}));
        return;
    }

    // The new picture's project state, committed only now that the picture could be read.
    if (request.emptiesAreaEdits) setAreaEdits({});
    setLoadedImageURL(request.file);
    // What the last tile export wrote was the former picture's; a running one still tells of its progress.
    if (!isExportingTiles() && !tileExportNote_.isEmpty()) {
        tileExportNoteWording_ = {};
        setTileExportNote(QString());
    }
    setBaseName(QFileInfo(request.file.toLocalFile()).completeBaseName());
    kLayers_ = request.kLayers;
    bridgeWidth_ = request.bridgeWidth;
    setSplitMode(request.splitMode);
    bleedPx_ = request.bleedPx;
    cleanVal_ = request.cleanVal;
    setIsAdhesive(request.isAdhesive);
    rdpEpsilon_ = request.rdpEpsilon;

    SeparationOutcome& separation = outcome.separation;
    setLoadedImage(outcome.editedWorkImage);
    uneditedWorkCGImage_ = outcome.uneditedWorkImage;
    setImageSize(outcome.pictureSize);
    currentWorkCGImage_ = outcome.editedWorkImage;
    workWidth_ = separation.result.workWidth;
    workHeight_ = separation.result.workHeight;
    traceMMPerPx_ = separation.traceMMPerPx;
    separationMotifWidthMM_ = request.separationMotifWidthMM.value_or(request.motifWidthMM);
    setLayers(std::move(separation.result.layers));
    // Another picture starts without the user's names (its colours are not the named ones); the same
    // picture's names follow its layers to their new colours; an opening keeps what its file named.
    if (request.emptiesAreaEdits) setLayerNames({});
    else if (!request.keepsOpenedNames) carryLayerNamesToNewLayers();
    setSeparationReport(separation.report);
    setSubjectUnsure(separation.result.subjectUnsure);
    setMasterAdhesiveMask(makeMask(std::move(separation.result.masterAdhesiveMask)));
    setSingleAdhesivePaths(std::move(separation.result.singleAdhesivePaths));
    setActiveLayerIndex(0);
    finishComputation();
    performAutoSave(request.motifWidthMM);
    prefetchSubjectMask();
}

void StencilProjectViewModel::cancelPictureLoad()
{
    if (!loadInFlight_) return;
    loadInFlight_.reset();
    // A recalculation waiting for its turn would load the dropped picture again.
    recalculationQueued_ = false;
    currentComputeTask.cancel();
    setComputingStage(std::nullopt);
    setIsComputing(false);
    // The load cancelled the search ahead for the picture it was going to replace.
    prefetchSubjectMask();
    if (pendingRetrace_) {
        pendingRetrace_ = false;
        retraceLayers();
    }
}

// ---- Subject search ahead -------------------------------------------------------------------------------

void StencilProjectViewModel::setPrefetchesSubjectMask(bool value)
{
    prefetchesSubjectMask_ = value;
    prefetchSubjectMask();
}

void StencilProjectViewModel::prefetchSubjectMask()
{
    const ImageRef work = currentWorkCGImage_;
    if (!prefetchesSubjectMask_ || !work) {
        cancelSubjectMaskPrefetch();
        return;
    }
    prefetchingSubjectMask_ = true;
    // The mask stays in the engine's cache, where the separation and the canvas look first; a separation
    // asking for it while this search runs waits for it rather than seeking it a second time. With the
    // removal already on, the separation has just cached it and this search ends at once.
    SubjectMaskOptions options;
    options.illustrationMode = backgroundIllustrationMode_;
    subjectMaskPrefetchTask.start<bool>(
        this,
        [work, options, segmenter = segmenter_](const CancellationToken& cancel) {
            try {
                return ForegroundMasker::mask(work, options, segmenter, cancel).has_value();
            } catch (const std::bad_alloc&) {
                return false;  // the separation will try again when the removal is switched on
            }
        },
        [this](bool) { prefetchingSubjectMask_ = false; });
}

void StencilProjectViewModel::cancelSubjectMaskPrefetch()
{
    subjectMaskPrefetchTask.cancel();
    prefetchingSubjectMask_ = false;
}

bool StencilProjectViewModel::isSeekingSubject() const
{
    return isComputing_ && computingStage_ == StencilComputation::SeparationStage::subjectMask;
}

void StencilProjectViewModel::cancelSubjectSearch()
{
    if (!isSeekingSubject()) return;
    // The separation may be waiting for the search ahead rather than seeking itself: both stop. A cancelled
    // search lands in no cache.
    cancelSubjectMaskPrefetch();
    setRemoveBackground(false);
    // A recalculation waiting for its turn has already overtaken the search and reads the switch as off.
    if (recalculationQueued_) return;
    if (loadInFlight_) {
        // The picture is still wanted, only without the removal.
        startLoad(*loadInFlight_);
        return;
    }
    currentComputeTask.cancel();
    // The layers stay those of before the switch, and so does the history that belongs to them.
    setComputingStage(std::nullopt);
    setIsComputing(false);
    if (pendingRetrace_) {
        pendingRetrace_ = false;
        retraceLayers();
    }
}

std::function<std::optional<MaskBytes>(const CancellationToken&)> StencilProjectViewModel::keptSubjectSearch() const
{
    if (!removeBackground_ || isBleachMode_ || !currentWorkCGImage_) return {};
    // The settings of the subject step of the separation that made the layers shown.
    StencilComputation::SeparationSettings settings;
    settings.removeBackground = true;
    settings.isBleachMode = false;
    settings.motifWidthMM = separationMotifWidthMM_;
    settings.backgroundMaskGrow = backgroundMaskGrow_;
    settings.backgroundIllustrationMode = backgroundIllustrationMode_;
    settings.maskStrokes = maskStrokes_;
    return [picture = currentWorkCGImage_, settings, segmenter = segmenter_](const CancellationToken& cancel) {
        try {
            std::optional<SubjectMask> kept = StencilComputation::keptSubject(picture, settings, cancel, segmenter);
            if (!kept) return std::optional<MaskBytes>();
            return std::optional<MaskBytes>(std::move(kept->mask));
        } catch (const std::bad_alloc&) {
            return std::optional<MaskBytes>();  // the outline then follows the layers
        }
    };
}

// ---- Recalculation --------------------------------------------------------------------------------------

void StencilProjectViewModel::recalculateLayers(int kLayers, double smoothing, double bridgeWidth,
                                                double motifWidthMM, bool splitMode, int bleedPx, int cleanVal,
                                                bool isAdhesive)
{
    const bool hasWorkImage = currentWorkCGImage_ && workWidth_ >= 1 && workHeight_ >= 1;
    if (!hasWorkImage && !loadInFlight_) return;

    const ImageRef workImage = currentWorkCGImage_;
    recalculationQueued_ = true;
    // Cancels what the slot holds and waits for the end of the GUI thread's turn: of a burst of
    // requests only the last one gets through.
    currentComputeTask.defer(this, [=, this](TaskSlot::Ticket ticket) {
        recalculationQueued_ = false;
        if (loadInFlight_) {
            // The picture being loaded is what the user sees next: load it again with these settings
            // rather than separating the previous picture under the new file's name.
            LoadRequest request = *loadInFlight_;
            request.kLayers = kLayers;
            request.rdpEpsilon = smoothing;
            request.bridgeWidth = bridgeWidth;
            request.motifWidthMM = motifWidthMM;
            // Separated at this width now, on the work image the load was going to make; a work size that
            // follows the width is read anew.
            request.separationMotifWidthMM.reset();
            if (!request.workDimension) request.preloadedPicture.reset();
            request.splitMode = splitMode;
            request.bleedPx = bleedPx;
            request.cleanVal = cleanVal;
            request.isAdhesive = isAdhesive;
            startLoad(std::move(request));
            return;
        }
        startRecalculation(ticket, workImage, kLayers, smoothing, bridgeWidth, motifWidthMM, splitMode, bleedPx,
                           cleanVal, isAdhesive);
    });
}

void StencilProjectViewModel::startRecalculation(TaskSlot::Ticket ticket, ImageRef workImage, int kLayers,
                                                 double smoothing, double bridgeWidth, double motifWidthMM,
                                                 bool splitMode, int bleedPx, int cleanVal, bool isAdhesive)
{
    kLayers_ = kLayers;
    rdpEpsilon_ = smoothing;
    bridgeWidth_ = bridgeWidth;
    setSplitMode(splitMode);
    bleedPx_ = bleedPx;
    cleanVal_ = cleanVal;
    setIsAdhesive(isAdhesive);
    setIsComputing(true);
    setBridgeStartPoint(std::nullopt);
    setLastMotifWidthMM(motifWidthMM);

    const SeparationJob job = makeSeparationJob(
        *this, segmenter_, {kLayers, bleedPx, cleanVal, bridgeWidth, splitMode, isAdhesive, smoothing, motifWidthMM});
    const int width = workWidth_;
    const int height = workHeight_;
    const int activeBefore = activeLayerIndex_;

    setComputingStage(std::nullopt);
    emit separationStarted();
    currentComputeTask.startWithTicket<SeparationOutcome>(
        ticket, this,
        [job, workImage, width, height, progress = stageReporter(ticket)](const CancellationToken& cancel) {
            return runSeparationJob(job, workImage, width, height, cancel, progress);
        },
        [this, activeBefore, motifWidthMM](SeparationOutcome outcome) {
            setSeparationReport(outcome.report);
            setSubjectUnsure(outcome.result.subjectUnsure);
            const int produced = static_cast<int>(outcome.result.layers.size());
            traceMMPerPx_ = outcome.traceMMPerPx;
            separationMotifWidthMM_ = motifWidthMM;
            setLayers(std::move(outcome.result.layers));
            carryLayerNamesToNewLayers();
            setMasterAdhesiveMask(makeMask(std::move(outcome.result.masterAdhesiveMask)));
            setSingleAdhesivePaths(std::move(outcome.result.singleAdhesivePaths));
            setActiveLayerIndex(std::max(0, std::min(activeBefore, produced - 1)));
            finishComputation();
            performAutoSave(motifWidthMM);
        });
}

// ---- Re-trace -------------------------------------------------------------------------------------------

void StencilProjectViewModel::retraceLayers()
{
    if (layers_.empty() || workWidth_ < 1 || workHeight_ < 1) return;
    // A running or queued computation goes first; the re-trace follows it on its result.
    if (isComputing_ || recalculationQueued_) {
        pendingRetrace_ = true;
        return;
    }
    setIsComputing(true);

    std::vector<LayerInput> inputs;
    inputs.reserve(layers_.size());
    for (const StencilLayer& layer : layers_)
        inputs.push_back({layer.id(), layer.layerIndex, layer.color, layer.rawMaskA, layer.rawMaskB, layer.maskA,
                          layer.maskB, layer.computedBridges, layer.manualBridges});

    const std::shared_ptr<StencilEngine> engineRef = engine_;
    const int width = workWidth_;
    const int height = workHeight_;
    const TracingEngine tracer = selectedEngine_;
    const Mask adhesiveMask = masterAdhesiveMask_;
    const bool split = splitMode_;
    const double epsilon = rdpEpsilon_;
    const double scale = traceMMPerPx_;

    emit retraceStarted();
    currentComputeTask.start<RetraceOutcome>(
        this,
        [=](const CancellationToken& cancel) {
            RetraceOutcome outcome;
            auto trace = [&](const Mask& mask) {
                // At this picture's own scale: the one stored in the shared engine may be another run's.
                return engineRef->traceContours(maskBytes(mask), width, height, tracer, epsilon, minContourPoints,
                                                scale);
            };
            for (const LayerInput& input : inputs) {
                if (cancel.isCancelled()) return outcome;
                RetraceOutcome::TracedLayer traced{input.id, input.maskA, input.maskB, trace(input.maskA), {}};
                traced.pathsB = split && input.maskB ? trace(input.maskB) : traced.pathsA;
                outcome.layers.push_back(std::move(traced));
            }
            if (!maskBytes(adhesiveMask).empty()) outcome.adhesivePaths = trace(adhesiveMask);
            return outcome;
        },
        [this](RetraceOutcome outcome) { publishRetrace(std::move(outcome)); });
}

void StencilProjectViewModel::publishRetrace(RetraceOutcome outcome)
{
    // The new contours go onto the layers as they are now, matched by id, so recolours, renames and
    // reorders made while tracing stay, as do the analysis fields (the masks did not change). A layer
    // whose masks changed meanwhile is traced again.
    bool masksChanged = false;
    LayerList updated = layers_;
    for (StencilLayer& layer : updated) {
        const auto traced = std::find_if(outcome.layers.begin(), outcome.layers.end(),
                                         [&](const RetraceOutcome::TracedLayer& t) { return t.id == layer.id(); });
        if (traced == outcome.layers.end()) continue;
        if (traced->maskA != layer.maskA || traced->maskB != layer.maskB) {
            masksChanged = true;
            continue;
        }
        layer.pathsA = std::move(traced->pathsA);
        layer.pathsB = std::move(traced->pathsB);
    }
    setLayers(std::move(updated));
    setSingleAdhesivePaths(std::move(outcome.adhesivePaths));
    if (masksChanged) pendingRetrace_ = true;
    finishComputation();
}

// ---- Common end -----------------------------------------------------------------------------------------

void StencilProjectViewModel::finishComputation()
{
    setComputingStage(std::nullopt);
    setIsComputing(false);
    clearHistory();
    setCanUndo(false);
    setCanRedo(false);
    if (pendingRetrace_) {
        pendingRetrace_ = false;
        retraceLayers();
    }
}
