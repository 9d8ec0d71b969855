#pragma once
// Keeps the mouse wheel with a scrolling panel. A slider, number field or menu picker inside the panel
// takes the wheel only once the user has clicked it (it holds the keyboard focus); until then the wheel
// scrolls the panel past it, so that scrolling never changes a value the pointer happens to pass over.
// Controls that would take the focus from the wheel alone (spin boxes, combo boxes) take it on a click
// instead.

#include <QObject>

class QAbstractScrollArea;
class QWidget;

class ScrollWheelGuard final : public QObject {
public:
    // Guards every control inside `area`'s viewport, also those added later. The guard belongs to `area`.
    static ScrollWheelGuard* install(QAbstractScrollArea& area);

    // Whether `widget` is a control the guard keeps from the wheel while it has no focus.
    static bool isWheelControl(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ScrollWheelGuard(QAbstractScrollArea& area);
    bool guards(const QWidget* widget) const;
    static void takeFocusOnClick(QWidget& control);

    QAbstractScrollArea& area_;
};
