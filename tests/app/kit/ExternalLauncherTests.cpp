/*
 * Checks the two configurable slots for external programs and the starting of a program with a
 * file. Slots are set in memory, written to Preferences by saveConfig() and read back by a newly
 * built launcher, with each slot falling back to its default on its own. launch() is static and
 * needs no slot: it takes a program path and a file URL and reports failure through its result.
 * The launch tests build their own small programs in temporary folders.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "kit/ExternalLauncher.h"
#include "kit/Preferences.h"

namespace {

// Removes both stored slots before and after each test, so the defaults apply at the start and no
// made-up program stays behind in the shared Preferences.
class ExternalLauncherTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        Preferences::shared().remove(ExternalLauncher::slot1Key);
        Preferences::shared().remove(ExternalLauncher::slot2Key);
    }
};

}  // namespace

TEST_F(ExternalLauncherTest, FirstStartGivesTheTwoDefaultPrograms)
{
    ExternalLauncher launcher;
    EXPECT_EQ(launcher.slot1(), ExternalLauncher::defaultSlot1());
    EXPECT_EQ(launcher.slot1().name, "LightBurn");
    EXPECT_EQ(launcher.slot1().format, "SVG");
    EXPECT_EQ(launcher.slot2().name, "Silhouette Studio");
    EXPECT_EQ(launcher.slot2().path, "/Applications/Silhouette Studio.app");
    EXPECT_EQ(launcher.slot2().format, "DXF");
}

TEST_F(ExternalLauncherTest, SavedSlotsComeBackAndABrokenOneFallsBackAlone)
{
    {
        ExternalLauncher launcher;
        QSignalSpy changed(&launcher, &ExternalLauncher::slotsChanged);
        launcher.setSlot1({"Cutter", "", "/opt/cutter/cutter", "DXF"});
        launcher.setSlot1(launcher.slot1());  // an equal write notifies too
        EXPECT_EQ(changed.count(), 2);
        launcher.setSlot2({"Plotter", "id.plotter", "/usr/bin/plotter", "SVG"});
        launcher.saveConfig();
    }
    // A new object, because the stored slots are read when a launcher is built.
    ExternalLauncher reloaded;
    EXPECT_EQ(reloaded.slot1(), (LauncherSlotConfig{"Cutter", "", "/opt/cutter/cutter", "DXF"}));
    EXPECT_EQ(reloaded.slot2().appBundleIdentifier, "id.plotter");

    // The entry has no format and carries an unknown key. The slot is rejected as a whole, so not
    // even the name "X" survives, while the other slot keeps its saved program.
    Preferences::shared().setBytes(ExternalLauncher::slot1Key,
                                   R"({"name":"X","appBundleIdentifier":"","path":"/x","extra":1})");
    ExternalLauncher partlyBroken;
    EXPECT_EQ(partlyBroken.slot1(), ExternalLauncher::defaultSlot1());
    EXPECT_EQ(partlyBroken.slot2().name, "Plotter");
    Preferences::shared().setBytes(ExternalLauncher::slot2Key, "not json");
    EXPECT_EQ(ExternalLauncher().slot2(), ExternalLauncher::defaultSlot2());
}

TEST_F(ExternalLauncherTest, ProgramThatCannotStartIsReported)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Folie 1.svg");
    QFile svg(file);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg/>");
    svg.close();
    // Marked executable but no program at all: starting it must fail.
    const QString broken = dir.filePath("Cutter.AppImage");
    QFile program(broken);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("\x01\x02 not a program");
    // Closed before the launch: the content must be on disk, and Linux refuses to execute a file
    // that is still open for writing.
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const LaunchResult result = ExternalLauncher::launch(broken, QUrl::fromLocalFile(file));
    EXPECT_FALSE(result.started);
    EXPECT_TRUE(result.message.contains("Cutter.AppImage")) << result.message.toStdString();
}

TEST_F(ExternalLauncherTest, MissingFileIsReportedWithoutStartingAnything)
{
    // This program would start without trouble, so the failure has to come from the missing file.
    const LaunchResult result = ExternalLauncher::launch("/bin/true", QUrl::fromLocalFile("/nonexistent/Folie.svg"));
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_FALSE(ExternalLauncher::launch("", QUrl("https://example.invalid/x.svg")).started);
}

TEST_F(ExternalLauncherTest, ExecutableGetsTheFileAsItsOneArgument)
{
    QTemporaryDir dir;
    // Passed through a shell, this name would be split at the spaces and the semicolon, and the
    // part in $( ) would run as a command.
    const QString file = dir.filePath("name with spaces; $(touch pwned).svg");
    QFile svg(file);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.close();
    // The script writes its argument count, a bar and its first argument here. arg() fills in all
    // three %1 places and leaves the %s of printf alone.
    const QString marker = dir.filePath("argument.txt");
    const QString script = dir.filePath("cutter.sh");
    QFile program(script);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // Written under another name and renamed: the marker appears complete or not at all.
    program.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '%1.part' && mv '%1.part' '%1'\n")
                      .arg(marker)
                      .toUtf8());
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(ExternalLauncher::launch(script, QUrl::fromLocalFile(file)).started);
    QFile written(marker);
    // launch() returns once the program has started, not when it has finished, so the result is
    // awaited for up to 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.exists(); }, 20000)) << "the program never ran";
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The leading 1 is the argument count: the whole path arrived as a single argument.
    EXPECT_EQ(QString::fromUtf8(written.readAll()), "1|" + file);
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}
