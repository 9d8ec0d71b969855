// The workshop box "GROSSE MOTIVE – KACHELN" on the real widgets: the plan text for the current motif,
// the bed and overlap fields, the questions and refusals before an export, and the export itself in the
// background with its progress, cancel and failure alert.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "../QuietWait.h"
#include "../SidebarFixture.h"
#include "../ViewModelTestSupport.h"
#include "ModalDialogDriver.h"
#include "kit/DeferredNumberField.h"
#include "kit/SectionStyles.h"
#include "sidebar/TilesBox.h"
#include "viewmodel/WorkPool.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

class TilesBoxTest : public ::testing::Test {
protected:
    TilesBoxTest()
    {
        box = new TilesBox(*f.panel);
        box->resize(280, 260);
        f.panel->hooks().chooseFolder = [this](const QString& title) {
            ++folderRequests;
            lastFolderTitle = title;
            return chosenFolder;
        };
        f.panel->hooks().showError = [this](const QString& message, const QString& details) {
            errors << message + QStringLiteral(" | ") + details;
        };
        box->show();
    }
    ~TilesBoxTest() override
    {
        f.vm.cancelTileExport();
        viewmodeltest::drainBackgroundWork();
        QApplication::processEvents();
        delete box;
        Preferences::shared().remove(QStringLiteral("unitInch"));
    }

    // A work image of `width` × `height` pixels for a motif `motifWidthMM` wide.
    void motif(int width, int height, double motifWidthMM)
    {
        f.vm.setWorkWidth(width);
        f.vm.setWorkHeight(height);
        f.bound.setMotifWidthMM(motifWidthMM);
        settle();
    }
    // Two films with something to cut everywhere on a 32 × 32 work image.
    void layersToCut()
    {
        f.vm.setLayers({viewmodeltest::handMadeLayer(0, 32, 1), viewmodeltest::handMadeLayer(1, 32, 2)});
        f.vm.setWorkWidth(32);
        f.vm.setWorkHeight(32);
        settle();
    }
    void settle() { QApplication::processEvents(); box->refresh(); }
    QString planText() const { return box->findChild<QLabel*>(QStringLiteral("tilePlan"))->text(); }
    SectionButton* exportButton() const { return box->findChild<SectionButton*>(QStringLiteral("exportTiles")); }
    QString note() const { return box->findChild<QLabel*>(QStringLiteral("tileExportNote"))->text(); }
    bool waitForExport() { return QTest::qWaitFor([this] { return !f.vm.isExportingTiles(); }, 60000); }
    QStringList filesIn(const QString& folder) const
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
        return files;
    }

    SidebarFixture f;
    TilesBox* box = nullptr;
    QTemporaryDir target;
    QString chosenFolder = target.path();
    QString lastFolderTitle;
    int folderRequests = 0;
    QStringList errors;
};

