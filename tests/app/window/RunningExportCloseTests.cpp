// Closing the window while an export runs asks first (Warten, Export abbrechen, Weiterarbeiten): waiting
// shows the export's progress and closes the window once it has ended with every film or bundle written;
// cancelling stops it and closes once it has stopped, leaving no temporary file or staging folder; going
// back to work keeps the window and lets the export run to its end.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDirIterator>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSignalSpy>

#include "sidebar/SidebarControlsView.h"
#include "window/MainWindowFixture.h"

namespace {

// Answers the running-export question by clicking the button named `answer` and notes what it saw: the
// questions asked and whether the wait showed its progress.
class ExportQuestionAnswerer {
public:
    explicit ExportQuestionAnswerer(const char* answer) : answer_(QString::fromUtf8(answer))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* wait = qobject_cast<QProgressDialog*>(modal);
                wait && wait->objectName() == QLatin1String("exportWait") && wait->isVisible())
                waitLabels_ << wait->labelText();
            auto* question = qobject_cast<QMessageBox*>(modal);
            if (!question || question->objectName() != QLatin1String("runningExportQuestion")) return;
            texts_ << question->text() + QLatin1Char('|') + question->informativeText();
            QStringList buttons;
            for (QAbstractButton* button : question->buttons()) buttons << button->text();
            buttonTexts_ = buttons;
            if (auto* button = question->findChild<QPushButton*>(answer_)) QTest::mouseClick(button, Qt::LeftButton);
        });
        timer_.start();
    }
    int asked() const { return int(texts_.size()); }
    const QStringList& texts() const { return texts_; }
    const QStringList& buttonTexts() const { return buttonTexts_; }
    const QStringList& waitLabels() const { return waitLabels_; }

private:
    QString answer_;
    QTimer timer_;
    QStringList texts_;
    QStringList buttonTexts_;
    QStringList waitLabels_;
};

struct ExportCloseFixture : ExtrasWindowFixture {
    ExportCloseFixture() : ExtrasWindowFixture(QStringLiteral("out"))
    {
        // Unsaved changes are asked about by their own question: here the project counts as saved.
        vm().markSaved();
    }
    ~ExportCloseFixture()
    {
        // An export still running must not outlive the fixture's folder.
        (void)QTest::qWaitFor([this] { return !window || (!vm().isExportingPNGSeries() && !vm().isBatchRunning()); },
                              60000);
    }

    void click(const char* name)
    {
        QTest::mouseClick(sidebar().findChild<QAbstractButton*>(QString::fromUtf8(name)), Qt::LeftButton);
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
