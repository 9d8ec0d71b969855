// Picture load, recalculation and re-trace through the shared task slot: what gets published, what is
// dropped, and in which order the computations run.

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <limits>

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/CieLab.h"
#include "HeldSegmenter.h"
#include "StoredScaleRival.h"
#include "ViewModelTestSupport.h"

using namespace stencil;
using namespace viewmodeltest;

namespace {

// Runs loads, recalculations and re-traces on small generated pictures and checks which results
// are published, which are dropped and in what order they come. Requests are queued and start when
// the event loop turns, so a test attaches its signal spies first, makes its requests, then lets
// settle() run the loop until the model is idle. This fixture owns one model with a fake subject
// finder. The tests on subject search build their own models around a segmenter that holds its
// search until released, which lets them act in the middle of a computation.
class ViewModelPipeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The name has two dots so that a test can tell cutting the last extension from cutting at
        // the first dot.
        threeColours = writePicture(folder, QStringLiteral("photo.final.png"), threeColourPicture());
        twoColours = writePicture(folder, QStringLiteral("second.png"), twoColourPicture());
    }
    void TearDown() override { drainBackgroundWork(); }

    void load(const QUrl& file, int kLayers = 3, bool keepProjectEdits = false)
    {
        // Apart from the layer count, the model's present values are passed back in, so a load
        // changes no other setting. The 200.0 is the motif width in millimetres.
        model.loadImage(file, kLayers, model.bridgeWidth(), 200.0, model.splitMode(), model.bleedPx(), model.cleanVal(),
                        model.isAdhesive(), keepProjectEdits);
    }
    void recalculate(int kLayers)
    {
        model.recalculateLayers(kLayers, model.rdpEpsilon(), model.bridgeWidth(), 200.0, model.splitMode(),
                                model.bleedPx(), model.cleanVal(), model.isAdhesive());
    }
    // Leaves an idle model with layers, the starting point for tests that look at a second
    // computation.
    void loadAndSettle(const QUrl& file, int kLayers = 3)
    {
        load(file, kLayers);
        ASSERT_TRUE(settle(model));
        ASSERT_FALSE(model.layers().empty());
    }

    QTemporaryDir folder;
    QUrl threeColours;
    QUrl twoColours;
    InMemoryPreferencesStore preferences;
    // Declared before the model because members are built in this order and the model's
    // constructor takes both the store and the segmenter.
    std::shared_ptr<FakeSegmenter> segmenter = std::make_shared<FakeSegmenter>();
    StencilProjectViewModel model{preferences, segmenter};
};

TEST_F(ViewModelPipeline, ALoadPublishesPictureWorkImageAndLayers)
{
    QSignalSpy layersChanged(&model, &StencilProjectViewModel::layersChanged);
    QSignalSpy autoSaves(&model, &StencilProjectViewModel::autoSaveDue);
    // Both values are leftovers a new picture must not inherit: index 4 lies outside the three
    // layers to come, and the bridge start belongs to the old picture.
    model.setActiveLayerIndex(4);
    model.setBridgeStartPoint(Point{3, 4});
    load(threeColours);
    EXPECT_TRUE(model.isComputing());
    // The start point goes when the load is requested, not when its result arrives.
    EXPECT_FALSE(model.bridgeStartPoint().has_value());
    ASSERT_TRUE(settle(model));

    EXPECT_EQ(model.loadedImageURL(), threeColours);
    EXPECT_EQ(model.baseName(), QStringLiteral("photo.final"));  // only the last extension goes
    ASSERT_NE(model.loadedImage(), nullptr);
    EXPECT_EQ(model.imageSize(), (Size{120, 90}));               // a small picture keeps its size
    EXPECT_EQ(model.workWidth(), 120);
    EXPECT_EQ(model.workHeight(), 90);
    // Without area edits and without scaling, the work image is the very same object as the loaded
    // picture.
    EXPECT_EQ(model.currentWorkCGImage(), model.loadedImage());
    EXPECT_NE(model.uneditedWorkCGImage(), nullptr);
    EXPECT_EQ(model.layers().size(), 3u);
    EXPECT_EQ(layersChanged.count(), 1);
    EXPECT_EQ(model.activeLayerIndex(), 0);
    ASSERT_TRUE(model.separationReport().has_value());
    EXPECT_EQ(model.separationReport()->produced, 3);
    for (const StencilLayer& layer : model.layers()) {
        // Masks hold one byte for each work pixel, so 120 by 90 gives 10800.
        EXPECT_EQ(maskBytes(layer.maskA).size(), 120u * 90u);
        EXPECT_FALSE(layer.pathsA.empty());
    }
    // The trace scale of this picture: 200 mm over 120 work pixels.
    EXPECT_NEAR(model.traceMMPerPx(), 200.0 / 120.0, 1e-9);
    // The save is signalled by a timer some time after the publication, so the test has to wait
    // for it beyond settle().
    EXPECT_TRUE(autoSaves.wait(2000));
    EXPECT_DOUBLE_EQ(model.motifWidthMM(), 200.0);
}