TEST_F(TilesBoxTest, PlanTextFollowsMotifBedAndUnit)
{
    const struct {
        int width, height;
        double motifMM;
        bool inch;
        const char* text;
        bool exportShown;
    } cases[] = {
        {200, 100, 1000, false, "2 × 1 = 2 Kacheln à 505 mm × 500 mm Motiv (je + Rahmen und Passmarken)", true},
        {200, 100, 1000, true, "2 × 1 = 2 Kacheln à 19.9 in × 19.7 in Motiv (je + Rahmen und Passmarken)", true},
        {200, 300, 200, false, "✓ Passt auf eine Folie – keine Aufteilung nötig.", false},
        {0, 0, 200, false, "✓ Passt auf eine Folie – keine Aufteilung nötig.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        setStored("unitInch", c.inch);
        motif(c.width, c.height, c.motifMM);
        EXPECT_EQ(planText(), QString::fromUtf8(c.text));
        EXPECT_EQ(exportButton()->isVisible(), c.exportShown);
    }
}

TEST_F(TilesBoxTest, BedAndOverlapFieldsWriteMillimetres)
{
    motif(200, 100, 1000);
    auto* bedW = box->findChild<DeferredNumberField*>(QStringLiteral("tileBedW"));
    ASSERT_NE(bedW, nullptr);
    EXPECT_EQ(bedW->text(), QStringLiteral("600"));
    // A bed of 1100 mm takes the whole motif across: one tile.
    bedW->setFocus();
    bedW->selectAll();
    QTest::keyClicks(bedW, QStringLiteral("1100"));
    QTest::keyClick(bedW, Qt::Key_Return);
    settle();
    EXPECT_DOUBLE_EQ(f.vm.tileBedW(), 1100);
    EXPECT_EQ(planText(), QStringLiteral("✓ Passt auf eine Folie – keine Aufteilung nötig."));

    // In inches the field shows and takes inches.
    setStored("unitInch", true);
    settle();
    auto* overlap = box->findChild<DeferredNumberField*>(QStringLiteral("tileOverlap"));
    overlap->setFocus();
    overlap->selectAll();
    QTest::keyClicks(overlap, QStringLiteral("1"));
    QTest::keyClick(overlap, Qt::Key_Return);
    settle();
    EXPECT_NEAR(f.vm.tileOverlapMM(), 25.4, 1e-9);
}

TEST_F(TilesBoxTest, GridSwitchChangesOnlyTheOverlayFlag)
{
    auto* grid = box->findChild<QCheckBox*>(QStringLiteral("showTilesOverlay"));
    ASSERT_TRUE(grid->isChecked());
    const double bed = f.vm.tileBedW();
    QTest::mouseClick(grid, Qt::LeftButton);
    EXPECT_FALSE(f.vm.showTilesOverlay());
    EXPECT_EQ(f.vm.tileBedW(), bed);
}

TEST_F(TilesBoxTest, ExportWritesEveryFilmsTilesIntoTheChosenFolder)
{
    layersToCut();
    f.bound.setMotifWidthMM(1000);  // a square motif: 2 × 2 tiles of the default bed
    settle();
    ASSERT_EQ(planText(), QStringLiteral("2 × 2 = 4 Kacheln à 505 mm × 505 mm Motiv (je + Rahmen und Passmarken)"));
    int gateAsked = 0;
    box->confirmBeforeExport = [&] {
        ++gateAsked;
        return true;
    };
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    EXPECT_EQ(gateAsked, 1);
    EXPECT_EQ(folderRequests, 1);
    EXPECT_EQ(lastFolderTitle, QStringLiteral("Zielordner für den Kachel-Export wählen"));
    ASSERT_TRUE(waitForExport());
    settle();

    const QStringList files = filesIn(target.path());
    EXPECT_EQ(files.filter(QStringLiteral(".svg")).size(), files.filter(QStringLiteral(".dxf")).size());
    EXPECT_GE(files.size(), 2 * 4) << files.join(QLatin1Char('\n')).toStdString();
    for (const QString& file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
    EXPECT_TRUE(note().startsWith(QStringLiteral("4 Kacheln ("))) << note().toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(box->findChild<QWidget*>(QStringLiteral("tileExportProgress"))->isVisible());

    // The note stays; a language switch words it again.
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return note().startsWith(QStringLiteral("4 tiles (")); }, 5000))
        << note().toStdString();
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return note().startsWith(QStringLiteral("4 Kacheln (")); }, 5000))
        << note().toStdString();
}

TEST_F(TilesBoxTest, GateSayingNoStopsBeforeTheFolderPanel)
{
    layersToCut();
    f.bound.setMotifWidthMM(1000);
    settle();
    box->confirmBeforeExport = [] { return false; };
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    EXPECT_EQ(folderRequests, 0);
    EXPECT_FALSE(f.vm.isExportingTiles());

    // Cancelling the folder panel exports nothing and keeps the note.
    box->confirmBeforeExport = nullptr;
    f.vm.setTileExportNote(QStringLiteral("earlier"));
    chosenFolder.clear();
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    EXPECT_EQ(folderRequests, 1);
    EXPECT_FALSE(f.vm.isExportingTiles());
    EXPECT_EQ(f.vm.tileExportNote(), QStringLiteral("earlier"));
}

