/*
 * Looks symbols up by name and recolours them, using the drawing's alpha as a mask.
 */
#include "kit/KitIcons.h"

#include <QPainter>

QIcon kitIcon(const QString& name)
{
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.svg").arg(name)));
}

QPixmap tintedSymbol(const QString& name, int logicalSize, const QColor& color, qreal devicePixelRatio)
{
    // Device pixels: 16 points at ratio 1.5 give 24.
    const int side = qMax(1, qRound(logicalSize * devicePixelRatio));
    QPixmap shape = QIcon(QStringLiteral(":/icons/%1.svg").arg(name)).pixmap(side, side);
    if (shape.isNull()) shape = kitIcon(name).pixmap(side, side);
    QPixmap result(side, side);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.drawPixmap(QRect(0, 0, side, side), shape);
        // SourceIn keeps the shape's alpha and replaces its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    }
    // Set last, so the painting above counts in device pixels.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}
