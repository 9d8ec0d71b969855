#pragma once
// Everything the main window's panels share about the open project's presentation, in one object: the
// sizes and switches the sidebar edits (`bound`), zoom and pan of the preview, the preview aids, the state
// of the four canvas tools, the overlay images and the tasks computing them, and six stored settings.
// The preview, its bars, the edit toolbar and the right-hand column read and write these fields directly
// and keep no state of their own.
//
// Every write emits the field's own signal and `changed()`, also when the value is equal, so a re-chosen
// entry still reaches its listeners. The stored settings live in the preferences: their getters read the
// store, their setters write it, and a write from anywhere (the View menu, the sidebar) emits the signal.

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "StencilCore/geometry/WeedingLines.h"
#include "sidebar/SidebarBoundValues.h"
#include "viewmodel/BackgroundTask.h"

class ContentViewState final : public QObject {
    Q_OBJECT
public:
    explicit ContentViewState(QObject* parent = nullptr);

    // Length of the cut simulation in seconds.
    static constexpr double simDuration = 8.0;

    // The ten values shared with the sidebar: motif width, frame margin, registration-mark size, hole
    // Diameter, hole-type flag, material profile, painting ground, bridge tool, contour preview, picture
    // Overlay.
    SidebarBoundValues bound;

    // Weeding-line segments of the adhesive film, mm of the whole sheet
    const std::vector<stencil::WeedingSegment>& weedSegments() const { return weedSegments_; }
    void setWeedSegments(std::vector<stencil::WeedingSegment> value);
    // Zoom factor of the preview (0.1 to 16)
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double value);
    // Pan of the preview in points
    QSizeF panOffset() const { return panOffset_; }
    void setPanOffset(QSizeF value);
    // Pan at the start of a pan drag
    const std::optional<QSizeF>& panStartOffset() const { return panStartOffset_; }
    void setPanStartOffset(std::optional<QSizeF> value);
    // The preview shows film B instead of A
    bool isPartBSelected() const { return isPartBSelected_; }
    void setIsPartBSelected(bool value);
    // Part-film of the active layer, 0 = all
    int subFoilSelection() const { return subFoilSelection_; }
    void setSubFoilSelection(int value);
    // All layers up to the active one are shown stacked
    bool isCumulativeMode() const { return isCumulativeMode_; }
    void setIsCumulativeMode(bool value);
    // Opacity of the source picture under the contours
    double opacityVal() const { return opacityVal_; }
    void setOpacityVal(double value);
    // Before/after comparison is on
    bool compareMode() const { return compareMode_; }
    void setCompareMode(bool value);
    // Comparison divider, 0 to 1 of the width
    double compareFraction() const { return compareFraction_; }
    void setCompareFraction(double value);
    // The comparison divider is being dragged
    bool isDraggingCompare() const { return isDraggingCompare_; }
    void setIsDraggingCompare(bool value);
    // Divider position at the start of its drag
    const std::optional<double>& compareDragStart() const { return compareDragStart_; }
    void setCompareDragStart(std::optional<double> value);
    // The thin-web overlay is on
    bool thinWarning() const { return thinWarning_; }
    void setThinWarning(bool value);
    // Web width in mm below which the thin-web overlay marks the film
    double thinMM() const { return thinMM_; }
    void setThinMM(double value);
    // The thin-web overlay; null: none
    const QImage& thinImage() const { return thinImage_; }
    void setThinImage(QImage value);
    // The pipette tool is on
    bool isPipetteActive() const { return isPipetteActive_; }
    void setIsPipetteActive(bool value);
    // The picture-editing tool is on
    bool isAreaToolActive() const { return isAreaToolActive_; }
    void setIsAreaToolActive(bool value);
    // Colour drift allowed within a flattened area, in colour steps
    double areaDrift() const { return areaDrift_; }
    void setAreaDrift(double value);
    // Area edits apply areaColor instead of the mean tone
    bool areaUseColor() const { return areaUseColor_; }
    void setAreaUseColor(bool value);
    // Colour of the brush and of colour replacement
    const QColor& areaColor() const { return areaColor_; }
    void setAreaColor(QColor value);
    // 0 flatten, 1 brush, 2 replace, 3 colour family
    int areaMode() const { return areaMode_; }
    void setAreaMode(int value);
    // Diameter of the picture brush in work pixels
    double brushSize() const { return brushSize_; }
    void setBrushSize(double value);
    // The brush changes only pixels similar to the start colour
    bool brushSmart() const { return brushSmart_; }
    void setBrushSmart(bool value);
    // Colour tolerance of the smart brush and of replacement
    double editTolerance() const { return editTolerance_; }
    void setEditTolerance(double value);
    // Points of the brush stroke being drawn, work pixels
    const std::vector<QPointF>& brushPoints() const { return brushPoints_; }
    void setBrushPoints(std::vector<QPointF> value);
    // A colour family is chosen by hue (else by similarity)
    bool familyByHue() const { return familyByHue_; }
    void setFamilyByHue(bool value);
    // A colour family takes only the area connected to the click
    bool familyConnected() const { return familyConnected_; }
    void setFamilyConnected(bool value);
    // Tolerance of the colour family
    double familyTolerance() const { return familyTolerance_; }
    void setFamilyTolerance(double value);
    // Picture point clicked for the colour family
    const std::optional<QPointF>& familyPoint() const { return familyPoint_; }
    void setFamilyPoint(std::optional<QPointF> value);
    // Preview of the selected colour family; null: none
    const QImage& familyOverlay() const { return familyOverlay_; }
    void setFamilyOverlay(QImage value);
    // Number of picture pixels in the colour family
    int familyCount() const { return familyCount_; }
    void setFamilyCount(int value);
    // Mask brush: 0 off, 1 paints subject, 2 paints background
    int maskBrushMode() const { return maskBrushMode_; }
    void setMaskBrushMode(int value);
    // Radius of the mask brush in work pixels
    double maskBrushRadius() const { return maskBrushRadius_; }
    void setMaskBrushRadius(double value);
    // Last dab of the mask brush within a drag
    const std::optional<QPointF>& lastBrushPoint() const { return lastBrushPoint_; }
    void setLastBrushPoint(std::optional<QPointF> value);
    // Red tint of the background while the mask brush is on; null: none
    const QImage& maskOverlay() const { return maskOverlay_; }
    void setMaskOverlay(QImage value);
    // The work image with its background transparent; null: none
    const QImage& previewCutout() const { return previewCutout_; }
    void setPreviewCutout(QImage value);
    // Start time of the running cut simulation
    const std::optional<QDateTime>& simStart() const { return simStart_; }
    void setSimStart(std::optional<QDateTime> value);

    // ---- Stored settings ----
    // The interface language ("de" or "en"); `defaultAppLanguage()` until one is chosen.
    QString appLang() const;
    void setAppLang(const QString& value);
    bool scrollZoomsPreview() const;
    void setScrollZoomsPreview(bool value);
    bool unitInch() const;
    void setUnitInch(bool value);
    bool showRulers() const;
    void setShowRulers(bool value);
    bool rulersWithFrame() const;
    void setRulersWithFrame(bool value);
    bool showFormatFrame() const;
    void setShowFormatFrame(bool value);

    // True when one of the four canvas tools is on (bridge, pipette, picture editing, mask brush).
    bool anyCanvasToolActive() const;
    // Zoom 1, pan zero, no pan drag in progress.
    void resetZoom();

    // The running overlay computations; starting one cancels its predecessor.
    TaskSlot thinTask;
    TaskSlot previewCutoutTask;
    TaskSlot maskOverlayTask;

