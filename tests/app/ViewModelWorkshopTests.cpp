// Workshop analysis and weak-spot repair through the view model: the busy flag, the notes and the undo
// step, widening and removing webs (with an island whose only link is a thin web), results of work that
// was overtaken by newer layers, and unusable motif widths or web sizes.

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/PaletteManager.h"
#include "LayerFixtures.h"
#include "StoredScaleRival.h"
#include "ViewModelTestSupport.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "viewmodel/WeakSpotRepair.h"
#include "../export/PdfTextReader.h"

using namespace stencil;
using namespace viewmodeltest;

namespace {

constexpr int W = 160;
constexpr int H = 150;
// 0.1 mm per work pixel: the default minimum web of 1.2 mm makes webs under 7 pixels thin.
constexpr double motifWidthMM = W * 0.1;

void openRect(MaskBytes& mask, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) mask[size_t(y) * W + size_t(x)] = 255;
}

// Left: an opening with a film island whose only link to the rest of the film is a 2-pixel web.
// Right: two openings parted by a 2-pixel web along 130 rows.
MaskBytes weakWebMask()
{
    MaskBytes mask(size_t(W) * H, 0);
    openRect(mask, 10, 10, 70, 70);
    for (int y = 30; y < 50; ++y)
        for (int x = 30; x < 50; ++x) mask[size_t(y) * W + size_t(x)] = 0;  // the island
    for (int y = 10; y < 30; ++y) mask[size_t(y) * W + 39] = mask[size_t(y) * W + 40] = 0;  // its web
    openRect(mask, 90, 10, 118, 140);
    openRect(mask, 120, 10, 150, 140);
    return mask;
}

StencilLayer layerOf(const MaskBytes& bytes)
{
    const Mask mask = makeMask(bytes);
    return StencilLayer(Uuid::random(), 0, StencilColor(40, 60, 200), mask, mask, mask, mask, {}, {}, {}, {}, false);
}

class ViewModelWorkshop : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
        model.setSplitMode(false);
        model.setSelectedEngine(TracingEngine::visionPoly);
        QCoreApplication::processEvents();  // the tracer change's re-trace finds no layers yet
        model.setLayers({layerOf(weakWebMask())});
        model.setWorkWidth(W);
        model.setWorkHeight(H);
    }
    void TearDown() override
    {
        drainBackgroundWork();
        QCoreApplication::processEvents();
        Preferences::shared().remove(appLanguageKey);
    }
    bool waitIdle() { return QTest::qWaitFor([&] { return !model.isAnalyzingWorkshop(); }, 20000); }

    InMemoryPreferencesStore preferences;
    StencilProjectViewModel model{preferences};
};

TEST_F(ViewModelWorkshop, AnalysisPublishesOnceAndRefusesWhileBusy)
{
    QSignalSpy published(&model, &StencilProjectViewModel::workshopChanged);
    model.analyzeWorkshop(motifWidthMM);
    EXPECT_TRUE(model.isAnalyzingWorkshop());
    model.analyzeWorkshop(motifWidthMM);
    model.fixWeakSpots(true, motifWidthMM);
    EXPECT_FALSE(model.canUndo()) << "the repair was refused while the analysis runs";
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(published.count(), 1);
    ASSERT_TRUE(model.workshop().has_value());
    ASSERT_EQ(model.workshop()->layers.size(), 1u);
    EXPECT_GT(model.workshop()->layers[0].thinCount, 0);
    EXPECT_DOUBLE_EQ(model.workshop()->fanMM, 32);
}