TEST_F(ViewModelPipeline, TheInjectedSubjectFinderCutsOutTheSubject)
{
    // Switched on before the load, so that the load's own separation asks the injected segmenter
    // for the subject.
    model.setRemoveBackground(true);
    loadAndSettle(threeColours);
    EXPECT_GT(segmenter->calls.load(), 0);
}

TEST_F(ViewModelPipeline, ThreeRecalculationsInOneTurnStartOneSeparationWithTheLastSettings)
{
    loadAndSettle(threeColours);
    QSignalSpy separations(&model, &StencilProjectViewModel::separationStarted);
    // The event loop does not run between these calls, so they collapse into one request and the 4
    // in the middle never reaches a separation.
    recalculate(2);
    recalculate(4);
    recalculate(2);
    EXPECT_EQ(model.kLayers(), 3);  // nothing is applied before the turn ends
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(separations.count(), 1);
    EXPECT_EQ(model.kLayers(), 2);
    EXPECT_EQ(model.layers().size(), 2u);
}

TEST_F(ViewModelPipeline, ARecalculationKeepsTheActiveLayerWithinTheNewLayers)
{
    loadAndSettle(threeColours, 6);
    // Index 5 is the last of six layers. With three layers left it is clamped to the new last one,
    // 2, instead of falling back to 0.
    model.setActiveLayerIndex(5);
    recalculate(3);
    ASSERT_TRUE(settle(model));
    ASSERT_EQ(model.layers().size(), 3u);
    EXPECT_EQ(model.activeLayerIndex(), 2);

    model.setActiveLayerIndex(1);
    recalculate(3);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.activeLayerIndex(), 1);
}

TEST_F(ViewModelPipeline, ASecondLoadPublishesOnlyItsOwnPictureAndStaysComputingUntilItEnds)
{
    QSignalSpy layersChanged(&model, &StencilProjectViewModel::layersChanged);
    std::vector<bool> computingStates;
    QObject::connect(&model, &StencilProjectViewModel::isComputingChanged,
                     [&] { computingStates.push_back(model.isComputing()); });
    load(threeColours);
    // Requested before the first load could publish, so the first result has to be dropped: one
    // layersChanged in all, and it is the second picture's.
    load(twoColours);
    ASSERT_TRUE(settle(model));

    EXPECT_EQ(model.loadedImageURL(), twoColours);
    EXPECT_EQ(model.baseName(), QStringLiteral("second"));
    EXPECT_EQ(model.imageSize(), (Size{100, 100}));
    EXPECT_EQ(layersChanged.count(), 1);
    // Computing from the first start until the second load's end, never off in between.
    ASSERT_FALSE(computingStates.empty());
    EXPECT_FALSE(computingStates.back());
    // Each state except the last must be on. Writing i + 1 < size() avoids subtracting from an
    // unsigned size.
    for (size_t i = 0; i + 1 < computingStates.size(); ++i) EXPECT_TRUE(computingStates[i]);
}

TEST_F(ViewModelPipeline, AfterEveryComputationUndoAndRedoAreUnavailable)
{
    loadAndSettle(threeColours);
    // Two snapshots and one undo leave a step on either side, so both canUndo and canRedo have
    // something to lose.
    model.pushHistory();
    model.pushHistory();
    model.undo();
    ASSERT_TRUE(model.canUndo());
    ASSERT_TRUE(model.canRedo());
    recalculate(2);
    ASSERT_TRUE(settle(model));
    EXPECT_FALSE(model.canUndo());
    EXPECT_FALSE(model.canRedo());
    EXPECT_TRUE(model.undoStack().empty());

    model.pushHistory();
    ASSERT_TRUE(model.canUndo());
    // A re-trace replaces the contours without a new separation, yet it clears the history just as
    // a recalculation does.
    model.setSelectedEngine(TracingEngine::visionPoly);
    ASSERT_TRUE(settle(model));
    EXPECT_FALSE(model.canUndo());
    EXPECT_FALSE(model.canRedo());
}

TEST_F(ViewModelPipeline, ReloadingTheSamePictureKeepsItsAreaEditsAnotherPictureDropsThem)
{
    loadAndSettle(threeColours);
    const AreaEdit edit(0.5, 0.5, 10, 10, std::vector<int64_t>{0, 0, 0}, std::string("brush"),
                        std::vector<double>{0.45, 0.5, 0.55, 0.5}, 0.05);
    model.setAreaEdits({edit});
    // keepProjectEdits is false here; the edits survive because this is the picture already
    // loaded.
    load(threeColours);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.areaEdits().size(), 1u);
    // Differing from the unedited image shows that the edit was painted into the fresh work image,
    // not merely kept in the list.
    EXPECT_NE(model.currentWorkCGImage()->data(), model.uneditedWorkCGImage()->data());  // replayed

    load(twoColours);
    ASSERT_TRUE(settle(model));
    EXPECT_TRUE(model.areaEdits().empty());
}

