// Manual bridges on the active layer through the view model, with undo, and the mask brush strokes.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/engine/ManualBridgeBuilder.h"
#include "StoredScaleRival.h"
#include "ViewModelTestSupport.h"

using namespace stencil;
using namespace viewmodeltest;
using LayerList = StencilProjectViewModel::LayerList;

namespace {

// The hand-made layer's masks and the work image are both this many pixels on a side; maskAt
// relies on it as the row length, so the three must change together.
constexpr int side = 32;

// Reads one byte of the row-major mask: (16, 8) is index 8 * 32 + 16 = 272. There is no range
// check, so x and y must lie in 0 to 31.
uint8_t maskAt(const StencilLayer& layer, int x, int y) { return maskBytes(layer.maskA)[size_t(y * side + x)]; }

class ViewModelBridges : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One layer with a square opening and no contours, so bridge ends stay where they are clicked.
        StencilLayer layer = handMadeLayer(0, side, 4);
        layer.pathsA.clear();
        layer.pathsB.clear();
        model.setLayers({layer});
        model.setWorkWidth(side);
        model.setWorkHeight(side);
        model.setSeparationMotifWidthMM(8);  // 0.25 mm per pixel: a bridge of 5 reference pixels is 5 px wide
        model.setSplitMode(false);
    }
    // gtest calls this before it destroys the fixture, so the model and its preferences still
    // exist while the work drains.
    void TearDown() override { drainBackgroundWork(); }

    // Declared before the model, which is constructed with it: members are destroyed in reverse
    // order, so the store outlives the model.
    InMemoryPreferencesStore preferences;
    StencilProjectViewModel model{preferences};
};

TEST_F(ViewModelBridges, AddRebuildsTheLayerAndUndoRestoresItsOldMasks)
{
    // A copy taken before the edit, because the undo below is compared with these very masks and
    // contours.
    const StencilLayer before = model.layers()[0];
    ASSERT_EQ(maskAt(before, 16, 16), 255);

    // The bridge runs along row 16, so (16, 16) lies on it, while (16, 8) is eight rows away and
    // must stay open.
    model.addManualBridge({2, 16}, {30, 16});
    const StencilLayer bridged = model.layers()[0];
    ASSERT_EQ(bridged.manualBridges.size(), 1u);
    EXPECT_EQ(bridged.manualBridges[0], (BridgeEnds{{2, 16}, {30, 16}}));
    EXPECT_EQ(maskAt(bridged, 16, 16), 0) << "the bridge is drawn into the opening";
    EXPECT_EQ(maskAt(bridged, 16, 8), 255);
    EXPECT_FALSE(bridged.pathsA.empty()) << "the layer is traced again";
    // The bridge goes into maskA alone; the raw mask stays as it was before the edit.
    EXPECT_EQ(bridged.rawMaskA, before.rawMaskA);
    EXPECT_TRUE(model.canUndo());
    EXPECT_TRUE(model.autoSaveTask().isActive());

    model.undo();
    EXPECT_TRUE(model.layers()[0].manualBridges.empty());
    EXPECT_EQ(model.layers()[0].maskA, before.maskA) << "the old mask itself, not a rebuild";
    EXPECT_EQ(model.layers()[0].pathsA, before.pathsA);

    model.redo();
    EXPECT_EQ(model.layers()[0].maskA, bridged.maskA) << "redo brings the bridge back without a rebuild";
    EXPECT_EQ(model.layers()[0].manualBridges.size(), 1u);
}