// The project report's paint figure needs the workshop analysis. Written before anyone ran it, the
// report runs it itself: the PDF carries the same paint and total the workshop shows after its own run,
// and the analysis's findings, never the request to start it.
TEST_F(ViewModelWorkshop, TheReportRunsTheMissingAnalysisForItsPaintFigure)
{
    // 1 mm per work pixel, so the paint shows in tenths of a millilitre; the 2-pixel webs stay thin.
    const double reportWidthMM = W * 1.0;
    model.setMinWebMM(5);
    ASSERT_FALSE(model.workshop().has_value());
    PaletteManager palette{preferences};
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("Bericht.pdf"));
    ASSERT_TRUE(model.exportReportPDF(QUrl::fromLocalFile(path), reportWidthMM, 5, QStringLiteral("Vinyl"), 40, 8,
                                      false, 5, palette));
    EXPECT_FALSE(model.workshop().has_value()) << "the report's analysis is its own, not published";
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // Read as a reader sees it: the PDF sets some words apart.
    const QString text = QString::fromStdString(exporttest::pdfJoinedText(
                                                    exporttest::pdfTextRuns(std::string(bytes.constData(), size_t(bytes.size())))))
                             .simplified();
    EXPECT_FALSE(text.contains(QStringLiteral("Analyse starten"))) << text.toStdString();

    model.analyzeWorkshop(reportWidthMM);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(model.workshop().has_value());
    ASSERT_GT(model.workshop()->totalML(), 0.05);
    const StencilProjectViewModel::CostTexts shown =
        StencilProjectViewModel::costTexts(model.motifCosts(reportWidthMM, 5, 40));
    ASSERT_TRUE(shown.paint.startsWith(QStringLiteral("Farbe: "))) << shown.paint.toStdString();
    EXPECT_TRUE(text.contains(shown.paint.simplified())) << shown.paint.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(shown.total.simplified())) << shown.total.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("bruchgefährdete Stelle(n) laut Werkstatt-Analyse")))
        << text.toStdString();
}

