/*
 * Turns the user's answer to the unsaved-work question into a go-ahead or a stop for the calling
 * action. When saving is chosen, the question hands over to the prompt save, whose result becomes
 * its own answer, so a save that did not succeed also stops the action. The prompt save supplies a
 * location panel and an error alert as callbacks and leaves the saving to saveProjectWithDialogs.
 */
#include "sidebar/UnsavedChangesQuestion.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>

#include "kit/FilePanels.h"
#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"
#include "sidebar/ProjectSaving.h"
#include "sidebar/SidebarBoundValues.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// A project without a file goes by the view model's base name. Otherwise only the last suffix is
// cut off, so "rose.v2.pellmor" is shown as "rose.v2".
QString projectName(const StencilProjectViewModel& projectVM)
{
    if (projectVM.currentProjectURL().isEmpty()) return projectVM.baseName();
    return QFileInfo(projectVM.currentProjectURL().toLocalFile()).completeBaseName();
}

void showAlert(QWidget* window, QMessageBox::Icon icon, const QString& message, const QString& details)
{
    showProgramAlert(window, QStringLiteral("saveFailedAlert"), message, details, icon);
}

}  // namespace

bool confirmUnsavedChanges(StencilProjectViewModel& projectVM, QWidget* window, const SidebarBoundValues& shown)
{
    projectVM.updateDirtyNow();
    if (!projectVM.isDirty()) return true;

    QMessageBox box(window);
    box.setObjectName(QStringLiteral("unsavedChangesQuestion"));
    dressProgramAlert(box, QMessageBox::Warning, loc("Änderungen speichern?"),
                      locf("Im Projekt „%@“ gibt es Änderungen, die noch nicht gespeichert sind.",
                           {projectName(projectVM)}));
    // The button pointers are kept because the answer is later found by comparing them with
    // clickedButton().
    QPushButton* save = box.addButton(loc("Speichern"), QMessageBox::AcceptRole);
    save->setObjectName(QStringLiteral("save"));
    QPushButton* discard = box.addButton(loc("Nicht speichern"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discard"));
    discard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QPushButton* cancel = box.addButton(loc("Abbrechen"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    box.setDefaultButton(save);
    // Escape and closing the box both count as this button, so neither of them can drop the work.
    box.setEscapeButton(cancel);
    box.exec();

    if (box.clickedButton() == save) return saveProjectFromPrompt(projectVM, window, shown);
    // True only for the discard button; cancelling or closing the box stops the action.
    return box.clickedButton() == discard;
}

bool saveProjectFromPrompt(StencilProjectViewModel& projectVM, QWidget* window, const SidebarBoundValues& shown)
{
    ProjectSaveDialogs dialogs;
    dialogs.chooseLocation = [window](const QString& title, const QString& proposedName) {
        QFileDialog panel(window, title);
        panel.setObjectName(QStringLiteral("saveProjectPanel"));
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.setFileMode(QFileDialog::AnyFile);
        panel.setWindowModality(Qt::WindowModal);
        panel.setNameFilters(projectFileFilters());
        // Appended when the typed name has no suffix: "rose" becomes "rose.pellmor".
        panel.setDefaultSuffix(QStringLiteral("pellmor"));
        panel.setDirectory(startFolder(FileKind::projects));
        panel.selectFile(proposedName);
        // An empty string is the callback's answer for "no location chosen"; a choice that is not
        // a local file gives the same answer. Both return before rememberFolder, so the remembered
        // folder changes only after a usable choice.
        if (panel.exec() != QDialog::Accepted || panel.selectedUrls().isEmpty()) return QString();
        const QUrl chosen = panel.selectedUrls().constFirst();
        if (!chosen.isLocalFile()) return QString();
        rememberFolder(FileKind::projects, chosen.toLocalFile());
        return chosen.toLocalFile();
    };
    dialogs.showError = [window](const QString& message, const QString& details) {
        showAlert(window, QMessageBox::Warning, message, details);
    };
    return saveProjectWithDialogs(projectVM, window, shown, ProjectSaveTarget::itsFile, dialogs);
}
