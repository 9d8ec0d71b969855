/*
 * Turns mouse input on the preview canvas into pans, moves of the comparison divider and tool
 * actions. A press opens a gesture, moves feed it and the release of the same button closes it;
 * without a gesture, a move only updates hover and cursor. Tools get positions mapped back through
 * the inverse of `workToCanvas` and clamped to the picture, whereas pan and divider use the canvas
 * distance from the press. One left drag can feed both the tools and the pan, and
 * `anyToolBlocksPan()` decides whether the view moves. Edits end in a recalculation, which waits
 * for the replay of the area edits where one is due.
 */
#include "window/PreviewToolDispatcher.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "StencilCore/model/PaletteManager.h"
#include "kit/KitIcons.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/AreaEditTools.h"
#include "window/ContentViewState.h"
#include "window/ImageConversion.h"

using namespace stencil;

namespace {

stencil::Point toPoint(QPointF p) { return {p.x(), p.y()}; }

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Limits one coordinate to 0 … extent − 1; not a number becomes 0.
double clampCoordinate(double value, double extent)
{
    if (std::isnan(value)) return 0;
    // With an extent of 100, a value of 100 becomes 99 and −5 becomes 0. An extent of 0 also gives
    // 0, because the lower limit is applied last.
    return std::max(0.0, std::min(value, extent - 1));
}

}  // namespace

PreviewToolDispatcher::PreviewToolDispatcher(StencilProjectViewModel& projectVM, ContentViewState& state,
                                             const PaletteManager& paletteMgr, QObject* parent)
    : QObject(parent), projectVM_(projectVM), state_(state), paletteMgr_(paletteMgr)
{
}

// ---- Geometry -------------------------------------------------------------------------------------------

QPointF PreviewToolDispatcher::clampedPosition(QPointF location, double imageWidth, double imageHeight)
{
    return {clampCoordinate(location.x(), imageWidth), clampCoordinate(location.y(), imageHeight)};
}

bool PreviewToolDispatcher::optionHeld(Qt::KeyboardModifiers modifiers)
{
    // Either key is enough, so Shift does the same as Alt.
    return modifiers & (Qt::AltModifier | Qt::ShiftModifier);
}

bool PreviewToolDispatcher::hasPicture() const
{
    return projectVM_.currentWorkCGImage() && projectVM_.workWidth() > 0 && projectVM_.workHeight() > 0;
}

QPointF PreviewToolDispatcher::toWork(QPointF canvasPoint, const QTransform& workToCanvas) const
{
    bool invertible = false;
    const QTransform canvasToWork = workToCanvas.inverted(&invertible);
    // A degenerate transform gives no position; the clamp turns it into the first pixel.
    if (!invertible) return {std::nan(""), std::nan("")};
    return canvasToWork.map(canvasPoint);
}

bool PreviewToolDispatcher::insidePicture(QPointF workPoint) const
{
    // The far edges count as inside: x = 100 on a picture 100 wide is accepted, and the later
    // clamp makes it 99. A position that is not a number fails every comparison and so lies
    // outside, which keeps a press under a degenerate transform away from the tools.
    return workPoint.x() >= 0 && workPoint.y() >= 0 && workPoint.x() <= projectVM_.workWidth() &&
           workPoint.y() <= projectVM_.workHeight();
}

bool PreviewToolDispatcher::onCompareHandle(QPointF canvasPoint, const QTransform& workToCanvas) const
{
    if (!state_.compareMode() || !hasPicture()) return false;
    const double W = projectVM_.workWidth(), H = projectVM_.workHeight();
    const double fraction = std::clamp(state_.compareFraction(), 0.0, 1.0);
    const QPointF top = workToCanvas.map(QPointF(fraction * W, 0));
    const QPointF bottom = workToCanvas.map(QPointF(fraction * W, H));
    // The horizontal distance is taken from the upper end alone, which suits a divider that is
    // vertical on the canvas. The vertical range is ordered by min and max, so it also holds if
    // the transform flips the picture.
    return std::abs(canvasPoint.x() - top.x()) <= compareHandleHalfWidth &&
           canvasPoint.y() >= std::min(top.y(), bottom.y()) && canvasPoint.y() <= std::max(top.y(), bottom.y());
}

