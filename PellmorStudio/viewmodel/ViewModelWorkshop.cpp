// Workshop analysis and weak-spot repair. Both run in the background on a snapshot and share the busy
// flag `isAnalyzingWorkshop`; a result is published only while the picture and the layers it was
// computed from are still the ones shown, so a load or edit that finished meanwhile is never overwritten.

#include <cmath>

#include "StencilCore/engine/WorkshopAnalysis.h"
#include "kit/LanguageService.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "viewmodel/WeakSpotRepair.h"

using namespace stencil;

namespace {

// The finiteness test is needed besides the sign: infinity is greater than zero and would give an
// infinite scale per pixel.
bool usableMotifWidth(double motifWidthMM) { return std::isfinite(motifWidthMM) && motifWidthMM > 0; }

}  // namespace

// Without a known gun the fan width follows the softness, so moving the softness can put an
// existing analysis out of date.
double StencilProjectViewModel::workshopFanMM() const
{
    if (const SprayGun* gun = sprayGun()) return gun->fanMM;
    return SprayGun::defaultFanMM(spraySoftness_);
}

double StencilProjectViewModel::workshopNozzleMM() const
{
    if (const SprayGun* gun = sprayGun()) return gun->nozzleMM;
    return SprayGun::kDefaultNozzleMM;
}

// Collects what an analysis depends on. The same record feeds the computation and is later
// compared by workshopSettingsStale, so both use the same fan and nozzle rules.
StencilProjectViewModel::WorkshopBasis StencilProjectViewModel::currentWorkshopBasis(double motifWidthMM) const
{
    WorkshopBasis basis;
    basis.layerWrites = layerWrites_;
    basis.motifWidthWrites = motifWidthWrites_;
    basis.motifWidthMM = motifWidthMM;
    basis.minWebMM = minWebMM_;
    basis.fanMM = workshopFanMM();
    basis.nozzleMM = workshopNozzleMM();
    return basis;
}

bool StencilProjectViewModel::workshopSettingsStale() const
{
    if (!workshop_) return false;
    const WorkshopBasis& basis = workshopBasis_;
    // Both conditions are needed. Writing the same width again raises the counter but changes
    // nothing, and an analysis requested for a width other than the last one written is not stale
    // until a new width is written.
    const bool widthMoved = motifWidthWrites_ != basis.motifWidthWrites && lastMotifWidthMM_ != basis.motifWidthMM;
    // Exact comparison suits these values: they come from the same members and functions as the
    // basis, so unchanged settings give identical numbers.
    return widthMoved || minWebMM_ != basis.minWebMM || workshopFanMM() != basis.fanMM ||
           workshopNozzleMM() != basis.nozzleMM;
}

void StencilProjectViewModel::analyzeWorkshop(double motifWidthMM)
{
    if (layers_.empty() || workWidth_ < 1 || workHeight_ < 1 || isAnalyzingWorkshop_) return;
    if (!usableMotifWidth(motifWidthMM)) return;
    setIsAnalyzingWorkshop(true);

    const LayerList layers = layers_;
    const int w = workWidth_, h = workHeight_;
    // The values the analysis is computed with: one changed while it runs leaves its result out of date.
    const WorkshopBasis basis = currentWorkshopBasis(motifWidthMM);
    // Converts pixels to millimetres: a motif 300 mm wide on 1500 pixels gives 0.2 mm per pixel.
    // The work width was checked above, so there is no division by zero.
    const double mmPerPx = motifWidthMM / workWidth_;
    const double minWeb = basis.minWebMM;
    const double fan = basis.fanMM;
    const double nozzle = basis.nozzleMM;
    const int64_t revision = layersRevision_;
    const ImageRef picture = loadedImage_;

    // Never cancelled: every analysis ends by clearing the busy flag.
    auto slot = std::make_shared<TaskSlot>();
    // The callback's copy of the pointer keeps the slot alive until the result has been delivered.
    slot->start<WorkshopAnalysis>(
        this,
        [=](const CancellationToken&) {
            return StencilAnalysis::computeWorkshop(layers, w, h, mmPerPx, minWeb, fan, nozzle);
        },
        [this, slot, revision, picture, basis](WorkshopAnalysis analysis) {
            // The basis captured at the start is published along with the analysis, not the
            // settings of this moment. That is how a change made during the run becomes visible as
            // stale.
            if (revision == layersRevision_ && picture == loadedImage_) publishWorkshop(std::move(analysis), basis);
            setIsAnalyzingWorkshop(false);
        });
}