// An analysis describes the layers it was computed for. Every change of those layers that the window
// offers leaves it out of date until it runs again; changes beside the layers do not.
TEST_F(ViewModelWorkshop, EachLayerChangeLeavesTheAnalysisOutOfDate)
{
    MaskBytes small(size_t(W) * H, 0);
    openRect(small, 100, 100, 140, 140);
    StencilLayer light = layerOf(small);
    light.color = StencilColor(200, 230, 240);
    const auto waitComputed = [&] { return QTest::qWaitFor([&] { return !model.isComputing(); }, 20000); };
    struct Case {
        const char* change;
        std::function<void(StencilProjectViewModel&)> apply;
        bool stale;
    };
    const Case cases[] = {
        {"moved down", [](StencilProjectViewModel& vm) { vm.moveLayerDown(); }, true},
        {"dragged to the top", [](StencilProjectViewModel& vm) { vm.moveLayer({1}, 0); }, true},
        {"ordered light to dark", [](StencilProjectViewModel& vm) { vm.autoOrderLayersLightToDark(); }, true},
        {"recoloured", [](StencilProjectViewModel& vm) { vm.updateLayerColor(0, 10, 200, 10); }, true},
        {"bridged by hand", [](StencilProjectViewModel& vm) { vm.addManualBridge({20, 40}, {65, 40}); }, true},
        {"traced again", [&](StencilProjectViewModel& vm) {
             vm.retraceLayers();
             ASSERT_TRUE(waitComputed());
         }, true},
        {"other layer chosen", [](StencilProjectViewModel& vm) { vm.setActiveLayerIndex(1); }, false},
        {"named", [](StencilProjectViewModel& vm) { vm.setLayerName(QStringLiteral("Himmel"), QStringLiteral("#283CC8")); }, false},
        {"adhesive colour picked", [](StencilProjectViewModel& vm) { vm.setAdhesiveSelection({vm.layers()[0].id()}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        model.setLayers({layerOf(weakWebMask()), light});
        model.setActiveLayerIndex(0);
        model.setAdhesiveSelection({});
        model.analyzeWorkshop(motifWidthMM);
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(model.workshop().has_value());
        ASSERT_FALSE(model.workshopStale());
        const int64_t writes = model.layersRevision();
        c.apply(model);
        if (c.stale) ASSERT_GT(model.layersRevision(), writes) << "the change must reach the layers";
        EXPECT_EQ(model.workshopStale(), c.stale);
        ASSERT_TRUE(model.workshop().has_value()) << "the old figures stay for reference";
        model.analyzeWorkshop(motifWidthMM);
        ASSERT_TRUE(waitIdle());
        EXPECT_FALSE(model.workshopStale()) << "a new run is current again";
    }
    model.setLoadedImage(fixtures::flatPicture(4, 4, 1, 2, 3));
    EXPECT_FALSE(model.workshopStale()) << "without an analysis nothing is out of date";
}

// The analysis measures in millimetres of the motif width it was given, judges webs by the minimum web
// and spreads paint by the spray gun's fan and nozzle. A change of one of those leaves it out of date like
// a change of the layers; values it does not read, and a value written back as it was, do not.
TEST_F(ViewModelWorkshop, AChangeOfWhatTheAnalysisMeasuresWithLeavesItOutOfDate)
{
    const auto otherGun = std::find_if(SprayGun::all().begin(), SprayGun::all().end(), [](const SprayGun& gun) {
        return gun.fanMM != 32 && gun.nozzleMM != SprayGun::kDefaultNozzleMM;
    });
    ASSERT_NE(otherGun, SprayGun::all().end());
    struct Case {
        const char* change;
        std::function<void(StencilProjectViewModel&)> apply;
        bool stale;
    };
    const Case cases[] = {
        {"motif width", [](StencilProjectViewModel& vm) { vm.setMotifWidthMM(motifWidthMM * 2); }, true},
        {"motif width written as analysed", [](StencilProjectViewModel& vm) { vm.setMotifWidthMM(motifWidthMM); }, false},
        {"minimum web", [](StencilProjectViewModel& vm) { vm.setMinWebMM(vm.minWebMM() + 0.5); }, true},
        {"minimum web changed and changed back", [](StencilProjectViewModel& vm) {
             const double was = vm.minWebMM();
             vm.setMinWebMM(was + 0.5);
             vm.setMinWebMM(was);
         }, false},
        {"softness, which gives the fan without a gun", [](StencilProjectViewModel& vm) {
             vm.setSpraySoftness(vm.spraySoftness() + 2);
         }, true},
        {"grain", [](StencilProjectViewModel& vm) { vm.setSprayGrain(vm.sprayGrain() + 0.1); }, false},
        {"spray gun", [&](StencilProjectViewModel& vm) { vm.applySprayGun(QString::fromStdString(otherGun->id)); }, true},
        {"frame margin", [](StencilProjectViewModel& vm) { vm.setFrameMarginMM(7.0); }, false},
        {"back to no gun", [](StencilProjectViewModel& vm) { vm.applySprayGun(QStringLiteral("custom")); }, true},
    };
    model.setMotifWidthMM(motifWidthMM);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        model.analyzeWorkshop(motifWidthMM);
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(model.workshop().has_value());
        ASSERT_FALSE(model.workshopStale());
        c.apply(model);
        EXPECT_EQ(model.workshopStale(), c.stale);
        EXPECT_EQ(model.workshopSettingsStale(), c.stale);
        EXPECT_FALSE(model.workshopLayersStale()) << "the layers are the same";
    }

    // A value changed while the analysis runs: its result is out of date as soon as it arrives.
    model.analyzeWorkshop(motifWidthMM);
    ASSERT_TRUE(model.isAnalyzingWorkshop());
    model.setMinWebMM(model.minWebMM() + 0.5);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(model.workshop().has_value());
    EXPECT_TRUE(model.workshopStale());
}

// Out of date, the analysis no longer speaks for the films: the pre-export check leaves its findings
// out, the costs have no paint from it, and the report runs the analysis of the films it describes.
TEST_F(ViewModelWorkshop, AnOutOfDateAnalysisIsNotQuoted)
{
    const QString weakFinding = QStringLiteral("bruchgefährdete Stelle(n) laut Werkstatt-Analyse");
    const auto findsWeakSpots = [&] {
        const std::vector<PreflightIssue> issues = model.preflightIssues(motifWidthMM, 5, 8, false, 5);
        return std::any_of(issues.begin(), issues.end(),
                           [&](const PreflightIssue& i) { return i.text.contains(weakFinding); });
    };
    const double reportWidthMM = W * 1.0;  // paint in tenths of a millilitre
    model.setMinWebMM(5);
    model.analyzeWorkshop(reportWidthMM);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(findsWeakSpots());
    const QString currentPaint = StencilProjectViewModel::costTexts(model.motifCosts(reportWidthMM, 5, 40)).paint;
    ASSERT_TRUE(currentPaint.startsWith(QStringLiteral("Farbe: "))) << currentPaint.toStdString();
    ASSERT_FALSE(currentPaint.contains(QStringLiteral("Analyse starten")));

    // A recalculation brings a film with a quarter of the open area and no thin webs.
    MaskBytes smaller(size_t(W) * H, 0);
    openRect(smaller, 10, 10, 70, 70);
    model.setLayers({layerOf(smaller)});
    ASSERT_TRUE(model.workshopStale());
    EXPECT_FALSE(findsWeakSpots()) << "the old analysis' weak spots are not the film's";
    EXPECT_EQ(StencilProjectViewModel::costTexts(model.motifCosts(reportWidthMM, 5, 40)).paint,
              QStringLiteral("Farbe: Analyse starten für den Verbrauch"));

    PaletteManager palette{preferences};
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("Bericht.pdf"));
    ASSERT_TRUE(model.exportReportPDF(QUrl::fromLocalFile(path), reportWidthMM, 5, QStringLiteral("Vinyl"), 40, 8,
                                      false, 5, palette));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    const QString text = QString::fromStdString(exporttest::pdfJoinedText(
                                                    exporttest::pdfTextRuns(std::string(bytes.constData(), size_t(bytes.size())))))
                             .simplified();
    EXPECT_FALSE(text.contains(currentPaint.simplified())) << "the stale paint figure: " << currentPaint.toStdString();
    EXPECT_FALSE(text.contains(weakFinding)) << text.toStdString();

    model.analyzeWorkshop(reportWidthMM);
    ASSERT_TRUE(waitIdle());
    const QString freshPaint = StencilProjectViewModel::costTexts(model.motifCosts(reportWidthMM, 5, 40)).paint;
    ASSERT_NE(freshPaint, currentPaint);
    EXPECT_TRUE(text.contains(freshPaint.simplified())) << freshPaint.toStdString() << "\n" << text.toStdString();
}

TEST_F(ViewModelWorkshop, NothingStartsWithoutLayersWorkImageOrUsableMotifWidth)
{
    const double unusable[] = {0, -5, std::nan(""), std::numeric_limits<double>::infinity()};
    for (double width : unusable) {
        model.analyzeWorkshop(width);
        model.fixWeakSpots(false, width);
        EXPECT_FALSE(model.isAnalyzingWorkshop()) << width;
        EXPECT_FALSE(model.canUndo()) << width;
    }
    model.setWorkWidth(0);
    model.analyzeWorkshop(motifWidthMM);
    model.fixWeakSpots(true, motifWidthMM);
    EXPECT_FALSE(model.isAnalyzingWorkshop());
    model.setWorkWidth(W);
    model.setLayers({});
    model.analyzeWorkshop(motifWidthMM);
    EXPECT_FALSE(model.isAnalyzingWorkshop());
}

TEST_F(ViewModelWorkshop, WideningShrinksOnlyOpeningsAndLeavesOneUndoStep)
{
    const MaskBytes before = weakWebMask();
    model.fixWeakSpots(true, motifWidthMM);
    EXPECT_TRUE(model.canUndo()) << "the step is recorded at the start";
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.workshop().has_value() && !model.isAnalyzingWorkshop(); }, 20000))
        << "the analysis runs again on the repaired layers";

    const StencilLayer& layer = model.layers().at(0);
    int64_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == (*layer.maskA)[i]) continue;
        ++changed;
        ASSERT_EQ(before[i], 255) << "only openings change when widening";
        EXPECT_EQ((*layer.rawMaskA)[i], 0);
    }
    ASSERT_GT(changed, 1000) << "the count is written without grouping";
    EXPECT_EQ(model.weakFixNote(), QStringLiteral("Stege verbreitert (%1 Bildpunkte angepasst). Mit Strg+Z rückgängig.")
                                       .arg(changed));
    EXPECT_FALSE(layer.pathsA.empty()) << "the repaired layer is traced again";
    EXPECT_EQ(layer.pathsB, layer.pathsA) << "outside split mode part B is part A";

    model.undo();
    EXPECT_EQ(*model.layers().at(0).maskA, before);
    EXPECT_FALSE(model.canUndo());
}

