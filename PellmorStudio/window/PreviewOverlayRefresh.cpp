/*
 * Keeps four derived overlays in the ContentViewState current: the mask tint, the cut-out picture,
 * the thin-spot image and the weeding segments. Signals of the view model name what changed and
 * lead straight to the matching refresh, while the state's single signal is sorted out in
 * onStateChanged() by comparing snapshots. The three images are made by cancellable tasks held in
 * the state, and the segments are computed on the spot. Each result is stored in the state before
 * changed() is emitted, so a listener reads the new value.
 */
#include "window/PreviewOverlayRefresh.h"

#include <algorithm>
#include <cmath>

#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/geometry/ThinSpotAnalyzer.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/ImageConversion.h"
#include "window/ContentViewState.h"

using namespace stencil;

namespace PreviewOverlayMath {

// One step of grow is 0.25 mm, converted to work pixels. With a 200 mm motif on 1600 pixels, a
// pixel is 0.125 mm, the factor is 2, and 4 steps become 8 pixels. When either size is missing, a
// step counts as one pixel.
int workPixelGrow(int backgroundMaskGrow, double motifWidthMM, int workWidth)
{
    const double factor = (motifWidthMM > 0 && workWidth > 0) ? 0.25 / (motifWidthMM / workWidth) : 1.0;
    return static_cast<int>(std::lround(backgroundMaskGrow * factor));
}

// Half the thin width in pixels: 1600 pixels over 200 mm and 1 mm give 8 × 0.5 = 4. The result is
// at least 1, also for a value that isn't finite. The upper limit comes before the cast, since
// converting a double too large for int is undefined.
int thinSpotRadius(int workWidth, double motifWidthMM, double thinMM)
{
    const double pxPerMM = workWidth / std::max(motifWidthMM, 1.0);
    const double r = std::round(pxPerMM * thinMM * 0.5);
    if (!std::isfinite(r) || r < 2) return 1;
    return static_cast<int>(std::min(r, 1.0e6));
}

// The options bar and the thin-spot overlay both ask here, so they agree on the side shown.
bool showsPartB(bool partBSelected, bool splitMode, const StencilLayer& layer)
{
    return partBSelected && splitMode && layer.hasPartB();
}

QImage maskTint(const MaskBytes& mask, int width, int height)
{
    // The size must match exactly because the loops below read the mask through bare pointers.
    if (width < 1 || height < 1 || mask.size() != static_cast<size_t>(width) * height) return {};
    // Qt's own premultiplied format, so painting never converts it.
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its memory can't be allocated, and scanLine would then have nothing to
    // return.
    if (out.isNull()) return {};
    out.fill(Qt::transparent);
    // Red 230 at alpha 120, premultiplied: 230 × 120 ÷ 255 ≈ 108.
    const QRgb tint = qRgba(108, 0, 0, 120);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        // The mask has no padding between rows, so row y starts at y × width.
        const uint8_t* m = mask.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            if (m[x] == 0) row[x] = tint;
    }
    return out;
}

// Makes the pixels where the mask is 0 fully transparent and keeps the others. A null picture or a
// mask of another size gives a null image.
QImage cutout(const QImage& work, const MaskBytes& mask)
{
    if (work.isNull() || mask.size() != static_cast<size_t>(work.width()) * work.height()) return {};
    // The copy shares its pixels with the work image at most until the first scanLine call, which
    // detaches it, so the original stays unchanged.
    QImage out = work.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uint8_t* m = mask.data() + static_cast<size_t>(y) * out.width();
        for (int x = 0; x < out.width(); ++x)
            if (m[x] == 0) row[x] = 0;
    }
    return out;
}

}  // namespace PreviewOverlayMath

