#pragma once
// The one kind of question the program asks before it does something large or lasting: a window-modal
// message with a button for the action and "Abbrechen", which is the default and the escape.

#include <QMessageBox>
#include <QString>

struct GoOnQuestion {
    QString objectName;    // of the message box
    QMessageBox::Icon icon = QMessageBox::Warning;
    QString text;          // the question itself (the title bar carries the program's name)
    QString details;       // the informative text
    QString action;        // the button that goes on
    QString actionName;    // its object name
    QMessageBox::ButtonRole actionRole = QMessageBox::AcceptRole;
};

// Asks `question` on `parent` and returns whether the user chose the action.
bool askToGoOn(QWidget* parent, const GoOnQuestion& question);
