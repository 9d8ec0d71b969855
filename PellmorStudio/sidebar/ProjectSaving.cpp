#include "sidebar/ProjectSaving.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"
#include "sidebar/SidebarBoundValues.h"
#include "viewmodel/StencilProjectViewModel.h"

ChangedFileAnswer askAboutChangedProjectFile(QWidget* window, const QString& path)
{
    QMessageBox box(window);
    box.setObjectName(QStringLiteral("projectFileChangedQuestion"));
    dressProgramAlert(box, QMessageBox::Warning,
                      locf("Die Projektdatei „%@“ wurde geändert, seit sie in diesem Fenster geöffnet oder gesichert "
                           "wurde. Überschreiben verwirft diese Änderungen.",
                           {QFileInfo(path).fileName()}),
                      path);
    QPushButton* overwrite = box.addButton(loc("Überschreiben"), QMessageBox::DestructiveRole);
    overwrite->setObjectName(QStringLiteral("overwrite"));
    QPushButton* elsewhere = box.addButton(loc("Unter anderem Namen sichern …"), QMessageBox::AcceptRole);
    elsewhere->setObjectName(QStringLiteral("saveElsewhere"));
    QPushButton* cancel = box.addButton(loc("Abbrechen"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Nothing is lost by the default or by Escape.
    box.setDefaultButton(elsewhere);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == overwrite) return ChangedFileAnswer::overwrite;
    if (box.clickedButton() == elsewhere) return ChangedFileAnswer::saveElsewhere;
    return ChangedFileAnswer::cancel;
}

namespace {

// One save through the file session: encoded and written on a pool thread while a window-modal progress
// panel shows that the window is busy and keeps it drawn. A quit that leaves the wait's event loop does
// not cut the save short: the wait goes on without the loop.
ProjectFileSession::SaveResult saveWithProgress(StencilProjectViewModel& projectVM, QWidget* window, const QUrl& file,
                                                bool overwrite)
{
    std::optional<ProjectFileSession::SaveResult> outcome;
    QEventLoop wait;
    QString refusal;
    const bool started = projectVM.fileSession().startSave(
        file, std::nullopt, std::nullopt, overwrite,
        [&outcome, &wait](ProjectFileSession::SaveResult result) {
            outcome = std::move(result);
            wait.quit();
        },
        &refusal);
    if (!started) {
        ProjectFileSession::SaveResult refused;
        refused.errorMessage = refusal;
        return refused;
    }
    QProgressDialog progress(loc("Das Projekt wird gesichert …"), QString(), 0, 0, window);
    progress.setObjectName(QStringLiteral("projectSaveProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    // Shown only when the save takes a moment, so a small project's save does not flash a panel; until then
    // the window takes no input, after that the window-modal panel keeps it from the window.
    QTimer showLate;
    showLate.setSingleShot(true);
    QObject::connect(&showLate, &QTimer::timeout, &wait, [&progress, &wait] {
        progress.show();
        wait.quit();
    });
    showLate.start(300);
    if (!outcome) wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome && progress.isVisible()) wait.exec();
    if (!outcome) projectVM.fileSession().waitForSave();
    return outcome.value_or(ProjectFileSession::SaveResult());
}

}  // namespace

bool saveProjectWithDialogs(StencilProjectViewModel& projectVM, QWidget* window, const SidebarBoundValues& shown,
                            ProjectSaveTarget target, const ProjectSaveDialogs& dialogs)
{
    const auto chooseLocation = [&]() -> QUrl {
        if (!dialogs.chooseLocation) return {};
        const QString path = dialogs.chooseLocation(loc("Pellmor-Projekt speichern"),
                                                    projectVM.proposedFileName(QStringLiteral(".pellmor")));
        return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    };
    QUrl file = target == ProjectSaveTarget::itsFile ? projectVM.currentProjectURL() : QUrl();
    if (file.isEmpty()) file = chooseLocation();
    if (file.isEmpty()) return false;

    // The window's values may be newer than the ones the view model last received.
    projectVM.setMotifWidthMM(shown.motifWidthMM());
    projectVM.setFrameMarginMM(shown.frameMarginMM());
    bool overwrite = false;
    ProjectFileSession::SaveResult result = saveWithProgress(projectVM, window, file, overwrite);
    while (result.changedOnDisk) {
        switch (askAboutChangedProjectFile(window, file.toLocalFile())) {
        case ChangedFileAnswer::overwrite: overwrite = true; break;
        case ChangedFileAnswer::saveElsewhere:
            file = chooseLocation();
            if (file.isEmpty()) return false;
            overwrite = false;
            break;
        case ChangedFileAnswer::cancel: return false;
        }
        result = saveWithProgress(projectVM, window, file, overwrite);
    }
    if (!result.written) {
        if (dialogs.showError) dialogs.showError(loc("Projekt konnte nicht gespeichert werden"), result.errorMessage);
        return false;
    }
    // Written, but without the picture: the file opens only while the picture stays where it is, so the
    // project does not count as saved, and the user is told why.
    if (!result.pictureEmbedded) {
        if (dialogs.showError) dialogs.showError(loc("Projekt ohne Bild gespeichert"), result.errorMessage);
        return false;
    }
    return true;
}
