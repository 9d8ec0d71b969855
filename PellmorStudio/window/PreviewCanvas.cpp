/*
 * Shows the work picture with its layers, overlays and tools, and feeds mouse, wheel and gesture
 * input to the tool dispatcher or to zoom and pan. Changes of the project or window state lead to
 * a refresh, which updates the dimming, the buttons and the animation clock, asks for a new layer
 * image and schedules a paint. The costly layer outlines are rendered in the background into one
 * cached image; until it arrives, painting falls back to the previous one. Cache, pending request
 * and view are compared through the same key, so whatever changes the look of the layers has to be
 * part of that key.
 */
#include "window/PreviewCanvas.h"

#include <QHash>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <thread>

#include "StencilCore/graphics/ParallelWork.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/SubstrateBackdrop.h"
#include "kit/UnitFormat.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/ImageConversion.h"
#include "window/PreviewOptionsBar.h"
#include "window/PreviewOverlayPainter.h"
#include "window/ContentViewState.h"
#include "window/PreviewToolDispatcher.h"
#include "window/RulerRenderer.h"

using namespace stencil;
namespace overlay = PreviewOverlayPainter;

namespace {

// What the format frame and its warning are drawn from: the project and the window's bound values.
overlay::FormatInputs formatInputsOf(const StencilProjectViewModel& project, const ContentViewState& state)
{
    // Both the frame in paintStack and the warning in bannerLines take their input from here, so
    // the two judge the same values.
    overlay::FormatInputs in;
    in.workWidth = project.workWidth();
    in.workHeight = project.workHeight();
    in.motifWidthMM = state.bound.motifWidthMM();
    in.frameMarginMM = state.bound.frameMarginMM();
    in.passmarkSizeMM = state.bound.passmarkSizeMM();
    in.holeDiameterMM = state.bound.holeDiameterMM();
    in.passmarkTypeHole = state.bound.passmarkTypeHole();
    in.passmarksEnabled = project.passmarksEnabled();
    in.isAdhesive = project.isAdhesive();
    in.formatSizeMM = project.formatSizeMM();
    return in;
}

}  // namespace

namespace {
constexpr double fadeSeconds = 0.2;
// How strongly the part-films not picked in the options bar still show.
constexpr float dimmedSubFoilAlpha = 0.2f;

// Negative when `to` lies before `from`; the callers raise such a result to 0.
double secondsBetween(const QDateTime& from, const QDateTime& to) { return from.msecsTo(to) / 1000.0; }

QColor alpha(QColor c, double a)
{
    c.setAlphaF(static_cast<float>(a));
    return c;
}
}  // namespace

