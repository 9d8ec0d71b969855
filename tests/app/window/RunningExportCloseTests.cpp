// Closing the window while an export runs asks first (Warten, Export abbrechen, Weiterarbeiten), whatever
// the export: the production bundle, the report, the tiles, the PNG series and the batch. Waiting shows
// the export's progress and closes the window once it has ended with everything written; cancelling stops
// it and closes once it has stopped, leaving no temporary file or staging folder; going back to work keeps
// the window and lets the export run to its end. An export that ends while the question is open takes
// the question with it, and the window closes as asked.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>
#include <filesystem>

#include "sidebar/HandoverExportBox.h"
#include "sidebar/PreflightReportBox.h"
#include "sidebar/SidebarControlsView.h"
#include "window/MainWindowFixture.h"

namespace {

// Answers the running-export question by clicking the button named `answer` (none: leaves it open) and
// notes what it saw: the questions asked (each noted when it shows, however briefly) and whether the wait
// showed its progress. `waiting` runs once, when the wait for the export's end shows. A question left open
// longer than a generous bound is answered with Weiterarbeiten, so a question that never goes ends the test
// instead of hanging it.
class ExportQuestionAnswerer : public QObject {
public:
    explicit ExportQuestionAnswerer(const char* answer, std::function<void()> waiting = {})
        : answer_(QString::fromUtf8(answer)), waiting_(std::move(waiting))
    {
        qApp->installEventFilter(this);
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* wait = qobject_cast<QProgressDialog*>(modal);
                wait && wait->objectName() == QLatin1String("exportWait") && wait->isVisible()) {
                waitLabels_ << wait->labelText();
                if (waiting_) std::exchange(waiting_, nullptr)();
            }
            auto* question = qobject_cast<QMessageBox*>(modal);
            if (!question || question->objectName() != QLatin1String("runningExportQuestion")) return;
            QStringList buttons;
            for (QAbstractButton* button : question->buttons()) buttons << button->text();
            buttonTexts_ = buttons;
            QString answer = answer_;
            if (answer.isEmpty() && openFor_.isValid() && openFor_.elapsed() > 30000) answer = QStringLiteral("keepWorking");
            if (answer.isEmpty()) return;
            if (auto* button = question->findChild<QPushButton*>(answer)) QTest::mouseClick(button, Qt::LeftButton);
        });
        timer_.start();
    }
    ~ExportQuestionAnswerer() override { qApp->removeEventFilter(this); }
    int asked() const { return int(texts_.size()); }
    const QStringList& texts() const { return texts_; }
    const QStringList& buttonTexts() const { return buttonTexts_; }
    const QStringList& waitLabels() const { return waitLabels_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("runningExportQuestion"))
            if (auto* question = qobject_cast<QMessageBox*>(watched)) {
                texts_ << question->text() + QLatin1Char('|') + question->informativeText();
                openFor_.start();
            }
        return false;
    }

private:
    QString answer_;
    std::function<void()> waiting_;
    QTimer timer_;
    QElapsedTimer openFor_;
    QStringList texts_;
    QStringList buttonTexts_;
    QStringList waitLabels_;
};

// Holds an export's thread until let go (at most a minute): a bundle or a tile set after its first file,
// a report right before it writes.
struct ExportHold {
    std::shared_ptr<std::atomic<bool>> reached = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(0);
    std::function<void()> holdOnce() const
    {
        return [reached = reached, gate = gate] {
            if (!reached->exchange(true)) gate->tryAcquire(1, 60000);
        };
    }
    void install(HandoverExportBox& box)
    {
        box.bundleFileWritten = [hold = holdOnce()](const QString&) { hold(); };
    }
    void install(StencilProjectViewModel& vm)
    {
        vm.setTileFileWrittenHook([hold = holdOnce()](const std::filesystem::path&) { hold(); });
    }
    void install(PreflightReportBox& box) { box.reportWriting = holdOnce(); }
    void letGo() { gate->release(); }
};

struct ExportCloseFixture : ExtrasWindowFixture {
    ExportCloseFixture() : ExtrasWindowFixture(QStringLiteral("out"))
    {
        sidebar().hooks().showError = [this](const QString& message, const QString& details) {
            errors << message + QLatin1Char('|') + details;
        };
        // Unsaved changes are asked about by their own question: here the project counts as saved.
        vm().markSaved();
    }
    ~ExportCloseFixture()
    {
        hold.letGo();
        // An export still running must not outlive the fixture's folder.
        (void)QTest::qWaitFor([this] { return !window || !anyExportRunning(); }, 60000);
    }

