// The hand-over and export box at the bottom of the sidebar: bundle export (failure, cancel, success),
// the quick-launch hand-over with its LightBurn part hint, the pre-export question, launcher failures and
// the target-programs popover, all driven through the real widgets.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <unistd.h>

#include "ScreenshotFolder.h"
#include "kit/Preferences.h"
#include "kit/ProgramLook.h"
#include "../../export/PdfTextReader.h"
#include "../SidebarFixture.h"
#include "../ViewModelTestSupport.h"
#include "ModalDialogDriver.h"
#include "StencilCore/export/JobSheetPdf.h"
#include "kit/SectionStyles.h"
#include "kit/UnitFormat.h"
#include "sidebar/HandoverExportBox.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/TargetProgramsPopover.h"

namespace {

namespace qlp = QuickLaunchPrograms;
using viewmodeltest::handMadeLayer;

// One call of the panel's `showError` hook, kept instead of shown, so a test can count the
// failures and read both texts.
struct Alert {
    QString message;
    QString details;
};

// Removes the stored name, path and format of both slots, so that reading them gives the defaults
// again. The preferences are shared by the whole process, so what one test stores would otherwise
// reach the next.
void forgetQuickLaunchSettings()
{
    for (int slot : {1, 2})
        for (const QString& key : {qlp::nameKey(slot), qlp::pathKey(slot), qlp::formatKey(slot)})
            Preferences::shared().remove(key);
}

// Writes `content` into `path`, executable or not.
QString writeFile(const QString& path, const QByteArray& content, bool executable)
{
    // The file is closed before its permissions change, so its content has been handed to the
    // system by the time a test offers it as a program. The execute bits are added to those the
    // file already has, so it stays readable and writable.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// Runs the real box inside a real panel with two hand-made layers, but catches what would leave
// the test: alerts, the folder question and the program start end in the members below. Tests set
// `chosenFolder` or swap a hook, click, then read `alerts` and `launches`.
class HandoverExportBoxTest : public ::testing::Test {
protected:
    // The order matters. Stored slot settings go before the panel is built, so its buttons start
    // with the default names. The hooks and `launch` are replaced before any test can click, so no
    // real dialog or program opens.
    void SetUp() override
    {
        forgetQuickLaunchSettings();
        f = std::make_unique<SidebarFixture>();
        f->vm.setHandoverFolder(handover.path());
        f->vm.setWorkWidth(32);
        f->vm.setWorkHeight(32);
        f->vm.setLayers({handMadeLayer(0), handMadeLayer(1)});
        f->panel->hooks().showError = [this](const QString& message, const QString& details) {
            alerts.push_back({message, details});
        };
        // The answer is read when the question comes, so a test may set `chosenFolder` at any time
        // before its click. The count lets a test prove that the question was not asked at all.
        f->panel->hooks().chooseFolder = [this](const QString&) {
            ++folderQuestions;
            return chosenFolder;
        };
        f->show();
        box = f->panel->findChild<HandoverExportBox*>();
        ASSERT_NE(box, nullptr);
        // Reports success without starting anything, so the box goes on as after a real start.
        // Each entry pairs the slot's program path, which may be empty, with the local path of the
        // file handed over.
        box->launch = [this](const QString& appPath, const QUrl& file) {
            launches.push_back({appPath, file.toLocalFile()});
            return LaunchResult{true, QString()};
        };
        settle();
    }

    // A failed ASSERT can leave a test while its export still runs. The export is cancelled and
    // given up to 20 seconds to end, while the box still exists. Only then does the panel go, then
    // the remaining background work, and last the stored settings, when no panel is left to react
    // to them.
    void TearDown() override
    {
        // `box` is still null when SetUp stopped before finding it, and TearDown runs even then.
        if (box && box->isExportingBundle()) {
            box->cancelBundleExport();
            QSignalSpy finished(box, &HandoverExportBox::bundleExportFinished);
            finished.wait(20000);
        }
        f.reset();
        viewmodeltest::drainBackgroundWork();
        forgetQuickLaunchSettings();
    }

    // Handling the first round of events can post new ones, such as a refresh asked for by a
    // changed setting; the second round takes those. It does not wait for timers or other threads,
    // so tests that depend on them use `QTest::qWaitFor` or a signal spy.
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    SectionButton* button(const char* name) const { return f->find<SectionButton>(name); }

    // Looks at the button before pressing it, so a missing or disabled one fails under its own
    // name and not as a puzzling result later. A failed ASSERT leaves only this helper: the
    // calling test runs on with the failure recorded.
    void click(const char* name)
    {
        SectionButton* target = button(name);
        ASSERT_NE(target, nullptr) << name;
        ASSERT_TRUE(target->isEnabled()) << name;
        QTest::mouseClick(target, Qt::LeftButton);
        settle();
    }

    // Starts a bundle export by the button and waits for it to end.
    bool exportBundleAndWait()
    {
        // The spy has to exist before the click, because `click` handles events and the export may
        // end within it. A spy made afterwards would miss that signal and wait the full 30 seconds
        // for nothing.
        QSignalSpy finished(box, &HandoverExportBox::bundleExportFinished);
        click("productionBundle");
        // It may already be over once the click's events are handled.
        return !finished.isEmpty() || finished.wait(30000);
    }

    // `handover` receives the files of the quick-launch buttons, `scratch` whatever a test writes
    // or exports itself. Both are deleted from disk with the fixture object, which is after
    // TearDown has ended the export and the panel.
    QTemporaryDir handover;
    QTemporaryDir scratch;
    std::unique_ptr<SidebarFixture> f;
    // Owned by the panel, so it dangles once TearDown has reset `f`.
    HandoverExportBox* box = nullptr;
    std::vector<Alert> alerts;
    std::vector<std::pair<QString, QString>> launches;  // program, file
    QString chosenFolder;
    int folderQuestions = 0;
};

// Makes the target folder impossible to write to, compares a listing from before with one from
// after, and expects exactly one alert with a reason. The box must then be ready for another
// export.
TEST_F(HandoverExportBoxTest, ExportThatCannotWriteShowsOneAlertAndLeavesNothingBehind)
{
    f->vm.setPreflightEnabled(false);
    QString probe;  // the folder whose contents must stay as they were
    QStringList before;
    if (geteuid() == 0) {
        // Permissions do not stop the superuser: a folder below a plain file cannot be made by anyone.
        writeFile(scratch.filePath(QStringLiteral("plain")), "not a folder", false);
        chosenFolder = scratch.filePath(QStringLiteral("plain/bundle"));
        probe = scratch.path();
    } else {
        chosenFolder = scratch.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkpath(chosenFolder));
        // Read and execute without write: the folder can still be entered and listed, which the
        // comparison needs, but nothing can be created in it.
        QFile::setPermissions(chosenFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        probe = chosenFolder;
    }
    // Taken after the obstacle is set up. For the superuser the list therefore already holds the
    // file `plain`, and only additions by the export make the two lists differ.
    before = QDir(probe).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    ASSERT_TRUE(exportBundleAndWait());
    // Gives the write permission back, so the temporary folder can be cleared away afterwards. For
    // the superuser the path does not exist and the call has no effect.
    QFile::setPermissions(chosenFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Das Produktions-Bundle konnte nicht exportiert werden"));
    EXPECT_FALSE(alerts[0].details.isEmpty()) << "the reason is shown";
    EXPECT_EQ(QDir(probe).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(button("productionBundle")->isEnabled()) << "ready for the next try";
    EXPECT_FALSE(f->find<QLabel>("bundleNote")->isVisible()) << "no success note for a failure";
}

// The bundle gets a folder of its own below the chosen one, named after the picture with `_Bundle`
// added. The number of SVG and DXF files is left open, but there must be exactly one job sheet and
// one archive, and the note must name the folder.
TEST_F(HandoverExportBoxTest, BundleIsWrittenIntoTheChosenFolder)
{
    f->vm.setPreflightEnabled(false);
    chosenFolder = scratch.path();
    ASSERT_TRUE(exportBundleAndWait());
    EXPECT_TRUE(alerts.empty());
    const QDir bundle(scratch.filePath(f->vm.baseName() + QStringLiteral("_Bundle")));
    ASSERT_TRUE(bundle.exists());
    EXPECT_FALSE(bundle.entryList({QStringLiteral("*.svg")}).isEmpty());
    EXPECT_FALSE(bundle.entryList({QStringLiteral("*.dxf")}).isEmpty());
    EXPECT_EQ(bundle.entryList({QStringLiteral("*.pdf")}).size(), 1);
    EXPECT_EQ(bundle.entryList({QStringLiteral("*.zip")}).size(), 1);
    auto* note = f->find<QLabel>("bundleNote");
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(bundle.dirName())) << note->text().toStdString();
}

// A bundle whose folder goes away while it is written says why, in the system's words.
TEST_F(HandoverExportBoxTest, ABundleWhoseFolderVanishesNamesTheCause)
{
    f->vm.setPreflightEnabled(false);
    chosenFolder = scratch.path();
    // Runs after a file has been written and deletes the folder around it, so a later write into
    // the same folder finds no place to go.
    box->bundleFileWritten = [](const QString& file) { QDir(QFileInfo(file).path()).removeRecursively(); };
    ASSERT_TRUE(exportBundleAndWait());
    ASSERT_EQ(alerts.size(), 1u);
    // The expected reason is asked of the system instead of being spelled out here, so the test
    // holds whatever wording the C library uses for ENOENT.
    const QString vanished = QString::fromStdString(std::generic_category().message(ENOENT));
    EXPECT_TRUE(alerts[0].details.startsWith(QStringLiteral("cannot write "))) << alerts[0].details.toStdString();
    EXPECT_TRUE(alerts[0].details.contains(vanished)) << alerts[0].details.toStdString();
}

// The note of the last export is worded again when the language changes.
TEST_F(HandoverExportBoxTest, TheBundleNoteFollowsALanguageSwitch)
{
    f->vm.setPreflightEnabled(false);
    chosenFolder = scratch.path();
    ASSERT_TRUE(exportBundleAndWait());
    auto* note = f->find<QLabel>("bundleNote");
    // Only the middle of the sentence is compared, with its blanks and opening quotation mark, so
    // neither the number of files nor the folder's name has to be known here.
    ASSERT_TRUE(note->text().contains(QStringLiteral(" Dateien nach „"))) << note->text().toStdString();
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return note->text().contains(QStringLiteral(" files exported to “")); }, 5000))
        << note->text().toStdString();
    // Switching back proves that the wording follows in both directions, and it also leaves the
    // shared setting as the other tests expect it.
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return note->text().contains(QStringLiteral(" Dateien nach „")); }, 5000))
        << note->text().toStdString();
}

