// Production figures through the view model (with their caches) and the layer-count suggestion,
// including a suggestion that finishes after its picture was replaced.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "FakeDelay.h"
#include "LayerFixtures.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "ViewModelTestSupport.h"

using namespace stencil;
using namespace viewmodeltest;

namespace {

// Checks figures that can be worked out by hand: the first fixture loads four layers with known
// outlines, so film counts, cut lengths and tile plans follow from simple sums. To tell a cached
// answer from a fresh one, tests plant a false value through a ForTesting accessor; if it comes
// back the cache replied, and if the true value returns it was recomputed. The second fixture can
// swap in an analyser that waits at a gate, so that a test decides which of two analyses ends
// first. Both fixtures drain background work after each test.
StencilLayer layerWithPartB(bool partB)
{
    StencilLayer layer = fixtures::layerOfColor(10, 20, 30);
    layer.pathsA = {fixtures::rectanglePath(0, 0, 10, 10)};
    layer.pathsB = partB ? PathList{fixtures::rectanglePath(0, 0, 5, 5)} : PathList{};
    if (partB) layer.maskB = makeMask(MaskBytes(4, 255));
    return layer;
}

class ViewModelProduction : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three layers have both films and the last has film A only, so split mode counts 4 + 3 =
        // 7 films. The fourth layer is also the one with a single opening in all, which the
        // part-film test relies on.
        model.setLayers({layerWithPartB(true), layerWithPartB(true), layerWithPartB(true), layerWithPartB(false)});
        model.setImageSize({100, 50});
        model.setWorkWidth(100);
        model.setWorkHeight(50);
    }
    void TearDown() override { drainBackgroundWork(); }

    // Members are built in declaration order, so the store has to stand before the model that is
    // constructed from it.
    InMemoryPreferencesStore preferences;
    StencilProjectViewModel model{preferences};
};

TEST_F(ViewModelProduction, FilmCounts)
{
    EXPECT_EQ(model.foilCount(), 7) << "split mode, 4 layers of which 3 have a part B";
    model.setSplitMode(false);
    EXPECT_EQ(model.foilCount(), 4);
    model.setSplitMode(true);

    // The effective count stays within 1 to 8: a request for 0 gives 1 and one for 12 gives 8.
    model.setSubFoilCount(0);
    EXPECT_EQ(model.effectiveSubFoilCount(), 1);
    model.setSubFoilCount(12);
    EXPECT_EQ(model.effectiveSubFoilCount(), 8);
    // Adhesive mode overrides the 12 that is still set: one part and one film, whatever the split
    // mode and the number of layers.
    model.setIsAdhesive(true);
    EXPECT_EQ(model.effectiveSubFoilCount(), 1);
    EXPECT_EQ(model.foilCount(), 1);
    // Adhesive mode goes off first, so the single film that follows is owed to bleach mode alone.
    model.setIsAdhesive(false);
    model.setIsBleachMode(true);
    EXPECT_EQ(model.foilCount(), 1);
}

TEST_F(ViewModelProduction, PartFilmsAreSplitForAllLayersOncePerRevision)
{
    model.setSubFoilCount(2);
    // Valid indexes here are 0 to 3, so -1 and 4 lie just outside at either end.
    EXPECT_TRUE(model.subFoilParts(-1).empty());
    EXPECT_TRUE(model.subFoilParts(4).empty());
    EXPECT_FALSE(model.subFoilCache().has_value()) << "an index outside computes nothing";

    // Asking for one layer fills the cache for all four, which is why partsPerLayer has four
    // entries although only index 3 was requested.
    const auto parts = model.subFoilParts(3);
    ASSERT_TRUE(model.subFoilCache().has_value());
    EXPECT_EQ(model.subFoilCache()->partsPerLayer.size(), 4u);
    EXPECT_EQ(model.subFoilCache()->revision, model.layersRevision());
    ASSERT_EQ(parts.size(), 1u) << "one opening cannot be spread";
    EXPECT_EQ(parts[0].paths, model.layers()[3].pathsA);

    // The cache answers while the revision, count and mode hold; a new revision computes anew.
    model.subFoilCacheForTesting()->partsPerLayer[3].push_back({"X", false, {}});
    EXPECT_EQ(model.subFoilParts(3).size(), 2u);
    EXPECT_EQ(model.foilCount(), 2 + 2 + 2 + 2);  // A and B of three layers, the doctored two of the fourth
    // The toggle serves here as a change that gives the layers a new revision; the planted part
    // "X" vanishes because the parts are split again.
    model.toggleAdhesiveColor(model.layers()[0].id());
    EXPECT_EQ(model.subFoilParts(3).size(), 1u);
}

