#pragma once
// What the preview shows and how: zoom and pan, the display switches of the options bar and the edit
// toolbar, the sizes the sidebar edits (motif, frame, registration marks), and the tool state the overlays
// draw. The window owns one and hands it to the preview's widgets; they read and write the fields directly
// and call `touch()` after a write so every view of it repaints.

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <optional>
#include <vector>

#include "StencilCore/model/StencilEnums.h"

class PreviewState final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Zoom 1, pan zero, no pan drag in progress.
    void resetZoom()
    {
        zoomScale = 1;
        panOffset = {};
        panStartOffset.reset();
    }
    void touch() { emit changed(); }

    // Zoom and pan: screen = canvas centre + panOffset + zoomScale × (work point − work centre).
    double zoomScale = 1;
    QPointF panOffset;
    std::optional<QPointF> panStartOffset;

    // Picture and contours.
    stencil::SubstrateBackground selectedSubstrate = stencil::SubstrateBackground::white;
    bool showColorOverlay = true;
    double opacityVal = 0.85;
    bool showContourPreview = true;
    bool isCumulativeMode = false;
    bool isPartBSelected = false;
    int subFoilSelection = 0;

    // Sizes in millimetres.
    double motifWidthMM = 200;
    double frameMarginMM = 10;
    double passmarkSizeMM = 5;
    double holeDiameterMM = 3;
    bool passmarkTypeHole = false;

    // Before/after comparison.
    bool compareMode = false;
    double compareFraction = 0.5;

    // Aids (stored settings are mirrored here by the window).
    bool showRulers = false;
    bool rulersWithFrame = false;
    bool showFormatFrame = false;
    bool scrollZoomsPreview = false;
    bool thinWarning = false;
    double thinMM = 1.0;

    // Tools.
    bool isBridgeToolActive = false;
    int maskBrushMode = 0;  // 0 off, 1 paints subject, 2 paints background
    bool isAreaToolActive = false;
    int areaMode = 0;  // 0 flatten, 1 brush, 2 replace, 3 colour family
    std::vector<QPointF> brushPoints;
    QColor areaColor{255, 59, 48};
    double brushSize = 8;
    QImage familyOverlay;

    // Start of the running cut simulation; its fixed length in seconds.
    std::optional<QDateTime> simStart;
    static constexpr double simDuration = 8.0;

signals:
    void changed();
};
