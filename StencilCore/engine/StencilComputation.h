#pragma once
// Separation-run services that do not belong to the engine object, and the separation run itself: from
// a prepared work image and the project's settings to the finished stencil layers.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/engine/ForegroundSegmenter.h"
#include "StencilCore/graphics/CancellationToken.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/model/EditRecords.h"
#include "StencilCore/model/Mask.h"
#include "StencilCore/model/SeparationReport.h"
#include "StencilCore/model/StencilEnums.h"
#include "StencilCore/model/StencilLayer.h"

namespace stencil {
class StencilEngine;
}

namespace stencil::StencilComputation {

// Default CIE76 distance within which a colour counts as supplied by the painting ground.
inline constexpr double defaultSubstrateToleranceDE = 10.0;

// The colours of `centers` (each bytes blue, green, red) that the painting ground with reference colour
// (r, g, b) supplies, as positions into `centers`: every colour within `toleranceDE` (CIE76, when the
// tolerance is positive) plus the colour nearest in RGB when it lies within 70. Entries of fewer than
// three bytes are skipped. When every entry would match, only the nearest one is returned.
std::set<int> layersNearColor(const std::vector<std::vector<uint8_t>>& centers, int r, int g, int b,
                              double toleranceDE);

// The project settings a separation run reads. Pixel settings are reference pixels of 0.25 mm; the run
// scales them to the work image. Named fields, so callers cannot mix up their order.
struct SeparationSettings {
    int k = 6;                          // colour layers asked for
    int bleedPx = 0;                    // bleed
    int cleanVal = 0;                   // detail clean size
    int bridgeWidth = 0;                // bridge width; 0 or less: no bridges
    bool splitMode = false;             // films A and B per layer
    bool isBleachMode = false;          // one bleach stencil for dark textiles
    double epsilon = 2;                 // smoothing level of the tracers
    int minContourPoints = 0;           // passed to the tracer dispatch, which ignores it
    TracingEngine tracingEngine = TracingEngine::smoothFit;
    BridgeStyle bridgeStyle = BridgeStyle::straight;
    double maxBridgeLengthMM = 0;       // longest automatic bridge; 0 or less: no limit
    double motifWidthMM = 0;            // motif width on the painting ground; not positive: scale 1
    SubstrateBackground substrate = SubstrateBackground::white;
    double substrateToleranceDE = defaultSubstrateToleranceDE;
    bool removeBackground = false;      // paint the background in the ground's colour first
    int backgroundMaskGrow = 0;         // subject-mask growth (negative shrinks)
    bool backgroundIllustrationMode = true;  // subject mask refined for illustrations on a plain backdrop
    std::vector<MaskStroke> maskStrokes;  // subject-mask brush strokes, work pixels
    int accentColors = 0;               // accent colours sought besides the k colours
    bool stableBridges = false;         // extra bridges on large islands
    double bridgeMaxSpanMM = 0;         // span limit of stable bridging
    bool isAdhesive = false;            // also make the adhesive master mask and its contours
};

struct SeparationResult {
    int workWidth = 0;
    int workHeight = 0;
    std::vector<StencilLayer> layers;   // lightest colour first
    MaskBytes masterAdhesiveMask;       // empty outside adhesive mode
    PathList singleAdhesivePaths;       // empty outside adhesive mode
    // The background was to be removed, but no subject set apart from a background was found: the whole
    // picture was kept.
    bool subjectUnsure = false;
};

// The settings scaled to the work image, computed once at the start of a run.
struct SeparationWorkingValues {
    double traceScale = 0.01;     // mm per work pixel for tracing: max(motif ÷ max(width, 1), 0.01), NaN → 0.01
    double pixelScale = 1;        // work pixels per reference pixel (s)
    int bleed = 0;                // round(bleedPx × s)
    int clean = 0;                // round(cleanVal × s)
    int bridgePx = 0;             // max(2, round(bridgeWidth × s)) when bridgeWidth > 0, else 0
    int smallestIsland = 1;       // max(1, round(30 × s²)) square work pixels
    double longestBridgePx = 0;   // maxBridgeLengthMM × width ÷ max(motif, 1) when positive, else 0
    int growPx = 0;               // round(backgroundMaskGrow × s)
    double reportMMPerPx = 0;     // motif ÷ max(width, 1), not limited
};

// The working values of a run on a work image `workWidth` pixels wide. Roundings are half away from
// zero; absurd settings are clamped into the int range before rounding.
SeparationWorkingValues workingValues(const SeparationSettings& settings, int workWidth);

using SeparationReportCallback = std::function<void(const SeparationReport&)>;

// The stages of a separation run, in the order they begin.
enum class SeparationStage {
    subjectMask,  // finding the subject, only when the background is removed
    colours,      // separating the colours
    layers,       // bridging and tracing the layers
};
using SeparationProgressCallback = std::function<void(SeparationStage)>;

// Separates `cgImage` (the work image of workWidth × workHeight) into stencil layers: scales the settings,
// optionally replaces the background through the subject mask of `segmenter` (null: the default),
// caps the colour count by the flat-colour count, separates, drops the painting-ground colours (or builds
// the single bleach layer), reports, then bridges and traces every kept colour, and in adhesive mode
// traces the edge mask of the unreplaced picture. Traces at the run's own scale (mm per work pixel from
// the motif width), passed down explicitly, so runs sharing one engine do not disturb each other; the
// scale is also stored in the engine, for later re-traces only.
// `report` is called once on this thread before the layers are bridged (never in bleach mode).
// `progress` is called on this thread as each stage begins.
// `cancel` is checked inside the subject mask, before the colour separation, before each layer and
// before the adhesive mask; a run cancelled before or during the layers returns no layers. Never
// throws; an unreadable picture gives no layers.
SeparationResult runSeparation(StencilEngine& engine, const ImageRef& cgImage, int workWidth, int workHeight,
                               const SeparationSettings& settings, const SeparationReportCallback& report = {},
                               const CancellationToken& cancel = {},
                               const std::shared_ptr<const ForegroundSegmenter>& segmenter = nullptr,
                               const SeparationProgressCallback& progress = {});

// The part of `cgImage` that a separation with `settings` keeps when it removes the background: the
// subject mask of `segmenter` (null: the default; the engine caches the last search) in the settings'
// illustration mode, grown or shrunk by the run's `backgroundMaskGrow` and with the mask strokes painted,
// 255 kept and 0 removed, of the picture's size; marked unsure when the finder set no subject apart (its
// mask then keeps the whole picture before the strokes). Nothing when the settings remove no background
// (or bleach), the picture is null, no subject is found or `cancel` fires.
std::optional<SubjectMask> keptSubject(const ImageRef& cgImage, const SeparationSettings& settings,
                                     const CancellationToken& cancel = {},
                                     const std::shared_ptr<const ForegroundSegmenter>& segmenter = nullptr);

struct UncoveredDetail {
    int lostDarkCount = 0;            // groups of ≥ 1 mm² of core pixels far from the ground, uncovered
    int substrateSharePercent = 0;    // share of pixels no mask covers, rounded percent
    double lostDarkAreaMM2 = 0;       // core area of those groups

    friend bool operator==(const UncoveredDetail&, const UncoveredDetail&) = default;
};

// Where the painting ground (r, g, b) shows and which clearly different detail no mask carries. Zeros for
// a non-positive size or mm per pixel, or a picture that cannot be normalised to width × height. Masks of
// another length than width × height are ignored.
UncoveredDetail analyzeUncoveredDetail(const std::vector<Mask>& masks, const ImageRef& cgImage, int r, int g, int b,
                                       int width, int height, double mmPerPx);

}  // namespace stencil::StencilComputation