// The note tells of the bundle of the picture shown then: once another picture is loaded it goes.
TEST_F(HandoverExportBoxTest, TheBundleNoteGoesWhenAnotherPictureIsLoaded)
{
    f->vm.setPreflightEnabled(false);
    chosenFolder = scratch.path();
    ASSERT_TRUE(exportBundleAndWait());
    auto* note = f->find<QLabel>("bundleNote");
    // Without this check the last expectation would also pass for a note that had never been
    // shown.
    ASSERT_TRUE(note->isVisible());
    QTemporaryDir pictures;
    const QUrl picture =
        viewmodeltest::writePicture(pictures, QStringLiteral("zweites.png"), viewmodeltest::twoColourPicture());
    f->vm.loadImage(picture, 3, f->vm.bridgeWidth(), 200, false, f->vm.bleedPx(), f->vm.cleanVal(), false, false);
    ASSERT_TRUE(viewmodeltest::settle(f->vm));
    // Makes sure that the new picture really took the place of the old state, so the note's going
    // can be put down to it.
    ASSERT_EQ(f->vm.loadedImageURL(), picture);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !note->isVisible(); }, 5000)) << note->text().toStdString();
}

// The job sheet in the bundle speaks the program's language.
TEST_F(HandoverExportBoxTest, JobSheetCaptionsFollowTheChosenLanguage)
{
    f->vm.setPreflightEnabled(false);
    // One language with a caption its sheet must hold and the same caption in the other language,
    // which must be absent. The second check catches a sheet that mixes both.
    struct Case {
        const char* language;
        const char* caption;
        const char* otherCaption;
    };
    for (const Case& c : {Case{"en", "Films in spraying order", "Folien in Sprühreihenfolge"},
                          Case{"de", "Folien in Sprühreihenfolge", "Films in spraying order"}}) {
        SCOPED_TRACE(c.language);
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromUtf8(c.language));
        // A new folder for each language: the base name is the same in both rounds, so a shared
        // target could leave the check for a single PDF looking at two exports.
        QTemporaryDir target;
        chosenFolder = target.path();
        ASSERT_TRUE(exportBundleAndWait());
        const QDir bundle(target.filePath(f->vm.baseName() + QStringLiteral("_Bundle")));
        const QStringList pdfs = bundle.entryList({QStringLiteral("*.pdf")});
        ASSERT_EQ(pdfs.size(), 1);
        QFile file(bundle.filePath(pdfs.front()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string text = stencil::exporttest::pdfDrawnText(file.readAll().toStdString());
        EXPECT_NE(text.find(c.caption), std::string::npos) << text;
        EXPECT_EQ(text.find(c.otherCaption), std::string::npos) << text;
    }
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
}

// The English job sheet names the built-in profile in English, totals the cut length the window shows, and
// lays its captions out without overlaps.
TEST_F(HandoverExportBoxTest, EnglishJobSheetNamesTheProfileAndTotalsTheWindowsCutLength)
{
    f->vm.setPreflightEnabled(false);
    // Round contours (cubic curves), where a coarse measure of the paths and the cut contours part.
    std::vector<stencil::StencilLayer> layers;
    // Three concentric circles around (16, 16) in the 32 x 32 field. Radius 14, for example, gives
    // a box from (2, 2) with sides of 28, so even the largest stays inside. The same path serves
    // as part A and part B.
    for (const double radius : {14.0, 10.0, 6.0}) {
        stencil::PathBuilder b;
        b.addEllipse(stencil::Rect{16 - radius, 16 - radius, 2 * radius, 2 * radius});
        layers.push_back(handMadeLayer(int(layers.size())));
        layers.back().pathsA = layers.back().pathsB = {b.build()};
    }
    f->vm.setLayers(layers);
    f->vm.setImageSize({32, 32});
    // The width and the preset have to match the arguments of `totalCuttingStats` further down,
    // since the expected total is worked out from those.
    f->bound.setMotifWidthMM(1500);
    f->bound.setSelectedPreset(stencil::MaterialPreset::standardDefaults().front());
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    QTemporaryDir target;
    chosenFolder = target.path();
    // The result is kept and checked only after the language is German again. An ASSERT at this
    // place would leave the test with English still stored.
    const bool exported = exportBundleAndWait();
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    ASSERT_TRUE(exported);
    const QDir bundle(target.filePath(f->vm.baseName() + QStringLiteral("_Bundle")));
    const QStringList pdfs = bundle.entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1);
    QFile file(bundle.filePath(pdfs.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The single runs are kept for the layout check at the end, which needs them apart; the joined
    // text is for the searches.
    const auto runs = stencil::exporttest::pdfTextRuns(file.readAll().toStdString());
    const std::string text = stencil::exporttest::pdfJoinedText(runs);
    EXPECT_NE(text.find("Material profile: Mylar film 0.125 mm (laser)"), std::string::npos) << text;
    EXPECT_EQ(text.find("Mylar-Folie"), std::string::npos) << text;

    // The expected total comes from the view model itself, with the same 1500 mm and the speed of
    // the same preset, so the sheet is held to the window's figures and not to a number fixed
    // here.
    const auto stats = f->vm.totalCuttingStats(1500, stencil::MaterialPreset::standardDefaults().front().speedMMPerSec);
    ASSERT_GT(stats.meters, 0);
    const std::string expected = formatMetres(stats.meters).toStdString() + " · " +
                                 stencil::JobSheetPdf::durationText(double(stats.estimatedTimeSec));
    EXPECT_NE(text.find("Total: " + expected), std::string::npos) << expected << "\n" << text;
    // Each fault becomes a failure of its own, so one run lists them all instead of stopping at
    // the first.
    for (const std::string& fault : stencil::exporttest::pdfLayoutFaults(runs, 40, 595.28 - 40)) ADD_FAILURE() << fault;
}

// Holds the export after its first file, presses cancel while it is held, then lets it go. This
// makes sure that something had been written by the time of the cancel and that the export had not
// already finished.
TEST_F(HandoverExportBoxTest, RunningBundleExportCanBeCancelledAndLeavesNothing)
{
    f->vm.setPreflightEnabled(false);
    chosenFolder = scratch.path();
    // The export's thread waits after its first file until the test has pressed cancel.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    // Flag and semaphore are shared pointers copied into the hook: the export's thread may still
    // use them after a failed ASSERT has ended this function and its local variables.
    auto release = std::make_shared<QSemaphore>(0);
    // `exchange` returns the old value, so only the first file finds false and waits. Later files
    // find true and pass straight through, which is why a single release is enough.
    box->bundleFileWritten = [reached, release](const QString&) {
        if (!reached->exchange(true)) release->tryAcquire(1, 60000);  // at most a minute, never for good
    };
    QSignalSpy finished(box, &HandoverExportBox::bundleExportFinished);
    click("productionBundle");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached->load(); }, 20000));

    // The window answers while the export runs: the progress row is up and its cancel button takes a click.
    EXPECT_TRUE(box->isExportingBundle());
    EXPECT_TRUE(f->find<QProgressBar>("bundleProgress")->isVisible());
    EXPECT_FALSE(button("productionBundle")->isEnabled()) << "one export at a time";
    // The click comes before the release, so the cancel is already asked for when the export's
    // thread wakes. The other way round, the thread could write the remaining files first.
    click("cancelBundle");
    release->release();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(20000));

    EXPECT_FALSE(box->isExportingBundle());
    EXPECT_TRUE(alerts.empty()) << "a cancel is no failure";
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would also be
    // found.
    EXPECT_TRUE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(f->find<QProgressBar>("bundleProgress")->isVisible());
    EXPECT_TRUE(button("productionBundle")->isEnabled());
    EXPECT_EQ(f->find<QLabel>("bundleNote")->text(), QStringLiteral("Export abgebrochen, es wurde nichts geschrieben."));
}

