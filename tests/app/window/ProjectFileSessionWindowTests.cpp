// The project's file state from the window: a picture chosen while a project opens, saving a project that
// keeps the window answering while it is written (also when the program is asked to quit meanwhile), and
// one file action at a time: the saving panel stays until its save ends, a save asked for while a project
// opens is refused, and a save panel's answer applies to the project it was shown for; a version changed
// elsewhere kept beside the file, and a previous version an interrupted save had left, are named to the user.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

#include <memory>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

#include "ChildTestRun.h"
#include "StencilCore/graphics/AtomicFileWriter.h"
#include "kit/LanguageService.h"
#include "FakeDelay.h"
#include "sidebar/SidebarControlsView.h"
#include "viewmodel/ProjectOpening.h"
#include "window/ProjectSaveWindowFixture.h"
#include "viewmodel/WorkPool.h"

using testsupport::ChildTestRun;

// A picture chosen while a project opens: the later action wins; the opening, when its reading ends,
// replaces nothing.
TEST(ProjectFileSessionWindow, APictureChosenWhileAProjectOpensWins)
{
    ProjectSaveWindowFixture f;
    ASSERT_TRUE(f.loaded);
    const QString project = f.folder.filePath(QStringLiteral("projekt.pellmor"));
    f.nameFirstLayer(QStringLiteral("Aus dem Projekt"));
    ASSERT_TRUE(f.vm().saveProject(QUrl::fromLocalFile(project)).written);
    const QString chosen = f.writePicture(QStringLiteral("gewaehlt.png"));

    viewmodeltest::Gate gate;
    ProjectOpening::beforeReadingHook() = [&gate] { gate.wait(); };
    const std::shared_ptr<void> openAtTheEnd(nullptr, [&gate](void*) {
        gate.open();
        programWorkPool().waitForDone();
        ProjectOpening::beforeReadingHook() = {};
    });
    f.window->sidebar()->hooks().chooseOpenLocation = [project](const QString&) { return project; };
    QTest::mouseClick(f.window->sidebar()->findChild<QAbstractButton*>(QStringLiteral("openProject")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() == 1; }, 30000));

    f.window->choosePictureFile = [chosen] { return chosen; };
    f.window->pickImage();
    EXPECT_FALSE(f.vm().isOpeningProject()) << "the opening goes on unseen";
    gate.open();
    programWorkPool().waitForDone();
    // Whatever the opening could still deliver is delivered by now.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.vm().isComputing() && !f.vm().isOpeningProject(); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.vm().loadedImageURL(), QUrl::fromLocalFile(chosen)) << "the opening replaced the chosen picture";
    EXPECT_EQ(f.vm().baseName(), QStringLiteral("gewaehlt"));
    EXPECT_TRUE(f.vm().currentProjectURL().isEmpty());
}

// Ctrl+S of a project whose writing is held: the window keeps answering and shows that it saves; the
// save ends written, and the project counts as saved.
TEST(ProjectFileSessionWindow, SavingKeepsTheWindowAnswering)
{
    ProjectSaveWindowFixture f;
    ASSERT_TRUE(f.loaded);
    f.saveLocation = f.folder.filePath(QStringLiteral("gross.pellmor"));
    f.nameFirstLayer(QStringLiteral("Beim Sichern"));
    viewmodeltest::Gate gate;
    f.holdFirstSave(gate);

    bool progressSeen = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!f.shownProgress() || gate.waiting() != 1) return;
        progressSeen = true;
        watcher.stop();
        gate.open();
    });
    watcher.start(20);
    f.press(Qt::Key_S, Qt::ControlModifier);
    gate.open();
    EXPECT_TRUE(progressSeen) << "the window did not answer while the save was held";
    EXPECT_TRUE(f.holds(f.saveLocation, QStringLiteral("Beim Sichern")));
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f.vm().currentProjectURL(), QUrl::fromLocalFile(f.saveLocation));
    f.vm().updateDirtyNow();
    EXPECT_FALSE(f.vm().isDirty());
    EXPECT_FALSE(f.shownProgress());
}