namespace {
// The subject mask of the picture, grown and painted with the strokes; empty when there is no subject,
// the result has the wrong size or the work was cancelled.
MaskBytes subjectMask(const ImageRef& picture, const SubjectMaskOptions& options,
                      const std::shared_ptr<const ForegroundSegmenter>& segmenter, int grow,
                      const std::vector<MaskStroke>& strokes, const CancellationToken& cancel)
{
    std::optional<SubjectMask> m = ForegroundMasker::mask(picture, options, segmenter, cancel);
    if (!m) return {};
    const int w = picture->width();
    const int h = picture->height();
    MaskBytes adjusted = ForegroundMasker::adjust(m->mask, w, h, grow);
    // The strokes come after the growing, so they keep their painted size and have the last word
    // over the automatic mask.
    StencilAnalysis::paintStrokes(adjusted, w, h, strokes, cancel);
    // Checked after the painting, so a mask left half done by a cancellation is not handed on.
    if (cancel.isCancelled() || adjusted.size() != static_cast<size_t>(w) * h) return {};
    return adjusted;
}
}  // namespace

// Shared by the tint and the cut-out, so both start from the same subject mask.
SubjectMaskOptions PreviewOverlayRefresh::subjectMaskOptions() const
{
    SubjectMaskOptions options;
    options.illustrationMode = projectVM_.backgroundIllustrationMode();
    return options;
}

// The snapshot starts with the present values, so the first state signal triggers work only for a
// real difference. Nothing is computed here; the overlays wait for a signal.
PreviewOverlayRefresh::PreviewOverlayRefresh(StencilProjectViewModel& projectVM, ContentViewState& state, QObject* parent)
    : QObject(parent), projectVM_(projectVM), state_(state), seen_(current())
{
    using VM = StencilProjectViewModel;
    // Tint and cut-out depend on the same mask inputs and have to be renewed together.
    const auto bothMaskImages = [this] {
        refreshMaskOverlay();
        refreshPreviewCutout();
    };
    connect(&projectVM, &VM::maskStrokesChanged, this, bothMaskImages);
    connect(&projectVM, &VM::backgroundMaskGrowChanged, this, bothMaskImages);
    connect(&projectVM, &VM::backgroundIllustrationModeChanged, this, bothMaskImages);
    // The tint follows background removal and a new work image too, or a stale tint would stay.
    connect(&projectVM, &VM::removeBackgroundChanged, this, bothMaskImages);
    // A new picture is announced before the view model stores its work image: look once the turn is over.
    connect(&projectVM, &VM::loadedImageChanged, this, [this] {
        QMetaObject::invokeMethod(this, [this] {
            refreshMaskOverlay();
            refreshPreviewCutout();
        }, Qt::QueuedConnection);
    });
    // Only the cut-out depends on bleach mode; the tint is shown or hidden without regard to it.
    connect(&projectVM, &VM::isBleachModeChanged, this, &PreviewOverlayRefresh::refreshPreviewCutout);
    // The signal comes at the start and at the end of a computation. The cut-out waits for the
    // end, while the weeding segments are renewed both times.
    connect(&projectVM, &VM::isComputingChanged, this, [this] {
        if (!projectVM_.isComputing()) refreshPreviewCutout();
        recomputeWeedSegments();
    });
    for (auto signal : {&VM::layersChanged, &VM::activeLayerIndexChanged, &VM::splitModeChanged})
        connect(&projectVM, signal, this, &PreviewOverlayRefresh::refreshThinOverlay);
    for (auto signal : {&VM::layersChanged, &VM::weedingGridMMChanged, &VM::weedingGapMMChanged, &VM::isAdhesiveChanged,
                        &VM::enableWeedingLinesChanged, &VM::singleAdhesivePathsChanged, &VM::adhesiveSelectionChanged})
        connect(&projectVM, signal, this, &PreviewOverlayRefresh::recomputeWeedSegments);
    connect(&state, &ContentViewState::changed, this, &PreviewOverlayRefresh::onStateChanged);
}

// The values are given by position, so their order has to match the fields of Seen.
PreviewOverlayRefresh::Seen PreviewOverlayRefresh::current() const
{
    return {state_.maskBrushMode(), state_.bound.motifWidthMM(), state_.bound.frameMarginMM(),
            state_.thinWarning(),   state_.thinMM(),              state_.isPartBSelected()};
}

