// The project's file state under concurrent use: two windows saving one file at once, another program
// renaming its version over the file as a save checks it (and its version kept beside the file when it
// cannot go back), two windows saving into one folder, a file changed while it opens, a save while an
// opening is being applied, an opening or picture asked for while a save runs, a folder another program
// keeps locked, a file that became a link, a killed save's leftover, two windows' crash copies of one
// picture, a save given up, and a save in flight when the program quits.

#include "ProjectFileFixtures.h"

#include "ChildTestRun.h"
#include "FakeDelay.h"
#include "QtPoolHold.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/model/StencilColor.h"
#include "kit/LanguageService.h"
#include "window/QuitGuard.h"

using namespace projectfiles;
using stencil::StencilColor;
using testsupport::ChildTestRun;

namespace {

qulonglong inodeOf(const QString& file)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
}

class ProjectFileSessionTest : public ProjectFilesTest {
protected:
    void SetUp() override
    {
        ProjectFilesTest::SetUp();
        writeFile(path(QStringLiteral("Motiv.png")), QByteArray("picture bytes"));
        setUpWindow(*vm, QStringLiteral("eins"));
    }
    void TearDown() override
    {
        ProjectFileSession::encodedHook() = {};
        ProjectFileSession::folderLockBound() = std::chrono::seconds(5);
        stencil::AtomicFileWriter::testHooks() = {};
    }

    // A window showing the test's picture with two layers, the first one named `name`.
    void setUpWindow(StencilProjectViewModel& window, const QString& name)
    {
        window.setLoadedImageURL(QUrl::fromLocalFile(path(QStringLiteral("Motiv.png"))));
        window.setBaseName(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        window.setWorkWidth(20);
        window.setWorkHeight(10);
        window.setLayers({layer(0, StencilColor(200, 200, 200)), layer(1, StencilColor(10, 20, 250))});
        window.setLayerNames({{QStringLiteral("#C8C8C8"), name}});
    }
    static std::string nameIn(const QString& file) { return json(readFile(file))["layerNames"]["#C8C8C8"]; }

    // Holds the first save that reaches the hook (after its encoding, before the check and the rename)
    // until the gate opens; later saves pass.
    void holdFirstSave(viewmodeltest::Gate& gate)
    {
        auto first = std::make_shared<std::atomic<bool>>(true);
        ProjectFileSession::encodedHook() = [&gate, first] {
            if (first->exchange(false)) gate.wait();
        };
    }
};

// Two windows on one file save at the same moment: the first is still encoding when the second has
// written. The first must not replace the second's file unasked; it asks, and the second's edit stays.
TEST_F(ProjectFileSessionTest, TwoWindowsSavingOneFileAtOnceLoseNoEdit)
{
    const QUrl project = QUrl::fromLocalFile(path(QStringLiteral("gemeinsam.pellmor")));
    ASSERT_TRUE(vm->saveProject(project).written);
    StencilProjectViewModel other(preferences);
    setUpWindow(other, QStringLiteral("zwei"));
    other.markSaved(project);

    viewmodeltest::Gate gate;
    holdFirstSave(gate);
    vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("eins geändert")}});
    std::optional<ProjectFileSession::SaveResult> first;
    ASSERT_TRUE(vm->fileSession().startSave(project, std::nullopt, std::nullopt, false,
                                            [&first](ProjectFileSession::SaveResult result) { first = result; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() == 1; }, 30000)) << "the first save did not start";

    const auto second = other.saveProject(project);
    ASSERT_TRUE(second.written) << second.errorMessage.toStdString();
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 30000));
    EXPECT_FALSE(first->written) << "the first save replaced the second one's file unasked";
    EXPECT_TRUE(first->changedOnDisk);
    EXPECT_EQ(nameIn(project.toLocalFile()), "zwei") << "the second window's edit is kept";
    vm->updateDirtyNow();
    EXPECT_TRUE(vm->isDirty()) << "the first window's edit is taken as saved";

    // Asked, the user overwrites: now the first window's edit is in the file.
    ASSERT_TRUE(vm->saveProject(project, std::nullopt, std::nullopt, true).written);
    EXPECT_EQ(nameIn(project.toLocalFile()), "eins geändert");
}

// Qt's painting may hold every thread of Qt's global pool; a save and an opening run on the program's own
// pool and end meanwhile.
TEST_F(ProjectFileSessionTest, SavesAndOpeningsEndWhileQtsPoolIsBusy)
{
    const QUrl picture = savePicture(blockPicture(120, 80), QStringLiteral("Bloecke.png"));
    vm->loadImage(picture, 3, 5, 200, true, 1, 2, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isComputing() && !vm->layers().empty(); }, 30000));
    apptest::QtPoolHold hold;
    ASSERT_TRUE(hold.held);
    const QUrl project = QUrl::fromLocalFile(path(QStringLiteral("nebenher.pellmor")));
    std::optional<ProjectFileSession::SaveResult> saved;
    ASSERT_TRUE(vm->fileSession().startSave(project, std::nullopt, std::nullopt, false,
                                            [&saved](ProjectFileSession::SaveResult result) { saved = result; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 10000)) << "the save waited for Qt's pool";
    ASSERT_TRUE(saved->written) << saved->errorMessage.toStdString();

    StencilProjectViewModel other(preferences);
    int restored = 0;
    QObject::connect(&other, &StencilProjectViewModel::projectRestored, [&] { ++restored; });
    ASSERT_TRUE(other.openProject(project));
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored > 0; }, 10000)) << "the opening waited for Qt's pool";
    EXPECT_EQ(other.currentProjectURL(), project);
}