// A brush stroke elsewhere moves a layer's colour a little; the name the user gave it follows it to the new
// colour through a recalculation and through a reload of the same picture. Another picture starts without
// names: its colours are not the ones named.
TEST_F(ViewModelPipeline, LayerNamesFollowTheirLayerThroughANewSeparationButNotToAnotherPicture)
{
    // Finds the layer by its hue, since a new separation may order the layers differently. The
    // colour is returned as a copy and so outlives the layer list it came from.
    const auto reddest = [this] {
        const auto& layers = model.layers();
        return std::max_element(layers.begin(), layers.end(), [](const StencilLayer& a, const StencilLayer& b) {
                   return int(a.color.r) - a.color.g < int(b.color.r) - b.color.g;
               })->color;
    };
    const auto bluest = [this] {
        const auto& layers = model.layers();
        return std::max_element(layers.begin(), layers.end(), [](const StencilLayer& a, const StencilLayer& b) {
                   return int(a.color.b) - a.color.r < int(b.color.b) - b.color.r;
               })->color;
    };
    // Two routes to a new separation that must treat the names alike: one works from the loaded
    // picture, the other reads the file again.
    const std::pair<const char*, std::function<void()>> separations[] = {
        {"recalculation", [this] { recalculate(3); }},
        {"reload of the same picture", [this] { load(threeColours); }},
    };
    for (const auto& [what, separateAgain] : separations) {
        SCOPED_TRACE(what);
        // The second pass starts clean because the first ended on the other picture, so this load
        // brings back neither its stroke nor its names.
        loadAndSettle(threeColours);
        ASSERT_TRUE(model.layerNames().empty());
        const StencilColor red = reddest();
        const QString blueHex = QString::fromStdString(bluest().hex());
        model.setLayerName(QStringLiteral("Dach"), QString::fromStdString(red.hex()));
        model.setLayerName(QStringLiteral("Wasser"), blueHex);

        // A stroke of a slightly lighter red over the red block moves that layer's colour a little.
        QSignalSpy replayed(&model, &StencilProjectViewModel::areaEditsReplayed);
        model.addBrushEdit({Point{24, 8}, Point{24, 82}}, 16, std::vector<int64_t>{205, 30, 30}, std::nullopt);
        // The stroke is replayed in the background. Separating before that ends could still see
        // the old pixels and leave the red unchanged.
        ASSERT_TRUE(replayed.wait(20000));
        separateAgain();
        ASSERT_TRUE(settle(model));

        const StencilColor moved = reddest();
        // If the colour had stayed the same, the name would still match its old key and the test
        // would prove nothing.
        ASSERT_NE(moved, red) << "the stroke must move the red layer's colour";
        // The move has to stay small as well, because a name can follow its layer only while the
        // old and new colours are recognisably close.
        ASSERT_LE(CieLab::deltaE76(red.r, red.g, red.b, moved.r, moved.g, moved.b), 4.0);
        // Comparing the whole map also shows that the old red key is gone and that the blue layer
        // kept its own name.
        EXPECT_EQ(model.layerNames(), (std::map<QString, QString>{{QString::fromStdString(moved.hex()), "Dach"},
                                                                  {QString::fromStdString(bluest().hex()), "Wasser"}}));

        load(twoColours);
        ASSERT_TRUE(settle(model));
        EXPECT_TRUE(model.layerNames().empty()) << "another picture";
    }
}

TEST_F(ViewModelPipeline, InAdhesiveModeTheMasterMaskIsTracedAndSplitModeKeepsItsValue)
{
    // Split mode and adhesive mode are both requested. Adhesive mode decides what is traced, but
    // the split setting must still read true afterwards.
    model.loadImage(threeColours, 3, 5.9, 200.0, true, 1, 2, true, false);
    ASSERT_TRUE(settle(model));
    EXPECT_TRUE(model.isAdhesive());
    EXPECT_TRUE(model.splitMode());
    EXPECT_DOUBLE_EQ(model.bridgeWidth(), 5.9);
    EXPECT_FALSE(maskBytes(model.masterAdhesiveMask()).empty());
    EXPECT_FALSE(model.singleAdhesivePaths().empty());
    // The adhesive result is one master mask with its own paths, so the single layers get no
    // bridges.
    for (const StencilLayer& layer : model.layers()) EXPECT_TRUE(layer.computedBridges.empty());
}

TEST_F(ViewModelPipeline, ABridgeWidthThatIsNoNumberMeansNoBridges)
{
    // NaN fails every comparison, so a plain check for "zero or less" would let it through; -3
    // covers the ordinary negative case.
    for (const double width : {std::numeric_limits<double>::quiet_NaN(), -3.0}) {
        SCOPED_TRACE(width);
        model.loadImage(threeColours, 3, width, 200.0, true, 1, 2, false, false);
        ASSERT_TRUE(settle(model));
        ASSERT_EQ(model.layers().size(), 3u);
        for (const StencilLayer& layer : model.layers()) EXPECT_TRUE(layer.computedBridges.empty());
    }
    // Finite and positive, but far beyond what an integer pixel count can hold. The load must
    // still finish with its three layers.
    model.loadImage(threeColours, 3, 1.0e300, 200.0, true, 1, 2, false, false);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.layers().size(), 3u);
}

// ---- Tracer switch ----

