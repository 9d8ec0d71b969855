// List arithmetic of the layer edits: moves, light-to-dark order, nearest palette colour, names that
// follow a colour, adhesive choice.
#include <gtest/gtest.h>

#include "LayerFixtures.h"
#include "viewmodel/LayerEditing.h"

using stencil::StencilLayer;

namespace {

std::vector<StencilLayer> fourLayers()
{
    return {fixtures::layerOfColor(10, 10, 10, 0), fixtures::layerOfColor(20, 20, 20, 1),
            fixtures::layerOfColor(30, 30, 30, 2), fixtures::layerOfColor(40, 40, 40, 3)};
}

std::vector<int> indicesOf(const std::vector<StencilLayer>& layers)
{
    std::vector<int> out;
    for (const StencilLayer& l : layers) out.push_back(l.layerIndex);
    return out;
}

}  // namespace

TEST(LayerEditingMove, BehavesLikeAListDrag)
{
    struct Case {
        std::set<int> offsets;
        int destination;
        std::vector<int> order;
        int active;
    };
    const Case cases[] = {
        {{0}, 3, {1, 2, 0, 3}, 2},     // layer 0 before the layer that stood at 3: third place, active
        {{0}, 4, {1, 2, 3, 0}, 3},     // to the end
        {{3}, 0, {3, 0, 1, 2}, 0},
        {{1}, 1, {0, 1, 2, 3}, 1},     // onto itself
        {{0, 2}, 4, {1, 3, 0, 2}, 3},  // several keep their order
        {{1}, 99, {0, 2, 3, 1}, 3},    // a destination past the end is the end
        {{2, 7, -1}, 0, {2, 0, 1, 3}, 0},
    };
    for (const Case& c : cases) {
        const auto moved = LayerEditing::moveLayers(fourLayers(), c.offsets, c.destination);
        ASSERT_TRUE(moved.has_value());
        EXPECT_EQ(indicesOf(moved->layers), c.order) << "destination " << c.destination;
        EXPECT_EQ(moved->activeIndex, c.active) << "destination " << c.destination;
    }
    EXPECT_FALSE(LayerEditing::moveLayers(fourLayers(), {}, 1).has_value());
    EXPECT_FALSE(LayerEditing::moveLayers(fourLayers(), {4, -2}, 1).has_value());
    EXPECT_FALSE(LayerEditing::moveLayers({}, {0}, 0).has_value());
}

TEST(LayerEditingOrder, LightestFirstAndStableForEqualLightness)
{
    // (0, 0, 255) and (255, 0, 0) differ in lightness (29.07 vs 76.25); the two greys are equal.
    std::vector<StencilLayer> layers = {fixtures::layerOfColor(0, 0, 255, 0), fixtures::layerOfColor(128, 128, 128, 1),
                                        fixtures::layerOfColor(255, 0, 0, 2), fixtures::layerOfColor(128, 128, 128, 3),
                                        fixtures::layerOfColor(255, 255, 255, 4)};
    EXPECT_EQ(indicesOf(LayerEditing::orderedLightToDark(layers)), (std::vector<int>{4, 1, 3, 2, 0}));
}

TEST(LayerEditingPalette, NearestColourFirstOnTies)
{
    const std::vector<stencil::StencilPaletteItem> palette = {
        {stencil::Uuid::random(), "Schwarz", 0, 0, 0},
        {stencil::Uuid::random(), "Weiss", 200, 200, 200},
        {stencil::Uuid::random(), "Auch Weiss", 200, 200, 200},
    };
    EXPECT_EQ(LayerEditing::nearestPaletteColor(palette, 190, 210, 200), 1u);
    EXPECT_EQ(LayerEditing::nearestPaletteColor(palette, 100, 100, 100), 0u) << "exactly between: earlier entry";
    EXPECT_EQ(LayerEditing::nearestPaletteColor(palette, 10, 0, 0), 0u);
    EXPECT_FALSE(LayerEditing::nearestPaletteColor({}, 1, 2, 3).has_value());
}