// While the bundle is written the progress bar tells how many files are done: the first one in the singular.
TEST_F(HandoverExportBoxTest, TheProgressNamesOneFileInTheSingular)
{
    f->vm.setPreflightEnabled(false);
    chosenFolder = scratch.path();
    auto reached = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<QSemaphore>(0);
    box->bundleFileWritten = [reached, release](const QString&) {
        if (!reached->exchange(true)) release->tryAcquire(1, 60000);  // at most a minute, never for good
    };
    QSignalSpy finished(box, &HandoverExportBox::bundleExportFinished);
    click("productionBundle");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached->load(); }, 20000));
    // The export's thread holds after its first file; the box words the count at its next refresh.
    auto* progress = f->find<QProgressBar>("bundleProgress");
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->toolTip() == QStringLiteral("1 file written"); }, 5000))
        << progress->toolTip().toStdString();
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->toolTip() == QStringLiteral("1 Datei geschrieben"); }, 5000))
        << progress->toolTip().toStdString();
    release->release();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(30000));
    EXPECT_TRUE(alerts.empty());
}

// One row of the hand-over test. `sentSuffixes` and `indexAfter` are read side by side, one entry
// for each click, so they need the same length. An empty suffix means that the file's name must
// end in neither `_A` nor `_B`.
struct SplitCase {
    bool splitMode;
    QString program;
    std::vector<const char*> sentSuffixes;  // the part each click hands over
    std::vector<int> indexAfter;            // the panel's part index after each click
    int startIndex = 0;
    bool layerWithoutPartB = false;  // the active layer has film A only
    QString name = QStringLiteral("LightBurn");  // the slot's name
};

