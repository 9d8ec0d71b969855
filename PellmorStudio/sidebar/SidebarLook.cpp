#include "sidebar/SidebarLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include "kit/KitIcons.h"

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

QColor sidebarPrimaryTextColor() { return QColor(230, 231, 235); }
QColor sidebarSecondaryTextColor() { return QColor(160, 162, 170); }
QColor sidebarOrange() { return QColor(255, 159, 10); }

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    }
    widget->setPalette(palette);
}

void setSecondaryText(QWidget* widget) { setTextColor(widget, sidebarSecondaryTextColor()); }

QPixmap sidebarSymbol(const QString& name, const QColor& color, int pointSize, const QWidget* widget)
{
    const qreal ratio = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
    QPixmap pixmap = tintedSymbol(name, pointSize, color, ratio);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