// The program asked to quit while a save is held: the event loop is left, and the window does not wait
// for the save (its key returns while the save is still held), but the save is not cut short either: it ends
// written, as the end of the process waits for it. In a process of its own, as leaving the event loop ends
// every later one there.
TEST(ProjectFileSessionWindow, AQuitDuringASaveWaitsForIt)
{
    if (!ChildTestRun::inChild()) {
        ChildTestRun child = ChildTestRun::launch("quit while saving");
        child.wait(std::chrono::seconds(180));
        EXPECT_TRUE(child.ended && WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.output;
        EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
        return;
    }
    ProjectSaveWindowFixture f;
    ASSERT_TRUE(f.loaded);
    f.saveLocation = f.folder.filePath(QStringLiteral("beim-beenden.pellmor"));
    f.nameFirstLayer(QStringLiteral("Vor dem Beenden"));
    viewmodeltest::Gate gate;
    f.holdFirstSave(gate);
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!f.shownProgress() || gate.waiting() != 1) return;
        watcher.stop();
        // The save stays held until the window's key has returned: were it let go here, it could end before
        // the check below, waited for or not.
        QCoreApplication::exit(0);
    });
    watcher.start(20);
    f.press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(gate.waiting(), 1) << "the save never started";
    EXPECT_FALSE(f.holds(f.saveLocation, QStringLiteral("Vor dem Beenden")))
        << "the window waited for the save after its event loop was left";
    gate.open();
    ASSERT_TRUE(ProjectFileSession::waitForSavesInFlight(std::chrono::seconds(60)));
    EXPECT_TRUE(f.holds(f.saveLocation, QStringLiteral("Vor dem Beenden"))) << "the quit cut the save short";
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(QLatin1Char('\n')).toStdString();
}

// Ctrl+S on project A with its writing held. Escape on the saving panel leaves it open until the save
// ends, and Ctrl+O meanwhile opens nothing. Were project B let in, A's save would end on B: A's file, marked
// saved, under B, and the next Ctrl+S would write B over A without a word.
TEST(ProjectFileSessionWindow, TheSavingPanelStaysUntilTheSaveEndsAndNothingOpensMeanwhile)
{
    ProjectSaveWindowFixture f;
    ASSERT_TRUE(f.loaded);
    const QString projectA = f.folder.filePath(QStringLiteral("A.pellmor"));
    const QString projectB = f.folder.filePath(QStringLiteral("B.pellmor"));
    f.nameFirstLayer(QStringLiteral("Projekt B"));
    ASSERT_TRUE(f.vm().saveProject(QUrl::fromLocalFile(projectB)).written);
    f.nameFirstLayer(QStringLiteral("Projekt A"));
    ASSERT_TRUE(f.vm().saveProject(QUrl::fromLocalFile(projectA)).written);
    f.nameFirstLayer(QStringLiteral("A bearbeitet"));
    f.window->sidebar()->hooks().chooseOpenLocation = [projectB](const QString&) { return projectB; };
    QuestionAnswerer discard("discard");
    viewmodeltest::Gate gate;
    f.holdFirstSave(gate);

    QSignalSpy openRequests(f.window->openProjectAction(), &QAction::triggered);
    bool escapePressed = false;
    bool shownAfterEscape = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!escapePressed) {
            QProgressDialog* progress = f.shownProgress();
            if (!progress || gate.waiting() != 1) return;
            escapePressed = true;
            QTest::keyClick(progress, Qt::Key_Escape);
            shownAfterEscape = progress->isVisible();
            // The user turns to the window, as the report has it, and asks for another project. (A window
            // behind a modal panel may not become active; the key then goes to it all the same.)
            f.window->activateWindow();
            (void)QTest::qWaitForWindowActive(f.window.get(), 2000);
            QTest::keyClick(f.window.get(), Qt::Key_O, Qt::ControlModifier);
            // A menu bar of the platform's own hands the File menu's command on while the panel is up.
            f.window->openProjectAction()->trigger();
            return;
        }
        // An opening let in would be whole before A's save ends, as in the report.
        if (f.vm().fileSession().isOpeningInFlight() || f.vm().isComputing()) return;
        watcher.stop();
        gate.open();
    });
    watcher.start(20);
    f.press(Qt::Key_S, Qt::ControlModifier);
    gate.open();
    ASSERT_TRUE(escapePressed) << "the saving panel was never shown";
    EXPECT_TRUE(shownAfterEscape) << "Escape closed the saving panel while its save ran";
    EXPECT_FALSE(f.shownProgress());
    // Every request to open that reached the window (the menu's command at least; the key too, where the
    // panel lets it through) was refused with its reason.
    ASSERT_GE(openRequests.count(), 1);
    EXPECT_EQ(f.errors, QStringList(openRequests.count(), QStringLiteral("Projekt konnte nicht geöffnet werden|Das "
                                                                         "Projekt wird noch gesichert …")));

    EXPECT_EQ(f.vm().currentProjectURL(), QUrl::fromLocalFile(projectA));
    EXPECT_TRUE(f.holds(projectA, QStringLiteral("A bearbeitet")));
    // The next Ctrl+S writes what the window shows into the window's file: A into A.
    f.press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(f.holds(projectA, QStringLiteral("Projekt B"))) << "project B was written over A";
    EXPECT_TRUE(f.holds(projectA, QStringLiteral("A bearbeitet")));
    EXPECT_TRUE(f.holds(projectB, QStringLiteral("Projekt B")));
}

