// Settings that cannot be read or saved, as the window shows them: a held lock never stalls the window and
// is said once in the status line, the write follows its release; closing says what was not saved; a
// settings file that is a FIFO does not hold up the start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>

#include <sys/stat.h>

#include "ChildTestRun.h"
#include "StencilCore/model/PaletteManager.h"
#include "window/AlertRecorder.h"
#include "window/MainWindowFixture.h"

using testsupport::ChildTestRun;

namespace settings_problem_tests {

bool hasPalette(const stencil::PaletteManager& manager, const std::string& name)
{
    return std::any_of(manager.palettes().begin(), manager.palettes().end(),
                       [&name](const stencil::StencilPalette& p) { return p.name == name; });
}

// The process's store as the tests left it: waits as it does by default.
struct SharedStoreTimes {
    SharedStoreTimes(std::chrono::milliseconds timeout, std::chrono::milliseconds noticeDelay)
        : timeout_(Preferences::shared().lockTimeout()), noticeDelay_(Preferences::shared().lockNoticeDelay())
    {
        Preferences::shared().setLockTimeout(timeout);
        Preferences::shared().setLockNoticeDelay(noticeDelay);
    }
    ~SharedStoreTimes()
    {
        Preferences::shared().setLockTimeout(timeout_);
        Preferences::shared().setLockNoticeDelay(noticeDelay_);
    }
    std::chrono::milliseconds timeout_, noticeDelay_;
};

// Another program holds the settings' lock (a real second process). Adding palettes and changing a setting
// return at once: the status line tells, once, why the settings are not saved, while the lock is still held.
// Closing the window waits no longer and says the settings were not saved. Once the lock is free, the
// pending palettes reach the file and the line goes.
TEST(SettingsProblem, AHeldLockNeverStallsTheWindowIsToldOnceAndTheWriteFollowsItsRelease)
{
    MainWindowFixture f;
    f.show();
    ASSERT_TRUE(Preferences::shared().sync());
    // A write that waited for the lock would wait for ever here; the notice comes with the first failure.
    const SharedStoreTimes times(std::chrono::minutes(10), std::chrono::milliseconds(0));
    const QString file = Preferences::shared().fileName();
    const QFileInfo info(file);
    const QString lock = info.absolutePath() + "/." + info.fileName() + ".lock";
    QFile::remove(lock + ".release");
    QFile::remove(lock + ".held");
    ChildTestRun holder = ChildTestRun::launch("hold-lock", file.toStdString(), {"PreferencesChild.DISABLED_Job", {}});
    ASSERT_TRUE(holder.running()) << holder.describe();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(lock + ".held"); }, 60000)) << "the other program never locked";

    auto* line = f.window->findChild<QLabel*>(QStringLiteral("settingsProblem"));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());
    QSignalSpy told(&Preferences::shared(), &Preferences::problemChanged);
    f.window->paletteMgr().addPalette("Gesperrt eins");
    f.window->paletteMgr().addPalette("Gesperrt zwei");
    Preferences::shared().setValue(QStringLiteral("showRulers"), true);
    // The window answers while the lock is held: its status line shows why nothing is saved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->isVisible() && line->text().contains(lock); }, 30000))
        << line->text().toStdString();
    EXPECT_TRUE(line->text().contains(QStringLiteral("nicht gesichert"))) << line->text().toStdString();
    EXPECT_TRUE(hasPalette(f.window->paletteMgr(), "Gesperrt zwei"));
    EXPECT_FALSE(QFile::exists(lock + ".release")) << "still held";
    EXPECT_EQ(told.count(), 1) << "told once, not with every change";

    {
        AlertRecorder alerts;
        EXPECT_TRUE(f.window->close());
        ASSERT_TRUE(alerts.waitForAlerts(1));
        EXPECT_TRUE(alerts.texts().front().startsWith(QStringLiteral("Die Einstellungen wurden nicht gesichert.|")))
            << alerts.texts().front().toStdString();
        EXPECT_TRUE(alerts.texts().front().contains(lock)) << alerts.texts().front().toStdString();
    }
    f.show();

    QFile release(lock + ".release");
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    holder.wait(std::chrono::seconds(60));
    EXPECT_TRUE(holder.passed()) << holder.describe();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line->isVisible() && line->text().isEmpty(); }, 30000))
        << line->text().toStdString() << " / " << Preferences::shared().writeError().toStdString();
    EXPECT_EQ(told.count(), 2) << "and told once that it is over";
    EXPECT_FALSE(Preferences::shared().hasPendingChanges());
    Preferences reread(file);
    EXPECT_TRUE(reread.boolValue(QStringLiteral("showRulers")));
    const stencil::PaletteManager stored(reread);
    EXPECT_TRUE(hasPalette(stored, "Gesperrt eins"));
    EXPECT_TRUE(hasPalette(stored, "Gesperrt zwei"));
    QFile::remove(lock + ".release");
    QFile::remove(lock + ".held");
    Preferences::shared().remove(QStringLiteral("showRulers"));
}

// The settings file is a FIFO: the program starts all the same (in a process of its own, waited for with a
// limit), reads nothing from it and says so in its status line.
TEST(SettingsProblem, ASettingsFileThatIsAFifoIsRefusedAndTheStartGoesOn)
{
    if (!ChildTestRun::inChild()) {
        // The store's file is the one QSettings names, found without opening it.
        EXPECT_EQ(Preferences::defaultFileName(),
                  QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                            QCoreApplication::applicationName())
                      .fileName());
    }
    if (!ChildTestRun::continuesInChild(std::chrono::seconds(90))) return;
    // The child's settings folder is its own (a fresh home): nothing has read it yet.
    const QString file = Preferences::defaultFileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    MainWindow window;
    auto* line = window.findChild<QLabel*>(QStringLiteral("settingsProblem"));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->parentWidget()->isHidden());
    EXPECT_TRUE(line->text().contains(file)) << line->text().toStdString();
    EXPECT_TRUE(line->text().contains(QStringLiteral("keine gewöhnliche Datei")) ||
                line->text().contains(QStringLiteral("not a regular file")))
        << line->text().toStdString();
    QFileInfo fifo(file);
    EXPECT_FALSE(fifo.isFile()) << "the FIFO is left alone";
}

}  // namespace settings_problem_tests
