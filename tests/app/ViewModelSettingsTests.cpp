// The one mapping between the view model and its settings record: every value of the record the view
// model holds goes in and comes back out, alone and all together.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "StencilCore/graphics/PreferencesStore.h"
#include "ViewModelTestSupport.h"
#include "viewmodel/ViewModelSettings.h"

using namespace stencil;
using namespace viewmodeltest;
using ViewModelSettings::Field;

namespace {

// The number of members of an aggregate, counted by how many initialisers it takes.
struct AnyValue {
    // Converts to whatever type a member has, so one AnyValue can stand for any initialiser. No
    // body is needed, since the conversion is never carried out.
    template <class T>
    operator T() const;  // only named in unevaluated checks
};

// Starts with no initialisers and adds one for as long as T still accepts the list; the first
// refusal ends the recursion and the number accepted so far is the result. A struct of two members
// takes one and two but not three, giving 2. This works for aggregates only, as a constructor
// would decide the count instead.
template <class T, class... Values>
constexpr std::size_t memberCount()
{
    if constexpr (requires { T{Values{}..., AnyValue{}}; })
        return memberCount<T, Values..., AnyValue>();
    else
        return sizeof...(Values);
}

// One value of the record, set to something other than its default.
struct MovedValue {
    // Used only to label a failure with the value being tried.
    const char* name;
    // Changes one field of the record it is given and leaves the rest, so the same function serves
    // both a default record and one that gathers all the changes.
    std::function<void(SettingValues&)> move;
};

const std::vector<MovedValue>& movedValues()
{
    // A new setting held by the view model needs a row here, with a value that differs from its
    // default. The order of rows does not matter, as each writes a different field. The seed is
    // 2^63, one more than a signed 64-bit number can hold, so it comes back intact only if the
    // path keeps it unsigned.
    static const std::vector<MovedValue> table = {
        {"kLayers", [](SettingValues& v) { v.kLayers = 6; }},
        {"rdpEpsilon", [](SettingValues& v) { v.rdpEpsilon = 7.5; }},
        {"bleedPx", [](SettingValues& v) { v.bleedPx = 3; }},
        {"cleanVal", [](SettingValues& v) { v.cleanVal = 9; }},
        {"bridgeWidth", [](SettingValues& v) { v.bridgeWidth = 11; }},
        {"tracingEngine", [](SettingValues& v) { v.tracingEngine = TracingEngine::visionPoly; }},
        {"splitMode", [](SettingValues& v) { v.splitMode = false; }},
        {"isAdhesive", [](SettingValues& v) { v.isAdhesive = true; }},
        {"isBleachMode", [](SettingValues& v) { v.isBleachMode = true; }},
        {"bridgeStyle", [](SettingValues& v) { v.bridgeStyle = BridgeStyle::curved; }},
        {"maxBridgeLengthMM", [](SettingValues& v) { v.maxBridgeLengthMM = 14; }},
        {"substrate", [](SettingValues& v) { v.substrate = SubstrateBackground::walnut; }},
        {"substrateToleranceDE", [](SettingValues& v) { v.substrateToleranceDE = 22; }},
        {"stableBridges", [](SettingValues& v) { v.stableBridges = false; }},
        {"bridgeMaxSpanMM", [](SettingValues& v) { v.bridgeMaxSpanMM = 80; }},
        {"removeBackground", [](SettingValues& v) { v.removeBackground = true; }},
        {"backgroundMaskGrow", [](SettingValues& v) { v.backgroundMaskGrow = 4; }},
        {"formatID", [](SettingValues& v) { v.formatID = "a4"; }},
        {"formatLandscape", [](SettingValues& v) { v.formatLandscape = true; }},
        {"formatCustomW", [](SettingValues& v) { v.formatCustomW = 123; }},
        {"formatCustomH", [](SettingValues& v) { v.formatCustomH = 456; }},
        {"subFoilCount", [](SettingValues& v) { v.subFoilCount = 3; }},
        {"overcutMM", [](SettingValues& v) { v.overcutMM = 1.5; }},
        {"enableWeedingLines", [](SettingValues& v) { v.enableWeedingLines = true; }},
        {"weedingGridMM", [](SettingValues& v) { v.weedingGridMM = 70; }},
        {"weedingGapMM", [](SettingValues& v) { v.weedingGapMM = 5; }},
        {"passmarksEnabled", [](SettingValues& v) { v.passmarksEnabled = false; }},
        {"enableEngraveText", [](SettingValues& v) { v.enableEngraveText = false; }},
        {"minWebMM", [](SettingValues& v) { v.minWebMM = 2.5; }},
        {"spraySimEnabled", [](SettingValues& v) { v.spraySimEnabled = true; }},
        {"spraySoftness", [](SettingValues& v) { v.spraySoftness = 9; }},
        {"sprayGrain", [](SettingValues& v) { v.sprayGrain = 0.7; }},
        {"spraySpatter", [](SettingValues& v) { v.spraySpatter = 0.1; }},
        {"sprayFlow", [](SettingValues& v) { v.sprayFlow = 0.5; }},
        {"sprayGunID", [](SettingValues& v) { v.sprayGunID = "mine"; }},
        {"spraySeed", [](SettingValues& v) { v.spraySeed = uint64_t(1) << 63; }},
        {"motifWidthMM", [](SettingValues& v) { v.motifWidthMM = 345; }},
        {"frameMarginMM", [](SettingValues& v) { v.frameMarginMM = 12; }},
    };
    return table;
}

// Held by the main window only, so not by the view model.
constexpr std::size_t windowOnlyValues = 3;  // passmark size, hole diameter, passmark type

class ViewModelSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { drainBackgroundWork(); }