// Real processes: a window in a second program saves the file while this one's save is held after its
// encoding; this one then asks instead of writing.
TEST_F(ProjectFileSessionTest, ASaveOfAnotherProgramMeanwhileIsSeenRightBeforeTheRename)
{
    const QString file = path(QStringLiteral("zwei-programme.pellmor"));
    if (ChildTestRun::role() == "second program") {
        // The child: opens the file as it is and saves its own edit.
        StencilProjectViewModel window(preferences);
        writeFile(path(QStringLiteral("Motiv.png")), QByteArray("picture bytes"));
        setUpWindow(window, QStringLiteral("anderes Programm"));
        const QString shared = QString::fromStdString(ChildTestRun::argument());
        window.markSaved(QUrl::fromLocalFile(shared));
        window.setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("anderes Programm")}});
        ASSERT_TRUE(window.saveProject(QUrl::fromLocalFile(shared)).written);
        return;
    }
    if (ChildTestRun::inChild()) return;
    const QUrl project = QUrl::fromLocalFile(file);
    ASSERT_TRUE(vm->saveProject(project).written);
    viewmodeltest::Gate gate;
    holdFirstSave(gate);
    vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("dieses Programm")}});
    std::optional<ProjectFileSession::SaveResult> mine;
    ASSERT_TRUE(vm->fileSession().startSave(project, std::nullopt, std::nullopt, false,
                                            [&mine](ProjectFileSession::SaveResult result) { mine = result; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() == 1; }, 30000));
    ChildTestRun child = ChildTestRun::launch("second program", file.toStdString());
    child.wait(std::chrono::seconds(120));
    ASSERT_TRUE(child.ended && WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.output;
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mine.has_value(); }, 30000));
    EXPECT_TRUE(mine->changedOnDisk);
    EXPECT_FALSE(mine->written);
    EXPECT_EQ(nameIn(file), "anderes Programm");
}

// Another program renames its version over the project file at the moment this window's save replaces it,
// once the check could have read the old one: the save asks instead, and the other version stays. Where the
// file system refuses the exchange, the file is checked right before the rename, after that moment.
TEST_F(ProjectFileSessionTest, AVersionRenamedInAsTheSaveReplacesTheFileIsKeptAndAsked)
{
    for (const int refuseExchange : {0, EINVAL}) {
        SCOPED_TRACE(refuseExchange ? "exchange refused" : "exchange");
        stencil::AtomicFileWriter::testHooks() = {};
        const QString file = path(QStringLiteral("letzter-moment.pellmor"));
        const QUrl project = QUrl::fromLocalFile(file);
        vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("eins")}});
        ASSERT_TRUE(vm->saveProject(project, std::nullopt, std::nullopt, true).written);

        const QByteArray theirs = "{\"written by\": \"another program\"}";
        int calls = 0;
        stencil::AtomicFileWriter::testHooks().refuseExchange = refuseExchange;
        stencil::AtomicFileWriter::testHooks().beforeReplace = [&] {
            if (calls++ > 0) return;
            const QString beside = path(QStringLiteral("anderes-programm.part"));
            writeFile(beside, theirs);
            ASSERT_EQ(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(file).constData()), 0);
        };
        vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("eins geändert")}});
        const auto asked = vm->saveProject(project);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(asked.written) << "the other program's version was replaced unasked";
        EXPECT_TRUE(asked.changedOnDisk);
        EXPECT_EQ(readFile(file), theirs);
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        EXPECT_EQ(names.join(u' ').toStdString(), "Motiv.png letzter-moment.pellmor")
            << "a temporary or the displaced file was left";

        // Asked, the user overwrites.
        stencil::AtomicFileWriter::testHooks().beforeReplace = {};
        ASSERT_TRUE(vm->saveProject(project, std::nullopt, std::nullopt, true).written);
        EXPECT_EQ(nameIn(file), "eins geändert");
    }
}

// The stamp of the file a save replaces is taken before the folder's lock, to keep the locked step short.
// Another program that then writes into the very file (same file, same size) is still seen: the check
// under the lock reads the file again once it is not the one stamped, and asks.
TEST_F(ProjectFileSessionTest, AFileWrittenInPlaceAfterItsStampWasTakenIsSeen)
{
    const QString file = path(QStringLiteral("an-ort-und-stelle.pellmor"));
    const QUrl project = QUrl::fromLocalFile(file);
    ASSERT_TRUE(vm->saveProject(project).written);
    // Last written long ago, so that a write now gives it another time whatever the clock's grain.
    const timespec longAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), longAgo, 0), 0);
    QByteArray theirs = readFile(file);
    theirs.replace("eins", "EINS");
    stencil::AtomicFileWriter::testHooks().beforeFlush = [&] {
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, theirs.constData(), size_t(theirs.size())), ssize_t(theirs.size()));
        ::close(fd);
    };
    vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("eins geändert")}});
    const auto asked = vm->saveProject(project);
    EXPECT_FALSE(asked.written) << "the other program's write was replaced unasked";
    EXPECT_TRUE(asked.changedOnDisk);
    EXPECT_EQ(readFile(file), theirs);
}

