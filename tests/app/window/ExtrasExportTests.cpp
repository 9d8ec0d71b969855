// The exports of the extras section on the real window. The PNG series is written in the background while
// the status row counts the films and offers a cancel; afterwards the row says where the films went, a
// cancelled series says so, and a series that could not write every film is reported as an error, never as
// done. The same row stops a running batch after the picture in hand.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <cerrno>
#include <system_error>

#include "ScreenshotFolder.h"
#include "StencilCore/graphics/ImageFile.h"
#include "kit/ProgramLook.h"
#include "sidebar/SidebarControlsView.h"
#include "window/MainWindowFixture.h"

namespace {

struct ExtrasFixture : ExtrasWindowFixture {
    ExtrasFixture() : ExtrasWindowFixture(QStringLiteral("films"))
    {
        sidebar().hooks().showError = [this](const QString& message, const QString& details) {
            errors << message + QLatin1Char('|') + details;
        };
    }

    template <class T>
    T* find(const char* name) { return sidebar().findChild<T*>(QString::fromUtf8(name)); }
    QString status() { return find<QLabel>("batchStatus")->text(); }
    bool statusShown() { return find<QLabel>("batchStatus")->isVisibleTo(window.get()); }

    // Clicks "PNG-Serie" and waits for the series to end; false when it never did.
    bool runSeries(QSignalSpy& finished)
    {
        QTest::mouseClick(find<QAbstractButton>("pngSeries"), Qt::LeftButton);
        return finished.wait(60000);
    }

    // Every entry of the target folder: complete PNGs only, no temporary files.
    void expectOnlyCompletePngs()
    {
        for (const QString& name : QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString path = QDir(target).filePath(name);
            if (QFileInfo(path).isDir()) continue;
            EXPECT_TRUE(name.endsWith(QLatin1String(".png"))) << name.toStdString();
            EXPECT_TRUE(stencil::ImageFile::load(path.toStdString())) << name.toStdString() << " is not a whole PNG";
        }
    }

    QStringList errors;
};

}  // namespace

TEST(PngSeriesExport, RunsInTheBackgroundCountingFilmsAndSaysWhereTheyWent)
{
    ExtrasFixture f;
    ASSERT_TRUE(f.loaded);
    QSignalSpy finished(&f.vm(), &StencilProjectViewModel::pngSeriesFinished);
    QTest::mouseClick(f.find<QAbstractButton>("pngSeries"), Qt::LeftButton);
    // The click returns at once: the films are written in the background.
    ASSERT_TRUE(f.vm().isExportingPNGSeries());
    const int films = int(f.vm().pngSeriesProgress().second);
    ASSERT_GT(films, 0);
    EXPECT_TRUE(f.statusShown());
    EXPECT_TRUE(f.status().startsWith(QStringLiteral("PNG-Serie: "))) << f.status().toStdString();
    EXPECT_TRUE(f.status().endsWith(QStringLiteral(" von %1 Folien …").arg(films))) << f.status().toStdString();
    EXPECT_FALSE(f.find<QAbstractButton>("pngSeries")->isEnabled()) << "one series at a time";
    EXPECT_TRUE(f.find<QAbstractButton>("cancelExtrasExport")->isVisibleTo(f.window.get()));

    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.front().at(0).toInt(), films);
    EXPECT_FALSE(finished.front().at(2).toBool());
    EXPECT_EQ(f.status(), QStringLiteral("%1 Folien als PNG nach „films“ geschrieben.").arg(films));
    EXPECT_FALSE(f.find<QAbstractButton>("cancelExtrasExport")->isVisibleTo(f.window.get()));
    EXPECT_TRUE(f.find<QAbstractButton>("pngSeries")->isEnabled());
    EXPECT_EQ(int(QDir(f.target).entryList({QStringLiteral("*.png")}, QDir::Files).size()), films);
    f.expectOnlyCompletePngs();
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(QLatin1Char('\n')).toStdString();
}

