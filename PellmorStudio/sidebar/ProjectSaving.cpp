#include "sidebar/ProjectSaving.h"

#include <QCloseEvent>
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

// The panel shown while a save runs. It has no way to close before the save ends (Escape, the title bar's
// close): the window behind it would take a second file action while the first is still running.
class SaveProgressPanel : public QProgressDialog {
public:
    SaveProgressPanel(const QString& text, QWidget* window) : QProgressDialog(text, QString(), 0, 0, window) {}

    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// One save through the file session: encoded and written on a pool thread while a window-modal progress
// panel shows that the window is busy and keeps it drawn. A quit that leaves the wait's event loop does
// not cut the save short: the wait goes on without the loop, within the session's bound. `beganWith`: the
// project identity the save action began with.
ProjectFileSession::SaveResult saveWithProgress(StencilProjectViewModel& projectVM, QWidget* window, const QUrl& file,
                                                bool overwrite, uint64_t beganWith)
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
        &refusal, beganWith);
    if (!started) {
        ProjectFileSession::SaveResult refused;
        refused.errorMessage = refusal;
        return refused;
    }
    SaveProgressPanel progress(loc("Das Projekt wird gesichert …"), window);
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
    if (!outcome) {
        // The wait's event loop was left (the program ends) while the save runs: waited for without it,
        // within a bound, and said so.
        qInfo("Waiting up to %.1f s for the project save in flight to finish.",
              double(ProjectFileSession::saveWaitBound.count()) / 1000.0);
        if (!projectVM.fileSession().waitForSave()) {
            ProjectFileSession::SaveResult unfinished;
            unfinished.errorMessage = locf("Die Datei „%@“ konnte nicht gespeichert werden: %@",
                                           {file.toLocalFile(), loc("Das Sichern wurde nicht rechtzeitig fertig.")});
            return unfinished;
        }
    }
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
    // One file action at a time: a save asked for while an opening, a picture load or another save runs is
    // refused before a panel proposes the name of a project that is about to go.
    const ProjectFileSession& session = projectVM.fileSession();
    const QString busy = session.fileActionInFlight();
    if (!busy.isEmpty()) {
        // Nothing failed while a project opens or a picture loads: saving waits for it.
        QString title = loc("Projekt konnte nicht gespeichert werden");
        if (!session.isSaving() && session.isOpeningInFlight())
            title = loc("Das Projekt kann gesichert werden, sobald es geöffnet ist.");
        else if (!session.isSaving())
            title = loc("Das Projekt kann gesichert werden, sobald das Bild geladen ist.");
        if (dialogs.showError) dialogs.showError(title, busy);
        return false;
    }
    // The project this save is for: the panel's answer is applied to it alone.
    const uint64_t beganWith = projectVM.fileSession().projectIdentity();
    QUrl file = target == ProjectSaveTarget::itsFile ? projectVM.currentProjectURL() : QUrl();
    if (file.isEmpty()) file = chooseLocation();
    if (file.isEmpty()) return false;

    // The window's values may be newer than the ones the view model last received (unless the window
    // shows another project by now, which the save then refuses).
    if (projectVM.fileSession().projectIdentity() == beganWith) {
        projectVM.setMotifWidthMM(shown.motifWidthMM());
        projectVM.setFrameMarginMM(shown.frameMarginMM());
    }
    bool overwrite = false;
    ProjectFileSession::SaveResult result = saveWithProgress(projectVM, window, file, overwrite, beganWith);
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
        result = saveWithProgress(projectVM, window, file, overwrite, beganWith);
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
    // Saved, and another program's version is kept beside the file: the user hears where.
    if (!result.otherVersionKeptAs.isEmpty() && dialogs.showError)
        dialogs.showError(loc("Projekt gespeichert"), result.errorMessage);
    return true;
}