// A hand-made layer whose islands need no second film.
stencil::StencilLayer layerWithFilmAOnly(int index)
{
    // Copies the index, the colour and what belongs to film A, and passes null for the second mask
    // of each pair and empty values after the first paths. The layer gets a new random id, so it
    // does not count as the one it was made from.
    const stencil::StencilLayer full = handMadeLayer(index);
    return stencil::StencilLayer(stencil::Uuid::random(), index, full.color, full.rawMaskA, nullptr, full.maskA,
                                 nullptr, full.pathsA, {}, {}, {}, false);
}

// Clicks one slot again and again for each row and compares the tool tip, the part sent and the
// panel's index. The index is a running count, not a switch: from 0, three clicks send `_A`, `_B`,
// `_A` and leave 1, 2, 3, so an even index before the click means A and an odd one B.
TEST_F(HandoverExportBoxTest, LightBurnPartMovesOnInSplitModeOnly)
{
    const std::vector<SplitCase> cases{
        {true, QStringLiteral("/opt/LightBurn/LightBurn.AppImage"), {"_A", "_B", "_A"}, {1, 2, 3}},
        {false, QStringLiteral("/opt/LightBurn/LightBurn.AppImage"), {"", "", ""}, {0, 0, 0}},
        // A path names the program, whatever the slot is called.
        {true, QStringLiteral("/usr/bin/inkscape"), {"_A", "_A", "_A"}, {0, 0, 0}},
        {true, QStringLiteral("/opt/LightBurn/LightBurn.AppImage"), {"_A", "_B"}, {1, 2}, 0, false, QStringLiteral("Laser")},
        // Without a path the file opens in its default program: the slot's name tells which it is.
        {true, QString(), {"_A", "_B", "_A"}, {1, 2, 3}},
        {true, QString(), {"_A", "_B"}, {1, 2}, 0, false, QStringLiteral("my lightburn")},
        {true, QString(), {"_A", "_A"}, {0, 0}, 0, false, QStringLiteral("Silhouette Studio")},
        {false, QString(), {"", ""}, {0, 0}},
        // Announced B on a layer that has only one film: that film goes, and A is announced next.
        {true, QStringLiteral("/home/me/lightburn.desktop"), {"", ""}, {2, 2}, 1, true},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " at " + c.program.toStdString() + (c.splitMode ? " split" : " whole"));
        f->vm.setSplitMode(c.splitMode);
        // The replaced layers are not put back, so a row with this flag has to stay last; any row
        // after it would run on the layer with one film.
        if (c.layerWithoutPartB) f->vm.setLayers({layerWithFilmAOnly(0)});
        // All rows share one panel, so the index left by the row before has to be overwritten.
        f->panel->setLightBurnPartIndex(c.startIndex);
        qlp::setName(1, c.name);
        qlp::setPath(1, c.program);
        settle();
        launches.clear();
        for (size_t i = 0; i < c.sentSuffixes.size(); ++i) {
            // Hint and tool tip are read before the click, because the click moves the index on
            // and they would then name the next part.
            const QString hint = box->lightBurnPartHint(c.name, c.program);
            const QString tip = button("quickLaunch1")->toolTip();
            if (hint.isEmpty())
                EXPECT_EQ(tip, QStringLiteral("Datei an das Zielprogramm übergeben"));
            else
                EXPECT_EQ(tip, QStringLiteral("Nächster Klick sendet Teil") + hint);
            click("quickLaunch1");
            ASSERT_EQ(launches.size(), i + 1);
            EXPECT_EQ(launches[i].first, c.program);
            // Only the last extension is cut off, so the part letter stays at the end: `x_A.dxf`
            // gives `x_A`.
            const QString stem = QFileInfo(launches[i].second).completeBaseName();
            if (*c.sentSuffixes[i])
                EXPECT_TRUE(stem.endsWith(QString::fromLatin1(c.sentSuffixes[i]))) << stem.toStdString();
            else
                EXPECT_FALSE(stem.endsWith(QLatin1String("_A")) || stem.endsWith(QLatin1String("_B")))
                    << stem.toStdString();
            // Left out for the layer with one film: there the hint announces B, but the whole film
            // goes out with neither suffix, so the two cannot agree.
            if (!hint.isEmpty() && !c.layerWithoutPartB) {
                EXPECT_EQ(hint, stem.endsWith(QLatin1String("_B")) ? QStringLiteral(" (B)") : QStringLiteral(" (A)"))
                    << "the hint named the part that was sent";
            }
            EXPECT_EQ(f->panel->lightBurnPartIndex(), c.indexAfter[i]);
        }
    }
    EXPECT_TRUE(alerts.empty());
}