// The swap back after the exchange fails (the folder made read-only during the check): the file holds this
// window's version, so the save is written, and the user hears where the version changed elsewhere went:
// beside the file, or, where every name beside it is taken, the hidden temporary name it stayed at. Who
// changed it (another program, another window of ours) is not known, and not claimed.
TEST_F(ProjectFileSessionTest, AVersionChangedElsewhereThatCannotGoBackIsNamedToTheUser)
{
    const QString file = path(QStringLiteral("zurueck.pellmor"));
    const QUrl project = QUrl::fromLocalFile(file);
    const auto findable = [this](int number) {
        const QString counter = number == 1 ? QString() : QLatin1Char(' ') + QString::number(number);
        return path(QStringLiteral("zurueck (an anderer Stelle geändert") + counter +
                    QStringLiteral(").pellmor"));
    };
    for (const bool everyNameTaken : {false, true}) {
        SCOPED_TRACE(everyNameTaken ? "every findable name taken" : "a findable name free");
        ASSERT_TRUE(vm->saveProject(project).written);
        // Folders on every name the writer numbers, up to its bound.
        if (everyNameTaken) {
            for (int number = 1; number <= 100; ++number) ASSERT_TRUE(QDir().mkpath(findable(number)));
        }
        const QByteArray theirs = "{\"written by\": \"another program\"}";
        int calls = 0;
        stencil::AtomicFileWriter::TestHooks& hooks = stencil::AtomicFileWriter::testHooks();
        hooks = {};
        hooks.beforeReplace = [&] {
            if (calls++ > 0) return;
            const QString beside = path(QStringLiteral("anderes-programm.part"));
            writeFile(beside, theirs);
            ASSERT_EQ(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(file).constData()), 0);
        };
        hooks.afterExchange = [&hooks] { hooks.refuseExchange = EROFS; };
        vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("eins geändert")}});
        const auto saved = vm->saveProject(project);
        hooks = {};
        EXPECT_TRUE(saved.written) << saved.errorMessage.toStdString();
        EXPECT_FALSE(saved.changedOnDisk) << "asked whether to overwrite a file that holds this window's version";
        const QString kept = saved.otherVersionKeptAs;
        if (everyNameTaken) {
            EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(file).absolutePath());
            EXPECT_TRUE(QFileInfo(kept).fileName().startsWith(QStringLiteral(".zurueck.pellmor.pellmor-tmp-")))
                << kept.toStdString();
        } else {
            EXPECT_EQ(kept, findable(1));
        }
        EXPECT_EQ(saved.errorMessage.toStdString(),
                  locf("Die Datei „%@“ enthält jetzt Ihren Stand. Sie war an anderer Stelle geändert worden; "
                       "diese Fassung liegt jetzt in „%@“.",
                       {file, kept})
                      .toStdString());
        EXPECT_EQ(nameIn(file), "eins geändert");
        // Nothing lost: the other program's version is whole where the message says.
        EXPECT_EQ(readFile(kept), theirs);
        vm->updateDirtyNow();
        EXPECT_FALSE(vm->isDirty());
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        QStringList expected = {QStringLiteral("Motiv.png"), QFileInfo(kept).fileName(), QStringLiteral("zurueck.pellmor")};
        expected.sort();
        EXPECT_EQ(names.join(u'|').toStdString(), expected.join(u'|').toStdString());
        // The next case starts from a folder with the project file alone.
        QFile::remove(kept);
    }
}

// A save given up (the window's "Jetzt beenden") is decided at once: held after its encoding or right before
// its replace, it stops there, leaves the file as it was (no temporary either) and is no longer waited for by
// the end of the program while its thread still runs; held once its new file was swapped in, it has begun its
// replace, which runs to its end and is still waited for. Nothing to give up answers so.
TEST_F(ProjectFileSessionTest, ASaveGivenUpBeforeItsReplaceLeavesTheFileAndOneBegunCompletes)
{
    EXPECT_EQ(vm->fileSession().abandonSave(), ProjectFileSession::AbandonedSave::none);
    enum class Hold { afterEncoding, beforeReplace, afterExchange };
    struct Case {
        const char* name;
        Hold hold;
        ProjectFileSession::AbandonedSave answer;
    };
    const Case cases[] = {
        {"held after its encoding", Hold::afterEncoding, ProjectFileSession::AbandonedSave::keepsPrevious},
        {"held right before its replace", Hold::beforeReplace, ProjectFileSession::AbandonedSave::keepsPrevious},
        {"held once its new file was swapped in", Hold::afterExchange, ProjectFileSession::AbandonedSave::completes},
    };
    const QString file = path(QStringLiteral("aufgegeben.pellmor"));
    const QUrl project = QUrl::fromLocalFile(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectFileSession::encodedHook() = {};
        stencil::AtomicFileWriter::testHooks() = {};
        vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("eins")}});
        ASSERT_TRUE(vm->saveProject(project, std::nullopt, std::nullopt, true).written);

        viewmodeltest::Gate gate;
        const std::shared_ptr<void> openAtTheEnd(nullptr, [&gate](void*) { gate.open(); });
        auto first = std::make_shared<std::atomic<bool>>(true);
        const std::function<void()> holdOnce = [&gate, first] {
            if (first->exchange(false)) gate.wait();
        };
        switch (c.hold) {
        case Hold::afterEncoding: ProjectFileSession::encodedHook() = holdOnce; break;
        case Hold::beforeReplace: stencil::AtomicFileWriter::testHooks().beforeReplace = holdOnce; break;
        case Hold::afterExchange: stencil::AtomicFileWriter::testHooks().afterExchange = holdOnce; break;
        }
        vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("eins geändert")}});
        std::optional<ProjectFileSession::SaveResult> result;
        const auto keep = [&result](ProjectFileSession::SaveResult outcome) { result = outcome; };
        ASSERT_TRUE(vm->fileSession().startSave(project, std::nullopt, std::nullopt, false, keep));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() == 1; }, 30000)) << "the save was not held";
        EXPECT_FALSE(ProjectFileSession::waitForSavesInFlight(std::chrono::milliseconds(0)));

        const bool completes = c.answer == ProjectFileSession::AbandonedSave::completes;
        EXPECT_EQ(vm->fileSession().abandonSave(), c.answer);
        // Still held: a save given up no longer counts, one that completes still does.
        EXPECT_EQ(ProjectFileSession::waitForSavesInFlight(std::chrono::milliseconds(0)), !completes);

        gate.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        ASSERT_TRUE(ProjectFileSession::waitForSavesInFlight(std::chrono::seconds(30)));
        EXPECT_EQ(result->written, completes) << result->errorMessage.toStdString();
        EXPECT_EQ(result->givenUp, !completes);
        EXPECT_EQ(nameIn(file), completes ? "eins geändert" : "eins");
        if (!completes) {
            EXPECT_EQ(result->errorMessage.toStdString(),
                      locf("Die Datei „%@“ konnte nicht gespeichert werden: %@",
                           {file, loc("Das Sichern wurde mit „Jetzt beenden“ abgebrochen. Die Datei behält ihren "
                                      "bisherigen Inhalt.")})
                          .toStdString());
        }
        vm->updateDirtyNow();
        EXPECT_EQ(vm->isDirty(), !completes) << "the project counts as saved as the file holds it";
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        EXPECT_EQ(names.join(u' ').toStdString(), "Motiv.png aufgegeben.pellmor") << "a temporary was left";
    }
}