// A project never saved; Ctrl+S asks where to put it. The window's project is replaced by B before the
// panel answers (an opening asked for before Ctrl+S ends, or B is opened while the panel is up): the save
// is refused with a line that says why, and B is never written under the name chosen for the old project.
TEST(ProjectFileSessionWindow, ASaveAskedForDuringAnOpeningNeverWritesTheOpenedProjectUnderTheOldName)
{
    struct Case {
        const char* name;
        bool openFirst;  // Ctrl+O to B (held in its reading) before Ctrl+S
        QString title;   // of the alert: saving waits for an opening; a save for a project gone failed
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"opening in flight", true, QStringLiteral("Das Projekt kann gesichert werden, sobald es geöffnet ist."),
         QStringLiteral("Ein Projekt wird noch geöffnet …")},
        {"replaced while the panel is open", false, QStringLiteral("Projekt konnte nicht gespeichert werden"),
         QStringLiteral("anderes Projekt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectSaveWindowFixture f;
        ASSERT_TRUE(f.loaded);
        const QString projectB = f.folder.filePath(QStringLiteral("B.pellmor"));
        f.nameFirstLayer(QStringLiteral("Projekt B"));
        ASSERT_TRUE(f.vm().saveProject(QUrl::fromLocalFile(projectB)).written);
        // The window's project has no file and other names.
        f.vm().fileSession().forgetFile();
        f.nameFirstLayer(QStringLiteral("ohne Datei"));
        f.saveLocation = f.folder.filePath(QStringLiteral("alt.pellmor"));
        QSignalSpy restored(&f.vm(), &StencilProjectViewModel::projectRestored);

        viewmodeltest::Gate reading;
        ProjectOpening::beforeReadingHook() = [&reading] { reading.wait(); };
        const std::shared_ptr<void> openAtTheEnd(nullptr, [&reading, &f](void*) {
            reading.open();
            programWorkPool().waitForDone();
            ProjectOpening::beforeReadingHook() = {};
            (void)QTest::qWaitFor([&] { return !f.vm().fileSession().isOpeningInFlight() && !f.vm().isComputing(); }, 30000);
        });
        int panels = 0;
        f.window->sidebar()->hooks().chooseSaveLocation = [&](const QString&, const QString&) {
            ++panels;
            // While the panel is up, B becomes the window's project.
            if (c.openFirst) {
                reading.open();
            } else {
                const std::optional<QString> refused = f.vm().loadProject(
                    [&] {
                        QFile in(projectB);
                        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
                    }(),
                    QUrl::fromLocalFile(projectB));
                EXPECT_FALSE(refused.has_value());
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return restored.count() == 1; }, 30000)) << "B was not opened";
            return f.saveLocation;
        };
        QuestionAnswerer discard("discard");
        if (c.openFirst) {
            f.window->sidebar()->hooks().chooseOpenLocation = [projectB](const QString&) { return projectB; };
            f.press(Qt::Key_O, Qt::ControlModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return reading.waiting() == 1; }, 30000));
        }
        // The save runs within the key's handling: what it wrote or said is there once the key returns.
        f.press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(f.holds(f.saveLocation, QStringLiteral("Projekt B"))) << "B was written under the old name";
        EXPECT_EQ(f.errors.size(), 1) << "refused without a word";
        if (f.errors.isEmpty()) continue;
        EXPECT_TRUE(f.errors.constFirst().startsWith(c.title + QLatin1Char('|'))) << f.errors.constFirst().toStdString();
        EXPECT_TRUE(f.errors.constFirst().contains(c.refusal)) << f.errors.constFirst().toStdString();
        EXPECT_LE(panels, c.openFirst ? 0 : 1) << "a panel proposed the name of a project that was about to go";
    }
}

