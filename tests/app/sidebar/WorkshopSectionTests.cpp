// The workshop section on the real panel: cost and time figures, the per-film rows, the spraying-order
// and repair boxes driven by the view model's own operations, the pre-export check's alert, and the
// report written in the background (with its one alert when it cannot be written).

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "../QuietWait.h"
#include "ScreenshotFolder.h"
#include "kit/ProgramLook.h"
#include "../../export/PdfTextReader.h"
#include "LayerFixtures.h"
#include "SidebarFixture.h"
#include "ViewModelTestSupport.h"
#include "kit/BoolChoiceSegments.h"
#include "kit/DeferredNumberField.h"
#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "kit/UnitFormat.h"
#include "sidebar/FilmCostBox.h"
#include "sidebar/ModalDialogDriver.h"
#include "sidebar/PreflightReportBox.h"
#include "sidebar/SprayingOrderBox.h"
#include "sidebar/WorkshopLook.h"
#include "sidebar/WorkshopSection.h"

using namespace stencil;

namespace {

// A layer of a width × height work image with the given colour, open rectangle and cut path.
StencilLayer layerWith(uint8_t r, uint8_t g, uint8_t b, int width, int height, int x0, int y0, int x1, int y1,
                       PathList paths)
{
    // The mask rectangle is given by its corners, the far ones exclusive, while
    // fixtures::rectanglePath takes a start and a size. A matching pair is therefore corners 4, 4,
    // 28, 28 for the mask and 4, 4, 24, 24 for the path, as the spraying-order test uses them.
    const Mask mask = makeMask(fixtures::rectangleMask(width, height, x0, y0, x1, y1));
    // StencilColor takes blue first, so the red, green and blue parameters are handed over in
    // reverse. The same mask fills all four mask places, which leaves the layer without any
    // difference between them.
    return StencilLayer(Uuid::random(), 0, StencilColor(b, g, r), mask, mask, mask, mask, std::move(paths), {}, {}, {},
                        false);
}

// One film's entry of a hand-made analysis result, so that a test can choose the figures itself
// instead of running the analysis. The colour goes in as red, green, blue here, unlike in
// StencilColor. The id is random and matches no layer of the view model, so tests must not expect
// to find a layer through it.
WorkshopLayerInfo filmInfo(int r, int g, int b, double ml, double oversprayMM2, double ratio, int thin)
{
    WorkshopLayerInfo info;
    info.id = Uuid::random();
    info.r = r;
    info.g = g;
    info.b = b;
    info.ml = ml;
    info.oversprayMM2 = oversprayMM2;
    info.oversprayRatio = ratio;
    info.thinCount = thin;
    return info;
}

// The opened sidebar with its workshop section, on which the tests below work. Results reach the
// section through the event loop, so a test that changes the view model calls settleView() before
// it reads a label, and waitIdle() when an analysis is running.
struct WorkshopPanel : SidebarFixture {
    WorkshopPanel()
    {
        // The setting has to be stored before open(), so that the panel finds it when it is
        // opened.
        setStored("showSidebarWerkstatt", true);
        open(SidebarControlsView::workshopId);
        section = find<WorkshopSection>("workshopSection");
    }
    // This body runs before the base fixture is torn down, so the view model still exists while
    // background work ends. The events processed afterwards deliver what that work has queued;
    // without this order a late result could arrive at objects already destroyed.
    ~WorkshopPanel()
    {
        viewmodeltest::drainBackgroundWork();
        QApplication::processEvents();
    }

