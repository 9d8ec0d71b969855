#pragma once
// Rulers along the top and left edges of the preview, in millimetres or inches. They follow zoom and pan,
// choose a step that keeps labelled ticks at least 50 points apart, and with the frame included start at
// the frame's outer edge, outline it and name the total size. Drawn in screen points of the canvas.

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

class QPainter;

namespace RulerRenderer {
inline constexpr double topBand = 18;
inline constexpr double leftBand = 30;

struct Inputs {
    int workWidth = 0;
    int workHeight = 0;
    double motifWidthMM = 0;
    double frameMarginMM = 0;
    bool withFrame = false;
    double zoomScale = 1;
    QPointF panOffset;
    bool inch = false;
    QSizeF canvas;
};

// Major and minor step in millimetres.
struct Step {
    double majorMM = 0;
    double minorMM = 0;
};
Step chooseStep(double pointsPerMM, bool inch);

enum class Axis { top, left };
struct Tick {
    double valueMM = 0;  // from the ruler's zero
    double screen = 0;   // x on the top ruler, y on the left one
    bool major = false;
    QString label;       // major ticks only
};
// The ticks drawn on one ruler (those under the other band or beyond the edge are left out).
std::vector<Tick> ticks(const Inputs& in, Axis axis);
// "200 mm × 150 mm", or "Gesamt …" with the frame included.
QString sizeText(const Inputs& in);
// The plate at the right end of the top band that carries sizeText.
QRectF sizePlate(const Inputs& in);
// Where a major tick's label is written on its ruler.
QRectF labelRect(const Tick& tick, Axis axis);
// Whether a major tick's label is written: not when the size plate would cover any of it.
bool labelShown(const Inputs& in, const Tick& tick, Axis axis);

void draw(QPainter& painter, const Inputs& in);
}  // namespace RulerRenderer
