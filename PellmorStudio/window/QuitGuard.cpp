#include "window/QuitGuard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

#include "kit/Preferences.h"
#include "viewmodel/ProjectFileSession.h"
#include "viewmodel/WorkPool.h"
#include "window/MainWindow.h"
#include "window/WindowPlacement.h"

std::function<bool()>& quitConfirmationHook()
{
    static std::function<bool()> hook;
    return hook;
}

namespace {

int quitQuestionsAsked = 0;

// Asks the installed question as part of the program's end.
bool askWhetherProgramMayEnd()
{
    const std::function<bool()>& hook = quitConfirmationHook();
    if (!hook) return true;
    ++quitQuestionsAsked;
    const bool mayEnd = hook();
    --quitQuestionsAsked;
    return mayEnd;
}

}  // namespace

bool isAskingToQuit() { return quitQuestionsAsked > 0; }

bool requestApplicationQuit()
{
    if (!askWhetherProgramMayEnd()) return false;
    QCoreApplication::quit();
    return true;
}

void installSessionQuitGuard(QGuiApplication& application)
{
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application, [](QSessionManager& manager) {
        if (!quitConfirmationHook()) return;
        // Without the right to interact nothing can be asked; the autosave keeps the latest state.
        if (!manager.allowsInteraction()) return;
        const bool mayEnd = askWhetherProgramMayEnd();
        manager.release();
        if (!mayEnd) manager.cancel();
    });
}

void endProcessUnlessWorkStops(int exitCode, std::chrono::milliseconds bound, std::chrono::milliseconds saveBound)
{
    // A project save in flight is given far longer than other work: cut short, it would lose the project
    // the user asked to keep. But not forever (a disk that stopped answering): the file holds one whole
    // version then, as every save writes to a temporary name and renames. A save the user gave up before its
    // replace counts no more: it leaves its file as it was, whenever the process ends.
    if (!ProjectFileSession::waitForSavesInFlight(std::chrono::milliseconds(0))) {
        qInfo("Waiting up to %.1f s for the project save in flight to finish before the program ends.",
              double(saveBound.count()) / 1000.0);
        if (!ProjectFileSession::waitForSavesInFlight(saveBound)) {
            qWarning("The project save in flight did not finish in time; the program ends without it. The "
                     "project file holds one whole version: the previous one unless its replace had begun.");
            Preferences::shared().syncBeforeQuit();
            std::fflush(nullptr);
            std::_Exit(exitCode);
        }
    }
    // The program's own pool holds all of its background work; Qt's global pool only Qt's own.
    if (programWorkPool().waitForDone(int(bound.count()))) return;
    qInfo("Background work still running at quit; the program ends without waiting for it.");
    Preferences::shared().syncBeforeQuit();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

int runProgramWindow(QApplication& application, const ProgramWindowRun& run)
{
    installSessionQuitGuard(application);
    int exitCode = 0;
    {
        MainWindow window;
        if (run.keepsPlacement) {
            restoreWindowPlacement(window, Preferences::shared());
            // A program started while this one runs opens its window beside this one.
            announceOpenWindow(window, Preferences::shared());
            QObject::connect(&application, &QCoreApplication::aboutToQuit, &window, [&window] {
                rememberWindowPlacement(window, Preferences::shared());
                withdrawOpenWindow(Preferences::shared());
                // A write that fails keeps the previous file and says why in the log; what it cost is said here.
                if (!Preferences::shared().syncBeforeQuit())
                    qWarning("The window's place and size are not kept for the next start.");
            });
        }
        window.show();
        if (run.whenShown) exitCode = run.whenShown(window);
        if (exitCode == 0) exitCode = application.exec();
    }
    // The window and its view model are gone and their background work is cancelled; work that does not
    // stop in time must not keep the process alive.
    endProcessUnlessWorkStops(exitCode);
    return exitCode;
}