// Only the layers 0 and 1 exist. Index 7 is named as „Ebene 8“, because the message counts from
// one.
TEST_F(HandoverExportBoxTest, HandOverThatWritesNoFileShowsOneAlert)
{
    f->vm.setPreflightEnabled(false);
    f->vm.setActiveLayerIndex(7);  // no such layer: nothing to write
    click("quickLaunch2");
    EXPECT_TRUE(launches.empty());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Es wurde keine Datei zum Übergeben geschrieben"));
    EXPECT_TRUE(alerts[0].details.contains(QStringLiteral("Ebene 8")));
}

// A frame too narrow for the engraved label: the film handed over goes without it, and the box says so
// instead of handing over an unlabelled film in silence. A frame that holds the label again takes the note
// away.
TEST_F(HandoverExportBoxTest, AHandOverWithoutRoomForTheLabelSaysSo)
{
    f->vm.setPreflightEnabled(false);
    f->vm.setSplitMode(false);
    // SVG is plain text, so the label can be looked for by its id in the file handed over.
    QuickLaunchPrograms::setFormat(1, QStringLiteral("SVG"));
    auto* note = f->find<QLabel>("bundleNote");
    const QString leftOut = QStringLiteral("Gravur-Text weggelassen: Der Rand der Folie ist zu schmal dafür.");
    // Reads the file of the latest launch and so needs at least one entry in `launches`; the loop
    // checks that before calling it.
    const auto sentFile = [this] {
        QFile file(launches.back().second);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    struct Case {
        double marginMM;
        bool labelled;
    };
    // Wide, narrow, wide: the first round shows that no note appears without need, the second
    // brings the note up, and only the third can show that it goes again.
    for (const Case c : {Case{20, true}, Case{2, false}, Case{20, true}}) {
        SCOPED_TRACE(c.marginMM);
        f->bound.setFrameMarginMM(c.marginMM);
        settle();
        // `launches` is not emptied between the rounds, so a new hand-over shows as one entry more
        // than before the click.
        const size_t before = launches.size();
        click("quickLaunch1");
        ASSERT_EQ(launches.size(), before + 1);
        ASSERT_TRUE(launches.back().second.endsWith(QStringLiteral(".svg"))) << launches.back().second.toStdString();
        EXPECT_EQ(sentFile().contains(QStringLiteral("id=\"engrave\"")), c.labelled);
        if (c.labelled)
            ASSERT_TRUE(QTest::qWaitFor([&] { return note->isHidden(); }, 5000)) << note->text().toStdString();
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return note->isVisible() && note->text() == leftOut; }, 5000))
                << note->text().toStdString();
    }
    EXPECT_TRUE(alerts.empty());
}