bool PreviewToolDispatcher::anyToolBlocksPan() const
{
    // The mask brush blocks the pan whatever the background removal says.
    return state_.bound.isBridgeToolActive() || state_.maskBrushMode() != 0 || state_.isPipetteActive() ||
           state_.isAreaToolActive() || state_.isDraggingCompare();
}

// ---- Mouse entry points ---------------------------------------------------------------------------------

bool PreviewToolDispatcher::press(QPointF canvasPoint, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                  const QTransform& workToCanvas, bool mayEdit)
{
    // Only one gesture runs at a time: a second button pressed during a drag is refused and leaves
    // the first untouched.
    if (!hasPicture() || gesture_) return false;
    if (button == Qt::MiddleButton) {
        // The middle button always moves the view; no tool listens to it.
        gesture_ = Drag{Gesture::pan, button, canvasPoint, {}, {}, {}, {}};
        return true;
    }
    if (button != Qt::LeftButton) return false;

    if (onCompareHandle(canvasPoint, workToCanvas)) {
        // The divider's grip lies in front of the picture: its drag reaches no tool.
        gesture_ = Drag{Gesture::compare, button, canvasPoint, {}, {}, {}, {}};
        // A travel of zero stores the starting fraction and sets the dragging flag at once, so the
        // pan is blocked before the pointer has moved.
        compareDragChanged(0, projectVM_.workWidth());
        return true;
    }
    Drag drag{Gesture::pan, button, canvasPoint};
    const QPointF work = toWork(canvasPoint, workToCanvas);
    // Outside the picture, or when editing is not allowed, the drag stays a plain pan. The choice
    // is made at the press and holds to the release, even if the pointer crosses the picture's
    // edge.
    drag.toolDrag = mayEdit && insidePicture(work);
    if (drag.toolDrag) drag.kind = Gesture::tool;
    gesture_ = drag;
    // The tools hear of the press itself, so a click without movement already sets a mask stroke
    // or the first brush point.
    if (drag.toolDrag) toolDragChanged(work, projectVM_.workWidth(), projectVM_.workHeight(), modifiers);
    return true;
}

bool PreviewToolDispatcher::move(QPointF canvasPoint, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                 const QTransform& workToCanvas)
{
    if (!gesture_) {
        // A move with a button held but no gesture belongs to a press that was not taken here, so
        // it changes no hover state.
        if (buttons != Qt::NoButton || !hasPicture()) return false;
        hover(canvasPoint, modifiers, workToCanvas);
        return true;
    }
    if (!hasPicture()) return true;  // the picture went away mid-drag: the release ends the gesture
    Drag& drag = *gesture_;
    const QPointF travel = canvasPoint - drag.pressAt;
    if (drag.kind == Gesture::compare) {
        compareDragChanged(travel.x(), projectVM_.workWidth());
        return true;
    }
    if (drag.toolDrag)
        toolDragChanged(toWork(canvasPoint, workToCanvas), projectVM_.workWidth(), projectVM_.workHeight(), modifiers);
    // Small jitter during a click does not move the view. Once the threshold is reached the pan
    // stays on, even if the pointer returns to where it was pressed.
    if (!drag.panStarted && std::hypot(travel.x(), travel.y()) >= panDragThreshold) drag.panStarted = true;
    // The start offset is rebuilt from the last translation after a reset. Say the offset is 50
    // after a travel of 40 and a reset sets it to 0: the next move with a travel of 45 takes 0 −
    // 40 = −40 as start and gives 5, so the view moves by the new 5 only and does not jump by 45.
    if (drag.panStarted) {
        const QSizeF translation(travel.x(), travel.y());
        if (drag.button == Qt::MiddleButton) {
            // Not blocked by the tools, but otherwise the same rule as the drag-pan.
            if (!state_.panStartOffset()) state_.setPanStartOffset(state_.panOffset() - drag.lastTranslation);
            state_.setPanOffset(*state_.panStartOffset() + translation);
        } else {
            // A reset of the view in the middle of a pan empties its start: go on from the new place.
            if (!state_.panStartOffset() && drag.panChanged && !anyToolBlocksPan())
                state_.setPanStartOffset(state_.panOffset() - drag.lastTranslation);
            panDragChanged(translation);
        }
        drag.lastTranslation = translation;
        // Records whether this step was allowed to move the view. Only then does the current
        // offset contain `lastTranslation`, which the rebuilding of the start relies on.
        drag.panChanged = !anyToolBlocksPan() || drag.button == Qt::MiddleButton;
    }
    return true;
}

