// Autosave, dirty tracking and saving.

#include "ProjectFileFixtures.h"

#include "ChildTestRun.h"
#include "ProcessLimit.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <limits>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StencilCore/model/StencilColor.h"
#include "viewmodel/PictureFileAccess.h"

using namespace projectfiles;
using testsupport::ChildTestRun;
using testsupport::ProcessLimit;
using stencil::StencilColor;

namespace {

class ViewModelAutosaveTest : public ProjectFilesTest {
protected:
    void SetUp() override
    {
        ProjectFilesTest::SetUp();
        writeFile(path(QStringLiteral("Motiv.png")), QByteArray("picture bytes"));
        vm->setLoadedImageURL(QUrl::fromLocalFile(path(QStringLiteral("Motiv.png"))));
        vm->setBaseName(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        vm->setWorkWidth(20);
        vm->setWorkHeight(10);
        vm->setLayers({layer(0, StencilColor(200, 200, 200)), layer(1, StencilColor(10, 20, 250))});
    }
};

unsigned modeOf(const QString& file)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// Files of the folder that start with `prefix`, hidden ones (temporaries) included.
QStringList filesStartingWith(const QString& folder, const QString& prefix)
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(prefix) || name.startsWith(QLatin1Char('.') + prefix)) names << name;
    return names;
}

TEST_F(ViewModelAutosaveTest, BurstOfEditsWritesOnceHalfASecondAfterTheLast)
{
    QSignalSpy written(vm.get(), &StencilProjectViewModel::autoSaveWritten);
    const QTimer& pending = vm->autoSaveTask();
    vm->performAutoSave();
    ASSERT_TRUE(pending.isActive());
    EXPECT_TRUE(pending.isSingleShot());
    EXPECT_EQ(pending.interval(), StencilProjectViewModel::autoSaveDelayMs);
    // Each further request of the burst starts the half second again, however far it had run down.
    for (int request = 0; request < 2; ++request) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return written.count() > 0 || pending.remainingTime() < StencilProjectViewModel::autoSaveDelayMs / 2; },
            3000));
        ASSERT_EQ(written.count(), 0) << "written before the burst ended";
        const int left = pending.remainingTime();
        vm->performAutoSave();
        EXPECT_GT(pending.remainingTime(), left) << "the request did not restart the delay";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.count() > 0; }, 3000));
    // Nothing is pending after the write, and the events it left are handled: no second write follows.
    EXPECT_FALSE(pending.isActive());
    QCoreApplication::processEvents();
    EXPECT_FALSE(pending.isActive());
    EXPECT_EQ(written.count(), 1);

    const QString file = vm->autosaveURL();
    EXPECT_TRUE(file.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                QStringLiteral("/Autosave_") + vm->baseName() + QLatin1Char('_')))
        << file.toStdString();
    EXPECT_TRUE(file.endsWith(QStringLiteral(".pellmor")));
    const auto doc = json(readFile(file));
    EXPECT_EQ(doc["baseName"], vm->baseName().toStdString());
    EXPECT_FALSE(doc.contains("embeddedImage"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(file).path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ViewModelAutosaveTest, BaseNameWithSlashStaysInTheAutosaveFolder)
{
    vm->setBaseName(QStringLiteral("../a/b"));
    vm->writeAutoSave();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(QFileInfo(vm->autosaveURL()).fileName().startsWith(QStringLiteral("Autosave_.._a_b_")));
    EXPECT_TRUE(QFile::exists(vm->autosaveURL()));
    EXPECT_EQ(QFileInfo(vm->autosaveURL()).path(), folder);
}

TEST_F(ViewModelAutosaveTest, DirtyFollowsTheContent)
{
    vm->markSaved(std::nullopt);
    EXPECT_FALSE(vm->isDirty());

    vm->setActiveLayerIndex(1);
    vm->updateDirtyNow();
    EXPECT_FALSE(vm->isDirty()) << "picking another layer is no change";

    vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("Himmel")}});
    vm->updateDirtyNow();
    EXPECT_TRUE(vm->isDirty());
    vm->setLayerNames({});
    vm->updateDirtyNow();
    EXPECT_FALSE(vm->isDirty());

    vm->pushHistory();
    vm->modifyLayers([](StencilProjectViewModel::LayerList& layers) {
        layers[0].manualBridges.push_back({{1, 1}, {5, 1}});
    });
    vm->updateDirtyNow();
    EXPECT_TRUE(vm->isDirty());
    vm->undo();
    vm->updateDirtyNow();
    EXPECT_FALSE(vm->isDirty()) << "undoing back to the saved state is clean again";
}

