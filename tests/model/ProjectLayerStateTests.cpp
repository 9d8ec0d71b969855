/*
 * Pins how saved layer states are matched to a project's current layers and applied to them, and
 * how project settings are stored and read. A state is found by its key, the layer index plus the
 * pattern flag; that match decides order first, then colour, bridges and name. The reverse
 * direction turns live layers back into states. For settings, the stored optional fields must
 * survive a JSON round trip, while separate reading methods supply defaults and limits. The tests
 * share no state beyond two small builders for their input.
 */
#include <gtest/gtest.h>

#include "StencilCore/model/ProjectLayerState.h"
#include "StencilCore/model/ProjectSettings.h"

#include <limits>

using namespace stencil;

namespace {

// The defaults give a black, unnamed state without bridges, so a test spells out just the fields
// it is about. An absent name is not the same as an empty one, which the JSON test relies on.
ProjectLayerState state(int64_t index, bool pattern, std::string hex = "#000000",
                        std::optional<std::string> name = std::nullopt, std::vector<double> bridges = {}) {
    return ProjectLayerState(index, pattern, std::move(hex), std::move(name), std::move(bridges));
}

// Each call draws a new random id, so a test can follow a layer through reordering even when index
// and colour are equal.
StencilLayer layer(int index, StencilColor color, bool pattern = false, std::vector<BridgeEnds> bridges = {}) {
    return StencilLayer(Uuid::random(), index, color, nullptr, nullptr, nullptr, nullptr, {}, {}, {},
                        std::move(bridges), pattern);
}

} // namespace

