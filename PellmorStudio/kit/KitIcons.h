#pragma once
// Symbols of the user interface: our own small SVG drawings under :/icons/<name>.svg, looked up by name
// through the icon theme first (a theme may supply its own), then the bundled drawing.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

QIcon kitIcon(const QString& name);
// The symbol drawn in one colour (the drawings are black shapes on transparent ground), at `logicalSize`
// points for a screen with `devicePixelRatio`.
QPixmap tintedSymbol(const QString& name, int logicalSize, const QColor& color, qreal devicePixelRatio = 1.0);
