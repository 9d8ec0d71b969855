#pragma once
// The preview: the painting ground as backdrop and, over it, the work image with the separation's layers,
// contours, markers and aids, zoomed and panned as a whole by one transform (work pixels to screen:
// canvas centre + pan + zoom × (p − work centre)). Without a picture it shows a card inviting to load one;
// while layers are computed a dimming overlay fades in, saying which stage the computation is in; rulers
// and the format warning lie on top.
//
// One widget paints everything. It reads the view model and the window state and changes nothing but
// zoom and pan (wheel, touchpad, pinch, drag). `paintPreview` draws into any painter, so tests and
// benchmarks render it into an image.

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "StencilCore/graphics/Image.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/model/StencilEnums.h"
#include "viewmodel/BackgroundTask.h"
#include "window/PreviewAnimations.h"
#include "window/PreviewOverlayRefresh.h"
#include "window/ZoomPanController.h"

class ContentViewState;
class PreviewToolDispatcher;
class QPushButton;
class StencilProjectViewModel;

class PreviewCanvas final : public QWidget {
    Q_OBJECT
public:
    PreviewCanvas(StencilProjectViewModel& projectVM, ContentViewState& state, QWidget* parent = nullptr);

    PreviewOverlayRefresh& overlays() { return overlays_; }
    ZoomPanController& zoomPan() { return zoomPan_; }
    bool isAnimating() const { return clock_.isRunning(); }
    // True while the layer image the last paint asked for is still being rendered in the background.
    bool layerRenderPending() const { return layerTask_.holdsTicket(); }
    // The layers revision the last paint showed in full (not from a previous image); −1 before any.
    int64_t shownLayersRevision() const { return shownLayersRevision_; }
    // What the computing overlay said when it was last painted; empty before it ever was.
    const QString& shownComputingText() const { return shownComputingText_; }
    // Where that overlay's box was painted, in canvas points.
    QRectF shownComputingBox() const { return shownComputingBox_; }
    // Whether a press at `point` (canvas points) may edit the picture now: see `lateClickMs`.
    bool takesEditsAt(QPointF point) const;
    // A press edits the picture only when the canvas is ready for it as the press begins: no computation
    // or project opening runs (the overlay stands over the picture, the layers are being replaced), and
    // the overlay has not just gone from that spot. A click aimed at the overlay's "Abbrechen" cannot be
    // held back once the hand has started it: the overlay's box (with its button) stays no place for edits
    // for this long after it began to go (its 0.2 s fade-out, then about the time it takes to see a target
    // gone and stop the hand). Elsewhere on the canvas the picture takes presses at once.
    static constexpr int lateClickMs = 500;
    // The time above, which tests widen so that a click "just after" does not depend on how fast a busy
    // machine runs them. Only the GUI thread reads or sets it.
    static int& lateClickWindowMs();
    // The notes the banner at the top showed when the canvas was last painted, top first, and where.
    const QStringList& shownBannerLines() const { return shownBannerLines_; }
    const std::vector<QRectF>& shownBannerBoxes() const { return shownBannerBoxes_; }