void PreviewOverlayRefresh::onStateChanged()
{
    const Seen now = current();
    if (now == seen_) return;
    const Seen before = seen_;
    // Stored before the refreshes start. If storing an overlay makes the state emit changed again,
    // the nested call finds no difference and stops.
    seen_ = now;
    // The motif width counts for every overlay because it sets how many pixels make a millimetre.
    if (now.maskBrushMode != before.maskBrushMode || now.motifWidthMM != before.motifWidthMM) refreshMaskOverlay();
    if (now.motifWidthMM != before.motifWidthMM) refreshPreviewCutout();
    if (now.thinWarning != before.thinWarning || now.thinMM != before.thinMM ||
        now.isPartBSelected != before.isPartBSelected || now.motifWidthMM != before.motifWidthMM)
        refreshThinOverlay();
    // The frame margin matters only here: it shifts the weeding lines and enlarges the total area.
    if (now.motifWidthMM != before.motifWidthMM || now.frameMarginMM != before.frameMarginMM) recomputeWeedSegments();
}

const QImage& PreviewOverlayRefresh::maskOverlay() const { return state_.maskOverlay(); }
const QImage& PreviewOverlayRefresh::previewCutout() const { return state_.previewCutout(); }
const QImage& PreviewOverlayRefresh::thinImage() const { return state_.thinImage(); }
const std::vector<WeedingSegment>& PreviewOverlayRefresh::weedSegments() const { return state_.weedSegments(); }

// Going from no image to no image is silent, which spares a repaint each time an overlay that is
// off gets refreshed. Any other call stores the value and emits changed().
void PreviewOverlayRefresh::setImage(const QImage& current, void (ContentViewState::*setter)(QImage), QImage value)
{
    if (current.isNull() && value.isNull()) return;
    (state_.*setter)(std::move(value));
    emit changed();
}

void PreviewOverlayRefresh::refreshMaskOverlay()
{
    // Cancelled before the checks, so a running job is also called off when the overlay is merely
    // being cleared.
    state_.maskOverlayTask.cancel();
    const ImageRef work = projectVM_.currentWorkCGImage();
    if (state_.maskBrushMode() == 0 || !projectVM_.removeBackground() || !work) {
        setImage(state_.maskOverlay(), &ContentViewState::setMaskOverlay, {});
        return;
    }
    const int grow = PreviewOverlayMath::workPixelGrow(projectVM_.backgroundMaskGrow(), state_.bound.motifWidthMM(), work->width());
    // The job gets its inputs by value and doesn't touch this object; only the second function,
    // which receives the image, does. An empty mask becomes a null image and so removes the old
    // tint.
    state_.maskOverlayTask.start<QImage>(
        this,
        [work, grow, strokes = projectVM_.maskStrokes(), options = subjectMaskOptions(),
         segmenter = projectVM_.segmenter()](const CancellationToken& cancel) {
            const MaskBytes m = subjectMask(work, options, segmenter, grow, strokes, cancel);
            return m.empty() ? QImage() : PreviewOverlayMath::maskTint(m, work->width(), work->height());
        },
        [this](QImage image) { setImage(state_.maskOverlay(), &ContentViewState::setMaskOverlay, std::move(image)); });
}

void PreviewOverlayRefresh::refreshPreviewCutout()
{
    state_.previewCutoutTask.cancel();
    const ImageRef work = projectVM_.currentWorkCGImage();
    // In bleach mode the cut-out is removed even when background removal is on.
    if (!projectVM_.removeBackground() || projectVM_.isBleachMode() || !work) {
        setImage(state_.previewCutout(), &ContentViewState::setPreviewCutout, {});
        return;
    }
    // The same grow as in refreshMaskOverlay(), so the edge of the cut-out matches the edge of the
    // tint.
    const int grow = PreviewOverlayMath::workPixelGrow(projectVM_.backgroundMaskGrow(), state_.bound.motifWidthMM(), work->width());
    state_.previewCutoutTask.start<QImage>(
        this,
        [work, grow, strokes = projectVM_.maskStrokes(), options = subjectMaskOptions(),
         segmenter = projectVM_.segmenter()](const CancellationToken& cancel) {
            const MaskBytes m = subjectMask(work, options, segmenter, grow, strokes, cancel);
            return m.empty() ? QImage() : PreviewOverlayMath::cutout(toQImage(work), m);
        },
        [this](QImage image) { setImage(state_.previewCutout(), &ContentViewState::setPreviewCutout, std::move(image)); });
}