TEST(PngSeriesExport, TheOutcomeFollowsALanguageSwitch)
{
    ExtrasFixture f;
    ASSERT_TRUE(f.loaded);
    QSignalSpy finished(&f.vm(), &StencilProjectViewModel::pngSeriesFinished);
    ASSERT_TRUE(f.runSeries(finished));
    const int films = finished.front().at(0).toInt();
    ASSERT_EQ(f.status(), QStringLiteral("%1 Folien als PNG nach „films“ geschrieben.").arg(films));
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    const QString english = QStringLiteral("%1 films written as PNG to “films”.").arg(films);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.status() == english; }, 5000)) << f.status().toStdString();
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    const QString german = QStringLiteral("%1 Folien als PNG nach „films“ geschrieben.").arg(films);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.status() == german; }, 5000)) << f.status().toStdString();
}

// One film is named in the singular while it is written and afterwards; the note of what was written
// belongs to that picture and goes when another one is opened.
TEST(PngSeriesExport, OneFilmIsNamedInTheSingularAndItsNoteGoesWithThePicture)
{
    ExtrasFixture f;
    ASSERT_TRUE(f.loaded);
    f.vm().modifyLayers([](auto& layers) {
        layers.resize(1);
        layers.front().pathsB.clear();
    });
    QSignalSpy finished(&f.vm(), &StencilProjectViewModel::pngSeriesFinished);
    QTest::mouseClick(f.find<QAbstractButton>("pngSeries"), Qt::LeftButton);
    ASSERT_TRUE(f.vm().isExportingPNGSeries());
    ASSERT_EQ(f.vm().pngSeriesProgress().second, 1);
    EXPECT_TRUE(f.status().endsWith(QStringLiteral(" von 1 Folie …"))) << f.status().toStdString();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(f.status(), QStringLiteral("1 Folie als PNG nach „films“ geschrieben."));
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.status() == QStringLiteral("1 film written as PNG to “films”."); }, 5000))
        << f.status().toStdString();
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));

    f.window->openPicture(f.writePicture(QStringLiteral("anderes.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.statusShown(); }, 30000)) << f.status().toStdString();
    EXPECT_TRUE(f.status().isEmpty()) << f.status().toStdString();
}

TEST(PngSeriesExport, CancelStopsTheSeriesAndLeavesOnlyWholeFilms)
{
    ExtrasFixture f;
    ASSERT_TRUE(f.loaded);
    QSignalSpy finished(&f.vm(), &StencilProjectViewModel::pngSeriesFinished);
    QTest::mouseClick(f.find<QAbstractButton>("pngSeries"), Qt::LeftButton);
    ASSERT_TRUE(f.vm().isExportingPNGSeries());
    QTest::mouseClick(f.find<QAbstractButton>("cancelExtrasExport"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.front().at(2).toBool()) << "reported as cancelled";
    EXPECT_TRUE(f.status().startsWith(QStringLiteral("PNG-Serie abgebrochen: "))) << f.status().toStdString();
    f.expectOnlyCompletePngs();
    EXPECT_TRUE(f.errors.isEmpty()) << "a cancel is no error";
}

TEST(PngSeriesExport, FilmsThatCannotBeWrittenAreReportedAsAnIncompleteSeries)
{
    ExtrasFixture f;
    ASSERT_TRUE(f.loaded);
    QSignalSpy finished(&f.vm(), &StencilProjectViewModel::pngSeriesFinished);
    ASSERT_TRUE(f.runSeries(finished));
    const int films = finished.front().at(1).toInt();
    // One film's file name taken by a folder: that film cannot be written, the others can.
    const QStringList written = QDir(f.target).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(int(written.size()), films);
    ASSERT_TRUE(QFile::remove(QDir(f.target).filePath(written.front())));
    ASSERT_TRUE(QDir(f.target).mkdir(written.front()));
    finished.clear();
    ASSERT_TRUE(f.runSeries(finished));
    EXPECT_EQ(finished.front().at(0).toInt(), films - 1);
    ASSERT_EQ(f.errors.size(), 1);
    // The count, then the film that failed with the system's reason.
    const QString count = QStringLiteral("PNG-Serie unvollständig|%1 von %2 Folien nach „%3“ geschrieben.")
                              .arg(films - 1)
                              .arg(films)
                              .arg(f.target);
    EXPECT_TRUE(f.errors.front().startsWith(count + QLatin1Char('\n') + written.front() + QStringLiteral(": ")))
        << f.errors.front().toStdString();
    const QString inTheWay = QString::fromStdString(std::generic_category().message(EISDIR));
    EXPECT_TRUE(f.errors.front().contains(inTheWay)) << f.errors.front().toStdString();
    EXPECT_FALSE(f.status().contains(QStringLiteral("Folien als PNG"))) << "never reported as done";
    f.expectOnlyCompletePngs();
}

TEST(PngSeriesExport, AFolderThatCannotBeMadeNamesTheCause)
{
    ExtrasFixture f;
    ASSERT_TRUE(f.loaded);
    // Below a plain file no folder can be made, not even by the superuser.
    QFile plain(f.folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    f.target = f.folder.filePath(QStringLiteral("plain/films"));
    QTest::mouseClick(f.find<QAbstractButton>("pngSeries"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.errors.isEmpty(); }, 60000));
    ASSERT_EQ(f.errors.size(), 1);
    EXPECT_TRUE(f.errors.front().startsWith(QStringLiteral("PNG-Serie konnte nicht geschrieben werden|")));
    const QString notADirectory = QString::fromStdString(std::generic_category().message(ENOTDIR));
    EXPECT_TRUE(f.errors.front().contains(notADirectory)) << f.errors.front().toStdString();
    EXPECT_FALSE(f.vm().isExportingPNGSeries());
}

// Not a check: pictures of the extras section while a series is written and after it, for a human look,
// when PELLMOR_SCREENSHOT_DIR names a folder (scripts/screenshots).
TEST(PngSeriesExportScreenshots, StatusRowWhileWritingAndAfterInGermanAndEnglish)
{
    const QString shots = screenshotFolder();
    if (shots.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    for (const char* language : {"de", "en"}) {
        ExtrasFixture f;
        ASSERT_TRUE(f.loaded);
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromUtf8(language));
        f.sidebar().refreshNow();
        auto* extras = f.find<QWidget>("extrasSection");
        ASSERT_NE(extras, nullptr);
        QSignalSpy finished(&f.vm(), &StencilProjectViewModel::pngSeriesFinished);
        QTest::mouseClick(f.find<QAbstractButton>("pngSeries"), Qt::LeftButton);
        // The row comes with the series (a short series may have ended by then: the picture shows that).
        (void)QTest::qWaitFor([&] { return f.statusShown(); }, 5000);
        settleForPicture(extras);
        const QString name = QStringLiteral("extras_png_%1_%2.png").arg(QString::fromUtf8(language));
        EXPECT_TRUE(extras->grab().save(QDir(shots).filePath(name.arg(QStringLiteral("writing")))));
        ASSERT_TRUE(finished.wait(60000));
        // The row shows the series' end once its progress bar goes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.find<QWidget>("extrasProgress")->isVisible(); }, 5000));
        settleForPicture(extras);
        EXPECT_TRUE(extras->grab().save(QDir(shots).filePath(name.arg(QStringLiteral("done")))));
    }
}

TEST(BatchExport, CancelInTheStatusRowStopsAfterThePictureInHand)
{
    ExtrasFixture f;
    ASSERT_TRUE(f.loaded);
    QStringList pictures;
    for (int i = 0; i < 3; ++i) pictures << f.writePicture(QStringLiteral("batch%1.png").arg(i + 1));
    f.sidebar().hooks().choosePictures = [&](const QString&) { return pictures; };
    QTest::mouseClick(f.find<QAbstractButton>("batchExport"), Qt::LeftButton);
    ASSERT_TRUE(f.vm().isBatchRunning());
    QAbstractButton* cancel = f.find<QAbstractButton>("cancelExtrasExport");
    ASSERT_TRUE(cancel->isVisibleTo(f.window.get())) << "the running batch offers a cancel";
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The sidebar redraws the row on its next turn after the batch ends: wait for the row itself.
    const QString done = QStringLiteral("Fertig: 1 von 3 exportiert");
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.status() == done; }, 60000))
        << f.status().toStdString() << " – the first picture was in hand";
    EXPECT_FALSE(f.vm().isBatchRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cancel->isVisibleTo(f.window.get()); }, 5000));
    EXPECT_EQ(QDir(f.target).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

    // The final text stays a while; a language switch words it again.
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.status() == QStringLiteral("Done: 1 of 3 exported"); }, 5000))
        << f.status().toStdString();
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.status() == done; }, 5000)) << f.status().toStdString();
}