TEST_F(ViewModelBridges, ARebuildKeepsTheLayersScaleWhileAnotherRunStoresItsOwn)
{
    model.setTraceMMPerPx(0.25);
    const double rivalScale = 4.0;
    // Two horizontal bridges and a vertical one that crosses both, so the contours change with
    // each addition and removal.
    const std::vector<BridgeEnds> bridges = {{{2, 16}, {30, 16}}, {{16, 2}, {16, 30}}, {{2, 8}, {30, 8}}};
    // Separate from the model's engine, which the rival below is given, so the expected contours
    // do not depend on what is stored there.
    StencilEngine quiet;
    // The layer as the view model holds it (bridge ends snapped to its contours), rebuilt on an engine
    // of its own.
    const auto expected = [&](const std::vector<BridgeEnds>& placed, double mmPerPx) {
        StencilLayer layer = handMadeLayer(0, side, 4);
        layer.manualBridges = placed;
        return ManualBridgeBuilder::rebuild(layer, side, side, model.bridgeWidth(), model.separationMotifWidthMM(), false,
                                            model.bridgeStyle(), quiet, model.selectedEngine(), model.rdpEpsilon(), 0,
                                            mmPerPx)
            .pathsA;
    };
    // Without this check the comparisons below could pass even if a rebuild had used the rival's
    // scale.
    ASSERT_NE(expected({bridges[0]}, 0.25), expected({bridges[0]}, rivalScale))
        << "the two scales must give different contours for this test to see a mix-up";

    StoredScaleRival rival(*model.engine(), rivalScale);
    // Three additions and three removals a round make 60 compared rebuilds in all.
    for (int round = 0; round < 10; ++round) {
        for (size_t i = 0; i < bridges.size(); ++i) {
            model.addManualBridge(bridges[i].first, bridges[i].second);
            ASSERT_EQ(model.layers()[0].manualBridges.size(), i + 1);
            // The expectation takes the bridges from the model, not from the list above: once the
            // first bridge has given the layer contours, later ends may be snapped away from the
            // clicked points.
            EXPECT_EQ(model.layers()[0].pathsA, expected(model.layers()[0].manualBridges, 0.25))
                << "round " << round << ", after bridge " << i;
        }
        // Empties the layer again, so that the next round's count starts at 1.
        while (!model.layers()[0].manualBridges.empty()) {
            model.undoLastManualBridge();
            EXPECT_EQ(model.layers()[0].pathsA, expected(model.layers()[0].manualBridges, 0.25))
                << "round " << round << ", " << model.layers()[0].manualBridges.size() << " bridges left";
        }
    }
}

TEST_F(ViewModelBridges, RemovingTheLastBridgeIsOneUndoStep)
{
    model.addManualBridge({2, 16}, {30, 16});
    model.addManualBridge({16, 2}, {16, 30});
    ASSERT_EQ(model.layers()[0].manualBridges.size(), 2u);

    model.undoLastManualBridge();
    EXPECT_EQ(model.layers()[0].manualBridges.size(), 1u);
    // Column 16 at row 8 is crossed by the vertical bridge only, and column 8 at row 16 by the
    // horizontal one only, so the two pixels tell which bridge was removed.
    EXPECT_EQ(maskAt(model.layers()[0], 16, 8), 255) << "the vertical bridge is gone";
    EXPECT_EQ(maskAt(model.layers()[0], 8, 16), 0) << "the horizontal one stays";
    // Two additions and one removal: the removal pushes a step of its own instead of taking back
    // the second addition's.
    EXPECT_EQ(model.undoStack().size(), 3u);

    // Reverts the removal, so both bridges are back.
    model.undo();
    EXPECT_EQ(model.layers()[0].manualBridges.size(), 2u);
}

