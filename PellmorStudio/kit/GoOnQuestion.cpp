#include "kit/GoOnQuestion.h"

#include <QPushButton>

#include "kit/LanguageService.h"

bool askToGoOn(QWidget* parent, const GoOnQuestion& question)
{
    QMessageBox box(question.icon, question.title, question.text, QMessageBox::NoButton, parent);
    box.setObjectName(question.objectName);
    box.setWindowModality(Qt::WindowModal);
    box.setInformativeText(question.details);
    QPushButton* goOn = box.addButton(question.action, question.actionRole);
    goOn->setObjectName(question.actionName);
    QPushButton* cancel = box.addButton(loc("Abbrechen"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == goOn;
}