    // Everything at `now` into `painter`, over a canvas of `size` points.
    void paintPreview(QPainter& painter, QSizeF size, const QDateTime& now);
    // The flat colour of a painting ground (the backdrop of a custom ground).
    static QColor backdropFlatColor(stencil::SubstrateBackground substrate);
    // Work-image pixels to canvas points at the current zoom and pan.
    QTransform workToCanvas() const;
    // Re-reads the view model, the state and the texts and repaints.
    void refresh();
    // Mouse presses, drags and releases go to `dispatcher` (tools, divider, drag-pan) while one is set.
    void setToolDispatcher(PreviewToolDispatcher* dispatcher);

signals:
    // "Bild laden..." on the empty-state card.
    void pickImageRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // One drawn layer: its position and whether its film B is shown.
    using DrawnLayer = std::pair<int, bool>;
    // The part-film of the active layer picked in the options bar: `part` 0 shows the whole film, n the
    // n-th part-film of `layer` (of `count` per film) in full and the film's other part-films faintly.
    struct SubFoilChoice {
        int layer = -1;
        int count = 0;
        int part = 0;
        bool operator==(const SubFoilChoice&) const = default;
    };
    // What a rendered layer image shows: which layers, of which revision, at which device scale and
    // sub-pixel position of the picture, over a picture of which size.
    struct LayerImageKey {
        int64_t revision = -1;
        size_t count = 0;
        std::vector<DrawnLayer> drawn;
        SubFoilChoice subFoil;
        double scale = 0;  // device pixels per work pixel
        QPointF phase;     // sub-pixel part of the picture's device position
        QSize workSize;
        bool sameLayers(const LayerImageKey& o) const
        {
            return revision == o.revision && count == o.count && drawn == o.drawn && subFoil == o.subFoil &&
                   workSize == o.workSize;
        }
        bool operator==(const LayerImageKey& o) const;
    };
    // The drawn layers rendered into an image at the painter's device scale, over a part of the zoomed
    // picture a little larger than the visible one, so a repaint that only pans is one blit. It is rendered
    // in the background; until it arrives the previous image is shown, scaled to the current view.
    struct LayerImageCache {
        QImage image;
        QRect region;  // device pixels, relative to the picture's zoomed top-left corner
        LayerImageKey key;
    };
    // One drawn layer (or a part of one) as the render needs it: copies that share the engine's path
    // storage; a colour that is not opaque draws the paths faintly.
    struct LayerRenderInput {
        stencil::PathList paths;
        QColor color;
        std::vector<QPointF> bridges;
    };
    SubFoilChoice subFoilChoice() const;
    std::vector<LayerRenderInput> renderInputs(const std::vector<DrawnLayer>& drawn, const SubFoilChoice& subFoil) const;
    void syncClock();
    void layoutCard();
    QRectF cardRect(QSizeF size) const;
    double computingOpacity() const;
    // What the running computation is doing, in words: the stage the view model reports.
    QString computingText() const;
    // The computing overlay's box for `text` over a canvas of `size`; room for the cancel button while a
    // project opens or the subject is sought.
    QRectF computingBox(QSizeF size, const QString& text) const;
    QFont computingFont() const;
    // Whether the running work can be stopped from the overlay: a project opening, a subject search.
    bool offersCancel() const;
    void paintLayers(QPainter& painter, const std::vector<DrawnLayer>& drawn);
    // The layers as a view shows them: the key of their image, the picture's whole-pixel position on the
    // device, the zoomed picture (with room for strokes) and the part of it a paint needs.
    struct LayerView {
        LayerImageKey key;
        QPointF whole;
        QRect picture;
        QRect need;
    };
    std::vector<DrawnLayer> drawnLayers() const;
    LayerView layerView(const QTransform& device, QRect visible, const std::vector<DrawnLayer>& drawn) const;
    bool layerImageCovers(const LayerView& v) const;
    bool layerImageAskedFor(const LayerView& v) const;
    static QRect renderRegion(const LayerView& v);
    bool zoomGestureRuns() const;
    void prepareLayerImage();
    void requestLayerImage(const LayerView& view, bool afterFrame);
    // Renders `region` in the background; once it is shown, `thenRegion` (if larger) follows.
    void requestLayerImage(const LayerImageKey& key, QRect region, QRect thenRegion, bool afterFrame);
    void drawLayerFallback(QPainter& painter, const LayerImageKey& key, QPointF whole, double dpr);
    static QImage renderLayerImage(const std::vector<LayerRenderInput>& layers, QRect region, QPointF phase,
                                   double scale, const stencil::CancellationToken& cancel);
    const QImage& cachedImage(const stencil::ImageRef& image, QImage& cache, const stencil::Image*& key);

    void paintBackdrop(QPainter& painter, QSizeF size);
    void paintStack(QPainter& painter, QSizeF size, const QDateTime& now);
    void paintContours(QPainter& painter);
    void paintCompare(QPainter& painter, const QImage& work);
    void paintEmptyCard(QPainter& painter, QSizeF size);
    void paintComputing(QPainter& painter, QSizeF size, double opacity);
    void paintBanner(QPainter& painter, QSizeF size);
    // The notes of the banner: the format warning (with the format frame shown), then the subject note.
    QStringList bannerLines() const;

    StencilProjectViewModel& projectVM_;
    ContentViewState& state_;
    PreviewOverlayRefresh overlays_;
    ZoomPanController zoomPan_;
    PreviewAnimationClock clock_;
    QPushButton* loadButton_;
    QPushButton* cancelOpening_;  // in the computing overlay while a project opens or the subject is sought
    QPointer<PreviewToolDispatcher> toolDispatcher_;

    // Conversions kept between paints, keyed by the source they were made from.
    QImage workImage_;
    const stencil::Image* workImageKey_ = nullptr;
    std::vector<QImage> stageImages_;
    std::vector<const stencil::Image*> stageKeys_;
    LayerImageCache layerCache_;
    // The image being rendered in the background (what `layerTask_` will deliver).
    LayerImageKey pendingKey_;
    QRect pendingRegion_;
    TaskSlot layerTask_;
    int64_t shownLayersRevision_ = -1;
    // While the wheel or a pinch zooms, the layers are drawn from the last rendered image, scaled; once
    // the gesture rests they are rendered anew at the new zoom.
    QElapsedTimer zoomGestureClock_;
    QTimer* zoomSettle_ = nullptr;
    static constexpr int zoomSettleMs = 150;

    // Fade of the computing overlay: from `fadeFrom_` towards the computing state since `fadeClock_`.
    bool computing_ = false;
    QString shownComputingText_;
    QRectF shownComputingBox_;
    QRectF overlaySpot_;  // all the overlay's box and button covered while last shown, in canvas points
    QStringList shownBannerLines_;
    std::vector<QRectF> shownBannerBoxes_;
    double fadeFrom_ = 0;
    QElapsedTimer fadeClock_;
};
