/*
 * Paints rulers along the top and left edges of the canvas, a dashed outline of the framed sheet
 * and a plate with the overall size. Lengths are millimetres counted from the sheet's outer edge,
 * and one pair of mappings turns them into canvas points for ticks and outline alike. draw asks
 * for the ticks of each axis and leaves out labels that would collide with the size plate. Nothing
 * is kept between calls: everything derives from the inputs, and the painter's state is restored
 * at the end.
 */
#include "window/RulerRenderer.h"

#include <QFont>
#include <QPainter>
#include <array>
#include <cmath>

#include "kit/LanguageService.h"
#include "kit/UnitFormat.h"

namespace RulerRenderer {
namespace {
// Both lists must stay in ascending order, as the first step that fits is taken and the last one
// is the fallback.
constexpr std::array<double, 7> mmSteps{5, 10, 20, 50, 100, 200, 500};
constexpr std::array<double, 7> inchSteps{0.25, 0.5, 1, 2, 5, 10, 20};

// Has to hold before any mapping: the work width and the millimetres per pixel are both divisors
// below.
bool drawable(const Inputs& in) { return in.workWidth >= 1 && in.workHeight >= 1 && in.motifWidthMM > 0; }
double frameMM(const Inputs& in) { return in.withFrame ? in.frameMarginMM : 0; }
double mmPerPixel(const Inputs& in) { return in.motifWidthMM / in.workWidth; }
double totalWidthMM(const Inputs& in) { return in.motifWidthMM + 2 * frameMM(in); }
// The width's scale serves the height too, since work pixels count as square.
double totalHeightMM(const Inputs& in) { return mmPerPixel(in) * in.workHeight + 2 * frameMM(in); }

// Canvas x of a length from the sheet's left edge. The frame is taken off first, so the picture's
// own edge lies at v = frame, and the picture's middle sits at the canvas middle plus the pan.
// With 1000 pixels for 200 mm, a 10 mm frame, zoom 0.5 and an unpanned canvas 800 wide, v = 110
// lands at 400 and v = 10 at (0 - 500) * 0.5 + 400 = 150.
double screenX(const Inputs& in, double v)
{
    const double cx = in.canvas.width() / 2 + in.panOffset.x();
    return ((v - frameMM(in)) / mmPerPixel(in) - in.workWidth / 2.0) * in.zoomScale + cx;
}
double screenY(const Inputs& in, double v)
{
    const double cy = in.canvas.height() / 2 + in.panOffset.y();
    return ((v - frameMM(in)) / mmPerPixel(in) - in.workHeight / 2.0) * in.zoomScale + cy;
}

// Measuring and painting both take this font; a different one in either place would make the
// collision check wrong.
QFont labelFont()
{
    QFont font;
    font.setPointSizeF(9);
    font.setWeight(QFont::Normal);
    return font;
}
QFont sizeFont()
{
    QFont font = labelFont();
    font.setPointSizeF(10);
    font.setWeight(QFont::DemiBold);
    return font;
}
}  // namespace

// Takes the smallest step whose labelled ticks are at least 50 points apart, or the largest one if
// none is. At 3 points per mm, 5 and 10 mm give 15 and 30 points, 20 mm gives 60: major 20, minor
// 4. In inches the same scale picks 1 in (76.2 points); the result is in millimetres either way.
Step chooseStep(double pointsPerMM, bool inch)
{
    const double unit = inch ? mmPerInch : 1.0;
    const auto& candidates = inch ? inchSteps : mmSteps;
    double major = candidates.back();
    for (double c : candidates) {
        if (unit * c * pointsPerMM >= 50) {
            major = c;
            break;
        }
    }
    return {major * unit, major / 5 * unit};
}

std::vector<Tick> ticks(const Inputs& in, Axis axis)
{
    std::vector<Tick> out;
    if (!drawable(in)) return out;
    const Step step = chooseStep(in.zoomScale / mmPerPixel(in), in.inch);
    // Written as a negation so that a value that is not a number stops here too; with such a step
    // the loop below would never end.
    if (!(step.minorMM > 0)) return out;
    const double total = axis == Axis::top ? totalWidthMM(in) : totalHeightMM(in);
    const double lowest = axis == Axis::top ? leftBand : topBand;
    const double highest = axis == Axis::top ? in.canvas.width() : in.canvas.height();
    for (long long i = 0;; ++i) {
        // From the tick's number, so long rulers do not drift.
        const double v = static_cast<double>(i) * step.minorMM;
        // The small tolerance keeps a last tick that falls on the sheet's edge but was rounded
        // slightly past it.
        if (v > total + 0.001) break;
        const double at = axis == Axis::top ? screenX(in, v) : screenY(in, v);
        // Positions grow with the tick's number, so past the far edge nothing more can show, while
        // a tick still under the other ruler's band is only skipped because later ones may be
        // visible.
        if (at > highest) break;
        if (at < lowest) continue;
        // A minor step is a fifth of a major one, so every fifth tick, starting with zero, carries
        // a label.
        Tick t{v, at, i % 5 == 0, {}};
        if (t.major) t.label = formatPlainLength(v);
        out.push_back(std::move(t));
    }
    return out;
}

QString sizeText(const Inputs& in)
{
    const QString w = formatLength(0, totalWidthMM(in));
    const QString h = formatLength(0, totalHeightMM(in));
    if (in.withFrame) return locf("Gesamt %@ × %@", {w, h});
    return QStringLiteral("%1 × %2").arg(w, h);
}

// The size text ends 8 points before the right edge and the plate starts 6 points left of it,
// hence the 14 extra: on a canvas 800 wide, a text of 100 gives a plate from 686 to 800.
QRectF sizePlate(const Inputs& in)
{
    const double sizeWidth = QFontMetricsF(sizeFont()).horizontalAdvance(sizeText(in));
    return QRectF(in.canvas.width() - 8 - sizeWidth - 6, 0, sizeWidth + 14, topBand);
}

// Must match where draw puts the text: 2 points and 1 point off the tick or edge, with the
// baseline one ascent below the top.
QRectF labelRect(const Tick& tick, Axis axis)
{
    const QFontMetricsF metrics(labelFont());
    const QSizeF size(metrics.horizontalAdvance(tick.label), metrics.height());
    return axis == Axis::top ? QRectF(QPointF(tick.screen + 2, 1), size) : QRectF(QPointF(2, tick.screen + 1), size);
}

// Only top labels can meet the size plate; the left ruler's ticks begin below the top band, which
// is as tall as the plate.
bool labelShown(const Inputs& in, const Tick& tick, Axis axis)
{
    if (!tick.major || tick.label.isEmpty()) return false;
    // A label running under the size text would show cut off, or not at all: it is left out.
    return axis != Axis::top || !labelRect(tick, axis).intersects(sizePlate(in));
}

void draw(QPainter& painter, const Inputs& in)
{
    if (!drawable(in)) return;
    painter.save();
    const double width = in.canvas.width();
    const double height = in.canvas.height();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRectF(0, 0, width, topBand), QColor(0, 0, 0, qRound(0.7 * 255)));
    painter.fillRect(QRectF(0, 0, leftBand, height), QColor(0, 0, 0, qRound(0.7 * 255)));