TEST_F(ViewModelPipeline, SwitchingTheTracerRetracesOnlyOnARealChange)
{
    loadAndSettle(threeColours);
    QSignalSpy retraces(&model, &StencilProjectViewModel::retraceStarted);
    model.setSelectedEngine(TracingEngine::smoothFit);  // unchanged
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(retraces.count(), 0);

    // While suppressed, the new tracer is stored but starts no re-trace, and lifting the
    // suppression does not make up for it.
    model.setSuppressEngineRetrace(true);
    model.setSelectedEngine(TracingEngine::visionPoly);
    model.setSuppressEngineRetrace(false);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(retraces.count(), 0);

    // This counts as a real change only because the suppressed switch did store visionPoly.
    model.setSelectedEngine(TracingEngine::smoothFit);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(retraces.count(), 1);
}

TEST_F(ViewModelPipeline, TracerAThenBThenAGivesTwoRetracesAndTheLastTracerWins)
{
    loadAndSettle(threeColours);
    const StencilProjectViewModel::LayerList smoothLayers = model.layers();
    std::vector<StencilProjectViewModel::LayerList> published;
    QObject::connect(&model, &StencilProjectViewModel::layersChanged, [&] { published.push_back(model.layers()); });
    QSignalSpy retraces(&model, &StencilProjectViewModel::retraceStarted);

    model.setSelectedEngine(TracingEngine::visionPoly);
    // Without this turn of the event loop, both switches would fall into one turn and the first
    // could not start a re-trace of its own.
    QCoreApplication::processEvents();  // the first re-trace starts
    model.setSelectedEngine(TracingEngine::smoothFit);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(retraces.count(), 2);
    ASSERT_EQ(published.size(), 2u);
    // The first re-trace used the polygon tracer, the second the smooth one chosen last.
    bool polygonDiffers = false;
    // One differing layer is enough, since both tracers may agree on a simple shape. The size
    // check above keeps published[0] valid.
    for (size_t i = 0; i < smoothLayers.size(); ++i) {
        polygonDiffers = polygonDiffers || published[0][i].pathsA != smoothLayers[i].pathsA;
        EXPECT_EQ(model.layers()[i].pathsA, smoothLayers[i].pathsA);
        EXPECT_EQ(model.layers()[i].maskA, smoothLayers[i].maskA);  // masks shared, not recomputed
    }
    EXPECT_TRUE(polygonDiffers);
}

TEST_F(ViewModelPipeline, ARetraceKeepsItsPicturesScaleWhileAnotherRunStoresItsOwn)
{
    loadAndSettle(threeColours);
    const double scale = model.traceMMPerPx();
    // Far from the picture's own scale of 200 / 120, about 1.67 mm per pixel, so contours traced
    // with the wrong one stand out.
    const double rivalScale = 0.05;
    // A separate engine for the expected contours. The rival works on the model's engine and
    // cannot disturb this one, and the scale is passed in explicitly.
    StencilEngine quiet;
    const auto traced = [&](const StencilLayer& layer, TracingEngine tracer, double mmPerPx) {
        return quiet.traceContours(maskBytes(layer.maskA), model.workWidth(), model.workHeight(), tracer,
                                   model.rdpEpsilon(), 0, mmPerPx);
    };
    for (const TracingEngine tracer : {TracingEngine::visionPoly, TracingEngine::smoothFit}) {
        ASSERT_NE(traced(model.layers()[0], tracer, scale), traced(model.layers()[0], tracer, rivalScale))
            << "the two scales must give different contours for this test to see a mix-up";
    }

    // The load used smoothFit, so starting with visionPoly makes each of the three steps a real
    // change that re-traces.
    for (const TracingEngine tracer : {TracingEngine::visionPoly, TracingEngine::smoothFit, TracingEngine::visionPoly}) {
        {
            // Lives just for this block: it is there during the whole re-trace and gone before the
            // contours are compared.
            StoredScaleRival rival(*model.engine(), rivalScale);
            model.setSelectedEngine(tracer);
            ASSERT_TRUE(settle(model));
        }
        for (const StencilLayer& layer : model.layers())
            EXPECT_EQ(layer.pathsA, traced(layer, tracer, scale)) << TracingEngines::rawValue(tracer);
    }
}

TEST_F(ViewModelPipeline, ARetraceTracesPartBOnlyInSplitMode)
{
    loadAndSettle(threeColours);
    // The load ran in split mode, so the layers come with a part B of their own. The re-trace has
    // to replace it with part A's contours.
    model.setSplitMode(false);
    model.setSelectedEngine(TracingEngine::visionPoly);
    ASSERT_TRUE(settle(model));
    for (const StencilLayer& layer : model.layers()) EXPECT_EQ(layer.pathsB, layer.pathsA);
}

TEST_F(ViewModelPipeline, ATracerSwitchDuringALoadRetracesTheNewPicturesLayersAfterwards)
{
    loadAndSettle(threeColours);
    std::vector<QString> events;
    QObject::connect(&model, &StencilProjectViewModel::layersChanged,
                     [&] { events.push_back(QStringLiteral("layers:") + model.baseName()); });
    QObject::connect(&model, &StencilProjectViewModel::retraceStarted,
                     [&] { events.push_back(QStringLiteral("retrace:") + model.baseName()); });
    load(twoColours);
    // Asked for in the same turn as the load. The re-trace has to wait for the new layers; tracing
    // the old picture's layers first would add an event under the name photo.final.
    model.setSelectedEngine(TracingEngine::visionPoly);
    ASSERT_TRUE(settle(model));
    // The load publishes its layers, then the re-trace starts on them and publishes once more.
    const std::vector<QString> expected{QStringLiteral("layers:second"), QStringLiteral("retrace:second"),
                                        QStringLiteral("layers:second")};
    EXPECT_EQ(events, expected);
}

