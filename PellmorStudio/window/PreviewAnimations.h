#pragma once
// The two moving layers of the preview — the spray playback, fading stage to stage, and the cut
// simulation, drawing the cut contours with the cutting head — and the clock that redraws them. Each
// frame is computed from the time since its start, so a late frame never drifts; the timer runs only
// while something moves, so an idle window uses no CPU.

#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <optional>
#include <vector>

class QPainter;

namespace PreviewAnimation {
inline constexpr double sprayStageSeconds = 2.5;

// Which stages the playback shows `elapsed` seconds after its start: `stage` in full and, while it fades
// into the next, `stage + 1` at `nextOpacity`.
struct SprayFrame {
    int stage = 0;
    bool fading = false;
    double nextOpacity = 0;
};
SprayFrame sprayFrame(int stageCount, double elapsedSeconds);

// How far the cut simulation of `pathCount` paths is: `completePaths` are cut; path `activePath` (when
// below the count) is cut up to `activeFraction` of its length. Every path takes the same time.
struct CutFrame {
    int completePaths = 0;
    int activePath = 0;
    double activeFraction = 0;
    bool hasActivePath() const { return activeFraction >= 0 && activePath >= 0 && activePath < pathCount; }
    int pathCount = 0;
};
CutFrame cutFrame(int pathCount, double elapsedSeconds, double durationSeconds);

// The part of `path` from its start to `fraction` of its length (flattened), and its end point.
struct TrimmedPath {
    QPainterPath path;
    std::optional<QPointF> end;
};
TrimmedPath trimPath(const QPainterPath& path, double fraction);

// Painting, in work-image pixels over `rect`.
void drawSprayPlayback(QPainter& painter, const QRectF& rect, const std::vector<QImage>& stages, double elapsedSeconds);
void drawCutSimulation(QPainter& painter, const QRectF& rect, const std::vector<QPainterPath>& paths,
                       double elapsedSeconds, double durationSeconds);
}  // namespace PreviewAnimation

// Ticks at the display rate while `setRunning(true)`; stops otherwise.
class PreviewAnimationClock final : public QObject {
    Q_OBJECT
public:
    explicit PreviewAnimationClock(QObject* parent = nullptr);
    void setRunning(bool running);
    bool isRunning() const { return timer_.isActive(); }

signals:
    void tick();

private:
    QTimer timer_;
};
