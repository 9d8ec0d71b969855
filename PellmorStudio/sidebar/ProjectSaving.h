#pragma once
// Saving the project from the window: the sidebar's button, the File menu and the unsaved-changes
// question all come here, and all write through the file session's save, with a progress panel while it
// runs. Keeps no state: the file session knows the save action that runs (saveActionFile).

#include <QString>
#include <functional>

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
// write, or one without the picture, shows one error (a save given up with the window's "Jetzt beenden":
// only while the window still shows). A program that ends while the save writes (its event loop left)
// answers false at once, without an alert and without waiting: the save goes on, and the end of the
// process waits for it within its bound (endProcessUnlessWorkStops) unless it was given up. One file
// action at a time: while an opening, a picture load or another save runs, the save is refused at once
// with the reason (for an opening or a picture load, that saving waits for it: nothing failed), and a
// panel's answer for a project the window no longer shows is refused too. The saving panel stays until
// the save ends. The file session knows the save action from the start of its first write until this
// returns (beginSaveAction). GUI thread only; the question is window-modal on `window`.
bool saveProjectWithDialogs(StencilProjectViewModel& projectVM, QWidget* window, const SidebarBoundValues& shown,
                            ProjectSaveTarget target, const ProjectSaveDialogs& dialogs);

enum class ChangedFileAnswer { overwrite, saveElsewhere, cancel };
// The question before writing over `path`, which changed on disk since it was opened or saved here.
// Its buttons are named "overwrite", "saveElsewhere" and "cancel"; Escape cancels.
ChangedFileAnswer askAboutChangedProjectFile(QWidget* window, const QString& path);
