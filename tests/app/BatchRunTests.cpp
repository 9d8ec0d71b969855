// The batch run beside the open project, and the hand-over, PNG, tile and report exports of the open
// project.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>

#include <cerrno>
#include <system_error>

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/PaletteManager.h"
#include "ViewModelTestSupport.h"
#include "kit/DisplayNames.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"

using namespace stencil;
using namespace viewmodeltest;

namespace {

// Runs the view model's exports against real files in temporary folders. The batch tests write
// small pictures, start a run, let the event loop turn until it ends, and then compare the status
// text, the failure list and the folders on disk. The other tests first load a picture as the open
// project and export its layers as hand-over films, PNGs, tiles or a report. Status texts are
// compared word for word in German, so the language is fixed before each test.
class BatchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared preferences outlive the fixture, so TearDown removes this value again;
        // otherwise it would carry over into later tests.
        Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
    }
    void TearDown() override
    {
        // Runs while the fixture's members still exist, so events that are already queued reach a
        // living model.
        drainBackgroundWork();
        QCoreApplication::processEvents();
        Preferences::shared().remove(appLanguageKey);
    }
    // Keeps the target folder and the export settings fixed, so the tests using it differ only in
    // their pictures. Tests that need another folder call the model directly with the same
    // numbers.
    void runBatch(const std::vector<QUrl>& urls)
    {
        model.runBatch(urls, QUrl::fromLocalFile(target.path()), palette, 200, 20, 8, false, 5,
                       QStringLiteral("Vinyl"), QStringLiteral("Weiß"));
    }
    // Polls while processing events, because the run's progress reaches the model through the
    // event loop. After a minute it returns false, so a stuck run fails the test instead of
    // hanging it.
    bool waitFinished()
    {
        return QTest::qWaitFor([&] { return !model.isBatchRunning(); }, 60000);
    }
    // Opens a three-colour picture as the project and insists on at least one layer, without which
    // the exports would have nothing to write. A failed ASSERT leaves only this helper, which has
    // to return void for that.
    void loadProject()
    {
        model.loadImage(writePicture(pictures, QStringLiteral("projekt.png"), threeColourPicture()), 3, 5, 200, true,
                        1, 2, false, false);
        ASSERT_TRUE(settle(model));
        ASSERT_FALSE(model.layers().empty());
    }

    QTemporaryDir pictures;
    QTemporaryDir target;
    // Declared before the palette and the model, which are constructed with it; members are
    // destroyed in reverse order, so it outlives both.
    InMemoryPreferencesStore preferences;
    PaletteManager palette{preferences};
    std::shared_ptr<FakeSegmenter> segmenter = std::make_shared<FakeSegmenter>();
    StencilProjectViewModel model{preferences, segmenter};
};

