/*
 * Works out the zoom and pan of the preview and drives them from pointer events. Pan is the
 * distance of the work image's centre from the canvas centre, in canvas points, so pointer
 * positions are made relative to that centre first. Wheel and pinch each read zoom and pan from
 * the shared state, change local copies and write them back. A drag runs press, move, release: the
 * press only notes the place, and panning starts once the pointer has travelled far enough.
 */
#include "window/ZoomPanController.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "window/ContentViewState.h"

namespace ZoomPan {

// With zoom 1, no pan, factor 2 and `around` at x = 100, the pan becomes 100 - 2 * 100 = -100, and
// the picture point 100 right of the centre lands at 2 * 100 - 100 = 100 again.
bool zoomBy(double& zoomScale, QPointF& panOffset, double factor, QPointF around)
{
    const double old = zoomScale;
    const double next = std::max(std::min(old * factor, maxZoom), minZoom);
    // NaN passes through min and max unchanged, so it has to be caught here; an infinite product
    // is already clamped.
    if (!std::isfinite(next) || next == old) return false;
    // Taken from the clamped zoom, not from `factor`: 10 doubled stops at 16, so the pan must
    // follow 1.6.
    const double r = next / old;
    panOffset = around - r * (around - panOffset);
    zoomScale = next;
    return true;
}

void pan(QPointF& panOffset, double dx, double dy) { panOffset += QPointF(dx, dy); }

double scrollZoomFactor(double verticalDelta, bool precise)
{
    const double f = std::exp(verticalDelta * (precise ? 0.01 : 0.06));
    return std::max(std::min(f, 2.0), 0.5);
}

QTransform previewTransform(QSizeF canvas, QSizeF work, double zoomScale, QPointF panOffset)
{
    // Each call applies before the earlier ones, so a point is centred on the work image, scaled,
    // then moved; the pan is therefore not scaled.
    QTransform t;
    t.translate(canvas.width() / 2 + panOffset.x(), canvas.height() / 2 + panOffset.y());
    t.scale(zoomScale, zoomScale);
    t.translate(-work.width() / 2, -work.height() / 2);
    return t;
}

}  // namespace ZoomPan

namespace {
QPointF fromCentre(QPointF p, QSizeF canvas) { return p - QPointF(canvas.width() / 2, canvas.height() / 2); }
}  // namespace

bool ZoomPanController::wheel(QWheelEvent& event, QSizeF canvas)
{
    const bool precise = !event.pixelDelta().isNull();
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool zoomModifier = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const QPointF p = fromCentre(event.position(), canvas);
    QPointF pan = ZoomPan::toPoint(state_.panOffset());
    if (precise && !zoomModifier && !state_.scrollZoomsPreview()) {
        ZoomPan::pan(pan, event.pixelDelta().x(), event.pixelDelta().y());
    } else {
        const QPoint raw = precise ? event.pixelDelta() : event.angleDelta();
        // With Alt or Shift held, Qt and some systems report the vertical wheel as horizontal.
        double delta = raw.y() != 0 ? raw.y() : raw.x();
        if (!precise) delta /= 120.0;  // one wheel notch is one line
        double zoom = state_.zoomScale();
        if (ZoomPan::zoomBy(zoom, pan, ZoomPan::scrollZoomFactor(delta, precise), p)) state_.setZoomScale(zoom);
    }
    state_.setPanOffset(ZoomPan::toSize(pan));
    event.accept();
    return true;
}

bool ZoomPanController::nativeGesture(QNativeGestureEvent& event, QSizeF canvas)
{
    if (event.gestureType() != Qt::ZoomNativeGesture) return false;
    double zoom = state_.zoomScale();
    QPointF pan = ZoomPan::toPoint(state_.panOffset());
    if (ZoomPan::zoomBy(zoom, pan, ZoomPan::pinchZoomFactor(event.value()), fromCentre(event.position(), canvas))) {
        state_.setZoomScale(zoom);
        state_.setPanOffset(ZoomPan::toSize(pan));
    }
    event.accept();
    return true;
}

bool ZoomPanController::press(QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton && event.button() != Qt::MiddleButton) return false;
    pressAt_ = event.globalPosition();
    dragging_ = false;
    return true;
}

bool ZoomPanController::move(QMouseEvent& event)
{
    if (!pressAt_) return false;
    const QPointF travel = event.globalPosition() - *pressAt_;
    if (!dragging_) {
        if (std::hypot(travel.x(), travel.y()) < ZoomPan::panDragThreshold) return true;
        dragging_ = true;
        // Travel counts from the press, so the first pan also makes up the distance covered below
        // the threshold.
        state_.setPanStartOffset(state_.panOffset());
        lastTravel_ = {};
    }
    // A reset in the middle of the drag empties the start; the drag then continues from the new place.
    if (!state_.panStartOffset()) state_.setPanStartOffset(state_.panOffset() - ZoomPan::toSize(lastTravel_));
    // If the pan is reset to 0 after a travel of 30, the start becomes -30, and a travel of 32
    // then gives 2.
    state_.setPanOffset(*state_.panStartOffset() + ZoomPan::toSize(travel));
    lastTravel_ = travel;
    return true;
}

bool ZoomPanController::release(QMouseEvent&)
{
    if (!pressAt_) return false;
    pressAt_.reset();
    const bool wasDragging = dragging_;
    dragging_ = false;
    // A press that never became a drag has set no start.
    if (wasDragging) state_.setPanStartOffset(std::nullopt);
    return true;
}