signals:
    void weedSegmentsChanged();
    void zoomScaleChanged();
    void panOffsetChanged();
    void panStartOffsetChanged();
    void isPartBSelectedChanged();
    void subFoilSelectionChanged();
    void isCumulativeModeChanged();
    void opacityValChanged();
    void compareModeChanged();
    void compareFractionChanged();
    void isDraggingCompareChanged();
    void compareDragStartChanged();
    void thinWarningChanged();
    void thinMMChanged();
    void thinImageChanged();
    void isPipetteActiveChanged();
    void isAreaToolActiveChanged();
    void areaDriftChanged();
    void areaUseColorChanged();
    void areaColorChanged();
    void areaModeChanged();
    void brushSizeChanged();
    void brushSmartChanged();
    void editToleranceChanged();
    void brushPointsChanged();
    void familyByHueChanged();
    void familyConnectedChanged();
    void familyToleranceChanged();
    void familyPointChanged();
    void familyOverlayChanged();
    void familyCountChanged();
    void maskBrushModeChanged();
    void maskBrushRadiusChanged();
    void lastBrushPointChanged();
    void maskOverlayChanged();
    void previewCutoutChanged();
    void simStartChanged();
    void scrollZoomsPreviewChanged();
    void appLangChanged();
    void unitInchChanged();
    void showRulersChanged();
    void rulersWithFrameChanged();
    void showFormatFrameChanged();
    // After any of the above (stored settings included).
    void changed();

private:
    std::vector<stencil::WeedingSegment> weedSegments_{};
    double zoomScale_{1.0};
    QSizeF panOffset_{0, 0};  // QSizeF() would be (−1, −1)
    std::optional<QSizeF> panStartOffset_{};
    bool isPartBSelected_{false};
    int subFoilSelection_{0};
    bool isCumulativeMode_{false};
    double opacityVal_{0.85};
    bool compareMode_{false};
    double compareFraction_{0.5};
    bool isDraggingCompare_{false};
    std::optional<double> compareDragStart_{};
    bool thinWarning_{false};
    double thinMM_{1.0};
    QImage thinImage_{};
    bool isPipetteActive_{false};
    bool isAreaToolActive_{false};
    double areaDrift_{30};
    bool areaUseColor_{false};
    QColor areaColor_{255, 59, 48};
    int areaMode_{0};
    double brushSize_{8};
    bool brushSmart_{false};
    double editTolerance_{12};
    std::vector<QPointF> brushPoints_{};
    bool familyByHue_{true};
    bool familyConnected_{false};
    double familyTolerance_{20};
    std::optional<QPointF> familyPoint_{};
    QImage familyOverlay_{};
    int familyCount_{0};
    int maskBrushMode_{0};
    double maskBrushRadius_{14};
    std::optional<QPointF> lastBrushPoint_{};
    QImage maskOverlay_{};
    QImage previewCutout_{};
    std::optional<QDateTime> simStart_{};
};