// Two pictures share the base name "logo" and an unreadable file stands between them, so the run
// has to get past a failure and still keep both bundles apart.
TEST_F(BatchRun, SameBaseNamesGetTheirOwnBundlesAndAFailureIsNamed)
{
    loadProject();
    // Taken before the batch and compared after it: a batch working on the open project's layers
    // or engine would change one of these.
    const int64_t revision = model.layersRevision();
    const double projectScale = model.engine()->traceMMPerPx();

    // A subfolder is needed for two files of the same name; it must exist before the second
    // picture is written.
    QDir(pictures.path()).mkpath(QStringLiteral("zweit"));
    const QUrl first = writePicture(pictures, QStringLiteral("logo.png"), threeColourPicture());
    const QUrl second = writePicture(pictures, QStringLiteral("zweit/logo.png"), twoColourPicture());
    QFile broken(pictures.filePath(QStringLiteral("kaputt.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file exists and can be opened, so the failure comes from its content and not from a
    // missing path.
    broken.write("not a picture");
    broken.close();

    QStringList statuses;
    // Connected before the start, because "Starte …" has already given way to the first picture's
    // text when runBatch returns; only the signal shows it.
    QObject::connect(&model, &StencilProjectViewModel::batchStatusChanged, &model,
                     [&] { statuses.append(model.batchStatus().value_or(QString())); });
    runBatch({first, QUrl::fromLocalFile(broken.fileName()), second});
    EXPECT_EQ(model.batchStatus(), QStringLiteral("Bild 1 von 3: logo.png"));
    ASSERT_TRUE(waitFinished());

    // The failed picture still counts in the total: 3 given, 1 failed, 2 exported.
    EXPECT_EQ(model.batchStatus(), QStringLiteral("Fertig: 2 von 3 exportiert, 1 Fehler – nicht exportiert: kaputt.png "
                                                  "(nicht lesbar, beschädigt oder kein Bild)"));
    EXPECT_EQ(model.batchFailures(), QStringList{QStringLiteral("kaputt.png")});
    const QDir logo(target.filePath(QStringLiteral("logo")));
    EXPECT_TRUE(logo.exists(QStringLiteral("logo_Bundle/logo_Jobsheet.pdf")));
    // Both bundles share the folder "logo". The second gets "-2" on its bundle folder only; the
    // files inside keep the plain base name.
    EXPECT_TRUE(logo.exists(QStringLiteral("logo_Bundle-2/logo_Jobsheet.pdf"))) << "the second logo does not overwrite";
    EXPECT_FALSE(QDir(target.filePath(QStringLiteral("kaputt"))).exists()) << "no folder for a failed picture";

    // The unreadable picture takes its turn in the count like the others. Only the first four
    // texts are compared, which leaves out the final one checked above.
    EXPECT_EQ(statuses.mid(0, 4), (QStringList{QStringLiteral("Starte …"), QStringLiteral("Bild 1 von 3: logo.png"),
                                               QStringLiteral("Bild 2 von 3: kaputt.png"),
                                               QStringLiteral("Bild 3 von 3: logo.png")}));

    EXPECT_EQ(model.layersRevision(), revision) << "the open project is not touched";
    EXPECT_EQ(model.engine()->traceMMPerPx(), projectScale) << "the batch has an engine of its own";
    // The final text stays until the next export of the row takes it away.
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.batchStatus().has_value());
    model.dismissBatchStatus();
    EXPECT_FALSE(model.batchStatus().has_value());
}

// A bundle that cannot be written names the picture and the system's reason; the final text follows the
// language. Below a plain file no folder can be made, not even by the superuser.
TEST_F(BatchRun, AFailedBundleNamesThePictureAndTheSystemsReason)
{
    QFile plain(target.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    model.runBatch({writePicture(pictures, QStringLiteral("a.png"), twoColourPicture())},
                   QUrl::fromLocalFile(target.filePath(QStringLiteral("plain/bundles"))), palette, 200, 20, 8, false, 5,
                   QStringLiteral("Vinyl"), QStringLiteral("Weiß"));
    ASSERT_TRUE(waitFinished());
    // The expected reason is asked of the system instead of being written out, since its wording
    // belongs to the C library.
    const QString notADirectory = QString::fromStdString(std::generic_category().message(ENOTDIR));
    // Has to be an ASSERT: front() on an empty list is undefined.
    ASSERT_EQ(model.batchFailureLines().size(), 1);
    EXPECT_TRUE(model.batchFailureLines().front().startsWith(QStringLiteral("a.png (")))
        << model.batchFailureLines().front().toStdString();
    EXPECT_TRUE(model.batchStatus().value_or(QString()).startsWith(
        QStringLiteral("Fertig: 0 von 1 exportiert, 1 Fehler – nicht exportiert: a.png (")));
    EXPECT_TRUE(model.batchStatus().value_or(QString()).contains(notADirectory))
        << model.batchStatus().value_or(QString()).toStdString();
}

// A picture's name never leads its bundle out of the chosen folder, nor shows a reversed name.
TEST_F(BatchRun, PictureNamesAreMadeSafeForTheBundleFolder)
{
    // The chosen folder lies inside the target folder, so a bundle that climbed one level up would
    // land in the target and show up in the listing below.
    const QDir chosen(target.filePath(QStringLiteral("gewaehlt")));
    ASSERT_TRUE(chosen.mkpath(QStringLiteral(".")));
    const QUrl dots = writePicture(pictures, QStringLiteral("...png"), twoColourPicture());
    // U+202E turns the display direction of the text after it. The character is dropped and the
    // rest kept, which gives "Logognp".
    const QUrl reversed = writePicture(pictures, QStringLiteral("Logo\u202Egnp.png"), twoColourPicture());
    model.runBatch({dots, reversed}, QUrl::fromLocalFile(chosen.path()), palette, 200, 20, 8, false, 5,
                   QStringLiteral("Vinyl"), QStringLiteral("Weiß"));
    ASSERT_TRUE(waitFinished());
    EXPECT_TRUE(model.batchFailures().isEmpty()) << model.batchFailures().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("gewaehlt")})
        << "nothing beside the chosen folder";
    // entryList sorts by name, so this order doesn't depend on which picture was exported first.
    EXPECT_EQ(chosen.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Logognp"), QStringLiteral("Stencil")}));
    EXPECT_TRUE(chosen.exists(QStringLiteral("Stencil/Stencil_Bundle/Stencil_Jobsheet.pdf")));
}

// Three shades of one palette colour on white: the window names them apart ("Ultramarin hell", "… mittel",
// "… dunkel"), and so must the batch's films.
QImage threeBluesPicture()
{
    QImage picture(150, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // The bars are 35 pixels wide and start at 10, 57 and 104, which leaves 12 white pixels
    // between neighbours; the blues never touch.
    painter.fillRect(QRect(10, 10, 35, 80), QColor(70, 90, 200));
    painter.fillRect(QRect(57, 10, 35, 80), QColor(20, 40, 160));
    painter.fillRect(QRect(104, 10, 35, 80), QColor(10, 15, 90));
    return picture;
}

// Loads the picture as a project to learn the window's layer names, then runs the same file as a
// batch and builds the expected file names from them.
TEST_F(BatchRun, FilmsAreNamedAsTheWindowNamesTheLayers)
{
    const QUrl blues = writePicture(pictures, QStringLiteral("blau.png"), threeBluesPicture());
    model.loadImage(blues, 4, 5, 200, false, 1, 2, false, false);
    ASSERT_TRUE(settle(model));
    ASSERT_EQ(model.layers().size(), 3u) << "the white is the painting ground";
    // The window's names of the same picture's layers.
    std::vector<StencilColor> colors;
    for (const StencilLayer& layer : model.layers()) colors.push_back(layer.color);
    // The shade words are worked out from all the colours together, so the whole list is gathered
    // first and the names are asked for afterwards.
    palette.updateAutoNameSuffixes(colors, colorShadeLabels());
    QStringList windowNames;
    for (const StencilColor& c : colors)
        windowNames << model.layerDisplayName(QString::fromStdString(c.hex()), c.r, c.g, c.b, palette);
    // Compares endings only, because a name may begin with "≈ ".
    const auto named = [&](const QString& ending) {
        return std::any_of(windowNames.begin(), windowNames.end(), [&](const QString& n) { return n.endsWith(ending); });
    };
    // Without shade words in the window's names, the comparison of the films below would pass
    // without proving anything about them.
    ASSERT_TRUE(named(QStringLiteral("Ultramarin hell"))) << windowNames.join(u'|').toStdString();
    ASSERT_TRUE(named(QStringLiteral("Ultramarin dunkel"))) << windowNames.join(u'|').toStdString();

    palette.setAutoNameSuffix({});  // the batch's pictures are named by their own layers, not the project's
    runBatch({blues});
    ASSERT_TRUE(waitFinished());
    ASSERT_TRUE(model.batchFailures().isEmpty());
    // The two question marks stand for the layer number. Sorted by name, the films come in layer
    // order, the order in which the expected list is built.
    const QStringList films = QDir(target.filePath(QStringLiteral("blau/blau_Bundle"))).entryList({QStringLiteral("blau_??_*.svg")});
    QStringList expected;
    // The number counts from 1 and is padded to two digits, the "≈ " is dropped and spaces become
    // hyphens: index 0 with "≈ Ultramarin hell" gives "blau_01_Ultramarin-hell.svg".
    for (int i = 0; i < windowNames.size(); ++i)
        expected << QStringLiteral("blau_%1_%2.svg").arg(i + 1, 2, 10, QLatin1Char('0'))
                        .arg(QString(windowNames[i]).remove(QStringLiteral("≈ ")).replace(QLatin1Char(' '), QLatin1Char('-')));
    EXPECT_EQ(films, expected);
}

// Nothing starts without pictures or while a batch runs; the final text of the last batch does not hold
// the next one back, and is not taken away while a batch runs.
TEST_F(BatchRun, NothingStartsWithoutPicturesOrWhileABatchRuns)
{
    // An empty list leaves no status text at all, not even a final one reporting zero pictures.
    runBatch({});
    EXPECT_FALSE(model.batchStatus().has_value());
    EXPECT_FALSE(model.isBatchRunning());

    runBatch({writePicture(pictures, QStringLiteral("a.png"), twoColourPicture())});
    ASSERT_TRUE(model.isBatchRunning());
    // Neither call may have an effect while "a.png" is in work: the second batch is refused and
    // the status text stays.
    runBatch({writePicture(pictures, QStringLiteral("b.png"), twoColourPicture())});
    model.dismissBatchStatus();
    EXPECT_EQ(model.batchStatus(), QStringLiteral("Bild 1 von 1: a.png")) << "the running batch goes on alone";
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(model.batchStatus(), QStringLiteral("Fertig: 1 von 1 exportiert")) << "no failure suffix";

    // Started without dismissing the last text, which is still standing at this point.
    runBatch({writePicture(pictures, QStringLiteral("c.png"), twoColourPicture())});
    EXPECT_TRUE(model.isBatchRunning()) << "the last final text does not hold the next batch back";
    EXPECT_EQ(model.batchStatus(), QStringLiteral("Bild 1 von 1: c.png"));
    ASSERT_TRUE(waitFinished());
    EXPECT_TRUE(QDir(target.filePath(QStringLiteral("c"))).exists());
    // The refused picture was not queued either: it has no folder even after a further batch has
    // ended.
    EXPECT_FALSE(QDir(target.filePath(QStringLiteral("b"))).exists());
}

TEST_F(BatchRun, CancelStopsAfterThePictureInHand)
{
    std::vector<QUrl> urls;
    for (int i = 0; i < 4; ++i)
        urls.push_back(writePicture(pictures, QStringLiteral("p%1.png").arg(i), twoColourPicture()));
    runBatch(urls);
    // Cancelled right after the start, with the first picture in hand. That one is still finished
    // and counted, the other three are not begun, and the total in the text stays 4.
    model.cancelBatch();
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(model.batchStatus(), QStringLiteral("Fertig: 1 von 4 exportiert"));
}

TEST_F(BatchRun, HandoverWritesTheActiveLayersFilmsIntoItsFolder)
{
    loadProject();
    QTemporaryDir handover;
    model.setHandoverFolder(handover.path());
    // The index counts from 0 but file names count layers from 1, hence "_02_" below.
    model.setActiveLayerIndex(1);
    const std::vector<QUrl> files =
        model.generateHandoverFile(palette, QStringLiteral("DXF"), 200, 20, 8, false, 5, 0.5);
    ASSERT_FALSE(files.empty());
    ASSERT_LE(files.size(), 2u) << "film A and at most film B";
    for (const QUrl& file : files) {
        EXPECT_TRUE(QFile::exists(file.toLocalFile()));
        EXPECT_TRUE(file.toLocalFile().endsWith(QStringLiteral(".dxf")));
        EXPECT_TRUE(file.toLocalFile().contains(QStringLiteral("_02_"))) << "layer 2 only";
    }
    // With two files, film A has to come first; with a single file the ending of its name is left
    // open.
    EXPECT_TRUE(files[0].toLocalFile().endsWith(QStringLiteral("A.dxf")) || files.size() == 1);

    // Without split mode the layer gives exactly one film, whatever its shape.
    model.setSplitMode(false);
    const std::vector<QUrl> single = model.generateHandoverFile(palette, QStringLiteral("SVG"), 200, 20, 8, false, 5, 0.5);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(single[0].toLocalFile().endsWith(QStringLiteral(".svg")));

    // With the layers gone, the active index set above points at nothing; the answer is an empty
    // list.
    model.setLayers({});
    EXPECT_TRUE(model.generateHandoverFile(palette, QStringLiteral("SVG"), 200, 20, 8, false, 5, 0.5).empty());
}

// The hand-over lays its films out like every other export: a frame too narrow for the engraved label
// leaves the label out, and the call tells so, so the user can be told.
TEST_F(BatchRun, TheHandoverTellsWhenALabelHadNoRoom)
{
    loadProject();
    QTemporaryDir handover;
    model.setHandoverFolder(handover.path());
    // One margin with room for the label and one without, each tried in both formats.
    for (const double margin : {20.0, 2.0}) {
        SCOPED_TRACE(margin);
        // The 10 only tells the two test margins apart; it is not the width at which a label
        // starts to fit.
        const bool room = margin > 10;
        for (const char* format : {"SVG", "DXF"}) {
            bool leftOut = !room;  // the opposite of what is expected, so that a call that sets nothing fails
            QString error;
            const std::vector<QUrl> files =
                model.generateHandoverFile(palette, QString::fromLatin1(format), 200, margin, 8, false, 5, 0.5, &error, &leftOut);
            ASSERT_FALSE(files.empty()) << error.toStdString();
            EXPECT_EQ(leftOut, !room) << format;
            // The SVG is text in which the label can be found by its id, so the file itself is
            // checked against the flag. For DXF only the flag is checked.
            if (QLatin1String(format) == QLatin1String("SVG")) {
                QFile svg(files.front().toLocalFile());
                ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
                EXPECT_EQ(svg.readAll().contains("id=\"engrave\""), room);
            }
        }
    }
}

// Takes the open project through three exports in turn, then removes its layers to see what the
// tile export says when there is nothing to write.
TEST_F(BatchRun, PngSeriesTilesAndReport)
{
    loadProject();
    QTemporaryDir out;
    // The subfolder doesn't exist yet, so the export has to make it. The returned number is
    // compared with the files really found there.
    const int written = model.exportPNGSeries(QUrl::fromLocalFile(out.filePath(QStringLiteral("png"))), palette);
    EXPECT_GE(written, int(model.layers().size()));
    EXPECT_EQ(QDir(out.filePath(QStringLiteral("png"))).entryList({QStringLiteral("*.png")}).size(), written);

    // A motif 200 wide doesn't fit a bed of 150 by 150, so it has to be divided into tiles.
    model.setTileBedW(150);
    model.setTileBedH(150);
    model.exportTiles(200, 20, 8, false, 5, palette, QUrl::fromLocalFile(out.path()));
    EXPECT_TRUE(model.tileExportNote().contains(QStringLiteral("Kacheln"))) << model.tileExportNote().toStdString();
    EXPECT_TRUE(QDir(out.filePath(model.baseName() + QStringLiteral("_Kacheln"))).exists());

    const QString report = out.filePath(QStringLiteral("bericht.pdf"));
    EXPECT_TRUE(model.exportReportPDF(QUrl::fromLocalFile(report), 200, 20, QStringLiteral("Vinyl"), 40, 8, false, 5,
                                      palette));
    QFile pdf(report);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    // The report written above is still at this path, so only the return value can show that the
    // call was refused.
    EXPECT_FALSE(model.exportReportPDF(QUrl::fromLocalFile(report), 0, 20, QString(), 40, 8, false, 5, palette))
        << "no report without a motif width";

    model.setLayers({});
    model.exportTiles(200, 20, 8, false, 5, palette, QUrl::fromLocalFile(out.path()));
    EXPECT_EQ(model.tileExportNote(), QStringLiteral("Keine Schablonen zum Exportieren."));
}

// A margin too narrow for the engraved labels: the tiles are written without them, and the tile note says so,
// whether the tiles were written at once or in the background.
TEST_F(BatchRun, TheTileNoteSaysWhenTheLabelsHadNoRoom)
{
    loadProject();
    QTemporaryDir out;
    model.setTileBedW(150);
    model.setTileBedH(150);
    const QString leftOut = QStringLiteral("Gravur-Text weggelassen: Der Rand der Kacheln ist zu schmal dafür.");
    // The counter-case comes first: without it, a note that carried the sentence every time would
    // pass as well.
    model.exportTiles(200, 20, 8, false, 5, palette, QUrl::fromLocalFile(out.path()));
    ASSERT_TRUE(model.tileExportNote().contains(QStringLiteral("Kacheln"))) << model.tileExportNote().toStdString();
    EXPECT_FALSE(model.tileExportNote().contains(leftOut)) << "a 20 mm margin holds the labels";

    model.exportTiles(200, 2, 8, false, 5, palette, QUrl::fromLocalFile(out.path()));
    // The sentence is added at the end after one space, so the usual text about the tiles stays in
    // front of it.
    EXPECT_TRUE(model.tileExportNote().endsWith(QStringLiteral(" ") + leftOut)) << model.tileExportNote().toStdString();

    // Created before the start so that the signal can't be missed; wait() then turns the event
    // loop for up to a minute until it arrives.
    QSignalSpy finished(&model, &StencilProjectViewModel::tileExportFinished);
    model.startTileExport(200, 2, 8, false, 5, palette, QUrl::fromLocalFile(out.path()));
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.front().at(0).toBool());
    EXPECT_TRUE(model.tileExportNote().endsWith(QStringLiteral(" ") + leftOut)) << model.tileExportNote().toStdString();
}

// The tile note tells what was written for the picture shown then; loading another picture takes it away.
TEST_F(BatchRun, TheTileNoteGoesWithItsPicture)
{
    loadProject();
    QTemporaryDir out;
    model.setTileBedW(150);
    model.setTileBedH(150);
    model.exportTiles(200, 20, 8, false, 5, palette, QUrl::fromLocalFile(out.path()));
    // Makes sure there is a note to lose; otherwise the empty note after the second picture would
    // prove nothing.
    ASSERT_TRUE(model.tileExportNote().contains(QStringLiteral("Kacheln"))) << model.tileExportNote().toStdString();

    model.loadImage(writePicture(pictures, QStringLiteral("anderes.png"), twoColourPicture()), 3, 5, 200, true, 1, 2,
                    false, false);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.tileExportNote(), QString());
    // A changed language is a moment at which notes may be worded anew. Staying empty shows that
    // the remembered result went too, not just the text on show.
    Preferences::shared().setValue(appLanguageKey, QStringLiteral("en"));
    EXPECT_EQ(model.tileExportNote(), QString()) << "a language switch does not word it again";
    Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
}

}  // namespace