    // Into a fresh view model and out again.
    SettingValues throughFreshViewModel(const SettingValues& values)
    {
        // A new model for every trip, so a value left from an earlier one cannot hide a field that
        // apply failed to write.
        StencilProjectViewModel model(preferences);
        ViewModelSettings::apply(model, values);
        return ViewModelSettings::current(model);
    }

    InMemoryPreferencesStore preferences;
};

TEST_F(ViewModelSettingsTest, EveryValueGoesInAndComesBackOut)
{
    const SettingValues& defaults = SettingValues::defaults();
    // The 38 rows and the 3 window values must add up to the record's 41 members. A member added
    // to the record without a row stops the test here, before the loop could pass without it.
    ASSERT_EQ(movedValues().size() + windowOnlyValues, memberCount<SettingValues>())
        << "a value of the record is missing from the table";
    // The Field list is compared as well, since a row without its Field, or the reverse, would
    // leave the table and the mapping out of step.
    ASSERT_EQ(movedValues().size(), std::size_t(Field::count));

    SettingValues allMoved = defaults;
    for (const MovedValue& value : movedValues()) {
        SCOPED_TRACE(value.name);
        SettingValues oneMoved = defaults;
        value.move(oneMoved);
        // An unchanged value would prove nothing: a fresh model gives the default back even when
        // apply skips the field.
        ASSERT_NE(oneMoved, defaults) << "the table's value is the default";
        value.move(allMoved);

        // The whole record is compared, so this also catches a field that disturbs another one on
        // its way through.
        const SettingValues out = throughFreshViewModel(oneMoved);
        EXPECT_EQ(out, oneMoved);
        // The second trip starts from what came out of the first, so the values read from a model
        // must be fit to be applied again.
        EXPECT_EQ(throughFreshViewModel(out), oneMoved);
    }

    // All at once: a value written later must not undo one written before (the spray values switch the
    // gun to "custom").
    const SettingValues out = throughFreshViewModel(allMoved);
    EXPECT_EQ(out, allMoved);
    EXPECT_EQ(throughFreshViewModel(out), allMoved);
    EXPECT_EQ(out.sprayGunID, "mine");
}

TEST_F(ViewModelSettingsTest, WritesOnlyTheChosenFields)
{
    SettingValues allMoved = SettingValues::defaults();
    // Every value is moved, so a field written without being chosen shows up as a difference from
    // its default.
    for (const MovedValue& value : movedValues()) value.move(allMoved);

    StencilProjectViewModel model(preferences);
    ViewModelSettings::apply(model, allMoved, {Field::kLayers, Field::substrate});
    // Expected are the defaults with just two changes, 6 layers and the walnut substrate. Split
    // mode, for one, must keep its default although the applied record has it off.
    SettingValues expected = SettingValues::defaults();
    expected.kLayers = allMoved.kLayers;
    expected.substrate = allMoved.substrate;
    EXPECT_EQ(ViewModelSettings::current(model), expected);
}

}  // namespace