    HandoverExportBox& bundleBox() { return *sidebar().findChild<HandoverExportBox*>(); }
    PreflightReportBox& reportBox() { return *sidebar().findChild<PreflightReportBox*>(); }
    bool anyExportRunning()
    {
        return vm().isExportingPNGSeries() || vm().isBatchRunning() || vm().isExportingTiles() ||
               bundleBox().isExportingBundle() || reportBox().isWritingReport();
    }
    // Every file and folder below `folder`, by its path there (folders end in '/'), sorted.
    static QStringList entriesIn(const QString& folder)
    {
        QStringList names;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            names << QDir(folder).relativeFilePath(path) + (QFileInfo(path).isDir() ? QStringLiteral("/") : QString());
        }
        names.sort();
        return names;
    }
    // The button takes a click (a box follows the project on its next turn).
    bool buttonReady(const char* name)
    {
        auto* button = sidebar().findChild<QAbstractButton*>(QString::fromUtf8(name));
        return button && QTest::qWaitFor([button] { return button->isEnabled(); }, 10000);
    }
    bool bundleButtonReady() { return buttonReady("productionBundle"); }
    // What the bundle or the tile export writes when left alone to its end, written into a folder of its
    // own: every file and folder it leaves there.
    QStringList wholeExport(const char* button)
    {
        if (!buttonReady(button)) return {};
        const QString reference = folder.filePath(QStringLiteral("reference"));
        QDir(reference).removeRecursively();
        QDir().mkpath(reference);
        sidebar().hooks().chooseFolder = [reference](const QString&) { return reference; };
        QSignalSpy bundleEnded(&bundleBox(), &HandoverExportBox::bundleExportFinished);
        QSignalSpy tilesEnded(&vm(), &StencilProjectViewModel::tileExportFinished);
        click(button);
        const bool ended = QTest::qWaitFor([&] { return bundleEnded.size() + tilesEnded.size() > 0; }, 60000);
        sidebar().hooks().chooseFolder = [this](const QString&) { return target; };
        if (!ended || !errors.isEmpty()) return {};
        return entriesIn(reference);
    }

    // Clicks the button once it takes clicks (a box follows the project on its next turn).
    void click(const char* name)
    {
        auto* button = sidebar().findChild<QAbstractButton*>(QString::fromUtf8(name));
        (void)QTest::qWaitFor([button] { return button->isEnabled(); }, 10000);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void startBatch()
    {
        for (int i = 0; i < 3; ++i) pictures << writePicture(QStringLiteral("batch%1.png").arg(i + 1));
        sidebar().hooks().choosePictures = [this](const QString&) { return pictures; };
        click("batchExport");
    }

    // Every file and folder below the target whose name marks it as a temporary of a write or a staging.
    QStringList temporaries() const
    {
        QStringList found;
        QDirIterator it(target, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QFileInfo(it.next()).fileName();
            if (name.contains(QLatin1String(".pellmor-tmp-")) || name.contains(QLatin1String(".partial-")))
                found << name;
        }
        return found;
    }
    int pngCount() const { return int(QDir(target).entryList({QStringLiteral("*.png")}, QDir::Files).size()); }
    int bundleCount() const { return int(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

    QStringList pictures;
    QStringList errors;
    ExportHold hold;
};

}  // namespace

TEST(CloseWhileExporting, TheQuestionOffersWaitCancelAndKeepWorking)
{
    ExportCloseFixture f;
    ASSERT_TRUE(f.loaded);
    QSignalSpy finished(&f.vm(), &StencilProjectViewModel::pngSeriesFinished);
    f.click("pngSeries");
    ASSERT_TRUE(f.vm().isExportingPNGSeries());
    {
        ExportQuestionAnswerer answerer("keepWorking");
        EXPECT_FALSE(f.window->close());
        ASSERT_EQ(answerer.asked(), 1);
        EXPECT_TRUE(answerer.texts().front().startsWith(QStringLiteral("Ein Export läuft noch.|")));
        EXPECT_EQ(answerer.buttonTexts().size(), 3);
        for (const char* text : {"Warten", "Export abbrechen", "Weiterarbeiten"})
            EXPECT_TRUE(answerer.buttonTexts().contains(QString::fromUtf8(text))) << text;
    }
    // The window stays and the series goes on to its end.
    EXPECT_TRUE(f.window->isVisible());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(finished.front().at(2).toBool()) << "not cancelled";
    EXPECT_EQ(f.pngCount(), finished.front().at(1).toInt());

    // Once it has ended nothing is asked.
    ExportQuestionAnswerer answerer("keepWorking");
    EXPECT_TRUE(f.window->close());
    EXPECT_EQ(answerer.asked(), 0);
}

// A PNG series and a batch, each answered with Warten and with Export abbrechen.
TEST(CloseWhileExporting, WaitingEndsTheExportWholeAndCancellingLeavesNoTemporaries)
{
    struct Case {
        const char* name;
        bool batch;
        const char* answer;
    };
    for (const Case& c : {Case{"series, wait", false, "wait"}, Case{"series, cancel", false, "cancelExport"},
                          Case{"batch, wait", true, "wait"}, Case{"batch, cancel", true, "cancelExport"}}) {
        SCOPED_TRACE(c.name);
        ExportCloseFixture f;
        ASSERT_TRUE(f.loaded);
        QSignalSpy seriesEnded(&f.vm(), &StencilProjectViewModel::pngSeriesFinished);
        QSignalSpy batchEnded(&f.vm(), &StencilProjectViewModel::batchFinished);
        if (c.batch) {
            f.startBatch();
            ASSERT_TRUE(f.vm().isBatchRunning());
        } else {
            f.click("pngSeries");
            ASSERT_TRUE(f.vm().isExportingPNGSeries());
        }
        const int films = int(f.vm().pngSeriesProgress().second);

        ExportQuestionAnswerer answerer(c.answer);
        // Returns once the export has ended: the window closes only then.
        EXPECT_TRUE(f.window->close());
        EXPECT_EQ(answerer.asked(), 1);
        EXPECT_FALSE(f.window->isVisible());
        EXPECT_FALSE(f.vm().isExportingPNGSeries());
        EXPECT_FALSE(f.vm().isBatchRunning());
        EXPECT_EQ(seriesEnded.size() + batchEnded.size(), 1) << "the export reached its own end";
        EXPECT_TRUE(f.temporaries().isEmpty()) << f.temporaries().join(QLatin1Char(' ')).toStdString();
        const bool waited = QString::fromUtf8(c.answer) == QLatin1String("wait");
        if (waited) {
            if (c.batch)
                EXPECT_EQ(f.bundleCount(), 3) << "every picture exported";
            else
                EXPECT_EQ(f.pngCount(), films) << "every film written";
        }
        if (!c.batch && !seriesEnded.isEmpty()) {
            EXPECT_EQ(seriesEnded.front().at(0).toInt(), f.pngCount());
        }
    }
}

// Each export closing the window may cut short, started from its own button and the window closed at once:
// the question comes, Warten closes the window once everything is written, Export abbrechen once the
// export has stopped with nothing of a stopped bundle or tile set left behind (the report cannot stop:
// it is written whole). The bundle, the tiles and the report are held mid-way until the wait for their end
// shows, so the answer always meets them running; what is left in the target folder is checked file by file.
TEST(CloseWhileExporting, EveryExportIsAskedAbout)
{
    enum class Kind { bundle, report, tiles, pngSeries, batch };
    struct Case {
        const char* name;
        Kind kind;
        const char* answer;
    };
    const Case cases[] = {
        {"bundle, wait", Kind::bundle, "wait"}, {"bundle, cancel", Kind::bundle, "cancelExport"},
        {"report, wait", Kind::report, "wait"}, {"report, cancel", Kind::report, "cancelExport"},
        {"tiles, wait", Kind::tiles, "wait"},   {"tiles, cancel", Kind::tiles, "cancelExport"},
        {"PNG series, wait", Kind::pngSeries, "wait"}, {"batch, wait", Kind::batch, "wait"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportCloseFixture f;
        ASSERT_TRUE(f.loaded);
        f.vm().setPreflightEnabled(false);
        Preferences::shared().setValue(QStringLiteral("showSidebarWerkstatt"), true);
        f.sidebar().refreshNow();
        f.sidebar().setOpenSections(SidebarControlsView::allSectionIds());
        f.sidebar().refreshNow();
        const QString report = QDir(f.target).filePath(QStringLiteral("Bericht.pdf"));
        f.sidebar().hooks().chooseSaveLocation = [&](const QString&, const QString&) { return report; };
        const bool waited = QString::fromUtf8(c.answer) == QLatin1String("wait");
        // What the target folder holds once the window has closed.
        QStringList expected;
        switch (c.kind) {
        case Kind::bundle:
        case Kind::tiles: {
            const QStringList whole = f.wholeExport(c.kind == Kind::bundle ? "productionBundle" : "exportTiles");
            ASSERT_GT(whole.size(), 2) << f.errors.join(QLatin1Char('\n')).toStdString();
            if (waited) expected = whole;
            if (c.kind == Kind::bundle)
                f.hold.install(f.bundleBox());
            else
                f.hold.install(f.vm());
            break;
        }
        case Kind::report:
            expected = {QStringLiteral("Bericht.pdf")};
            f.hold.install(f.reportBox());
            break;
        case Kind::pngSeries:
        case Kind::batch: break;
        }
        ASSERT_TRUE(QDir().mkpath(f.target));

        // Started, and the window closed before the export has had a turn of the event loop.
        switch (c.kind) {
        case Kind::bundle:
            ASSERT_TRUE(f.bundleButtonReady());
            f.click("productionBundle");
            ASSERT_TRUE(f.bundleBox().isExportingBundle());
            break;
        case Kind::report: {
            // The report box's own button (the workshop section has its twin).
            auto* button = f.reportBox().findChild<QAbstractButton*>(QStringLiteral("saveProjectReport"));
            ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 10000));
            // A click lands where the button is on screen: it must be in the panel's sight.
            f.sidebar().bringIntoView(button);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return button->visibleRegion().boundingRect() == button->rect(); }, 10000));
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(f.reportBox().isWritingReport()) << f.errors.join(QLatin1Char(' ')).toStdString();
            break;
        }
        case Kind::tiles:
            ASSERT_TRUE(f.buttonReady("exportTiles"));
            f.click("exportTiles");
            ASSERT_TRUE(f.vm().isExportingTiles());
            break;
        case Kind::pngSeries:
            f.click("pngSeries");
            ASSERT_TRUE(f.vm().isExportingPNGSeries());
            break;
        case Kind::batch:
            f.startBatch();
            ASSERT_TRUE(f.vm().isBatchRunning());
            break;
        }
        const int films = int(f.vm().pngSeriesProgress().second);
        f.vm().markSaved();  // the unsaved-changes question has tests of its own
        // A held export goes on once the wait for its end shows.
        ExportQuestionAnswerer answerer(c.answer, [&f] { f.hold.letGo(); });
        EXPECT_TRUE(f.window->close());
        EXPECT_EQ(answerer.asked(), 1);
        EXPECT_FALSE(f.window->isVisible());
        EXPECT_FALSE(f.anyExportRunning()) << "the window closed before the export had ended";
        EXPECT_TRUE(f.temporaries().isEmpty()) << f.temporaries().join(QLatin1Char(' ')).toStdString();

        switch (c.kind) {
        case Kind::bundle:
        case Kind::tiles:
            EXPECT_EQ(ExportCloseFixture::entriesIn(f.target), expected)
                << (waited ? "the export is whole: " : "nothing of a stopped export stays: ")
                << ExportCloseFixture::entriesIn(f.target).join(QLatin1Char(' ')).toStdString();
            break;
        case Kind::report: {
            EXPECT_EQ(ExportCloseFixture::entriesIn(f.target), expected)
                << ExportCloseFixture::entriesIn(f.target).join(QLatin1Char(' ')).toStdString();
            QFile pdf(report);
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << "the report is written whole";
            EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
            break;
        }
        case Kind::pngSeries: EXPECT_EQ(f.pngCount(), films) << "every film written"; break;
        case Kind::batch: EXPECT_EQ(f.bundleCount(), 3) << "every picture exported"; break;
        }
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(QLatin1Char('\n')).toStdString();
    }
}