TEST_F(ViewModelWorkshop, RemovingKeepsTheOnlyLinkOfAnIsland)
{
    const MaskBytes before = weakWebMask();
    model.fixWeakSpots(false, motifWidthMM);
    ASSERT_TRUE(waitIdle());

    const MaskBytes& after = *model.layers().at(0).maskA;
    for (int y = 10; y < 30; ++y)
        for (int x = 39; x <= 40; ++x) ASSERT_EQ(after[size_t(y) * W + size_t(x)], 0) << "island link at " << x << "," << y;
    int64_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        ++changed;
        ASSERT_EQ(before[i], 0) << "only film changes when removing";
    }
    EXPECT_EQ(changed, 2 * 130) << "exactly the web between the two openings merges";
    EXPECT_EQ(model.weakFixNote(),
              QStringLiteral("Dünne Stege entfernt (260 Bildpunkte verschmolzen). Mit Strg+Z rückgängig."));
}

// A repair that merged a single pixel says so in the singular.
TEST_F(ViewModelWorkshop, OneMergedPixelIsNamedInTheSingular)
{
    MaskBytes mask(size_t(W) * H, 0);
    openRect(mask, 40, 40, 60, 41);  // two slits in one row, one film pixel between them
    openRect(mask, 61, 40, 80, 41);
    model.setLayers({layerOf(mask)});
    model.fixWeakSpots(false, motifWidthMM);
    ASSERT_TRUE(waitIdle());
    int64_t changed = 0;
    for (size_t i = 0; i < mask.size(); ++i) changed += mask[i] != (*model.layers().at(0).maskA)[i];
    ASSERT_EQ(changed, 1);
    EXPECT_EQ(model.weakFixNote(), QStringLiteral("Dünne Stege entfernt (1 Bildpunkt verschmolzen). Mit Strg+Z rückgängig."));
}

