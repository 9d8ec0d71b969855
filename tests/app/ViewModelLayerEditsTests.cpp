// Recolouring, pipette, names, order and the adhesive choice through the view model.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "LayerFixtures.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "ViewModelTestSupport.h"

using namespace stencil;
using namespace viewmodeltest;

namespace {

// Edits a project of four grey layers through the view model and checks what each edit leaves in
// the layers, the names, the undo stack and the auto-save timer. The layers run from light (200)
// to dark (50) and carry the indices 0 to 3, so the list of those indices shows how an edit
// permuted them. The preferences store is shared by the model and the palette managers that some
// tests build. Background work is drained before the members are destroyed.
class ViewModelLayerEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setLayers({fixtures::layerOfColor(200, 200, 200, 0), fixtures::layerOfColor(150, 150, 150, 1),
                         fixtures::layerOfColor(100, 100, 100, 2), fixtures::layerOfColor(50, 50, 50, 3)});
    }
    void TearDown() override { drainBackgroundWork(); }

    std::vector<int> order() const
    {
        std::vector<int> out;
        for (const StencilLayer& layer : model.layers()) out.push_back(layer.layerIndex);
        return out;
    }
    // Makes the last recolour look older than the merge window.
    void letTheMergeWindowPass()
    {
        // Backdating the stamp spares a real wait; the 1600 ms must stay longer than the merge
        // window.
        model.setLastColorHistoryPush(QDateTime::currentDateTimeUtc().addMSecs(-1600));
    }

    InMemoryPreferencesStore preferences;
    StencilProjectViewModel model{preferences};
};

TEST_F(ViewModelLayerEdits, RecoloursWithinTheWindowFormOneUndoStep)
{
    model.updateLayerColor(1, 10, 20, 30);
    model.updateLayerColor(1, 11, 21, 31);
    model.updateLayerColor(1, 12, 22, 32);
    EXPECT_EQ(model.undoStack().size(), 1u);
    // This constructor takes blue first: red 12, green 22, blue 32 is written (32, 22, 12), while
    // updateLayerColor takes red first.
    EXPECT_EQ(model.layers()[1].color, StencilColor(32, 22, 12));
    EXPECT_TRUE(model.autoSaveTask().isActive());

    letTheMergeWindowPass();
    model.updateLayerColor(1, 12, 22, 32);  // the same colour still records outside the window
    EXPECT_EQ(model.undoStack().size(), 2u);

    // The first undo takes back the repeated colour, the second the merged run of three, which
    // lands on the original grey 150.
    model.undo();
    model.undo();
    EXPECT_EQ(model.layers()[1].color, StencilColor(150, 150, 150)) << "the dragged run is undone at once";
}

TEST_F(ViewModelLayerEdits, RecolourMovesTheNameWithTheColour)
{
    // Names are keyed by colour, not by layer: 100 is hex 64, so this names layer 2.
    model.setLayerName("Schatten", "#646464");
    model.updateLayerColor(2, 255, 0, 0);
    EXPECT_EQ(model.layerNames(), (std::map<QString, QString>{{"#FF0000", "Schatten"}}));

    // While another layer keeps the old colour, both entries stay.
    model.setLayerName("Mitte", "#969696");
    // Layers 0 and 1 now share #969696. When layer 1 leaves for #040506, the name is copied,
    // because layer 0 still needs the old entry.
    model.updateLayerColor(0, 150, 150, 150);
    model.updateLayerColor(1, 4, 5, 6);
    EXPECT_EQ(model.layerNames().at("#969696"), "Mitte");
    EXPECT_EQ(model.layerNames().at("#040506"), "Mitte");
}

TEST_F(ViewModelLayerEdits, InvalidIndicesDoNothing)
{
    // With four layers, 4 is the first index past the end and -1 the last before the start.
    for (int index : {-1, 4, 1000}) {
        QSignalSpy changes(&model, &StencilProjectViewModel::objectWillChange);
        model.updateLayerColor(index, 1, 2, 3);
        EXPECT_EQ(changes.count(), 0) << index;
        EXPECT_TRUE(model.undoStack().empty()) << index;
        // A stamp left by a rejected call could make the next valid recolour look like part of a
        // run already recorded.
        EXPECT_FALSE(model.lastColorHistoryPush().has_value()) << index;
    }
}

TEST_F(ViewModelLayerEdits, NamesAreTrimmedForDisplayOnly)
{
    PaletteManager palettes(preferences);
    // The palette holds exactly layer 2's grey, so "Grau" is the name to fall back on when the
    // user's own is gone.
    palettes.setPalettes({StencilPalette(Uuid::random(), "Test", {{Uuid::random(), "Grau", 100, 100, 100}})});
    palettes.setActivePaletteIndex(0);

    model.setLayerName(" Haut ", "#646464");
    EXPECT_EQ(model.layerNames().at("#646464"), " Haut ");
    EXPECT_EQ(model.layerDisplayName("#646464", 100, 100, 100, palettes), "Haut");
    EXPECT_TRUE(model.autoSaveTask().isActive());

    // A name of nothing but white space removes the entry instead of storing a blank.
    model.setLayerName(" \t ", "#646464");
    EXPECT_TRUE(model.layerNames().empty());
    EXPECT_EQ(model.layerDisplayName("#646464", 100, 100, 100, palettes), "Grau");
    EXPECT_TRUE(model.undoStack().empty()) << "names are outside the history";
}

