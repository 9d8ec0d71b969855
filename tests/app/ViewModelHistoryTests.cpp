// Undo and redo of whole layer lists.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "StencilCore/graphics/PreferencesStore.h"
#include "ViewModelTestSupport.h"

using namespace stencil;
using namespace viewmodeltest;

namespace {

// Each test gets its own fixture object, so stores, history and layers never carry over from one
// test to the next.
class ViewModelHistory : public ::testing::Test {
protected:
    void SetUp() override { model.setLayers({handMadeLayer(0), handMadeLayer(1), handMadeLayer(2)}); }
    // Runs before the fixture's members are destroyed, so the model still exists while background
    // work drains.
    void TearDown() override { drainBackgroundWork(); }

    // A recoloured copy of the current layers, as a colour edit records it.
    void recolourFirstLayer(uint8_t red)
    {
        // The push must come before the change: the step then holds the old colour. In the other
        // order, undo would bring back the red value just set.
        model.pushHistory();
        model.modifyLayers([&](StencilProjectViewModel::LayerList& layers) { layers[0].color.r = red; });
    }

    // Must stay declared above the model, which receives it in its constructor. Members are built
    // in this order and destroyed in reverse.
    InMemoryPreferencesStore preferences;
    StencilProjectViewModel model{preferences};
};

TEST_F(ViewModelHistory, UndoAndRedoStepThroughRecordedEdits)
{
    // Copied by value, because the edits below overwrite the layer's colour.
    const uint8_t original = model.layers()[0].color.r;
    recolourFirstLayer(100);
    recolourFirstLayer(200);
    EXPECT_TRUE(model.canUndo());
    EXPECT_FALSE(model.canRedo());

    model.undo();
    EXPECT_EQ(model.layers()[0].color.r, 100);
    model.undo();
    EXPECT_EQ(model.layers()[0].color.r, original);
    EXPECT_FALSE(model.canUndo());
    EXPECT_TRUE(model.canRedo());
    // Undone steps move to the redo stack rather than vanish, so two edits still give two steps in
    // total.
    EXPECT_EQ(model.undoStack().size() + model.redoStack().size(), 2u);

    model.redo();
    model.redo();
    EXPECT_EQ(model.layers()[0].color.r, 200);
    EXPECT_FALSE(model.canRedo());
}

TEST_F(ViewModelHistory, TheFortyFirstStepDropsTheOldest)
{
    // The 41 pushes save the starting red and then 1 to 40, while the live layer ends at 41. With
    // room for 40 steps, the starting one falls out and 1 becomes the front.
    for (int step = 1; step <= 41; ++step) recolourFirstLayer(static_cast<uint8_t>(step));
    EXPECT_EQ(model.undoStack().size(), StencilProjectViewModel::historyCapacity);
    // The state before the first recolour is gone; the oldest kept one is the first recolour.
    EXPECT_EQ(model.undoStack().front().layers[0].color.r, 1);
    int undos = 0;
    while (model.canUndo()) {
        model.undo();
        ++undos;
    }
    EXPECT_EQ(undos, 40);
    EXPECT_EQ(model.layers()[0].color.r, 1);
}

TEST_F(ViewModelHistory, HistoryStepsShareMasksAndPathsWithTheLiveLayers)
{
    recolourFirstLayer(50);
    // Both names are references into the model, so no push or undo may happen while they are in
    // use.
    const StencilProjectViewModel::LayerList& saved = model.undoStack().back().layers;
    const StencilProjectViewModel::LayerList& live = model.layers();
    ASSERT_EQ(saved.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        // Compares addresses, not contents: a deep copy with equal pixels would fail here.
        EXPECT_EQ(saved[i].maskA.get(), live[i].maskA.get());
        EXPECT_EQ(saved[i].rawMaskB.get(), live[i].rawMaskB.get());
        ASSERT_EQ(saved[i].pathsA.size(), live[i].pathsA.size());
        for (size_t p = 0; p < live[i].pathsA.size(); ++p)
            EXPECT_TRUE(saved[i].pathsA[p].sharesStorageWith(live[i].pathsA[p]));
    }
    // Colour is held per list, so the edit left the saved step untouched.
    EXPECT_NE(saved[0].color, live[0].color);
}

TEST_F(ViewModelHistory, WithoutLayersNothingIsRecordedAndTheRedoHistoryStays)
{
    recolourFirstLayer(10);
    model.undo();
    ASSERT_EQ(model.redoStack().size(), 1u);
    model.setLayers({});
    // With layers present, a new edit would empty the redo stack; here the push must leave both
    // stacks as they are.
    model.pushHistory();
    EXPECT_TRUE(model.undoStack().empty());
    EXPECT_EQ(model.redoStack().size(), 1u);
    EXPECT_TRUE(model.canRedo());
}

TEST_F(ViewModelHistory, AnEmptyStackChangesNothingAndAsksForNoAutosave)
{
    // Created after SetUp has set the layers, so it counts only signals from the calls below.
    QSignalSpy layersChanged(&model, &StencilProjectViewModel::layersChanged);
    model.undo();
    model.redo();
    EXPECT_EQ(layersChanged.count(), 0);
    EXPECT_FALSE(model.autoSaveTask().isActive());

    recolourFirstLayer(10);
    model.undo();
    EXPECT_TRUE(model.autoSaveTask().isActive());
}

TEST_F(ViewModelHistory, ANewEditAfterUndoEmptiesTheRedoHistory)
{
    recolourFirstLayer(10);
    model.undo();
    ASSERT_TRUE(model.canRedo());
    recolourFirstLayer(20);
    EXPECT_TRUE(model.redoStack().empty());
    EXPECT_FALSE(model.canRedo());
}

TEST_F(ViewModelHistory, RestoringClampsTheActiveLayerAndAbandonsAPickedBridgeEnd)
{
    model.setBridgeStartPoint(Point{4, 5});
    // Index 7 is past the end of two layers and becomes 1, the last valid index.
    model.restoreHistory({{handMadeLayer(0), handMadeLayer(1)}, 7});
    EXPECT_EQ(model.activeLayerIndex(), 1);
    EXPECT_FALSE(model.bridgeStartPoint().has_value());

    // An empty list has no last index, so 3 becomes 0 rather than -1.
    model.restoreHistory({{}, 3});
    EXPECT_EQ(model.activeLayerIndex(), 0);
}

}  // namespace