// Ctrl+S while another program renames its version over the project file, and the swap back is refused
// (the folder made read-only during the check): the file holds the window's version, so no question about a
// changed file comes; the user is told where the other version went.
TEST(ProjectFileSessionWindow, AVersionChangedElsewhereKeptBesideTheFileIsNamedAfterTheSave)
{
    ProjectSaveWindowFixture f;
    ASSERT_TRUE(f.loaded);
    f.saveLocation = f.folder.filePath(QStringLiteral("daneben.pellmor"));
    f.nameFirstLayer(QStringLiteral("Erster Stand"));
    f.press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.holds(f.saveLocation, QStringLiteral("Erster Stand")); }, 30000));
    ASSERT_TRUE(f.errors.isEmpty()) << f.errors.join(QLatin1Char('\n')).toStdString();

    const QByteArray theirs = "{\"written by\": \"another program\"}";
    stencil::AtomicFileWriter::TestHooks& hooks = stencil::AtomicFileWriter::testHooks();
    const std::shared_ptr<void> resetHooks(nullptr, [](void*) { stencil::AtomicFileWriter::testHooks() = {}; });
    int calls = 0;
    hooks.beforeReplace = [&] {
        if (calls++ > 0) return;
        const QString beside = f.folder.filePath(QStringLiteral("anderes-programm.part"));
        QFile out(beside);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(theirs);
        out.close();
        ASSERT_EQ(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(f.saveLocation).constData()), 0);
    };
    hooks.afterExchange = [&hooks] { hooks.refuseExchange = EROFS; };
    // A question about a changed file would wait for an answer: it is noted and cancelled.
    bool asked = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* question = f.window->findChild<QWidget*>(QStringLiteral("projectFileChangedQuestion"));
        if (!question || !question->isVisible()) return;
        asked = true;
        if (auto* cancel = question->findChild<QAbstractButton*>(QStringLiteral("cancel"))) cancel->click();
    });
    watcher.start(20);
    f.nameFirstLayer(QStringLiteral("Zweiter Stand"));
    f.press(Qt::Key_S, Qt::ControlModifier);
    const QString kept = f.folder.filePath(QStringLiteral("daneben (an anderer Stelle geändert).pellmor"));
    const QString told = loc("Projekt gespeichert") + QLatin1Char('|') +
                         locf("Die Datei „%@“ enthält jetzt Ihren Stand. Sie war an anderer Stelle geändert worden; "
                              "diese Fassung liegt jetzt in „%@“.",
                              {f.saveLocation, kept});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.errors.isEmpty() || asked; }, 30000));
    watcher.stop();
    EXPECT_FALSE(asked) << "asked whether to overwrite a file that holds the window's version";
    EXPECT_EQ(f.errors, QStringList{told}) << f.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f.holds(f.saveLocation, QStringLiteral("Zweiter Stand")));
    QFile keptFile(kept);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), theirs);
    f.vm().updateDirtyNow();
    EXPECT_FALSE(f.vm().isDirty());
}

// A save killed right after it swapped its file in had left that file's previous version at a hidden name
// beside it: Ctrl+S into that folder moves it beside its file and tells the user where it is and what it
// holds; the save itself counts as done.
TEST(ProjectFileSessionWindow, APreviousVersionLeftByAnInterruptedSaveIsNamedAfterTheSave)
{
    ProjectSaveWindowFixture f;
    ASSERT_TRUE(f.loaded);
    const ChildTestRun ended = ChildTestRun::start("ends at once", {}, std::chrono::seconds(60),
                                                   {"ProjectFileSessionChild.DISABLED_EndsAtOnce", {}});
    ASSERT_TRUE(ended.passed()) << ended.describe();
    const QString unmarked = f.folder.filePath(
        QStringLiteral(".Vorher.pellmor.pellmor-tmp-%1-%2-0badf00d")
            .arg(QString::number(ended.process), QString::fromStdString(stencil::AtomicFileWriter::hostTag())));
    QFile leftover(unmarked);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("{\"the file\": \"before the interrupted save\"}");
    leftover.close();
    struct stat st{};
    ASSERT_EQ(::lstat(QFile::encodeName(unmarked).constData(), &st), 0);
    const qulonglong number = qulonglong(st.st_ino);
    ASSERT_TRUE(QFile::rename(unmarked, unmarked + QStringLiteral("-x%1-%2").arg(number + 1).arg(number)));

    f.saveLocation = f.folder.filePath(QStringLiteral("neu.pellmor"));
    f.nameFirstLayer(QStringLiteral("Gesichert"));
    f.press(Qt::Key_S, Qt::ControlModifier);
    const QString kept = f.folder.filePath(QStringLiteral("Vorher (vorherige Fassung).pellmor"));
    const QString told = loc("Projekt gespeichert") + QLatin1Char('|') +
                         locf("Eine unterbrochene Sicherung hatte die vorherige Fassung von „%@“ verborgen "
                              "zurückgelassen (Ihren früheren Stand oder den eines anderen Programms); sie liegt "
                              "jetzt in „%@“.",
                              {f.folder.filePath(QStringLiteral("Vorher.pellmor")), kept});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.errors.isEmpty(); }, 30000)) << "nothing was told";
    EXPECT_EQ(f.errors, QStringList{told}) << f.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f.holds(f.saveLocation, QStringLiteral("Gesichert")));
    EXPECT_TRUE(QFile::exists(kept));
    f.vm().updateDirtyNow();
    EXPECT_FALSE(f.vm().isDirty());
}