TEST_F(ViewModelPipeline, WithoutLayersATracerSwitchIsNotRemembered)
{
    // The first load is held in its subject search, so the switch surely comes while it runs.
    const auto segmenter = std::make_shared<HeldSegmenter>();
    // A model of its own, because the fixture's has a segmenter that cannot be held.
    StencilProjectViewModel held{preferences, segmenter};
    held.setRemoveBackground(true);
    QSignalSpy retraces(&held, &StencilProjectViewModel::retraceStarted);
    held.loadImage(threeColours, 3, held.bridgeWidth(), 200.0, held.splitMode(), held.bleedPx(), held.cleanVal(),
                   held.isAdhesive(), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->started.load() == 1; }, 20000));
    held.setSelectedEngine(TracingEngine::visionPoly);  // during the very first load
    QCoreApplication::processEvents();                  // the queued re-trace finds no layers
    // Released only after the queued re-trace has had its turn; earlier, the layers could already
    // be there and the re-trace would run.
    segmenter->released = true;
    ASSERT_TRUE(settle(held));
    EXPECT_FALSE(held.layers().empty());
    EXPECT_EQ(retraces.count(), 0);
    EXPECT_FALSE(held.pendingRetrace());
}

// ---- Mended behaviour ----

TEST_F(ViewModelPipeline, ARecalculationDuringALoadReloadsThatPictureWithTheNewSettings)
{
    loadAndSettle(twoColours);
    QSignalSpy separations(&model, &StencilProjectViewModel::separationStarted);
    QSignalSpy layersChanged(&model, &StencilProjectViewModel::layersChanged);
    load(threeColours, 3);
    // At this moment the model still holds second.png. Separating that work image would answer for
    // the wrong picture, so the running load is started again with two layers.
    recalculate(2);
    ASSERT_TRUE(settle(model));

    EXPECT_EQ(separations.count(), 2);  // the load, then the same load with the new settings
    // The first run of the load is superseded and publishes nothing.
    EXPECT_EQ(layersChanged.count(), 1);
    EXPECT_EQ(model.loadedImageURL(), threeColours);
    EXPECT_EQ(model.imageSize(), (Size{120, 90}));
    EXPECT_EQ(model.workWidth(), 120);
    EXPECT_EQ(model.kLayers(), 2);
    EXPECT_EQ(model.layers().size(), 2u);
}

TEST_F(ViewModelPipeline, AFailedLoadLeavesTheProjectAsItWasAndReportsTheError)
{
    loadAndSettle(threeColours);
    const AreaEdit edit(0.2, 0.2, 5, 5, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    model.setAreaEdits({edit});
    model.pushHistory();
    const StencilProjectViewModel::LayerList layersBefore = model.layers();
    const ImageRef pictureBefore = model.loadedImage();

    const QString brokenPath = folder.filePath(QStringLiteral("broken.jpg"));
    QFile broken(brokenPath);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Plain text under a picture's extension: the file opens, but decoding it fails.
    broken.write("no picture in here");
    broken.close();
    QSignalSpy failures(&model, &StencilProjectViewModel::computationFailed);
    model.setSelectedEngine(TracingEngine::visionPoly);  // asked for during the load: stays pending
    // The layer count, bridge width and split mode differ from the present values, so a setting
    // applied before the picture was read would show up below.
    model.loadImage(QUrl::fromLocalFile(brokenPath), 5, 9.0, 200.0, false, 3, 4, false, false);
    ASSERT_TRUE(settle(model));

    ASSERT_EQ(failures.count(), 1);
    EXPECT_FALSE(failures.at(0).at(0).toString().isEmpty());
    EXPECT_EQ(model.loadedImageURL(), threeColours);
    EXPECT_EQ(model.baseName(), QStringLiteral("photo.final"));
    EXPECT_EQ(model.areaEdits().size(), 1u);
    EXPECT_EQ(model.kLayers(), 3);
    EXPECT_DOUBLE_EQ(model.bridgeWidth(), 5.0);
    EXPECT_TRUE(model.splitMode());
    EXPECT_EQ(model.loadedImage(), pictureBefore);
    ASSERT_EQ(model.layers().size(), layersBefore.size());
    // Equal ids show that the old layers were kept, not replaced by a new separation that happens
    // to look the same.
    EXPECT_EQ(model.layers()[0].id(), layersBefore[0].id());
    EXPECT_TRUE(model.canUndo());  // the history survives a failed load
    EXPECT_TRUE(model.pendingRetrace());

    // The next successful computation ends with the pending re-trace.
    QSignalSpy retraces(&model, &StencilProjectViewModel::retraceStarted);
    // The recalculation runs first and the waiting re-trace follows on its layers, which clears
    // the pending flag.
    recalculate(3);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(retraces.count(), 1);
    EXPECT_FALSE(model.pendingRetrace());
}

TEST_F(ViewModelPipeline, AQueuedRecalculationWinsOverATracerSwitchAndTheRetraceFollows)
{
    loadAndSettle(threeColours);
    std::vector<QString> events;
    QObject::connect(&model, &StencilProjectViewModel::separationStarted, [&] { events.push_back("separation"); });
    QObject::connect(&model, &StencilProjectViewModel::retraceStarted, [&] { events.push_back("retrace"); });
    // A template that changes the tracer and other settings in one go.
    model.setSelectedEngine(TracingEngine::visionPoly);
    // Both requests wait in the same turn. Re-tracing first would be wasted work on layers the
    // separation is about to replace.
    recalculate(2);
    ASSERT_TRUE(settle(model));

    const std::vector<QString> expected{QStringLiteral("separation"), QStringLiteral("retrace")};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(model.kLayers(), 2);
    EXPECT_EQ(model.layers().size(), 2u);
}

TEST_F(ViewModelPipeline, ARetraceKeepsTheAnalysisFieldsOfUnchangedMasks)
{
    loadAndSettle(threeColours);
    // Set by hand to recognisable values. A re-trace changes contours, not masks, so what was
    // found out about the masks must be carried over.
    model.modifyLayers([](StencilProjectViewModel::LayerList& layers) {
        layers[0].weakIslands = 2;
        layers[0].shadowBridges = 1;
        layers[1].isPattern = true;
    });
    const StencilProjectViewModel::LayerList before = model.layers();
    model.setSelectedEngine(TracingEngine::visionPoly);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.layers()[0].weakIslands, 2);
    EXPECT_EQ(model.layers()[0].shadowBridges, 1);
    EXPECT_TRUE(model.layers()[1].isPattern);
    EXPECT_EQ(model.layers()[0].maskA, before[0].maskA);
    EXPECT_EQ(model.layers()[0].computedBridges, before[0].computedBridges);
}

