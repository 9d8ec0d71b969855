#pragma once
// Fonts and text colours shared by the sidebar's sections, so that every row of the panel uses the same
// sizes and greys.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QWidget;

// The application font at the nominal `size`, with the given weight.
QFont sidebarFont(int size, QFont::Weight weight = QFont::Normal);
// Same, with digits of equal width (values beside sliders).
QFont sidebarMonospacedDigitsFont(int size);

QColor sidebarPrimaryTextColor();
QColor sidebarSecondaryTextColor();
QColor sidebarOrange();

// Shows `widget`'s text in the secondary colour.
void setSecondaryText(QWidget* widget);
void setTextColor(QWidget* widget, const QColor& color);

// A symbol of the icon set in one colour, `pointSize` points high, for `widget`'s screen.
QPixmap sidebarSymbol(const QString& name, const QColor& color, int pointSize, const QWidget* widget = nullptr);
