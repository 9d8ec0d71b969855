/*
 * Builds the labels, notes, buttons and dividers of the workshop boxes from the sidebar's fonts
 * and colours, so that the boxes match. The factory functions return widgets owned by the parent
 * passed in. Notes are made hidden and from then on shown or hidden by their text alone. The two
 * widget classes add what a plain label lacks: a line that shortens itself to the width at hand,
 * and a caption joined to a bound number field.
 */
#include "sidebar/WorkshopLook.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/DeferredNumberField.h"
#include "kit/SectionStyles.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarLook.h"

QColor workshopGreen() { return QColor(48, 209, 88); }
QColor workshopRed() { return QColor(255, 69, 58); }

QLabel* workshopTitle(QWidget* parent)
{
    auto* title = new QLabel(parent);
    title->setFont(sidebarFont(9, QFont::Bold));
    // Room above the line for the dots of capital umlauts, which reach past the font's ascent.
    title->setContentsMargins(0, 2, 0, 0);
    setSecondaryText(title);
    return title;
}

QLabel* workshopText(int size, const QColor& color, QWidget* parent, QFont::Weight weight)
{
    auto* text = new QLabel(parent);
    text->setFont(sidebarFont(size, weight));
    text->setWordWrap(true);
    // Characters such as "<" or "&" in a message appear as they are instead of being read as
    // markup.
    text->setTextFormat(Qt::PlainText);
    setTextColor(text, color.isValid() ? color : sidebarPrimaryTextColor());
    return text;
}

QLabel* workshopNote(QWidget* parent)
{
    QLabel* note = workshopText(9, sidebarSecondaryTextColor(), parent);
    // It has no text yet; showNote() reveals it with the first one that is not empty.
    note->hide();
    return note;
}

void showNote(QLabel* note, const QString& text)
{
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

SectionButton* workshopButton(const char* objectName, const char* symbol, QWidget* parent)
{
    SectionButton* button = makeSectionButton(objectName, symbol, parent);
    button->setFont(sidebarFont(10));
    return button;
}

QFrame* workshopDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    // White at alpha 40 of 255, about 16 percent, lets the background show through. A plain frame
    // draws its line in the WindowText colour.
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 40));
    line->setPalette(palette);
    return line;
}

ElidingLabel::ElidingLabel(QWidget* parent) : QWidget(parent), color_(sidebarPrimaryTextColor())
{
    // Ignoring the width hint keeps a long name from widening the panel; the height stays fixed at
    // one line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidingLabel::setText(const QString& text)
{
    // Setting the same text again costs neither a new layout nor a repaint, so frequent refreshes
    // are cheap.
    if (text == text_) return;
    text_ = text;
    // The tooltip carries the whole text, which may be cut short on screen.
    setToolTip(text);
    updateGeometry();
    update();
}

void ElidingLabel::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QSize ElidingLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_), metrics.height()};
}

// A minimum width of zero lets a layout shrink the label as far as it needs.
QSize ElidingLabel::minimumSizeHint() const { return {0, QFontMetrics(font()).height()}; }

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(color_);
    painter.setFont(font());
    // Shortened anew at each paint for the current width, while text_ stays whole, so widening the
    // label brings the hidden part back.
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

LabeledNumberField::LabeledNumberField(Binding<double> value, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    caption_ = new QLabel(this);
    caption_->setFont(sidebarFont(9));
    setSecondaryText(caption_);
    // The binding is moved into the field, which alone reads and writes the value; this widget
    // keeps no copy. The caption stays empty until setCaption() is called.
    field_ = new DeferredNumberField(std::move(value), 3, this);
    field_->setFont(sidebarFont(11));
    field_->setMinimumWidth(40);
    column->addWidget(caption_);
    column->addWidget(field_);
}

void LabeledNumberField::setCaption(const QString& caption) { caption_->setText(caption); }
QString LabeledNumberField::caption() const { return caption_->text(); }
void LabeledNumberField::refresh() { field_->refresh(); }