bool PreviewToolDispatcher::release(QPointF canvasPoint, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                   const QTransform& workToCanvas)
{
    // Releasing another button than the one that opened the gesture does not end it.
    if (!gesture_ || button != gesture_->button) return false;
    // Copied because the reset destroys the stored drag, while the steps below still need its kind
    // and flags.
    const Drag drag = *gesture_;
    gesture_.reset();
    if (drag.kind == Gesture::compare) {
        // Runs without asking for a picture, so the dragging flag is cleared even if the picture
        // vanished during the drag. The end of a pan is treated the same way.
        compareDragEnded();
    } else {
        if (drag.toolDrag && hasPicture())
            toolDragEnded(toWork(canvasPoint, workToCanvas), projectVM_.workWidth(), projectVM_.workHeight(), modifiers);
        if (drag.panStarted) panDragEnded();
    }
    // Moves during a drag do not touch the hover state, so it is brought up to date here for the
    // place where the pointer now is.
    if (hasPicture()) hover(canvasPoint, modifiers, workToCanvas);
    return true;
}

void PreviewToolDispatcher::leave()
{
    if (gesture_) return;  // the drag goes on outside the canvas and ends with its release
    // Both flags can be set together, since the grip lies over the picture, so each is cleared on
    // its own.
    if (hoveringHandle_) compareHandleHover(false);
    if (hoveringPicture_) canvasHover(std::nullopt);
}

void PreviewToolDispatcher::hover(QPointF canvasPoint, Qt::KeyboardModifiers, const QTransform& workToCanvas)
{
    const bool overHandle = onCompareHandle(canvasPoint, workToCanvas);
    const QPointF work = toWork(canvasPoint, workToCanvas);
    const bool overPicture = insidePicture(work);
    // The grip lies in front of the picture, so its cursor wins while the pointer is on it; leaving it
    // for the picture gives the picture's cursor again.
    if (overHandle) {
        // Only the flag is kept here. Calling `canvasHover()` would set the picture's cursor and
        // move the bridge marker under the grip.
        hoveringPicture_ = overPicture;
        compareHandleHover(true);
        return;
    }
    // The arrow is restored first because `canvasHover()` sets no cursor when neither pipette nor
    // area tool is active; the resize cursor would otherwise remain over the picture.
    if (hoveringHandle_) compareHandleHover(false);
    if (overPicture) canvasHover(work);
    else if (hoveringPicture_) canvasHover(std::nullopt);
}

// ---- Tool drag ------------------------------------------------------------------------------------------

void PreviewToolDispatcher::toolDragChanged(QPointF location, double imageWidth, double imageHeight,
                                            Qt::KeyboardModifiers modifiers)
{
    // The order of the checks is the priority of the tools: bridge, then mask brush, then area
    // brush. The mask brush takes part only while background removal is on; otherwise the area
    // tool gets its turn.
    const QPointF p = clampedPosition(location, imageWidth, imageHeight);
    if (state_.bound.isBridgeToolActive()) {
        projectVM_.updateHoverPosition(toPoint(p));
        return;
    }
    if (state_.maskBrushMode() != 0 && projectVM_.removeBackground()) {
        const std::optional<QPointF>& last = state_.lastBrushPoint();
        // Points closer than the spacing to the last accepted one are dropped, which limits the
        // number of strokes in a slow drag. The end of the drag empties the last point, so the
        // next drag starts with a stroke wherever it begins.
        if (last && distance(*last, p) < maskStrokeSpacing) return;
        projectVM_.addMaskStroke(p.x(), p.y(), state_.maskBrushRadius(), state_.maskBrushMode() == 1);
        state_.setLastBrushPoint(p);
        return;
    }
    if (state_.isAreaToolActive() && state_.areaMode() == 1 && !optionHeld(modifiers)) {
        const std::vector<QPointF>& points = state_.brushPoints();
        if (!points.empty() && distance(points.back(), p) < brushPointSpacing) return;
        std::vector<QPointF> next = points;
        next.push_back(p);
        state_.setBrushPoints(std::move(next));
    }
    // The pipette and the other picture modes act at the end of a drag only.
}