// The batch tells its progress and its end in the status row: a batch started from a sidebar scrolled to
// its top brings the row into sight, and a picture that fails is named with its reason at the end.
TEST(BatchExport, TheStatusRowComesIntoSightAndFailuresAreNamedWithTheirReasons)
{
    ExtrasFixture f;
    ASSERT_TRUE(f.loaded);
    f.window->resize(1280, 800);  // a laptop's screen
    QSet<QString> every;
    for (const QString& id : f.sidebar().shownSectionIds()) every.insert(id);
    f.sidebar().setOpenSections(every);
    f.sidebar().refreshNow();
    auto* scroll = f.sidebar().findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
    ASSERT_NE(scroll, nullptr);
    QAbstractButton* batch = f.find<QAbstractButton>("batchExport");
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }, 5000));
    scroll->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return batch->visibleRegion().isEmpty(); }, 5000))
        << "the batch button starts out of sight";

    QFile broken(f.folder.filePath(QStringLiteral("kaputt.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const QStringList pictures{f.writePicture(QStringLiteral("gut.png")), broken.fileName()};
    f.sidebar().hooks().choosePictures = [&](const QString&) { return pictures; };
    batch->setFocus();
    QTest::keyClick(batch, Qt::Key_Space);
    ASSERT_TRUE(f.vm().isBatchRunning());
    auto* status = f.find<QLabel>("batchStatus");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status->visibleRegion().isEmpty(); }, 5000))
        << "the status row is in sight while the batch runs";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.errors.isEmpty(); }, 120000)) << "the failure is told at the end";
    const QString reason = QStringLiteral("kaputt.png (nicht lesbar, beschädigt oder kein Bild)");
    EXPECT_EQ(f.errors, QStringList{QStringLiteral("Stapel-Export: Nicht alle Bilder wurden exportiert.|") + reason});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return f.status() == QStringLiteral("Fertig: 1 von 2 exportiert, 1 Fehler – nicht exportiert: ") + reason; },
        5000))
        << f.status().toStdString();
    // The final text is in sight whole, not cut off at the row's or the panel's edge, and it does not hold the
    // next export back.
    const auto wholeInSight = [status] {
        return status->height() >= status->heightForWidth(status->width()) &&
               status->visibleRegion() == QRegion(status->rect());
    };
    EXPECT_TRUE(QTest::qWaitFor(wholeInSight, 5000))
        << "every line of the final text in sight: " << status->height() << " of "
        << status->heightForWidth(status->width()) << " px";
    EXPECT_TRUE(batch->isEnabled());

    // It stays until the next export of the row: a PNG series takes its place.
    QSignalSpy seriesFinished(&f.vm(), &StencilProjectViewModel::pngSeriesFinished);
    ASSERT_TRUE(f.runSeries(seriesFinished));
    EXPECT_FALSE(f.vm().batchStatus().has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.status().contains(QStringLiteral("als PNG")); }, 5000))
        << f.status().toStdString();
}