    // Pending events go first, so that changes queued by the view model have arrived; the direct
    // refresh then brings the labels up to date without waiting for the section's own update.
    void settleView()
    {
        QApplication::processEvents();
        section->refresh();
    }
    // The label found is used at once, so the name must belong to a QLabel that exists in the
    // panel.
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    void click(const char* name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    // Waits up to 30 seconds for the analysis to end and then settles the view, even after a
    // timeout. The result is taken before settling and tells whether the analysis had ended by
    // then, so a caller that goes on to read its figures should assert it.
    bool waitIdle()
    {
        const bool idle = QTest::qWaitFor([this] { return !vm.isAnalyzingWorkshop(); }, 30000);
        settleView();
        return idle;
    }

    // Set in the constructor body after open(); it stays null if the panel has no such section,
    // which the first test checks.
    WorkshopSection* section = nullptr;
};

TEST(WorkshopSection, SitsInItsSectionAndStartsWithoutResults)
{
    WorkshopPanel s;
    ASSERT_NE(s.section, nullptr);
    auto* analyze = s.find<SectionButton>("analyzeWorkshop");
    EXPECT_EQ(analyze->text(), QStringLiteral("Analyse starten"));
    // With no layers the analysis, the export check and the report are all disabled, whereas the
    // cost box and the check box with its switch stay in view. The paint line asks for an analysis
    // instead of showing a cost of zero.
    EXPECT_FALSE(analyze->isEnabled()) << "no layers, nothing to analyse";
    EXPECT_FALSE(s.find<QWidget>("workshopResults")->isVisible());
    EXPECT_TRUE(s.find<QWidget>("costAndTimeBox")->isVisible());
    EXPECT_TRUE(s.find<QWidget>("preflightReportBox")->isVisible());
    EXPECT_FALSE(s.find<QAbstractButton>("runExportCheck")->isEnabled());
    EXPECT_FALSE(s.find<QAbstractButton>("saveProjectReport")->isEnabled());
    EXPECT_TRUE(s.find<QCheckBox>("preflightEnabled")->isEnabled()) << "the switch stays usable";
    EXPECT_EQ(s.text("paintCost"), QStringLiteral("Farbe: Analyse starten für den Verbrauch"));

    // The boxes built elsewhere take their places once handed over.
    auto* tiles = new QLabel(QStringLiteral("tiles"));
    // The label is created without a parent. Handing it over makes the section its parent, and a
    // Qt parent deletes its children, so the test must not delete it.
    s.section->setTilesBox(tiles);
    s.show();
    EXPECT_TRUE(tiles->isVisible());
    EXPECT_EQ(tiles->parentWidget(), s.section);
}

TEST(WorkshopSection, MinimumWebFollowsTheUnit)
{
    WorkshopPanel s;
    auto* field = s.find<DeferredNumberField>("minWebField");
    EXPECT_EQ(s.text("minWebCaption"), QStringLiteral("Mindest-Stegbreite (mm):"));
    setStored("unitInch", true);
    s.settleView();
    EXPECT_EQ(s.text("minWebCaption"), QStringLiteral("Mindest-Stegbreite (in):"));
    // The field keeps millimetres underneath and shows inches: 1.2 mm / 25.4 = 0.04724, cut to
    // three decimals as 0.047, which is five characters.
    EXPECT_EQ(field->text(), field->formatFieldNumber(1.2 / 25.4));
    EXPECT_EQ(field->text().size(), 5) << "0.047: at most three decimals";
    // Selecting everything first makes the typed text replace the old value instead of being added
    // to it. Return commits the entry, and 0.05 in × 25.4 gives the 1.27 mm expected in the view
    // model.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("0.05"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_NEAR(s.vm.minWebMM(), 1.27, 1e-9);
    // The unit is a stored setting and not part of this panel, so it is put back to millimetres
    // for whatever reads it next.
    setStored("unitInch", false);
}

// Film and cutting cost from the work image, the frame, the film count, the preset's speed and the prices.
TEST(WorkshopSection, CostAndTimeFromTheProject)
{
    // At 200 mm for 1000 pixels and 1 mm/s the cutting time in seconds equals the outline in
    // millimetres. The first case gives 2 × (1000 + 885) × 0.2 = 754 s, or 12 min 34 s, and 754 /
    // 3600 × 30 € = 6.28 €. The second gives 2 × (100 + 62.5) × 0.2 = 65 s, which also shows the
    // seconds padded to two digits, and 0.54 €.
    struct Case {
        double rectW, rectH;  // one film's cut outline in work pixels (0.2 mm each)
        QString film, cutting;
    };
    const Case cases[] = {
        {1000, 885, QStringLiteral("Folie: 3 × 0.082 m² = 2.94 €"), QStringLiteral("Schneiden: 12 min 34 s = 6.28 €")},
        {100, 62.5, QStringLiteral("Folie: 3 × 0.082 m² = 2.94 €"), QStringLiteral("Schneiden: 1 min 05 s = 0.54 €")},
    };
    for (const Case& c : cases) {
        WorkshopPanel s;
        s.vm.setSplitMode(false);
        s.vm.setWorkWidth(1000);
        s.vm.setWorkHeight(1500);
        s.vm.setImageSize({1000, 1500});
        // Three layers make three films, but the first alone has a cut path, so the cutting time
        // comes from that one outline while the film cost counts all three.
        s.vm.setLayers({layerWith(200, 30, 30, 1000, 1500, 0, 0, 10, 10, {fixtures::rectanglePath(0, 0, c.rectW, c.rectH)}),
                        layerWith(30, 200, 30, 1000, 1500, 0, 0, 10, 10, {}),
                        layerWith(30, 30, 200, 1000, 1500, 0, 0, 10, 10, {})});
        MaterialPreset preset = s.bound.selectedPreset();
        // The preset is copied, changed and set again as a whole, because altering the copy alone
        // would not reach the panel.
        preset.speedMMPerSec = 1;
        s.bound.setSelectedPreset(preset);
        s.bound.setMotifWidthMM(200);
        // The margin is added on both sides: (200 + 2 × 20) mm × (300 + 2 × 20) mm = 0.0816 m²,
        // shown as 0.082. The price uses the unrounded area, 3 × 0.0816 × 12 = 2.9376, hence 2.94
        // € and not the 2.95 € that the shown figure would give.
        s.bound.setFrameMarginMM(20);
        s.vm.setFoilPricePerM2(12);
        s.vm.setHourlyRate(30);
        s.settleView();
        EXPECT_EQ(s.text("filmCost"), c.film);
        EXPECT_EQ(s.text("cuttingCost"), c.cutting);
        EXPECT_EQ(s.text("paintCost"), QStringLiteral("Farbe: Analyse starten für den Verbrauch"));
    }
}

TEST(WorkshopSection, TypedPricesChangeTheSum)
{
    WorkshopPanel s;
    s.vm.setWorkWidth(1000);
    s.vm.setWorkHeight(1500);
    s.vm.setSplitMode(false);
    s.vm.setLayers({layerWith(200, 30, 30, 1000, 1500, 0, 0, 10, 10, {})});
    WorkshopAnalysis analysis;
    analysis.layers = {filmInfo(200, 30, 30, 2.5, 0, 0, 0)};
    // The result is set after the layers and the work size, since changing the layers after an
    // analysis marks its figures as out of date and takes the paint out of the costs.
    s.vm.setWorkshop(analysis);
    s.settleView();
    auto* price = s.find<LabeledNumberField>("foilPrice")->field();
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("24"));
    QTest::keyClick(price, Qt::Key_Return);
    // Return has passed the typed price to the view model already, so this can be read without
    // settling the view; the labels below do need it.
    EXPECT_DOUBLE_EQ(s.vm.foilPricePerM2(), 24);
    auto* paint = s.find<LabeledNumberField>("paintPrice")->field();
    paint->selectAll();
    QTest::keyClicks(paint, QStringLiteral("2"));
    QTest::keyClick(paint, Qt::Key_Return);
    s.settleView();
    // Motif width and frame margin are left at their starting values, which give the same 0.0816
    // m² as in the test before. The film costs 0.0816 × 24 = 1.96 € and the paint 2.5 × 2 = 5.00
    // €. The layer has no cut path, so cutting adds nothing and the sum is 6.96 €.
    EXPECT_EQ(s.text("filmCost"), QStringLiteral("Folie: 1 × 0.082 m² = 1.96 €"));
    EXPECT_EQ(s.text("paintCost"), QStringLiteral("Farbe: 2.5 ml = 5.00 €"));
    EXPECT_EQ(s.text("totalCost"), QStringLiteral("Summe ≈ 6.96 € je Motiv inkl. Farbe"));
}

TEST(WorkshopSection, PerFilmRows)
{
    WorkshopPanel s;
    WorkshopAnalysis analysis;
    // The ratios sit at the edges of the ratings: 0.02 still counts as low, 0.06 still as medium
    // and 0.061 already as high. The first film has the largest ratio of all, to show that its
    // position and not its figure keeps the overspray line empty.
    analysis.layers = {filmInfo(0, 0, 0, 1.25, 900, 0.5, 0), filmInfo(255, 255, 255, 2, 40, 0.06, 3),
                       filmInfo(255, 0, 0, 0.5, 10, 0.02, 0), filmInfo(0, 0, 255, 0.5, 200, 0.061, 0)};
    // Names are stored under the colour's hex text and not under a layer id, so they reach the
    // films of this hand-made result although no layers are set.
    s.vm.setLayerName(QStringLiteral("Himmel"), QStringLiteral("#FFFFFF"));
    s.vm.setLayerName(QStringLiteral("  \t "), QStringLiteral("#FF0000"));
    s.vm.setWorkshop(analysis);
    s.settleView();

    auto* box = s.section->perFilmBox();
    ASSERT_TRUE(box->isVisible());
    ASSERT_EQ(box->rows().size(), 4u);
    const FilmRow* black = box->rows()[0];
    EXPECT_EQ(black->mixText(), QStringLiteral("Mischung (CMYK-Näherung): C 0 · M 0 · Y 0 · K 100 %"));
    // The volume 1.25 lies exactly between two shown values and appears as 1.2, the even
    // neighbour. The total below behaves the same way: 1.25 + 2 + 0.5 + 0.5 = 4.25 appears as 4.2.
    EXPECT_EQ(black->volumeText(), QStringLiteral("~1.2 ml"));
    EXPECT_TRUE(black->oversprayText().isEmpty()) << "the first film never has an overspray line";
    EXPECT_TRUE(black->weakSpotsText().isEmpty());

    const FilmRow* white = box->rows()[1];
    EXPECT_EQ(white->headerText(), QStringLiteral("Folie 2 · Himmel"));
    EXPECT_EQ(white->mixText(), QStringLiteral("Mischung (CMYK-Näherung): C 0 · M 0 · Y 0 · K 0 %"));
    EXPECT_EQ(white->oversprayText(), QStringLiteral("Überspray mittel (40 mm²) – Rand beobachten"));
    EXPECT_EQ(white->weakSpotsText(), QStringLiteral("⚠ 3 bruchgefährdete Stelle(n) – rot in der Vorschau"));

    const FilmRow* red = box->rows()[2];
    // The palette lookup takes blue, green, red, so pure red is passed as 0, 0, 255. The expected
    // name is looked up instead of written out, which keeps the test independent of the wording in
    // the palette.
    const QString paletteName = QString::fromStdString(s.palettes->nearestPaletteName(0, 0, 255));
    EXPECT_EQ(red->headerText(), QStringLiteral("Folie 3 · ") + paletteName) << "a blank user name is not shown";
    EXPECT_EQ(red->oversprayText(), QStringLiteral("Überspray niedrig"));
    EXPECT_TRUE(box->rows()[3]->oversprayText().startsWith(QStringLiteral("⚠ Überspray hoch (200 mm²")));
    // The figure is the plain sum of the films' volumes. The reserve named in the text is thus
    // taken as already contained in them and is not added once more for display.
    EXPECT_EQ(box->totalText(), QStringLiteral("Farbe gesamt ≈ 4.2 ml inkl. 20 % Reserve (Richtwert, abhängig von "
                                               "Düse und Verdünnung)."));
    EXPECT_TRUE(s.section->weakSpotFixBox()->isVisible()) << "one film has weak spots";

    // Clearing the second film's count removes the only weak spots, and dropping the last film
    // shortens the list. Both changes come in with one new result, so rows and repair box have to
    // follow together.
    analysis.layers[1].thinCount = 0;
    analysis.layers.pop_back();
    s.vm.setWorkshop(analysis);
    s.settleView();
    EXPECT_EQ(box->rows().size(), 3u);
    EXPECT_FALSE(s.section->weakSpotFixBox()->isVisible()) << "no weak spots, no repair box";
    s.vm.setPaintPricePerMl(2);
    s.settleView();
    // The remaining volumes add up to 3.75 ml. The label rounds this to 3.8, but the cost is
    // worked out from the unrounded volume: 3.75 × 2 = 7.50 €, not 7.60 €.
    EXPECT_EQ(s.text("paintCost"), QStringLiteral("Farbe: 3.8 ml = 7.50 €"));
}

// The order box: the risk text and button above half a square millimetre, the all-clear at or below it;
// the button reorders light to dark as one undo step and asks for a new analysis.
TEST(WorkshopSection, SprayingOrderReordersLightToDark)
{
    WorkshopPanel s;
    s.vm.setWorkWidth(32);
    s.vm.setWorkHeight(32);
    s.vm.setSplitMode(false);
    const PathList square{fixtures::rectanglePath(4, 4, 24, 24)};
    s.vm.setLayers({layerWith(20, 20, 30, 32, 32, 4, 4, 28, 28, square),
                    layerWith(240, 240, 200, 32, 32, 8, 8, 20, 20, square)});
    // The ids are noted before the button is used, because afterwards the positions have changed
    // and the id is what still tells the two layers apart.
    const Uuid dark = s.vm.layers()[0].id(), light = s.vm.layers()[1].id();
    WorkshopAnalysis analysis;
    analysis.layers = {filmInfo(20, 20, 30, 1, 0, 0, 0), filmInfo(240, 240, 200, 1, 0, 0, 0)};
    auto* reorder = s.find<SectionButton>("applyLightToDark");

    // The risk figures are put in by hand, so both sides of the limit can be tested without an
    // analysis. Exactly 0.5 still belongs to the all-clear.
    analysis.riskCurrent = 0.5;
    s.vm.setWorkshop(analysis);
    s.settleView();
    EXPECT_EQ(s.text("sprayingOrderVerdict"), QStringLiteral("✓ Keine Stelle, an der Hell über Dunkel gesprüht wird."));
    EXPECT_FALSE(reorder->isVisible());

    analysis.riskCurrent = 144;
    analysis.riskSuggested = 0;
    s.vm.setWorkshop(analysis);
    s.settleView();
    EXPECT_EQ(s.text("sprayingOrderVerdict"),
              QStringLiteral("Überdeckungsrisiko: 144 mm² (helle Farbe über dunkler). Vorschlag hell → dunkel: 0 mm²."));
    ASSERT_TRUE(reorder->isVisible());

    // The size of the undo stack is compared with its earlier value, since setting up the layers
    // may have left steps on it already.
    const size_t stepsBefore = s.vm.undoStack().size();
    QTest::mouseClick(reorder, Qt::LeftButton);
    EXPECT_EQ(s.vm.layers()[0].id(), light);
    EXPECT_EQ(s.vm.layers()[1].id(), dark);
    EXPECT_EQ(s.vm.undoStack().size(), stepsBefore + 1) << "one undo step";
    EXPECT_TRUE(s.vm.isAnalyzingWorkshop()) << "the figures of the new order are asked for";
    // From here on the figures come from a real analysis that replaces the hand-made 144 mm². It
    // has to end before the result is read, or the old risk would still be there.
    ASSERT_TRUE(s.waitIdle());
    ASSERT_TRUE(s.vm.workshop());
    EXPECT_LE(s.vm.workshop()->riskCurrent, 0.5) << "light first: nothing light lands on dark";
    s.vm.undo();
    EXPECT_EQ(s.vm.layers()[0].id(), dark) << "undo brings the old order back";
}

namespace {

// A light square sprayed before a larger dark one, on a 32 mm motif: an order the analysis finds safe.
void lightSquareOverDarkSquare(WorkshopPanel& s)
{
    s.vm.setWorkWidth(32);
    s.vm.setWorkHeight(32);
    s.vm.setSplitMode(false);
    // A motif 32 mm wide on 32 pixels makes one pixel one millimetre. The light square lies wholly
    // inside the dark one, so with the order turned round it covers 12 × 12 = 144 mm² of dark
    // paint, far above the limit of 0.5 mm².
    s.bound.setMotifWidthMM(32);
    const PathList square{fixtures::rectanglePath(4, 4, 24, 24)};
    s.vm.setLayers({layerWith(240, 240, 200, 32, 32, 8, 8, 20, 20, square),
                    layerWith(20, 20, 30, 32, 32, 4, 4, 28, 28, square)});
}

}  // namespace

// The user moves a light colour under a dark one after the analysis found the order safe: the section
// stops vouching for the order (no ✓), says the results are out of date, drops the paint from the costs,
// and shows the figures of the new order once the analysis runs again.
TEST(WorkshopSection, MovingALayerLeavesTheResultsOutOfDateUntilTheNextRun)
{
    WorkshopPanel s;
    lightSquareOverDarkSquare(s);
    // moveLayerDown() below works on the active layer, so the light one at index 0 has to be
    // chosen first.
    s.vm.setActiveLayerIndex(0);
    s.settleView();
    auto* verdict = s.find<QLabel>("sprayingOrderVerdict");
    auto* stale = s.find<QLabel>("workshopStaleNote");
    auto* perFilm = s.find<QWidget>("perFilmBox");
    auto* paint = s.find<QLabel>("paintCost");
    const QString allClear = QStringLiteral("✓ Keine Stelle, an der Hell über Dunkel gesprüht wird.");
    const QString outOfDate =
        QStringLiteral("⚠ Veraltet: Die Ebenen wurden seit der Analyse geändert – Analyse erneut starten.");

    s.click("analyzeWorkshop");
    // Visibility and text are awaited together, because a label can carry a text while it is still
    // hidden. The timeout is long since a real analysis runs here; the later wait of five seconds
    // covers just an update of the view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return verdict->isVisible() && verdict->text() == allClear; }, 30000))
        << verdict->text().toStdString();
    EXPECT_FALSE(stale->isVisible());
    EXPECT_TRUE(perFilm->isEnabled());
    const QString paintShown = paint->text();
    // Makes sure that a real paint figure was noted. Without this, the comparison at the end could
    // hold with the same placeholder on both sides.
    ASSERT_FALSE(paintShown.contains(QStringLiteral("Analyse starten"))) << paintShown.toStdString();

    s.vm.moveLayerDown();  // what the layer panel's "down" button does
    ASSERT_TRUE(QTest::qWaitFor([&] { return stale->isVisible() && !verdict->isVisible(); }, 5000));
    EXPECT_EQ(stale->text(), outOfDate);
    EXPECT_FALSE(s.find<QWidget>("sprayingOrderBox")->isVisible());
    EXPECT_TRUE(perFilm->isVisible()) << "the old figures stay, greyed";
    EXPECT_FALSE(perFilm->isEnabled());
    EXPECT_EQ(paint->text(), QStringLiteral("Farbe: Analyse starten für den Verbrauch"));

    s.click("analyzeWorkshop");
    // The note disappears and the verdict returns only with the new figures, so waiting for both
    // tells that the second analysis has reached the view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stale->isVisible() && verdict->isVisible(); }, 30000));
    EXPECT_TRUE(verdict->text().startsWith(QStringLiteral("Überdeckungsrisiko: "))) << verdict->text().toStdString();
    EXPECT_TRUE(perFilm->isEnabled());
    // The amount of paint depends on the films and not on their order, so the line must come back
    // exactly as it was before the move.
    EXPECT_EQ(paint->text(), paintShown) << "the paint of the same films in another order";
    s.waitIdle();
}

// A wider minimum web typed into the section's own field makes other webs thin: the figures of the old
// web width are out of date, and the note says which kind of change made them so.
TEST(WorkshopSection, AnotherMinimumWebLeavesTheResultsOutOfDateUntilTheNextRun)
{
    WorkshopPanel s;
    lightSquareOverDarkSquare(s);
    s.settleView();
    auto* verdict = s.find<QLabel>("sprayingOrderVerdict");
    auto* stale = s.find<QLabel>("workshopStaleNote");
    auto* field = s.find<DeferredNumberField>("minWebField");
    s.click("analyzeWorkshop");
    // The idle state is awaited together with the verdict, so that the new web width is typed
    // after the first run has ended and cannot be taken into it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return verdict->isVisible() && !s.vm.isAnalyzingWorkshop(); }, 30000));
    ASSERT_FALSE(stale->isVisible());

    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2.5"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stale->isVisible() && !verdict->isVisible(); }, 5000));
    // This wording differs from the one after a moved layer: a changed setting and changed layers
    // are told apart, and each has its own note.
    EXPECT_EQ(stale->text(), QStringLiteral("⚠ Veraltet: Motivbreite, Mindest-Stegbreite oder Sprühpistole wurden "
                                            "seit der Analyse geändert – Analyse erneut starten."));
    EXPECT_FALSE(s.find<QWidget>("perFilmBox")->isEnabled());

    s.click("analyzeWorkshop");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stale->isVisible() && verdict->isVisible(); }, 30000));
    s.waitIdle();
}