TEST_F(ViewModelProduction, CuttingFiguresUseTheCachedLength)
{
    // Lengths: 40 per film A, 20 per film B → 4 × 40 + 3 × 20 = 220 px; 100 px for 200 mm: 2 mm per px.
    const auto stats = model.totalCuttingStats(200, 3);
    EXPECT_NEAR(stats.meters, 0.44, 1e-12);
    // 440 / 3 is 146.67, so the seconds are cut off, not rounded to 147.
    EXPECT_EQ(stats.estimatedTimeSec, 146);  // 440 mm at 3 mm/s
    // A speed of 0 counts as 1 mm/s, which avoids a division by zero: 440 mm take 440 s.
    EXPECT_EQ(model.totalCuttingStats(200, 0).estimatedTimeSec, 440);
    ASSERT_TRUE(model.statsCache().has_value());

    model.statsCacheForTesting()->cutLengthMM = 1000;  // the cache is what answers while its keys hold
    // The speed differs from the earlier calls and the planted length still answers, so speed is
    // not one of the cache's keys; only the time is worked out anew from the length.
    EXPECT_EQ(model.totalCuttingStats(200, 1).estimatedTimeSec, 1000);
    // Without split mode only the A films count: 4 × 40 = 160 px. The width passed next is 100 mm
    // for 100 px, so 1 px is 1 mm and 1 mm/s gives 160 s.
    model.setSplitMode(false);
    EXPECT_EQ(model.totalCuttingStats(100, 1).estimatedTimeSec, 160);

    // The 50 × 50 outline is 200 px long. It supplies the whole length in adhesive mode as long as
    // no layer has been picked by toggleAdhesiveColor.
    model.setSingleAdhesivePaths({fixtures::rectanglePath(0, 0, 50, 50)});
    model.setIsAdhesive(true);
    EXPECT_EQ(model.totalCuttingStats(100, 1).estimatedTimeSec, 200);
    model.toggleAdhesiveColor(model.layers()[3].id());
    EXPECT_EQ(model.totalCuttingStats(100, 1).estimatedTimeSec, 40) << "only the selected layer's film A";

    // With a width of 0 there is no scale from pixels to millimetres, so the result is the default
    // stats, not a division by zero.
    model.setImageSize({0, 0});
    EXPECT_EQ(model.totalCuttingStats(100, 1), ProductionFigures::CuttingStats{}) << "no picture";
}

TEST_F(ViewModelProduction, TilesFormatsAndWeeding)
{
    model.setWorkWidth(1200);
    model.setWorkHeight(300);
    // Neighbouring tiles share 10 mm. Each column after the first adds at most 580 - 10 = 570 mm,
    // and (1200 - 10) / 570 = 2.09 rounds up to 3 columns. Their width is (1200 + 2 × 10) / 3 =
    // 406.67 and the step is 10 less; 2 × 396.67 + 406.67 gives 1200 again.
    const TilePlan plan = model.tilePlan(1200, 10);  // usable bed width 580 of the default 600
    EXPECT_EQ(plan.nx, 3);
    EXPECT_NEAR(plan.tileW, 406.6667, 1e-4);
    EXPECT_NEAR(plan.stepX, 396.6667, 1e-4);
    EXPECT_EQ(plan.ny, 1);
    EXPECT_DOUBLE_EQ(plan.tileH, 300);
    // Every ordered comparison with NaN is false, so a limit written as a plain comparison can let
    // it through; the plan must still end with a finite number of columns.
    model.setTileBedW(std::nan(""));
    EXPECT_EQ(model.tilePlan(1200, 10).nx, 60) << "a bed that is not a number is the smallest usable side";

    EXPECT_FALSE(model.formatSizeMM().has_value());
    model.setFormatID("custom");
    // A custom side of 5 comes out as 10, while 400 is kept. Landscape then exchanges the two
    // sides of this limited size.
    model.setFormatCustomW(5);
    model.setFormatCustomH(400);
    EXPECT_EQ(model.formatSizeMM(), (Size{10, 400}));
    model.setFormatLandscape(true);
    EXPECT_EQ(model.formatSizeMM(), (Size{400, 10}));
    model.setFormatID(QString::fromStdString(StencilProjectViewModel::formats().front().id));
    EXPECT_TRUE(model.formatSizeMM().has_value());
    model.setFormatID("no-such-format");
    EXPECT_FALSE(model.formatSizeMM().has_value());

    // Both values are pulled to 10 from opposite directions: the grid is raised from 1, the gap is
    // lowered from 20.
    model.setWeedingGridMM(1);
    model.setWeedingGapMM(20);
    EXPECT_EQ(model.weedingGridEffective(), 10);
    EXPECT_EQ(model.weedingGapEffective(), 10);
}