// Two windows of this program save two files of one folder: while the first holds the folder's lock to
// replace its file (a large project takes long), the second is not kept out as if another program held the
// folder. Two saves of one file wait for each other; one that waits past the bound says why, truly.
TEST_F(ProjectFileSessionTest, WindowsOfThisProgramDoNotLockEachOtherOutOfAFolder)
{
    const QUrl first = QUrl::fromLocalFile(path(QStringLiteral("erstes.pellmor")));
    const QUrl second = QUrl::fromLocalFile(path(QStringLiteral("zweites.pellmor")));
    StencilProjectViewModel other(preferences);
    setUpWindow(other, QStringLiteral("zwei"));
    ProjectFileSession::folderLockBound() = std::chrono::milliseconds(300);

    // The first save is held where it replaces its file, under the folder's lock.
    viewmodeltest::Gate gate;
    const std::shared_ptr<void> openAtTheEnd(nullptr, [&gate](void*) { gate.open(); });
    auto firstCall = std::make_shared<std::atomic<bool>>(true);
    stencil::AtomicFileWriter::testHooks().beforeReplace = [&gate, firstCall] {
        if (firstCall->exchange(false)) gate.wait();
    };
    std::optional<ProjectFileSession::SaveResult> held;
    ASSERT_TRUE(vm->fileSession().startSave(first, std::nullopt, std::nullopt, false,
                                            [&held](ProjectFileSession::SaveResult result) { held = result; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() == 1; }, 30000)) << "the first save did not start";

    const auto beside = other.saveProject(second);
    EXPECT_TRUE(beside.written) << beside.errorMessage.toStdString();
    const auto same = other.saveProject(first);
    EXPECT_FALSE(same.written);
    EXPECT_EQ(same.errorMessage.toStdString(),
              locf("Die Datei „%@“ konnte nicht gespeichert werden: %@",
                   {first.toLocalFile(),
                    loc("Ein anderes Fenster sichert diese Datei gerade. Versuchen Sie es später noch einmal.")})
                  .toStdString());

    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.has_value(); }, 30000));
    EXPECT_TRUE(held->written) << held->errorMessage.toStdString();
    EXPECT_EQ(nameIn(first.toLocalFile()), "eins");
    EXPECT_EQ(nameIn(second.toLocalFile()), "zwei");
    // Once the first has ended, the second window saves that file too.
    const auto after = other.saveProject(first);
    EXPECT_TRUE(after.written) << after.errorMessage.toStdString();
    EXPECT_EQ(nameIn(first.toLocalFile()), "zwei");
}

// A project file written by another program after the opening read it, before the opened project is
// whole: the opened project is what was read, so the next save asks before writing over the new version.
TEST_F(ProjectFileSessionTest, AFileChangedWhileItOpensIsNotOverwrittenUnasked)
{
    const QUrl picture = savePicture(blockPicture(120, 80), QStringLiteral("Bloecke.png"));
    vm->loadImage(picture, 3, 5, 200, true, 1, 2, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isComputing() && !vm->layers().empty(); }, 30000));
    const QUrl project = QUrl::fromLocalFile(path(QStringLiteral("geoeffnet.pellmor")));
    ASSERT_TRUE(vm->saveProject(project).written);

    StencilProjectViewModel window(preferences);
    const QByteArray theirs = "{\"written by\": \"another program\"}";
    QObject::connect(&window, &StencilProjectViewModel::projectOpened, [&] { writeFile(project.toLocalFile(), theirs); });
    QSignalSpy restored(&window, &StencilProjectViewModel::projectRestored);
    window.openProject(project);
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored.count() > 0; }, 30000));
    ASSERT_EQ(window.currentProjectURL(), project);

    EXPECT_TRUE(window.fileSession().fileChangedOnDisk(project));
    const auto saving = window.saveProject(project);
    EXPECT_FALSE(saving.written);
    EXPECT_TRUE(saving.changedOnDisk);
    EXPECT_EQ(readFile(project.toLocalFile()), theirs) << "the other program's version was overwritten unasked";
}