// A picture's name is one long word: in the status row it wraps within the sidebar's width, on a laptop's
// 1280 × 800 screen too, so the sidebar does not grow a horizontal scroll bar and no button is cut off.
TEST(BatchExport, ALongPictureNameWrapsInTheStatusRowWithoutWideningTheSidebar)
{
    ExtrasFixture f;
    ASSERT_TRUE(f.loaded);
    f.window->resize(1280, 800);
    auto* scroll = f.sidebar().findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
    ASSERT_NE(scroll, nullptr);
    const QString longName =
        QStringLiteral("Sommerfest_Wandbild_links_Entwurf_final_zweite-Fassung_2026-12-18_0815_hochaufgeloest.png");
    QFile broken(f.folder.filePath(longName));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    f.sidebar().hooks().choosePictures = [&](const QString&) { return QStringList{broken.fileName()}; };
    QTest::mouseClick(f.find<QAbstractButton>("batchExport"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.errors.isEmpty(); }, 120000)) << "the failure is told at the end";
    auto* status = f.find<QLabel>("batchStatus");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.status().contains(longName) && status->isVisible(); }, 5000))
        << f.status().toStdString();

    // The shown buttons of the sidebar whose left or right edge lies outside its viewport.
    QWidget* viewport = scroll->viewport();
    const auto cutOff = [viewport] {
        QStringList found;
        for (QAbstractButton* button : viewport->findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) continue;
            const QRect r(button->mapTo(viewport, QPoint()), button->size());
            if (r.left() < 0 || r.right() > viewport->width() - 1)
                found << QStringLiteral("%1 \"%2\" at %3…%4 of %5")
                             .arg(button->objectName(), button->text())
                             .arg(r.left())
                             .arg(r.right())
                             .arg(viewport->width());
        }
        return found;
    };
    // Laid out once the row has its text: the status line as high as its wrapped lines, wholly in sight.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return status->height() >= status->heightForWidth(status->width()) &&
                   status->visibleRegion() == QRegion(status->rect());
        },
        5000))
        << status->height() << " of " << status->heightForWidth(status->width()) << " px";
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
        << "the sidebar scrolls sideways: its column is " << scroll->widget()->width() << " px in a viewport of "
        << viewport->width() << " px";
    EXPECT_TRUE(cutOff().isEmpty()) << cutOff().join(QLatin1Char('\n')).toStdString();
    const QRect row(status->mapTo(viewport, QPoint()), status->size());
    EXPECT_LE(row.right(), viewport->width() - 1) << "the status line reaches past the sidebar's edge";
    EXPECT_LE(status->minimumSizeHint().width(), status->width()) << "a line of the text is cut off at the row's end";
}

