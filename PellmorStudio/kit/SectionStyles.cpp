/*
 * Supplies the colours, fonts, icon titles and buttons of the sidebar sections. A section's colour
 * is stored once, as a property on its container, and each button looks it up through its parents
 * whenever it paints, so buttons need not be told about a change, only repainted. A button derives
 * its size hints and its painting from the same insets and font metrics; these must stay in step,
 * or text gets cut off although the layout gave the button its full size.
 */
#include "kit/SectionStyles.h"
#include "kit/WrappingLabel.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include "kit/KitIcons.h"

namespace {

// The one name under which setSectionTint writes and sectionTint reads. A different spelling on
// either side would raise no error and leave the default colour.
const char* const tintProperty = "pellmorSectionTint";

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

}  // namespace

QColor sidebarBackground()
{
    static const QColor color(17, 18, 20);
    return color;
}

QColor panelBackground()
{
    static const QColor color(27, 28, 31);
    return color;
}

QColor defaultSectionTint()
{
    static const QColor color(77, 163, 255);
    return color;
}

QColor sectionTintColor(const QString& sectionId)
{
    // The keys are the section ids, German and independent of the display language. An id not
    // listed gets the default tint.
    static const QHash<QString, QColor> tints = {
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
    return tints.value(sectionId, defaultSectionTint());
}

// Works on a copy, so family and other traits of the base font survive. Sizes are given in design
// points and scaled: 10 becomes 8.2 points.
QFont kitFont(const QFont& base, qreal designPoints, QFont::Weight weight)
{
    QFont font = base;
    font.setPointSizeF(designPoints * 0.82);
    font.setWeight(weight);
    return font;
}

void setSectionTint(QWidget* container, const QColor& tint)
{
    // Setting a dynamic property repaints nothing by itself, hence the explicit updates, which
    // reach nested children too.
    container->setProperty(tintProperty, tint);
    container->update();
    for (QWidget* child : container->findChildren<QWidget*>()) child->update();
}

QColor sectionTint(const QWidget* widget)
{
    // The search starts at the widget itself and the nearest tint wins, so a tinted box inside a
    // tinted panel keeps its own colour.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant tint = w->property(tintProperty);
        if (tint.isValid()) return tint.value<QColor>();
    }
    return defaultSectionTint();
}

SectionIconLabel::SectionIconLabel(const QString& title, const QString& iconName, const QColor& iconColor,
                                   QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), title_(new WrappingLabel(title, this)), iconName_(iconName),
      iconColor_(iconColor)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(title_, 1, Qt::AlignVCenter);
    // A title longer than its column (a long translation) goes on in a second line.
    icon_->setVisible(!iconName.isEmpty());
    refreshIcon();
}

void SectionIconLabel::setTitle(const QString& title)
{
    title_->setText(title);
}

QString SectionIconLabel::title() const
{
    return title_->text();
}

void SectionIconLabel::setIconColor(const QColor& color)
{
    iconColor_ = color;
    refreshIcon();
}

void SectionIconLabel::refreshIcon()
{
    if (iconName_.isEmpty()) return;
    // Follows the height of the title's font, but not below 10: a height of 16 gives 14, one of 11
    // gives 10. The colour is part of the pixmap, so a new colour needs a new pixmap.
    const int side = qMax(10, title_->fontMetrics().height() - 2);
    icon_->setPixmap(tintedSymbol(iconName_, side, iconColor_, devicePixelRatioF()));
}

