// The program ends once its last window has closed, whatever background work is still running: work that
// stops at its cancellation token ends with the window, and work that cannot stop does not keep the
// process alive. Each case runs the program (tests/app/quitchild) in a process of its own with a job that
// would run for minutes or hours, and waits for it to end, up to a generous bound.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "kit/Preferences.h"
#include "window/WindowPlacement.h"

namespace {

class QuitWithWorkRunning : public ::testing::TestWithParam<const char*> {};

TEST_P(QuitWithWorkRunning, ProgramEndsAfterItsWindowClosesAndStoresItsSettingsFirst)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(PELLMOR_QUIT_CHILD), {QString::fromLatin1(GetParam())});
    ASSERT_TRUE(child.waitForStarted(30000)) << child.errorString().toStdString();

    // The job alone would keep it busy far longer than this bound.
    const bool ended = child.waitForFinished(90000);
    if (!ended) {
        child.kill();
        child.waitForFinished(30000);
    }
    const QByteArray output = child.readAllStandardOutput();
    ASSERT_TRUE(ended) << "still running after its window closed; output: " << output.toStdString()
                       << child.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains("closing with the job running")) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);

    // The window's placement, stored when the program was about to quit, reached the settings file.
    const QString settingsFile = home.path() + QStringLiteral("/config/PellmorStudio/PellmorStudio.ini");
    ASSERT_TRUE(QFile::exists(settingsFile));
    const Preferences stored(settingsFile);
    EXPECT_TRUE(stored.containsKey(QString::fromUtf8(windowGeometryKey)));
}

INSTANTIATE_TEST_SUITE_P(Jobs, QuitWithWorkRunning, ::testing::Values("uncancellableReplay", "hugeBrushStroke"));

}  // namespace