// Not a check: the window on a laptop's 1280 × 800 screen after a batch with a damaged picture, its end line
// in the extras row, for a human look when PELLMOR_SCREENSHOT_DIR names a folder (scripts/screenshots).
TEST(BatchExportScreenshots, EndLineOnALaptopScreenInGermanAndEnglish)
{
    const QString shots = screenshotFolder();
    if (shots.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    for (const char* language : {"de", "en"}) {
        ExtrasFixture f;
        ASSERT_TRUE(f.loaded);
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromUtf8(language));
        f.window->resize(1280, 800);
        f.sidebar().refreshNow();
        QFile broken(f.folder.filePath(QStringLiteral("kaputt.png")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        const QStringList pictures{f.writePicture(QStringLiteral("gut.png")), broken.fileName()};
        f.sidebar().hooks().choosePictures = [&](const QString&) { return pictures; };
        QTest::mouseClick(f.find<QAbstractButton>("batchExport"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.errors.isEmpty(); }, 120000));
        auto* status = f.find<QLabel>("batchStatus");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return status->height() >= status->heightForWidth(status->width()) &&
                       status->visibleRegion() == QRegion(status->rect());
            },
            5000));
        const QString name = QStringLiteral("batch_end_1280_%1.png").arg(QString::fromUtf8(language));
        EXPECT_TRUE(f.window->grab().save(QDir(shots).filePath(name)));
    }
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
}
