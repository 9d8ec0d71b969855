/*
 * Turns elapsed seconds into the state of the spray playback and the cut simulation, and paints
 * that state. The frame functions and the path trimming are pure: equal input gives an equal
 * frame. The two draw functions call them and paint between save and restore, so the caller's
 * painter keeps its settings. The clock at the end just emits ticks and knows nothing of start
 * times, which callers pass in as elapsed seconds.
 */
#include "window/PreviewAnimations.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace PreviewAnimation {

SprayFrame sprayFrame(int stageCount, double elapsedSeconds)
{
    SprayFrame f;
    if (stageCount < 1) return f;
    const int last = stageCount - 1;
    const double t = std::isfinite(elapsedSeconds) ? elapsedSeconds / sprayStageSeconds : 0;
    // With 3 stages at 3.75 s, p is 1.5: stage 1 in full and stage 2 at opacity 0.5. From 5 s on p
    // stays at 2, so the last stage stands still.
    const double p = std::clamp(t, 0.0, static_cast<double>(last));
    f.stage = std::min(static_cast<int>(std::floor(p)), last);
    if (f.stage < last) {
        f.nextOpacity = p - f.stage;
        f.fading = f.nextOpacity > 0;
    }
    return f;
}

CutFrame cutFrame(int pathCount, double elapsedSeconds, double durationSeconds)
{
    CutFrame f;
    f.pathCount = std::max(pathCount, 0);
    // A duration of zero or less, or a time that is not finite, counts as finished. With 4 paths
    // over 8 s, 3 s gives v = 1.5: one path complete and path 1 half cut. At the end k equals the
    // count, so hasActivePath() turns false.
    const double p =
        durationSeconds > 0 && std::isfinite(elapsedSeconds) ? std::clamp(elapsedSeconds / durationSeconds, 0.0, 1.0) : 1.0;
    const double v = f.pathCount * p;
    const int k = static_cast<int>(std::floor(v));
    f.completePaths = std::min(f.pathCount, k);
    f.activePath = k;
    f.activeFraction = v - k;
    return f;
}

TrimmedPath trimPath(const QPainterPath& path, double fraction)
{
    TrimmedPath out;
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    double total = 0;
    for (const QPolygonF& poly : polygons)
        for (qsizetype i = 1; i < poly.size(); ++i) total += QLineF(poly[i - 1], poly[i]).length();
    // The length covers the drawn segments of all subpaths; the jumps between them take no share.
    double remaining = std::clamp(fraction, 0.0, 1.0) * total;
    for (const QPolygonF& poly : polygons) {
        if (poly.isEmpty()) continue;
        out.path.moveTo(poly.first());
        out.end = poly.first();
        for (qsizetype i = 1; i < poly.size(); ++i) {
            const QLineF segment(poly[i - 1], poly[i]);
            if (segment.length() >= remaining) {
                // The length check avoids a division by zero when a segment's two points coincide.
                const QPointF end = segment.length() > 0 ? segment.pointAt(remaining / segment.length()) : poly[i - 1];
                out.path.lineTo(end);
                out.end = end;
                return out;
            }
            remaining -= segment.length();
            out.path.lineTo(poly[i]);
            out.end = poly[i];
        }
    }
    return out;
}

void drawSprayPlayback(QPainter& painter, const QRectF& rect, const std::vector<QImage>& stages, double elapsedSeconds)
{
    if (stages.empty()) return;
    const SprayFrame f = sprayFrame(static_cast<int>(stages.size()), elapsedSeconds);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect, stages[f.stage]);
    if (f.fading) {
        // Multiplied, so an opacity the caller has set still applies.
        painter.setOpacity(painter.opacity() * f.nextOpacity);
        painter.drawImage(rect, stages[f.stage + 1]);
    }
    painter.restore();
}

void drawCutSimulation(QPainter& painter, const QRectF& rect, const std::vector<QPainterPath>& paths,
                       double elapsedSeconds, double durationSeconds)
{
    painter.save();
    painter.fillRect(rect, QColor(0, 0, 0, qRound(0.45 * 255)));
    const CutFrame f = cutFrame(static_cast<int>(paths.size()), elapsedSeconds, durationSeconds);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    QPainterPath done;
    for (int i = 0; i < f.completePaths; ++i) done.addPath(paths[i]);
    painter.setPen(QPen(QColor(255, 149, 0), 1.2));
    painter.drawPath(done);
    if (f.hasActivePath()) {
        const TrimmedPath trimmed = trimPath(paths[f.activePath], f.activeFraction);
        painter.setPen(QPen(QColor(255, 204, 0), 1.8));
        painter.drawPath(trimmed.path);
        if (trimmed.end) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 59, 48));
            painter.drawEllipse(*trimmed.end, 4.0, 4.0);
        }
    }
    painter.restore();
}

}  // namespace PreviewAnimation

PreviewAnimationClock::PreviewAnimationClock(QObject* parent) : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, &PreviewAnimationClock::tick);
}

void PreviewAnimationClock::setRunning(bool running)
{
    // Starting an active QTimer restarts its interval, so repeated calls with the same value must
    // not reach it.
    if (running == timer_.isActive()) return;
    if (running)
        timer_.start();
    else
        timer_.stop();
}
