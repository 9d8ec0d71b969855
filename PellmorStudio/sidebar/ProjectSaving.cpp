#include "sidebar/ProjectSaving.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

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

// Watches a question over the window until it is hidden, then calls what was given.
class SavePanelQuestionWatch : public QObject {
public:
    void watchUntilHidden(QWidget* question, std::function<void()> hidden)
    {
        hidden_ = std::move(hidden);
        question->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            if (hidden_) std::exchange(hidden_, {})();
        }
        return false;
    }

private:
    std::function<void()> hidden_;
};

// The modal question open on `window` (its own, not another window's), other than the saving `panel`.
QWidget* questionOpenOnWindow(const QWidget* window, const QWidget* panel)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == panel || !window) return nullptr;
    for (const QWidget* parent = modal->parentWidget(); parent; parent = parent->parentWidget())
        if (parent == window) return modal;
    return nullptr;
}

// Shows the saving panel, or, while a question is open on the window, once it has gone.
void showSavePanelUnlessQuestionInFront(QProgressDialog& panel, SavePanelQuestionWatch& watch, QWidget* window)
{
    QWidget* question = questionOpenOnWindow(window, &panel);
    if (!question) {
        panel.show();
        return;
    }
    watch.watchUntilHidden(question, [&panel, &watch, window] {
        // Once the question's answer has been taken: it may end the program, or open the next question.
        QTimer::singleShot(0, &panel, [&panel, &watch, window] { showSavePanelUnlessQuestionInFront(panel, watch, window); });
    });
}

// One save through the file session: encoded and written on a pool thread while a window-modal progress
// panel shows that the window is busy and keeps it drawn. Nothing when the wait's event loop was left (the
// program ends) while the save writes: the save goes on, but the GUI thread never blocks on it; the end of the
// process waits for it within its bound. `beganWith`: the project identity the save action began with.
std::optional<ProjectFileSession::SaveResult> saveWithProgress(StencilProjectViewModel& projectVM, QWidget* window,
                                                               const QUrl& file, bool overwrite, uint64_t beganWith)
{
    // Shared with the save's end, which comes after this function has returned when the program ends first.
    struct Waiting {
        std::optional<ProjectFileSession::SaveResult> outcome;
        QPointer<QEventLoop> loop;
    };
    auto waiting = std::make_shared<Waiting>();
    QEventLoop wait;
    waiting->loop = &wait;
    QString refusal;
    const bool started = projectVM.fileSession().startSave(
        file, std::nullopt, std::nullopt, overwrite,
        [waiting](ProjectFileSession::SaveResult result) {
            waiting->outcome = std::move(result);
            if (waiting->loop) waiting->loop->quit();
        },
        &refusal, beganWith);
    if (!started) {
        ProjectFileSession::SaveResult refused;
        refused.errorMessage = refusal;
        return refused;
    }
    // Declared before the panel: a show the panel still has pending refers to it.
    SavePanelQuestionWatch questionWatch;
    SaveProgressPanel progress(loc("Das Projekt wird gesichert …"), window);
    progress.setObjectName(QStringLiteral("projectSaveProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    // The window's quit (Ctrl+Q) works over the panel too, which keeps the window's own shortcuts from it: the
    // window then asks whether to wait for this save or to end without it.
    if (window) {
        for (QAction* action : window->findChildren<QAction*>())
            if (action->menuRole() == QAction::QuitRole) progress.addAction(action);
    }
    // Shown only when the save takes a moment, so a small project's save does not flash a panel; until then
    // the window takes no input, after that the window-modal panel keeps it from the window. A question
    // opened on the window before that moment (a close or quit asks whether to wait for this save) keeps the
    // front: the panel, shown over it, would cover it and, as the newer window-modal one, take its input. The
    // panel then shows once the question has gone, if the save still runs.
    bool late = false;
    auto* showLate = new QTimer(&progress);
    showLate->setObjectName(QStringLiteral("projectSaveProgressDelay"));
    showLate->setSingleShot(true);
    QObject::connect(showLate, &QTimer::timeout, &wait, [&late, &wait, &progress, &questionWatch, window] {
        late = true;
        showSavePanelUnlessQuestionInFront(progress, questionWatch, window);
        wait.quit();
    });
    showLate->start(300);
    if (!waiting->outcome) wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (!waiting->outcome && late) wait.exec();
    if (!waiting->outcome) {
        qInfo("The program ends while the project is being saved; the save goes on in the background.");
        return std::nullopt;
    }
    return waiting->outcome;
}

}  // namespace

// Tells the file session of the save action while it lives, and of its end with the answer it gives.
class ProjectSaveActionMark {
public:
    ProjectSaveActionMark(ProjectFileSession& session, const QUrl& file) : session_(session)
    {
        session_.beginSaveAction(file);
    }
    ~ProjectSaveActionMark() { session_.endSaveAction(saved_); }
    ProjectSaveActionMark(const ProjectSaveActionMark&) = delete;
    ProjectSaveActionMark& operator=(const ProjectSaveActionMark&) = delete;

    void writes(const QUrl& file) { session_.saveActionWrites(file); }
    bool answer(bool saved)
    {
        saved_ = saved;
        return saved;
    }

private:
    ProjectFileSession& session_;
    bool saved_ = false;
};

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
    ProjectSaveActionMark action(projectVM.fileSession(), file);
    std::optional<ProjectFileSession::SaveResult> result = saveWithProgress(projectVM, window, file, overwrite, beganWith);
    // The program ends while the save writes: nothing to tell in a window about to go.
    if (!result) return action.answer(false);
    while (result->changedOnDisk) {
        switch (askAboutChangedProjectFile(window, file.toLocalFile())) {
        case ChangedFileAnswer::overwrite: overwrite = true; break;
        case ChangedFileAnswer::saveElsewhere:
            file = chooseLocation();
            if (file.isEmpty()) return action.answer(false);
            overwrite = false;
            break;
        case ChangedFileAnswer::cancel: return action.answer(false);
        }
        action.writes(file);
        result = saveWithProgress(projectVM, window, file, overwrite, beganWith);
        if (!result) return action.answer(false);
    }
    if (!result->written) {
        // Given up with "Jetzt beenden" in a window that has closed since: the user chose it and was told. In a
        // window still shown (its close was refused after all) the project is not saved, and the user hears why.
        const bool windowGone = !window || !window->isVisible();
        if (dialogs.showError && !(result->givenUp && windowGone))
            dialogs.showError(loc("Projekt konnte nicht gespeichert werden"), result->errorMessage);
        return action.answer(false);
    }
    // Written, but without the picture: the file opens only while the picture stays where it is, so the
    // project does not count as saved, and the user is told why.
    if (!result->pictureEmbedded) {
        if (dialogs.showError) dialogs.showError(loc("Projekt ohne Bild gespeichert"), result->errorMessage);
        return action.answer(false);
    }
    // Saved, and another version is kept beside the file (or an earlier save's left version beside its
    // file): the user hears where.
    if ((!result->otherVersionKeptAs.isEmpty() || !result->leftoverVersionsKeptAs.isEmpty()) && dialogs.showError)
        dialogs.showError(loc("Projekt gespeichert"), result->errorMessage);
    return action.answer(true);
}
