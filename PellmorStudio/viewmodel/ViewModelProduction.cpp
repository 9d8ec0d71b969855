// Production figures derived from the current layers and settings, with the two caches keyed on the
// layers revision, and the layer-count suggestion for the shown picture.

#include <cmath>

#include "StencilCore/export/StencilExporter.h"
#include "kit/LanguageService.h"
#include "viewmodel/LayerCountSuggestion.h"
#include "viewmodel/ProductionFigures.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

TilePlan StencilProjectViewModel::tilePlan(double motifW, double margin) const
{
    return ProductionFigures::tilePlan(motifW, margin, workWidth_, workHeight_, tileBedW_, tileBedH_, tileOverlapMM_);
}

// The cutting speed is not part of the cache key: the cache holds only the length in millimetres,
// and the time is worked out from it on each call, so a new speed costs no new contour run. The
// length is returned in metres and the time in whole seconds. Without a picture, with a work size
// under 1, or with an unusable motif width, the result is an empty record and the cache stays as
// it was.
StencilProjectViewModel::CuttingStats StencilProjectViewModel::totalCuttingStats(double motifWidthMM,
                                                                                 double speedMMPerSec)
{
    // Written as a negated comparison so that a NaN width is turned away too; `width <= 0` would
    // let it through.
    if (!(imageSize_.width > 0) || workWidth_ < 1 || workHeight_ < 1) return {};
    if (!std::isfinite(motifWidthMM) || motifWidthMM <= 0) return {};
    // The length the job sheet and the report show: the films' contours as laid out at this motif width.
    const int parts = effectiveSubFoilCount();
    // The width is compared exactly, so the smallest change to it recomputes the length. A setting
    // that newly influences the film contours or their layout must be added here and to the record
    // stored below, or an old length would be returned for it.
    const bool cached = statsCache_ && statsCache_->revision == layersRevision_ && statsCache_->splitMode == splitMode_ &&
                        statsCache_->isAdhesive == isAdhesive_ && statsCache_->subFoilCount == parts &&
                        statsCache_->engine == selectedEngine() && statsCache_->workWidth == workWidth_ &&
                        statsCache_->workHeight == workHeight_ && statsCache_->motifWidthMM == motifWidthMM;
    if (!cached) {
        StencilExporter::FilmListOptions options;
        options.splitMode = splitMode_;
        options.isAdhesive = isAdhesive_;
        // The adhesive paths are only gathered in adhesive mode; otherwise the options carry an
        // empty list.
        options.adhesivePaths = isAdhesive_ ? effectiveAdhesivePaths() : PathList{};
        options.tracingEngine = selectedEngine();
        options.subFoilCount = parts;
        // The motif width is the only argument that varies between calls; the others are
        // constants. The margin given to motifCosts therefore never reaches the cutting length.
        const StencilExporter::SheetSettings settings = sheetSettings(motifWidthMM, 0, 0, false, 0);
        double lengthMM = 0;
        for (const StencilExporter::ExportFilm& film : StencilExporter::filmContours(layers_, options))
            lengthMM += StencilExporter::cutLengthMM(film, settings);
        // The values are matched by position, so their order here has to follow the members of
        // StatsCache.
        statsCache_ = StatsCache{layersRevision_, splitMode_, isAdhesive_, parts, selectedEngine(),
                                workWidth_,      workHeight_, motifWidthMM, lengthMM};
    }
    // A cached 12500 mm comes back as 12.5 m. The cast drops the fraction of a second, so 90.9 s
    // is reported as 90.
    return {statsCache_->cutLengthMM / 1000.0,
            int64_t(StencilExporter::cuttingSeconds(statsCache_->cutLengthMM, speedMMPerSec))};
}

// The callback supplies the number of parts of one layer. It goes through subFoilParts, so the
// first request splits all layers and the following ones are answered from that cache. This is
// also why the method is not const.
int64_t StencilProjectViewModel::foilCount()
{
    return ProductionFigures::foilCount(layers_, splitMode_, isAdhesive_, isBleachMode_, subFoilCount_,
                                        [this](size_t i) { return subFoilParts(int(i)).size(); });
}

// Combines the foil count, the cutting time and the paint amount with the three prices. The speed
// acts on the cutting time alone, which arrives already cut to whole seconds by totalCuttingStats.
ProductionFigures::MotifCosts StencilProjectViewModel::motifCosts(double motifWidthMM, double marginMM,
                                                                  double speedMMPerSec)
{
    // An analysis of layers that have changed since has no paint figure for these films.
    const std::optional<double> paintML =
        workshop_ && !workshopStale() ? std::optional<double>(workshop_->totalML()) : std::nullopt;
    // The paint figure stays an empty optional when there is no current analysis, which costTexts
    // later tells apart from a paint use of zero.
    return ProductionFigures::motifCosts(motifWidthMM, marginMM, workWidth_, workHeight_, foilCount(),
                                         totalCuttingStats(motifWidthMM, speedMMPerSec).estimatedTimeSec, paintML,
                                         foilPricePerM2_, hourlyRate_, paintPricePerMl_);
}

