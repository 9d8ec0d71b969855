#include "sidebar/SidebarLook.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QFontDatabase>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QWidget>

QFont sidebarFont(int pointSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

QFont sidebarMonospacedDigitsFont(int pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize);
    return font;
}

QColor sidebarPrimaryTextColor() { return QColor(235, 235, 240); }
QColor sidebarSecondaryTextColor() { return QColor(160, 162, 170); }
QColor sidebarOrange() { return QColor(255, 159, 10); }

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void setSecondaryText(QWidget* widget) { setTextColor(widget, sidebarSecondaryTextColor()); }

QPixmap sidebarSymbol(const QString& name, const QColor& color, int pointSize)
{
    const QIcon icon = QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.svg").arg(name)));
    if (icon.isNull() || (icon.availableSizes().isEmpty() && !QFile::exists(QStringLiteral(":/icons/%1.svg").arg(name))))
        return QPixmap();
    const int side = qMax(8, int(pointSize * 1.4));
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    icon.paint(&painter, QRect(0, 0, side, side));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(0, 0, side, side), color);
    return pixmap;
}

QColor sidebarSectionTint(const QString& sectionId)
{
    static const QHash<QString, QColor> tints{
        {QStringLiteral("VORLAGE & ANSICHT"), QColor(77, 163, 255)},
        {QStringLiteral("MATERIAL & PROFILE"), QColor(255, 138, 61)},
        {QStringLiteral("FARBSEPARATION & DETAILS"), QColor(143, 107, 255)},
        {QStringLiteral("GEOMETRIE & PASSMARKEN"), QColor(61, 220, 132)},
        {QStringLiteral("FERTIGUNGS-MODUS"), QColor(255, 210, 63)},
        {QStringLiteral("EXTRAS"), QColor(45, 212, 191)},
        {QStringLiteral("SPRAY"), QColor(163, 230, 53)},
        {QStringLiteral("WERKSTATT"), QColor(148, 163, 184)},
        {QStringLiteral("ÜBERGABE & EXPORT"), QColor(229, 231, 235)},
    };
    return tints.value(sectionId, QColor(77, 163, 255));
}

QColor sidebarPanelBackground() { return QColor(27, 28, 31); }
