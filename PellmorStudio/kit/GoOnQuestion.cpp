/*
 * Builds a message box, waits in its own event loop for the answer and returns true only when the
 * action button was pressed.
 */
#include "kit/GoOnQuestion.h"

#include <QPushButton>

#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"

bool askToGoOn(QWidget* parent, const GoOnQuestion& question)
{
    QMessageBox box(parent);
    box.setObjectName(question.objectName);
    dressProgramAlert(box, question.icon, question.text, question.details);
    QPushButton* goOn = box.addButton(question.action, question.actionRole);
    goOn->setObjectName(question.actionName);
    QPushButton* cancel = box.addButton(loc("Abbrechen"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Compares buttons because exec() returns no standard button code for custom ones.
    return box.clickedButton() == goOn;
}
