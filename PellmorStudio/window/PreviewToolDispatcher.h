#pragma once
// Mouse input over the preview: which tool gets a press, drag or release and what it hands to the view
// model. The canvas only forwards its mouse events here with the current work-pixel → canvas transform;
// everything else (tool order, clamping, drag-pan, the before/after divider, cursors) is decided here on
// the window's state, so it can be driven and checked without a canvas.
//
// Tool order when several switches are on: bridge tool, mask brush (only with background removal), pipette
// (at the end of a drag only), picture editing. Positions handed to the tools are work-image pixels,
// clamped to the picture, never rounded; zoom and pan never enter a tool's distances.
//
// Linux window managers often take Alt-drag for themselves, so the Option gesture of the picture tools
// (take the colour under the pointer) also works with Shift.

#include <QCursor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QTransform>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class ContentViewState;
class StencilProjectViewModel;
namespace stencil {
class PaletteManager;
}

class PreviewToolDispatcher final : public QObject {
    Q_OBJECT
public:
    // Distances in work pixels: bridge snapping, mask-stroke spacing, brush-point spacing.
    static constexpr double bridgeSnapDistance = 40;
    static constexpr double maskStrokeSpacing = 3;
    static constexpr double brushPointSpacing = 1.5;
    // Pointer travel before a press becomes a drag-pan, in canvas points.
    static constexpr double panDragThreshold = 4;
    // Half the width of the divider's grip, in canvas points (the same at every zoom).
    static constexpr double compareHandleHalfWidth = 15;
    // Hot spot of the pipette cursor, from the top left of its 28 × 28 image.
    static constexpr int pipetteHotSpotX = 3;
    static constexpr int pipetteHotSpotY = 25;

    // What the pointer shows over the canvas.
    enum class CursorKind { unchanged, arrow, crosshair, pipette, resizeLeftRight };

    PreviewToolDispatcher(StencilProjectViewModel& projectVM, ContentViewState& state,
                          const stencil::PaletteManager& paletteMgr, QObject* parent = nullptr);

    // Separates the edited picture again (the window's recompute command). Unset: nothing.
    std::function<void()> triggerRecalculate;
    // The widget whose cursor follows the tools (the canvas). Unset: the cursor is only recorded.
    void setCursorTarget(QWidget* target) { cursorTarget_ = target; }
    CursorKind cursorKind() const { return cursorKind_; }

    // ---- Mouse entry points: positions in canvas points, `workToCanvas` the preview's current transform.
    // Each returns whether the event was used. A press the canvas does not take as an edit
    // (`mayEdit` false) reaches no tool, its drag and release neither: it can only move the view.
    bool press(QPointF canvasPoint, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
               const QTransform& workToCanvas, bool mayEdit = true);
    bool move(QPointF canvasPoint, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
              const QTransform& workToCanvas);
    bool release(QPointF canvasPoint, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                 const QTransform& workToCanvas);
    // The pointer left the canvas: hovers end.
    void leave();
    // A drag is in progress (tool, divider or pan).
    bool isDragging() const { return gesture_.has_value(); }

    // ---- The handlers the entry points drive; public so the rules can be checked one by one.
    // Tool drag, `location` in work pixels (unclamped); a press is already a change.
    void toolDragChanged(QPointF location, double imageWidth, double imageHeight, Qt::KeyboardModifiers modifiers);
    void toolDragEnded(QPointF location, double imageWidth, double imageHeight, Qt::KeyboardModifiers modifiers);
    // Drag-pan by the pointer's travel since the press, in canvas points.
    void panDragChanged(QSizeF translation);
    void panDragEnded();
    // Divider drag by the pointer's horizontal travel since the press, in canvas points.
    void compareDragChanged(double translationX, double imageWidth);
    void compareDragEnded();
    // Pointer over the picture (a point) or not any more (none).
    void canvasHover(std::optional<QPointF> workLocation);
    void compareHandleHover(bool over);

    // The colour-family preview of the current selection point.
    void updateFamilyPreview();
    // Red, green and blue of the area colour, 0…255; [255, 0, 0] for a colour without an sRGB form.
    std::vector<int64_t> areaColorComponents() const;

    // Each coordinate limited to the picture's pixels; a coordinate that is not a number becomes 0.
    static QPointF clampedPosition(QPointF location, double imageWidth, double imageHeight);
    // The Option gesture: Alt, or Shift where the window manager keeps Alt-drags.
    static bool optionHeld(Qt::KeyboardModifiers modifiers);
    // The pipette's cursor: a black eyedropper with a white outline, made once.
    static const QCursor& pipetteCursor();
    // The cursor image itself (28 × 28), for the look checks.
    static QImage pipetteCursorImage();

private:
    enum class Gesture { tool, compare, pan };
    struct Drag {
        Gesture kind = Gesture::pan;
        Qt::MouseButton button = Qt::LeftButton;
        QPointF pressAt;           // canvas points
        bool panStarted = false;   // the pointer travelled far enough to pan
        QSizeF lastTranslation{0, 0};  // of the pan at its last change
        bool toolDrag = false;     // the press landed on the picture: the tool drag runs alongside the pan
        bool panChanged = false;   // the pan has moved the view in this drag
    };

    bool hasPicture() const;
    bool anyToolBlocksPan() const;
    bool onCompareHandle(QPointF canvasPoint, const QTransform& workToCanvas) const;
    QPointF toWork(QPointF canvasPoint, const QTransform& workToCanvas) const;
    bool insidePicture(QPointF workPoint) const;
    void hover(QPointF canvasPoint, Qt::KeyboardModifiers modifiers, const QTransform& workToCanvas);
    void setCursorKind(CursorKind kind);
    void recalculate();
    // Separates again once the area-edit replay started by the last call has published (at once when
    // that call started none).
    void recalculateAfterReplay(size_t editCountBefore);
    std::optional<std::vector<int64_t>> flattenColor() const;

    StencilProjectViewModel& projectVM_;
    ContentViewState& state_;
    const stencil::PaletteManager& paletteMgr_;
    QPointer<QWidget> cursorTarget_;
    CursorKind cursorKind_ = CursorKind::arrow;
    std::optional<Drag> gesture_;
    bool hoveringPicture_ = false;
    bool hoveringHandle_ = false;
};