SectionButton::SectionButton(const QString& text, Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind)
{
    setText(text);
    // Only a toggle can be checked; for the other kinds isChecked stays false.
    setCheckable(kind == Kind::toggle);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool SectionButton::focusNextPrevChild(bool next)
{
    // Qt hands the focus of a button being switched off on to the next control, which would then take
    // keys the user meant for the window (a digit typed into a field, Ctrl+Z swallowed by it). The window
    // takes it back instead.
    if (!isEnabled() && hasFocus()) {
        window()->setFocus(Qt::OtherFocusReason);
        // True reports the focus as dealt with, so Qt does not look for another widget. Tabbing
        // away from an enabled button takes the ordinary way below.
        return true;
    }
    return QAbstractButton::focusNextPrevChild(next);
}

void SectionButton::setIconName(const QString& iconName)
{
    iconName_ = iconName;
    // An icon widens the size hint, so the layout has to ask again; a repaint alone would keep the
    // old width.
    updateGeometry();
    update();
}

QMargins SectionButton::insets() const
{
    switch (kind_) {
    case Kind::standard: return {10, 4, 10, 4};
    case Kind::prominent: return {10, 5, 10, 5};
    case Kind::toggle: return {8, 3, 8, 3};
    }
    return {};
}

// Example for a standard button with an icon, text 60 wide and font height 16: the width is 60 +
// 20 + 20 + 2 = 102 and the height 16 + 8 + 2 = 26.
QSize SectionButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.horizontalAdvance(text());
    if (!iconName_.isEmpty()) width += metrics.height() + 4;
    const QMargins m = insets();
    return {width + m.left() + m.right() + 2, metrics.height() + m.top() + m.bottom() + 2};
}

QSize SectionButton::minimumSizeHint() const
{
    const QMargins m = insets();
    // Lets a narrow column squeeze the button down to about one character's height in width;
    // paintEvent then shortens the text with an ellipsis.
    return {m.left() + m.right() + fontMetrics().height(), sizeHint().height()};
}

SectionButton::Look SectionButton::look() const
{
    const QColor tint = sectionTint(this);
    const QColor primaryText = palette().color(QPalette::WindowText);
    const bool enabled = isEnabled();
    Look result;
    switch (kind_) {
    case Kind::standard:
        result.fill = withOpacity(tint, isDown() ? 0.35 : 0.16);
        result.border = withOpacity(tint, 0.5);
        result.borderWidth = 0.75;
        result.text = primaryText;
        result.opacity = enabled ? 1.0 : 0.4;
        break;
    // Sets no border colour, and paintEvent draws an edge only for a valid one.
    case Kind::prominent:
        result.fill = withOpacity(tint, isDown() ? 0.7 : 0.92);
        result.text = Qt::black;
        result.opacity = enabled ? 1.0 : 0.35;
        break;
    case Kind::toggle:
        result.fill = withOpacity(tint, isChecked() ? 0.55 : 0.16);
        result.border = withOpacity(tint, isChecked() ? 0.95 : 0.5);
        result.borderWidth = isChecked() ? 1.25 : 0.75;
        result.text = isChecked() ? QColor(Qt::white) : primaryText;
        result.opacity = enabled ? 1.0 : 0.4;
        break;
    }
    return result;
}

void SectionButton::paintEvent(QPaintEvent*)
{
    const Look style = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to everything painted below and multiplies with the colours' own alpha: a disabled
    // standard button's fill of 0.16 ends up at 0.064.
    painter.setOpacity(style.opacity);
    const QRectF outer = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(outer, 6, 6);
    painter.fillPath(shape, style.fill);
    if (style.border.isValid()) {
        // Drawn inside the edge: inset by half the line width.
        const qreal half = style.borderWidth / 2;
        QPainterPath edge;
        edge.addRoundedRect(outer.adjusted(half, half, -half, -half), 6 - half, 6 - half);
        painter.setPen(QPen(style.border, style.borderWidth));
        painter.drawPath(edge);
    }
    const QMargins m = insets();
    QRect content = rect().marginsRemoved(m);
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.horizontalAdvance(text());
    const int iconSide = metrics.height() - 2;
    if (!iconName_.isEmpty()) width += iconSide + 4;
    // Centres icon and text as one group. When they are wider than the content, qMax keeps the
    // start at the left inset and the overflow is cut on the right.
    int x = content.left() + qMax(0, (content.width() - width) / 2);
    if (!iconName_.isEmpty()) {
        const QPixmap symbol = tintedSymbol(iconName_, iconSide, style.text, devicePixelRatioF());
        painter.drawPixmap(x, content.center().y() - iconSide / 2, symbol);
        x += iconSide + 4;
    }
    painter.setPen(style.text);
    // QRect::right() is the last column inside the rectangle, so the width needs the extra 1.
    const QRect textRect(x, content.top(), content.right() - x + 1, content.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, textRect.width()));
}