// ---- Layer-count suggestion ----

class ViewModelLayerSuggestion : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The gate opens first because a test that stops at a failed ASSERT may leave an analysis
        // waiting there, and draining could not finish. Handling events last lets late results
        // arrive while the model still exists.
        gate->open();
        drainBackgroundWork();
        QCoreApplication::processEvents();
    }
    // An analysis that reports `economy` = the picture's width, held at the gate for `slowPicture`.
    void useFakeAnalysis(ImageRef slowPicture)
    {
        // The gate and the counter are captured as shared pointers by value, so they stay alive
        // for as long as the analyser does. The counter is atomic because the analysis runs beside
        // the test.
        model.setLayerSuggestionAnalyzer([gate = gate, slowPicture, calls = calls](const ImageRef& picture, RGBInt) {
            // Counted before the wait, so an analysis held at the gate is included.
            ++*calls;
            if (picture == slowPicture) gate->wait();
            LayerSuggestion s;
            s.economy = s.balanced = s.detailed = picture->width();
            return s;
        });
    }
    bool waitUntilIdle()
    {
        // qWaitFor keeps handling events while it waits, which a result coming from background
        // work needs to reach the model; after 10 seconds it gives up and returns false.
        return QTest::qWaitFor([&] { return !model.isAnalyzingLayers(); }, 10000);
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    InMemoryPreferencesStore preferences;
    StencilProjectViewModel model{preferences};
};

TEST_F(ViewModelLayerSuggestion, AnalysesTheShownPictureOnceAtATime)
{
    model.analyzeLayerSuggestion();
    EXPECT_FALSE(model.isAnalyzingLayers()) << "no picture";

    const ImageRef picture = fixtures::pictureOf(
        32, 32, [](int x, int) { return x < 16 ? std::tuple{255, 255, 255} : std::tuple{200, 30, 30}; });
    model.setLoadedImage(picture);
    // The spy starts after the picture is set, so it sees only the analysis: one change to busy
    // and one back. A second run started by the repeated call would show up as more.
    QSignalSpy busy(&model, &StencilProjectViewModel::isAnalyzingLayersChanged);
    model.analyzeLayerSuggestion();
    model.analyzeLayerSuggestion();  // the same picture is being analysed already
    EXPECT_TRUE(model.isAnalyzingLayers());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(busy.count(), 2);
    ASSERT_TRUE(model.layerSuggestion().has_value());
    EXPECT_EQ(model.layerSuggestion()->errors.size(), 15u);
    EXPECT_EQ(model.layerSuggestion()->economy, 1) << "two flat colours, one of them the white ground";

    model.setLoadedImage(picture);
    EXPECT_FALSE(model.layerSuggestion().has_value()) << "a shown picture clears the suggestion";
}

TEST_F(ViewModelLayerSuggestion, ASuggestionForAReplacedPictureIsDropped)
{
    const ImageRef oldPicture = fixtures::flatPicture(7, 7, 1, 2, 3);
    const ImageRef newPicture = fixtures::flatPicture(9, 9, 4, 5, 6);
    useFakeAnalysis(oldPicture);
    model.setLoadedImage(oldPicture);
    model.analyzeLayerSuggestion();
    // Replacing the picture only makes sense once the analysis of the old one has really begun,
    // hence the wait until it stands at the gate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, 10000));

    model.setLoadedImage(newPicture);
    gate->open();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(model.layerSuggestion().has_value()) << "the old picture's counts are not shown for the new one";
}

TEST_F(ViewModelLayerSuggestion, TheNewPicturesSuggestionIsNotOverwrittenByTheOldOne)
{
    const ImageRef oldPicture = fixtures::flatPicture(7, 7, 1, 2, 3);
    const ImageRef newPicture = fixtures::flatPicture(9, 9, 4, 5, 6);
    useFakeAnalysis(oldPicture);
    model.setLoadedImage(oldPicture);
    model.analyzeLayerSuggestion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, 10000));

    model.setLoadedImage(newPicture);
    model.analyzeLayerSuggestion();  // the new picture may be analysed at once
    // The old analysis is still held at the gate here, so becoming idle depends on the newest
    // analysis alone. The economy of 9 is the new picture's width; the old one would give 7.
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(model.layerSuggestion().has_value());
    EXPECT_EQ(model.layerSuggestion()->economy, 9);

    gate->open();
    // The late result must get its chance to arrive before the check; without draining and
    // handling events, 9 could still be there merely because nothing had come in yet.
    drainBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.layerSuggestion()->economy, 9);
    EXPECT_FALSE(model.isAnalyzingLayers());
    EXPECT_EQ(*calls, 2);
}

}  // namespace