// Ctrl+S while an opening is being applied (the new project's names and settings shown, its file not yet
// the current one): the save is refused with a message, and the old project's file keeps its content.
TEST_F(ProjectFileSessionTest, ASaveWhileAnOpeningIsAppliedNeverWritesTheOldFile)
{
    const QUrl picture = savePicture(blockPicture(120, 80), QStringLiteral("Bloecke.png"));
    vm->loadImage(picture, 3, 5, 200, true, 1, 2, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isComputing() && !vm->layers().empty(); }, 30000));
    const QUrl projectA = QUrl::fromLocalFile(path(QStringLiteral("A.pellmor")));
    const QUrl projectB = QUrl::fromLocalFile(path(QStringLiteral("B.pellmor")));
    vm->setLayerNames({{QString::fromStdString(vm->layers().front().color.hex()), QStringLiteral("Projekt B")}});
    ASSERT_TRUE(vm->saveProject(projectB).written);
    vm->setLayerNames({{QString::fromStdString(vm->layers().front().color.hex()), QStringLiteral("Projekt A")}});
    ASSERT_TRUE(vm->saveProject(projectA).written);
    const QByteArray fileA = readFile(projectA.toLocalFile());

    std::optional<StencilProjectViewModel::ProjectSaveResult> during;
    QObject::connect(vm.get(), &StencilProjectViewModel::projectOpened,
                     [&] { during = vm->saveProject(vm->currentProjectURL()); });
    QSignalSpy restored(vm.get(), &StencilProjectViewModel::projectRestored);
    vm->openProject(projectB);
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored.count() > 0; }, 30000));
    ASSERT_TRUE(during.has_value());
    EXPECT_FALSE(during->written);
    EXPECT_FALSE(during->errorMessage.isEmpty()) << "refused without a word";
    EXPECT_EQ(readFile(projectA.toLocalFile()), fileA) << "project B's settings were written into A's file";

    // Once opened, the project saves to its own file.
    EXPECT_EQ(vm->currentProjectURL(), projectB);
    EXPECT_TRUE(vm->saveProject(vm->currentProjectURL()).written);
    EXPECT_EQ(readFile(projectA.toLocalFile()), fileA);
}

// An opening (of a file or of bytes) or a picture asked for while project A's save is held after its
// encoding: refused with the reason, and the save ends on A, the project it began with. Were B let in, A's
// end would make A's file the file of B, counted as saved, and the next save would write B over A.
TEST_F(ProjectFileSessionTest, AFileActionDuringASaveIsRefusedAndTheSaveEndsOnItsOwnProject)
{
    const QUrl picture = savePicture(blockPicture(120, 80), QStringLiteral("Bloecke.png"));
    const QUrl otherPicture = savePicture(blockPicture(90, 60), QStringLiteral("Anderes.png"));
    vm->loadImage(picture, 3, 5, 200, true, 1, 2, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isComputing() && !vm->layers().empty(); }, 30000));
    const QString hex = QString::fromStdString(vm->layers().front().color.hex());
    const QUrl projectA = QUrl::fromLocalFile(path(QStringLiteral("A.pellmor")));
    const QUrl projectB = QUrl::fromLocalFile(path(QStringLiteral("B.pellmor")));
    vm->setLayerNames({{hex, QStringLiteral("Projekt B")}});
    ASSERT_TRUE(vm->saveProject(projectB).written);
    vm->setLayerNames({{hex, QStringLiteral("Projekt A")}});
    ASSERT_TRUE(vm->saveProject(projectA).written);

    const std::vector<std::pair<const char*, std::function<QString()>>> actions = {
        {"opening a file", [&] {
             QString refusal;
             EXPECT_FALSE(vm->openProject(projectB, &refusal));
             return refusal;
         }},
        {"opening bytes", [&] { return vm->loadProject(readFile(projectB.toLocalFile()), projectB).value_or(QString()); }},
        {"a picture", [&] {
             QString refusal;
             if (vm->fileSession().startProjectFromPicture(otherPicture, &refusal))
                 vm->loadImage(otherPicture, 3, 5, 200, true, 1, 2, false, false);
             return refusal;
         }},
    };
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        const QString edited = QStringLiteral("A vor ") + QString::fromUtf8(name);
        vm->setLayerNames({{hex, edited}});
        viewmodeltest::Gate gate;
        holdFirstSave(gate);
        std::optional<ProjectFileSession::SaveResult> saved;
        ASSERT_TRUE(vm->fileSession().startSave(projectA, std::nullopt, std::nullopt, false,
                                                [&saved](ProjectFileSession::SaveResult result) { saved = result; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() == 1; }, 30000)) << "the save did not start";
        EXPECT_EQ(vm->fileSession().fileActionInFlight(), loc("Das Projekt wird noch gesichert …"));

        EXPECT_EQ(action(), loc("Das Projekt wird noch gesichert …"));
        gate.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 30000));
        ASSERT_TRUE(saved->written) << saved->errorMessage.toStdString();
        // Whatever the action could still deliver is delivered by now.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isComputing() && !vm->fileSession().isOpeningInFlight(); },
                                    30000));
        EXPECT_EQ(vm->loadedImageURL(), picture) << "another project replaced the one being saved";
        EXPECT_EQ(vm->layerNames().count(hex) ? vm->layerNames().at(hex) : QString(), edited);
        EXPECT_EQ(vm->currentProjectURL(), projectA);
        vm->updateDirtyNow();
        EXPECT_FALSE(vm->isDirty());
        EXPECT_TRUE(vm->fileSession().fileActionInFlight().isEmpty());
        EXPECT_EQ(json(readFile(projectA.toLocalFile()))["layerNames"][hex.toStdString()], edited.toStdString());
        EXPECT_EQ(json(readFile(projectB.toLocalFile()))["layerNames"][hex.toStdString()], "Projekt B");
        ProjectFileSession::encodedHook() = {};
    }
}