// The sidebar's own gate before a tile export: a film larger than the bed is what tiles are for, so that
// finding never stops them; any other error still asks.
TEST_F(TilesBoxTest, SidebarGateLetsTilesPassAFilmLargerThanTheBed)
{
    auto* wired = f.panel->findChild<TilesBox*>();
    ASSERT_NE(wired, nullptr);
    ASSERT_TRUE(wired->confirmBeforeExport);
    box->confirmBeforeExport = wired->confirmBeforeExport;
    f.vm.setPreflightEnabled(true);
    f.vm.setTileBedW(200);
    f.vm.setTileBedH(300);
    // Every pre-export question is answered "cancel" and remembered.
    QStringList questions;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!question || !question->isVisible()) return;
        questions << question->objectName() + QLatin1Char('|') + question->informativeText();
        if (auto* cancel = question->findChild<QPushButton*>(QStringLiteral("cancel"))) cancel->click();
        else question->reject();
    });
    answerer.start();
    const struct {
        bool emptyFilm;
        int questions;
        int folderRequests;
    } cases[] = {{false, 0, 1}, {true, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emptyFilm ? "with an empty film" : "only too large for the bed");
        // Films that are not nearly all cut away: that would be a warning, which asks as well.
        f.vm.setLayers({viewmodeltest::handMadeLayer(0, 32, 2),
                        viewmodeltest::handMadeLayer(1, 32, c.emptyFilm ? 16 : 2)});
        f.vm.setWorkWidth(32);
        f.vm.setWorkHeight(32);
        f.bound.setMotifWidthMM(300);  // 340 × 340 mm with its frame: larger than the bed either way
        settle();
        ASSERT_TRUE(exportButton()->isVisible());
        const auto issues = f.vm.preflightIssues(300, f.bound.frameMarginMM(), f.bound.passmarkSizeMM(),
                                                 f.bound.passmarkTypeHole(), f.bound.holeDiameterMM());
        ASSERT_TRUE(std::any_of(issues.begin(), issues.end(), [](const PreflightIssue& issue) {
            return issue.text.contains(QStringLiteral("Plotterbett"));
        }));
        folderRequests = 0;
        questions.clear();
        chosenFolder.clear();  // stop at the folder panel
        QTest::mouseClick(exportButton(), Qt::LeftButton);
        EXPECT_EQ(questions.size(), c.questions) << questions.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(folderRequests, c.folderRequests);
        for (const QString& question : questions) {
            EXPECT_TRUE(question.startsWith(QStringLiteral("preflightQuestion|"))) << question.toStdString();
            EXPECT_FALSE(question.contains(QStringLiteral("Plotterbett"))) << question.toStdString();
            EXPECT_TRUE(question.contains(QStringLiteral("leer"))) << question.toStdString();
        }
    }
}

TEST_F(TilesBoxTest, MoreThanAHundredTilesAskFirst)
{
    layersToCut();
    // 20 m square: 37 × 24 tiles on the default bed.
    f.bound.setMotifWidthMM(20000);
    settle();
    ASSERT_TRUE(planText().startsWith(QStringLiteral("37 × 24 = 888 Kacheln"))) << planText().toStdString();

    auto log = std::make_shared<ModalDialogLog>();
    QString question;
    answerNextModal<QMessageBox>(
        [&](QMessageBox* box) {
            question = box->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("Abbrechen")) button->click();
        },
        log);
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    EXPECT_EQ(log->shown, 1);
    EXPECT_EQ(log->objectNames, QStringList{QStringLiteral("tileCountQuestion")});
    EXPECT_EQ(question, QStringLiteral("Das Motiv wird in 888 Kacheln je Folie geteilt."));
    EXPECT_EQ(folderRequests, 0) << "saying no exports nothing";

    answerNextModal<QMessageBox>(
        [](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("Exportieren")) button->click();
        },
        log);
    chosenFolder.clear();  // stop at the folder panel
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    EXPECT_EQ(log->shown, 2);
    EXPECT_EQ(folderRequests, 1);

    // A hundred tiles or fewer go straight to the folder panel.
    f.bound.setMotifWidthMM(5000);  // 10 × 6 = 60 tiles
    settle();
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    EXPECT_EQ(log->shown, 2);
    EXPECT_EQ(folderRequests, 2);
}

TEST_F(TilesBoxTest, UnusableSizesAreRefusedWithAMessage)
{
    layersToCut();
    const struct {
        const char* what;
        double motifMM, marginMM, bedW, bedH, overlap, passSz, hole;
    } cases[] = {
        {"motif not a number", nan, 20, 600, 900, 10, 8, 5},
        {"motif infinite", inf, 20, 600, 900, 10, 8, 5},
        {"motif zero", 0, 20, 600, 900, 10, 8, 5},
        {"bed width negative", 1000, 20, -600, 900, 10, 8, 5},
        {"bed height infinite", 1000, 20, 600, inf, 10, 8, 5},
        {"margin not a number", 1000, nan, 600, 900, 10, 8, 5},
        {"overlap infinite", 1000, 20, 600, 900, inf, 8, 5},
        {"mark size not a number", 1000, 20, 600, 900, 10, nan, 5},
        {"hole negative", 1000, 20, 600, 900, 10, 8, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        f.bound.setMotifWidthMM(c.motifMM);
        f.bound.setFrameMarginMM(c.marginMM);
        f.bound.setPassmarkSizeMM(c.passSz);
        f.bound.setHoleDiameterMM(c.hole);
        f.vm.setTileBedW(c.bedW);
        f.vm.setTileBedH(c.bedH);
        f.vm.setTileOverlapMM(c.overlap);
        settle();
        box->chooseTileExportFolder();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.front().startsWith(QStringLiteral("Kachel-Export nicht möglich | „")))
            << errors.front().toStdString();
        EXPECT_EQ(folderRequests, 0);
        EXPECT_FALSE(f.vm.isExportingTiles());
    }
    // Through the button: a bed of -1 mm height still plans several tiles, and is refused.
    errors.clear();
    f.bound.setMotifWidthMM(1000);
    f.bound.setFrameMarginMM(20);
    f.bound.setPassmarkSizeMM(8);
    f.bound.setHoleDiameterMM(5);
    f.vm.setTileBedW(600);
    f.vm.setTileBedH(-1);
    f.vm.setTileOverlapMM(-5);  // a negative overlap counts as none, not as an error
    settle();
    ASSERT_TRUE(exportButton()->isVisible());
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("Bett-Höhe"))) << errors.front().toStdString();
}

