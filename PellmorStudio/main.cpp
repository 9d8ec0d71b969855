#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QIcon>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>

#include "kit/LanguageService.h"
#include "window/MainWindow.h"
#include "window/QuitGuard.h"

namespace {

QPalette darkPalette()
{
    QPalette p;
    const QColor window(30, 31, 34), base(22, 23, 26), text(230, 231, 235), disabledText(120, 122, 128);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(36, 37, 41));
    p.setColor(QPalette::ToolTipBase, QColor(45, 46, 50));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(48, 49, 54));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(70, 72, 78));
    p.setColor(QPalette::Midlight, QColor(58, 60, 66));
    p.setColor(QPalette::Mid, QColor(64, 66, 72));
    p.setColor(QPalette::Dark, QColor(16, 17, 19));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(77, 163, 255));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Link, QColor(77, 163, 255));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("PellmorStudio"));
    QApplication::setApplicationName(QStringLiteral("PellmorStudio"));
    // Ties the windows to the installed menu entry (pellmor-studio.desktop) and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pellmor-studio"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/desktop/pellmor-studio.svg")));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
    installEngineNameLocalizer();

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

    MainWindow window;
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
                const bool saved = window.grab().save(file);
                QApplication::exit(saved ? 0 : 1);
            });
        });
        poll->start(100);
    }
    return app.exec();
}