// Left: an opening with a film island hanging on a 2-pixel web; right: two openings parted by a
// 2-pixel web. At 0.1 mm per pixel both webs are far below the minimum web of 1.2 mm.
StencilLayer weakWebLayer()
{
    constexpr int W = 160, H = 150;
    MaskBytes mask = fixtures::rectangleMask(W, H, 10, 10, 70, 70);
    // Fills a half-open rectangle, so the far edges are not included: 255 opens the film and 0
    // leaves it standing. Rows lie one after another in the mask, W bytes each. W is a constant
    // read by value and therefore needs no capture.
    const auto set = [&mask](int x0, int y0, int x1, int y1, uint8_t v) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) mask[size_t(y) * W + size_t(x)] = v;
    };
    set(30, 30, 50, 50, 0);
    set(39, 10, 41, 30, 0);
    set(90, 10, 118, 140, 255);
    set(120, 10, 150, 140, 255);
    // The island covers 30 to 50 in both directions, and the strip from x 39 to 41 ties it to the
    // film above the opening. On the right, the columns 118 and 119 stay closed between the two
    // openings. Each web is 2 pixels wide, which is 0.2 mm at the 16 mm motif width set by the
    // test.
    const Mask m = makeMask(mask);
    return StencilLayer(Uuid::random(), 0, StencilColor(200, 60, 40), m, m, m, m, {}, {}, {}, {}, false);
}

