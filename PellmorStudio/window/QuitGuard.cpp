#include "window/QuitGuard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

#include "kit/Preferences.h"

std::function<bool()>& quitConfirmationHook()
{
    static std::function<bool()> hook;
    return hook;
}

bool requestApplicationQuit()
{
    const std::function<bool()>& hook = quitConfirmationHook();
    if (hook && !hook()) return false;
    QCoreApplication::quit();
    return true;
}

void installSessionQuitGuard(QGuiApplication& application)
{
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application, [](QSessionManager& manager) {
        const std::function<bool()>& hook = quitConfirmationHook();
        if (!hook) return;
        // Without the right to interact nothing can be asked; the autosave keeps the latest state.
        if (!manager.allowsInteraction()) return;
        const bool mayEnd = hook();
        manager.release();
        if (!mayEnd) manager.cancel();
    });
}

void endProcessUnlessWorkStops(int exitCode, std::chrono::milliseconds bound)
{
    if (QThreadPool::globalInstance()->waitForDone(int(bound.count()))) return;
    qInfo("Background work still running at quit; the program ends without waiting for it.");
    Preferences::shared().syncBeforeQuit();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
