/*
 * Checks the material presets and the manager that keeps them in a preferences store. The manager
 * loads its list on construction: an absent or empty list becomes the built-in one, an unreadable
 * one is first copied to a backup key, and a readable one without the migration flag has its bleed
 * values adjusted once. Changes are then written back to the same store, so tests prepare the
 * store before they build a manager and compare its list with the stored bytes. Observers are told
 * before a change.
 */
#include <gtest/gtest.h>

#include "StencilCore/model/MaterialPresetManager.h"

#include <string>

using namespace stencil;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Builds one stored preset as text with a fresh id. The name goes in unescaped, so it must hold no
// quote or backslash; leaving out speed and kerf gives a record that lacks both keys.
std::string presetJson(const std::string& name, double bleed, bool withSpeedAndKerf = true) {
    std::string s = R"({"id":")" + Uuid::random().toString() + R"(","name":")" + name +
                    R"(","bridgeWidth":5,"bleed":)" + std::to_string(bleed) + R"(,"cleanVal":2,"frameMarginMM":20)";
    if (withSpeedAndKerf) s += R"(,"speedMMPerSec":33,"kerfMM":0.1)";
    return s + "}";
}

std::vector<MaterialPreset> storedPresets(const PreferencesStore& store) {
    auto data = store.data(MaterialPresetManager::storageKey);
    if (!data) return {};
    // The parse result is used unchecked, so the stored bytes must be valid JSON; an absent key
    // has already returned an empty list.
    auto parsed = parseJson(std::string(data->begin(), data->end()));
    return JsonReader(*parsed).array<MaterialPreset>([](const JsonReader& e) { return MaterialPreset::fromJson(e); });
}

std::vector<std::string> names(const std::vector<MaterialPreset>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.name);
    return out;
}

const std::vector<std::string> builtInNames = {
    "Mylar-Folie 0.125 mm (Laser)", "Mylar-Folie 0.190 mm (Laser)", "Schablonenkarton 250g (Laser)",
    "Klebefolie / Maskierfilm (Plotter)", "Acrylglas 2.0 mm (Laser Schablone)"};

} // namespace

TEST(MaterialPresetTest, BuiltInTable) {
    const auto& list = MaterialPreset::standardDefaults();
    ASSERT_EQ(names(list), builtInNames);
    // Both accessors must hand out the same object, not just equal lists.
    EXPECT_EQ(&MaterialPreset::defaults(), &list);
    EXPECT_EQ(list[3].bridgeWidth, 0);
    EXPECT_EQ(list[4].speedMMPerSec, 15);
    for (const auto& p : list) {
        EXPECT_EQ(p.bleed, 1);
        EXPECT_EQ(p.kerfMM, 0);
    }
}

TEST(MaterialPresetTest, EqualityAndHashTreatNegativeZeroAsZero) {
    MaterialPreset a = MaterialPreset::standardDefaults()[0];
    MaterialPreset b = a;
    b.kerfMM = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<MaterialPreset>{}(a), std::hash<MaterialPreset>{}(b));
    // NaN equals nothing, itself included, so a preset holding one differs even from itself.
    b.bleed = std::nan("");
    EXPECT_NE(b, b);
}

TEST(MaterialPresetTest, ProjectValuesAreTruncatedAndLimited) {
    struct Case {
        double bleed, clean;
        int bleedPx, cleanVal;
    };
    // Bleed is cut to a whole number and held to 0 to 4, the clean value to 0 to 5: 6.7 becomes 6,
    // then 4. A NaN bleed gives 1 and an infinite clean value 2, while the finite 1e300 stops at
    // the limit.
    const Case cases[] = {
        {6.7, 2.9, 4, 2}, {-1, -3, 0, 0}, {1.99, 5.5, 1, 5}, {1e300, 1e300, 4, 5},
        {std::nan(""), std::numeric_limits<double>::infinity(), 1, 2},
    };
    for (const auto& c : cases) {
        MaterialPreset p;
        p.bleed = c.bleed;
        p.cleanVal = c.clean;
        EXPECT_EQ(p.projectBleedPx(), c.bleedPx) << c.bleed;
        EXPECT_EQ(p.projectCleanVal(), c.cleanVal) << c.clean;
    }
}

