#pragma once
// How every alert and question of the program looks: the program's name in the title bar (a sentence there
// is cut off), the sentence as the alert's main text, the details as its informative text, window-modal.

#include <QMessageBox>
#include <QString>

// Room the window manager's title bar takes besides the title: its icon and its buttons.
inline constexpr int titleBarControlsWidth = 160;
// The narrowest an alert may be: its title in bold with the title bar's controls beside it, at least 360.
int programAlertMinimumWidth(const QString& title);

// Gives `box` that look: icon, title, main text and details, and at least `programAlertMinimumWidth`.
void dressProgramAlert(QMessageBox& box, QMessageBox::Icon icon, const QString& text, const QString& details);

// Shows an alert with OK on `parent`'s window and returns once it is closed.
void showProgramAlert(QWidget* parent, const QString& objectName, const QString& text, const QString& details,
                      QMessageBox::Icon icon = QMessageBox::Warning);
