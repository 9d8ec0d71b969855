// The program ends once its last window has closed, whatever background work is still running: work that
// stops at its cancellation token ends with the window, and work that cannot stop does not keep the
// process alive. Each such case runs the program (tests/app/quitchild) in a process of its own with a job
// that would run for minutes or hours, and waits for it to end, up to a generous bound.
//
// A quit or close while a save the user started writes never drops it unasked: the window asks without
// blocking (it keeps drawing, the save keeps writing), waits for the save when told to and then ends, or
// ends at once when told so, the save given up unless its replace had begun, as the question said.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <memory>

#include "FakeDelay.h"
#include "QuietWait.h"
#include "kit/Preferences.h"
#include "viewmodel/ProjectFileSession.h"
#include "window/ProjectSaveWindowFixture.h"
#include "window/WindowPlacement.h"
#include "viewmodel/WorkPool.h"

namespace {

// The quit tests' program with `job`, its home in `home`, waited for up to `boundMs`.
struct QuitChildRun {
    bool ended = false;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

QuitChildRun runQuitChild(const QString& job, const QTemporaryDir& home, int boundMs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(PELLMOR_QUIT_CHILD), {job});
    QuitChildRun run;
    if (!child.waitForStarted(30000)) {
        run.errors = child.errorString().toUtf8();
        return run;
    }
    run.ended = child.waitForFinished(boundMs);
    if (!run.ended) {
        child.kill();
        child.waitForFinished(30000);
    }
    run.exitStatus = child.exitStatus();
    run.exitCode = child.exitCode();
    run.output = child.readAllStandardOutput();
    run.errors = child.readAllStandardError();
    return run;
}

bool quitChildStoredPlacement(const QTemporaryDir& home)
{
    const QString settingsFile = home.path() + QStringLiteral("/config/PellmorStudio/PellmorStudio.ini");
    if (!QFile::exists(settingsFile)) return false;
    const Preferences stored(settingsFile);
    return stored.containsKey(QString::fromUtf8(windowGeometryKey));
}

class QuitWithWorkRunning : public ::testing::TestWithParam<const char*> {};

TEST_P(QuitWithWorkRunning, ProgramEndsAfterItsWindowClosesAndStoresItsSettingsFirst)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The job alone would keep it busy far longer than this bound.
    const QuitChildRun run = runQuitChild(QString::fromLatin1(GetParam()), home, 90000);
    ASSERT_TRUE(run.ended) << "still running after its window closed; output: " << run.output.toStdString()
                           << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains("closing with the job running")) << run.output.toStdString();
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);

    // The window's placement, stored when the program was about to quit, reached the settings file.
    EXPECT_TRUE(quitChildStoredPlacement(home));
}

INSTANTIATE_TEST_SUITE_P(Jobs, QuitWithWorkRunning, ::testing::Values("uncancellableReplay", "hugeBrushStroke"));

