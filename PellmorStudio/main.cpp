#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>

#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/ProgramLook.h"
#include "kit/ProgramNames.h"
#include "window/MainWindow.h"
#include "window/QuitGuard.h"
#include "window/WindowPlacement.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    nameProgram();
    // Ties the windows to the installed menu entry (pellmor-studio.desktop) and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pellmor-studio"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/desktop/pellmor-studio.svg")));
    applyProgramLook();
    installEngineNameLocalizer();
    const QtTextLanguage qtTexts;

    // --screenshot FILE [--state NAME]: renders the window in a named state, saves it and quits
    // (used by scripts/screenshots).
    QCommandLineParser parser;
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Save a picture of the window."),
                                        QStringLiteral("file"));
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("Window state for the screenshot."),
                                   QStringLiteral("name"), QStringLiteral("empty"));
    parser.addOptions({screenshot, state});
    parser.process(app);

    installSessionQuitGuard(app);

    int exitCode = 0;
    {
        MainWindow window;
        // The window comes back where the user left it; a screenshot always has the same size.
        if (!parser.isSet(screenshot)) {
            restoreWindowPlacement(window, Preferences::shared());
            QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] {
                rememberWindowPlacement(window, Preferences::shared());
                // A write that fails keeps the previous file and says why in the log; what it cost is said here.
                if (!Preferences::shared().syncBeforeQuit())
                    qWarning("The window's place and size are not kept for the next start.");
            });
        }
        window.show();
        if (parser.isSet(screenshot)) {
            if (!window.showScreenshotState(parser.value(state))) {
                qCritical("Unknown screenshot state: %s", qPrintable(parser.value(state)));
                return 2;
            }
            // Waits for the state's computation (at most a minute), then lets the window settle once more.
            const QString file = parser.value(screenshot);
            auto* poll = new QTimer(&window);
            auto* clock = new QElapsedTimer;
            clock->start();
            QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, clock, file] {
                if (clock->elapsed() < 800 || (!window.screenshotReady() && clock->elapsed() < 60000)) return;
                poll->stop();
                delete clock;
                QTimer::singleShot(400, &window, [&window, file] {
                    const bool saved = window.screenshotGrab().save(file);
                    QApplication::exit(saved ? 0 : 1);
                });
            });
            poll->start(100);
        }
        exitCode = app.exec();
    }
    // The window and its view model are gone and their background work is cancelled; work that does not
    // stop in time must not keep the process alive.
    endProcessUnlessWorkStops(exitCode);
    return exitCode;
}
