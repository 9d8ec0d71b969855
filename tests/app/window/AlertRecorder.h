#pragma once
// Records the alerts a window shows and answers them as a user would: the window tests' witness of what
// the user was told.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "QuietWait.h"

// Records every alert shown while it lives (text and informative text, joined by "|") and closes it with
// its OK button, as a user would.
class AlertRecorder {
public:
    AlertRecorder()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!alert || !alert->isVisible() || alert == last_) return;
            last_ = alert;
            texts_ << alert->text() + QLatin1Char('|') + alert->informativeText();
            if (QAbstractButton* ok = alert->button(QMessageBox::Ok))
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                alert->reject();
        });
        timer_.start();
    }
    bool waitForAlerts(int count, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return int(texts_.size()) >= count; }, timeoutMs);
    }
    // Waits until no further alert can come of what happened so far (each alert shown is recorded and
    // closed by the recorder, so none may be open). Then texts() is final.
    bool waitUntilQuiet(int timeoutMs = 30000)
    {
        return apptest::waitUntilQuiet(timeoutMs, [] { return QApplication::activeModalWidget() == nullptr; });
    }
    const QStringList& texts() const { return texts_; }

private:
    QTimer timer_;
    QPointer<QMessageBox> last_;
    QStringList texts_;
};