TEST_F(ViewModelLayerEdits, PipetteTakesTheNearestPaletteColour)
{
    PaletteManager palettes(preferences);
    palettes.setPalettes({StencilPalette(Uuid::random(), "Test",
                                         {{Uuid::random(), "Rot", 250, 0, 0}, {Uuid::random(), "Blau", 0, 0, 250}})});
    palettes.setActivePaletteIndex(0);
    model.setCurrentWorkCGImage(
        fixtures::pictureOf(4, 2, [](int x, int) { return x < 2 ? std::tuple{200, 30, 30} : std::tuple{20, 30, 200}; }));
    model.setActiveLayerIndex(3);

    // Fractions are cut off: (3.7, 1.9) reads pixel (3, 1), a blue of the right half. Rounding
    // would give (4, 2), outside the 4 by 2 picture.
    model.applyPipette({3.7, 1.9}, palettes);
    EXPECT_EQ(model.layers()[3].color, StencilColor(250, 0, 0)) << "blue from the palette, not the sample";
    EXPECT_EQ(model.sampleWorkColor({0, 0}), (std::array<uint8_t, 3>{200, 30, 30}));

    for (Point outside : {Point{4, 0}, Point{-1, 0}, Point{0, 2}}) {
        model.applyPipette(outside, palettes);
        EXPECT_EQ(model.layers()[3].color, StencilColor(250, 0, 0));
    }
    palettes.setPalettes({StencilPalette(Uuid::random(), "Leer", {})});
    model.applyPipette({0, 0}, palettes);
    EXPECT_EQ(model.layers()[3].color, StencilColor(250, 0, 0)) << "an empty palette does nothing";
}

TEST_F(ViewModelLayerEdits, MovesAreUndoableAndTheSelectionFollows)
{
    // The target is an insertion place counted before the removal: 0 goes in front of the layer at
    // 3, so it ends at position 2.
    model.moveLayer({0}, 3);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(model.activeLayerIndex(), 2);
    EXPECT_EQ(model.undoStack().size(), 1u);

    model.moveLayerUp();
    EXPECT_EQ(order(), (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(model.activeLayerIndex(), 1);
    model.moveLayerDown();
    model.moveLayerDown();
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(model.activeLayerIndex(), 3);
    // One moveLayer, one step up and two steps down, each its own undo step.
    EXPECT_EQ(model.undoStack().size(), 4u);

    // At the ends, and with offsets outside the list, nothing is recorded.
    model.moveLayerDown();
    model.setActiveLayerIndex(0);
    model.moveLayerUp();
    model.moveLayer({7}, 0);
    model.moveLayer({}, 0);
    EXPECT_EQ(model.undoStack().size(), 4u);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 0}));

    // Undoing once reaches the state before the last real move, so the calls without effect left
    // no step behind.
    model.undo();
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 0, 3}));
}

TEST_F(ViewModelLayerEdits, LightToDarkKeepsTheActiveLayer)
{
    // Layers 0 and 2 have the same grey. They must keep their relative order, and the selection
    // must follow the layer itself, since its colour does not identify it.
    model.setLayers({fixtures::layerOfColor(50, 50, 50, 0), fixtures::layerOfColor(200, 200, 200, 1),
                     fixtures::layerOfColor(50, 50, 50, 2), fixtures::layerOfColor(120, 120, 120, 3)});
    model.setActiveLayerIndex(2);
    model.autoOrderLayersLightToDark();
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(model.activeLayerIndex(), 3);
    EXPECT_EQ(model.undoStack().size(), 1u);

    model.setLayers({fixtures::layerOfColor(1, 1, 1)});
    model.autoOrderLayersLightToDark();
    EXPECT_EQ(model.undoStack().size(), 1u) << "one layer: nothing to order";
}

TEST_F(ViewModelLayerEdits, AdhesiveChoiceRaisesTheRevisionWithoutHistory)
{
    const Uuid first = model.layers()[0].id();
    const int64_t revision = model.layersRevision();
    // With an empty selection each layer counts as chosen; once one is picked, the others no
    // longer do.
    EXPECT_TRUE(model.isAdhesiveColorSelected(first));

    model.toggleAdhesiveColor(first);
    EXPECT_EQ(model.adhesiveSelection(), std::set<Uuid>{first});
    EXPECT_FALSE(model.isAdhesiveColorSelected(model.layers()[1].id()));
    model.toggleAdhesiveColor(first);
    EXPECT_TRUE(model.adhesiveSelection().empty());
    // Selecting and deselecting each raise the revision, although the selection ends as it began.
    EXPECT_EQ(model.layersRevision(), revision + 2);

    model.toggleAdhesiveColor(Uuid::random());  // not a layer of this project
    EXPECT_TRUE(model.adhesiveSelection().empty());
    EXPECT_EQ(model.layersRevision(), revision + 2);
    EXPECT_TRUE(model.undoStack().empty());
    EXPECT_FALSE(model.autoSaveTask().isActive());
}

}  // namespace
