#pragma once
// Answers the next modal dialog from inside its own event loop: waits until a modal widget of type T is
// up, hands it to `answer`, and records what was seen, so a test can check which dialogs appeared.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

struct ModalDialogLog {
    int shown = 0;
    QStringList objectNames;
};

template <class T>
void answerNextModal(std::function<void(T*)> answer, std::shared_ptr<ModalDialogLog> log = nullptr,
                     int attemptsLeft = 400)
{
    QTimer::singleShot(10, qApp, [answer, log, attemptsLeft] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (attemptsLeft > 0) answerNextModal<T>(answer, log, attemptsLeft - 1);
            return;
        }
        if (log) {
            ++log->shown;
            log->objectNames << dialog->objectName();
        }
        answer(dialog);
    });
}
