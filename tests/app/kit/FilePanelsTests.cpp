// Open and save panels start where the user last worked with that kind of file, across starts, and never
// in the program's working folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "kit/FilePanels.h"
#include "kit/Preferences.h"
#include "sidebar/ModalDialogDriver.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/UnsavedChangesQuestion.h"
#include "window/MainWindowFixture.h"

namespace {

// Drives both the check of the defaults and the clean-up, so a new kind has to be added here or
// its remembered folder would survive between tests.
constexpr FileKind panelKinds[] = {FileKind::pictures, FileKind::projects, FileKind::exports};

// Runs the test inside a working folder of its own, so "never the working folder" can be told apart.
struct WorkingFolder {
    // The old path is read before the switch.
    WorkingFolder() : previous(QDir::currentPath()) { QDir::setCurrent(folder.path()); }
    // Switches back before the members are destroyed, so the temporary folder is no longer the
    // current one when it is removed.
    ~WorkingFolder() { QDir::setCurrent(previous); }
    QTemporaryDir folder;
    QString previous;
};

// Needed by the tests that go through the shared Preferences, where a remembered folder would
// carry over into the next test.
void forgetFolders()
{
    for (FileKind kind : panelKinds) Preferences::shared().remove(lastFolderKey(kind));
}

}  // namespace

TEST(FilePanels, EachKindRemembersItsFolderAcrossAFreshStore)
{
    WorkingFolder working;
    QTemporaryDir root;
    // A settings file of its own keeps this test away from the shared Preferences.
    const QString ini = root.filePath(QStringLiteral("settings.ini"));
    QDir(root.path()).mkpath(QStringLiteral("photos/holiday"));
    QDir(root.path()).mkpath(QStringLiteral("jobs"));
    QDir(root.path()).mkpath(QStringLiteral("out/films"));
    {
        Preferences store(ini);
        for (FileKind kind : panelKinds) {
            EXPECT_EQ(startFolder(kind, store), defaultFolder(kind));
            // The default has to differ from the working folder, which is why the test moved into
            // a fresh one.
            EXPECT_NE(startFolder(kind, store), QDir::currentPath());
        }
        // The picture does not exist; for a file path the containing folder is what gets
        // remembered, here photos/holiday.
        rememberFolder(FileKind::pictures, root.filePath(QStringLiteral("photos/holiday/cat.png")), store);
        rememberFolder(FileKind::projects, root.filePath(QStringLiteral("jobs/not-yet-written.pellmor")), store);
        // An existing folder is remembered as itself and not as its parent, so the result is
        // out/films and not out.
        rememberFolder(FileKind::exports, root.filePath(QStringLiteral("out/films")), store);
        // An empty path changes nothing: out/films from the line before must still be there after
        // the reload.
        rememberFolder(FileKind::exports, QString(), store);  // a cancelled panel
        // Flushes to disk, as the second store below reads the same file.
        store.sync();
    }
    Preferences reread(ini);
    EXPECT_EQ(startFolder(FileKind::pictures, reread), root.filePath(QStringLiteral("photos/holiday")));
    EXPECT_EQ(startFolder(FileKind::projects, reread), root.filePath(QStringLiteral("jobs")));
    EXPECT_EQ(startFolder(FileKind::exports, reread), root.filePath(QStringLiteral("out/films")));

    // A remembered folder that is gone, or a path that is not absolute, gives the default again.
    ASSERT_TRUE(QDir(root.filePath(QStringLiteral("out/films"))).removeRecursively());
    // The entry is still stored; the folder's existence is checked when it is asked for, not only
    // when it is remembered.
    EXPECT_EQ(startFolder(FileKind::exports, reread), defaultFolder(FileKind::exports));
    // Makes the relative path "here" resolve to a real folder, so that its rejection comes from
    // being relative and not from being missing.
    QDir(working.folder.path()).mkpath(QStringLiteral("here"));
    // Written straight into the store, past rememberFolder(), to get a relative path in.
    reread.setValue(lastFolderKey(FileKind::pictures), QStringLiteral("here"));
    EXPECT_EQ(startFolder(FileKind::pictures, reread), defaultFolder(FileKind::pictures));
}