TEST_F(ViewModelPipeline, EditsMadeWhileARetraceRunsSurviveItsResult)
{
    loadAndSettle(threeColours);
    const StencilProjectViewModel::LayerList before = model.layers();
    const StencilColor recolour(1, 2, 3);
    // Recolour the first layer and swap the first two while the tracing runs in the background.
    QObject::connect(&model, &StencilProjectViewModel::retraceStarted, [&] {
        // The handler runs as the re-trace starts, so the edit falls between its start and its
        // result.
        model.modifyLayers([&](StencilProjectViewModel::LayerList& layers) {
            layers[0].color = recolour;
            std::swap(layers[0], layers[1]);
        });
    });
    model.setSelectedEngine(TracingEngine::visionPoly);
    ASSERT_TRUE(settle(model));

    ASSERT_EQ(model.layers().size(), before.size());
    // The swap stays, and the result has to be matched by id. Matched by position, each of the
    // first two layers would get the other's contours.
    EXPECT_EQ(model.layers()[0].id(), before[1].id());
    EXPECT_EQ(model.layers()[1].id(), before[0].id());
    EXPECT_EQ(model.layers()[1].color, recolour);
    // The contours are the new tracer's, on the layer they belong to.
    EXPECT_NE(model.layers()[1].pathsA, before[0].pathsA);
    // The expected contours come from the mask held before the swap, traced with the polygon
    // tracer directly.
    const PathList polygon = model.engine()->traceContours(maskBytes(before[0].maskA), model.workWidth(),
                                                         model.workHeight(), TracingEngine::visionPoly,
                                                         model.rdpEpsilon(), StencilProjectViewModel::minContourPoints);
    EXPECT_EQ(model.layers()[1].pathsA, polygon);
}

TEST_F(ViewModelPipeline, ALayerWhoseMaskChangedDuringARetraceIsTracedAgain)
{
    loadAndSettle(threeColours);
    MaskBytes grown = maskBytes(model.layers()[0].maskA);
    // Mask rows follow one another from the top, so the bytes 0 to 9 are the first ten pixels of
    // the top row.
    for (int x = 0; x < 10; ++x) grown[x] = 255;  // a new opening along the top edge
    const Mask changed = makeMask(grown);
    bool edited = false;
    QObject::connect(&model, &StencilProjectViewModel::retraceStarted, [&] {
        // The second re-trace emits this signal too; the flag limits the edit to the first one.
        if (edited) return;
        edited = true;
        model.modifyLayers([&](StencilProjectViewModel::LayerList& layers) { layers[0].maskA = changed; });
    });
    QSignalSpy retraces(&model, &StencilProjectViewModel::retraceStarted);
    model.setSelectedEngine(TracingEngine::visionPoly);
    ASSERT_TRUE(settle(model));

    // The first result was traced from a mask the layer no longer has, so a second run is needed
    // for the new one.
    EXPECT_EQ(retraces.count(), 2);
    EXPECT_EQ(model.layers()[0].maskA, changed);
    const PathList expected = model.engine()->traceContours(grown, model.workWidth(), model.workHeight(),
                                                          TracingEngine::visionPoly, model.rdpEpsilon(),
                                                          StencilProjectViewModel::minContourPoints);
    EXPECT_EQ(model.layers()[0].pathsA, expected);
}

// ---- Background removal: stages and cancellation ----

