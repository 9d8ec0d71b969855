// The project's file state from the window: a picture chosen while a project opens, and saving a project
// that keeps the window answering while it is written, also when the program is asked to quit meanwhile.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

#include <sys/wait.h>

#include "ChildTestRun.h"
#include "FakeDelay.h"
#include "sidebar/SidebarControlsView.h"
#include "viewmodel/ProjectOpening.h"
#include "window/MainWindowFixture.h"

using testsupport::ChildTestRun;

namespace {

// A window with a separated picture whose panels answer from the test.
struct SessionWindowFixture : MainWindowFixture {
    SessionWindowFixture()
    {
        show();
        loaded = loadPicture();
        SidebarHooks& hooks = window->sidebar()->hooks();
        hooks.chooseSaveLocation = [this](const QString&, const QString&) { return saveLocation; };
        hooks.showError = [this](const QString& message, const QString& details) {
            errors << message + QLatin1Char('|') + details;
        };
    }
    ~SessionWindowFixture() { ProjectFileSession::encodedHook() = {}; }

    StencilProjectViewModel& vm() { return window->projectVM(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), key, modifiers);
    }
    // Holds the first save after its encoding until the gate opens.
    void holdFirstSave(viewmodeltest::Gate& gate)
    {
        auto first = std::make_shared<std::atomic<bool>>(true);
        ProjectFileSession::encodedHook() = [&gate, first] {
            if (first->exchange(false)) gate.wait();
        };
    }
    QProgressDialog* shownProgress() const
    {
        auto* progress = window->findChild<QProgressDialog*>(QStringLiteral("projectSaveProgress"));
        return progress && progress->isVisible() ? progress : nullptr;
    }
    static bool holds(const QString& file, const QString& layerName)
    {
        QFile in(file);
        const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        return bytes.startsWith('{') && bytes.contains(layerName.toUtf8());
    }
    void nameFirstLayer(const QString& name)
    {
        vm().setLayerNames({{QString::fromStdString(vm().layers().front().color.hex()), name}});
    }

    bool loaded = false;
    QString saveLocation;
    QStringList errors;
};

}  // namespace

// A picture chosen while a project opens: the later action wins; the opening, when its reading ends,
// replaces nothing.
TEST(ProjectFileSessionWindow, APictureChosenWhileAProjectOpensWins)
{
    SessionWindowFixture f;
    ASSERT_TRUE(f.loaded);
    const QString project = f.folder.filePath(QStringLiteral("projekt.pellmor"));
    f.nameFirstLayer(QStringLiteral("Aus dem Projekt"));
    ASSERT_TRUE(f.vm().saveProject(QUrl::fromLocalFile(project)).written);
    const QString chosen = f.writePicture(QStringLiteral("gewaehlt.png"));

    viewmodeltest::Gate gate;
    ProjectOpening::beforeReadingHook() = [&gate] { gate.wait(); };
    const std::shared_ptr<void> openAtTheEnd(nullptr, [&gate](void*) {
        gate.open();
        QThreadPool::globalInstance()->waitForDone();
        ProjectOpening::beforeReadingHook() = {};
    });
    f.window->sidebar()->hooks().chooseOpenLocation = [project](const QString&) { return project; };
    QTest::mouseClick(f.window->sidebar()->findChild<QAbstractButton*>(QStringLiteral("openProject")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() == 1; }, 30000));

    f.window->choosePictureFile = [chosen] { return chosen; };
    f.window->pickImage();
    EXPECT_FALSE(f.vm().isOpeningProject()) << "the opening goes on unseen";
    gate.open();
    QThreadPool::globalInstance()->waitForDone();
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
    SessionWindowFixture f;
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

// The program asked to quit while a save is held: the event loop is left, but the save is not cut short;
// it ends written. In a process of its own, as leaving the event loop ends every later one there.
TEST(ProjectFileSessionWindow, AQuitDuringASaveWaitsForIt)
{
    if (!ChildTestRun::inChild()) {
        ChildTestRun child = ChildTestRun::launch("quit while saving");
        child.wait(std::chrono::seconds(180));
        EXPECT_TRUE(child.ended && WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.output;
        EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
        return;
    }
    SessionWindowFixture f;
    ASSERT_TRUE(f.loaded);
    f.saveLocation = f.folder.filePath(QStringLiteral("beim-beenden.pellmor"));
    f.nameFirstLayer(QStringLiteral("Vor dem Beenden"));
    viewmodeltest::Gate gate;
    f.holdFirstSave(gate);
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!f.shownProgress() || gate.waiting() != 1) return;
        watcher.stop();
        QCoreApplication::exit(0);
        gate.open();
    });
    watcher.start(20);
    f.press(Qt::Key_S, Qt::ControlModifier);
    gate.open();
    EXPECT_TRUE(f.holds(f.saveLocation, QStringLiteral("Vor dem Beenden"))) << "the quit cut the save short";
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f.vm().currentProjectURL(), QUrl::fromLocalFile(f.saveLocation));
}
