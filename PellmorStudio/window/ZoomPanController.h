#pragma once
// Zoom and pan of the preview. The arithmetic is free functions so the options bar, the tests and the
// canvas share one rule; the controller turns wheel, touchpad, pinch and drag events over the canvas into
// those rules on the window's `ContentViewState`.
//
// Linux window managers often take Alt-drag and Alt-wheel for themselves, so every gesture that asks for
// Alt also works with Shift (and Ctrl stands for the Command key).

#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <optional>

class ContentViewState;
class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;

namespace ZoomPan {
inline constexpr double minZoom = 0.1;
inline constexpr double maxZoom = 16;
inline constexpr double zoomInStep = 1.25;
inline constexpr double zoomOutStep = 0.8;
// Pointer travel before a press becomes a pan drag, in screen points.
inline constexpr double panDragThreshold = 4;

// Zooms by `factor` about `around` (relative to the canvas centre, y down), keeping the picture point under
// it in place. Returns false, changing nothing, when the clamped zoom equals the old one.
bool zoomBy(double& zoomScale, QPointF& panOffset, double factor, QPointF around);
// Adds a distance to the offset; no limit.
void pan(QPointF& panOffset, double dx, double dy);
// Zoom factor of one scroll step: e^(delta × k), k = 0.01 for precise (touchpad) deltas and 0.06 for a
// wheel, limited to 0.5 … 2.
double scrollZoomFactor(double verticalDelta, bool precise);
// Zoom factor of a pinch step of `magnification` (0.1 zooms by 1.1).
inline double pinchZoomFactor(double magnification) { return magnification + 1; }
// Work-image pixels to canvas points.
QTransform previewTransform(QSizeF canvas, QSizeF work, double zoomScale, QPointF panOffset);
// The window keeps the pan as a size; the arithmetic above works on points.
inline QPointF toPoint(QSizeF s) { return {s.width(), s.height()}; }
inline QSizeF toSize(QPointF p) { return {p.x(), p.y()}; }
}  // namespace ZoomPan

class ZoomPanController {
public:
    explicit ZoomPanController(ContentViewState& state) : state_(state) {}

    // Each returns whether it used the event (and the state changed or may have).
    bool wheel(QWheelEvent& event, QSizeF canvas);
    bool nativeGesture(QNativeGestureEvent& event, QSizeF canvas);
    bool press(QMouseEvent& event);
    bool move(QMouseEvent& event);
    bool release(QMouseEvent& event);
    bool isDragging() const { return dragging_; }


private:
    ContentViewState& state_;
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
    QPointF lastTravel_;  // pointer travel of the drag at its last move
};
