/*
 * Runs PaletteManager against an in-memory preferences store and checks what it loads, writes
 * back, names and announces. The helpers above the tests build palette JSON and store it as raw
 * bytes, and the manager reads it when it is constructed, so a test has to fill the store first.
 * Results are then read twice, from the manager and from the store, which shows whether a change
 * was also persisted. Colour lookups take blue, green, red, while palette items are built from
 * red, green, blue. The name translator is shared by the whole process, so tests replace it only
 * through LocalizerGuard.
 */
#include <gtest/gtest.h>

#include "StencilCore/model/PaletteManager.h"

#include <string>

using namespace stencil;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// `colors` goes between the brackets as it is, so it must be empty or a comma separated list of
// objects. Names are not escaped either. Each call draws a new id, so two palettes of one name
// still differ.
std::string paletteJson(const std::string& name, const std::string& colors = "") {
    return R"({"id":")" + Uuid::random().toString() + R"(","name":")" + name + R"(","colors":[)" + colors + "]}";
}

// The components are plain ints so that a test can write a value no 8-bit component can hold, such
// as 300.
std::string colorJson(const std::string& name, int r, int g, int b) {
    return R"({"id":")" + Uuid::random().toString() + R"(","name":")" + name + R"(","r":)" + std::to_string(r) +
           R"(,"g":)" + std::to_string(g) + R"(,"b":)" + std::to_string(b) + "}";
}

std::vector<std::string> names(const std::vector<StencilPalette>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.name);
    return out;
}

// Decodes what the store holds without asking the manager, so a comparison with palettes() proves
// that the list was written. A missing key gives an empty list.
std::vector<StencilPalette> storedPalettes(const PreferencesStore& store) {
    auto data = store.data(PaletteManager::storageKey);
    if (!data) return {};
    auto parsed = parseJson(std::string(data->begin(), data->end()));
    return JsonReader(*parsed).array<StencilPalette>([](const JsonReader& e) { return StencilPalette::fromJson(e); });
}

// The order counts: it is compared element by element, and StandardPalette below picks
// "Standardfarben" by its position, 2.
const std::vector<std::string> builtInNames = {"Schmincke Aero Color", "Createx Wicked Colors", "Standardfarben",
                                               "Monochrom / Shading"};

// Sets the process-wide translator for one test and puts the identity back afterwards.
struct LocalizerGuard {
    explicit LocalizerGuard(PaletteManager::NameLocalizer localizer) { PaletteManager::nameLocalizer() = std::move(localizer); }
    // A destructor puts the identity back even when a failed ASSERT leaves the test early.
    // Otherwise the translator would leak into the tests that follow.
    ~LocalizerGuard() {
        PaletteManager::nameLocalizer() = [](const std::string& s) { return s; };
    }
};

// A manager whose only palette is `colors`, active.
struct OnePalette {
    // Declared before the manager so that it is destroyed after it: the manager keeps writing to
    // this store.
    InMemoryPreferencesStore store;
    std::unique_ptr<PaletteManager> manager;
    explicit OnePalette(std::vector<StencilPaletteItem> colors) {
        // The stored list already has a "Standardfarben" palette, so construction neither falls
        // back to the built-ins nor appends anything. setPalettes then replaces the whole list
        // with the one under test.
        store.setData(PaletteManager::storageKey, bytes("[" + paletteJson("Standardfarben") + "]"));
        manager = std::make_unique<PaletteManager>(store);
        manager->setPalettes({StencilPalette(Uuid::random(), "Test", std::move(colors))});
    }
};

// Uses the built-in "Standardfarben" palette.
struct StandardPalette {
    InMemoryPreferencesStore store;
    std::unique_ptr<PaletteManager> manager;
    StandardPalette() {
        // Has to be stored before the manager exists, because the constructor reads the index.
        // With no list stored the built-ins are loaded, and index 2 is the third of them.
        store.setInteger(PaletteManager::activeIndexKey, 2);
        manager = std::make_unique<PaletteManager>(store);
    }
};

} // namespace

TEST(StencilPaletteTest, ItemHexAndJsonRoundTrip) {
    const StencilPaletteItem item(Uuid::random(), "Cyan", 0, 150, 220);
    // Two hex digits each for red, green and blue: 0 is 00, 150 is 96, 220 is DC.
    EXPECT_EQ(item.hex(), "#0096DC");
    const StencilPalette palette(Uuid::random(), "P", {item});
    auto text = encodeJson(palette);
    ASSERT_TRUE(text);
    EXPECT_EQ(decodeJson<StencilPalette>(*text), palette);
}