TEST_F(ViewModelWorkshop, RepairWithoutThinWebsSaysSoAndStillRecordsAStep)
{
    MaskBytes solid(size_t(W) * H, 0);
    openRect(solid, 20, 20, 60, 60);
    model.setLayers({layerOf(solid)});
    const int64_t revision = model.layersRevision();
    model.fixWeakSpots(false, motifWidthMM);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(model.weakFixNote(), QStringLiteral("Keine Schwachstellen gefunden."));
    EXPECT_GT(model.layersRevision(), revision) << "the layers are published again";
    EXPECT_EQ(*model.layers().at(0).maskA, solid);
    EXPECT_TRUE(model.canUndo());
}

TEST_F(ViewModelWorkshop, SplitModeRestrictsPartBFromItsRawMaskAgain)
{
    model.setSplitMode(true);
    StencilLayer layer = layerOf(weakWebMask());
    // Raw part B equal to part A: after the repair nothing differs, so part B disappears.
    model.setLayers({layer});
    model.fixWeakSpots(false, motifWidthMM);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(model.layers().at(0).maskB, nullptr);
    EXPECT_TRUE(model.layers().at(0).pathsB.empty());
}

// Work that started from layers no longer shown publishes nothing: a load, recalculation or edit that
// finished meanwhile keeps its layers.
TEST_F(ViewModelWorkshop, OvertakenRepairAndAnalysisAreDropped)
{
    model.fixWeakSpots(false, motifWidthMM);
    MaskBytes other(size_t(W) * H, 0);
    openRect(other, 5, 5, 25, 25);
    const StencilLayer newer = layerOf(other);
    model.setLayers({newer});  // a load publishing before the repair does
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(model.layers().size(), 1u);
    EXPECT_EQ(model.layers()[0].id(), newer.id());
    EXPECT_EQ(*model.layers()[0].maskA, other);
    EXPECT_TRUE(model.weakFixNote().isEmpty());
    drainBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.workshop().has_value()) << "no follow-up analysis of dropped work";

    model.analyzeWorkshop(motifWidthMM);
    model.setLoadedImage(fixtures::flatPicture(4, 4, 1, 2, 3));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(model.workshop().has_value()) << "the figures belong to another picture";

    model.analyzeWorkshop(motifWidthMM);
    model.setLayers({layerOf(weakWebMask())});
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(model.workshop().has_value()) << "the figures belong to other layers";
}