TEST(FilePanels, DefaultsAreTheUsersPicturesAndDocumentsElseHome)
{
    WorkingFolder working;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(pictures.isEmpty());
    ASSERT_FALSE(documents.isEmpty());
    // Noted before anything is created, because the clean-up at the end depends on it.
    const bool hadPictures = QFileInfo(pictures).isDir();
    const bool hadDocuments = QFileInfo(documents).isDir();
    if (!hadPictures) {
        // Without a pictures folder the default is the home folder; this branch runs only on an
        // account that lacks one.
        EXPECT_EQ(defaultFolder(FileKind::pictures), QDir::homePath());
        ASSERT_TRUE(QDir().mkpath(pictures));
    }
    if (!hadDocuments) {
        EXPECT_EQ(defaultFolder(FileKind::projects), QDir::homePath());
        ASSERT_TRUE(QDir().mkpath(documents));
    }
    EXPECT_EQ(defaultFolder(FileKind::pictures), QDir::cleanPath(pictures));
    EXPECT_EQ(defaultFolder(FileKind::projects), QDir::cleanPath(documents));
    EXPECT_EQ(defaultFolder(FileKind::exports), QDir::cleanPath(documents));
    // The condition protects real data: only a folder that this test created may be removed with
    // its content.
    if (!hadPictures) QDir(pictures).removeRecursively();
    if (!hadDocuments) QDir(documents).removeRecursively();
}