void PreviewToolDispatcher::toolDragEnded(QPointF location, double imageWidth, double imageHeight,
                                          Qt::KeyboardModifiers modifiers)
{
    const QPointF p = clampedPosition(location, imageWidth, imageHeight);
    if (state_.bound.isBridgeToolActive()) {
        const stencil::Point snapped = projectVM_.snapToNearestContour(toPoint(p), bridgeSnapDistance);
        // A bridge takes two clicks: the first stores its snapped start, the second adds the
        // bridge from there to its own snapped point.
        if (const std::optional<stencil::Point> start = projectVM_.bridgeStartPoint()) {
            projectVM_.addManualBridge(*start, snapped);
            // Also when the ends were too close for a bridge: the tool starts over either way.
            projectVM_.setBridgeStartPoint(std::nullopt);
        } else {
            projectVM_.setBridgeStartPoint(snapped);
        }
        return;
    }
    if (state_.maskBrushMode() != 0 && projectVM_.removeBackground()) {
        state_.setLastBrushPoint(std::nullopt);
        recalculate();
        return;
    }
    if (state_.isPipetteActive()) {
        projectVM_.applyPipette(toPoint(p), paletteMgr_);
        return;
    }
    if (!state_.isAreaToolActive()) return;

    const int mode = state_.areaMode();
    if (mode != 0) {
        // In the brush, replace and family modes the held key picks the colour under the pointer
        // instead of editing. A pixel without at least three components leaves the colour as it
        // was, and points gathered before the key went down are discarded.
        if (optionHeld(modifiers)) {
            if (const auto c = projectVM_.workPixelColor(p.x(), p.y()); c && c->size() >= 3)
                state_.setAreaColor(QColor::fromRgbF(float((*c)[0] / 255.0), float((*c)[1] / 255.0),
                                                     float((*c)[2] / 255.0), 1.0f));
            state_.setBrushPoints({});
            return;
        }
        // The family mode only moves its point and renews the preview; it adds no edit and starts
        // no recalculation.
        if (mode == 3) {
            state_.setFamilyPoint(p);
            updateFamilyPreview();
            return;
        }
        const std::vector<int64_t> k = areaColorComponents();
        // The count before the edit shows `recalculateAfterReplay()` whether the call really added
        // one.
        const size_t before = projectVM_.areaEdits().size();
        if (mode == 1) {
            std::vector<stencil::Point> stroke;
            for (const QPointF& q : state_.brushPoints()) stroke.push_back(toPoint(q));
            // The list can be empty when the key was held during the drag and let go before its
            // end. The release point then stands in for the stroke.
            if (stroke.empty()) stroke.push_back(toPoint(p));
            state_.setBrushPoints({});
            const std::optional<double> tolerance =
                state_.brushSmart() ? std::optional<double>(state_.editTolerance()) : std::nullopt;
            projectVM_.addBrushEdit(stroke, state_.brushSize() * 0.5, k, tolerance);
        } else {
            projectVM_.addReplaceEdit(k, p.x(), p.y(), state_.editTolerance());
        }
        recalculateAfterReplay(before);
        return;
    }

    // Flatten: the Option key plays no part here.
    const size_t before = projectVM_.areaEdits().size();
    // Guards the divisions below. Without a size no edit is added, the count stays equal and a
    // plain recalculation follows.
    if (projectVM_.workWidth() > 0 && projectVM_.workHeight() > 0) {
        const double d = state_.areaDrift();
        AreaEdit edit;
        // Stored as a share of the picture, so the position does not depend on the work size. The
        // half pixel aims at the pixel's centre: on a width of 100, pixel 0 gives 0.005 and pixel
        // 99 gives 0.995, so the value stays strictly between 0 and 1.
        edit.x = (p.x() + 0.5) / projectVM_.workWidth();
        edit.y = (p.y() + 0.5) / projectVM_.workHeight();
        // A sixth of the drift but no less than 3: a drift of 30 gives 5, a drift of 12 would give
        // 2 and is raised to 3.
        edit.tolerance = std::max(d / 6.0, 3.0);
        edit.maxDrift = d;
        edit.color = flattenColor();
        projectVM_.addAreaEdit(std::move(edit));
    }
    recalculateAfterReplay(before);
}

