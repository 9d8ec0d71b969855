/*
 * Picks the layers to draw, builds the outline of a bridge preview and paints overlays with a
 * painter supplied by the caller. Nothing is kept between calls. For the format, formatPreview()
 * works in millimetres, and its result goes both to formatWarningText() and to drawFormatFrame(),
 * which scales it to pixels. drawLayer() and drawWeakSpots() leave their pen and brush set on the
 * painter, while drawFormatFrame() and drawBridgeToolPoints() restore what they found.
 */
#include "window/PreviewOverlayPainter.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "kit/LanguageService.h"

using stencil::BridgeStyle;

namespace PreviewOverlayPainter {

// The width must be above zero because the dash lengths are divided by it. Width 1.6 with 5 on and
// 4 off gives a pattern of 3.125 and 2.5. Flat caps keep the dashes at that length.
QPen dashedPen(const QColor& color, double width, double on, double off)
{
    QPen pen(color, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setDashPattern({on / width, off / width});
    return pen;
}

std::vector<int> drawnLayers(const std::vector<stencil::Uuid>& layerIDs, int activeLayerIndex, bool isAdhesive,
                             const std::set<stencil::Uuid>& adhesiveSelection, bool cumulative)
{
    std::vector<int> out;
    const int count = static_cast<int>(layerIDs.size());
    if (isAdhesive) {
        for (int i = 0; i < count; ++i)
            if (adhesiveSelection.empty() || adhesiveSelection.count(layerIDs[i])) out.push_back(i);
    } else if (cumulative && count > 0) {
        // The active index is clamped here, so with five layers -1 draws the first and 9 draws all
        // five. The single-layer branch below draws nothing for such an index.
        const int n = std::max(0, std::min(count - 1, activeLayerIndex));
        for (int i = 0; i <= n; ++i) out.push_back(i);
    } else if (activeLayerIndex >= 0 && activeLayerIndex < count) {
        out.push_back(activeLayerIndex);
    }
    return out;
}

QPainterPath bridgePreviewPath(BridgeStyle style, QPointF from, QPointF to, double width)
{
    // Sideways shift of the two inner control points as a share of the length. Opposite signs bend
    // the line to one side and then the other; zeros leave it straight.
    double k1 = 0, k2 = 0;
    if (style == BridgeStyle::curved) {
        k1 = 0.22;
        k2 = -0.22;
    } else if (style == BridgeStyle::natural) {
        k1 = 0.18;
        k2 = -0.10;
    }
    const QPointF d = to - from;
    // The lower limit of 1 avoids a division by zero. With equal end points d is zero too, so all
    // control points fall on the same spot.
    const double length = std::max(std::hypot(d.x(), d.y()), 1.0);
    const QPointF n(-d.y() / length, d.x() / length);
    const QPointF p1 = from + 0.33 * d + k1 * length * n;
    const QPointF p2 = from + 0.66 * d + k2 * length * n;
    constexpr int samples = 25;
    std::array<QPointF, samples> b;
    for (int i = 0; i < samples; ++i) {
        const double t = i / 24.0;
        const double u = 1 - t;
        // A cubic Bézier curve, sampled at 25 values of t from 0 to 1.
        b[i] = u * u * u * from + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * to;
    }
    std::array<QPointF, samples> left, right;
    for (int i = 0; i < samples; ++i) {
        // The direction comes from the two neighbouring samples; at either end the sample itself
        // stands in for the missing neighbour.
        const QPointF tangent = b[std::min(i + 1, 24)] - b[std::max(i - 1, 0)];
        const double tl = std::max(std::hypot(tangent.x(), tangent.y()), 0.0001);
        const QPointF normal(-tangent.y() / tl, tangent.x() / tl);
        double w = width;
        // The widening is strongest at the ends and fades quickly: 1.9 × width at sample 0, about
        // 1.13 at sample 6 and 1 at sample 12. The inner limit of 0 keeps pow from getting a
        // negative base through rounding.
        if (style != BridgeStyle::straight)
            w = (std::pow(std::max(std::sin(-M_PI * i / 24.0) + 1, 0.0), 1.6) * 0.9 + 1) * width;
        left[i] = b[i] + normal * (w / 2);
        right[i] = b[i] - normal * (w / 2);
    }
    QPainterPath path;
    path.moveTo(left[0]);
    for (int i = 1; i < samples; ++i) path.lineTo(left[i]);
    // The right edge runs backwards so that the outline goes round the ribbon; forwards it would
    // cross over itself.
    for (int i = samples - 1; i >= 0; --i) path.lineTo(right[i]);
    path.closeSubpath();
    return path;
}

FormatPreview formatPreview(const FormatInputs& in)
{
    FormatPreview out;
    if (in.workWidth <= 0 || in.motifWidthMM <= 0) return out;
    // The height follows from the picture's proportions: 1000 × 800 pixels at 200 mm wide give 160
    // mm.
    const double motifH = in.workHeight * in.motifWidthMM / in.workWidth;
    const double radius = (in.passmarkTypeHole ? in.holeDiameterMM : in.passmarkSizeMM) / 2;
    const bool marks = in.passmarksEnabled && !in.isAdhesive;
    // With no format chosen, the motif's own size stands in for it and only the mark centres are
    // kept. The layout stays empty and both warnings stay false, so marks are drawn but no frame.
    if (!in.formatSizeMM) {
        out.passmarkCenters = stencil::FormatLayout::compute(in.motifWidthMM, motifH, in.motifWidthMM, motifH,
                                                             in.frameMarginMM, radius, marks)
                                  .passmarkCenters;
        return out;
    }
    const stencil::FormatLayout layout = stencil::FormatLayout::compute(
        in.motifWidthMM, motifH, in.formatSizeMM->width, in.formatSizeMM->height, in.frameMarginMM, radius, marks);
    out.layout = layout;
    out.passmarkCenters = layout.passmarkCenters;
    out.passmarksOutside = layout.passmarksOutside;
    out.motifOutside = layout.motifOutside;
    return out;
}

QString formatWarningText(const FormatPreview& preview)
{
    if (preview.motifOutside) return loc("Das Motiv ist größer als das gewählte Format.");
    if (preview.passmarksOutside) return loc("Passermarken liegen außerhalb des gewählten Formats.");
    return {};
}

void drawFormatFrame(QPainter& painter, const FormatPreview& preview, const FormatInputs& in, double s,
                     double zoomScale)
{
    // At zoom 2 the pen is 0.8 wide, which a painter scaled by 2 shows as 1.6. The limit of 0.2
    // caps the pen at 8 units.
    const double z = std::max(0.2, zoomScale);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dashedPen(formatPink, 1.6 / z, 5 / z, 4 / z));
    if (preview.layout) {
        const stencil::Rect& r = preview.layout->formatRect;
        painter.drawRect(QRectF(r.x * s, r.y * s, r.width * s, r.height * s));
    }
    for (const stencil::Point& c : preview.passmarkCenters) {
        const QPointF centre(c.x * s, c.y * s);
        if (in.passmarkTypeHole) {
            const double r = in.holeDiameterMM * 0.5 * s;
            painter.drawEllipse(centre, r, r);
        } else {
            const double h = in.passmarkSizeMM * 0.5 * s;
            painter.drawLine(centre - QPointF(h, 0), centre + QPointF(h, 0));
            painter.drawLine(centre - QPointF(0, h), centre + QPointF(0, h));
        }
    }
    painter.restore();
}

void drawLayer(QPainter& painter, const QPainterPath& paths, const QColor& color, const std::vector<QPointF>& bridges)
{
    QColor fill = color;
    fill.setAlphaF(0.85f * color.alphaF());
    painter.setBrush(fill);
    // An opaque colour gives the contour an alpha of 102, a half transparent one 51.
    painter.setPen(QPen(QColor(0, 0, 0, qRound(0.4 * 255 * color.alphaF())), 0.8));
    painter.drawPath(paths);
    painter.setBrush(orange);
    painter.setPen(QPen(Qt::white, 1));
    // The markers keep their full strength even when the layer's colour is faint.
    for (const QPointF& p : bridges) painter.drawEllipse(p, 3.5, 3.5);
}

void drawWeakSpots(QPainter& painter, const std::vector<stencil::Point>& hotspots)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(red, 2));
    // The points are used as they are, without the millimetre scale that drawFormatFrame()
    // applies.
    for (const stencil::Point& p : hotspots) painter.drawEllipse(QPointF(p.x, p.y), 7.0, 7.0);
}

void drawBridgeToolPoints(QPainter& painter, const std::optional<stencil::Point>& start,
                          const std::optional<stencil::Point>& hover)
{
    painter.save();
    if (start) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(yellow);
        painter.drawEllipse(QPointF(start->x, start->y), 5.0, 5.0);
    }
    // Drawn last, so the ring lies over the start point when both are close together. It sets its
    // own pen because the start point has switched the pen off.
    if (hover) {
        QColor halo = red;
        halo.setAlphaF(0.2f);
        painter.setBrush(halo);
        painter.setPen(QPen(red, 2));
        painter.drawEllipse(QPointF(hover->x, hover->y), 8.0, 8.0);
    }
    painter.restore();
}

}  // namespace PreviewOverlayPainter
