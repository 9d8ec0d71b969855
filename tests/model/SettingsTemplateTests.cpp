/*
 * Tests saved setting templates: their JSON form, the manager that keeps a list of them in a
 * preferences store, the clamping of their numbers, and the way to and from SettingValues. Manager
 * tests create an in-memory store first and the manager on top of it, since the manager reads the
 * stored list when it is constructed and writes the list back on add and remove. The helper
 * stored() decodes the store's bytes without the manager, so memory and store can be compared.
 */
#include <gtest/gtest.h>

#include "StencilCore/model/ProjectSettings.h"
#include "StencilCore/model/ProjectValueLimits.h"
#include "StencilCore/model/SettingValues.h"
#include "StencilCore/model/SettingsTemplateManager.h"

#include <climits>
#include <limits>

#include <string>

using namespace stencil;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Each default-constructed template carries its own id, so two templates of the same name are
// still different entries for remove().
SettingsTemplate named(const std::string& name) {
    SettingsTemplate t;
    t.name = name;
    return t;
}

std::vector<std::string> names(const std::vector<SettingsTemplate>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.name);
    return out;
}

// Gives an empty list when the key was never written. The parse result is dereferenced directly,
// so call this only while the store holds valid JSON.
std::vector<SettingsTemplate> stored(const PreferencesStore& store) {
    auto data = store.data(SettingsTemplateManager::storageKey);
    if (!data) return {};
    auto parsed = parseJson(std::string(data->begin(), data->end()));
    return JsonReader(*parsed).array<SettingsTemplate>([](const JsonReader& e) { return SettingsTemplate::fromJson(e); });
}

// Has neither the braces nor an id, which templateJson() adds. Tests cut and replace exact pieces
// of this text, such as "curved" or "kLayers":4, so its spelling and spacing must stay in step
// with them.
const std::string requiredKeys =
    R"("name":"T","kLayers":4,"rdpEpsilon":2,"bleedPx":1,"cleanVal":2,"bridgeWidth":5,"splitMode":false,)"
    R"("bridgeStyle":"curved","maxBridgeLengthMM":0,"motifWidthMM":200,"frameMarginMM":20,"substrate":"white",)"
    R"("removeBackground":false,"maskGrow":-2,"isBleachMode":false)";

// The extra text goes straight behind the last required member, so it must start with its own
// comma, as in ,"accentColors":1.5. The id is new on each call.
std::string templateJson(const std::string& extra = "") {
    return R"({"id":")" + Uuid::random().toString() + R"(",)" + requiredKeys + extra + "}";
}

} // namespace

TEST(SettingsTemplateTest, JsonRoundTripWithAndWithoutOptionals) {
    SettingsTemplate plain = named("A");
    auto text = encodeJson(plain);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("imageFilterID"), std::string::npos);
    EXPECT_EQ(text->find("tracingEngine"), std::string::npos);
    EXPECT_EQ(decodeJson<SettingsTemplate>(*text), plain);

    SettingsTemplate full = named("B");
    full.bridgeStyle = BridgeStyle::natural;
    full.imageFilterID = "f";
    full.imageFilterValues = std::map<std::string, double>{{"x", 0.5}};
    full.accentColors = 2;
    full.tracingEngine = "smoothFit";
    text = encodeJson(full);
    ASSERT_TRUE(text);
    EXPECT_EQ(decodeJson<SettingsTemplate>(*text), full);
    EXPECT_NE(full, plain);
    EXPECT_NE(std::hash<SettingsTemplate>{}(full), std::hash<SettingsTemplate>{}(plain));
}