TEST_F(TilesBoxTest, FailedExportShowsOneAlert)
{
    layersToCut();
    f.bound.setMotifWidthMM(1000);
    settle();
    // A file where the folder should be: nothing can be written there.
    const QString notAFolder = target.filePath(QStringLiteral("plain-file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    chosenFolder = notAFolder;
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForExport());
    settle();
    ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.front().startsWith(QStringLiteral("Kachel-Export fehlgeschlagen | Kachel-Export fehlgeschlagen: ")));
    EXPECT_TRUE(note().startsWith(QStringLiteral("Kachel-Export fehlgeschlagen: ")));

    // Without the hook the box shows its own window-modal alert, once.
    f.panel->hooks().showError = nullptr;
    auto log = std::make_shared<ModalDialogLog>();
    Qt::WindowModality modality = Qt::NonModal;
    answerNextModal<QMessageBox>(
        [&](QMessageBox* alert) {
            modality = alert->windowModality();
            alert->accept();
        },
        log);
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForExport());
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->shown > 0; }, 5000));
    ASSERT_TRUE(apptest::waitUntilQuiet(30000, [] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(log->shown, 1);
    EXPECT_EQ(modality, Qt::WindowModal);
}

// Holds every pool thread until opened, so work started meanwhile waits in the queue.
class PoolHold {
public:
    PoolHold() : threads_(programWorkPool().maxThreadCount())
    {
        for (int i = 0; i < threads_; ++i)
            programWorkPool().start([this] {
                started_.release();
                open_.tryAcquire(1, 60000);  // held at most a minute, never for good
            });
        started_.tryAcquire(threads_, 60000);
    }
    ~PoolHold() { open(); }
    void open()
    {
        if (opened_) return;
        opened_ = true;
        open_.release(threads_);
    }

private:
    int threads_;
    bool opened_ = false;
    QSemaphore started_, open_;
};

TEST_F(TilesBoxTest, CancelStopsTheExportAndLeavesNoFiles)
{
    layersToCut();
    f.bound.setMotifWidthMM(5000);  // 60 tiles per film
    settle();
    {
        // While the pool is held nothing may paint (the raster engine uses the pool too), so the buttons are
        // clicked without an event loop turn.
        PoolHold hold;  // the export cannot finish before the user cancels it
        exportButton()->click();
        ASSERT_TRUE(f.vm.isExportingTiles());
        box->refresh();
        EXPECT_FALSE(box->findChild<QWidget*>(QStringLiteral("tileExportProgress"))->isHidden());
        EXPECT_FALSE(exportButton()->isEnabled());
        EXPECT_EQ(note(), QStringLiteral("Kacheln werden exportiert …"));
        box->findChild<SectionButton*>(QStringLiteral("cancelTileExport"))->click();
        // Asked to stop, it still runs until its worker has stopped (here: not even begun).
        box->refresh();
        EXPECT_FALSE(box->findChild<QWidget*>(QStringLiteral("tileExportProgress"))->isHidden());
        EXPECT_FALSE(exportButton()->isEnabled());
    }
    auto* progress = box->findChild<QWidget*>(QStringLiteral("tileExportProgress"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return note() == QStringLiteral("Kachel-Export abgebrochen.");
        },
        60000))
        << note().toStdString();
    viewmodeltest::drainBackgroundWork();
    settle();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(exportButton()->isEnabled());
    EXPECT_TRUE(filesIn(target.path()).isEmpty()) << filesIn(target.path()).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty());

    // A new export after the cancelled one runs to its end.
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForExport());
    settle();
    EXPECT_FALSE(filesIn(target.path()).isEmpty());
    EXPECT_TRUE(note().startsWith(QStringLiteral("60 Kacheln ("))) << note().toStdString();
}

}  // namespace
