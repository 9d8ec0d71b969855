#include "sidebar/SidebarLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include "kit/KitIcons.h"

// The panel's sizes are those of a compact desktop panel whose controls have fixed pixel widths; the texts
// are sized in pixels too (one more than the nominal size, as the desktop fonts here run small), so that
// captions and controls keep their proportions on any screen resolution.
QFont sidebarFont(int size, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(size + 1);
    font.setWeight(weight);
    return font;
}

QFont sidebarMonospacedDigitsFont(int size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(size + 1);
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