TEST_F(ViewModelBridges, OperationsWhosePreconditionsFailChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(StencilProjectViewModel&)> prepare;
        std::function<void(StencilProjectViewModel&)> act;
    };
    // The first pair is sqrt(2 * 2 + 1 * 1), about 2.24 px, apart. The list holds one layer, so
    // the indices 3, -1 and 1 are all outside it.
    const Case cases[] = {
        {"ends under 3 px apart", [](auto&) {}, [](auto& m) { m.addManualBridge({10, 10}, {12, 11}); }},
        {"the same point twice", [](auto&) {}, [](auto& m) { m.addManualBridge({10, 10}, {10, 10}); }},
        {"an end that is not a number", [](auto&) {},
         [](auto& m) { m.addManualBridge({std::nan(""), 10}, {20, 20}); }},
        {"no work image", [](auto& m) { m.setWorkWidth(0); }, [](auto& m) { m.addManualBridge({2, 16}, {30, 16}); }},
        {"active layer outside the list", [](auto& m) { m.setActiveLayerIndex(3); },
         [](auto& m) { m.addManualBridge({2, 16}, {30, 16}); }},
        {"negative active layer", [](auto& m) { m.setActiveLayerIndex(-1); },
         [](auto& m) { m.addManualBridge({2, 16}, {30, 16}); }},
        {"no manual bridge to remove", [](auto&) {}, [](auto& m) { m.undoLastManualBridge(); }},
        {"rebuild of a layer outside the list", [](auto&) {}, [](auto& m) { m.rebuildLayerMasksAndContours(1); }},
        {"hover without a work image", [](auto& m) { m.setWorkWidth(0); },
         [](auto& m) { m.updateHoverPosition({3, 3}); }},
    };
    // Each case gets its own store and model, so a zero width or a bad layer index does not carry
    // over to the next.
    for (const Case& c : cases) {
        InMemoryPreferencesStore store;
        StencilProjectViewModel fresh{store};
        fresh.setLayers(model.layers());
        fresh.setWorkWidth(side);
        fresh.setWorkHeight(side);
        c.prepare(fresh);
        const LayerList layers = fresh.layers();
        // Attached after prepare has run, so signals from setting up the case are not counted
        // against the act.
        QSignalSpy changes(&fresh, &StencilProjectViewModel::objectWillChange);
        c.act(fresh);
        EXPECT_EQ(changes.count(), 0) << c.name;
        EXPECT_TRUE(fresh.undoStack().empty()) << c.name;
        EXPECT_FALSE(fresh.autoSaveTask().isActive()) << c.name;
        EXPECT_EQ(fresh.layers()[0].maskA, layers[0].maskA) << c.name;
    }
}

TEST_F(ViewModelBridges, HoverPublishesOnlyChangesAndSnapsOnTheActiveLayer)
{
    // Gives the layer one bridge end to snap to. (25, 25) is about 7.1 px from it and (24, 26)
    // about 7.2, and both snap; (1, 1) is about 26.9 px away and stays put.
    model.modifyLayers([](StencilProjectViewModel::LayerList& layers) { layers[0].computedBridges = {{20, 20}}; });
    QSignalSpy hover(&model, &StencilProjectViewModel::currentHoverPointChanged);
    model.updateHoverPosition({25, 25});
    model.updateHoverPosition({24, 26});  // snaps to the same bridge end
    EXPECT_EQ(hover.count(), 1);
    EXPECT_EQ(model.currentHoverPoint(), (Point{20, 20}));
    model.updateHoverPosition({1, 1});
    EXPECT_EQ(hover.count(), 2);
    EXPECT_EQ(model.currentHoverPoint(), (Point{1, 1}));

    // With no layer at index 5 there is nothing to snap to: the point comes back unchanged
    // although (20, 20) is only about 1.4 px away, well within the 40 passed.
    model.setActiveLayerIndex(5);
    EXPECT_EQ(model.snapToNearestContour({21, 21}, 40), (Point{21, 21}));
}

TEST_F(ViewModelBridges, MaskStrokesWaitForTheNextSeparation)
{
    const LayerList layers = model.layers();
    QSignalSpy strokes(&model, &StencilProjectViewModel::maskStrokesChanged);
    model.addMaskStroke(3, 4, 5, true);
    model.addMaskStroke(6, 7, 8, false);
    model.addMaskStroke(std::nan(""), 7, 8, false);  // could never be saved: refused
    EXPECT_EQ(model.maskStrokes(), (std::vector<MaskStroke>{{3, 4, 5, true}, {6, 7, 8, false}}));
    model.clearMaskStrokes();
    model.clearMaskStrokes();
    EXPECT_TRUE(model.maskStrokes().empty());
    // Two accepted strokes and two clears give four signals; the refused stroke gives none.
    EXPECT_EQ(strokes.count(), 4) << "clearing publishes even an empty list";
    // Strokes alone leave the layer's mask as it was, add no undo step and do not start the
    // autosave timer.
    EXPECT_EQ(model.layers()[0].maskA, layers[0].maskA);
    EXPECT_TRUE(model.undoStack().empty());
    EXPECT_FALSE(model.autoSaveTask().isActive());
}

}  // namespace