TEST(PaletteManagerTest, NothingStoredGivesBuiltInsAndStoresThem) {
    // Both an absent key and an empty list must lead to the built-ins. The cast gives the two
    // elements of the braced list one type, without which the loop would not compile.
    for (const char* stored : {static_cast<const char*>(nullptr), "[]"}) {
        InMemoryPreferencesStore store;
        if (stored) store.setData(PaletteManager::storageKey, bytes(stored));
        PaletteManager manager(store);
        EXPECT_EQ(names(manager.palettes()), builtInNames);
        EXPECT_EQ(manager.palettes(), PaletteManager::defaultPalettes());
        EXPECT_EQ(storedPalettes(store), manager.palettes());
        EXPECT_TRUE(store.contains(PaletteManager::activeIndexKey));
        EXPECT_EQ(store.integer(PaletteManager::activeIndexKey), 0);
        // An empty list is readable, so it is not treated as damaged and leaves no backup.
        EXPECT_FALSE(store.contains(std::string(PaletteManager::storageKey) + "_Backup"));
    }
}

TEST(PaletteManagerTest, OwnListGetsStandardPaletteAppended) {
    InMemoryPreferencesStore store;
    store.setData(PaletteManager::storageKey, bytes("[" + paletteJson("Eins") + "," + paletteJson("Zwei") + "]"));
    PaletteManager manager(store);
    EXPECT_EQ(names(manager.palettes()), (std::vector<std::string>{"Eins", "Zwei", "Standardfarben"}));
    EXPECT_EQ(manager.palettes()[2].colors.size(), 13u);
    EXPECT_EQ(storedPalettes(store), manager.palettes());
}

TEST(PaletteManagerTest, ListWithStandardPaletteIsNotWritten) {
    InMemoryPreferencesStore store;
    // The spaces inside the brackets are there for the byte comparison below: a list decoded and
    // encoded again in compact form would lose them, so even a rewrite with the same content would
    // show.
    const auto original = bytes("[ " + paletteJson("Standardfarben") + " ]");
    store.setData(PaletteManager::storageKey, original);
    PaletteManager manager(store);
    EXPECT_EQ(names(manager.palettes()), std::vector<std::string>{"Standardfarben"});
    EXPECT_EQ(store.data(PaletteManager::storageKey), original);
}

TEST(PaletteManagerTest, UndecodableListIsBackedUpAndReplaced) {
    // A component out of range, a colour without its blue member, and text that is not JSON. In
    // the first two a single bad colour is enough to give up the whole list.
    const std::string cases[] = {
        "[" + paletteJson("P", colorJson("Bad", 300, 0, 0)) + "]",
        "[" + paletteJson("P", R"({"id":")" + Uuid::random().toString() + R"(","name":"NoBlue","r":1,"g":2})") + "]",
        "{broken",
    };
    for (const auto& broken : cases) {
        InMemoryPreferencesStore store;
        store.setData(PaletteManager::storageKey, bytes(broken));
        PaletteManager manager(store);
        EXPECT_EQ(names(manager.palettes()), builtInNames) << broken;
        // The backup holds the original bytes unchanged, under the storage key with "_Backup"
        // appended.
        EXPECT_EQ(store.data(std::string(PaletteManager::storageKey) + "_Backup"), bytes(broken));
        EXPECT_EQ(storedPalettes(store), manager.palettes());
    }
}

TEST(PaletteManagerTest, StoredIndexIsClampedAndWrittenBack) {
    struct Case {
        int64_t stored;
        int expected;
    };
    // Three palettes allow the indexes 0 to 2, so 7 becomes 2, -3 becomes 0 and 1 stays. The list
    // includes "Standardfarben" because an appended fourth palette would move the upper end to 3.
    for (const Case c : {Case{7, 2}, Case{-3, 0}, Case{1, 1}}) {
        InMemoryPreferencesStore store;
        store.setData(PaletteManager::storageKey,
                      bytes("[" + paletteJson("A") + "," + paletteJson("B") + "," + paletteJson("Standardfarben") + "]"));
        store.setInteger(PaletteManager::activeIndexKey, c.stored);
        PaletteManager manager(store);
        EXPECT_EQ(manager.activePaletteIndex(), c.expected) << c.stored;
        EXPECT_EQ(store.integer(PaletteManager::activeIndexKey), c.expected);
    }
}

