/*
 * Asks what to do with unsaved changes and turns the answer into go on or abandon. A clean project
 * passes straight through; otherwise a modal question runs, and choosing to save hands over to the
 * save routine, whose result becomes the answer. That routine can also be called alone: it settles
 * the target file, writes, and reports a failure in its own message box.
 */
#include "window/UnsavedChangesQuestion.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "kit/LanguageService.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// Only the last suffix is dropped: a file "Blatt.v2.pellmor" is named "Blatt.v2". A project
// without a file goes by the view model's base name.
QString projectName(const StencilProjectViewModel& projectVM)
{
    if (!projectVM.currentProjectURL.isEmpty())
        return QFileInfo(projectVM.currentProjectURL.toLocalFile()).completeBaseName();
    return projectVM.baseName();
}

}  // namespace

bool confirmUnsavedChanges(StencilProjectViewModel& projectVM, QWidget* parent)
{
    projectVM.updateDirtyNow();
    if (!projectVM.isDirty()) return true;

    QMessageBox question(QMessageBox::Warning, QStringLiteral("Pellmor Studio"), loc("Änderungen speichern?"),
                         QMessageBox::NoButton, parent);
    question.setObjectName(QStringLiteral("unsavedChangesQuestion"));
    question.setInformativeText(
        locf("Im Projekt „%@“ gibt es Änderungen, die noch nicht gespeichert sind.", {projectName(projectVM)}));
    QPushButton* save = question.addButton(loc("Speichern"), QMessageBox::AcceptRole);
    QPushButton* discard = question.addButton(loc("Nicht speichern"), QMessageBox::DestructiveRole);
    QPushButton* cancel = question.addButton(loc("Abbrechen"), QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("save"));
    discard->setObjectName(QStringLiteral("discard"));
    cancel->setObjectName(QStringLiteral("cancel"));
    discard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    question.setDefaultButton(save);
    // Escape and the title bar's close button count as this one, so dismissing the question
    // abandons the action.
    question.setEscapeButton(cancel);
    question.setWindowModality(Qt::ApplicationModal);
    question.exec();

    // A save that fails or whose file dialog is cancelled answers false, so the changes are not
    // dropped after all.
    if (question.clickedButton() == save) return saveProjectFromPrompt(projectVM, parent);
    return question.clickedButton() == discard;
}

bool saveProjectFromPrompt(StencilProjectViewModel& projectVM, QWidget* parent)
{
    QUrl target = projectVM.currentProjectURL;
    if (target.isEmpty()) {
        const QString path = QFileDialog::getSaveFileName(parent, loc("Pellmor-Projekt speichern"),
                                                          projectVM.baseName() + QStringLiteral(".pellmor"));
        // An empty path means the dialog was cancelled: nothing is written and no message appears.
        if (path.isEmpty()) return false;
        target = QUrl::fromLocalFile(path);
    }
    const StencilProjectViewModel::ProjectSaveResult result = projectVM.saveProject(target);
    if (!result.written) {
        QMessageBox failure(QMessageBox::Warning, QStringLiteral("Pellmor Studio"),
                            loc("Projekt konnte nicht gespeichert werden"), QMessageBox::Ok, parent);
        failure.setInformativeText(result.errorMessage);
        failure.exec();
    } else if (!result.errorMessage.isEmpty()) {
        // Written, but without its picture: the project stays dirty and the user must hear why.
        QMessageBox::warning(parent, QStringLiteral("Pellmor Studio"), result.errorMessage);
    }
    // True even when the warning about the picture was shown, so a caller goes on although the
    // project still counts as dirty.
    return result.written;
}