// A save action that began on project A (its panel was open) while the window's project was replaced by B:
// the answer is refused, as it would write B under the name chosen for A.
TEST_F(ProjectFileSessionTest, ASaveEndsOnlyOnTheProjectItBeganWith)
{
    const QUrl picture = savePicture(blockPicture(120, 80), QStringLiteral("Bloecke.png"));
    vm->loadImage(picture, 3, 5, 200, true, 1, 2, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isComputing() && !vm->layers().empty(); }, 30000));
    const QString hex = QString::fromStdString(vm->layers().front().color.hex());
    const QUrl projectB = QUrl::fromLocalFile(path(QStringLiteral("B.pellmor")));
    vm->setLayerNames({{hex, QStringLiteral("Projekt B")}});
    ASSERT_TRUE(vm->saveProject(projectB).written);
    const QByteArray fileB = readFile(projectB.toLocalFile());
    vm->setLayerNames({{hex, QStringLiteral("Projekt A")}});

    const uint64_t began = vm->fileSession().projectIdentity();
    QSignalSpy restored(vm.get(), &StencilProjectViewModel::projectRestored);
    ASSERT_FALSE(vm->loadProject(fileB, projectB).has_value());
    EXPECT_NE(vm->fileSession().projectIdentity(), began) << "the project was replaced unnoticed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored.count() > 0; }, 30000));

    const QUrl chosen = QUrl::fromLocalFile(path(QStringLiteral("A.pellmor")));
    QString refusal;
    EXPECT_FALSE(vm->fileSession().startSave(chosen, std::nullopt, std::nullopt, false, {}, &refusal, began));
    EXPECT_EQ(refusal, locf("Die Datei „%@“ wurde nicht gespeichert: Inzwischen ist ein anderes Projekt geöffnet.",
                            {chosen.toLocalFile()}));
    EXPECT_FALSE(QFile::exists(chosen.toLocalFile())) << "project B was written under the name chosen for A";
    EXPECT_EQ(vm->currentProjectURL(), projectB);
}

// The project's folder stays locked (an flock on another descriptor conflicts as another process's would:
// another save of ours, or any program): the save gives up after its bound, says why without calling the
// holder another program, writes nothing, and the project stays unsaved. Once the folder is free, the save
// goes through.
TEST_F(ProjectFileSessionTest, AFolderLockedElsewhereFailsTheSaveWithinItsBound)
{
    const QUrl project = QUrl::fromLocalFile(path(QStringLiteral("gesperrt.pellmor")));
    ASSERT_TRUE(vm->saveProject(project).written);
    const QByteArray before = readFile(project.toLocalFile());
    vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("nach dem Sperren")}});

    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    // Released whatever happens, so that a save waiting for it ends.
    const std::shared_ptr<void> release(nullptr, [folder](void*) { ::close(folder); });
    ProjectFileSession::folderLockBound() = std::chrono::milliseconds(300);

    std::optional<ProjectFileSession::SaveResult> saved;
    ASSERT_TRUE(vm->fileSession().startSave(project, std::nullopt, std::nullopt, false,
                                            [&saved](ProjectFileSession::SaveResult result) { saved = result; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 20000)) << "the save waits for the lock unbounded";
    EXPECT_FALSE(saved->written);
    EXPECT_EQ(saved->errorMessage,
              locf("Die Datei „%@“ konnte nicht gespeichert werden: %@",
                   {project.toLocalFile(), loc("Der Ordner der Datei ist durch eine andere Sicherung gesperrt. "
                                               "Versuchen Sie es später noch einmal.")}));
    EXPECT_EQ(readFile(project.toLocalFile()), before);
    vm->updateDirtyNow();
    EXPECT_TRUE(vm->isDirty()) << "an edit not written counts as saved";

    ::flock(folder, LOCK_UN);
    const auto again = vm->saveProject(project);
    ASSERT_TRUE(again.written) << again.errorMessage.toStdString();
    EXPECT_EQ(nameIn(project.toLocalFile()), "nach dem Sperren");
}