TEST(PaletteManagerTest, EmptyPaletteNamesByHexWithoutTranslator) {
    OnePalette p({});
    {
        LocalizerGuard guard([](const std::string& s) { return "T:" + s; });
        // Blue 30, green 20 and red 10 give 0A, 14, 1E in the order of the hex text. The missing
        // "T:" shows that a hex name does not pass through the translator.
        EXPECT_EQ(p.manager->nearestPaletteColorName(30, 20, 10), "#0A141E");
    }

    p.manager->setPalettes({});
    const StencilPalette standBy = p.manager->activePalette();
    EXPECT_EQ(standBy.name, "Standard Airbrush");
    EXPECT_TRUE(standBy.colors.empty());
    EXPECT_NE(standBy.id, p.manager->activePalette().id);  // a new one every time
}

TEST(PaletteManagerTest, TranslatorAndDistancePrefix) {
    // Greys against black: L* passes 20 between sRGB 48 (L* ≈ 19.87) and 49 (L* ≈ 20.33);
    // a and b of a grey are nearly 0, so the distance is about L*.
    OnePalette p({StencilPaletteItem(Uuid::random(), "Schwarz", 0, 0, 0)});
    LocalizerGuard guard([](const std::string& s) { return s == "Schwarz" ? std::string("Black") : s; });
    EXPECT_EQ(p.manager->nearestPaletteColorName(48, 48, 48), "Black");
    // The sign for "about" is put in front of the translated name, not handed to the translator
    // with it.
    EXPECT_EQ(p.manager->nearestPaletteColorName(49, 49, 49), "\u2248 Black");
}

TEST(PaletteManagerTest, FirstOfEquallyNearColoursWins) {
    OnePalette p({StencilPaletteItem(Uuid::random(), "Erst", 100, 100, 100),
                  StencilPaletteItem(Uuid::random(), "Zweit", 100, 100, 100)});
    // Both items have the same colour, so their distances are exactly equal, and only a strictly
    // smaller distance may replace the nearest one found so far.
    EXPECT_EQ(p.manager->nearestPaletteColorName(90, 100, 110), "Erst");
}

TEST(PaletteManagerTest, LightAndDarkRedOnStandardPalette) {
    StandardPalette s;
    auto& m = *s.manager;
    ASSERT_EQ(m.activePalette().name, "Standardfarben");
    const StencilColor light(40, 40, 230), dark(20, 20, 180);  // b, g, r
    EXPECT_EQ(m.nearestPaletteColorName(light.b, light.g, light.r), "Rot");
    EXPECT_EQ(m.nearestPaletteColorName(dark.b, dark.g, dark.r), "Rot");
    // The colours go in dark first, yet the lighter one gets "hell": brightness decides, not the
    // order of the list. A group of two takes the first and last label and leaves "mittel" out.
    m.updateAutoNameSuffixes({dark, light}, {"hell", "mittel", "dunkel"});
    EXPECT_EQ(m.nearestPaletteName(light.b, light.g, light.r), "Rot hell");
    EXPECT_EQ(m.nearestPaletteName(dark.b, dark.g, dark.r), "Rot dunkel");
    EXPECT_EQ(m.getColorDescription(dark.b, dark.g, dark.r), "Rot dunkel");
}

TEST(PaletteManagerTest, SuffixesByGroupSize) {
    // Greys near the single palette colour share its name; luma falls with the grey value.
    OnePalette p({StencilPaletteItem(Uuid::random(), "Grau", 128, 128, 128)});
    auto& m = *p.manager;
    auto grey = [](uint8_t v) { return StencilColor(v, v, v); };

    // 136 is given twice but counts once, so the group has three members and each label is used,
    // from lightest to darkest.
    m.updateAutoNameSuffixes({grey(120), grey(136), grey(128), grey(136)}, {"L1", "L2", "L3"});
    EXPECT_EQ(m.autoNameSuffix(), (std::map<std::string, std::string>{
                                      {grey(136).hex(), "L1"}, {grey(128).hex(), "L2"}, {grey(120).hex(), "L3"}}));

    // Five colours are more than the three labels can tell apart, so the suffixes become numbers,
    // with 1 for the lightest.
    m.updateAutoNameSuffixes({grey(124), grey(132), grey(120), grey(136), grey(128)}, {"L1", "L2", "L3"});
    EXPECT_EQ(m.autoNameSuffix(),
              (std::map<std::string, std::string>{{grey(136).hex(), "1"}, {grey(132).hex(), "2"},
                                                  {grey(128).hex(), "3"}, {grey(124).hex(), "4"},
                                                  {grey(120).hex(), "5"}}));

    m.updateAutoNameSuffixes({grey(128)}, {"L1", "L2", "L3"});
    EXPECT_TRUE(m.autoNameSuffix().empty());  // a single colour gets no suffix; old entries vanish
}

