#pragma once
// How every alert and question of the program looks: the program's name in the title bar (a sentence there
// is cut off), the sentence as the alert's main text, the details as its informative text, window-modal.

#include <QMessageBox>
#include <QString>

// Gives `box` that look: icon, title, main text and details.
void dressProgramAlert(QMessageBox& box, QMessageBox::Icon icon, const QString& text, const QString& details);

// Shows an alert with OK on `parent`'s window and returns once it is closed.
void showProgramAlert(QWidget* parent, const QString& objectName, const QString& text, const QString& details,
                      QMessageBox::Icon icon = QMessageBox::Warning);