// The alert must pass on the system's own reason. Making a folder below a plain file fails with
// ENOTDIR, whose text is again taken from the system.
TEST_F(HandoverExportBoxTest, AHandOverFolderThatCannotBeMadeNamesTheCause)
{
    f->vm.setPreflightEnabled(false);
    // Below a plain file no folder can be made, not even by the superuser.
    writeFile(scratch.filePath(QStringLiteral("plain")), "not a folder", false);
    f->vm.setHandoverFolder(scratch.filePath(QStringLiteral("plain/handover")));
    click("quickLaunch2");
    EXPECT_TRUE(launches.empty());
    ASSERT_EQ(alerts.size(), 1u);
    const QString notADirectory = QString::fromStdString(std::generic_category().message(ENOTDIR));
    EXPECT_TRUE(alerts[0].details.contains(notADirectory)) << alerts[0].details.toStdString();
}

TEST_F(HandoverExportBoxTest, LauncherThatCannotStartTheProgramShowsOneAlert)
{
    f->vm.setPreflightEnabled(false);
    // An executable file that is no program: the system refuses to start it.
    const QString broken = writeFile(scratch.filePath(QStringLiteral("Broken Cutter")), QByteArray(64, '\x01'), true);
    qlp::setName(2, QStringLiteral("Broken Cutter"));
    qlp::setPath(2, broken);
    // Puts the real launcher in place of the recording one from SetUp, so the refusal comes from
    // the operating system and `launches` stays empty here.
    box->launch = [](const QString& appPath, const QUrl& file) { return ExternalLauncher::launch(appPath, file); };
    settle();
    click("quickLaunch2");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("„Broken Cutter“ konnte die Datei nicht übernehmen"));
    EXPECT_EQ(alerts[0].details, QStringLiteral("„Broken Cutter“ konnte nicht gestartet werden."));
    EXPECT_EQ(f->panel->lightBurnPartIndex(), 0);
}

// One row of the question test. `answerExportAnyway` counts only with the check on; with it off no
// question may come and the file goes out at once.
struct GateCase {
    bool checkOn;
    bool answerExportAnyway;
    int questions;
    bool handedOver;
};

