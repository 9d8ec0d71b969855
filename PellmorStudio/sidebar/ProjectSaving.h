#pragma once
// Saving the project from the window: the sidebar's button, the File menu and the unsaved-changes
// question all come here, and all write through the file session's save, with a progress panel while it
// runs. Keeps no state beyond which windows run a save action (ProjectSaveActions).

#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QWidget;
class SidebarBoundValues;
class StencilProjectViewModel;

// How a save talks to the user; replaceable so that tests answer without modal panels.
struct ProjectSaveDialogs {
    // Asks where to save; the proposal is a bare file name. Empty: cancelled.
    std::function<QString(const QString& title, const QString& proposedName)> chooseLocation;
    // Shows a failure (a message and its details).
    std::function<void(const QString& message, const QString& details)> showError;
};

enum class ProjectSaveTarget {
    itsFile,      // the project's own file; asks for a location only when it has none yet
    newLocation,  // always asks for a location ("save as")
};

// Writes the project, after handing the window's motif width and frame margin (`shown`) to the view
// model. A project file that changed on disk since this window opened or saved it is not overwritten
// without asking (overwrite, save under another name, cancel). True only when the project counts as
// saved: written with its picture. A dismissed panel or question answers false silently; a failed
// write, or one without the picture, shows one error. A program that ends while the save writes (its event
// loop left) answers false at once, without an alert and without waiting: the save goes on, and the end of
// the process waits for it within its bound (endProcessUnlessWorkStops). One file action at a time: while
// an opening, a picture load or another save runs, the save is refused at once with the reason (for an
// opening or a picture load, that saving waits for it: nothing failed), and a panel's answer for a project
// the window no longer shows is refused too. The saving panel stays until the save ends.
// GUI thread only; the question is window-modal on `window`.
bool saveProjectWithDialogs(StencilProjectViewModel& projectVM, QWidget* window, const SidebarBoundValues& shown,
                            ProjectSaveTarget target, const ProjectSaveDialogs& dialogs);

// The save actions running now, each for the window it was started from (one file action at a time: one
// per window at most), from the start of its first write until saveProjectWithDialogs returns, its questions
// and alerts included. A window asked to close meanwhile names the file being written and goes on once the
// action has ended. GUI thread only.
class ProjectSaveActions : public QObject {
    Q_OBJECT
public:
    static ProjectSaveActions& shared();
    // The file the save action running for `window` writes; empty when none runs.
    QString writing(const QWidget* window) const;

signals:
    // The save action for `window` has ended; `saved`: the project counts as saved.
    void ended(QWidget* window, bool saved);

private:
    friend class ProjectSaveActionMark;
    std::map<const QWidget*, QString> running_;
};

enum class ChangedFileAnswer { overwrite, saveElsewhere, cancel };
// The question before writing over `path`, which changed on disk since it was opened or saved here.
// Its buttons are named "overwrite", "saveElsewhere" and "cancel"; Escape cancels.
ChangedFileAnswer askAboutChangedProjectFile(QWidget* window, const QString& path);