PreviewCanvas::PreviewCanvas(StencilProjectViewModel& projectVM, ContentViewState& state, QWidget* parent)
    : QWidget(parent), projectVM_(projectVM), state_(state), overlays_(projectVM, state), zoomPan_(state),
      loadButton_(new QPushButton(this)), cancelOpening_(new QPushButton(this))
{
    setObjectName(QStringLiteral("previewCanvas"));
    // Qt no longer clears the widget before a paint, so paintBackdrop has to cover the whole area
    // each time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events are wanted without a pressed button too, so that the tools can follow the
    // pointer.
    setMouseTracking(true);
    // A click into the picture takes the keyboard from a field being edited, so the window's keys work.
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(200, 150);
    loadButton_->setObjectName(QStringLiteral("previewLoadButton"));
    loadButton_->setDefault(true);
    connect(loadButton_, &QPushButton::clicked, this, &PreviewCanvas::pickImageRequested);
    cancelOpening_->setObjectName(QStringLiteral("previewCancelOpening"));
    // One button serves both overlays that can be left early. An opening project comes first, in
    // the same order in which computingText chooses its text.
    connect(cancelOpening_, &QPushButton::clicked, this, [this] {
        if (projectVM_.isOpeningProject())
            projectVM_.fileSession().cancelOpening();
        else
            projectVM_.cancelSubjectSearch();
    });
    connect(&projectVM, &StencilProjectViewModel::openingProjectChanged, this, &PreviewCanvas::refresh);
    connect(&projectVM, &StencilProjectViewModel::objectWillChange, this, [this] {
        // The published value is stored right after this signal: look at it once the turn is over.
        QMetaObject::invokeMethod(this, &PreviewCanvas::refresh, Qt::QueuedConnection);
    });
    connect(&state, &ContentViewState::changed, this, &PreviewCanvas::refresh);
    connect(&overlays_, &PreviewOverlayRefresh::changed, this, qOverload<>(&QWidget::update));
    // Each tick repaints and then checks whether anything still moves, so the clock stops itself
    // after the last animation or fade has ended.
    connect(&clock_, &PreviewAnimationClock::tick, this, [this] {
        update();
        syncClock();
    });
    connect(&Preferences::shared(), &Preferences::changed, this, qOverload<>(&QWidget::update));
    // Has to run before the first refresh below, which reads its elapsed time through syncClock.
    fadeClock_.start();
    // Every wheel or gesture event restarts this timer. Its timeout brings a paint after the
    // gesture, in which paintLayers can ask for a sharp image at the new zoom.
    zoomSettle_ = new QTimer(this);
    zoomSettle_->setSingleShot(true);
    zoomSettle_->setInterval(zoomSettleMs);
    connect(zoomSettle_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    refresh();
}

void PreviewCanvas::refresh()
{
    // Opening a project dims the canvas as a computation does, with a way out.
    const bool busy = projectVM_.isComputing() || projectVM_.isOpeningProject();
    if (busy != computing_) {
        // The current opacity has to be read before computing_ and the clock change, since it
        // depends on both. If the work ends halfway through fading in, the fade out then starts at
        // 0.5 instead of jumping to 1.
        fadeFrom_ = computingOpacity();
        computing_ = busy;
        fadeClock_.restart();
        // A new overlay starts with an empty spot, which layoutCard and paintComputing then
        // extend. After the work ends the spot is kept, because takesEditsAt still needs it for
        // late clicks.
        if (busy) overlaySpot_ = QRectF();
    }
    // The texts are set before layoutCard runs, since it takes the size of the buttons from them.
    loadButton_->setText(loc("Bild laden..."));
    cancelOpening_->setText(loc("Abbrechen"));
    layoutCard();
    syncClock();
    prepareLayerImage();
    update();
}

void PreviewCanvas::syncClock()
{
    // A single stage has nothing to fade into, so it needs no clock.
    const bool spraying = projectVM_.spraySimEnabled() && projectVM_.spraySimStages().size() >= 2 &&
                          projectVM_.sprayPlayStart().has_value();
    // The fade takes 200 ms; the 20 ms more let one further tick paint it at its final opacity.
    const bool fading = fadeClock_.elapsed() < fadeSeconds * 1000 + 20;
    // Without a picture, neither playback nor cut simulation is painted, so just the fade and the
    // turning arc of the overlay keep the clock running.
    clock_.setRunning(projectVM_.currentWorkCGImage() ? (spraying || state_.simStart().has_value() || fading || computing_)
                                                    : (fading || computing_));
}

// Eases from fadeFrom_ to 1 or 0 with a curve that is flat at both ends. A quarter of the way
// through the time, eased is 0.0625 * 2.5 = 0.156; at half time it is 0.5. After 0.2 s the result
// stays at the target.
double PreviewCanvas::computingOpacity() const
{
    const double t = std::clamp(fadeClock_.elapsed() / 1000.0 / fadeSeconds, 0.0, 1.0);
    const double eased = t * t * (3 - 2 * t);
    const double target = computing_ ? 1.0 : 0.0;
    return fadeFrom_ + (target - fadeFrom_) * eased;
}

// Used when backdropTexture has no texture for the substrate. A custom substrate, like any value
// without a case of its own, gets the light grey at the end.
QColor PreviewCanvas::backdropFlatColor(SubstrateBackground substrate)
{
    switch (substrate) {
    case SubstrateBackground::white: return QColor(237, 230, 216);
    case SubstrateBackground::black: return QColor::fromRgbF(0.10f, 0.10f, 0.10f);
    case SubstrateBackground::wood: return QColor::fromRgbF(0.82f, 0.71f, 0.55f);
    case SubstrateBackground::walnut: return QColor::fromRgbF(0.43f, 0.30f, 0.20f);
    case SubstrateBackground::metal: return QColor::fromRgbF(0.65f, 0.65f, 0.65f);
    case SubstrateBackground::canvas: return QColor::fromRgbF(0.93f, 0.91f, 0.86f);
    case SubstrateBackground::custom: break;
    }
    return QColor::fromRgbF(0.90f, 0.90f, 0.90f);
}

// Maps work pixels to widget coordinates with the same formula as paintStack, so the tools hit
// what is seen under the pointer.
QTransform PreviewCanvas::workToCanvas() const
{
    return ZoomPan::previewTransform(size(), QSizeF(projectVM_.workWidth(), projectVM_.workHeight()), state_.zoomScale(),
                                     ZoomPan::toPoint(state_.panOffset()));
}

// The caller passes a cache and its key as a pair that belongs together. The key is the address of
// the source image, so a repaint with the same image object costs one comparison. The returned
// reference shows other content once the pair is used for another image.
const QImage& PreviewCanvas::cachedImage(const ImageRef& image, QImage& cache, const Image*& key)
{
    if (image.get() != key) {
        key = image.get();
        // Converted once to Qt's premultiplied format, so painting never converts it.
        cache = toQImage(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return cache;
}

// ---- Painting ------------------------------------------------------------------------------------------

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPreview(painter, size(), QDateTime::currentDateTime());
}

// Paints for a given size and time rather than reading them from the widget, so the result depends
// on the arguments and the state. Rulers and banner come after the dimming and therefore stay
// readable during a computation.
void PreviewCanvas::paintPreview(QPainter& painter, QSizeF size, const QDateTime& now)
{
    painter.save();
    painter.setClipRect(QRectF(QPointF(), size));
    paintBackdrop(painter, size);
    if (projectVM_.currentWorkCGImage() && projectVM_.workWidth() > 0 && projectVM_.workHeight() > 0)
        paintStack(painter, size, now);
    else
        paintEmptyCard(painter, size);
    const double computing = computingOpacity();
    // Below this opacity the overlay could not be seen, so its layout and text are skipped.
    if (computing > 0.001) paintComputing(painter, size, computing);
    if (state_.showRulers() && projectVM_.workWidth() > 0) {
        RulerRenderer::Inputs in;
        in.workWidth = projectVM_.workWidth();
        in.workHeight = projectVM_.workHeight();
        in.motifWidthMM = state_.bound.motifWidthMM();
        in.frameMarginMM = state_.bound.frameMarginMM();
        in.withFrame = state_.rulersWithFrame();
        in.zoomScale = state_.zoomScale();
        in.panOffset = ZoomPan::toPoint(state_.panOffset());
        in.inch = unitInchEnabled();
        in.canvas = size;
        RulerRenderer::draw(painter, in);
    }
    paintBanner(painter, size);
    painter.restore();
}

void PreviewCanvas::paintBackdrop(QPainter& painter, QSizeF size)
{
    const int weave = int(Preferences::shared().integerValue(QString::fromLatin1(canvasWeaveKey), 1));
    const QRectF area(QPointF(), size);
    if (const QImage* texture = backdropTexture(state_.bound.selectedSubstrate(), weave)) {
        // Kept past the application's end on purpose: a pixmap must not outlive the GUI it was made for.
        static auto* pixmaps = new QHash<const QImage*, QPixmap>;
        // Looking up a new texture inserts a null pixmap, which marks it as not yet converted. The
        // conversion thus happens once per texture, not in each paint.
        QPixmap& tile = (*pixmaps)[texture];
        if (tile.isNull()) tile = QPixmap::fromImage(*texture);
        painter.drawTiledPixmap(area, tile);
    } else {
        painter.fillRect(area, backdropFlatColor(state_.bound.selectedSubstrate()));
    }
}

void PreviewCanvas::paintStack(QPainter& painter, QSizeF size, const QDateTime& now)
{
    const double W = projectVM_.workWidth();
    const double H = projectVM_.workHeight();
    const QRectF frame(0, 0, W, H);
    const QImage& work = cachedImage(projectVM_.currentWorkCGImage(), workImage_, workImageKey_);

    painter.save();
    // Combined with the painter's own transform instead of replacing it. From here to the last
    // restore all coordinates are work pixels, with the picture at 0, 0, W, H.
    painter.setTransform(ZoomPan::previewTransform(size, QSizeF(W, H), state_.zoomScale(), ZoomPan::toPoint(state_.panOffset())), true);

    // 1 The picture, smoothed, or its cut-out with the background removed.
    if (state_.bound.showColorOverlay()) {
        // The cut-out replaces the picture when background removal is on, the project is not in
        // bleach mode and the cut-out is ready. Until it is, the full picture is shown.
        const bool cut = projectVM_.removeBackground() && !projectVM_.isBleachMode() && !overlays_.previewCutout().isNull();
        painter.save();
        painter.setOpacity(state_.opacityVal());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(frame, cut ? overlays_.previewCutout() : work);
        painter.restore();
    }

    // 2 The spray result, or its playback.
    const auto& stages = projectVM_.spraySimStages();
    if (projectVM_.spraySimEnabled() && !stages.empty()) {
        // Keys and images are parallel to the stages. Another number of stages drops both; with an
        // equal number, cachedImage below converts just the stages that have changed.
        if (stageKeys_.size() != stages.size()) {
            stageKeys_.assign(stages.size(), nullptr);
            stageImages_.assign(stages.size(), QImage());
        }
        for (size_t i = 0; i < stages.size(); ++i) cachedImage(stages[i], stageImages_[i], stageKeys_[i]);
        if (projectVM_.sprayPlayStart() && stages.size() >= 2) {
            PreviewAnimation::drawSprayPlayback(painter, frame, stageImages_,
                                                std::max(0.0, secondsBetween(*projectVM_.sprayPlayStart(), now)));
        } else {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(frame, stageImages_.back());
            painter.restore();
        }
    }

    // 3 Layers, contours and line aids.
    if (state_.bound.showContourPreview() && !projectVM_.spraySimEnabled()) paintContours(painter);

    // 4, 5 Raster overlays, pixel-exact.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (state_.maskBrushMode() != 0 && !overlays_.maskOverlay().isNull()) painter.drawImage(frame, overlays_.maskOverlay());
    if (state_.thinWarning() && !overlays_.thinImage().isNull()) painter.drawImage(frame, overlays_.thinImage());

    // 6 The cut simulation of the active film.
    if (state_.simStart()) {
        // Without a valid active layer the list stays empty, and drawCutSimulation then merely
        // darkens the picture.
        std::vector<QPainterPath> paths;
        const auto& layers = projectVM_.layers();
        const int index = projectVM_.activeLayerIndex();
        if (index >= 0 && index < static_cast<int>(layers.size())) {
            const StencilLayer& layer = layers[index];
            const PathList& list = PreviewOverlayMath::showsPartB(state_.isPartBSelected(), projectVM_.splitMode(), layer)
                                       ? layer.pathsB
                                       : layer.pathsA;
            for (const Path& p : list) paths.push_back(toQPainterPath(p));
        }
        PreviewAnimation::drawCutSimulation(painter, frame, paths, std::max(0.0, secondsBetween(*state_.simStart(), now)),
                                            ContentViewState::simDuration);
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    // 7 Format frame and registration marks.
    if (state_.showFormatFrame() && state_.bound.motifWidthMM() > 0) {
        const overlay::FormatInputs in = formatInputsOf(projectVM_, state_);
        // The third argument is work pixels per millimetre: 2000 pixels over 400 mm give 5. The
        // check for a positive width above keeps this division valid.
        overlay::drawFormatFrame(painter, overlay::formatPreview(in), in, W / state_.bound.motifWidthMM(), state_.zoomScale());
    }

    // 8 Points of the bridge tool.
    if (state_.bound.isBridgeToolActive())
        overlay::drawBridgeToolPoints(painter, projectVM_.bridgeStartPoint(), projectVM_.currentHoverPoint());

    // 9 Before/after comparison.
    if (state_.compareMode()) paintCompare(painter, work);

    // The colour family being chosen and the picture brush's stroke.
    if (state_.isAreaToolActive() && state_.areaMode() == 3 && !state_.familyOverlay().isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(frame, state_.familyOverlay());
    }
    if (state_.isAreaToolActive() && state_.areaMode() == 1 && !state_.brushPoints().empty()) {
        QPainterPath stroke(state_.brushPoints().front());
        for (size_t i = 1; i < state_.brushPoints().size(); ++i) stroke.lineTo(state_.brushPoints()[i]);
        if (state_.brushPoints().size() == 1) stroke.lineTo(state_.brushPoints().front());
        // The pen width is in work pixels because the painter is already scaled, so the stroke
        // covers the same part of the picture at every zoom.
        QPen pen(alpha(state_.areaColor(), 0.75), state_.brushSize(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(stroke);
    }
    painter.restore();
}

void PreviewCanvas::paintContours(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The layers go first, so that the line aids, weak spots, tiles and the bridge ribbon lie on
    // top of them.
    paintLayers(painter, drawnLayers());

    // Work pixels per millimetre, or 0 without a motif width. The users of this factor below check
    // the width again before they draw with it.
    const double s = state_.bound.motifWidthMM() > 0 ? projectVM_.workWidth() / state_.bound.motifWidthMM() : 0;
    const auto& weeds = overlays_.weedSegments();
    if (projectVM_.isAdhesive() && projectVM_.enableWeedingLines() && !weeds.empty() && state_.bound.motifWidthMM() > 0) {
        QPainterPath lines;
        const double m = state_.bound.frameMarginMM();
        for (const WeedingSegment& w : weeds) {
            // The segments are measured from the outer edge of the frame margin, the picture from
            // the motif's corner, so the margin is taken off first. With a margin of 10 mm and 5
            // pixels per mm, x1 = 30 lands at pixel 100.
            lines.moveTo((w.x1 - m) * s, (w.y1 - m) * s);
            lines.lineTo((w.x2 - m) * s, (w.y2 - m) * s);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(overlay::dashedPen(overlay::orange, 1.4, 6, 4));
        painter.drawPath(lines);
    }
    // A red circle says "weak here now": the spots of an out-of-date analysis may sit where nothing is weak.
    if (projectVM_.showThinOverlay() && projectVM_.workshop() && !projectVM_.workshopStale())
        overlay::drawWeakSpots(painter, projectVM_.workshop()->hotspots);
    if (projectVM_.showTilesOverlay() && state_.bound.motifWidthMM() > 0) {
        const TilePlan plan = projectVM_.tilePlan(state_.bound.motifWidthMM(), state_.bound.frameMarginMM());
        // A plan of one tile has no seams to show, so the grid starts at two tiles.
        if (plan.nx * plan.ny >= 2) {
            QPainterPath grid;
            for (int row = 0; row < plan.ny; ++row)
                for (int col = 0; col < plan.nx; ++col)
                    grid.addRect(col * plan.stepX * s, row * plan.stepY * s, plan.tileW * s, plan.tileH * s);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(overlay::dashedPen(overlay::cyan, 1.6, 10, 6));
            painter.drawPath(grid);
        }
    }
    if (state_.bound.isBridgeToolActive() && projectVM_.bridgeStartPoint() && projectVM_.currentHoverPoint()) {
        const Point a = *projectVM_.bridgeStartPoint();
        const Point b = *projectVM_.currentHoverPoint();
        QPainterPath ribbon = overlay::bridgePreviewPath(projectVM_.bridgeStyle(), QPointF(a.x, a.y), QPointF(b.x, b.y),
                                                         projectVM_.bridgeWidth());
        // With winding fill, places where parts of the ribbon overlap in the same direction stay
        // filled; even-odd filling would leave holes there.
        ribbon.setFillRule(Qt::WindingFill);
        painter.setBrush(alpha(overlay::yellow, 0.55));
        painter.setPen(overlay::dashedPen(overlay::yellow, 0.8, 3, 3));
        painter.drawPath(ribbon);
    }
    painter.restore();
}

// Pairs the index of each layer to be drawn with the part, A or B, to take from it. The list is
// also part of the cache key, so another selection, order or part leads to a new render.
std::vector<PreviewCanvas::DrawnLayer> PreviewCanvas::drawnLayers() const
{
    const auto& layers = projectVM_.layers();
    std::vector<Uuid> ids;
    ids.reserve(layers.size());
    for (const StencilLayer& l : layers) ids.push_back(l.id());
    const bool split = projectVM_.splitMode();
    std::vector<DrawnLayer> drawn;
    for (int i : overlay::drawnLayers(ids, projectVM_.activeLayerIndex(), projectVM_.isAdhesive(),
                                      projectVM_.adhesiveSelection(), state_.isCumulativeMode()))
        drawn.emplace_back(i, PreviewOverlayMath::showsPartB(state_.isPartBSelected(), split, layers[i]));
    return drawn;
}

// Describes which image a paint needs: the key says what it must show, and `need` which pixels of
// it are visible. `need` and the rendered regions count device pixels from `whole`, not from the
// widget's corner.
PreviewCanvas::LayerView PreviewCanvas::layerView(const QTransform& device, QRect visible,
                                                  const std::vector<DrawnLayer>& drawn) const
{
    LayerView v;
    const double scale = device.m11();
    // Where the picture's top-left corner lands in device pixels: a whole part and a sub-pixel phase.
    const QPointF origin(device.dx(), device.dy());
    // The split lets a pan by whole pixels keep its key and reuse the image. An origin of 12.75
    // gives 12 and a phase of 0.75; -3.25 gives -4 and also 0.75, because floor rounds downwards
    // on both sides of zero.
    v.whole = QPointF(std::floor(origin.x()), std::floor(origin.y()));
    // The zoomed picture with room for contour strokes and bridge markers, and the part of it on screen.
    const int margin = int(std::ceil(5 * scale)) + 2;
    v.picture = QRect(0, 0, int(std::ceil(projectVM_.workWidth() * scale)), int(std::ceil(projectVM_.workHeight() * scale)))
                    .adjusted(-margin, -margin, margin, margin);
    v.need = visible.translated(-v.whole.toPoint()) & v.picture;
    v.key.revision = projectVM_.layersRevision();
    v.key.count = projectVM_.layers().size();
    v.key.drawn = drawn;
    v.key.subFoil = subFoilChoice();
    v.key.scale = scale;
    v.key.phase = origin - v.whole;
    v.key.workSize = QSize(projectVM_.workWidth(), projectVM_.workHeight());
    return v;
}

// A usable image has the same key and contains every visible pixel. The region may be larger,
// which is how a pan gets by without a new render.
bool PreviewCanvas::layerImageCovers(const LayerView& v) const
{
    return layerCache_.key == v.key && layerCache_.region.contains(v.need) && !layerCache_.image.isNull();
}

// Keeps repeated paints from asking again for what is already on its way. Like the cache, a
// pending render counts when its region contains the visible part.
bool PreviewCanvas::layerImageAskedFor(const LayerView& v) const
{
    return layerTask_.holdsTicket() && pendingKey_ == v.key && pendingRegion_.contains(v.need);
}

QRect PreviewCanvas::renderRegion(const LayerView& v)
{
    // Half a screen of room on every side, so panning re-renders rarely.
    return v.need.adjusted(-v.need.width() / 2, -v.need.height() / 2, v.need.width() / 2, v.need.height() / 2) &
           v.picture;
}

bool PreviewCanvas::zoomGestureRuns() const
{
    // The clock is invalid until the first wheel or gesture event, and an invalid clock has no
    // meaningful elapsed time.
    return zoomGestureClock_.isValid() && zoomGestureClock_.elapsed() < zoomSettleMs;
}

void PreviewCanvas::prepareLayerImage()
{
    // New layers are asked for as soon as they are published, so their render runs while the window
    // still paints the previous ones, not only after the next paint.
    if (!isVisible() || !projectVM_.currentWorkCGImage() || projectVM_.workWidth() <= 0 || projectVM_.workHeight() <= 0 ||
        !state_.bound.showContourPreview() || projectVM_.spraySimEnabled() || zoomGestureRuns())
        return;
    const std::vector<DrawnLayer> drawn = drawnLayers();
    if (drawn.empty()) return;
    const double dpr = devicePixelRatioF();
    // Qt applies the left factor first: work pixels to widget coordinates, then to device pixels.
    const QTransform device = workToCanvas() * QTransform::fromScale(dpr, dpr);
    // The cache needs one positive scale for both axes and no rotation. Other views are left to
    // paintLayers, which draws them directly.
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() != device.m11()) return;
    const LayerView v = layerView(device, QRect(0, 0, int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))), drawn);
    if (v.need.isEmpty() || layerImageCovers(v) || layerImageAskedFor(v)) return;
    // No paint is under way here, so the render can start at once.
    requestLayerImage(v, false);
}

// Shows the cached layer image when it fits the view, otherwise asks for a new one and paints the
// previous image meanwhile. shownLayersRevision_ records which revision has reached the screen.
// With no layers to draw or none in sight, the current revision counts as shown; the fallback at
// the end leaves the value alone, since older layers may still be on view.
void PreviewCanvas::paintLayers(QPainter& painter, const std::vector<DrawnLayer>& drawn)
{
    if (drawn.empty()) {
        shownLayersRevision_ = projectVM_.layersRevision();
        return;
    }
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QTransform device = painter.combinedTransform();
    device *= QTransform::fromScale(dpr, dpr);
    const double scale = device.m11();
    // Only an upright, evenly scaled view is cached; anything else (never used by the window) is drawn.
    if (device.type() > QTransform::TxScale || scale <= 0 || device.m22() != scale || !painter.device()) {
        for (const LayerRenderInput& layer : renderInputs(drawn, subFoilChoice())) {
            QPainterPath path = toQPainterPath(layer.paths);
            path.setFillRule(Qt::OddEvenFill);
            overlay::drawLayer(painter, path, layer.color, layer.bridges);
        }
        shownLayersRevision_ = projectVM_.layersRevision();
        return;
    }
    const QRect deviceRect(0, 0, int(std::ceil(painter.device()->width() * dpr)),
                           int(std::ceil(painter.device()->height() * dpr)));
    // A clip narrows what has to be rendered, so the clip is mapped to device pixels and
    // intersected with the device area.
    QRect visible = deviceRect;
    if (painter.hasClipping() && !painter.clipBoundingRect().isEmpty())
        visible &= device.mapRect(painter.clipBoundingRect()).toAlignedRect();
    const LayerView v = layerView(device, visible, drawn);
    if (v.need.isEmpty()) {
        shownLayersRevision_ = projectVM_.layersRevision();
        return;
    }
    if (layerImageCovers(v)) {
        shownLayersRevision_ = v.key.revision;
        painter.save();
        // One image pixel on one device pixel.
        painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The region is counted from `whole`, so their sum is the image's place on the device; the
        // sub-pixel phase is already drawn into it.
        painter.drawImage(QPointF(v.whole + QPointF(layerCache_.region.topLeft())), layerCache_.image);
        painter.restore();
        return;
    }
    // While the wheel or a pinch zooms, nothing new is asked for until the gesture rests.
    const bool midGesture = zoomGestureRuns() && layerCache_.key.sameLayers(v.key) && !layerCache_.image.isNull();
    if (!midGesture && !layerImageAskedFor(v)) requestLayerImage(v, true);
    drawLayerFallback(painter, v.key, v.whole, dpr);
}

bool PreviewCanvas::LayerImageKey::operator==(const LayerImageKey& o) const
{
    // The phase is what remains after subtracting the whole part, so it carries rounding noise and
    // is compared with a tolerance. The scale has to match exactly.
    return sameLayers(o) && scale == o.scale && std::abs(phase.x() - o.phase.x()) < 1e-6 &&
           std::abs(phase.y() - o.phase.y()) < 1e-6;
}

void PreviewCanvas::drawLayerFallback(QPainter& painter, const LayerImageKey& key, QPointF whole, double dpr)
{
    // The last rendered image in the current view: the previous layers stay on screen until the new ones
    // arrive, instead of a blank picture. A picture of another size shows none.
    const LayerImageCache& c = layerCache_;
    // Drawing into a picture of another size would put the old outlines in the wrong places. The
    // scale is checked because it is a divisor below.
    if (c.image.isNull() || c.key.workSize != key.workSize || c.key.scale <= 0) return;
    painter.save();
    if (c.key.scale == key.scale) {
        // Same zoom (new layers, or a pan out of the rendered room): a blit, off by a sub-pixel at most.
        painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QPointF(whole + QPointF(c.region.topLeft())), c.image);
    } else {
        // Another zoom: scaled and smoothed.
        const QRectF source(QPointF(c.region.left() - c.key.phase.x(), c.region.top() - c.key.phase.y()) / c.key.scale,
                            QSizeF(c.region.size()) / c.key.scale);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(source, c.image);
    }
    painter.restore();
}

void PreviewCanvas::requestLayerImage(const LayerView& view, bool afterFrame)
{
    // New layers or a new zoom: first the visible part alone, the quickest to show, then the room around
    // it. A pan of the layers on show renders the roomy region at once.
    const bool panned = layerCache_.key.sameLayers(view.key) && layerCache_.key.scale == view.key.scale;
    const QRect roomy = renderRegion(view);
    // An empty second region means that no further render follows the first.
    requestLayerImage(view.key, panned ? roomy : view.need, panned ? QRect() : roomy, afterFrame);
}

// Names the part-film to emphasise as layer, count and part, with the part counted from 1. An
// empty choice means the whole film. The result is stored in the cache key, so picking another
// part-film makes the cached image unusable.
PreviewCanvas::SubFoilChoice PreviewCanvas::subFoilChoice() const
{
    const int part = state_.subFoilSelection();
    const int count = projectVM_.effectiveSubFoilCount();
    if (part < 1 || count < 2) return {};
    // A number the options bar no longer offers (the film has fewer part-films now) shows the whole film.
    const size_t parts = PreviewOptionsBar::visibleSubFoilParts(projectVM_, state_).size();
    // With two part-films on offer, a stored selection of 3 falls back to the whole film here.
    if (parts < 2 || size_t(part) > parts) return {};
    return {projectVM_.activeLayerIndex(), count, part};
}

// Copies paths, colours and bridge points out of the project. The render works on these copies, so
// the project can change in the meantime without affecting it.
std::vector<PreviewCanvas::LayerRenderInput> PreviewCanvas::renderInputs(const std::vector<DrawnLayer>& drawn,
                                                                         const SubFoilChoice& subFoil) const
{
    std::vector<LayerRenderInput> inputs;
    const auto& layers = projectVM_.layers();
    for (const auto& [i, partB] : drawn) {
        const StencilLayer& layer = layers[i];
        LayerRenderInput in;
        in.paths = partB ? layer.pathsB : layer.pathsA;
        in.color = QColor(layer.color.r, layer.color.g, layer.color.b);
        for (const Point& b : layer.computedBridges) in.bridges.emplace_back(b.x, b.y);
        if (subFoil.part > 0 && i == subFoil.layer) {
            const auto parts = PreviewOptionsBar::visibleSubFoilParts(projectVM_, state_);
            // Without the chosen part, the whole film's paths taken above stay in place.
            if (size_t(subFoil.part) <= parts.size()) {
                // The film's other part-films stay faintly in place, so the chosen one is seen where it sits.
                LayerRenderInput rest;
                rest.color = in.color;
                rest.color.setAlphaF(dimmedSubFoilAlpha);
                for (size_t p = 0; p < parts.size(); ++p)
                    if (int(p) + 1 != subFoil.part)
                        rest.paths.insert(rest.paths.end(), parts[p].paths.begin(), parts[p].paths.end());
                // Added before the chosen part, so that the faint part-films lie underneath it.
                inputs.push_back(std::move(rest));
                in.paths = parts[size_t(subFoil.part) - 1].paths;
            }
        }
        inputs.push_back(std::move(in));
    }
    return inputs;
}

void PreviewCanvas::requestLayerImage(const LayerImageKey& key, QRect region, QRect thenRegion, bool afterFrame)
{
    // The inputs are collected now, while the layer indices in the key still belong to the current
    // layers, even if the start itself is deferred.
    std::vector<LayerRenderInput> inputs = renderInputs(key.drawn, key.subFoil);
    // Set before the start, because layerImageAskedFor compares the next paints with these two
    // values.
    pendingKey_ = key;
    pendingRegion_ = region;
    const QPointF phase = key.phase;
    const double scale = key.scale;
    const auto start = [this, inputs = std::move(inputs), key, region, thenRegion, phase, scale](TaskSlot::Ticket ticket) {
        layerTask_.startWithTicket<QImage>(
            ticket, this,
            [inputs, region, phase, scale](const CancellationToken& cancel) {
                return renderLayerImage(inputs, region, phase, scale, cancel);
            },
            [this, key, region, thenRegion](QImage image) {
                layerCache_.image = std::move(image);
                layerCache_.region = region;
                // Image, region and key are replaced together. layerImageCovers and the fallback
                // read them as one unit, and a key without its image would place old pixels
                // wrongly.
                layerCache_.key = key;
                // The slot's ticket is spent: nothing is pending any more, unless the room follows.
                layerTask_.cancel();
                // The room around is rendered just when the first region does not already contain
                // it. The revision has to be unchanged too, because the follow-up collects its
                // inputs again and the key's indices might mean other layers by now.
                if (!thenRegion.isEmpty() && !region.contains(thenRegion) && key.revision == projectVM_.layersRevision())
                    requestLayerImage(key, thenRegion, QRect(), false);
                // Comes after the follow-up request, which needs no waiting: the part already
                // finished is painted while the rest is rendered.
                update();
            });
    };
    // Asked for by a paint: started once that paint is over, so the render's threads do not compete
    // with the frame.
    if (afterFrame)
        layerTask_.defer(this, start);
    else
        start(layerTask_.renew());
}

// Renders the outlines of one region into a transparent image of exactly that size. The region is
// in device pixels counted from the whole origin; phase and scale place the work pixels inside it.
// It uses nothing but its arguments, so it can run beside the GUI thread.
QImage PreviewCanvas::renderLayerImage(const std::vector<LayerRenderInput>& layers, QRect region, QPointF phase,
                                       double scale, const CancellationToken& cancel)
{
    QImage image(region.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content, and the parts without a layer have to let the picture
    // below show through.
    image.fill(Qt::transparent);

    // The box of every outline, once: a band draws only the outlines and markers that reach into it, so
    // the bands (and a region smaller than the picture) share the work instead of each doing all of it.
    // Leaving out an outline that misses a band changes nothing there, even-odd filling included.
    std::vector<std::vector<QRectF>> boxes(layers.size());
    for (size_t k = 0; k < layers.size(); ++k)
        for (const Path& path : layers[k].paths) {
            const Rect r = path.controlPointBounds();
            // Grown a little, so that a straight line (a box without height) still meets its bands.
            boxes[k].push_back(r.isNull() ? QRectF() : QRectF(r.x, r.y, r.width, r.height).adjusted(-1, -1, 1, 1));
        }

    // Horizontal bands painted side by side, each over its own rows of the one image and with its own
    // paths (a path caches data lazily, so threads never share one).
    const int rows = region.height();
    // One core is left to the GUI thread, which goes on painting (the previous image) meanwhile.
    const int threads = std::clamp(ParallelWork::usableCpuCount() - 1, 1, 8);
    // A band has at least 128 rows, unless the image itself is lower: 1000 rows allow 7 bands, 100
    // rows give 1. The number of threads is the upper limit.
    const int bands = std::clamp(rows / 128, 1, threads);
    const auto paintBand = [&](int band) {
        // Each band ends where the next begins, since both use the same division. 1000 rows in 3
        // bands start at 0, 333 and 666, so no row is missed or painted twice.
        const int top = rows * band / bands;
        const int bottom = rows * (band + 1) / bands;
        // Wraps the rows of the shared image without copying them, so the painter writes straight
        // into the result. The bands have no row in common and need no lock.
        QImage rowsImage(image.scanLine(top), image.width(), bottom - top, image.bytesPerLine(), image.format());
        QPainter p(&rowsImage);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Moves the picture's origin to its place in this band: the phase, less the region's
        // corner, less the rows above the band. The scaling comes afterwards, so these distances
        // stay device pixels.
        p.translate(phase.x() - region.left(), phase.y() - region.top() - top);
        p.scale(scale, scale);
        // The band in work pixels, with room for contour strokes and bridge markers.
        const double room = 5 + 2 / scale;
        const QRectF reach = QRectF((region.left() - phase.x()) / scale, (region.top() + top - phase.y()) / scale,
                                    region.width() / scale, (bottom - top) / scale)
                                 .adjusted(-room, -room, room, room);
        for (size_t k = 0; k < layers.size(); ++k) {
            // Checked before every layer, so an outdated render ends after the layer it is
            // drawing, not after the whole picture.
            if (cancel.isCancelled()) return;
            const LayerRenderInput& layer = layers[k];
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (size_t i = 0; i < layer.paths.size(); ++i)
                if (boxes[k][i].intersects(reach)) path.addPath(toQPainterPath(layer.paths[i]));
            std::vector<QPointF> bridges;
            for (const QPointF& b : layer.bridges)
                if (reach.contains(b)) bridges.push_back(b);
            overlay::drawLayer(p, path, layer.color, bridges);
        }
    };
    std::vector<std::thread> workers;
    for (int b = 1; b < bands; ++b) workers.emplace_back(paintBand, b);
    // The calling thread paints the first band itself, so one thread fewer has to be started; with
    // one band there is no worker at all.
    paintBand(0);
    // The workers refer to local variables and write into the local image, so all of them must
    // have ended before the function returns.
    for (std::thread& t : workers) t.join();
    return image;
}

// Lays the untouched picture over the left part, up to the compare fraction, and leaves the
// finished stack visible to the right. With a width of 800 and a fraction of 0.25 the border
// stands at x = 200.
void PreviewCanvas::paintCompare(QPainter& painter, const QImage& work)
{
    const double W = projectVM_.workWidth();
    const double H = projectVM_.workHeight();
    const double fraction = std::clamp(state_.compareFraction(), 0.0, 1.0);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Intersected with the existing clip; replacing it would let the picture paint beyond the area
    // the caller allowed.
    painter.setClipRect(QRectF(0, 0, fraction * W, H), Qt::IntersectClip);
    painter.drawImage(QRectF(0, 0, W, H), work);
    painter.restore();

    // The handle keeps its size on screen: bar 2 points, knob 30 points.
    const double z = std::max(0.01, state_.zoomScale());
    const double x = fraction * W;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The shadow is 3 wide against the bar's 2 and starts 1.5 left of the centre, so it shows by
    // 0.5 on both sides.
    painter.fillRect(QRectF(x - 1 / z - 0.5 / z, 0, 3 / z, H), QColor(0, 0, 0, 90));
    painter.fillRect(QRectF(x - 1 / z, 0, 2 / z, H), Qt::white);
    const QPointF knob(x, H / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawEllipse(knob, 16 / z, 16 / z);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob, 15 / z, 15 / z);
    QPen arrow(Qt::black, 2 / z, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(arrow);
    const double a = 7 / z, h = 3.5 / z;
    painter.drawLine(knob - QPointF(a, 0), knob + QPointF(a, 0));
    painter.drawPolyline(QPolygonF{knob + QPointF(-a + h, -h), knob - QPointF(a, 0), knob + QPointF(-a + h, h)});
    painter.drawPolyline(QPolygonF{knob + QPointF(a - h, -h), knob + QPointF(a, 0), knob + QPointF(a - h, h)});
    painter.restore();
}

// Computes the card around the icon, the headline and the button, one below the other with gaps of
// 12. The 72 and 52 are padding: 36 on the left and right, 26 at the top and bottom. layoutCard
// and paintEmptyCard both use it, so the real button sits inside the painted card.
QRectF PreviewCanvas::cardRect(QSizeF size) const
{
    const QFontMetrics fm(font());
    const double contentW = std::max<double>({fm.horizontalAdvance(loc("Kein Bild geladen")) * 1.3,
                                              double(loadButton_->sizeHint().width()), 48.0});
    const double contentH = 48 + 12 + fm.height() * 1.3 + 12 + loadButton_->sizeHint().height();
    const double w = contentW + 72;
    const double h = contentH + 52;
    return QRectF((size.width() - w) / 2, (size.height() - h) / 2, w, h);
}

void PreviewCanvas::layoutCard()
{
    cancelOpening_->setVisible(offersCancel());
    cancelOpening_->adjustSize();
    const QSize c = cancelOpening_->sizeHint();
    // At the foot of the overlay's box, which stands in the middle.
    const QRectF box = computingBox(QSizeF(size()), computingText());
    cancelOpening_->move(qRound(box.center().x() - c.width() / 2.0), qRound(box.bottom() - 20 - c.height()));
    // The button's place joins the overlay's spot, so a click meant for it that comes just after
    // it has vanished is not taken as an edit.
    if (cancelOpening_->isVisible()) overlaySpot_ |= QRectF(cancelOpening_->geometry());
    const bool empty = !projectVM_.currentWorkCGImage() || projectVM_.workWidth() <= 0;
    // While a project opens, the overlay with its cancel button stands in the middle, so the load
    // button makes way for it.
    loadButton_->setVisible(empty && !projectVM_.isOpeningProject());
    if (!empty) return;
    loadButton_->adjustSize();
    const QRectF card = cardRect(size());
    const QSize b = loadButton_->sizeHint();
    loadButton_->setGeometry(QRect(QPoint(int(card.center().x() - b.width() / 2.0), int(card.bottom() - 26 - b.height())), b));
}

void PreviewCanvas::paintEmptyCard(QPainter& painter, QSizeF size)
{
    // The two dark substrates get light lines on a dark card, the others dark lines on a light
    // one, so the text keeps its contrast.
    const bool dark = state_.bound.selectedSubstrate() == SubstrateBackground::black ||
                      state_.bound.selectedSubstrate() == SubstrateBackground::walnut;
    const QColor base = dark ? QColor::fromRgbF(0.92f, 0.92f, 0.92f) : QColor::fromRgbF(0.16f, 0.16f, 0.16f);
    const QColor fill = dark ? QColor(0, 0, 0, qRound(0.45 * 255)) : QColor(255, 255, 255, qRound(0.6 * 255));
    const QRectF card = cardRect(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(alpha(base, 0.18), 1));
    painter.setBrush(fill);
    // The inset of half a unit keeps the one-unit outline inside the card's rectangle.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

    // A picture with a plus: the invitation to load one.
    const QRectF icon(card.center().x() - 24, card.top() + 26 + 4, 44, 36);
    painter.setPen(QPen(alpha(base, 0.75), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(icon, 5, 5);
    painter.drawPolyline(QPolygonF{icon.bottomLeft() + QPointF(4, -5), icon.center() + QPointF(-6, 0),
                                   icon.center() + QPointF(4, 8), icon.center() + QPointF(10, 3),
                                   icon.bottomRight() + QPointF(-4, -5)});
    const QPointF plus = icon.topRight() + QPointF(2, 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(alpha(base, 0.75));
    painter.drawEllipse(plus, 9, 9);
    painter.setPen(QPen(dark ? Qt::black : Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(plus - QPointF(4.5, 0), plus + QPointF(4.5, 0));
    painter.drawLine(plus - QPointF(0, 4.5), plus + QPointF(0, 4.5));

    QFont headline = painter.font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.15);
    painter.setFont(headline);
    painter.setPen(alpha(base, 0.85));
    const QFontMetricsF fm(headline);
    // 26 for the padding, 48 for the icon and 12 for the gap: the headline starts 86 below the
    // card's top, in line with the heights added up in cardRect.
    painter.drawText(QRectF(card.left(), card.top() + 26 + 48 + 12, card.width(), fm.height()), Qt::AlignCenter,
                     loc("Kein Bild geladen"));
    painter.restore();
}

QString PreviewCanvas::computingText() const
{
    using Stage = StencilComputation::SeparationStage;
    // Opening a project comes before the stages of a computation, since both can be reported at
    // once.
    if (projectVM_.isOpeningProject()) return loc("Projekt wird geöffnet...");
    const std::optional<Stage> stage = projectVM_.computingStage();
    if (!stage) return loc("Berechne Schichten...");
    switch (*stage) {
    case Stage::subjectMask: return loc("Motiv wird freigestellt...");
    case Stage::colours: return loc("Farben werden getrennt...");
    case Stage::layers: return loc("Schichten werden nachgezeichnet...");
    }
    return loc("Berechne Schichten...");
}

bool PreviewCanvas::offersCancel() const
{
    // These are the two kinds of work that the cancel button's handler can stop. computingBox asks
    // here as well, so the box has room for the button exactly when it is offered.
    return projectVM_.isOpeningProject() || projectVM_.isSeekingSubject();
}

// The box is measured and its text painted with this one font; with two different fonts the text
// could outgrow its box.
QFont PreviewCanvas::computingFont() const
{
    QFont headline = font();
    headline.setPointSizeF(13);
    headline.setWeight(QFont::DemiBold);
    return headline;
}

QRectF PreviewCanvas::computingBox(QSizeF size, const QString& text) const
{
    const QFontMetricsF fm(computingFont());
    // A default QSize has a width of -1 and counts as empty. Without a button it therefore loses
    // in the maximum below and adds no height.
    const QSize cancel = offersCancel() ? cancelOpening_->sizeHint() : QSize();
    // Wide enough for the widest of text, arc and button, plus 24 on each side. The height adds
    // the arc, a gap of 14, the text line and the padding, and for a button its height and 16
    // more.
    const double w = std::max({fm.horizontalAdvance(text), 32.0, double(cancel.width())}) + 48;
    const double h = 32 + 14 + fm.height() + 36 + (cancel.isEmpty() ? 0 : cancel.height() + 16);
    return QRectF((size.width() - w) / 2, (size.height() - h) / 2, w, h);
}

void PreviewCanvas::paintComputing(QPainter& painter, QSizeF size, double opacity)
{
    painter.save();
    // Applies to everything painted below, so background, box, arc and text fade together.
    painter.setOpacity(opacity);
    painter.fillRect(QRectF(QPointF(), size), QColor(0, 0, 0, qRound(0.3 * 255)));
    const QFont font = computingFont();
    painter.setFont(font);
    const QString text = computingText();
    shownComputingText_ = text;
    const QFontMetricsF fm(font);
    const QRectF box = computingBox(size, text);
    shownComputingBox_ = box;
    // United with the earlier boxes rather than replacing them: the text changes from stage to
    // stage and the width with it, and a late click may aim at any of them.
    overlaySpot_ |= box;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(0.2 * 255)));
    painter.drawRoundedRect(box.translated(0, 4).adjusted(-4, -4, 4, 4), 16, 16);
    painter.setBrush(QColor(40, 40, 44, 225));
    painter.drawRoundedRect(box, 14, 14);
    // A turning arc while the work runs.
    const QRectF spinner(box.center().x() - 14, box.top() + 18, 28, 28);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 3));
    painter.drawEllipse(spinner);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    // Taken from the system clock, one turn per second: 250 ms into a second give 90 degrees. No
    // counter is needed, and a late frame shows the right angle.
    const int turn = static_cast<int>((QDateTime::currentMSecsSinceEpoch() % 1000) * 360 / 1000);
    // drawArc counts in sixteenths of a degree and anticlockwise, so the minus sign makes the
    // quarter circle turn clockwise.
    painter.drawArc(spinner, -turn * 16, 90 * 16);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(box.left(), spinner.bottom() + 14, box.width(), fm.height()), Qt::AlignCenter, text);
    painter.restore();
}

// Collects up to two independent warnings, the format's first. An empty list means that
// paintBanner paints nothing.
QStringList PreviewCanvas::bannerLines() const
{
    QStringList lines;
    if (state_.showFormatFrame()) {
        const overlay::FormatInputs in = formatInputsOf(projectVM_, state_);
        // The warning belongs to the format frame and appears with it; an empty text means that
        // the format has nothing to warn about.
        const QString text = overlay::formatWarningText(overlay::formatPreview(in));
        if (!text.isEmpty()) lines << text;
    }
    // The separation kept the whole picture because it found no subject: the user takes over with the brush.
    if (projectVM_.removeBackground() && !projectVM_.isBleachMode() && projectVM_.subjectUnsure() &&
        projectVM_.currentWorkCGImage())
        lines << loc("Kein klares Motiv gefunden – Maske mit dem Pinsel anpassen");
    return lines;
}

void PreviewCanvas::paintBanner(QPainter& painter, QSizeF size)
{
    // Lines and boxes are recorded as shown. Both are renewed before the early return, so they are
    // empty when no banner is painted.
    shownBannerLines_ = bannerLines();
    shownBannerBoxes_.clear();
    if (shownBannerLines_.isEmpty()) return;
    painter.save();
    QFont font = painter.font();
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetricsF fm(font);
    // With rulers on, the first banner starts further down to stay clear of the one along the top
    // edge.
    double top = state_.showRulers() ? 26 : 10;
    for (const QString& text : shownBannerLines_) {
        const QString line = QStringLiteral("⚠ ") + text;
        // A line wider than the canvas wraps rather than being cut at its edges.
        const double widest = std::max(40.0, size.width() - 20);
        // On a canvas 300 wide, widest is 280 and the text wraps at 260, which leaves 10 of
        // padding on each side. The huge height lets the text take as many lines as it needs.
        const QRectF textBox = fm.boundingRect(QRectF(0, 0, widest - 20, 1e6), Qt::AlignCenter | Qt::TextWordWrap, line);
        const double w = textBox.width() + 20;
        const double h = textBox.height() + 10;
        const QRectF capsule((size.width() - w) / 2, top, w, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(alpha(overlay::orange, 0.9));
        // Half the height of a one-line capsule at most. A single line gets fully round ends,
        // while a wrapped text keeps the same corners instead of swelling into an ellipse.
        const double radius = std::min(h, fm.height() + 10) / 2;
        painter.drawRoundedRect(capsule, radius, radius);
        painter.setPen(Qt::black);
        painter.drawText(capsule, Qt::AlignCenter | Qt::TextWordWrap, line);
        shownBannerBoxes_.push_back(capsule);
        // The next banner goes below the real height of this one, which depends on how far its
        // text wrapped.
        top = capsule.bottom() + 6;
    }
    painter.restore();
}

// ---- Input ---------------------------------------------------------------------------------------------

void PreviewCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Just the buttons have to be moved by hand; everything painted takes its place from the size
    // at the next paint.
    layoutCard();
}

bool PreviewCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        // Clock and timer are started together: the clock tells paints that a gesture is running,
        // the timer brings the paint after its end. A gesture that zoomPan_ does not handle still
        // goes to the base class.
        zoomGestureClock_.start();
        zoomSettle_->start();
        if (zoomPan_.nativeGesture(static_cast<QNativeGestureEvent&>(*event), size())) return true;
    }
    return QWidget::event(event);
}

void PreviewCanvas::wheelEvent(QWheelEvent* event)
{
    zoomGestureClock_.start();
    zoomSettle_->start();
    zoomPan_.wheel(*event, size());
}

// Tells whether a press may change the picture. During work the answer is no everywhere. For a
// short time after the overlay begins to fade, it is still no where the overlay stood, since a
// click there was probably meant for the overlay.
bool PreviewCanvas::takesEditsAt(QPointF point) const
{
    // computing_ is updated by a refresh that may still be queued, so the project is asked
    // directly as well. Otherwise a press between the start of the work and that refresh would
    // count as an edit.
    if (computing_ || projectVM_.isComputing() || projectVM_.isOpeningProject()) return false;
    // refresh restarts the fade clock when the work ends, so the elapsed time is counted from that
    // moment.
    return fadeClock_.elapsed() >= lateClickWindowMs() || !overlaySpot_.contains(point);
}

// Returns a reference, so the window can be changed at run time. The value is static and applies
// to every canvas at once.
int& PreviewCanvas::lateClickWindowMs()
{
    static int ms = lateClickMs;
    return ms;
}

void PreviewCanvas::mousePressEvent(QMouseEvent* event)
{
    if (toolDispatcher_) {
        // The dispatcher receives every press together with the answer of takesEditsAt, rather
        // than being skipped when edits are refused. A press it does not use goes to the base
        // class.
        if (!toolDispatcher_->press(event->position(), event->button(), event->modifiers(), workToCanvas(),
                                    takesEditsAt(event->position())))
            QWidget::mousePressEvent(event);
        return;
    }
    if (!zoomPan_.press(*event)) QWidget::mousePressEvent(event);
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (toolDispatcher_) {
        // Moves and releases carry no edit check, unlike presses, so a drag that has begun can be
        // followed to its end even if a computation starts meanwhile.
        if (!toolDispatcher_->move(event->position(), event->buttons(), event->modifiers(), workToCanvas()))
            QWidget::mouseMoveEvent(event);
        return;
    }
    if (!zoomPan_.move(*event)) QWidget::mouseMoveEvent(event);
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (toolDispatcher_) {
        if (!toolDispatcher_->release(event->position(), event->button(), event->modifiers(), workToCanvas()))
            QWidget::mouseReleaseEvent(event);
        return;
    }
    if (!zoomPan_.release(*event)) QWidget::mouseReleaseEvent(event);
}

void PreviewCanvas::setToolDispatcher(PreviewToolDispatcher* dispatcher)
{
    // While set, the dispatcher takes all mouse presses, moves and releases, and it has to stay
    // alive as long, since the handlers call it directly. With null, these events go to zoom and
    // pan alone.
    toolDispatcher_ = dispatcher;
    if (dispatcher) dispatcher->setCursorTarget(this);
}