// Goes through the three ways past the check: cancelled, exported anyway, and not checked at all.
// Only the first must hand over nothing.
TEST_F(HandoverExportBoxTest, PreExportQuestionWhenTheCheckIsOnAndFindsAnError)
{
    // A plotter bed far smaller than the film: the check reports an error.
    f->vm.setTileBedW(10);
    f->vm.setTileBedH(10);
    const std::vector<GateCase> cases{
        {true, false, 1, false},
        {true, true, 1, true},
        {false, false, 0, true},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(std::string(c.checkOn ? "on" : "off") + (c.answerExportAnyway ? " anyway" : ""));
        f->vm.setPreflightEnabled(c.checkOn);
        launches.clear();
        auto log = std::make_shared<ModalDialogLog>();
        QString listed;
        // The answer is set up before the click, since the question is modal and would otherwise
        // hold the test inside it. With the check off nothing is set up, as no question is
        // expected that could use the answer.
        if (c.checkOn)
            answerNextModal<QMessageBox>(
                [&listed, c](QMessageBox* question) {
                    // The text is copied while the question is open; after the button is clicked
                    // the dialog may be gone.
                    listed = question->informativeText();
                    question->findChild<QPushButton*>(c.answerExportAnyway ? QStringLiteral("exportAnyway")
                                                                            : QStringLiteral("cancel"))
                        ->click();
                },
                log);
        click("quickLaunch1");
        EXPECT_EQ(log->shown, c.questions);
        EXPECT_EQ(launches.size(), c.handedOver ? 1u : 0u);
        if (c.questions) {
            // `value(0)` gives an empty string when no dialog was recorded, so a missing question
            // fails the comparison instead of reading past the end of the list.
            EXPECT_EQ(log->objectNames.value(0), QStringLiteral("preflightQuestion"));
            EXPECT_TRUE(listed.contains(QStringLiteral("Plotterbett"))) << listed.toStdString();
            EXPECT_TRUE(listed.startsWith(QStringLiteral(u"\u2022 "))) << listed.toStdString();
            EXPECT_EQ(listed.count(QLatin1Char('\n')), 0) << "the one finding";
        }
    }

    // The bundle asks the same before it even asks for a folder.
    f->vm.setPreflightEnabled(true);
    // A new log, so the count starts at zero again. `folderQuestions` needs no reset: the loop
    // above clicked only the quick-launch button, so a single question for a folder would show
    // here.
    auto log = std::make_shared<ModalDialogLog>();
    answerNextModal<QMessageBox>([](QMessageBox* q) { q->findChild<QPushButton*>(QStringLiteral("cancel"))->click(); },
                                 log);
    click("productionBundle");
    EXPECT_EQ(log->shown, 1);
    EXPECT_EQ(folderQuestions, 0);
    EXPECT_FALSE(box->isExportingBundle());
    EXPECT_TRUE(alerts.empty());
}