TEST(ProjectLayerRestoreTest, OrderTable) {
    using K = ProjectLayerKey;
    // The expected numbers are positions in the current list, not layer indices: the first number
    // names the current layer that comes first.
    struct Case {
        std::vector<K> current;
        std::vector<ProjectLayerState> saved;
        std::vector<int> expected;
        const char* what;
    };
    // Saved keys take their layers in saved order, and unclaimed layers follow in current order.
    // In the first row key 2 claims position 2, key 0 claims position 0, and position 1 is left
    // over: 2, 0, 1. A key claims one layer once: in the second row the repeated state is skipped,
    // so position 2 goes to the end.
    const Case cases[] = {
        {{K(0, false), K(1, false), K(2, false)}, {state(2, false), state(0, false)}, {2, 0, 1}, "saved first"},
        {{K(0, false), K(1, false), K(0, false)},
         {state(0, false), state(0, false), state(1, false)},
         {0, 1, 2},
         "repeated keys"},
        {{K(0, false), K(0, true)}, {state(0, true)}, {1, 0}, "pattern flag is part of the key"},
        {{K(0, false), K(1, false), K(2, false)}, {state(7, false), state(1, true)}, {0, 1, 2}, "no match"},
        {{}, {state(0, false)}, {}, "no current layers"},
        {{K(3, false), K(1, false)}, {}, {0, 1}, "no saved states"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProjectLayerRestore::order(c.current, c.saved), c.expected) << c.what;
    EXPECT_NE(K(0, false), K(0, true));
    // Unordered containers permit equal hashes for unequal keys; this asks for more, that the
    // pattern flag takes part in the hash.
    EXPECT_NE(std::hash<K>{}(K(0, false)), std::hash<K>{}(K(0, true)));
}

// Four numbers make one bridge, two for each end. An incomplete tail is dropped: of seven numbers
// the first four count, and three give no bridge.
TEST(ProjectLayerStateTest, BridgePairsAndFlatten) {
    EXPECT_EQ(state(0, false, "#000000", std::nullopt, {1, 2, 3, 4, 5, 6, 7, 8}).bridgePairs().size(), 2u);
    const auto seven = state(0, false, "#000000", std::nullopt, {1, 2, 3, 4, 5, 6, 7}).bridgePairs();
    ASSERT_EQ(seven.size(), 1u);
    EXPECT_EQ(seven[0], (BridgeEnds{{1, 2}, {3, 4}}));
    EXPECT_TRUE(state(0, false, "#000000", std::nullopt, {1, 2, 3}).bridgePairs().empty());
    EXPECT_TRUE(ProjectLayerState::flatten({}).empty());

    // Flattening and pairing must undo each other, also for negative and fractional values; these
    // fractions are exact in binary, so comparing for equality works.
    const std::vector<BridgeEnds> pairs{{{1, 2}, {3, 4}}, {{-5.5, 6}, {7, 8.25}}};
    const auto flat = ProjectLayerState::flatten(pairs);
    EXPECT_EQ(flat, (std::vector<double>{1, 2, 3, 4, -5.5, 6, 7, 8.25}));
    EXPECT_EQ(state(0, false, "#000000", std::nullopt, flat).bridgePairs(), pairs);
}

TEST(ProjectLayerStateTest, JsonForm) {
    const auto named = state(2, true, "#A0B0C0", "", {1, 2, 3, 4});
    const std::string text = *encodeJson(named);
    // The text is compared exactly, which fixes the key order and the ".0" on whole bridge
    // numbers. An empty name is written, while an absent one leaves its key out.
    EXPECT_EQ(text, R"({"layerIndex":2,"isPattern":true,"colorHex":"#A0B0C0","name":"","manualBridges":[1.0,2.0,3.0,4.0]})");
    EXPECT_EQ(decodeJson<ProjectLayerState>(text), named);
    EXPECT_EQ(encodeJson(state(0, false))->find("name"), std::string::npos);
    // One missing colour or one bridge number given as text fails the whole state; nothing is
    // filled in or converted.
    EXPECT_FALSE(decodeJson<ProjectLayerState>(R"({"layerIndex":0,"isPattern":false,"manualBridges":[]})"));
    EXPECT_FALSE(decodeJson<ProjectLayerState>(R"({"layerIndex":0,"isPattern":false,"colorHex":"#000000","manualBridges":["1"]})"));
}

TEST(ProjectLayerRestoreTest, ApplyRecoloursRenamesAndReorders) {
    // The channels come blue first: (0, 0, 255) is red, and "#112233" turns into (0x33, 0x22,
    // 0x11).
    const StencilColor red(0, 0, 255), green(0, 255, 0), grey(128, 128, 128);
    const std::vector<StencilLayer> layers = {
        layer(0, red, false, {{{9, 9}, {9, 9}}}),
        layer(1, green),
        layer(0, grey, true, {{{5, 5}, {6, 6}}}),
        layer(2, grey),
    };
    const std::vector<ProjectLayerState> saved = {
        state(1, false, "#112233", "Moos", {1, 2, 3, 4}),
        state(0, true, "#445566", "Muster", {7, 7, 8, 8}),
        state(0, false, "not a colour", "", {}),
        state(1, false, "#FFFFFF", "ignored: second state of the key", {}),
        state(9, false, "#FFFFFF", "no such layer", {}),
    };
    // Names are keyed by colour, not by layer. No layer here has this colour, so the entry must
    // come through untouched.
    const LayerNameMap names = {{"#0000FF", "Alt"}};
    const auto restored = ProjectLayerRestore::apply(layers, names, saved);

    ASSERT_EQ(restored.layers.size(), 4u);
    // Saved order: (1,no), (0,yes), (0,no), then the unmatched layer 2.
    EXPECT_EQ(restored.layers[0].id(), layers[1].id());
    EXPECT_EQ(restored.layers[1].id(), layers[2].id());
    EXPECT_EQ(restored.layers[2].id(), layers[0].id());
    EXPECT_EQ(restored.layers[3].id(), layers[3].id());

    EXPECT_EQ(restored.layers[0].color, StencilColor(0x33, 0x22, 0x11));
    EXPECT_EQ(restored.layers[0].manualBridges, (std::vector<BridgeEnds>{{{1, 2}, {3, 4}}}));
    EXPECT_EQ(restored.layers[1].color, grey);  // a pattern layer keeps colour and bridges
    EXPECT_EQ(restored.layers[1].manualBridges, layers[2].manualBridges);
    EXPECT_EQ(restored.layers[2].color, red);  // invalid hex leaves the colour
    EXPECT_TRUE(restored.layers[2].manualBridges.empty());  // replaced by the state's (none)
    EXPECT_EQ(restored.layers[3].color, grey);

    // "Muster" is filed under its state's colour although the pattern layer itself stayed grey.
    // The repeated key, the unknown layer and the state with the empty name add nothing.
    EXPECT_EQ(restored.names, (LayerNameMap{{"#0000FF", "Alt"}, {"#112233", "Moos"}, {"#445566", "Muster"}}));
}

TEST(ProjectLayerRestoreTest, StatesOfLayers) {
    const StencilColor red(0, 0, 255);
    // The name is looked up through the layer's colour, so both red layers get "Rot", the pattern
    // one included.
    const auto states = ProjectLayerRestore::statesOf({layer(3, red, false, {{{1, 2}, {3, 4}}}), layer(0, red, true)},
                                                      {{"#FF0000", "Rot"}});
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0], state(3, false, "#FF0000", "Rot", {1, 2, 3, 4}));
    EXPECT_EQ(states[1], state(0, true, "#FF0000", "Rot", {}));
    EXPECT_TRUE(ProjectLayerRestore::statesOf({}, {}).empty());
}

TEST(ProjectLayerRestoreTest, ActiveLayerIndex) {
    // The wish is clamped to 0 up to count minus 1: with three layers 99 gives 2 and -5 gives 0.
    EXPECT_EQ(ProjectLayerRestore::activeLayerIndex(99, 3), 2);
    EXPECT_EQ(ProjectLayerRestore::activeLayerIndex(-5, 3), 0);
    EXPECT_EQ(ProjectLayerRestore::activeLayerIndex(1, 3), 1);
    EXPECT_EQ(ProjectLayerRestore::activeLayerIndex(std::numeric_limits<int64_t>::min(), 3), 0);
    // Without layers no index is valid, so the result is empty rather than 0.
    EXPECT_EQ(ProjectLayerRestore::activeLayerIndex(2, 0), std::nullopt);
    EXPECT_EQ(ProjectLayerRestore::activeLayerIndex(std::nullopt, 3), std::nullopt);
}

TEST(ProjectSettingsTest, AbsentFieldsAreNotWritten) {
    ProjectSettings s;
    EXPECT_EQ(*encodeJson(s), "{}");
    s.subFoilCount.reset();  // a part-film count of 1 is not written
    s.tracingEngine = "potrace";
    // This seed is above 2^53, so a detour through a double would change its digits.
    s.spraySeed = 9223372036854775807ull;
    const std::string text = *encodeJson(s);
    EXPECT_EQ(text, R"({"tracingEngine":"potrace","spraySeed":9223372036854775807})");
    const auto back = decodeJson<ProjectSettings>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    EXPECT_FALSE(back->subFoilCount);
}

TEST(ProjectSettingsTest, FullRoundTripAndNulls) {
    ProjectSettings s;
    s.substrate = "wood";
    s.bleedPx = -2;
    s.frameMarginMM = 12.5;
    s.passmarksEnabled = false;
    s.sprayGunID = "mine";
    s.spraySeed = std::numeric_limits<uint64_t>::max();
    // Stored as it is; a round trip does not clamp it.
    s.activeLayerIndex = -1;
    s.formatLandscape = true;
    s.subFoilCount = 3;
    EXPECT_EQ(decodeJson<ProjectSettings>(*encodeJson(s)), s);
    // A null counts as absent and an unknown key is skipped, but a wrong type or a seed one above
    // the 64-bit maximum fails the whole decode.
    EXPECT_EQ(decodeJson<ProjectSettings>(R"({"substrate":null,"spraySeed":null,"extra":1})"), ProjectSettings());
    EXPECT_FALSE(decodeJson<ProjectSettings>(R"({"formatID":5})"));
    EXPECT_FALSE(decodeJson<ProjectSettings>(R"({"spraySeed":18446744073709551616})"));
}

TEST(ProjectSettingsTest, ReadingRules) {
    struct Case {
        std::optional<std::string> substrate;
        SubstrateBackground expected;
    };
    // The match is exact, case included: "Walnut" falls back to white just as an unknown name
    // does.
    for (const Case& c : {Case{std::nullopt, SubstrateBackground::white}, Case{"walnut", SubstrateBackground::walnut},
                          Case{"Walnut", SubstrateBackground::white}, Case{"marble", SubstrateBackground::white}}) {
        ProjectSettings s;
        s.substrate = c.substrate;
        EXPECT_EQ(s.substrateForReading(), c.expected) << c.substrate.value_or("(absent)");
    }

    ProjectSettings s;
    EXPECT_EQ(s.tracerForReading(), std::nullopt);
    for (const char* unchanged : {"potrace", "SmoothFit", ""}) {
        s.tracingEngine = unchanged;
        EXPECT_EQ(s.tracerForReading(), std::nullopt) << unchanged;
    }
    s.tracingEngine = "visionPoly";
    EXPECT_EQ(s.tracerForReading(), TracingEngine::visionPoly);

    const ProjectSettings absent;
    EXPECT_EQ(absent.substrateToleranceDEForReading(), 10);
    EXPECT_TRUE(absent.stableBridgesForReading());
    EXPECT_EQ(absent.bridgeMaxSpanMMForReading(), 60);
    EXPECT_EQ(absent.formatIDForReading(), "none");
    EXPECT_FALSE(absent.formatLandscapeForReading());
    EXPECT_EQ(absent.formatCustomWForReading(), 300);
    EXPECT_EQ(absent.formatCustomHForReading(), 400);
    EXPECT_EQ(absent.subFoilCountForReading(), 1);

    ProjectSettings present;
    // A stored 0 or false must win over the defaults 10 and true, so reading has to test for
    // presence, not for a zero value. The part-film count is capped as well: 1000 reads as 8.
    present.substrateToleranceDE = 0;
    present.stableBridges = false;
    present.subFoilCount = 1000;
    EXPECT_EQ(present.substrateToleranceDEForReading(), 0);
    EXPECT_FALSE(present.stableBridgesForReading());
    EXPECT_EQ(present.subFoilCountForReading(), 8);
}
