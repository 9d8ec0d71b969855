#include "kit/ProgramAlert.h"

#include "kit/ProgramNames.h"

void dressProgramAlert(QMessageBox& box, QMessageBox::Icon icon, const QString& text, const QString& details)
{
    box.setIcon(icon);
    box.setWindowTitle(QString::fromUtf8(programDisplayName));
    box.setText(text);
    box.setInformativeText(details);
    box.setWindowModality(Qt::WindowModal);
}

void showProgramAlert(QWidget* parent, const QString& objectName, const QString& text, const QString& details,
                      QMessageBox::Icon icon)
{
    QMessageBox box(parent ? parent->window() : nullptr);
    box.setObjectName(objectName);
    dressProgramAlert(box, icon, text, details);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