// The file the quit tests' program saves, as its bytes; empty when there is none.
QByteArray projectFileBytes(const QTemporaryDir& home)
{
    QFile in(home.filePath(QStringLiteral("projekt.pellmor")));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Temporary files of a save left in the program's home.
QStringList leftoverTemporaries(const QTemporaryDir& home)
{
    return QDir(home.path()).entryList({QStringLiteral(".projekt.pellmor.*")}, QDir::Files | QDir::Hidden);
}

// Ctrl+Q while a save is held, answered "Jetzt beenden" with a click, after which the hold ends at once: the
// question named the file and said what the file would hold, and that is what it holds, one whole version.
// A save held after its encoding or right before its replace is given up: the file keeps its previous
// content (none, or the first version), and the end of the program does not wait for the save. A save held
// once its new file was swapped in had begun its replace: that step ends (the end of the program waits for
// it longer than for other background work, or the displaced version would stay beside the file), and the
// file holds the new version. The program ends normally with its settings stored, and no
// temporary file of the save is left.
TEST(QuitDuringSave, QuitNowLeavesTheFileAsTheQuestionSaid)
{
    struct Case {
        const char* job;
        const char* fileHolds;  // the layer name in the file; empty: no file
        bool completes;         // the save had begun its replace and ends
    };
    const Case cases[] = {
        {"quitNowDuringSave", "", false},
        {"quitNowBeforeReplace", "Erste Fassung", false},
        {"quitNowWhileReplacing", "Zweite Fassung", true},
    };
    const QByteArray question = QStringLiteral(
                                    "question: Das Projekt wird noch gesichert.|Die Datei „projekt.pellmor“ wird gerade "
                                    "geschrieben. Mit „Warten“ wird beendet, sobald sie gesichert ist. Mit „Jetzt "
                                    "beenden“ wird dieses Sichern abgebrochen: Die Datei behält ihren bisherigen Inhalt, "
                                    "die Änderungen seitdem sind nicht gesichert. Nur wenn das Sichern die Datei in "
                                    "diesem Moment schon ersetzt, wird es noch abgeschlossen; dann enthält sie den neuen "
                                    "Stand.\n")
                                    .toUtf8();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        // The child holds the save for a minute at most, should the click never come.
        const QuitChildRun run = runQuitChild(QString::fromLatin1(c.job), home, 300000);
        ASSERT_TRUE(run.ended) << "still running; output: " << run.output.toStdString() << run.errors.toStdString();
        const std::string said = run.output.toStdString() + run.errors.toStdString();
        EXPECT_TRUE(run.output.contains(question)) << said;
        EXPECT_FALSE(run.output.contains("error:")) << said;
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 0) << said;

        const QByteArray file = projectFileBytes(home);
        if (*c.fileHolds) {
            EXPECT_TRUE(file.startsWith('{') && file.trimmed().endsWith('}')) << "not one whole version";
            EXPECT_TRUE(file.contains(c.fileHolds)) << "the file holds another version than " << c.fileHolds;
            EXPECT_EQ(file.contains("Erste Fassung") + file.contains("Zweite Fassung"), 1) << file.toStdString();
        } else {
            EXPECT_TRUE(file.isEmpty()) << "the save given up was written: " << file.toStdString();
        }
        const QStringList leftovers = leftoverTemporaries(home);
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
        // What became of the save, and whether the end of the program waited for it.
        if (c.completes) {
            EXPECT_TRUE(run.errors.contains("had begun to replace its file when it was given up")) << said;
        } else {
            EXPECT_TRUE(run.errors.contains("given up before it replaced its file: the file keeps its previous "
                                            "content"))
                << said;
            EXPECT_FALSE(run.errors.contains("Waiting up to")) << said;
        }
        EXPECT_TRUE(quitChildStoredPlacement(home));
    }
}

// The save window whose first save is held after its encoding until `gate` opens.
struct HeldSaveWindow : ProjectSaveWindowFixture {
    HeldSaveWindow() { holdFirstSave(gate); }
    ~HeldSaveWindow()
    {
        gate.open();
        programWorkPool().waitForDone();
    }

    viewmodeltest::Gate gate;
};