TEST_F(ViewModelAutosaveTest, DirtyCheckRunsASecondAfterTheLastChange)
{
    vm->markSaved(std::nullopt);
    QSignalSpy dirty(vm.get(), &StencilProjectViewModel::isDirtyChanged);
    vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("Himmel")}});
    EXPECT_FALSE(vm->isDirty());
    ASSERT_TRUE(dirty.wait(3000));
    EXPECT_TRUE(vm->isDirty());
}

// Changing only the motif width or the frame margin is a change of the project.
TEST_F(ViewModelAutosaveTest, MotifWidthAndFrameMarginReachFingerprintAutosaveAndSave)
{
    vm->markSaved(std::nullopt);
    QSignalSpy written(vm.get(), &StencilProjectViewModel::autoSaveWritten);
    vm->setMotifWidthMM(250);
    vm->updateDirtyNow();
    EXPECT_TRUE(vm->isDirty());
    ASSERT_TRUE(written.wait(3000));
    EXPECT_EQ(json(readFile(vm->autosaveURL()))["motifWidthMM"], 250);

    vm->markSaved(std::nullopt);
    vm->setFrameMarginMM(15);
    vm->updateDirtyNow();
    EXPECT_TRUE(vm->isDirty());

    const QUrl target = QUrl::fromLocalFile(path(QStringLiteral("projekt.pellmor")));
    const auto result = vm->saveProject(target);
    ASSERT_TRUE(result.written);
    const auto doc = json(readFile(target.toLocalFile()));
    EXPECT_EQ(doc["motifWidthMM"], 250);
    EXPECT_EQ(doc["settings"]["frameMarginMM"], 15);
    EXPECT_FALSE(vm->isDirty());
    EXPECT_EQ(vm->currentProjectURL(), target);
}

TEST_F(ViewModelAutosaveTest, FailedSaveChangesNothing)
{
    vm->markSaved(QUrl::fromLocalFile(path(QStringLiteral("alt.pellmor"))));
    const auto signature = vm->fileSession().savedSignature();
    vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("Himmel")}});
    vm->updateDirtyNow();
    ASSERT_TRUE(vm->isDirty());

    // A folder that cannot exist (a file stands in its place) fails for every user, root included.
    writeFile(path(QStringLiteral("keinOrdner")), "x");
    const QUrl target = QUrl::fromLocalFile(path(QStringLiteral("keinOrdner/projekt.pellmor")));
    const auto result = vm->saveProject(target);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.errorMessage.contains(target.toLocalFile())) << result.errorMessage.toStdString();
    EXPECT_EQ(vm->fileSession().savedSignature(), signature);
    EXPECT_EQ(vm->currentProjectURL(), QUrl::fromLocalFile(path(QStringLiteral("alt.pellmor"))));
    EXPECT_TRUE(vm->isDirty());
}

TEST_F(ViewModelAutosaveTest, SaveReplacesTheWholeFileOrNothing)
{
    const QString target = path(QStringLiteral("projekt.pellmor"));
    writeFile(target, "previous content");
    ASSERT_TRUE(vm->saveProject(QUrl::fromLocalFile(target)).written);
    EXPECT_EQ(json(readFile(target))["baseName"], vm->baseName().toStdString());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("projekt*")}, QDir::Files).size(), 1);
}