TEST(LayerEditingNames, NameFollowsTheColour)
{
    const std::string oldHex = "#0A0A0A", newHex = "#FF0000";
    const LayerEditing::LayerNames named = {{oldHex, "Schatten"}};
    const std::vector<StencilLayer> onlyNew = {fixtures::layerOfColor(255, 0, 0)};
    const std::vector<StencilLayer> oldStillUsed = {fixtures::layerOfColor(255, 0, 0),
                                                    fixtures::layerOfColor(10, 10, 10)};

    EXPECT_EQ(LayerEditing::namesAfterRecolour(named, oldHex, newHex, onlyNew),
              (LayerEditing::LayerNames{{newHex, "Schatten"}}));
    EXPECT_EQ(LayerEditing::namesAfterRecolour(named, oldHex, newHex, oldStillUsed),
              (LayerEditing::LayerNames{{oldHex, "Schatten"}, {newHex, "Schatten"}}));

    LayerEditing::LayerNames bothNamed = named;
    bothNamed[newHex] = "Rot";
    EXPECT_EQ(LayerEditing::namesAfterRecolour(bothNamed, oldHex, newHex, onlyNew), bothNamed);

    LayerEditing::LayerNames emptyNew = named;
    emptyNew[newHex] = "";
    EXPECT_EQ(LayerEditing::namesAfterRecolour(emptyNew, oldHex, newHex, onlyNew),
              (LayerEditing::LayerNames{{newHex, "Schatten"}}));

    EXPECT_EQ(LayerEditing::namesAfterRecolour(named, oldHex, oldHex, onlyNew), named) << "same colour";
    EXPECT_EQ(LayerEditing::namesAfterRecolour({}, oldHex, newHex, onlyNew), LayerEditing::LayerNames{});
}

