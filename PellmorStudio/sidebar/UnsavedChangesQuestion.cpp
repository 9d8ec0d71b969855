#include "sidebar/UnsavedChangesQuestion.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>

#include "kit/FilePanels.h"
#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"
#include "sidebar/SidebarBoundValues.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

QString projectName(const StencilProjectViewModel& projectVM)
{
    if (projectVM.currentProjectURL.isEmpty()) return projectVM.baseName();
    return QFileInfo(projectVM.currentProjectURL.toLocalFile()).completeBaseName();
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
    QPushButton* save = box.addButton(loc("Speichern"), QMessageBox::AcceptRole);
    save->setObjectName(QStringLiteral("save"));
    QPushButton* discard = box.addButton(loc("Nicht speichern"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discard"));
    discard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QPushButton* cancel = box.addButton(loc("Abbrechen"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();

    if (box.clickedButton() == save) return saveProjectFromPrompt(projectVM, window, shown);
    return box.clickedButton() == discard;
}

bool saveProjectFromPrompt(StencilProjectViewModel& projectVM, QWidget* window, const SidebarBoundValues& shown)
{
    QUrl target = projectVM.currentProjectURL;
    if (target.isEmpty()) {
        QFileDialog panel(window, loc("Pellmor-Projekt speichern"));
        panel.setObjectName(QStringLiteral("saveProjectPanel"));
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.setFileMode(QFileDialog::AnyFile);
        panel.setWindowModality(Qt::WindowModal);
        panel.setDirectory(startFolder(FileKind::projects));
        panel.selectFile(projectVM.baseName() + QStringLiteral(".pellmor"));
        if (panel.exec() != QDialog::Accepted || panel.selectedUrls().isEmpty()) return false;
        target = panel.selectedUrls().constFirst();
        if (target.isEmpty()) return false;
        if (target.isLocalFile()) rememberFolder(FileKind::projects, target.toLocalFile());
    }

    // The window's values may be newer than the ones the view model last received.
    projectVM.setMotifWidthMM(shown.motifWidthMM());
    projectVM.setFrameMarginMM(shown.frameMarginMM());
    const StencilProjectViewModel::ProjectSaveResult result = projectVM.saveProject(target);
    if (!result.written) {
        showAlert(window, QMessageBox::Warning, loc("Projekt konnte nicht gespeichert werden"), result.errorMessage);
        return false;
    }
    // Written, but without the picture: the file is there, the user is told why the picture is missing.
    if (!result.errorMessage.isEmpty())
        showAlert(window, QMessageBox::Information, loc("Projekt gespeichert"), result.errorMessage);
    return true;
}