TEST(SettingsTemplateTest, DecodingTable) {
    struct Case {
        std::string json;
        bool ok;
    };
    std::string noMaskGrow = templateJson();
    // The 14 characters are the comma, the quoted key, the colon and -2. Taking the comma along
    // keeps the rest valid JSON, so only the missing required key can cause the refusal.
    noMaskGrow.replace(noMaskGrow.find(R"(,"maskGrow":-2)"), 14, "");
    // A null optional reads like an absent one and unknown members are skipped, but a missing
    // required key, a fraction for an integer or a text in the number map refuses the whole
    // template.
    const Case cases[] = {
        {templateJson(), true},
        {templateJson(R"(,"imageFilterID":null,"accentColors":null,"tracingEngine":null,"imageFilterValues":null)"), true},
        {templateJson(R"(,"unknown":[1,2])"), true},
        {noMaskGrow, false},
        {templateJson(R"(,"accentColors":1.5)"), false},
        {templateJson(R"(,"imageFilterValues":{"x":"1"})"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeJson<SettingsTemplate>(c.json).has_value(), c.ok) << c.json;

    std::string badStyle = templateJson();
    badStyle.replace(badStyle.find("curved"), 6, "wavy");
    EXPECT_FALSE(decodeJson<SettingsTemplate>(badStyle));
    std::string fractionK = templateJson();
    fractionK.replace(fractionK.find(R"("kLayers":4)"), 11, R"("kLayers":4.5)");
    EXPECT_FALSE(decodeJson<SettingsTemplate>(fractionK));
}

// A second add() of a name drops the old entry and appends the new one: A, B, C plus B gives A, C,
// B.
TEST(SettingsTemplateManagerTest, AddReplacesSameNameAtTheEnd) {
    InMemoryPreferencesStore store;
    SettingsTemplateManager m(store);
    for (const char* n : {"A", "B", "C"}) m.add(named(n));
    const SettingsTemplate newB = named("B");
    m.add(newB);
    EXPECT_EQ(names(m.templates()), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(m.templates().back(), newB);
    EXPECT_EQ(stored(store), m.templates());

    // Names are compared exactly, so a different case or a leading blank makes a separate entry.
    m.add(named("b"));
    m.add(named(" B"));
    EXPECT_EQ(names(m.templates()), (std::vector<std::string>{"A", "C", "B", "b", " B"}));
}

TEST(SettingsTemplateManagerTest, RemoveByIdOnly) {
    InMemoryPreferencesStore store;
    SettingsTemplateManager m(store);
    SettingsTemplate one = named("One");
    SettingsTemplate two = named("Two");
    two.id = one.id;  // add() does not compare ids
    m.add(one);
    m.add(two);
    m.add(named("Other"));
    ASSERT_EQ(m.templates().size(), 3u);

    SettingsTemplate unknown = named("One");
    // The marker is not JSON. It shows that remove() writes the list even when no id matches:
    // without that write stored() could not parse the bytes.
    store.setData(SettingsTemplateManager::storageKey, bytes("marker"));
    m.remove(unknown);
    EXPECT_EQ(m.templates().size(), 3u);
    EXPECT_EQ(stored(store), m.templates());  // written once more

    // The name plays no part here. One and Two share this id, so a single remove() takes out both.
    SettingsTemplate byId = named("whatever");
    byId.id = one.id;
    m.remove(byId);
    EXPECT_EQ(names(m.templates()), std::vector<std::string>{"Other"});
}

TEST(SettingsTemplateManagerTest, StoredListWithoutOptionalsRoundTrips) {
    InMemoryPreferencesStore store;
    store.setData(SettingsTemplateManager::storageKey, bytes("[" + templateJson() + "]"));
    SettingsTemplateManager m(store);
    ASSERT_EQ(m.templates().size(), 1u);
    const auto& t = m.templates()[0];
    EXPECT_FALSE(t.imageFilterID || t.imageFilterValues || t.accentColors || t.tracingEngine);
    EXPECT_EQ(t.bridgeStyle, BridgeStyle::curved);
    EXPECT_EQ(t.maskGrow, -2);
    // Adding rewrites the whole list, the loaded entry included, so this shows that its absent
    // optionals do not turn into written keys.
    m.add(named("Z"));
    auto data = store.data(SettingsTemplateManager::storageKey);
    const std::string text(data->begin(), data->end());
    EXPECT_EQ(text.find("imageFilterID"), std::string::npos);
    EXPECT_EQ(stored(store), m.templates());
}

TEST(SettingsTemplateManagerTest, UnreadableListIsLeftAloneThenBackedUp) {
    std::string badStyle = templateJson();
    badStyle.replace(badStyle.find("curved"), 6, "wavy");
    const auto original = bytes("[" + badStyle + "]");
    InMemoryPreferencesStore store;
    store.setData(SettingsTemplateManager::storageKey, original);
    SettingsTemplateManager m(store);
    // Construction only reads: the bytes stay under their key, and no backup exists until
    // something is written.
    EXPECT_TRUE(m.templates().empty());
    EXPECT_EQ(store.data(SettingsTemplateManager::storageKey), original);
    EXPECT_FALSE(store.contains(std::string(SettingsTemplateManager::storageKey) + "_Backup"));

    // The first write would lose the unreadable bytes, so they are kept under the key with _Backup
    // appended, while the list starts again with the new entry alone.
    m.add(named("Neu"));
    EXPECT_EQ(store.data(std::string(SettingsTemplateManager::storageKey) + "_Backup"), original);
    EXPECT_EQ(names(stored(store)), std::vector<std::string>{"Neu"});
}

TEST(SettingsTemplateManagerTest, NoDataMeansEmptyAndNothingWritten) {
    InMemoryPreferencesStore store;
    SettingsTemplateManager m(store);
    EXPECT_TRUE(m.templates().empty());
    EXPECT_FALSE(store.contains(SettingsTemplateManager::storageKey));
}

TEST(SettingsTemplateTest, ClampedForUse) {
    // Each number set here lies outside its range and ends at the nearer limit, for example
    // kLayers 40 at 16 and bridgeWidth 1e12 at 15. The name passes through.
    SettingsTemplate t = named("Wild");
    t.kLayers = 40;
    t.rdpEpsilon = 0;
    t.bleedPx = -1;
    t.cleanVal = 9;
    t.bridgeWidth = 1e12;
    t.maskGrow = std::numeric_limits<int64_t>::min();
    t.motifWidthMM = 1e-9;
    t.accentColors = 1000;
    const SettingsTemplate c = ProjectValueLimits::clampedForUse(t);
    EXPECT_EQ(c.kLayers, 16);
    EXPECT_EQ(c.rdpEpsilon, 1);
    EXPECT_EQ(c.bleedPx, 0);
    EXPECT_EQ(c.cleanVal, 5);
    EXPECT_EQ(c.bridgeWidth, 15);
    EXPECT_EQ(c.maskGrow, -10);
    EXPECT_EQ(c.motifWidthMM, 1);
    EXPECT_EQ(c.accentColors, 6);
    EXPECT_EQ(c.name, "Wild");

    const SettingsTemplate ordinary = named("Normal");
    EXPECT_EQ(ProjectValueLimits::clampedForUse(ordinary), ordinary);
}

// The template's own defaults are the settings' defaults, and a captured template gives its values back
// as the project applies them.
TEST(SettingsTemplateTest, CapturesAndAppliesTheSettingValues) {
    const SettingValues& defaults = SettingValues::defaults();
    SettingsTemplate fromDefaults = SettingsTemplate::capturing(defaults);
    const SettingsTemplate plain;
    fromDefaults.id = plain.id;
    EXPECT_EQ(fromDefaults.tracingEngine, std::optional<std::string>("smoothFit"));
    // Capturing writes the tracer's name out, while a default template leaves it unset. Resetting
    // it removes that one expected difference.
    fromDefaults.tracingEngine.reset();
    EXPECT_EQ(fromDefaults, plain);
    EXPECT_EQ(plain.appliedTo(defaults), defaults);

    SettingValues moved = defaults;
    moved.kLayers = 6;
    moved.rdpEpsilon = 1.5;
    moved.bleedPx = 3;
    // 7 is above the 5 that clampedForUse() allows, yet it comes back unchanged: appliedTo() does
    // not apply that limit.
    moved.cleanVal = 7;
    moved.bridgeWidth = 9;
    moved.splitMode = false;
    moved.bridgeStyle = BridgeStyle::curved;
    moved.maxBridgeLengthMM = 12;
    moved.motifWidthMM = 333;
    moved.frameMarginMM = 14;
    moved.substrate = SubstrateBackground::walnut;
    moved.removeBackground = true;
    moved.backgroundMaskGrow = -2;
    moved.isBleachMode = true;
    moved.tracingEngine = TracingEngine::visionPoly;
    EXPECT_EQ(SettingsTemplate::capturing(moved).appliedTo(defaults), moved);

    // Not part of a template: kept from the values it is applied to.
    SettingValues other = defaults;
    other.isAdhesive = true;
    other.overcutMM = 2;
    const SettingValues applied = plain.appliedTo(other);
    EXPECT_TRUE(applied.isAdhesive);
    EXPECT_EQ(applied.overcutMM, 2);
}

TEST(SettingsTemplateTest, AppliedValuesAreLimitedAndUnknownTextsGiveTheDefaults) {
    struct Case { int64_t bleed; int64_t layers; const char* ground; std::optional<std::string> tracer;
                  int bleedOut; int layersOut; SubstrateBackground groundOut; TracingEngine tracerOut; };
    // bleedPx is limited to 0 to 4, so 7 gives 4 and -2 gives 0. The layer count is held to the
    // range of int, not to the limit of 16: 2^40 becomes INT_MAX, where keeping the low 32 bits
    // would give 0.
    const Case cases[] = {
        {7, 4, "black", "visionPoly", 4, 4, SubstrateBackground::black, TracingEngine::visionPoly},
        {-2, int64_t(1) << 40, "nonsense", "potrace", 0, INT_MAX, SettingValues::defaults().substrate,
         SettingValues::defaults().tracingEngine},
        {2, -(int64_t(1) << 40), "white", std::nullopt, 2, INT_MIN, SubstrateBackground::white,
         SettingValues::defaults().tracingEngine},
    };
    // The starting tracer differs from the default, so an unknown or absent tracer text is seen to
    // give the default and not the value already there.
    SettingValues start = SettingValues::defaults();
    start.tracingEngine = TracingEngine::visionPoly;
    start.substrate = SubstrateBackground::black;
    for (const Case& c : cases) {
        SettingsTemplate t;
        t.bleedPx = c.bleed;
        t.kLayers = c.layers;
        t.substrate = c.ground;
        t.tracingEngine = c.tracer;
        const SettingValues v = t.appliedTo(start);
        EXPECT_EQ(v.bleedPx, c.bleedOut) << c.bleed;
        EXPECT_EQ(v.kLayers, c.layersOut) << c.layers;
        EXPECT_EQ(v.substrate, c.groundOut) << c.ground;
        EXPECT_EQ(v.tracingEngine, c.tracerOut) << c.tracer.value_or("-");
    }
}

TEST(ProjectSettingsTest, AbsentValuesReadAsTheSettingDefaults) {
    const SettingValues& d = SettingValues::defaults();
    // Nothing is set, so each reading accessor must agree with SettingValues::defaults(); changing
    // a default in one place only breaks this test.
    const ProjectSettings empty;
    EXPECT_EQ(empty.substrateForReading(), d.substrate);
    EXPECT_EQ(empty.substrateToleranceDEForReading(), d.substrateToleranceDE);
    EXPECT_EQ(empty.stableBridgesForReading(), d.stableBridges);
    EXPECT_EQ(empty.bridgeMaxSpanMMForReading(), d.bridgeMaxSpanMM);
    EXPECT_EQ(empty.formatIDForReading(), d.formatID);
    EXPECT_EQ(empty.formatLandscapeForReading(), d.formatLandscape);
    EXPECT_EQ(empty.formatCustomWForReading(), d.formatCustomW);
    EXPECT_EQ(empty.formatCustomHForReading(), d.formatCustomH);
    EXPECT_EQ(empty.subFoilCountForReading(), d.subFoilCount);
}