TEST_F(ViewModelAutosaveTest, AFullDiskKeepsThePreviousAutosaveAndSaysSo)
{
    // The file size limit holds for a whole process: the test runs in a process of its own.
    if (!ChildTestRun::continuesInChild()) return;
    vm->writeAutoSave();
    const QString file = vm->autosaveURL();
    const QByteArray previous = readFile(file);
    ASSERT_GT(previous.size(), 200);
    ASSERT_TRUE(vm->autoSaveError().isEmpty());

    vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("Himmel über dem Meer")}});
    {
        const ProcessLimit fullDisk(RLIMIT_FSIZE, 100);
        ASSERT_TRUE(fullDisk.ok());
        QSignalSpy failures(vm.get(), &StencilProjectViewModel::autoSaveFailed);
        QSignalSpy written(vm.get(), &StencilProjectViewModel::autoSaveWritten);
        vm->writeAutoSave();
        ASSERT_EQ(failures.count(), 1) << "the failed autosave reports itself";
        EXPECT_EQ(written.count(), 0);
        EXPECT_TRUE(vm->autoSaveError().contains(file)) << "naming the file: " << vm->autoSaveError().toStdString();
        EXPECT_EQ(failures.at(0).at(0).toString(), vm->autoSaveError());
    }
    EXPECT_EQ(readFile(file), previous) << "the previous autosave is kept byte for byte";
    EXPECT_EQ(filesStartingWith(QFileInfo(file).path(), QFileInfo(file).fileName()), QStringList{QFileInfo(file).fileName()});

    // With room again the next autosave goes through and clears the report.
    vm->writeAutoSave();
    EXPECT_TRUE(vm->autoSaveError().isEmpty());
    EXPECT_NE(readFile(file), previous);
}

// The autosave folder and file are the user's own: a link there never takes the project elsewhere.
TEST_F(ViewModelAutosaveTest, LinksAtTheAutosaveFolderOrFileAreNotFollowed)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    vm->writeAutoSave();
    const QString file = vm->autosaveURL();

    // A planted link at the autosave's name: the victim keeps its content, the link is replaced.
    const QString victim = path(QStringLiteral("profile"));
    writeFile(victim, "export PATH=/usr/bin\n");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(victim, file));
    vm->writeAutoSave();
    EXPECT_EQ(readFile(victim), "export PATH=/usr/bin\n");
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(json(readFile(file))["baseName"], vm->baseName().toStdString());
    EXPECT_EQ(modeOf(file), 0600u);

    // The folder itself a link to someone's shared folder: nothing is written there, and the user is told.
    const QString shared = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString moved = folder + QStringLiteral(".real");
    ASSERT_TRUE(QDir().rename(folder, moved));
    ASSERT_TRUE(QFile::link(shared, folder));
    QSignalSpy failures(vm.get(), &StencilProjectViewModel::autoSaveFailed);
    vm->writeAutoSave();
    const QStringList landed = QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString error = vm->autoSaveError();
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(moved, folder));
    EXPECT_TRUE(landed.isEmpty()) << landed.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(failures.count(), 1);
    EXPECT_TRUE(error.contains(folder)) << error.toStdString();
}

// Saving over a project keeps what the file was: its permissions, and a link stays a link to the
// file that now holds the new content.
TEST_F(ViewModelAutosaveTest, SavingOverAFileKeepsItsModeAndItsLink)
{
    const QString real = path(QStringLiteral("echt.pellmor"));
    writeFile(real, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0600), 0);
    ASSERT_TRUE(vm->saveProject(QUrl::fromLocalFile(real)).written);
    EXPECT_EQ(modeOf(real), 0600u);

    const QString linked = path(QStringLiteral("verknuepft.pellmor"));
    ASSERT_TRUE(QFile::link(QStringLiteral("echt.pellmor"), linked));
    vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("Himmel")}});
    ASSERT_TRUE(vm->saveProject(QUrl::fromLocalFile(linked)).written);
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(json(readFile(real))["layerNames"]["#C8C8C8"], "Himmel");
    EXPECT_EQ(modeOf(real), 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("pellmor-tmp")).size(), 0);
}

TEST(ViewModelAutosaveNoPicture, WritesNothingAndStaysClean)
{
    stencil::InMemoryPreferencesStore preferences;
    StencilProjectViewModel vm(preferences);
    QTemporaryDir dir;
    QSignalSpy written(&vm, &StencilProjectViewModel::autoSaveWritten);
    // Connected after the view model's own writer: it counts once the write has been tried.
    QSignalSpy due(&vm, &StencilProjectViewModel::autoSaveDue);
    vm.performAutoSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return due.count() > 0; }, 3000));
    EXPECT_EQ(written.count(), 0);
    vm.updateDirtyNow();
    EXPECT_FALSE(vm.isDirty());
    const auto result = vm.saveProject(QUrl::fromLocalFile(dir.filePath(QStringLiteral("p.pellmor"))));
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.errorMessage.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("p.pellmor"))));
}