// The changed-file question answered with "overwrite" while the file has meanwhile become a link: the
// link is replaced by the project, the file it leads to is not written.
TEST_F(ProjectFileSessionTest, OverwritingAFileThatBecameALinkDoesNotWriteThroughIt)
{
    const QString file = path(QStringLiteral("projekt.pellmor"));
    const QString elsewhere = path(QStringLiteral("fremd.txt"));
    ASSERT_TRUE(vm->saveProject(QUrl::fromLocalFile(file)).written);
    writeFile(elsewhere, "someone else's file");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(elsewhere, file));

    const auto asked = vm->saveProject(QUrl::fromLocalFile(file));
    EXPECT_TRUE(asked.changedOnDisk);
    const auto overwritten = vm->saveProject(QUrl::fromLocalFile(file), std::nullopt, std::nullopt, true);
    ASSERT_TRUE(overwritten.written) << overwritten.errorMessage.toStdString();
    EXPECT_EQ(readFile(elsewhere), QByteArray("someone else's file")) << "written through the link";
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(nameIn(file), "eins");
}

// A save killed mid-write left a large temporary beside the project, of a process that is gone and holding
// no lock, its name recording its file's number: the next save into the folder removes it. Temporaries of
// live writers stay: another window's write in flight in this process, and one whose id names no process
// here but whose writer holds its lock (a program in another PID namespace). A user's file named almost as
// ours, with a number too large for any (once a crash at every save there), stays, and the save goes on.
TEST_F(ProjectFileSessionTest, TheNextSaveRemovesTheTemporaryOfAKilledSave)
{
    const QString file = path(QStringLiteral("Projekt.pellmor"));
    const QUrl project = QUrl::fromLocalFile(file);
    ASSERT_TRUE(vm->saveProject(project).written);
    const ChildTestRun ended = ChildTestRun::start("ends at once", {}, std::chrono::seconds(60),
                                                   {"ProjectFileSessionChild.DISABLED_EndsAtOnce", {}});
    ASSERT_TRUE(ended.passed()) << ended.describe();
    const QString gone = QString::number(ended.process);
    const QString host = QString::fromStdString(stencil::AtomicFileWriter::hostTag());
    // Written, then named with its file's number, as our writer does.
    const auto writeMarked = [this](const QString& name, const QByteArray& bytes) {
        writeFile(path(name), bytes);
        const QString marked = path(name + QStringLiteral("-i") + QString::number(inodeOf(path(name))));
        EXPECT_TRUE(QFile::rename(path(name), marked));
        return marked;
    };
    stencil::AtomicFileWriter otherWindow(QFile::encodeName(path(QStringLiteral("Offen.pellmor"))).toStdString());
    ASSERT_TRUE(otherWindow.ok());
    const QString killed =
        writeMarked(QStringLiteral(".Projekt.pellmor.pellmor-tmp-%1-%2-0badf00d").arg(gone, host), QByteArray(8 << 20, 'k'));
    const QString elsewhere =
        writeMarked(QStringLiteral(".Fremd.pellmor.pellmor-tmp-%1-%2-12345678").arg(gone, host), "being written elsewhere");
    const int held = ::open(QFile::encodeName(elsewhere).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const QStringList notOurs = {path(QStringLiteral(".x-i99999999999999999999")),
                                 path(QStringLiteral(".Projekt.pellmor.pellmor-tmp-%1-%2-0badf00d-i99999999999999999999")
                                          .arg(gone, host))};
    for (const QString& name : notOurs) writeFile(name, "a user's file");

    vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("eins geändert")}});
    const auto saved = vm->saveProject(project);
    ::close(held);
    ASSERT_TRUE(saved.written) << saved.errorMessage.toStdString();
    EXPECT_TRUE(saved.errorMessage.isEmpty()) << saved.errorMessage.toStdString();
    EXPECT_EQ(nameIn(file), "eins geändert");
    EXPECT_FALSE(QFile::exists(killed)) << "the killed save's temporary stayed";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(otherWindow.temporaryPath().string())));
    EXPECT_TRUE(QFile::exists(elsewhere));
    for (const QString& name : notOurs) EXPECT_EQ(readFile(name), QByteArray("a user's file")) << name.toStdString();
}

// A save killed right after it swapped its file in left the file's previous version at its hidden name (the
// name records that file's number). The next save into the folder moves it beside its file, as what it may
// be (the user's earlier state, or another program's), and the user is told which file holds it, whatever
// file the save was of.
TEST_F(ProjectFileSessionTest, APreviousVersionLeftByAnInterruptedSaveIsNamedToTheUser)
{
    const QString file = path(QStringLiteral("Projekt.pellmor"));
    ASSERT_TRUE(vm->saveProject(QUrl::fromLocalFile(file)).written);
    const ChildTestRun ended = ChildTestRun::start("ends at once", {}, std::chrono::seconds(60),
                                                   {"ProjectFileSessionChild.DISABLED_EndsAtOnce", {}});
    ASSERT_TRUE(ended.passed()) << ended.describe();
    const QString unmarked = path(QStringLiteral(".Projekt.pellmor.pellmor-tmp-%1-%2-0badf00d")
                                      .arg(QString::number(ended.process),
                                           QString::fromStdString(stencil::AtomicFileWriter::hostTag())));
    const QByteArray previous = "{\"the file\": \"before the interrupted save\"}";
    writeFile(unmarked, previous);
    const qulonglong number = inodeOf(unmarked);
    ASSERT_TRUE(QFile::rename(unmarked, unmarked + QStringLiteral("-x%1-%2").arg(number + 1).arg(number)));

    const QUrl other = QUrl::fromLocalFile(path(QStringLiteral("Anderes.pellmor")));
    const auto saved = vm->saveProject(other);
    ASSERT_TRUE(saved.written) << saved.errorMessage.toStdString();
    const QString kept = path(QStringLiteral("Projekt (vorherige Fassung).pellmor"));
    EXPECT_EQ(saved.leftoverVersionsKeptAs, QStringList{kept});
    EXPECT_EQ(saved.errorMessage.toStdString(),
              locf("Eine unterbrochene Sicherung hatte die vorherige Fassung von „%@“ verborgen zurückgelassen "
                   "(Ihren früheren Stand oder den eines anderen Programms); sie liegt jetzt in „%@“.",
                   {file, kept})
                  .toStdString());
    EXPECT_EQ(readFile(kept), previous);
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    EXPECT_EQ(names.join(u'|').toStdString(),
              "Anderes.pellmor|Motiv.png|Projekt (vorherige Fassung).pellmor|Projekt.pellmor");
    // Told once: the next save finds nothing left.
    const auto again = vm->saveProject(other);
    EXPECT_TRUE(again.written);
    EXPECT_TRUE(again.leftoverVersionsKeptAs.isEmpty());
    EXPECT_TRUE(again.errorMessage.isEmpty()) << again.errorMessage.toStdString();
}