TEST(WorkshopSection, AnalysisThenRepairShowsItsNote)
{
    WorkshopPanel s;
    s.vm.setSplitMode(false);
    s.vm.setSelectedEngine(TracingEngine::visionPoly);
    // Lets whatever the engine choice has queued run first, so that it cannot act on the layers
    // handed over next.
    QApplication::processEvents();
    s.vm.setLayers({weakWebLayer()});
    s.vm.setWorkWidth(160);
    s.vm.setWorkHeight(150);
    s.bound.setMotifWidthMM(16);
    s.settleView();

    auto* analyze = s.find<SectionButton>("analyzeWorkshop");
    ASSERT_TRUE(analyze->isEnabled());
    QTest::mouseClick(analyze, Qt::LeftButton);
    // A refresh alone is enough to show the running state. settleView() would also process events
    // and could let the analysis finish before the label and the disabled button are checked.
    s.section->refresh();
    EXPECT_EQ(analyze->text(), QStringLiteral("Analysiere …"));
    EXPECT_FALSE(analyze->isEnabled());
    ASSERT_TRUE(s.waitIdle());
    ASSERT_TRUE(s.vm.workshop());
    ASSERT_TRUE(s.section->weakSpotFixBox()->isVisible()) << "the thin webs are found";
    EXPECT_TRUE(s.find<QWidget>("perFilmBox")->isVisible());

    // Merge is the starting choice; the button hands it to the repair.
    auto* mode = s.section->weakSpotFixBox()->modePicker();
    // The picker's false side stands for merging and its true side for widening, the same sense as
    // weakFixWiden(). Both ways are clicked, and the test ends on merging, which the expected note
    // text relies on.
    EXPECT_TRUE(mode->segment(false)->isChecked());
    QTest::mouseClick(mode->segment(true), Qt::LeftButton);
    EXPECT_TRUE(s.panel->weakFixWiden());
    QTest::mouseClick(mode->segment(false), Qt::LeftButton);
    EXPECT_FALSE(s.panel->weakFixWiden());

    const size_t stepsBefore = s.vm.undoStack().size();
    QTest::mouseClick(s.find<SectionButton>("fixWeakSpots"), Qt::LeftButton);
    s.section->refresh();
    EXPECT_FALSE(s.find<SectionButton>("fixWeakSpots")->isEnabled()) << "disabled while the repair runs";
    EXPECT_EQ(analyze->text(), QStringLiteral("Analysiere …"));
    // The repair is awaited by its note and not by the idle state, as the note is what tells that
    // the repair itself is done. An analysis may still be running then, so the last step waits for
    // that as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.vm.weakFixNote().isEmpty(); }, 30000));
    s.settleView();
    auto* note = s.find<QLabel>("weakFixNote");
    EXPECT_EQ(note->text(), s.vm.weakFixNote());
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("Dünne Stege entfernt"))) << note->text().toStdString();
    // Whether the box is still there depends on what the analysis finds after the repair. The test
    // leaves that open and asks only that the note is shown exactly when its box is.
    EXPECT_EQ(note->isVisible(), s.section->weakSpotFixBox()->isVisible());
    EXPECT_EQ(s.vm.undoStack().size(), stepsBefore + 1);
    ASSERT_TRUE(s.waitIdle());
}