TEST(PaletteManagerTest, OverridesAreTrimmedAndSkipGrouping) {
    OnePalette p({StencilPaletteItem(Uuid::random(), "Grau", 128, 128, 128)});
    auto& m = *p.manager;
    const StencilColor a(120, 120, 120), b(136, 136, 136), c(128, 128, 128);
    // The override of `a` is blank after trimming and counts as none, so `a` stays in the group.
    // That of `b` ends in a no-break space, which must be trimmed like an ordinary one.
    m.setNameOverrides({{a.hex(), " \t "}, {b.hex(), " Himmel\u00A0"}});
    m.updateAutoNameSuffixes({a, b, c}, {"hell", "mittel", "dunkel"});
    // b is left out: a and c form a group of two.
    EXPECT_EQ(m.autoNameSuffix(), (std::map<std::string, std::string>{{c.hex(), "hell"}, {a.hex(), "dunkel"}}));
    EXPECT_EQ(m.getColorDescription(b.b, b.g, b.r), "Himmel");
    EXPECT_EQ(m.getColorDescription(a.b, a.g, a.r), "Grau dunkel");
    EXPECT_EQ(m.nearestPaletteName(b.b, b.g, b.r), "Grau");  // overrides are not looked at here
}

TEST(PaletteManagerTest, AddAndDeletePalettes) {
    InMemoryPreferencesStore store;
    PaletteManager m(store);
    m.addPalette("Meine");
    m.addPalette("Meine");
    // Four built-ins and two added. Equal names are allowed, since the ids tell the palettes
    // apart, and each new palette goes to the end and becomes the active one.
    ASSERT_EQ(m.palettes().size(), 6u);
    EXPECT_EQ(m.palettes()[4].name, "Meine");
    EXPECT_EQ(m.palettes()[5].name, "Meine");
    EXPECT_NE(m.palettes()[4].id, m.palettes()[5].id);
    EXPECT_EQ(m.activePaletteIndex(), 5);
    EXPECT_EQ(store.integer(PaletteManager::activeIndexKey), 5);
    EXPECT_EQ(m.palettes()[5].colors.size(), 5u);
    EXPECT_EQ(m.palettes()[5].colors[2].hex(), "#DC143C");
    EXPECT_EQ(storedPalettes(store), m.palettes());

    m.setActivePaletteIndex(0);
    // The palettes behind the deleted one move up, so index 0 stays valid and now means the former
    // second palette.
    m.deleteCurrentPalette();
    EXPECT_EQ(m.palettes().size(), 5u);
    EXPECT_EQ(m.palettes()[0].name, "Createx Wicked Colors");
    EXPECT_EQ(m.activePaletteIndex(), 0);
    EXPECT_EQ(storedPalettes(store), m.palettes());
}

TEST(PaletteManagerTest, LastPaletteIsNotDeleted) {
    OnePalette p({});
    p.manager->deleteCurrentPalette();
    EXPECT_EQ(p.manager->palettes().size(), 1u);
}

TEST(PaletteManagerTest, ObserversHearBeforeEachPublishedChange) {
    InMemoryPreferencesStore store;
    PaletteManager m(store);
    std::vector<std::string> told;
    std::vector<int> indexSeen;
    const auto token = m.observers().addObserver([&](std::string_view p) {
        // Copied into a string of its own, so that the comparison after the calls does not depend
        // on how long the view stays valid.
        told.emplace_back(p);
        indexSeen.push_back(m.activePaletteIndex());
    });
    m.setActivePaletteIndex(2);
    m.setNameOverrides({});
    m.setAutoNameSuffix({{"#000000", "x"}});  // plain state: nobody is told
    m.setRecipeLines({});
    EXPECT_EQ(told, (std::vector<std::string>{"activePaletteIndex", "nameOverrides", "recipeLines"}));
    EXPECT_EQ(indexSeen.front(), 0);  // still the old value
    m.observers().removeObserver(token);
    m.addPalette("X");
    // Still the three from before: a removed observer is not told about the added palette.
    EXPECT_EQ(told.size(), 3u);
}
