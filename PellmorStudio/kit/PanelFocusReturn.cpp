#include "kit/PanelFocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace {

// One per window, a child of it: watches the application's dialogs as they are hidden.
class PanelFocusReturn final : public QObject {
public:
    explicit PanelFocusReturn(QWidget& window) : QObject(&window), window_(&window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow() || dialog->windowModality() == Qt::NonModal) return false;
        QWidget* parent = dialog->parentWidget();
        if (!window_ || !parent || parent->window() != window_) return false;
        // Taken now, while the window still waits to be active again: when it is, the keys are the window's,
        // and nothing switched off meanwhile can pass them on.
        window_->setFocus(Qt::OtherFocusReason);
        return false;
    }

private:
    QPointer<QWidget> window_;
};

}  // namespace

void returnKeysToWindowAfterPanels(QWidget& window) { new PanelFocusReturn(window); }