void StencilProjectViewModel::fixWeakSpots(bool widen, double motifWidthMM)
{
    if (layers_.empty() || workWidth_ < 1 || workHeight_ < 1 || isAnalyzingWorkshop_) return;
    if (!usableMotifWidth(motifWidthMM)) return;
    setIsAnalyzingWorkshop(true);
    // Taken before the repair begins, so undo can return to the unrepaired layers.
    pushHistory();

    const double mmPerPx = motifWidthMM / workWidth_;
    WeakSpotRepair::Settings settings;
    settings.width = workWidth_;
    settings.height = workHeight_;
    // Both radii are derived from the minimum web in millimetres and the scale, so the same
    // setting reaches over more pixels on a finer work size.
    settings.checkRadius = WeakSpotRepair::checkRadius(minWebMM_, mmPerPx, workWidth_, workHeight_);
    settings.widen = widen;
    settings.widenRadius = WeakSpotRepair::widenRadius(minWebMM_, mmPerPx, workWidth_, workHeight_);
    settings.tracer = selectedEngine_;
    settings.epsilon = rdpEpsilon_;
    settings.minContourPoints = minContourPoints;
    settings.splitMode = splitMode_;
    settings.traceMMPerPx = traceMMPerPx_;

    const LayerList layers = layers_;
    // The shared pointer keeps the engine alive for the worker, even if the view model replaces
    // its own in the meantime.
    const std::shared_ptr<StencilEngine> engineRef = engine_;
    const int64_t revision = layersRevision_;
    const ImageRef picture = loadedImage_;

    auto slot = std::make_shared<TaskSlot>();
    slot->start<WeakSpotRepair::Result>(
        this,
        [layers, settings, engineRef](const CancellationToken&) {
            return WeakSpotRepair::repair(layers, settings, *engineRef);
        },
        [this, slot, revision, picture, widen, motifWidthMM](WeakSpotRepair::Result result) {
            // Checked before anything is written. Publishing here would replace newer layers with
            // repaired old ones.
            if (revision != layersRevision_ || picture != loadedImage_) {
                // Repaired from layers that are no longer shown: dropped.
                setIsAnalyzingWorkshop(false);
                return;
            }
            setLayers(std::move(result.layers));
            // Must come before the analysis at the end, which returns at once while the flag is
            // set.
            setIsAnalyzingWorkshop(false);
            if (result.changedPixels > 0) {
                // Everything the note needs is captured by value, because the text function can
                // outlive this callback and its result. A single pixel has its own wording without
                // a number.
                wordWeakFixNote([widen, one = result.changedPixels == 1, count = QString::number(result.changedPixels)] {
                    const QString done = widen ? (one ? loc("Stege verbreitert (1 Bildpunkt angepasst).")
                                                      : locf("Stege verbreitert (%@ Bildpunkte angepasst).", {count}))
                                               : (one ? loc("Dünne Stege entfernt (1 Bildpunkt verschmolzen).")
                                                      : locf("Dünne Stege entfernt (%@ Bildpunkte verschmolzen).", {count}));
                    return done + loc(" Mit ⌘Z rückgängig.");
                });
            } else {
                wordWeakFixNote([] { return loc("Keine Schwachstellen gefunden."); });
            }
            // Runs after setLayers, so the repaired layers are the ones saved.
            performAutoSave();
            // Measures the new layers at the same motif width, also when no weak spot was found.
            analyzeWorkshop(motifWidthMM);
        });
}