// Without layers there is nothing to export or hand over, but the target programs can still be set
// up. The last two lines check the popover itself and the panel's flag for it, which have to
// agree.
TEST_F(HandoverExportBoxTest, ButtonsNeedLayersTheGearDoesNot)
{
    EXPECT_TRUE(button("productionBundle")->isEnabled());
    f->vm.setLayers({});
    settle();
    for (const char* name : {"productionBundle", "quickLaunch1", "quickLaunch2"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    QTest::mouseClick(f->find<QToolButton>("targetProgramsGear"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(box->popover()->isVisible());
    EXPECT_TRUE(f->panel->showSettingsPopover());
}

// Follows one popover through its fields, the program choice and the format, and checks the stored
// setting as well as the button, since a change has to reach both. The defaults in the first part
// hold only because SetUp removed the stored settings.
TEST_F(HandoverExportBoxTest, PopoverShowsTheDefaultsAndChoosingAProgramSetsNameAndPath)
{
    EXPECT_EQ(button("quickLaunch1")->text(), QStringLiteral("LightBurn"));
    EXPECT_EQ(button("quickLaunch2")->text(), QStringLiteral("Silhouette Studio"));

    auto* gear = f->find<QToolButton>("targetProgramsGear");
    QTest::mouseClick(gear, Qt::LeftButton);
    settle();
    TargetProgramsPopover* popover = box->popover();
    ASSERT_TRUE(popover->isVisible());
    const auto field = [popover](const char* name) { return popover->findChild<QLineEdit*>(QString::fromUtf8(name)); };
    const auto format = [popover](const char* name) {
        return popover->findChild<SegmentedChoice*>(QString::fromUtf8(name))->selectedValue().toString();
    };
    EXPECT_EQ(field("appName1")->text(), QStringLiteral("LightBurn"));
    EXPECT_EQ(format("appFormat1"), QStringLiteral("DXF"));
    EXPECT_EQ(field("appPath1")->text(), QString());
    EXPECT_EQ(field("appName2")->text(), QStringLiteral("Silhouette Studio"));
    EXPECT_EQ(format("appFormat2"), QStringLiteral("SVG"));
    EXPECT_EQ(field("appPath2")->text(), QString());

    // Typing renames the button at once; blanks only fall back to the slot's title.
    field("appName1")->selectAll();
    QTest::keyClicks(field("appName1"), QStringLiteral("  "));
    settle();
    EXPECT_EQ(button("quickLaunch1")->text(), QStringLiteral("Ziel-App 1"));
    QTest::keyClicks(field("appName1"), QStringLiteral("Laser"));
    settle();
    // The two blanks typed before are still in the field, so the button shows them in front of the
    // name: a name with real characters is not trimmed.
    EXPECT_EQ(button("quickLaunch1")->text(), QStringLiteral("  Laser"));

    // Choosing a program: its base name and path; the format stays.
    const QString program =
        writeFile(scratch.filePath(QStringLiteral("Vinyl Cutter.AppImage")), "#!/bin/sh\nexit 0\n", true);
    // The hook holds a reference to `answer`, so changing the variable is enough to play three
    // choices in turn: a program, an empty path for a cancel, and a text file.
    QString answer = program;
    popover->chooseProgram = [&answer](int) { return answer; };
    QTest::mouseClick(popover->findChild<SectionButton*>(QStringLiteral("chooseApp2")), Qt::LeftButton);
    settle();
    EXPECT_EQ(qlp::name(2), QStringLiteral("Vinyl Cutter"));
    EXPECT_EQ(qlp::path(2), program);
    EXPECT_EQ(qlp::format(2), QStringLiteral("SVG"));
    EXPECT_EQ(field("appName2")->text(), QStringLiteral("Vinyl Cutter"));
    EXPECT_EQ(field("appPath2")->text(), program);
    EXPECT_EQ(button("quickLaunch2")->text(), QStringLiteral("Vinyl Cutter"));

    // A cancel changes nothing; a file that cannot be started is refused with one message.
    answer.clear();
    QTest::mouseClick(popover->findChild<SectionButton*>(QStringLiteral("chooseApp2")), Qt::LeftButton);
    // Written without the execute bits, which is what makes the choice unacceptable.
    answer = writeFile(scratch.filePath(QStringLiteral("notes.txt")), "hello", false);
    QTest::mouseClick(popover->findChild<SectionButton*>(QStringLiteral("chooseApp2")), Qt::LeftButton);
    settle();
    EXPECT_EQ(qlp::name(2), QStringLiteral("Vinyl Cutter"));
    EXPECT_EQ(qlp::path(2), program);
    // One alert for both choices together: the cancel must have been silent, and the one message
    // names the refused file.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].details.contains(QStringLiteral("notes.txt")));

    // The format picker writes at once; the gear closes the popover again.
    QTest::mouseClick(popover->findChild<SegmentedChoice*>(QStringLiteral("appFormat1"))->segment(1), Qt::LeftButton);
    EXPECT_EQ(qlp::format(1), QStringLiteral("SVG"));
    QTest::mouseClick(gear, Qt::LeftButton);
    settle();
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(f->panel->showSettingsPopover());
}

// The click goes to another button of the same window, not to the gear. The panel's flag has to
// fall together with the popover, even though nothing closed it by way of the gear.
TEST_F(HandoverExportBoxTest, PopoverClosesOnAClickElsewhereInTheWindow)
{
    QTest::mouseClick(f->find<QToolButton>("targetProgramsGear"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(box->popover()->isVisible());
    QTest::mouseClick(button("quickLaunch1"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(box->popover()->isVisible());
    EXPECT_FALSE(f->panel->showSettingsPopover());
}

// Stands outside the fixture class, since it needs a fresh panel for each language, and so it
// clears the stored slots itself before each round and at the end. The pictures are for looking
// at; the test only checks that they could be saved.
TEST(HandoverExportBoxScreenshots, BottomBoxAndPopoverInGermanAndEnglish)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    for (const char* language : {"de", "en"}) {
        forgetQuickLaunchSettings();
        SidebarFixture s;
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromUtf8(language));
        s.vm.setWorkWidth(32);
        s.vm.setWorkHeight(32);
        s.vm.setLayers({handMadeLayer(0)});
        s.vm.setSplitMode(true);
        // Split mode with a LightBurn path is the state in which the button hands over single
        // parts, so this is what the pictures show.
        qlp::setPath(1, QStringLiteral("/opt/LightBurn/LightBurn.AppImage"));
        s.panel->resize(320, 700);  // the main window's sidebar width
        s.show();
        settleForPicture(s.panel.get());
        // The picture takes in the box's parent, so the area around the box is on it as well.
        QWidget* bottom = s.panel->findChild<QWidget*>(QStringLiteral("handoverExportBox"))->parentWidget();
        const QString code = QString::fromUtf8(language);
        EXPECT_TRUE(bottom->grab().save(QDir(folder).filePath(QStringLiteral("handover_box_%1.png").arg(code))));
        auto* box = s.panel->findChild<HandoverExportBox*>();
        QTest::mouseClick(s.find<QToolButton>("targetProgramsGear"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->popover()->isVisible(); }, 5000));
        settleForPicture(box->popover());
        EXPECT_TRUE(box->popover()->grab().save(QDir(folder).filePath(QStringLiteral("handover_popover_%1.png").arg(code))));
        // The progress row of a running export, drawn by hand for the picture.
        s.find<QProgressBar>("bundleProgress")->parentWidget()->show();
        s.find<QProgressBar>("bundleProgress")->setValue(40);
        settleForPicture(bottom);
        EXPECT_TRUE(bottom->grab().save(QDir(folder).filePath(QStringLiteral("handover_progress_%1.png").arg(code))));
    }
    // There is no TearDown to do this: the language of the last round is English and would stay
    // stored for the tests that follow.
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    forgetQuickLaunchSettings();
}

}  // namespace