// ---- Pre-export check ----

struct AlertSeen {
    QString text, details;
    QStringList buttons;
    Qt::WindowModality modality = Qt::NonModal;
};

// Has to be called before the click that raises the alert: a modal box keeps that click from
// returning until it is answered. The handler notes the texts first and then clicks the first
// button, which closes the box. It holds seen by reference, so that object must live until the
// alert has been answered.
void answerAlertWithOk(std::shared_ptr<ModalDialogLog> log, AlertSeen& seen)
{
    answerNextModal<QMessageBox>(
        [&seen](QMessageBox* box) {
            seen.text = box->text();
            seen.details = box->informativeText();
            seen.modality = box->windowModality();
            for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        },
        log);
}

TEST(WorkshopSection, ExportCheckListsTheFirstFifteenFindings)
{
    WorkshopPanel s;
    s.vm.setWorkWidth(32);
    s.vm.setWorkHeight(32);
    std::vector<StencilLayer> empty;
    // Empty rectangles and no paths give layers with nothing to cut, so there are at least as many
    // findings as layers. The red value runs from 0 to 190, which keeps the colours apart and fits
    // into a byte.
    for (int i = 0; i < 20; ++i) empty.push_back(layerWith(uint8_t(10 * i), 40, 40, 32, 32, 0, 0, 0, 0, {}));
    s.vm.setLayers(empty);
    s.settleView();
    // The arguments have to agree with the values the panel itself uses at the start, because the
    // alert is compared line by line with this list.
    const std::vector<PreflightIssue> issues = s.vm.preflightIssues(200, 20, 8, false, 5);
    ASSERT_GE(issues.size(), 20u);

    auto log = std::make_shared<ModalDialogLog>();
    AlertSeen seen;
    answerAlertWithOk(log, seen);
    QTest::mouseClick(s.find<QAbstractButton>("runExportCheck"), Qt::LeftButton);
    // The click returns only after the alert has been closed, so the log and the noted texts can
    // be read without waiting.
    EXPECT_EQ(log->shown, 1);
    EXPECT_EQ(seen.text, QStringLiteral("Prüfergebnis"));
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
    const QStringList lines = seen.details.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(lines[i], issues[size_t(i)].symbol() + QLatin1Char(' ') + issues[size_t(i)].text);
    EXPECT_FALSE(seen.details.endsWith(QLatin1Char('\n')));
    // The sixteenth finding must not appear, and there is no line that says more were left out:
    // the fifteen lines above are the whole text.
    EXPECT_FALSE(seen.details.contains(issues[15].text));
}

TEST(WorkshopSection, ExportCheckWithoutFindings)
{
    WorkshopPanel s;
    s.vm.setWorkWidth(32);
    s.vm.setWorkHeight(32);
    s.vm.setLayers({viewmodeltest::handMadeLayer(0)});
    s.settleView();
    // Confirms with the view model that this layer gives no findings, so that the friendly text is
    // tested for the right reason.
    ASSERT_TRUE(s.vm.preflightIssues(200, 20, 8, false, 5).empty());
    auto log = std::make_shared<ModalDialogLog>();
    AlertSeen seen;
    answerAlertWithOk(log, seen);
    QTest::mouseClick(s.find<QAbstractButton>("runExportCheck"), Qt::LeftButton);
    EXPECT_EQ(log->shown, 1);
    EXPECT_EQ(seen.text, QStringLiteral("Alles in Ordnung"));
    EXPECT_EQ(seen.details, QStringLiteral("Keine Auffälligkeiten gefunden."));
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
}

TEST(WorkshopSection, FindingLinesOfAFewFindings)
{
    PreflightIssue warning;
    warning.level = PreflightIssue::Level::warning;
    warning.text = QStringLiteral("Bohrung ist größer als die Passmarken-Größe.");
    PreflightIssue info;
    // The level is left alone here, and the expected line shows that a finding counts as
    // information unless told otherwise. The lines keep the given order and are not sorted by
    // severity, and the last one ends without a line break.
    info.text = QStringLiteral("b");
    PreflightIssue error;
    error.level = PreflightIssue::Level::error;
    error.text = QStringLiteral("c");
    EXPECT_EQ(PreflightReportBox::findingLines({warning, info, error}),
              QStringLiteral("⚠️ Bohrung ist größer als die Passmarken-Größe.\nℹ️ b\n⛔️ c"));
}

// ---- Project report ----

struct ReportPanel : WorkshopPanel {
    ReportPanel()
    {
        vm.setWorkWidth(32);
        vm.setWorkHeight(32);
        vm.setLayers({viewmodeltest::handMadeLayer(0), viewmodeltest::handMadeLayer(1, 32, 8)});
        panel->hooks().chooseSaveLocation = [this](const QString&, const QString& name) {
            proposed = name;
            return target;
        };
        panel->hooks().showError = [this](const QString& message, const QString& details) {
            // Message and details are joined into one entry, so the number of entries is the
            // number of alerts the user would have seen.
            errors << message + QStringLiteral(" | ") + details;
        };
        settleView();
    }
    // Clicks the report button and waits until the write has ended; false when it never started.
    bool writeReport()
    {
        auto* box = section->preflightReportBox();
        // The spy has to exist before the click, or a write that ends quickly could send its
        // signal unnoticed.
        QSignalSpy finished(box, &PreflightReportBox::reportFinished);
        QTest::mouseClick(find<QAbstractButton>("saveProjectReport"), Qt::LeftButton);
        if (!box->isWritingReport()) return false;
        // Read between the click and the wait, while the write is still marked as running. If no
        // write starts, the function has already returned and the flag keeps its earlier value.
        busyWhileWriting = find<QWidget>("reportProgress")->isVisible() &&
                           !find<QAbstractButton>("saveProjectReport")->isEnabled();
        // True means that the write has ended, not that it succeeded: a report that fails also
        // sends the signal, and the test for the missing folder relies on that.
        return finished.wait(30000);
    }

