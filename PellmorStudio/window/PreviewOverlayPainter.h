#pragma once
// What the preview draws over the picture in work-image pixels: the layers' colour areas and contours with
// their bridge markers, weeding lines, weak spots, tile grid, the ribbon of a bridge being placed, the
// format frame with the registration marks and the points of the bridge tool. Line widths are work pixels
// (they grow with the zoom) except the format frame's, which stays the same on screen.

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <optional>
#include <set>
#include <vector>

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Uuid.h"
#include "StencilCore/model/FormatLayout.h"
#include "StencilCore/model/StencilEnums.h"

class QPainter;

namespace PreviewOverlayPainter {

// The platform colours the overlays use.
inline const QColor orange{255, 149, 0};
inline const QColor yellow{255, 204, 0};
inline const QColor red{255, 59, 48};
inline const QColor cyan{50, 173, 230};
inline const QColor formatPink{242, 89, 191};

// A pen of `width` with a dash of `on`/`off` given in the same units as the width (Qt counts dashes in
// pen widths).
QPen dashedPen(const QColor& color, double width, double on, double off);

// Positions of the layers drawn: the adhesive choice (all when empty) in adhesive mode, else the first up
// to the active one in cumulative view, else the active one (none when it is outside the list).
std::vector<int> drawnLayers(const std::vector<stencil::Uuid>& layerIDs, int activeLayerIndex, bool isAdhesive,
                             const std::set<stencil::Uuid>& adhesiveSelection, bool cumulative);

// Ribbon of a bridge from `from` to `to`, `width` wide: straight, or an S-curve 1.9 × width at the ends
// and width in the middle. A zero length gives a path shrunk to the point, never NaN.
QPainterPath bridgePreviewPath(stencil::BridgeStyle style, QPointF from, QPointF to, double width);

// Where the format and registration marks sit around the motif.
struct FormatPreview {
    std::optional<stencil::FormatLayout> layout;
    std::vector<stencil::Point> passmarkCenters;
    bool passmarksOutside = false;
    bool motifOutside = false;
};
struct FormatInputs {
    int workWidth = 0;
    int workHeight = 0;
    double motifWidthMM = 0;
    double frameMarginMM = 0;
    double passmarkSizeMM = 0;
    double holeDiameterMM = 0;
    bool passmarkTypeHole = false;
    bool passmarksEnabled = false;
    bool isAdhesive = false;
    std::optional<stencil::Size> formatSizeMM;
};
FormatPreview formatPreview(const FormatInputs& in);
// The banner text for a format preview: the motif first, then the marks; empty when all fits.
QString formatWarningText(const FormatPreview& preview);

// Frame and marks; `pixelsPerMM` = work width ÷ motif width; line width and dashes divided by the zoom
// (taken as at least 0.2).
void drawFormatFrame(QPainter& painter, const FormatPreview& preview, const FormatInputs& in, double pixelsPerMM,
                     double zoomScale);
// One layer: the even-odd fill at 0.85, a thin dark contour, and the bridge markers. A colour that is
// not opaque makes fill and contour as much fainter.
void drawLayer(QPainter& painter, const QPainterPath& paths, const QColor& color, const std::vector<QPointF>& bridges);
void drawWeakSpots(QPainter& painter, const std::vector<stencil::Point>& hotspots);
void drawBridgeToolPoints(QPainter& painter, const std::optional<stencil::Point>& start,
                          const std::optional<stencil::Point>& hover);
}  // namespace PreviewOverlayPainter