std::optional<std::vector<int64_t>> PreviewToolDispatcher::flattenColor() const
{
    // Without an sRGB form a flatten edit takes the mean tone.
    if (!state_.areaUseColor() || !state_.areaColor().isValid()) return std::nullopt;
    return AreaEditTools::rgbBytes(state_.areaColor());
}

std::vector<int64_t> PreviewToolDispatcher::areaColorComponents() const
{
    return AreaEditTools::rgbBytes(state_.areaColor());
}

void PreviewToolDispatcher::updateFamilyPreview()
{
    const std::optional<QPointF>& point = state_.familyPoint();
    // Without a point the old overlay and count are emptied, so no stale selection stays visible.
    if (!point) {
        state_.setFamilyOverlay({});
        state_.setFamilyCount(0);
        return;
    }
    auto [image, count] = projectVM_.familySelectionPreview(point->x(), point->y(), state_.familyByHue(),
                                                            state_.familyTolerance(), state_.familyConnected());
    // A deep copy: the overlay outlives the engine image it was made from.
    state_.setFamilyOverlay(image ? toQImage(image).copy() : QImage());
    // The 64-bit count is limited before it is narrowed: 3,000,000,000 becomes 2,147,483,647
    // instead of wrapping to a negative number, and a negative count becomes 0.
    state_.setFamilyCount(int(std::clamp<int64_t>(count, 0, INT32_MAX)));
}

void PreviewToolDispatcher::recalculate()
{
    if (triggerRecalculate) triggerRecalculate();
}

void PreviewToolDispatcher::recalculateAfterReplay(size_t editCountBefore)
{
    // A replay runs only when an edit was added and there is a picture to replay it on.
    const bool replaying = projectVM_.areaEdits().size() != editCountBefore &&
                           (projectVM_.uneditedWorkCGImage() || projectVM_.currentWorkCGImage());
    // Without a replay the signal awaited below might not come, so the recalculation is requested
    // directly.
    if (!replaying) {
        recalculate();
        return;
    }
    // Several quick edits each wait for the replay; only the newest publishes, and then every one of them
    // asks for its separation (the view model runs a burst of requests once).
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&projectVM_, &StencilProjectViewModel::areaEditsReplayed, this, [this, connection] {
        disconnect(*connection);
        recalculate();
    });
}

// ---- Drag-pan and divider -------------------------------------------------------------------------------

void PreviewToolDispatcher::panDragChanged(QSizeF translation)
{
    if (anyToolBlocksPan()) return;
    if (!state_.panStartOffset()) state_.setPanStartOffset(state_.panOffset());
    // The translation is the whole travel since the press, so it is added to the stored start and
    // not to the current offset, which would count earlier steps again.
    state_.setPanOffset(*state_.panStartOffset() + translation);
}

void PreviewToolDispatcher::panDragEnded()
{
    // Emptying the start makes the next pan begin from the offset the view has then.
    if (state_.panStartOffset()) state_.setPanStartOffset(std::nullopt);
}

void PreviewToolDispatcher::compareDragChanged(double translationX, double imageWidth)
{
    if (!state_.compareDragStart()) state_.setCompareDragStart(state_.compareFraction());
    if (!state_.isDraggingCompare()) state_.setIsDraggingCompare(true);
    const double s = *state_.compareDragStart();
    // The travel is divided by the picture's width on screen: 1000 work pixels at zoom 0.5 cover
    // 500, so a travel of 50 moves the divider by 0.1. The minimum of 1 prevents a division by
    // zero, and a result that is not finite puts the divider back to its start.
    const double next = s + translationX / std::max(1.0, imageWidth * state_.zoomScale());
    state_.setCompareFraction(std::isfinite(next) ? std::clamp(next, 0.0, 1.0) : s);
}