// Ctrl+S with the writing held, then Ctrl+Q on the saving panel in front of the window. The question names
// the file; the window's own timer keeps firing while it is open and the save is held. Then:
// "Warten" closes the window once the save has written the whole project, or keeps it when the save fails
// (the failure shown); "Weiterarbeiten" keeps it and the save goes on; a save that ends before an answer
// takes the question away and closes the window. The unsaved-changes question is never asked.
TEST(QuitDuringSave, TheQuestionLetsTheUserWaitForTheSaveWithoutBlockingTheWindow)
{
    struct Case {
        const char* name;
        const char* answer;  // the button clicked; empty: none, the save ends first
        bool saveFails;
        bool windowCloses;
    };
    const std::vector<Case> cases = {
        {"Warten", "wait", false, true},
        {"Warten, the save fails", "wait", true, false},
        {"Weiterarbeiten", "keepWorking", false, false},
        {"the save ends before an answer", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldSaveWindow f;
        ASSERT_TRUE(f.loaded);
        // A folder that goes away while the save is held makes it fail.
        ASSERT_TRUE(QDir(f.folder.path()).mkpath(QStringLiteral("Ablage")));
        f.saveLocation = f.folder.filePath(QStringLiteral("Ablage/gross.pellmor"));
        f.nameFirstLayer(QStringLiteral("Beim Beenden"));
        QuestionAnswerer unsaved("cancel");

        // The window's own event loop: a timer of the window that counts while the save is held.
        int ticks = 0;
        QTimer tick(f.window.get());
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(10);

        int step = 0;
        int ticksAtQuestion = 0;
        QString questionText;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (step == 0) {
                QProgressDialog* progress = f.shown<QProgressDialog>("projectSaveProgress");
                if (!progress || f.gate.waiting() != 1) return;
                // The saving panel in front has the keys.
                progress->activateWindow();
                if (QApplication::activeWindow() != progress) return;
                step = 1;
                QTest::keyClick(progress, Qt::Key_Q, Qt::ControlModifier);
            } else if (step == 1) {
                QMessageBox* question = f.shown<QMessageBox>("runningSaveQuestion");
                if (!question) return;
                questionText = question->text() + QLatin1Char('|') + question->informativeText();
                ticksAtQuestion = ticks;
                step = 2;
            } else if (step == 2) {
                if (ticks < ticksAtQuestion + 3) return;
                QMessageBox* question = f.shown<QMessageBox>("runningSaveQuestion");
                if (!question) return;
                step = 3;
                if (*c.answer) QTest::mouseClick(question->findChild<QPushButton*>(QString::fromUtf8(c.answer)), Qt::LeftButton);
            } else if (step == 3) {
                if (*c.answer && f.shown<QMessageBox>("runningSaveQuestion")) return;
                driver.stop();
                EXPECT_TRUE(f.window->isVisible()) << "the window closed while its save was held";
                if (c.saveFails) {
                    EXPECT_TRUE(QDir(f.folder.filePath(QStringLiteral("Ablage"))).removeRecursively());
                }
                f.gate.open();
            }
        });
        driver.start(20);
        f.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
        // The save runs within this key's handling; the driver goes on in its wait.
        QTest::keyClick(f.window.get(), Qt::Key_S, Qt::ControlModifier);
        f.gate.open();
        ASSERT_EQ(step, 3) << "the question about the running save did not come";
        EXPECT_TRUE(questionText.startsWith(QStringLiteral("Das Projekt wird noch gesichert.|Die Datei „gross.pellmor“ "
                                                           "wird gerade geschrieben.")))
            << questionText.toStdString();
        EXPECT_GE(ticks, ticksAtQuestion + 3) << "the window's timer stood still while the question was open";

        if (c.windowCloses) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->isVisible(); }, 30000)) << "the window stayed open";
        } else {
            ASSERT_TRUE(apptest::waitUntilQuiet(30000, [&] { return QApplication::activeModalWidget() == nullptr; }));
            EXPECT_TRUE(f.window->isVisible()) << "the window closed";
        }
        EXPECT_FALSE(f.shown<QMessageBox>("runningSaveQuestion"));
        EXPECT_EQ(unsaved.asked(), 0) << "the unsaved-changes question was asked";
        if (c.saveFails) {
            ASSERT_EQ(f.errors.size(), 1) << "the failed save was not told";
            EXPECT_TRUE(f.errors.constFirst().startsWith(QStringLiteral("Projekt konnte nicht gespeichert werden|")))
                << f.errors.constFirst().toStdString();
            f.window->projectVM().updateDirtyNow();
            EXPECT_TRUE(f.window->projectVM().isDirty()) << "the project counts as saved";
        } else {
            EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(f.holds(f.saveLocation, QStringLiteral("Beim Beenden"))) << "the project file was not written whole";
        }
    }
}

