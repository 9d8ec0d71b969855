/*
 * Runs one colour separation from picture to finished stencil layers. Settings are first converted
 * to work-image pixels, then the background may be replaced by the ground colour, the colour count
 * is settled and the engine splits the picture into masks. Masks close to the ground colour are
 * dropped, or in bleach mode all but the darkest are united into one. What remains is bridged and
 * traced layer by layer, and an adhesive mask may follow. Cancellation is polled between steps,
 * and how much of the result survives depends on where it is noticed.
 */
#include "StencilCore/engine/StencilComputation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "StencilCore/engine/ColorSeparation.h"
#include "StencilCore/engine/ColorStatistics.h"
#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/geometry/BridgeDrawing.h"
#include "StencilCore/geometry/IslandBridging.h"
#include "StencilCore/graphics/ParallelWork.h"

namespace stencil::StencilComputation {

// Picks the centres that count as the ground: those within the Lab tolerance, plus the nearest one
// if its RGB distance is at most 70. Centres store blue, green, red, hence the reversed indices.
// If that would select every centre, only the nearest is returned, so that a caller dropping the
// selection keeps at least one layer.
std::set<int> layersNearColor(const std::vector<std::vector<uint8_t>>& centers, int r, int g, int b,
                              double toleranceDE) {
    std::set<int> result;
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    const bool useTolerance = toleranceDE > 0;
    const Lab ref = useTolerance ? ColorSeparation::labFromSRGB(r, g, b) : Lab{};
    for (size_t i = 0; i < centers.size(); ++i) {
        const auto& c = centers[i];
        // Incomplete centres are passed over but still count in centers.size(), and the returned
        // indices stay positions in the full list.
        if (c.size() < 3) continue;
        const double dr = static_cast<double>(c[2]) - r;
        const double dg = static_cast<double>(c[1]) - g;
        const double db = static_cast<double>(c[0]) - b;
        const double d = std::sqrt(dr * dr + dg * dg + db * db);
        // The strict comparison lets the first of several equally near centres win.
        if (bestDistance > d) best = static_cast<int>(i);
        bestDistance = std::min(bestDistance, d);
        if (useTolerance) {
            const auto lab = ColorSeparation::labFromSRGB(c[2], c[1], c[0]);
            const double dL = lab.L - ref.L;
            const double da = lab.a - ref.a;
            const double dB = lab.b - ref.b;
            if (toleranceDE >= std::sqrt(dL * dL + da * da + dB * dB)) result.insert(static_cast<int>(i));
        }
    }
    if (best >= 0 && bestDistance <= 70) result.insert(best);
    if (result.size() < centers.size()) return result;
    if (best >= 0) return {best};
    return {};
}

namespace {

// Rounds half away from zero into the int range (settings can be absurd; NaN gives 0).
int roundToInt(double v) {
    // Tested first because clamp passes NaN through, and converting NaN to int is undefined.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::round(std::clamp(v, -1.0e9, 1.0e9)));
}

// a + b without overflow.
int saturatingAdd(int a, int b) {
    return static_cast<int>(std::clamp<int64_t>(int64_t(a) + int64_t(b), std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// A mask that will become a layer, with its display colour. Its position in the list becomes the
// layer's index.
struct KeptEntry {
    Mask mask;
    StencilColor color;
};

}  // namespace

SeparationWorkingValues workingValues(const SeparationSettings& st, int workWidth) {
    SeparationWorkingValues wv;
    // max(1.0, x) puts the constant first so that a NaN argument falls back to it.
    const double motif = st.motifWidthMM;
    // Millimetres per work pixel, at least 0.01: a 300 mm motif on 1500 pixels gives 0.2. A NaN
    // width passes through this max, so the next line catches it.
    wv.traceScale = std::max(motif / double(std::max(workWidth, 1)), 0.01);
    if (std::isnan(wv.traceScale)) wv.traceScale = 0.01;
    const double s = StencilEngine::pxScale(motif, workWidth);
    wv.pixelScale = s;
    wv.bleed = roundToInt(double(st.bleedPx) * s);
    wv.clean = roundToInt(double(st.cleanVal) * s);
    // A bridge that is switched on is never thinner than 2 pixels, however small the scale; 0
    // means no bridges.
    wv.bridgePx = st.bridgeWidth > 0 ? std::max(2, roundToInt(double(st.bridgeWidth) * s)) : 0;
    // An area grows with the square of the scale: 30 becomes 120 at scale 2. At scale 0.1 it would
    // round to 0 and is raised to 1.
    wv.smallestIsland = std::max(1, roundToInt(30.0 * (s * s)));  // square first, as the island sizes elsewhere
    // Converts millimetres to pixels: 5 mm on a 300 mm motif 1500 pixels wide gives 25. It stays 0
    // when no positive length is set.
    wv.longestBridgePx =
        st.maxBridgeLengthMM > 0 ? st.maxBridgeLengthMM * double(workWidth) / std::max(1.0, motif) : 0.0;
    wv.growPx = roundToInt(double(st.backgroundMaskGrow) * s);
    // Unlike traceScale this has no lower bound, so a motif width of 0 gives 0 and
    // analyzeUncoveredDetail then returns an empty result.
    wv.reportMMPerPx = motif / double(std::max(workWidth, 1));
    return wv;
}

// Builds the subject mask in a fixed order: segment, grow or shrink, then paint the user's
// strokes. Strokes come last so that the growth does not alter them. The scale comes from the
// picture's own width, not from a work width passed in. Nothing is returned in bleach mode, with
// background removal off, or after a cancel.
std::optional<SubjectMask> keptSubject(const ImageRef& cgImage, const SeparationSettings& st,
                                       const CancellationToken& cancel,
                                       const std::shared_ptr<const ForegroundSegmenter>& segmenter) {
    if (!st.removeBackground || st.isBleachMode || !cgImage) return std::nullopt;
    SubjectMaskOptions options;
    options.illustrationMode = st.backgroundIllustrationMode;
    std::optional<SubjectMask> subject = ForegroundMasker::mask(cgImage, options, segmenter, cancel);
    if (!subject) return std::nullopt;
    const int W = cgImage->width(), H = cgImage->height();
    MaskBytes m = ForegroundMasker::adjust(subject->mask, W, H, workingValues(st, W).growPx);
    StencilAnalysis::paintStrokes(m, W, H, st.maskStrokes, cancel);
    if (cancel.isCancelled()) return std::nullopt;
    return SubjectMask{std::move(m), subject->unsure};
}

// Reports progress before the subject mask, before the colour work and before the layers. An early
// cancel returns the sizes and perhaps subjectUnsure; one noticed while layers are made discards
// all but the sizes; one noticed after that keeps the layers but skips the adhesive mask.
SeparationResult runSeparation(StencilEngine& engine, const ImageRef& cgImage, int workWidth, int workHeight,
                               const SeparationSettings& st, const SeparationReportCallback& report,
                               const CancellationToken& cancel,
                               const std::shared_ptr<const ForegroundSegmenter>& segmenter,
                               const SeparationProgressCallback& progress) {
    SeparationResult result;
    result.workWidth = workWidth;
    result.workHeight = workHeight;

    const SeparationWorkingValues wv = workingValues(st, workWidth);
    // Kept for later re-traces only; this run traces with its own scale, whatever other runs store.
    engine.setTraceMMPerPx(wv.traceScale);
    const double s = wv.pixelScale;
    const int bleed = wv.bleed, clean = wv.clean, bridgePx = wv.bridgePx, smallestIsland = wv.smallestIsland;
    const double longestBridgePx = wv.longestBridgePx;
    const RGBInt ref = SubstrateBackgrounds::referenceRGB(st.substrate);
    const double reportMMPerPx = wv.reportMMPerPx;
    const int accents = std::max(0, st.accentColors);

    // Background and colour count.
    ImageRef image = cgImage;
    int kPrime = st.k;
    if (!st.isBleachMode) {
        if (st.removeBackground && image) {
            if (progress) progress(SeparationStage::subjectMask);
            if (const std::optional<SubjectMask> kept = keptSubject(image, st, cancel, segmenter)) {
                result.subjectUnsure = kept->unsure;
                // If filling fails, the run goes on with the unfilled picture.
                if (ImageRef filled = ForegroundMasker::fillBackground(image, kept->mask, ref.r, ref.g, ref.b))
                    image = filled;
            }
        }
        kPrime = saturatingAdd(st.k, 1);  // one colour more, for the painting ground
    }

    if (cancel.isCancelled()) return result;
    if (progress) progress(SeparationStage::colours);

    // Flat colours.
    const std::optional<int> flat = StencilAnalysis::dominantColorCount(image, 16, 0.005, 0.03, 0.25, 14);
    // Must be evaluated before kPrime is lowered on the next line. With k = 4 the count is 5; 3
    // flat colours set reduced and bring it to 3.
    const bool reduced = flat && *flat < kPrime;
    if (flat) kPrime = std::min(std::max(*flat, 1), kPrime);

    // Separation.
    ProcessLayersOptions opts;
    opts.k = kPrime;
    opts.bleedPx = bleed;
    opts.cleanVal = clean;
    opts.bridgeWidth = bridgePx;
    opts.splitMode = st.splitMode;
    opts.minIslandArea = smallestIsland;
    opts.accentColors = st.accentColors;
    // Bleach mode passes no ground colour, since its masks are united by brightness instead.
    if (!st.isBleachMode) opts.substrateRef = std::array<int, 3>{ref.r, ref.g, ref.b};
    opts.substrateToleranceDE = st.substrateToleranceDE;
    ProcessLayersResult sep = image ? StencilEngine::processLayers(image, opts) : ProcessLayersResult{};
    const size_t maskCount = sep.masks.size();

    std::vector<KeptEntry> kept;
    if (st.isBleachMode) {
        // A picture the separation could not read gives no bleach layer at all (rather than one with an
        // empty mask).
        if (maskCount > 0) {
            // The darkest centre stands for the part left unbleached. Index 2 is red, so it takes
            // the weight 0.299, and the first of equally dark centres wins.
            std::optional<size_t> darkest;
            double darkestLuma = 0;
            for (size_t j = 0; j < maskCount && j < sep.centers.size(); ++j) {
                const auto& c = sep.centers[j];
                const double luma = 0.299 * c[2] + 0.587 * c[1] + 0.114 * c[0];
                if (!darkest || luma < darkestLuma) {
                    darkest = j;
                    darkestLuma = luma;
                }
            }
            MaskBytes unionMask(sep.masks[0].size(), 0);
            for (size_t j = 0; j < maskCount; ++j) {
                // Leaving out the darkest mask makes the union cover the remaining colours, which
                // form the single bleach layer.
                if (darkest && j == *darkest) continue;
                const MaskBytes& m = sep.masks[j];
                if (m.size() != unionMask.size() || unionMask.empty()) continue;
                for (size_t i = 0; i < m.size(); ++i)
                    if (m[i] == 255) unionMask[i] = 255;
            }
            kept.push_back({makeMask(std::move(unionMask)), StencilColor(235, 235, 235)});
        }
    } else {
        std::set<int> skip;
        // With a single mask nothing is skipped, because layersNearColor could select it and leave
        // no layer at all.
        if (maskCount >= 2) {
            std::vector<std::vector<uint8_t>> centres;
            for (size_t j = 0; j < maskCount && j < sep.centers.size(); ++j)
                centres.emplace_back(sep.centers[j].begin(), sep.centers[j].end());
            skip = layersNearColor(centres, ref.r, ref.g, ref.b, st.substrateToleranceDE);
        }
        for (size_t j = 0; j < maskCount; ++j) {
            if (skip.count(int(j))) continue;
            StencilColor color(128, 128, 128);
            if (j < sep.centers.size()) color = StencilColor(sep.centers[j][0], sep.centers[j][1], sep.centers[j][2]);
            // Moves the mask out of sep, so sep.masks[j] must not be read after this; later code
            // uses maskCount and the kept list.
            kept.push_back({makeMask(std::move(sep.masks[j])), color});
        }

        // Report.
        const bool groundVisible = !reduced || StencilAnalysis::containsColor(image, ref.r, ref.g, ref.b, 24);
        std::vector<Mask> keptMasks;
        for (const auto& e : kept) keptMasks.push_back(e.mask);
        // Measured on the picture after background filling, so a background replaced by the ground
        // colour does not count as lost detail.
        const UncoveredDetail detail =
            analyzeUncoveredDetail(keptMasks, image, ref.r, ref.g, ref.b, workWidth, workHeight, reportMMPerPx);
        SeparationReport rep;
        rep.requested = saturatingAdd(st.k, accents);
        rep.produced = int(kept.size());
        if (reduced) rep.flatColors = flat;
        // Counts requested colours that yielded no mask of their own: kPrime 5 plus 1 accent with
        // 4 masks gives 2. The 64-bit sum avoids overflow with extreme settings.
        rep.mergedSimilar = int(std::max<int64_t>(0, int64_t(kPrime) + accents - int64_t(maskCount)));
        // One skipped layer is expected when the ground colour occurs in the picture, so only
        // those beyond it are extra: 2 skipped gives 1. If the colours were reduced and the ground
        // is absent, both count.
        rep.extraSubstrate = std::max(0, int(skip.size()) - (groundVisible ? 1 : 0));
        rep.lostDarkCount = detail.lostDarkCount;
        rep.lostDarkAreaMM2 = detail.lostDarkAreaMM2;
        rep.substrateSharePercent = detail.substrateSharePercent;
        if (report) report(rep);
    }
    if (progress) progress(SeparationStage::layers);

    // Shared by the layers and the adhesive mask, so both are traced with the same settings and
    // this run's own scale.
    auto trace = [&](const MaskBytes& m) {
        return engine.traceContours(m, workWidth, workHeight, st.tracingEngine, st.epsilon, st.minContourPoints,
                                    wv.traceScale);
    };

    // Layers. Each layer is bridged and traced on its own, so the layers run side by side and land in
    // their slots in order; ids are drawn up front so they keep the order of a serial run.
    std::vector<Uuid> ids;
    ids.reserve(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) ids.push_back(Uuid::random());
    std::vector<std::optional<StencilLayer>> made(kept.size());
    std::atomic<bool> cancelled{false};
    // Handles one layer and writes only to made[i], which is why calls for different indices need
    // no lock. The flag makes the remaining calls return early once one of them has noticed a
    // cancel.
    auto makeLayer = [&](size_t i) {
        if (cancelled.load() || cancel.isCancelled()) {
            cancelled.store(true);
            return;
        }
        int weak = 0;
        // Without bridges both parts share the kept mask; nothing is copied.
        Mask maskA = kept[i].mask, maskB = kept[i].mask;
        IslandBridging::BridgeList bridgesA, bridgesB;
        if (st.bridgeWidth > 0) {
            auto bridged = IslandBridging::applyBridges(
                *kept[i].mask, workWidth, workHeight, bridgePx, st.splitMode, smallestIsland, st.bridgeStyle,
                longestBridgePx, s, BridgeStability{st.stableBridges, st.bridgeMaxSpanMM}, [&weak](int n) { weak = n; });
            maskA = makeMask(std::move(bridged.maskA));
            maskB = makeMask(std::move(bridged.maskB));
            bridgesA = std::move(bridged.bridgesA);
            bridgesB = std::move(bridged.bridgesB);
        }
        PathList pathsA = trace(*maskA);
        Mask cutB;
        PathList pathsB;
        if (st.splitMode) {
            // Part B is cut down against the already bridged part A, so A must be finished first.
            // If nothing comes back, cutB stays null and pathsB stays empty.
            if (auto restricted = IslandBridging::restrictPartB(*maskA, *maskB, workWidth, workHeight)) {
                cutB = makeMask(std::move(*restricted));
                pathsB = trace(*cutB);
            }
        } else {
            // Without split mode there is one cut, so B reuses A's traced paths instead of tracing
            // again.
            cutB = maskB;
            pathsB = pathsA;
        }
        std::vector<Point> computed;
        // Bridges are stored flat as pairs of end points: bridge j sits at positions 2j and 2j +
        // 1, so the order must be kept.
        computed.reserve(bridgesA.size() * 2);
        for (const auto& [p1, p2] : bridgesA) {
            computed.push_back(p1);
            computed.push_back(p2);
        }
        int shadow = 0;
        if (st.splitMode) {
            // Counts the bridges of part B that equal one of part A exactly, meaning both parts
            // hold the same spot.
            for (const auto& b : bridgesB)
                if (std::find(bridgesA.begin(), bridgesA.end(), b) != bridgesA.end()) ++shadow;
        }
        StencilLayer layer(ids[i], int(i), kept[i].color, maskA, maskB, maskA, cutB, std::move(pathsA),
                           std::move(pathsB), std::move(computed), {}, false);
        layer.shadowBridges = shadow;
        layer.weakIslands = weak;
        made[i] = std::move(layer);
    };
    // An outside tracer need not expect concurrent calls: with one installed the layers go one by one.
    if (engine.externalTracer()) {
        for (size_t i = 0; i < kept.size() && !cancelled.load(); ++i) makeLayer(i);
    } else {
        ParallelWork::forEach(kept.size(), makeLayer);
    }
    // Some slots may be empty after a cancel, so the layers are dropped together. Past this point
    // each slot holds a value, which the dereference below relies on.
    if (cancelled.load()) return SeparationResult{workWidth, workHeight, {}, {}, {}};
    for (auto& layer : made) result.layers.push_back(std::move(*layer));

    // Adhesive master mask, from the picture as it was passed in.
    if (!st.isAdhesive || cancel.isCancelled()) return result;
    MaskBytes master = StencilEngine::generateAdhesiveMasterMask(cgImage);
    // Bleach mode swaps the master mask before tracing; a value other than 255 becomes 255, so the
    // result is strictly two-valued.
    if (st.isBleachMode)
        for (auto& v : master) v = v == 255 ? 0 : 255;
    result.singleAdhesivePaths = trace(master);
    result.masterAdhesiveMask = std::move(master);
    return result;
}

// Looks for detail that no mask covers although it differs clearly from the ground colour (r, g,
// b). Uncovered pixels are marked, thinned to cores, grouped, and groups of about one square
// millimetre or more are counted. The picture must have exactly the given size and mmPerPx must be
// positive, otherwise the result is empty.
UncoveredDetail analyzeUncoveredDetail(const std::vector<Mask>& masks, const ImageRef& cgImage, int r, int g, int b,
                                       int width, int height, double mmPerPx) {
    const int64_t n = int64_t(width) * int64_t(height);
    if (width <= 0 || height <= 0 || !(mmPerPx > 0)) return {};
    const ImageRef img = StencilEngine::normalizedBGRA(cgImage);
    if (!img || img->width() != width || img->height() != height) return {};
    const int bpp = img->bitsPerPixel() < 8 ? 1 : img->bitsPerPixel() / 8;
    const int bpr = img->bytesPerRow();
    const auto& data = img->data();
    // The last row need not carry its padding, so only its pixel bytes are required.
    if (int64_t(data.size()) < int64_t(bpr) * (height - 1) + int64_t(width) * bpp) return {};

    // The per-pixel passes work on bands of rows side by side (whole-number counts, per-pixel flags).
    std::vector<uint8_t> covered(size_t(n), 0);
    std::vector<uint8_t> far(size_t(n), 0);
    std::vector<int64_t> uncoveredPerRow(size_t(height), 0);
    // Each band writes only its own rows, and coverage for a band is complete before its pixels
    // are tested, so bands never wait for each other.
    ParallelWork::forEachRange(size_t(height), 16, [&](size_t y0, size_t y1) {
        const size_t begin = y0 * size_t(width), end = y1 * size_t(width);
        for (const Mask& m : masks) {
            // A null mask or one of another size counts as covering nothing.
            if (!m || int64_t(m->size()) != n) continue;
            for (size_t i = begin; i < end; ++i)
                if ((*m)[i] != 0) covered[i] = 1;
        }
        for (size_t y = y0; y < y1; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = y * size_t(width) + size_t(x);
                if (covered[i]) continue;
                ++uncoveredPerRow[y];
                const uint8_t* p = data.data() + y * size_t(bpr) + size_t(x) * size_t(bpp);
                const int64_t dr = int64_t(p[2]) - r, dg = int64_t(p[1]) - g, db = int64_t(p[0]) - b;
                // 3600 is 60 squared, which avoids a root. Differences of 40, 40 and 20 sum to
                // exactly 3600 and are not yet far.
                if (dr * dr + dg * dg + db * db > 3600) far[i] = 1;
            }
        }
    });
    int64_t uncovered = 0;
    for (int64_t c : uncoveredPerRow) uncovered += c;
    // A core pixel has its whole 3 x 3 neighbourhood marked far, so lines one or two pixels wide
    // vanish. Border pixels are never core, as the loops start one pixel in.
    std::vector<uint8_t> core(size_t(n), 0);
    if (width >= 3 && height >= 3) {
        ParallelWork::forEachRange(size_t(height - 2), 16, [&](size_t r0, size_t r1) {
            // The range counts from 0 but the first inner row is 1, so band r0 to r1 covers rows
            // r0 + 1 through r1.
            for (int y = int(r0) + 1; y <= int(r1); ++y)
                for (int x = 1; x <= width - 2; ++x) {
                    bool all = true;
                    for (int dy = -1; dy <= 1 && all; ++dy)
                        for (int dx = -1; dx <= 1 && all; ++dx)
                            all = far[size_t(y + dy) * size_t(width) + size_t(x + dx)] != 0;
                    if (all) core[size_t(y) * size_t(width) + size_t(x)] = 1;
                }
        });
    }
    // Number of pixels in one square millimetre: 25 at 0.2 mm per pixel. The cap of n + 1 keeps
    // the value convertible for tiny scales and is more than a group can reach.
    const double groupLimit = std::round(std::min(1.0 / (mmPerPx * mmPerPx), double(n) + 1.0));
    const int64_t smallestGroup = std::max<int64_t>(1, int64_t(groupLimit));

    UncoveredDetail out;
    int64_t area = 0;
    std::vector<uint8_t> visited(size_t(n), 0);
    std::vector<size_t> stack;
    for (size_t start = 0; start < size_t(n); ++start) {
        if (!core[start] || visited[start]) continue;
        // Pixels are marked when pushed, not when popped, so none enters the stack twice or is
        // counted double.
        visited[start] = 1;
        stack.assign(1, start);
        int64_t size = 0;
        while (!stack.empty()) {
            const size_t p = stack.back();
            stack.pop_back();
            ++size;
            const int px = int(p % size_t(width)), py = int(p / size_t(width));
            // Diagonal neighbours belong to the same group. The explicit stack avoids deep
            // recursion on large areas.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int qx = px + dx, qy = py + dy;
                    if ((dx == 0 && dy == 0) || qx < 0 || qy < 0 || qx >= width || qy >= height) continue;
                    const size_t q = size_t(qy) * size_t(width) + size_t(qx);
                    if (core[q] && !visited[q]) {
                        visited[q] = 1;
                        stack.push_back(q);
                    }
                }
        }
        if (size >= smallestGroup) {
            ++out.lostDarkCount;
            area += size;
        }
    }
    out.substrateSharePercent = int(std::round(double(uncovered) / double(n) * 100.0));
    // The area counts core pixels only, so it is smaller than the visible patch: a 7 x 7 patch
    // keeps 5 x 5 = 25 pixels, which at 0.2 mm gives 1 square millimetre.
    out.lostDarkAreaMM2 = double(area) * mmPerPx * mmPerPx;
    return out;
}

}  // namespace stencil::StencilComputation