// A separation moves colours a little: each name goes to the nearest new colour within the limit, one name
// per colour and one colour per name, nearest pairs first; what is not near stays under its own colour.
TEST(LayerEditingNames, NamesFollowTheirLayerToTheNearestNewColour)
{
    using Names = LayerEditing::LayerNames;
    struct Case {
        const char* what;
        Names names;
        std::vector<StencilLayer> layers;
        Names expected;
    };
    const StencilLayer sky = fixtures::layerOfColor(0x84, 0x94, 0xB0, 0);    // #8494B0
    const StencilLayer red = fixtures::layerOfColor(0xC9, 0x1E, 0x1E, 1);    // #C91E1E
    const StencilLayer far = fixtures::layerOfColor(0x84, 0x94, 0xC0, 2);    // #8494C0, ΔE 9 from sky
    const Case cases[] = {
        {"one unit of blue (ΔE 0.6)", {{"#8494AF", "Himmel"}}, {sky, red}, {{"#8494B0", "Himmel"}}},
        {"each name to its own layer", {{"#8494AF", "Himmel"}, {"#C81E1E", "Dach"}}, {red, sky},
         {{"#8494B0", "Himmel"}, {"#C91E1E", "Dach"}}},
        {"the same colour keeps its name", {{"#8494B0", "Himmel"}}, {sky}, {{"#8494B0", "Himmel"}}},
        {"the nearer of two names wins, the other stays", {{"#8494B4", "Blau"}, {"#8494AF", "Himmel"}}, {sky},
         {{"#8494B0", "Himmel"}, {"#8494B4", "Blau"}}},
        {"a name goes to the nearer of two layers only", {{"#8494B3", "Himmel"}},
         {fixtures::layerOfColor(0x84, 0x94, 0xB8), sky}, {{"#8494B0", "Himmel"}}},
        {"too far (ΔE 9): it stays where it was", {{"#8494B0", "Himmel"}}, {far}, {{"#8494B0", "Himmel"}}},
        {"a key that is no colour stays", {{"Himmel", "x"}}, {sky}, {{"Himmel", "x"}}},
        {"no layers", {{"#8494AF", "Himmel"}}, {}, {{"#8494AF", "Himmel"}}},
        {"no names", {}, {sky}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerEditing::namesCarriedToLayers(c.names, c.layers), c.expected) << c.what;
    // The limit is the caller's: ΔE 4.55 is beyond 4 and within 5.
    EXPECT_EQ(LayerEditing::namesCarriedToLayers({{"#8494B8", "Himmel"}}, {sky}, 5.0),
              (Names{{"#8494B0", "Himmel"}}));
    EXPECT_EQ(LayerEditing::namesCarriedToLayers({{"#8494B8", "Himmel"}}, {sky}, 4.0),
              (Names{{"#8494B8", "Himmel"}}));
}

// A name under a hand-edited text of a colour (a blank in front, lower case, no "#") never takes the place of
// the name the user gave to a layer of that colour that is still there; without such a name it is carried.
TEST(LayerEditingNames, AVariantKeyNeverReplacesTheNameOfALayerStillThere)
{
    using Names = LayerEditing::LayerNames;
    const StencilLayer yellow = fixtures::layerOfColor(0xF0, 0xC8, 0x28, 0);  // #F0C828
    const StencilLayer red = fixtures::layerOfColor(0xC9, 0x1E, 0x1E, 1);
    for (const char* variant : {" #F0C828", "\t#F0C828", "  #F0C828", "#F0C828 ", "#f0c828", "F0C828", "f0c828",
                                " f0c828\t"}) {
        SCOPED_TRACE(std::string("key \"") + variant + "\"");
        // The user's own name stays; the other stays under its own text.
        EXPECT_EQ(LayerEditing::namesCarriedToLayers({{"#F0C828", "Gelb"}, {variant, "Alt"}}, {red, yellow}),
                  (Names{{"#F0C828", "Gelb"}, {variant, "Alt"}}));
        // Alone it is carried to the layer's colour.
        EXPECT_EQ(LayerEditing::namesCarriedToLayers({{variant, "Alt"}}, {red, yellow}), (Names{{"#F0C828", "Alt"}}));
    }
    // A name of a nearby colour no layer has does not take the colour of a named layer either.
    EXPECT_EQ(LayerEditing::namesCarriedToLayers({{"#F0C828", "Gelb"}, {"#F0C827", "Alt"}}, {yellow}),
              (Names{{"#F0C828", "Gelb"}, {"#F0C827", "Alt"}}));
}

TEST(LayerEditingNames, TrimsOnlySpacesAndTabs)
{
    EXPECT_EQ(LayerEditing::trimmedBlanks(" \tHaut \t"), "Haut");
    EXPECT_EQ(LayerEditing::trimmedBlanks("  "), "");
    EXPECT_EQ(LayerEditing::trimmedBlanks("\nHaut"), "\nHaut");
}

TEST(LayerEditingAdhesive, ToggleFromAllToOneAndBack)
{
    const auto a = stencil::Uuid::random(), b = stencil::Uuid::random(), c = stencil::Uuid::random();
    using LayerEditing::toggledAdhesiveSelection;

    const auto onlyA = toggledAdhesiveSelection({}, a, 3);
    EXPECT_EQ(onlyA, (LayerEditing::AdhesiveSelection{a}));
    EXPECT_TRUE(LayerEditing::isAdhesiveSelected(onlyA, a));
    EXPECT_FALSE(LayerEditing::isAdhesiveSelected(onlyA, b));
    EXPECT_TRUE(LayerEditing::isAdhesiveSelected({}, b)) << "empty means every layer";

    EXPECT_TRUE(toggledAdhesiveSelection(onlyA, a, 3).empty()) << "toggling the only one gives all again";
    const auto ab = toggledAdhesiveSelection(onlyA, b, 3);
    EXPECT_EQ(ab, (LayerEditing::AdhesiveSelection{a, b}));
    EXPECT_TRUE(toggledAdhesiveSelection(ab, c, 3).empty()) << "selecting the last one stores the empty set";
    EXPECT_TRUE(toggledAdhesiveSelection({}, a, 1).empty()) << "a single layer always gives the empty set";
}