// A save whose picture cannot be read writes the file but says so and does not count as saved.
TEST_F(ViewModelAutosaveTest, MissingPictureIsReportedAndNotMarkedClean)
{
    vm->markSaved(std::nullopt);
    const auto signature = vm->fileSession().savedSignature();
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Motiv.png"))));
    const QUrl target = QUrl::fromLocalFile(path(QStringLiteral("projekt.pellmor")));
    const auto result = vm->saveProject(target);
    EXPECT_TRUE(result.written);
    EXPECT_FALSE(result.pictureEmbedded);
    EXPECT_FALSE(result.errorMessage.isEmpty());
    EXPECT_TRUE(vm->isDirty());
    EXPECT_EQ(vm->fileSession().savedSignature(), signature);
    EXPECT_EQ(vm->currentProjectURL(), target);
    EXPECT_FALSE(json(readFile(target.toLocalFile())).contains("embeddedImage"));
}

// A Linux file name need not be UTF-8: the base name gets replacement characters, the real path
// still reads the picture, and every writer succeeds.
TEST_F(ViewModelAutosaveTest, PictureNameThatIsNotUtf8)
{
    const std::string raw = QFile::encodeName(dir.path()).toStdString() + "/Bild\xFF\xFE.png";
    FILE* f = std::fopen(raw.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("raw picture", f);
    std::fclose(f);
    const QUrl url = PictureFileAccess::urlForPathBytes(raw);
    vm->setLoadedImageURL(url);
    vm->setBaseName(QFileInfo(url.fileName()).completeBaseName());

    EXPECT_TRUE(vm->projectFingerprint());
    const auto result = vm->saveProject(QUrl::fromLocalFile(path(QStringLiteral("p.pellmor"))));
    ASSERT_TRUE(result.written);
    EXPECT_TRUE(result.pictureEmbedded);
    const auto doc = json(readFile(path(QStringLiteral("p.pellmor"))));
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(doc["embeddedImage"].get<std::string>())), "raw picture");
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(doc["imageURLBookmark"].get<std::string>())).toStdString(), raw);
    EXPECT_EQ(doc["baseName"], "Bild\xEF\xBF\xBD\xEF\xBF\xBD");

    QSignalSpy written(vm.get(), &StencilProjectViewModel::autoSaveWritten);
    vm->writeAutoSave();
    EXPECT_EQ(written.count(), 1);
    ::unlink(raw.c_str());  // a name Qt cannot list is not removed with the folder
}

// Two windows, one project file: a save over a file that was written elsewhere since this view model
// opened or saved it waits for the user; a file that was only touched, or is gone, loses nothing.
TEST_F(ViewModelAutosaveTest, SavingOverAProjectFileChangedOnDiskWaitsForTheUser)
{
    const QUrl project = QUrl::fromLocalFile(path(QStringLiteral("gemeinsam.pellmor")));
    ASSERT_TRUE(vm->saveProject(project).written);
    StencilProjectViewModel other(preferences);
    other.setLoadedImageURL(vm->loadedImageURL());
    other.setBaseName(vm->baseName());
    other.setLayers(vm->layers());
    other.markSaved(project);
    other.setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("Fenster zwei")}});
    ASSERT_TRUE(other.saveProject(project).written) << "the other window saw the file as it was";
    const QByteArray theirs = readFile(project.toLocalFile());

    vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("Fenster eins")}});
    const auto held = vm->saveProject(project);
    EXPECT_FALSE(held.written);
    EXPECT_TRUE(held.changedOnDisk);
    EXPECT_TRUE(held.errorMessage.contains(project.toLocalFile())) << held.errorMessage.toStdString();
    EXPECT_EQ(readFile(project.toLocalFile()), theirs) << "the other window's edit is kept";
    EXPECT_TRUE(vm->fileSession().fileChangedOnDisk(project));

    // The user chose to overwrite; afterwards the file is as this window wrote it.
    ASSERT_TRUE(vm->saveProject(project, std::nullopt, std::nullopt, true).written);
    EXPECT_EQ(json(readFile(project.toLocalFile()))["layerNames"]["#C8C8C8"], "Fenster eins");
    EXPECT_TRUE(other.saveProject(project).changedOnDisk) << "and now the other window is asked";

    // Touched without a change, or gone: nothing to lose, no question.
    QFile touched(project.toLocalFile());
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
    touched.close();
    EXPECT_TRUE(vm->saveProject(project).written);
    ASSERT_TRUE(QFile::remove(project.toLocalFile()));
    EXPECT_TRUE(vm->saveProject(project).written);
}