void PreviewOverlayRefresh::refreshThinOverlay()
{
    state_.thinTask.cancel();
    const auto& layers = projectVM_.layers();
    const int index = projectVM_.activeLayerIndex();
    // Without the warning switched on, a valid active layer and a known work width there is
    // nothing to analyse, and the old image is cleared.
    if (!state_.thinWarning() || index < 0 || index >= static_cast<int>(layers.size()) || projectVM_.workWidth() <= 0) {
        setImage(state_.thinImage(), &ContentViewState::setThinImage, {});
        return;
    }
    const StencilLayer& layer = layers[index];
    // Falls back to the mask of side A when side B is shown but has no mask of its own.
    const Mask mask = PreviewOverlayMath::showsPartB(state_.isPartBSelected(), projectVM_.splitMode(), layer) && layer.maskB
                          ? layer.maskB
                          : layer.maskA;
    const int w = projectVM_.workWidth();
    const int h = projectVM_.workHeight();
    const int radius = PreviewOverlayMath::thinSpotRadius(w, state_.bound.motifWidthMM(), state_.thinMM());
    state_.thinTask.start<QImage>(
        this,
        [mask, w, h, radius](const CancellationToken&) {
            // Converted within the job to the format the other two overlays use, so painting
            // doesn't have to do it each time.
            return toQImage(ThinSpotAnalyzer::overlay(maskBytes(mask), w, h, radius))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        },
        [this](QImage image) { setImage(state_.thinImage(), &ContentViewState::setThinImage, std::move(image)); });
}

StencilExporter::WeedingParameters PreviewOverlayRefresh::weedingParameters() const
{
    StencilExporter::WeedingParameters p;
    const double w = projectVM_.workWidth();
    const double motif = state_.bound.motifWidthMM();
    const double margin = state_.bound.frameMarginMM();
    // One scale for both axes keeps the proportions. A 200 mm motif on 1000 pixels gives 0.2 mm
    // per pixel; a work height of 800 and a margin of 10 then make a total of 220 × 180 mm.
    p.scaleX = p.scaleY = w > 0 ? motif / w : 0;
    p.offsetX = p.offsetY = margin;
    p.totalWidthMM = motif + 2 * margin;
    p.totalHeightMM = (w > 0 ? projectVM_.workHeight() * motif / w : 0) + 2 * margin;
    p.marginMM = margin;
    p.gridMM = projectVM_.weedingGridEffective();
    p.gapMM = projectVM_.weedingGapEffective();
    p.minLengthMM = 8;
    return p;
}

void PreviewOverlayRefresh::recomputeWeedSegments()
{
    std::vector<WeedingSegment> segments;
    // The two size checks keep the scale above zero. If any condition fails, the list stays empty
    // and thereby clears the lines shown before.
    if (projectVM_.isAdhesive() && projectVM_.enableWeedingLines() && projectVM_.workWidth() > 0 &&
        state_.bound.motifWidthMM() > 0) {
        const StencilExporter::WeedingParameters p = weedingParameters();
        segments = StencilExporter::weedingSegments(projectVM_.effectiveAdhesivePaths(), p.scaleX, p.scaleY, p.offsetX,
                                                    p.offsetY, p.totalWidthMM, p.totalHeightMM, p.marginMM, p.gridMM,
                                                    p.gapMM, p.minLengthMM);
    }
    // Only empty after empty is skipped; a list with segments is stored and announced even when it
    // equals the last one.
    if (segments.empty() && state_.weedSegments().empty()) return;
    state_.setWeedSegments(std::move(segments));
    emit changed();
}