class ViewModelSubjectSearch : public ::testing::Test {
protected:
    using Stage = StencilComputation::SeparationStage;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        threeColours = writePicture(folder, QStringLiteral("photo.png"), threeColourPicture());
        twoColours = writePicture(folder, QStringLiteral("second.png"), twoColourPicture());
    }
    void TearDown() override { drainBackgroundWork(); }

    // Takes the model as an argument because each test here builds its own, with a segmenter it
    // can hold.
    static void load(StencilProjectViewModel& model, const QUrl& file)
    {
        model.loadImage(file, 3, model.bridgeWidth(), 200.0, model.splitMode(), model.bleedPx(), model.cleanVal(),
                        model.isAdhesive(), false);
    }

    QTemporaryDir folder;
    QUrl threeColours;
    QUrl twoColours;
    // No model among the members: the tests keep theirs as locals, which are gone by the time
    // TearDown drains the background work.
    InMemoryPreferencesStore preferences;
};

TEST_F(ViewModelSubjectSearch, TheStagesFollowOneAnotherWhileTheSubjectIsSoughtFirst)
{
    const auto segmenter = std::make_shared<HeldSegmenter>();
    StencilProjectViewModel model{preferences, segmenter};
    // An empty entry means that no stage is running.
    std::vector<std::optional<Stage>> stages;
    QObject::connect(&model, &StencilProjectViewModel::computingStageChanged,
                     [&] { stages.push_back(model.computingStage()); });
    model.setRemoveBackground(true);
    load(model, threeColours);
    // The stage is published before the search begins: wait for the search itself, held by the segmenter,
    // and then for the stage, which stays while the search is held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->started.load() == 1; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.computingStage() == Stage::subjectMask; }, 20000));
    EXPECT_EQ(segmenter->started.load(), 1) << "one search";
    segmenter->released = true;
    ASSERT_TRUE(settle(model));
    EXPECT_FALSE(model.layers().empty());
    EXPECT_FALSE(model.computingStage().has_value()) << "no stage once the layers are published";
    std::vector<Stage> reached;
    // Dropping the empty entries leaves the stages in the order they were reached, and the
    // comparison also fails if one is reported twice.
    for (const auto& stage : stages)
        if (stage) reached.push_back(*stage);
    EXPECT_EQ(reached, (std::vector<Stage>{Stage::subjectMask, Stage::colours, Stage::layers}));
}

TEST_F(ViewModelSubjectSearch, ANewPictureOrSwitchingTheRemovalOffStopsTheSearch)
{
    // An interruption, together with the state it should leave: whether removal is still on and
    // which picture is loaded.
    struct Case {
        const char* what;
        std::function<void(StencilProjectViewModel&)> interrupt;
        bool removalAfter;
        bool secondPicture;
    };
    const std::vector<Case> cases = {
        {"a new picture", [this](StencilProjectViewModel& m) { load(m, twoColours); }, true, true},
        {"removal switched off",
         [](StencilProjectViewModel& m) {
             // As the sidebar's check box does it.
             m.setRemoveBackground(false);
             m.recalculateLayers(3, m.rdpEpsilon(), m.bridgeWidth(), 200.0, m.splitMode(), m.bleedPx(), m.cleanVal(),
                                 m.isAdhesive());
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh segmenter for each case, so that its counters start at zero.
        const auto segmenter = std::make_shared<HeldSegmenter>();
        StencilProjectViewModel model{preferences, segmenter};
        model.setRemoveBackground(true);
        load(model, threeColours);
        ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->started.load() == 1; }, 20000));

        c.interrupt(model);
        // The held search sees its cancellation; nothing else would end it within 30 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->cancelled.load() == 1; }, 20000));
        // Lets a following search run through. After a new picture there is one, and it would
        // otherwise be held as well.
        segmenter->released = true;
        ASSERT_TRUE(settle(model));
        EXPECT_EQ(model.loadedImageURL(), c.secondPicture ? twoColours : threeColours);
        EXPECT_EQ(model.removeBackground(), c.removalAfter);
        EXPECT_FALSE(model.layers().empty());
        // With removal still on, the new picture needs its own search, which makes two. With it
        // off, the first search stays the only one.
        EXPECT_EQ(segmenter->started.load(), c.removalAfter ? 2 : 1);
        // Drained inside the loop, while this case's model and segmenter still exist.
        drainBackgroundWork();
    }
}

TEST_F(ViewModelSubjectSearch, StoppedDuringALoadThePictureComesWithoutTheRemoval)
{
    const auto segmenter = std::make_shared<HeldSegmenter>();
    StencilProjectViewModel model{preferences, segmenter};
    model.setRemoveBackground(true);
    load(model, threeColours);
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->started.load() == 1; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isSeekingSubject(); }, 20000));

    model.cancelSubjectSearch();
    // Removal is off as soon as the call returns; the search itself notices its cancellation
    // later, on its own thread.
    EXPECT_FALSE(model.removeBackground());
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->cancelled.load() == 1; }, 20000));
    // The segmenter is never released here, so settling at all shows that the load went on without
    // waiting for a subject.
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.loadedImageURL(), threeColours) << "the picture was dropped with the search";
    EXPECT_FALSE(model.layers().empty());
    EXPECT_EQ(segmenter->started.load(), 1) << "sought again although the removal is off";
    EXPECT_FALSE(model.isSeekingSubject());
}