    QTemporaryDir folder;
    QString target;
    QString proposed;
    QStringList errors;
    bool busyWhileWriting = false;
};

TEST(WorkshopSection, ReportIsWrittenInTheBackground)
{
    ReportPanel s;
    s.target = s.folder.filePath(QStringLiteral("Bericht"));  // the suffix is added
    ASSERT_TRUE(s.writeReport());
    EXPECT_EQ(s.proposed, QStringLiteral("Stencil_Bericht.pdf"));
    EXPECT_TRUE(s.busyWhileWriting);
    QFile pdf(s.target + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A look at the first bytes is enough here to tell a PDF from an empty or foreign file; the
    // tests further down read the contents.
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_TRUE(s.errors.isEmpty());
    s.settleView();
    EXPECT_FALSE(s.find<QWidget>("reportProgress")->isVisible());
    EXPECT_TRUE(s.find<QAbstractButton>("saveProjectReport")->isEnabled());
    // The note names the file with its added suffix but leaves out the folder.
    EXPECT_EQ(s.text("reportNote"), QStringLiteral("Bericht gesichert: Bericht.pdf"));

    s.vm.setBaseName(QString());
    s.target.clear();  // cancelled: nothing is written, nothing is said
    EXPECT_FALSE(s.writeReport());
    // Without a name only the suffix is proposed: the safe-name rule replaces unsafe characters, it makes
    // up no name.
    EXPECT_EQ(s.proposed, QStringLiteral("_Bericht.pdf"));
    EXPECT_TRUE(s.errors.isEmpty());
}

// A name taken from the picture's file is proposed only made safe: it can neither steer the panel into
// another folder nor show as something else.
TEST(WorkshopSection, TheReportPanelProposesASafeName)
{
    ReportPanel s;
    // The first name holds the right-to-left override, which makes the characters after it display
    // backwards: "fdp.exe" would look like "exe.pdf" and pass for a document. The second climbs
    // out of the folder, and the third breaks the line.
    for (const QString& name : {QStringLiteral("Poster") + QChar(0x202E) + QStringLiteral("fdp.exe"),
                                QStringLiteral("../../Poster"), QStringLiteral("Zeile\nzwei")}) {
        SCOPED_TRACE(name.toStdString());
        s.vm.setBaseName(name);
        // The name of the round before has to be cleared, or the wait below would end at once with
        // the old value. The clicks write nothing, as an empty target counts as cancelled.
        s.proposed.clear();
        s.target.clear();  // the panel is dismissed
        QTest::mouseClick(s.find<QAbstractButton>("saveProjectReport"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !s.proposed.isEmpty(); }, 5000));
        EXPECT_FALSE(s.proposed.contains(QLatin1Char('/')) || s.proposed.contains(QLatin1Char('\n')) ||
                     s.proposed.contains(QChar(0x202E)))
            << s.proposed.toStdString();
        EXPECT_TRUE(s.proposed.endsWith(QStringLiteral("_Bericht.pdf")));
    }
}

TEST(WorkshopSection, TheReportNoteFollowsALanguageSwitch)
{
    ReportPanel s;
    s.target = s.folder.filePath(QStringLiteral("Bericht.pdf"));
    ASSERT_TRUE(s.writeReport());
    auto* note = s.find<QLabel>("reportNote");
    ASSERT_EQ(note->text(), QStringLiteral("Bericht gesichert: Bericht.pdf"));
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    const QString english = QStringLiteral("Report saved: Bericht.pdf");
    // The label is not refreshed by hand here: the change of the setting alone must reach it
    // through the event loop, which is why the text is awaited. Switching back afterwards shows
    // that it works in both directions and leaves the language as it was.
    EXPECT_TRUE(QTest::qWaitFor([&] { return note->text() == english; }, 5000)) << note->text().toStdString();
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return note->text() == QStringLiteral("Bericht gesichert: Bericht.pdf"); }, 5000))
        << note->text().toStdString();
}

// The note tells of the report written for the picture shown then: it stays while that picture is worked on
// and goes once another picture (or a project, which loads its own) is loaded.
TEST(WorkshopSection, TheReportNoteGoesWhenAnotherPictureIsLoaded)
{
    ReportPanel s;
    s.target = s.folder.filePath(QStringLiteral("Bericht.pdf"));
    ASSERT_TRUE(s.writeReport());
    auto* note = s.find<QLabel>("reportNote");
    ASSERT_TRUE(QTest::qWaitFor([&] { return note->isVisible(); }, 5000));
    s.vm.setMinWebMM(3);  // working on the same picture keeps it
    s.settleView();
    EXPECT_EQ(note->text(), QStringLiteral("Bericht gesichert: Bericht.pdf"));
    EXPECT_TRUE(note->isVisible());

    QTemporaryDir pictures;
    // The picture lies in a temporary folder that is removed with its object, so the folder is
    // declared in the test and lives until the loading has ended.
    s.vm.loadImage(viewmodeltest::writePicture(pictures, QStringLiteral("anderes.png"), viewmodeltest::twoColourPicture()),
                   3, 5, 200, true, 1, 2, false, false);
    ASSERT_TRUE(viewmodeltest::settle(s.vm));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !note->isVisible(); }, 5000)) << note->text().toStdString();
    EXPECT_TRUE(note->text().isEmpty());
    // Nor does a language switch bring it back.
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    // An empty label alone would not prove that the report is forgotten. The note is put together
    // anew on a language switch, so a remembered report would show up again here.
    s.settleView();
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    s.settleView();
    EXPECT_FALSE(note->isVisible());
}