// Ctrl+Q while the save is held but before its saving panel has shown: the question opened then stays in
// front when the panel's moment comes (it is the window's modal widget and takes the click), the panel shows
// once the question has gone, and the answer is carried out: "Weiterarbeiten" keeps the window, "Warten"
// closes it once the save has written the project.
TEST(QuitDuringSave, AQuestionAskedBeforeTheSavingPanelShowsStaysInFront)
{
    struct Case {
        const char* answer;
        bool windowCloses;
    };
    for (const Case& c : {Case{"keepWorking", false}, Case{"wait", true}}) {
        SCOPED_TRACE(c.answer);
        HeldSaveWindow f;
        ASSERT_TRUE(f.loaded);
        f.saveLocation = f.folder.filePath(QStringLiteral("gross.pellmor"));
        f.nameFirstLayer(QStringLiteral("Vorne"));
        QuestionAnswerer unsaved("cancel");

        int step = 0;
        QPointer<QProgressDialog> panel;
        QPointer<QTimer> panelDelay;
        QPointer<QMessageBox> question;
        bool questionInFront = false;
        bool panelShownOverQuestion = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (step == 0) {
                // The save has begun; its panel waits for its moment.
                panel = f.window->findChild<QProgressDialog*>(QStringLiteral("projectSaveProgress"));
                panelDelay = panel ? panel->findChild<QTimer*>(QStringLiteral("projectSaveProgressDelay")) : nullptr;
                if (!panelDelay || !panelDelay->isActive() || panel->isVisible()) return;
                step = 1;
                QTest::keyClick(f.window.get(), Qt::Key_Q, Qt::ControlModifier);
            } else if (step == 1) {
                question = f.shown<QMessageBox>("runningSaveQuestion");
                if (!question) return;
                step = 2;
            } else if (step == 2) {
                if (!panelDelay || panelDelay->isActive() || f.gate.waiting() != 1) return;
                questionInFront = question && QApplication::activeModalWidget() == question;
                panelShownOverQuestion = panel && panel->isVisible();
                step = 3;
                if (question)
                    QTest::mouseClick(question->findChild<QPushButton*>(QString::fromUtf8(c.answer)), Qt::LeftButton);
            } else if (step == 3) {
                // The save still runs: the panel shows once the question has gone.
                if (f.shown<QMessageBox>("runningSaveQuestion") || !panel || !panel->isVisible()) return;
                step = 4;
                driver.stop();
                EXPECT_TRUE(f.window->isVisible()) << "the window closed while its save was held";
                f.gate.open();
            }
        });
        driver.start(5);
        f.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_S, Qt::ControlModifier);
        f.gate.open();
        ASSERT_GE(step, 3) << "the question about the running save did not come";
        EXPECT_TRUE(questionInFront) << "the question was not in front once the panel's moment had passed";
        EXPECT_FALSE(panelShownOverQuestion) << "the saving panel showed over the question";
        EXPECT_EQ(step, 4) << "the panel did not show once the question had gone";

        if (c.windowCloses) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->isVisible(); }, 30000)) << "the window stayed open";
        } else {
            ASSERT_TRUE(apptest::waitUntilQuiet(30000, [&] { return QApplication::activeModalWidget() == nullptr; }));
            EXPECT_TRUE(f.window->isVisible()) << "the window closed";
        }
        EXPECT_EQ(unsaved.asked(), 0) << "the unsaved-changes question was asked";
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(f.holds(f.saveLocation, QStringLiteral("Vorne"))) << "the project file was not written whole";
    }
}

// Ctrl+W while the save is held after its encoding, answered "Jetzt beenden": the window closes at once and
// the save is given up. Once the save goes on it stops before its replace: the file is never written, and the
// closed window shows no alert about the save the user chose to end without.
TEST(QuitDuringSave, QuitNowOnClosingTheWindowGivesTheSaveUpWithoutAnAlert)
{
    HeldSaveWindow f;
    ASSERT_TRUE(f.loaded);
    f.saveLocation = f.folder.filePath(QStringLiteral("verworfen.pellmor"));
    QuestionAnswerer unsaved("cancel");

    int step = 0;
    QString questionText;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (step == 0) {
            // The save is held; its panel waits for its moment, so the window takes the key.
            auto* panel = f.window->findChild<QProgressDialog*>(QStringLiteral("projectSaveProgress"));
            auto* panelDelay = panel ? panel->findChild<QTimer*>(QStringLiteral("projectSaveProgressDelay")) : nullptr;
            if (!panelDelay || !panelDelay->isActive() || f.gate.waiting() != 1) return;
            step = 1;
            QTest::keyClick(f.window.get(), Qt::Key_W, Qt::ControlModifier);
        } else if (step == 1) {
            QMessageBox* question = f.shown<QMessageBox>("runningSaveQuestion");
            if (!question) return;
            questionText = question->text() + QLatin1Char('|') + question->informativeText();
            step = 2;
            QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("quitNow")), Qt::LeftButton);
        } else if (step == 2) {
            if (f.window->isVisible()) return;
            step = 3;
            driver.stop();
            f.gate.open();
        }
    });
    driver.start(5);
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    // The save runs within this key's handling, until it has ended.
    QTest::keyClick(f.window.get(), Qt::Key_S, Qt::ControlModifier);
    f.gate.open();
    ASSERT_EQ(step, 3) << "the window did not close at once";
    EXPECT_TRUE(
        questionText.startsWith(QStringLiteral("Das Projekt wird noch gesichert.|Die Datei „verworfen.pellmor“")))
        << questionText.toStdString();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_FALSE(f.vm().fileSession().saveActionFile()) << "the save action did not end";
    EXPECT_FALSE(QFile::exists(f.saveLocation)) << "the save given up was written";
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(unsaved.asked(), 0) << "the unsaved-changes question was asked";
    const QStringList leftovers =
        QDir(f.folder.path()).entryList({QStringLiteral(".verworfen.pellmor.*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