    painter.setFont(labelFont());
    const QPen tickPen(QColor(255, 255, 255, qRound(0.85 * 255)), 0.7);
    const QFontMetricsF metrics(labelFont());
    for (const Tick& t : ticks(in, Axis::top)) {
        painter.setPen(tickPen);
        painter.drawLine(QPointF(t.screen, topBand), QPointF(t.screen, t.major ? 9 : 14));
        if (labelShown(in, t, Axis::top)) {
            painter.setPen(Qt::white);
            painter.drawText(QPointF(t.screen + 2, 1 + metrics.ascent()), t.label);
        }
    }
    for (const Tick& t : ticks(in, Axis::left)) {
        painter.setPen(tickPen);
        painter.drawLine(QPointF(leftBand, t.screen), QPointF(t.major ? 21 : 26, t.screen));
        if (labelShown(in, t, Axis::left)) {
            painter.setPen(Qt::white);
            painter.drawText(QPointF(2, t.screen + 1 + metrics.ascent()), t.label);
        }
    }

    const QColor orange(255, 149, 0);
    if (in.withFrame && in.frameMarginMM > 0) {
        QPen dashed(QColor(255, 149, 0, qRound(0.9 * 255)), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dashed.setDashPattern({6, 4});  // line width 1: pen units are points
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        // Lengths 0 and total are the sheet's outer edges, so the outline runs around the frame,
        // not around the picture.
        painter.drawRect(QRectF(QPointF(screenX(in, 0), screenY(in, 0)),
                                QPointF(screenX(in, totalWidthMM(in)), screenY(in, totalHeightMM(in)))));
    }
    // Painted after ticks and outline, so a dash crossing the corner is darkened before the unit
    // is written over it.
    painter.fillRect(QRectF(0, 0, leftBand, topBand), QColor(0, 0, 0, qRound(0.9 * 255)));

    QFont unitFont = labelFont();
    unitFont.setBold(true);
    painter.setFont(unitFont);
    painter.setPen(orange);
    painter.drawText(QRectF(0, 0, leftBand, topBand), Qt::AlignCenter,
                     in.inch ? QStringLiteral("in") : QStringLiteral("mm"));

    painter.setFont(sizeFont());
    // On a plate of the band's colour, so tick lines running under it never mix with it.
    painter.fillRect(sizePlate(in), QColor(30, 30, 33));
    // The right inset of 8 is the one sizePlate reckons with; change both together. The pen is
    // still the orange of the unit.
    painter.drawText(QRectF(0, 0, width - 8, topBand), Qt::AlignRight | Qt::AlignVCenter, sizeText(in));
    painter.restore();
}

}  // namespace RulerRenderer
