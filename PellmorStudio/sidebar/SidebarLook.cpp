#include "sidebar/SidebarLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include "kit/KitIcons.h"
#include "kit/SectionStyles.h"

// Sizes are the panel design's, scaled to the desktop font as every kit control does.
QFont sidebarFont(int size, QFont::Weight weight) { return kitFont(QApplication::font(), size, weight); }

QFont sidebarMonospacedDigitsFont(int size)
{
    return kitFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), size);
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
