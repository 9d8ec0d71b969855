#pragma once
// The quit path of the application. The main window, when first shown, installs the one process-wide
// question whether the program may end (it closes the window, whose close event asks about unsaved
// changes). Every way of quitting asks it: the menu's "Beenden" (Ctrl+Q) and the session manager's logout.
// A window that was never shown installs nothing, so it is not asked.
//
// Once the event loop has ended, the process ends too, whatever background work is still running: see
// `endProcessUnlessWorkStops`. `runProgramWindow` is that whole way, from showing the window to the end of
// the process; the program's main() and the quit tests' program both take it.

#include <chrono>
#include <functional>

class QApplication;
class QGuiApplication;
class MainWindow;

// The installed question; empty until a window was shown. Answers whether the program may end.
std::function<bool()>& quitConfirmationHook();

// Asks the installed question (true without one) and ends the event loop when the answer allows it.
// Returns whether the program is ending.
bool requestApplicationQuit();

// Asks the installed question when the session manager announces a logout and lets the user cancel it.
void installSessionQuitGuard(QGuiApplication& application);

// Whether the installed question is being asked for the program's end (a quit or a logout), not for
// closing one window: a window that answers later carries out the same request.
bool isAskingToQuit();

// Called after the event loop has ended with `exitCode` and the windows are gone (their view models
// cancelled their work on the way out). Gives the thread pool's work up to `bound` to stop and returns when
// it has. Work still running then (a step that checks its token too rarely, or a job that cannot stop) must
// neither keep the program alive nor see the objects it uses destroyed under it: the settings are written,
// the output streams flushed, and the process ends here with `exitCode` without running destructors. An
// autosave in flight writes to a temporary name and renames, so one cut short leaves the previous file. A
// project save in flight is waited for first, up to `saveBound`, and the log says so; one that has not ended
// then is cut short like other work (its file holds one whole version, the previous one unless the replace
// had begun). A save the user gave up before its replace (ProjectFileSession::abandonSave) is not waited for:
// it can no longer replace its file, however long its thread still runs.
void endProcessUnlessWorkStops(int exitCode, std::chrono::milliseconds bound = std::chrono::milliseconds(1500),
                               std::chrono::milliseconds saveBound = std::chrono::milliseconds(30000));

// What a run of the program's window adds to the plain one.
struct ProgramWindowRun {
    // The window comes back where the user left it and stores its place when the program is about to quit.
    bool keepsPlacement = true;
    // Called once the window is shown, before the event loop; a non-zero answer ends the run at once with
    // that exit code.
    std::function<int(MainWindow&)> whenShown;
};

// The program's run: installs the session's quit guard, shows the main window, runs the event loop until
// the program quits, destroys the window (its view model cancels its work) and ends through
// `endProcessUnlessWorkStops`. Returns the exit code when the process was not ended there.
int runProgramWindow(QApplication& application, const ProgramWindowRun& run = {});