// A minimum web far beyond the picture (the field has no upper limit) must neither overflow a radius
// nor keep the repair busy for ages.
TEST_F(ViewModelWorkshop, ARepairKeepsItsLayersScaleWhileAnotherRunStoresItsOwn)
{
    WeakSpotRepair::Settings settings;
    settings.width = W;
    settings.height = H;
    settings.checkRadius = 3;
    settings.tracer = TracingEngine::smoothFit;
    settings.traceMMPerPx = 0.1;
    const std::vector<StencilLayer> layers = {layerOf(weakWebMask())};
    StencilEngine quiet;
    const WeakSpotRepair::Result alone = WeakSpotRepair::repair(layers, settings, quiet);
    ASSERT_GT(alone.changedPixels, 0);
    const double rivalScale = 2.0;
    EXPECT_NE(alone.layers[0].pathsA, quiet.traceContours(maskBytes(alone.layers[0].maskA), W, H, settings.tracer,
                                                          settings.epsilon, 0, rivalScale))
        << "the two scales must give different contours for this test to see a mix-up";

    StencilEngine shared;
    StoredScaleRival rival(shared, rivalScale);
    for (int run = 0; run < 8; ++run) {
        const WeakSpotRepair::Result beside = WeakSpotRepair::repair(layers, settings, shared);
        ASSERT_EQ(beside.layers.size(), 1u);
        EXPECT_EQ(beside.layers[0].pathsA, alone.layers[0].pathsA) << "run " << run;
    }
}

TEST_F(ViewModelWorkshop, HugeMinimumWebIsClampedToThePicture)
{
    EXPECT_EQ(WeakSpotRepair::widenRadius(1e300, 0.1, W, H), W);
    EXPECT_EQ(WeakSpotRepair::checkRadius(1e300, 0.1, W, H), W);
    EXPECT_EQ(WeakSpotRepair::widenRadius(std::nan(""), 0.1, W, H), 1);
    EXPECT_EQ(WeakSpotRepair::widenRadius(1.2, 0, W, H), 1);
    EXPECT_EQ(WeakSpotRepair::widenRadius(3.0, 0.5, W, H), 3);

    model.setMinWebMM(1e300);
    model.fixWeakSpots(true, motifWidthMM);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(model.weakFixNote().isEmpty());
    ASSERT_TRUE(waitIdle());
}

}  // namespace