StencilProjectViewModel::CostTexts StencilProjectViewModel::costTexts(const ProductionFigures::MotifCosts& c)
{
    CostTexts texts;
    texts.film = locf("Folie: %d × %.3f m² = %.2f €", {c.filmCount, c.sheetAreaM2, c.filmCost});
    // Minutes and remaining seconds are split here: 125 s gives 2 and 5, shown as "2 min 05 s".
    texts.cutting =
        locf("Schneiden: %d min %02d s = %.2f €", {c.cuttingSeconds / 60, c.cuttingSeconds % 60, c.cuttingCost});
    texts.paint = c.paintML ? locf("Farbe: %.1f ml = %.2f €", {*c.paintML, c.paintCost})
                            : loc("Farbe: Analyse starten für den Verbrauch");
    // Without the analysis the sum has no paint in it (the report counts it): the sum says which it is.
    texts.total = c.paintML ? locf("Summe ≈ %.2f € je Motiv inkl. Farbe", {c.total})
                            : locf("Summe ≈ %.2f € je Motiv ohne Farbe", {c.total});
    return texts;
}

PathList StencilProjectViewModel::effectiveAdhesivePaths() const
{
    return ProductionFigures::effectiveAdhesivePaths(layers_, adhesiveSelection_, singleAdhesivePaths_);
}

double StencilProjectViewModel::weedingGridEffective() const
{
    return ProductionFigures::weedingGridEffective(weedingGridMM_);
}

double StencilProjectViewModel::weedingGapEffective() const
{
    return ProductionFigures::weedingGapEffective(weedingGapMM_);
}

std::optional<Size> StencilProjectViewModel::formatSizeMM() const
{
    return ProductionFigures::formatSizeMM(formatID_.toStdString(), formatLandscape_, formatCustomW_, formatCustomH_,
                                           formats());
}

// Used both for splitting and as the key of the two caches. A mode change that leaves this
// effective number as it was does not by itself invalidate the sub-foil cache.
int StencilProjectViewModel::effectiveSubFoilCount() const
{
    return ProductionFigures::effectiveSubFoilCount(isAdhesive_, isBleachMode_, subFoilCount_);
}

// Returns a copy of the parts of one layer, so a later refill of the cache does not touch what the
// caller holds. An index outside the layers gives an empty list. A miss splits all layers at once,
// because the cache is valid or invalid as a whole.
std::vector<SubFoilSplitter::FoilPart> StencilProjectViewModel::subFoilParts(int layerIndex)
{
    if (layerIndex < 0 || static_cast<size_t>(layerIndex) >= layers_.size()) return {};
    const int count = effectiveSubFoilCount();
    // The size comparison guards the indexed access at the end: the layer index was checked
    // against `layers_`, so it is only in range for the cache if both have the same length.
    const bool cached = subFoilCache_ && subFoilCache_->revision == layersRevision_ && subFoilCache_->count == count &&
                        subFoilCache_->splitMode == splitMode_ && subFoilCache_->partsPerLayer.size() == layers_.size();
    if (!cached) {
        // Built completely in a local record and moved in afterwards, so an exception while
        // splitting leaves the former cache untouched.
        SubFoilCache fresh{layersRevision_, count, splitMode_, {}};
        fresh.partsPerLayer.reserve(layers_.size());
        for (const StencilLayer& layer : layers_)
            fresh.partsPerLayer.push_back(SubFoilSplitter::foilParts(layer, splitMode_, count));
        subFoilCache_ = std::move(fresh);
    }
    return subFoilCache_->partsPerLayer[size_t(layerIndex)];
}

const std::vector<SubstrateFormat>& StencilProjectViewModel::formats() { return ProductionFigures::formatCatalogue(); }

// ---- Layer-count suggestion ----

void StencilProjectViewModel::analyzeLayerSuggestion()
{
    if (!loadedImage_) return;
    // One analysis per picture at a time; an analysis of a picture no longer shown is overtaken.
    if (isAnalyzingLayers_ && suggestionPicture_ == loadedImage_) return;

    setIsAnalyzingLayers(true);
    // The copy fixes which picture this run belongs to; `loadedImage_` may already be another one
    // when the result arrives.
    const ImageRef picture = loadedImage_;
    suggestionPicture_ = picture;
    const RGBInt ground = SubstrateBackgrounds::referenceRGB(substrate_);
    // An analyzer set on the view model takes precedence; LayerCountSuggestion::analyze is used
    // when none is set. The choice is made now and captured by value, so replacing the analyzer
    // later does not affect a running analysis.
    LayerSuggestionAnalyzer analyze =
        layerSuggestionAnalyzer_ ? layerSuggestionAnalyzer_ : LayerSuggestionAnalyzer(&LayerCountSuggestion::analyze);

    layerSuggestionTask.start<LayerSuggestion>(
        this, [analyze, picture, ground](const CancellationToken&) { return analyze(picture, ground); },
        [this, picture](LayerSuggestion suggestion) {
            suggestionPicture_.reset();
            // The counts belong to the picture they were computed for, not to one loaded meanwhile.
            if (picture == loadedImage_) setLayerSuggestion(std::move(suggestion));
            // Cleared for a discarded suggestion as well, otherwise the view model would stay busy
            // after the run has ended.
            setIsAnalyzingLayers(false);
        });
}
