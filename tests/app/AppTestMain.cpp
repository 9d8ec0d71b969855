// One QApplication for every application test, offscreen, with preferences kept in a throw-away folder
// so tests never touch the user's own settings. With PELLMOR_SCREENSHOT_DIR set (scripts/screenshots) the
// platform given by the caller is kept, so the pictures come from a real display server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "StencilCore/export/JobSheetPdf.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("PELLMOR_SCREENSHOT_DIR")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Qt's test mode keeps settings below $HOME/.qttest whatever XDG_CONFIG_HOME says: a home of its own keeps
    // test processes that run side by side (ctest -j) out of each other's settings.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("PellmorStudioTests"));
        QApplication::setApplicationName(QStringLiteral("PellmorStudioTests"));
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // The PDF exports fill process-wide font caches; freed here so the leak checker sees only our own.
    // Only once the application is gone: its font database holds fontconfig caches too (fallback fonts
    // looked up for emoji, for example), and finishing fontconfig under them aborts the process.
    stencil::JobSheetPdf::releaseFontCaches();
    return result;
}