TEST(MaterialPresetManagerTest, NothingStoredThenMigrationOnNextLoad) {
    InMemoryPreferencesStore store;
    {
        MaterialPresetManager manager(store);
        EXPECT_EQ(manager.presets(), MaterialPreset::standardDefaults());
        EXPECT_EQ(storedPresets(store), MaterialPreset::standardDefaults());
        // The first start writes the defaults but no flag, so the next load still runs the
        // migration; with each bleed at 1 it changes nothing but the flag.
        EXPECT_FALSE(store.contains(MaterialPresetManager::migrationFlagKey));
    }
    MaterialPresetManager again(store);
    EXPECT_TRUE(store.boolean(MaterialPresetManager::migrationFlagKey));
    EXPECT_EQ(again.presets(), MaterialPreset::standardDefaults());
    EXPECT_EQ(storedPresets(store), MaterialPreset::standardDefaults());
}

TEST(MaterialPresetManagerTest, EmptyArrayIsLikeNothingStored) {
    InMemoryPreferencesStore store;
    store.setData(MaterialPresetManager::storageKey, bytes("[]"));
    MaterialPresetManager manager(store);
    EXPECT_EQ(manager.presets(), MaterialPreset::standardDefaults());
    // An empty list is readable, so no backup is made of it.
    EXPECT_FALSE(store.contains(std::string(MaterialPresetManager::storageKey) + "_Backup"));
}

TEST(MaterialPresetManagerTest, MigrationWithoutFlag) {
    InMemoryPreferencesStore store;
    // A built-in name gets the built-in bleed, 3 to 1; other presets are just held to 0 to 4, so 6
    // becomes 4 and -2 becomes 0.
    store.setData(MaterialPresetManager::storageKey,
                  bytes("[" + presetJson("Mylar-Folie 0.190 mm (Laser)", 3) + "," + presetJson("Eigene Folie", 6) +
                        "," + presetJson("Minus", -2) + "]"));
    MaterialPresetManager manager(store);
    ASSERT_EQ(manager.presets().size(), 3u);
    EXPECT_EQ(manager.presets()[0].bleed, 1);
    EXPECT_EQ(manager.presets()[1].bleed, 4);
    EXPECT_EQ(manager.presets()[2].bleed, 0);
    EXPECT_TRUE(store.boolean(MaterialPresetManager::migrationFlagKey));
    EXPECT_EQ(storedPresets(store), manager.presets());
}

TEST(MaterialPresetManagerTest, MigrationFlagSetKeepsListUntouched) {
    InMemoryPreferencesStore store;
    // Both bleeds are values the migration would change, so an unchanged list shows that the flag
    // stopped it.
    const auto original = bytes("[" + presetJson("Mylar-Folie 0.190 mm (Laser)", 3) + "," +
                                presetJson("Eigene Folie", 6) + "]");
    store.setData(MaterialPresetManager::storageKey, original);
    store.setBoolean(MaterialPresetManager::migrationFlagKey, true);
    MaterialPresetManager manager(store);
    EXPECT_EQ(manager.presets()[0].bleed, 3);
    EXPECT_EQ(manager.presets()[1].bleed, 6);
    EXPECT_EQ(store.data(MaterialPresetManager::storageKey), original);  // nothing written
}

TEST(MaterialPresetManagerTest, MissingSpeedAndKerfReadAsDefaults) {
    InMemoryPreferencesStore store;
    store.setBoolean(MaterialPresetManager::migrationFlagKey, true);
    std::string withNull = presetJson("B", 1, false);
    // The insert goes before the closing brace, so one record has null for the two keys and the
    // other lacks them.
    withNull.insert(withNull.size() - 1, R"(,"speedMMPerSec":null,"kerfMM":null)");
    store.setData(MaterialPresetManager::storageKey, bytes("[" + presetJson("A", 1, false) + "," + withNull + "]"));
    MaterialPresetManager manager(store);
    ASSERT_EQ(manager.presets().size(), 2u);
    for (const auto& p : manager.presets()) {
        EXPECT_EQ(p.speedMMPerSec, 40);
        EXPECT_EQ(p.kerfMM, 0);
    }
}