// The question is left open: when the export ends meanwhile, it goes by itself and the window closes as
// asked, for a bundle (held until the question shows) and for a PNG series running to its end.
TEST(CloseWhileExporting, TheQuestionGoesWhenTheExportEnds)
{
    for (const bool bundle : {true, false}) {
        SCOPED_TRACE(bundle ? "bundle" : "PNG series");
        ExportCloseFixture f;
        ASSERT_TRUE(f.loaded);
        f.vm().setPreflightEnabled(false);
        f.vm().markSaved();  // the unsaved-changes question has tests of its own
        QSignalSpy bundleEnded(&f.bundleBox(), &HandoverExportBox::bundleExportFinished);
        QSignalSpy seriesEnded(&f.vm(), &StencilProjectViewModel::pngSeriesFinished);
        if (bundle) {
            f.hold.install(f.bundleBox());
            ASSERT_TRUE(f.bundleButtonReady());
            f.click("productionBundle");
            ASSERT_TRUE(f.bundleBox().isExportingBundle());
        } else {
            f.click("pngSeries");
            ASSERT_TRUE(f.vm().isExportingPNGSeries());
        }
        // Nobody answers; the held bundle is let go once the question shows.
        ExportQuestionAnswerer answerer("");
        QTimer letGo;
        QObject::connect(&letGo, &QTimer::timeout, [&] {
            if (answerer.asked() > 0) f.hold.letGo();
        });
        letGo.start(20);
        EXPECT_TRUE(f.window->close()) << "the question stayed after the export had ended";
        EXPECT_EQ(answerer.asked(), 1);
        EXPECT_FALSE(f.window->isVisible());
        EXPECT_EQ(bundleEnded.size() + seriesEnded.size(), 1) << "the export reached its own end";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}
