#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>

#include "kit/LanguageService.h"
#include "kit/ProgramLook.h"
#include "kit/ProgramNames.h"
#include "window/MainWindow.h"
#include "window/QuitGuard.h"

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

    // A screenshot always has the same size: the window's remembered place is neither used nor stored.
    ProgramWindowRun run;
    run.keepsPlacement = !parser.isSet(screenshot);
    if (parser.isSet(screenshot)) {
        run.whenShown = [&parser, &screenshot, &state](MainWindow& window) {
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
            return 0;
        };
    }
    return runProgramWindow(app, run);
}