void PreviewToolDispatcher::compareDragEnded()
{
    state_.setIsDraggingCompare(false);
    state_.setCompareDragStart(std::nullopt);
}

// ---- Cursors --------------------------------------------------------------------------------------------

void PreviewToolDispatcher::canvasHover(std::optional<QPointF> workLocation)
{
    hoveringPicture_ = workLocation.has_value();
    if (!workLocation) {
        setCursorKind(CursorKind::arrow);
        return;
    }
    // The bridge marker follows the pointer before the first click too, so the snap is seen in advance.
    if (state_.bound.isBridgeToolActive())
        projectVM_.updateHoverPosition(toPoint(clampedPosition(*workLocation, projectVM_.workWidth(), projectVM_.workHeight())));
    // The pipette wins over the area tool, as it does at the end of a drag. With neither active
    // the cursor is left as it is.
    if (state_.isPipetteActive()) setCursorKind(CursorKind::pipette);
    else if (state_.isAreaToolActive()) setCursorKind(CursorKind::crosshair);
}

void PreviewToolDispatcher::compareHandleHover(bool over)
{
    hoveringHandle_ = over;
    setCursorKind(over ? CursorKind::resizeLeftRight : CursorKind::arrow);
}

void PreviewToolDispatcher::setCursorKind(CursorKind kind)
{
    // Hover calls this on every move, so a kind that is already set returns early and does not
    // touch the widget's cursor again.
    if (kind == CursorKind::unchanged || kind == cursorKind_) return;
    cursorKind_ = kind;
    if (!cursorTarget_) return;
    switch (kind) {
    case CursorKind::arrow: cursorTarget_->setCursor(Qt::ArrowCursor); break;
    case CursorKind::crosshair: cursorTarget_->setCursor(Qt::CrossCursor); break;
    case CursorKind::pipette: cursorTarget_->setCursor(pipetteCursor()); break;
    case CursorKind::resizeLeftRight: cursorTarget_->setCursor(Qt::SizeHorCursor); break;
    case CursorKind::unchanged: break;
    }
}

QImage PreviewToolDispatcher::pipetteCursorImage()
{
    constexpr int side = 28, symbol = 20;
    const QPixmap white = tintedSymbol(QStringLiteral("eyedropper"), symbol, Qt::white);
    const QPixmap black = tintedSymbol(QStringLiteral("eyedropper"), symbol, Qt::black);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A missing symbol leaves the image fully transparent, which `pipetteCursor()` recognises and
    // answers with the crosshair.
    if (white.isNull() || black.isNull()) return image;
    QPainter painter(&image);
    // Offsets counted from the bottom left: eight white copies around one black copy make the outline.
    const auto at = [&](int dx, int dy) { return QPoint(dx, side - dy - symbol); };
    // The white copies fill the offsets 1 to 3 in both directions around the black one at (2, 2),
    // so the outline is one pixel wide. Offset (2, 2) is drawn at x = 2, y = 28 − 2 − 20 = 6.
    for (const QPoint offset : {QPoint(1, 2), QPoint(3, 2), QPoint(2, 1), QPoint(2, 3), QPoint(1, 1), QPoint(3, 3),
                                QPoint(1, 3), QPoint(3, 1)})
        painter.drawPixmap(at(offset.x(), offset.y()), white);
    painter.drawPixmap(at(2, 2), black);
    return image;
}

const QCursor& PreviewToolDispatcher::pipetteCursor()
{
    // Built once on first use and shared afterwards. It creates pixmaps, so the GUI application
    // must exist by then.
    static const QCursor cursor = [] {
        const QImage image = pipetteCursorImage();
        // Without the drawing the plain crosshair serves.
        bool drawn = false;
        // Stops at the first pixel that is not fully transparent; the full scan is needed only for
        // an empty image.
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x) drawn = image.pixelColor(x, y).alpha() > 0;
        if (!drawn) return QCursor(Qt::CrossCursor);
        return QCursor(QPixmap::fromImage(image), pipetteHotSpotX, pipetteHotSpotY);
    }();
    return cursor;
}