// Each open project has a crash copy of its own, also when two pictures share their file name; saved as
// a project, its crash copy follows the project's file and the picture's copy goes.
TEST_F(ViewModelAutosaveTest, TwoPicturesOfOneNameKeepTwoCrashCopies)
{
    const QString name = QStringLiteral("Poster_") + vm->baseName();
    std::vector<std::unique_ptr<StencilProjectViewModel>> windows;
    for (const char* folder : {"a", "b"}) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromUtf8(folder)));
        const QString picture = path(QString::fromUtf8(folder) + QStringLiteral("/Poster.png"));
        writeFile(picture, QByteArray("picture ") + folder);
        auto window = std::make_unique<StencilProjectViewModel>(preferences);
        window->setLoadedImageURL(QUrl::fromLocalFile(picture));
        window->setBaseName(name);
        window->setLayers(vm->layers());
        window->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("Ordner ") + QString::fromUtf8(folder)}});
        windows.push_back(std::move(window));
    }
    for (auto& window : windows) window->writeAutoSave();
    const QString first = windows[0]->autosaveURL();
    const QString second = windows[1]->autosaveURL();
    EXPECT_NE(first, second);
    EXPECT_EQ(json(readFile(first))["layerNames"]["#C8C8C8"], "Ordner a");
    EXPECT_EQ(json(readFile(second))["layerNames"]["#C8C8C8"], "Ordner b");

    ASSERT_TRUE(windows[0]->saveProject(QUrl::fromLocalFile(path(QStringLiteral("a/Poster.pellmor")))).written);
    windows[0]->writeAutoSave();
    const QString afterSaving = windows[0]->autosaveURL();
    EXPECT_NE(afterSaving, first);
    EXPECT_TRUE(QFile::exists(afterSaving));
    EXPECT_FALSE(QFile::exists(first)) << "the picture's crash copy is no longer the project's";
    EXPECT_TRUE(QFile::exists(second)) << "the other window's crash copy stays";
    QFile::remove(afterSaving);
    QFile::remove(second);
}

// The crash copy never takes the place of the user's project file: not when the project lies in the
// autosave folder under the name a crash copy once had, and not through a link planted at its name.
TEST_F(ViewModelAutosaveTest, TheAutosaveNeverWritesOverTheProjectFile)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString project = folder + QStringLiteral("/Autosave_") + vm->baseName() + QStringLiteral(".pellmor");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto saving = vm->saveProject(QUrl::fromLocalFile(project));
    ASSERT_TRUE(saving.written) << saving.errorMessage.toStdString();
    const QByteArray saved = readFile(project);

    vm->setLayerNames({{QStringLiteral("#C8C8C8"), QStringLiteral("Nach dem Sichern")}});
    vm->writeAutoSave();
    EXPECT_NE(vm->autosaveURL(), project);
    EXPECT_EQ(readFile(project), saved);
    EXPECT_EQ(json(readFile(vm->autosaveURL()))["layerNames"]["#C8C8C8"], "Nach dem Sichern");

    ASSERT_TRUE(QFile::remove(vm->autosaveURL()));
    ASSERT_TRUE(QFile::link(project, vm->autosaveURL()));
    vm->writeAutoSave();
    EXPECT_EQ(readFile(project), saved);
    EXPECT_FALSE(QFileInfo(vm->autosaveURL()).isSymLink());
    QFile::remove(vm->autosaveURL());
    QFile::remove(project);
}

// A project document that cannot be made (a value that is not finite) is a failed autosave like a
// failed write: reported, naming the file, and cleared by the next autosave that is written.
TEST_F(ViewModelAutosaveTest, ADocumentThatCannotBeMadeIsAFailedAutosave)
{
    QSignalSpy failures(vm.get(), &StencilProjectViewModel::autoSaveFailed);
    QSignalSpy written(vm.get(), &StencilProjectViewModel::autoSaveWritten);
    vm->setLastMotifWidthMM(std::numeric_limits<double>::quiet_NaN());
    vm->writeAutoSave();
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(written.count(), 0);
    EXPECT_TRUE(vm->autoSaveError().contains(vm->autosaveURL())) << vm->autoSaveError().toStdString();
    vm->setLastMotifWidthMM(200);
    vm->writeAutoSave();
    EXPECT_EQ(written.count(), 1);
    EXPECT_TRUE(vm->autoSaveError().isEmpty());
    QFile::remove(vm->autosaveURL());
}

} // namespace