TEST_F(ViewModelSubjectSearch, SoughtAheadAfterALoadTheRemovalFindsTheSubjectWithoutASecondSearch)
{
    // Switched on after the search ahead has ended, and while it still runs.
    for (const bool clickWhileSeeking : {false, true}) {
        SCOPED_TRACE(clickWhileSeeking ? "while the search ahead runs" : "after the search ahead");
        const auto segmenter = std::make_shared<HeldSegmenter>();
        StencilProjectViewModel model{preferences, segmenter};
        // Kept from giving the flat shapes back to the subject, so the removal shows in the layers.
        model.setBackgroundIllustrationMode(false);
        // Asks for the subject to be sought ahead, right after a load, although removal is still
        // off.
        model.setPrefetchesSubjectMask(true);
        load(model, threeColours);
        ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->started.load() == 1; }, 20000));
        EXPECT_FALSE(model.layers().empty()) << "the search begins once the layers are shown";
        // The search ahead is still held at this point, yet it does not count as computing.
        EXPECT_FALSE(model.isComputing());
        EXPECT_TRUE(model.isPrefetchingSubjectMask());
        if (!clickWhileSeeking) {
            segmenter->released = true;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isPrefetchingSubjectMask(); }, 20000));
        }

        // Copies the bytes, so the later comparison is about the masks' contents and not about
        // which objects hold them.
        const auto masksOf = [](const StencilProjectViewModel::LayerList& layers) {
            std::vector<MaskBytes> masks;
            for (const StencilLayer& layer : layers) masks.push_back(maskBytes(layer.maskA));
            return masks;
        };
        const std::vector<MaskBytes> before = masksOf(model.layers());
        model.setRemoveBackground(true);
        model.recalculateLayers(3, model.rdpEpsilon(), model.bridgeWidth(), 200.0, model.splitMode(), model.bleedPx(),
                                model.cleanVal(), model.isAdhesive());
        if (clickWhileSeeking) {
            // Waiting for this stage makes sure the separation has reached the running search
            // before that is released, so it must join it and not find a finished result.
            ASSERT_TRUE(QTest::qWaitFor([&] { return model.computingStage() == Stage::subjectMask; }, 20000));
            segmenter->released = true;
        }
        ASSERT_TRUE(settle(model));
        // Whether finished or still running, the search ahead supplies the mask; a second start
        // would mean its result was thrown away.
        EXPECT_EQ(segmenter->started.load(), 1) << "the subject was sought once";
        EXPECT_EQ(segmenter->cancelled.load(), 0);
        EXPECT_NE(masksOf(model.layers()), before) << "the separation left the background out";
        drainBackgroundWork();
    }
}

TEST_F(ViewModelSubjectSearch, ANewPictureCancelsTheSearchAheadAndSeeksItsOwnSubject)
{
    const auto segmenter = std::make_shared<HeldSegmenter>();
    StencilProjectViewModel model{preferences, segmenter};
    load(model, threeColours);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(segmenter->started.load(), 0) << "a bare view model seeks nothing it was not asked for";

    // With a picture already loaded, switching this on starts the search at once, without another
    // load.
    model.setPrefetchesSubjectMask(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->started.load() == 1; }, 20000));
    load(model, twoColours);
    // The old picture's search is cancelled, and a second one starts for the new picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->cancelled.load() == 1; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->started.load() == 2; }, 20000));
    EXPECT_EQ(model.loadedImageURL(), twoColours);
    EXPECT_TRUE(model.isPrefetchingSubjectMask());

    model.setPrefetchesSubjectMask(false);
    EXPECT_FALSE(model.isPrefetchingSubjectMask());
    // The flag clears at once, but the held search reports its cancellation from the background,
    // hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->cancelled.load() == 2; }, 20000))
        << "turning the search ahead off stops it";
}

TEST_F(ViewModelPipeline, AResultFinishingAfterTheViewModelIsGoneIsDropped)
{
    // The load is held in its subject search, past the view model's end, until the test lets it go.
    const auto segmenter = std::make_shared<HeldSegmenter>();
    // Keeps the search going even if it is cancelled, so that the load is sure to outlast the view
    // model.
    segmenter->holdsThroughCancel = true;
    auto shortLived = std::make_unique<StencilProjectViewModel>(preferences, segmenter);
    shortLived->setRemoveBackground(true);
    // A weak pointer watches the engine's lifetime without extending it.
    const std::weak_ptr<StencilEngine> engine = shortLived->engine();
    shortLived->loadImage(threeColours, 3, 5, 200, true, 1, 2, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->started.load() == 1; }, 20000));
    shortLived.reset();
    EXPECT_FALSE(engine.expired());  // the running load still holds the engine
    // Released only after the model is gone, so the result has nobody left to go to.
    segmenter->released = true;
    drainBackgroundWork();
    QCoreApplication::processEvents();  // the queued publication finds no receiver
    // With the load ended and its result dropped, the last owner has let go of the engine.
    EXPECT_TRUE(engine.expired());
}

}  // namespace
