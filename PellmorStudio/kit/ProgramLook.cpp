/*
 * Gives the application one dark look by pairing a proxy around Fusion with a fixed palette. The
 * proxy answers for itself whether dialog buttons carry icons and how a check box is painted, and
 * hands the rest on to Fusion. Its check box takes the base and accent colours from the palette in
 * the style option, so style and palette belong together; applyProgramLook sets the style first,
 * then the palette.
 */
#include "kit/ProgramLook.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace {
// Fusion, with buttons of alerts and dialogs as plain words: the generic icons some desktops add to
// "OK" but not to "Speichern" or "Abbrechen" would make one button of a row look different.
class ProgramStyle final : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the style it is given, so each instance has a Fusion base of
    // its own and deletes it.
    ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_DialogButtonBox_ButtonsHaveIcons) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // Returning here matters: going on to the base class would paint Fusion's own box over
        // this one.
        if (element == PE_IndicatorCheckBox) {
            drawCheckBox(*option, *painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    // Fusion draws the box in the base colour with an edge darker than the window: on our dark window it
    // cannot be seen. A light edge around an unticked box, a box in the accent colour when ticked.
    static void drawCheckBox(const QStyleOption& option, QPainter& painter)
    {
        const bool enabled = option.state & State_Enabled;
        const bool ticked = option.state & State_On;
        const bool partly = option.state & State_NoChange;
        QColor edge = enabled ? QColor(150, 153, 162) : QColor(86, 88, 95);
        if (enabled && (option.state & State_MouseOver)) edge = edge.lighter(125);
        QColor fill = option.palette.color(QPalette::Base);
        // A partly ticked box is filled like a ticked one. The edge takes the fill colour, which
        // also drops the hover tint set above, so hovering shows only on an unticked box.
        if (ticked || partly) {
            fill = enabled ? option.palette.color(QPalette::Highlight) : QColor(78, 80, 86);
            edge = fill;
        }
        const qreal side = std::min(option.rect.width(), option.rect.height());
        // Centres a square in the indicator's rectangle. For 16 by 20 at the origin, side is 16
        // and the box starts at (0.5, 2.5) and measures 15 by 15; the half pixel puts the middle
        // of the edge line on a pixel's centre.
        const QRectF box(option.rect.x() + (option.rect.width() - side) / 2 + 0.5,
                         option.rect.y() + (option.rect.height() - side) / 2 + 0.5, side - 1, side - 1);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(edge, 1.2));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 3, 3);
        const QColor mark = enabled ? QColor(16, 17, 19) : QColor(150, 152, 158);
        // The mark grows with the box but never gets thinner than 1.6: side 16 gives 2, side 12
        // would give 1.5 and is raised.
        painter.setPen(QPen(mark, std::max<qreal>(1.6, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        if (ticked) {
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.72);
            tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.30);
            painter.drawPath(tick);
        } else if (partly) {
            painter.drawLine(QPointF(box.left() + box.width() * 0.27, box.center().y()),
                             QPointF(box.right() - box.width() * 0.27, box.center().y()));
        }
        painter.restore();
    }
};
}  // namespace

QPalette programPalette()
{
    QPalette p;
    const QColor window(30, 31, 34), base(22, 23, 26), text(230, 231, 235), disabledText(120, 122, 128);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(36, 37, 41));
    p.setColor(QPalette::ToolTipBase, QColor(45, 46, 50));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(48, 49, 54));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(70, 72, 78));
    p.setColor(QPalette::Midlight, QColor(58, 60, 66));
    p.setColor(QPalette::Mid, QColor(64, 66, 72));
    p.setColor(QPalette::Dark, QColor(16, 17, 19));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(77, 163, 255));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Link, QColor(77, 163, 255));
    // Must follow the calls above: setColor without a group writes all colour groups, so an
    // earlier disabled colour would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

QStyle* newProgramStyle() { return new ProgramStyle; }

void applyProgramLook()
{
    // QApplication takes ownership of the style. Changing the style can reset the application
    // palette, so the program's palette has to be set afterwards.
    QApplication::setStyle(newProgramStyle());
    QApplication::setPalette(programPalette());
}