TEST(MaterialPresetManagerTest, BrokenListIsBackedUpThenReplaced) {
    const std::string withoutFrame = R"([{"id":")" + Uuid::random().toString() +
                                     R"(","name":"X","bridgeWidth":5,"bleed":1,"cleanVal":2}])";
    // Three ways to fail: a required key is missing, the text is no JSON, or it is JSON but not an
    // array.
    for (const std::string& broken : {withoutFrame, std::string("not json"), std::string(R"({"a":1})")}) {
        InMemoryPreferencesStore store;
        store.setData(MaterialPresetManager::storageKey, bytes(broken));
        MaterialPresetManager manager(store);
        EXPECT_EQ(manager.presets(), MaterialPreset::standardDefaults()) << broken;
        EXPECT_EQ(store.data(std::string(MaterialPresetManager::storageKey) + "_Backup"), bytes(broken));
        EXPECT_EQ(storedPresets(store), MaterialPreset::standardDefaults());
    }
}

TEST(MaterialPresetManagerTest, DeleteOutsideListOrLastDoesNothing) {
    InMemoryPreferencesStore store;
    store.setBoolean(MaterialPresetManager::migrationFlagKey, true);
    store.setData(MaterialPresetManager::storageKey, bytes("[" + presetJson("Only", 1) + "]"));
    MaterialPresetManager single(store);
    const auto before = store.data(MaterialPresetManager::storageKey);
    int notified = 0;
    single.observers().addObserver([&](std::string_view) { ++notified; });
    // -1 and 1 lie outside a list of one, and 0 is its last preset, which must stay.
    for (int index : {-1, 1, 0}) single.deletePreset(index);
    EXPECT_EQ(single.presets().size(), 1u);
    EXPECT_EQ(store.data(MaterialPresetManager::storageKey), before);
    EXPECT_EQ(notified, 0);

    MaterialPresetManager full(store);
    full.addPreset("Second", 5, 1, 2, 20, 40);
    full.deletePreset(2);  // the count
    EXPECT_EQ(full.presets().size(), 2u);
    full.deletePreset(0);
    EXPECT_EQ(names(full.presets()), std::vector<std::string>{"Second"});
    EXPECT_EQ(storedPresets(store), full.presets());
}

TEST(MaterialPresetManagerTest, AddReturnsStoredLastProfile) {
    InMemoryPreferencesStore store;
    MaterialPresetManager manager(store);
    std::vector<std::string> told;
    // Registered after construction, the observer does not hear of the initial load, just of the
    // one change below.
    manager.observers().addObserver([&](std::string_view p) {
        told.emplace_back(p);
        EXPECT_EQ(manager.presets().size(), 5u);  // before the change
    });
    const MaterialPreset added = manager.addPreset("Neues Materialprofil", 5, 1, 2, 20, 40);
    EXPECT_EQ(added.kerfMM, 0);
    EXPECT_EQ(manager.presets().back(), added);
    EXPECT_EQ(storedPresets(store).back(), added);
    EXPECT_EQ(told, std::vector<std::string>{"presets"});
}

// A name that is not UTF-8 cannot be stored as JSON: saving writes nothing (the stored list stays as
// it was) rather than throwing out of the library.
TEST(MaterialPresetManagerTest, NameThatIsNotUtf8IsNotStored) {
    InMemoryPreferencesStore store;
    MaterialPresetManager manager(store);
    const auto before = store.data(MaterialPresetManager::storageKey);
    ASSERT_TRUE(before);
    manager.addPreset("Folie \xE4", 5, 1, 2, 20, 40);
    // The list in memory does take the new preset, so after a failed save it holds six while the
    // store still holds five.
    EXPECT_EQ(manager.presets().size(), 6u);
    EXPECT_EQ(store.data(MaterialPresetManager::storageKey), before);
}