// Two windows on one picture without a project file: each keeps its own crash copy, and a Save As of one
// removes only its own.
TEST_F(ProjectFileSessionTest, TwoWindowsOnOnePictureKeepTheirOwnCrashCopies)
{
    StencilProjectViewModel other(preferences);
    setUpWindow(other, QStringLiteral("zwei"));
    vm->writeAutoSave();
    other.writeAutoSave();
    const QString mine = vm->autosaveURL();
    const QString theirs = other.autosaveURL();
    ASSERT_NE(mine, theirs) << "one crash copy for two windows";
    EXPECT_EQ(nameIn(mine), "eins");
    EXPECT_EQ(nameIn(theirs), "zwei");

    ASSERT_TRUE(other.saveProject(QUrl::fromLocalFile(path(QStringLiteral("zwei.pellmor")))).written);
    other.setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("zwei gesichert")}});
    other.writeAutoSave();
    EXPECT_FALSE(QFile::exists(theirs)) << "the other window's former copy is its own to remove";
    ASSERT_TRUE(QFile::exists(mine)) << "this window's crash copy was removed by the other window";
    EXPECT_EQ(nameIn(mine), "eins");
    QFile::remove(mine);
    QFile::remove(other.autosaveURL());
}

// A save in flight when the program ends: the end of the process waits for it, however short its bound
// for other background work. Runs in a child process, which the bounded end finishes.
TEST_F(ProjectFileSessionTest, TheQuitWaitsForASaveInFlight)
{
    const QString file = path(QStringLiteral("beim-beenden.pellmor"));
    if (ChildTestRun::role() == "quit while saving") {
        const QString target = QString::fromStdString(ChildTestRun::argument());
        viewmodeltest::Gate gate;
        holdFirstSave(gate);
        ASSERT_TRUE(vm->fileSession().startSave(QUrl::fromLocalFile(target), std::nullopt, std::nullopt, false, {}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() == 1; }, 30000));
        gate.open();
        endProcessUnlessWorkStops(7, std::chrono::milliseconds(0));
        std::_Exit(7);
    }
    if (ChildTestRun::inChild()) return;
    ChildTestRun child = ChildTestRun::launch("quit while saving", file.toStdString());
    child.wait(std::chrono::seconds(120));
    ASSERT_TRUE(child.ended && WIFEXITED(child.status)) << child.output;
    EXPECT_EQ(WEXITSTATUS(child.status), 7) << child.output;
    ASSERT_TRUE(QFile::exists(file)) << "the quit cut the save short";
    EXPECT_EQ(nameIn(file), "eins");
}

// A save that does not end (held, as by a disk that stopped answering) when the program ends: the end of
// the process waits for it within its bound, says so, and then ends without it; the file is not written
// half. Runs in a child process, which the bounded end finishes.
TEST_F(ProjectFileSessionTest, TheQuitWaitsForASaveWithinABoundAndSaysSo)
{
    const QString file = path(QStringLiteral("haengt.pellmor"));
    if (ChildTestRun::role() == "quit while a save hangs") {
        const QString target = QString::fromStdString(ChildTestRun::argument());
        viewmodeltest::Gate gate;  // never opened: holds the save for a minute
        holdFirstSave(gate);
        ASSERT_TRUE(vm->fileSession().startSave(QUrl::fromLocalFile(target), std::nullopt, std::nullopt, false, {}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() == 1; }, 30000));
        endProcessUnlessWorkStops(7, std::chrono::milliseconds(0), std::chrono::milliseconds(500));
        std::_Exit(8);
    }
    if (ChildTestRun::inChild()) return;
    ChildTestRun child = ChildTestRun::launch("quit while a save hangs", file.toStdString());
    child.wait(std::chrono::seconds(150));
    ASSERT_TRUE(child.ended && WIFEXITED(child.status)) << child.describe();
    EXPECT_EQ(WEXITSTATUS(child.status), 7) << child.describe();
    EXPECT_NE(child.output.find("Waiting up to 0.5 s for the project save in flight"), std::string::npos)
        << child.describe();
    EXPECT_NE(child.output.find("did not finish in time"), std::string::npos) << child.describe();
    EXPECT_FALSE(QFile::exists(file)) << "the quit waited for the held save to its end";
}

// A child that only ends: its process id names no process any more.
TEST(ProjectFileSessionChild, DISABLED_EndsAtOnce) {}

}  // namespace
