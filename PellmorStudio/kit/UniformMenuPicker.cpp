/*
 * A button that draws itself as a closed pop-up field and opens a checkable menu below when
 * clicked. It keeps the titles and two callbacks, one that tells whether an entry is selected and
 * one that writes a choice, but no copy of the selection itself. The face, the tooltip and the
 * menu therefore ask the callback each time they are needed. Choosing an entry runs the write
 * callback, then repaints, then emits the signal.
 */
#include "kit/UniformMenuPicker.h"

#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

#include "kit/KitIcons.h"
#include "kit/SectionStyles.h"

UniformMenuPicker::UniformMenuPicker(int width, QWidget* parent) : QAbstractButton(parent), width_(width)
{
    // Never wider than asked; narrower only when the row has no more room.
    setFixedHeight(22);
    // Maximum makes sizeHint the upper limit, and a layout may shrink the picker as far as
    // minimumSizeHint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    resize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFont(kitFont(font(), 11));
    connect(this, &QAbstractButton::clicked, this, &UniformMenuPicker::openMenu);
}

void UniformMenuPicker::setEntries(QStringList titles, std::function<bool(int)> isSelected,
                                   std::function<void(int)> choose)
{
    titles_ = std::move(titles);
    isSelected_ = std::move(isSelected);
    choose_ = std::move(choose);
    update();
}

// Asks the callback on every call, and the first match wins if several entries equal the
// selection. An unset callback is tested first, because calling an empty std::function throws.
QString UniformMenuPicker::currentTitle() const
{
    for (int i = 0; i < titles_.size(); ++i)
        if (isSelected_ && isSelected_(i)) return titles_[i];
    return QString();
}

std::vector<bool> UniformMenuPicker::checkedEntries() const
{
    std::vector<bool> checked;
    for (int i = 0; i < titles_.size(); ++i) checked.push_back(isSelected_ && isSelected_(i));
    return checked;
}

// The menu is created once and owned by the picker, but refilled on each call. Clearing it deletes
// the old actions along with their connections, so pointers to actions from an earlier call must
// not be kept.
QMenu* UniformMenuPicker::menu()
{
    if (!menu_) menu_ = new QMenu(this);
    menu_->clear();
    for (int i = 0; i < titles_.size(); ++i) {
        QAction* action = menu_->addAction(titles_[i]);
        action->setCheckable(true);
        action->setChecked(isSelected_ && isSelected_(i));
        // The value is written before the signal goes out, so listeners already read the new
        // selection. Picking the entry that is already selected writes it again; the check mark
        // this toggles is set afresh at the next refill.
        connect(action, &QAction::triggered, this, [this, i] {
            if (choose_) choose_(i);
            update();
            emit chosen(i);
        });
    }
    return menu_;
}

// The menu is at least as wide as the picker is now, which may be less than the width asked for.
// popup returns at once, so the choice arrives later through the action's connection.
void UniformMenuPicker::openMenu()
{
    QMenu* entries = menu();
    entries->setMinimumWidth(width());
    entries->popup(mapToGlobal(QPoint(0, height())));
}

QSize UniformMenuPicker::sizeHint() const
{
    return {width_, 22};
}

// A picker of width 160 may shrink to 96, one of width 60 stays at 60.
QSize UniformMenuPicker::minimumSizeHint() const
{
    return {std::min(width_, narrowestWidth), 22};
}

// The space left of the chevron: at width 160 the content is 144 wide and the title gets 130. The
// tooltip test and the drawing both use it, so they agree on when a title is cut.
QRect UniformMenuPicker::titleRect() const
{
    const int chevronSide = 8;
    const QRect content = rect().adjusted(8, 0, -8, 0);
    return {content.left(), content.top(), content.width() - chevronSide - 4 - 2, content.height()};
}

bool UniformMenuPicker::event(QEvent* event)
{
    // A title cut short is shown whole above the picker's own explanation.
    if (event->type() == QEvent::ToolTip) {
        const QString title = currentTitle();
        if (fontMetrics().horizontalAdvance(title) > titleRect().width()) {
            const QString tip = toolTip().isEmpty() ? title : title + QStringLiteral("\n\n") + toolTip();
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
            // Returning here keeps the base class from replacing this text with the plain tooltip.
            return true;
        }
    }
    return QAbstractButton::event(event);
}

void UniformMenuPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the pen's width of 0.5 is taken off each side, so the outline is not clipped at the
    // widget's edge.
    const QRectF face = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    shape.addRoundedRect(face, 5, 5);
    painter.fillPath(shape, palette().color(isDown() ? QPalette::Midlight : QPalette::Button));
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.15f);
    painter.setPen(QPen(outline, 0.5));
    painter.drawPath(shape);

    const int chevronSide = 8;
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.6f);
    const QRect content = rect().adjusted(8, 0, -8, 0);
    const QPixmap chevron = tintedSymbol(QStringLiteral("chevron.up.chevron.down"), chevronSide, secondary,
                                         devicePixelRatioF());
    // QRect's right() is the last column inside, hence the + 1: at width 160 it is 151, and the
    // chevron covers 144 to 151.
    painter.drawPixmap(content.right() - chevronSide + 1, content.center().y() - chevronSide / 2 + 1, chevron);
    const QRect title = titleRect();
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(currentTitle(), Qt::ElideRight, title.width()));
}