TEST(WorkshopSection, AReportThatCannotBeWrittenShowsOneAlertWithTheReason)
{
    ReportPanel s;
    // The folder "fehlt" is never created, so the file cannot be opened. The write nevertheless
    // starts and ends, which is why writeReport() still returns true.
    s.target = s.folder.filePath(QStringLiteral("fehlt/Bericht.pdf"));
    ASSERT_TRUE(s.writeReport());
    QApplication::processEvents();
    ASSERT_EQ(s.errors.size(), 1);
    EXPECT_TRUE(s.errors[0].startsWith(QStringLiteral("Der Projekt-Bericht wurde nicht gesichert. | ")));
    EXPECT_TRUE(s.errors[0].contains(QStringLiteral("fehlt"))) << s.errors[0].toStdString();
    // The expected reason is asked from the C++ library by its error code, so the test does not
    // depend on how the platform words a missing file or folder.
    const QString cause = QString::fromStdString(std::generic_category().message(ENOENT));
    EXPECT_TRUE(s.errors[0].contains(cause)) << "the system's reason: " << s.errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(s.target));
    EXPECT_TRUE(s.find<QLabel>("reportNote")->text().isEmpty());

    // Without an error hook the panel's own window-modal alert says it, once.
    s.panel->hooks().showError = nullptr;
    auto log = std::make_shared<ModalDialogLog>();
    AlertSeen seen;
    answerAlertWithOk(log, seen);
    ASSERT_TRUE(s.writeReport());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log->shown > 0; }, 5000));
    // Waits on after the first alert until things have calmed down, so that a second one would
    // have had time to appear before the count is checked.
    ASSERT_TRUE(apptest::waitUntilQuiet(30000, [] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(log->shown, 1);
    EXPECT_EQ(seen.text, QStringLiteral("Der Projekt-Bericht wurde nicht gesichert."));
    EXPECT_TRUE(seen.details.contains(QStringLiteral("fehlt")));
    EXPECT_EQ(seen.modality, Qt::WindowModal);
}

// The report in English: the built-in profile's name translated, the same cut length as the window's
// figure (total row and cutting cost), and no text overlapping or cut off.
TEST(WorkshopSection, EnglishReportNamesTheProfileAndShowsTheWindowsCutLength)
{
    ReportPanel s;
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    // Round contours (cubic curves), where a coarse measure of the paths and the cut contours part.
    const auto roundLayer = [](int index, double radius) {
        stencil::PathBuilder b;
        // The circles are centred in the 32-pixel image, and the largest reaches from 2 to 30 in
        // both directions, so none is cut off at the edge.
        b.addEllipse(stencil::Rect{16 - radius, 16 - radius, 2 * radius, 2 * radius});
        stencil::StencilLayer layer = viewmodeltest::handMadeLayer(index);
        layer.pathsA = {b.build()};
        layer.pathsB = {};
        return layer;
    };
    s.vm.setSplitMode(false);
    s.vm.setLayers({roundLayer(0, 14), roundLayer(1, 9), roundLayer(2, 5)});
    s.vm.setImageSize({32, 32});
    // A very wide motif makes small differences in length visible: one pixel is 1200 / 32 = 37.5
    // mm. The three circles together measure about 2π × 28 = 176 pixels or 6.6 m, so a coarser
    // measure of the curves can change the two decimals shown.
    s.bound.setMotifWidthMM(1200);
    s.bound.setSelectedPreset(stencil::MaterialPreset::standardDefaults().front());
    s.vm.setPreflightEnabled(true);
    s.settleView();
    s.target = s.folder.filePath(QStringLiteral("Report.pdf"));
    ASSERT_TRUE(s.writeReport());
    s.settleView();
    // The line is read while the window is still in English, as it is searched for in the English
    // report. The language goes back before the assertions that follow, because a failed ASSERT
    // leaves the test at once.
    const QString cuttingLine = s.text("cuttingCost");
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    QFile pdf(s.target);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const std::vector<stencil::exporttest::PdfTextRun> runs = stencil::exporttest::pdfTextRuns(pdf.readAll().toStdString());
    const std::string text = stencil::exporttest::pdfJoinedText(runs);
    EXPECT_NE(text.find("Mylar film 0.125 mm (laser)"), std::string::npos) << text;
    EXPECT_EQ(text.find("Mylar-Folie"), std::string::npos) << text;

    const QString metres =
        formatMetres(s.vm.totalCuttingStats(1200, stencil::MaterialPreset::standardDefaults().front().speedMMPerSec).meters);
    // Guards the comparison below: two lengths of zero would agree without saying anything about
    // how they were measured.
    ASSERT_NE(metres, QStringLiteral("0.00 m"));
    ASSERT_TRUE(cuttingLine.startsWith(QStringLiteral("Cutting: "))) << cuttingLine.toStdString();
    EXPECT_NE(text.find(cuttingLine.toStdString()), std::string::npos) << text;
    const auto total = std::find_if(runs.begin(), runs.end(), [](const auto& r) { return r.text == "Total"; });
    ASSERT_NE(total, runs.end());
    // The length is expected in the run right after "Total", so that run must exist before
    // total[1] is read.
    ASSERT_NE(total + 1, runs.end());
    EXPECT_EQ(total[1].text, metres.toStdString());
    // Each fault found is reported as a failure of its own without ending the test, so one run
    // shows them all.
    for (const std::string& fault : stencil::exporttest::pdfLayoutFaults(runs, 40, 595.28 - 40)) ADD_FAILURE() << fault;
}

// The report's costs are the workshop's own lines: film, cutting, paint and their sum.
TEST(WorkshopSection, TheReportListsTheCostsTheWorkshopShows)
{
    ReportPanel s;
    WorkshopAnalysis analysis;
    analysis.layers = {filmInfo(200, 30, 30, 2.5, 0, 0, 0), filmInfo(30, 200, 30, 1.25, 0, 0, 0)};
    s.vm.setWorkshop(analysis);
    s.vm.setImageSize({32, 32});
    s.vm.setFoilPricePerM2(12);
    s.vm.setHourlyRate(30);
    s.vm.setPaintPricePerMl(2);
    s.settleView();
    s.target = s.folder.filePath(QStringLiteral("Bericht.pdf"));
    ASSERT_TRUE(s.writeReport());
    QFile pdf(s.target);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A sign from a fallback font is a run of its own, joined with blanks: blanks are left out of the match.
    const auto squeezed = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
    };
    const std::string text = squeezed(
        stencil::exporttest::pdfJoinedText(stencil::exporttest::pdfTextRuns(pdf.readAll().toStdString())));
    // 2.5 + 1.25 = 3.75 ml at 2 € gives 7.50 €. Together with the check for a cutting cost above
    // zero this makes sure that real figures are searched for in the report.
    ASSERT_EQ(s.text("paintCost"), QStringLiteral("Farbe: 3.8 ml = 7.50 €"));
    ASSERT_NE(s.text("cuttingCost"), QStringLiteral("Schneiden: 0 min 00 s = 0.00 €"));
    for (const char* line : {"filmCost", "cuttingCost", "paintCost", "totalCost"})
        EXPECT_NE(text.find(squeezed(s.text(line).toStdString())), std::string::npos)
            << line << " is missing in:\n" << text;
}

