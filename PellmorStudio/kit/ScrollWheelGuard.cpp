#include "kit/ScrollWheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

#include "kit/DeferredNumberField.h"
#include "kit/UniformMenuPicker.h"

ScrollWheelGuard::ScrollWheelGuard(QAbstractScrollArea& area) : QObject(&area), area_(area) {}

ScrollWheelGuard* ScrollWheelGuard::install(QAbstractScrollArea& area)
{
    auto* guard = new ScrollWheelGuard(area);
    for (QWidget* widget : area.viewport()->findChildren<QWidget*>())
        if (isWheelControl(widget)) takeFocusOnClick(*widget);
    // On the application: a wheel event reaches the control under the pointer before any of its parents,
    // and controls come and go with the sections; the filter looks at wheel and polish events only.
    qApp->installEventFilter(guard);
    return guard;
}

bool ScrollWheelGuard::isWheelControl(const QWidget* widget)
{
    if (qobject_cast<const QScrollBar*>(widget)) return false;
    return qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const DeferredNumberField*>(widget) ||
           qobject_cast<const UniformMenuPicker*>(widget);
}

bool ScrollWheelGuard::guards(const QWidget* widget) const
{
    return isWheelControl(widget) && area_.viewport()->isAncestorOf(widget);
}

void ScrollWheelGuard::takeFocusOnClick(QWidget& control)
{
    // Qt gives a wheel-focus control the focus before the wheel event arrives; it would then look clicked.
    if ((control.focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) control.setFocusPolicy(Qt::StrongFocus);
}

bool ScrollWheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !guards(widget)) return false;
    if (type == QEvent::Polish) {
        takeFocusOnClick(*widget);
        return false;
    }
    if (widget->hasFocus()) return false;
    // Left unaccepted, the wheel goes on to the control's parents and so to the panel's scroll bar.
    event->ignore();
    return true;
}