TEST(FilePanels, ThePanelOpensInTheRememberedFolderAndRemembersTheChoice)
{
    WorkingFolder working;
    // chooseOpenFile() is given no store and works on the shared one, so traces of earlier tests
    // have to go first.
    forgetFolders();
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("first"));
    QDir(root.path()).mkpath(QStringLiteral("second"));
    // Lies in another folder than the one the panel starts in, so the start folder and the
    // remembered choice can be told apart.
    const QString picture = root.filePath(QStringLiteral("second/motif.png"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    rememberFolder(FileKind::pictures, root.filePath(QStringLiteral("first")));

    QString shownFolder;
    // Set up before the call below, which does not return until the panel is closed.
    answerNextModal<QFileDialog>([&](QFileDialog* panel) {
        shownFolder = panel->directory().absolutePath();
        panel->selectFile(picture);
        // QFileDialog makes accept() protected while QDialog has it public; the call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(panel)->accept();
    });
    EXPECT_EQ(chooseOpenFile(nullptr, FileKind::pictures, QStringLiteral("Picture")), picture);
    EXPECT_EQ(shownFolder, root.filePath(QStringLiteral("first")));
    // Accepting moved the remembered folder from "first" to "second".
    EXPECT_EQ(startFolder(FileKind::pictures), root.filePath(QStringLiteral("second")));
    EXPECT_EQ(startFolder(FileKind::exports), defaultFolder(FileKind::exports)) << "each kind on its own";

    // A cancelled panel keeps the folder.
    answerNextModal<QFileDialog>([](QFileDialog* panel) { panel->reject(); });
    EXPECT_TRUE(chooseOpenFile(nullptr, FileKind::pictures, QStringLiteral("Picture")).isEmpty());
    EXPECT_EQ(startFolder(FileKind::pictures), root.filePath(QStringLiteral("second")));
    forgetFolders();
}

TEST(FilePanels, TheWindowsPanelsStartInTheirKindsFolder)
{
    WorkingFolder working;
    forgetFolders();
    QTemporaryDir root;
    for (const char* name : {"pictures", "projects", "exports"}) QDir(root.path()).mkpath(QString::fromUtf8(name));
    rememberFolder(FileKind::pictures, root.filePath(QStringLiteral("pictures")));
    rememberFolder(FileKind::projects, root.filePath(QStringLiteral("projects")));
    rememberFolder(FileKind::exports, root.filePath(QStringLiteral("exports")));
    MainWindowFixture f;
    f.show();
    SidebarHooks& hooks = f.window->sidebar()->hooks();
    // Pairs each way of opening a panel with the folder it must start in. The save hook appears
    // twice: the suggested name motif.pellmor leads to the projects, motif_Bericht.pdf to the
    // exports.
    const std::vector<std::pair<std::function<void()>, QString>> panels{
        {[&] { f.window->choosePictureFile(); }, QStringLiteral("pictures")},
        {[&] { hooks.choosePictures(QStringLiteral("Batch")); }, QStringLiteral("pictures")},
        {[&] { hooks.chooseOpenLocation(QStringLiteral("Open")); }, QStringLiteral("projects")},
        {[&] { hooks.chooseSaveLocation(QStringLiteral("Save"), QStringLiteral("motif.pellmor")); },
         QStringLiteral("projects")},
        {[&] { hooks.chooseSaveLocation(QStringLiteral("Report"), QStringLiteral("motif_Bericht.pdf")); },
         QStringLiteral("exports")},
        {[&] { hooks.chooseFolder(QStringLiteral("Folder")); }, QStringLiteral("exports")},
        {[&] { saveProjectFromPrompt(f.window->projectVM(), f.window.get(), f.window->state().bound); },
         QStringLiteral("projects")},
    };
    for (const auto& [open, kind] : panels) {
        SCOPED_TRACE(kind.toStdString());
        // Fresh for each entry: if a panel failed to open, the empty string would fail the
        // comparison instead of the previous folder passing it.
        QString shownFolder;
        answerNextModal<QFileDialog>([&](QFileDialog* panel) {
            shownFolder = panel->directory().absolutePath();
            // Cancelling keeps the remembered folders as they are, so one entry cannot influence
            // the next.
            panel->reject();
        });
        open();
        EXPECT_EQ(shownFolder, root.filePath(kind));
    }
    forgetFolders();
}

// The report's panel offers PDF first; the batch offers every picture "Bild laden" takes (GIF and PNM too).
TEST(FilePanels, TheReportOffersPdfFirstAndTheBatchEveryPictureTheLoadTakes)
{
    WorkingFolder working;
    MainWindowFixture f;
    f.show();
    SidebarHooks& hooks = f.window->sidebar()->hooks();
    // Opens a panel, copies its name filters while it is up and cancels it, so nothing is chosen,
    // loaded or saved.
    const auto filtersOf = [](const std::function<void()>& open) {
        QStringList filters;
        answerNextModal<QFileDialog>([&filters](QFileDialog* panel) {
            filters = panel->nameFilters();
            panel->reject();
        });
        open();
        return filters;
    };
    const QStringList report =
        filtersOf([&] { hooks.chooseSaveLocation(QStringLiteral("Report"), QStringLiteral("motif_Bericht.pdf")); });
    // The order matters, since a file dialog starts with its first filter selected.
    EXPECT_EQ(report, (QStringList{QStringLiteral("PDF-Dokument (*.pdf)"), QStringLiteral("Alle Dateien (*)")}));

    const QStringList load = filtersOf([&] { f.window->choosePictureFile(); });
    const QStringList batch = filtersOf([&] { hooks.choosePictures(QStringLiteral("Batch")); });
    // Stops the test here if there is no filter, because front() on an empty list is undefined.
    ASSERT_EQ(load.size(), 1);
    for (const char* pattern : {"*.gif", "*.pnm", "*.ppm", "*.pgm", "*.png", "*.jpg", "*.webp", "*.tif", "*.bmp"})
        EXPECT_TRUE(load.front().contains(QString::fromLatin1(pattern))) << pattern;
    // Equality carries the pattern checks above over to the batch panel.
    EXPECT_EQ(batch, load);
    forgetFolders();
}