// Before the analysis the workshop's sum has no paint in it, while the report (which runs the analysis on
// its own) counts it: each sum says which it is, so two different figures for one project explain themselves.
TEST(WorkshopSection, EachSumSaysWhetherItCountsThePaint)
{
    ReportPanel s;
    s.vm.setImageSize({32, 32});
    s.vm.setFoilPricePerM2(12);
    s.vm.setHourlyRate(30);
    s.vm.setPaintPricePerMl(2);
    s.settleView();
    // No result has been set, so the report written further down can take its paint from nowhere
    // but its own analysis.
    ASSERT_FALSE(s.vm.workshop().has_value());
    EXPECT_EQ(s.text("paintCost"), QStringLiteral("Farbe: Analyse starten für den Verbrauch"));
    const QString sidebarSum = s.text("totalCost");
    EXPECT_TRUE(sidebarSum.startsWith(QStringLiteral("Summe ≈ ")) && sidebarSum.endsWith(QStringLiteral(" € je Motiv ohne Farbe")))
        << sidebarSum.toStdString();

    s.target = s.folder.filePath(QStringLiteral("Bericht.pdf"));
    ASSERT_TRUE(s.writeReport());
    QFile pdf(s.target);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QString report = QString::fromStdString(stencil::exporttest::pdfJoinedText(
                                                      stencil::exporttest::pdfTextRuns(pdf.readAll().toStdString())))
                               .simplified();
    EXPECT_TRUE(report.contains(QStringLiteral("je Motiv inkl. Farbe"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("ohne Farbe"))) << report.toStdString();

    // Once the analysis is there the workshop counts the paint too, and says so.
    WorkshopAnalysis analysis;
    analysis.layers = {filmInfo(200, 30, 30, 2.5, 0, 0, 0)};
    s.vm.setWorkshop(analysis);
    s.settleView();
    EXPECT_TRUE(s.text("totalCost").endsWith(QStringLiteral(" € je Motiv inkl. Farbe"))) << s.text("totalCost").toStdString();

    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    s.settleView();
    EXPECT_TRUE(s.text("totalCost").endsWith(QStringLiteral(" € per motif incl. paint"))) << s.text("totalCost").toStdString();
    s.vm.setWorkshop(std::nullopt);
    s.settleView();
    EXPECT_TRUE(s.text("totalCost").endsWith(QStringLiteral(" € per motif without paint"))) << s.text("totalCost").toStdString();
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
}

TEST(WorkshopSection, AReportWithoutAMotifWidthSaysWhy)
{
    ReportPanel s;
    s.target = s.folder.filePath(QStringLiteral("Bericht.pdf"));
    s.bound.setMotifWidthMM(0);
    s.settleView();
    // The click is made directly and not through writeReport(), since no write is expected to
    // start. The error comes during the click, so there is nothing to wait for.
    QTest::mouseClick(s.find<QAbstractButton>("saveProjectReport"), Qt::LeftButton);
    ASSERT_EQ(s.errors.size(), 1);
    EXPECT_FALSE(QFile::exists(s.target));
}

}  // namespace

// Not a check: pictures of the opened section for a human look when PELLMOR_SCREENSHOT_DIR names a folder.
namespace {

// Three colours with thin light gaps through the dark block, so the analysis finds weak webs.
QImage workshopShowcasePicture()
{
    QImage picture = viewmodeltest::threeColourPicture(360, 270);
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(255, 240, 200), 1));
    // Eight lines, one pixel wide, at x = 40, 49 and so on up to 103. Between two neighbours 8
    // pixels of the block remain as a narrow web.
    for (int x = 40; x < 110; x += 9) painter.drawLine(x, 40, x, 220);
    return picture;
}

TEST(WorkshopSectionScreenshots, OpenedSectionInGermanAndEnglish)
{
    const QString folder = screenshotFolder();
    // The skip leaves the test here, before any panel is built, so ordinary runs write no
    // pictures.
    if (folder.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    QTemporaryDir pictures;
    const QUrl picture = viewmodeltest::writePicture(pictures, QStringLiteral("motiv.png"), workshopShowcasePicture());
    for (const char* language : {"de", "en"}) {
        WorkshopPanel s;
        setStored("appLanguage", QString::fromUtf8(language));
        s.vm.loadImage(picture, 4, 5, 200, true, 1, 2, false, false);
        ASSERT_TRUE(viewmodeltest::settle(s.vm));
        ASSERT_FALSE(s.vm.layers().empty());
        // Darkest first and a wide minimum web, so that the risk text and the repair box show too.
        const int count = int(s.vm.layers().size());
        // Moving the last layer to place 0, then the new last one to place 1 and so on turns the
        // order round: A B C becomes C A B, then C B A, and the last step changes nothing.
        for (int i = 0; i < count; ++i) s.vm.moveLayer({count - 1}, i);
        s.vm.setMinWebMM(4);
        s.vm.analyzeWorkshop(s.bound.motifWidthMM());
        ASSERT_TRUE(s.waitIdle());
        ASSERT_TRUE(s.vm.workshop());
        // Every conditional row once: risk and repair box, the three overspray ratings, a long name.
        WorkshopAnalysis shown = *s.vm.workshop();
        ASSERT_GE(shown.layers.size(), 3u);
        shown.riskCurrent = 35.4;
        shown.riskSuggested = 3.2;
        shown.layers[1].thinCount = 3;
        shown.layers[1].oversprayRatio = 0.08;
        shown.layers[1].oversprayMM2 = 120;
        shown.layers[2].oversprayRatio = 0.04;
        shown.layers[2].oversprayMM2 = 45;
        s.vm.setWorkshop(shown);
        s.vm.setLayerName(QStringLiteral("Sehr langer Name der ersten Folie zum Kürzen"),
                          QString::fromStdString(shown.layers[0].hex()));
        s.vm.setWeakFixNote(locf("Dünne Stege entfernt (%@ Bildpunkte verschmolzen).", {QStringLiteral("120")}) +
                            loc(" Mit ⌘Z rückgängig."));
        // The width follows the panel's minimum, so that longer texts in one language are not
        // squeezed, and the great height leaves room for the whole section without scrolling.
        s.panel->resize(std::max(320, s.panel->minimumSizeHint().width()), 2400);
        s.show();
        s.settleView();
        settleForPicture(s.panel.get());
        CollapsibleBox* box = s.panel->sectionBox(QString::fromUtf8(SidebarControlsView::workshopId));
        ASSERT_NE(box, nullptr);
        const QString path = QDir(folder).filePath(QStringLiteral("workshop_%1.png").arg(QString::fromUtf8(language)));
        EXPECT_TRUE(box->grab().save(path)) << path.toStdString();

        // The same results once a layer has moved: out of date until the next run.
        s.vm.setActiveLayerIndex(0);
        // Moving a layer after setWorkshop() is what makes the shown result out of date; in the
        // other order the note would not appear in the picture.
        s.vm.moveLayerDown();
        s.settleView();
        settleForPicture(s.panel.get());
        ASSERT_TRUE(s.find<QLabel>("workshopStaleNote")->isVisible());
        const QString stalePath =
            QDir(folder).filePath(QStringLiteral("workshop_stale_%1.png").arg(QString::fromUtf8(language)));
        EXPECT_TRUE(box->grab().save(stalePath)) << stalePath.toStdString();
    }
    // The language outlives the panels of the loop and stood at English last, so it is set back to
    // German for the tests that compare German texts.
    setStored("appLanguage", QStringLiteral("de"));
}

}  // namespace
