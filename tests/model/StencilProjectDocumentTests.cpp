/*
 * Tests the project document: strict decoding, encoding, restoring bridges, the change
 * fingerprint, scaling edits to a new work size, and limiting numbers to usable ranges. Many
 * decoding tests take the shared text requiredOnly and alter it through replacing(), removing() or
 * withMembers(), while many encoding tests take sampleDocument() and change some fields. decode()
 * refuses wrong types and missing required members, whereas ProjectValueLimits::clampedForUse()
 * works on a document already in memory and brings its numbers into range. encode() and
 * changeFingerprint() return nothing when a value cannot be written as JSON.
 */
#include <gtest/gtest.h>

#include "StencilCore/model/ProjectValueLimits.h"
#include "StencilCore/model/StencilProjectDocument.h"

#include "ProjectDocumentFixtures.h"

#include <cmath>
#include <limits>
#include <string>

using namespace stencil;

namespace {

using projectfixtures::requiredOnly;
using projectfixtures::withMembers;

// The required-only document with one member's value replaced.
std::string replacing(const std::string& key, const std::string& value) {
    std::string s = requiredOnly;
    // The key has to occur in requiredOnly, since the offsets are computed from its position. The
    // 3 skips the two quotes and the colon: for kLayers the value starts 10 characters after the
    // opening quote.
    const std::size_t at = s.find("\"" + key + "\":");
    const std::size_t start = at + key.size() + 3;
    std::size_t end = start;
    int depth = 0;
    // The value ends at the first comma or closing brace outside any nesting. For {} the depth
    // goes to 1 and back to 0, and the scan stops at the character behind it. Quotes are not
    // looked at, so a text value in requiredOnly must not hold commas or brackets.
    while (end < s.size() && (depth > 0 || (s[end] != ',' && s[end] != '}'))) {
        if (s[end] == '{' || s[end] == '[') ++depth;
        if (s[end] == '}' || s[end] == ']') --depth;
        ++end;
    }
    return s.substr(0, start) + value + s.substr(end);
}

// First gives the member the value 0, so that its text is known to the last character, then erases
// it together with one comma. That is the comma before it or, for the first member, the one after
// it. Either way the member's length plus 1 goes and valid JSON is left.
std::string removing(const std::string& key) {
    std::string s = replacing(key, "0");
    const std::string member = "\"" + key + "\":0";
    const std::size_t at = s.find(member);
    if (s[at - 1] == ',') return s.erase(at - 1, member.size() + 1);
    return s.erase(at, member.size() + 1);
}

std::optional<StencilProjectDocument> decode(const std::string& text) { return StencilProjectDocument::decode(text); }

// Several tests dereference settings, layerStates, maskStrokes and areaEdits of this document
// unchecked and count on its values, so those must stay set. The numbers must also stay inside the
// limits, because one test expects clampedForUse() to leave this document unchanged.
StencilProjectDocument sampleDocument() {
    StencilProjectDocument d("Katze", std::vector<uint8_t>{'/', 'a'}, 5, 6.5, true, false, true, 2, 180,
                             {{0, {StencilProjectDocument::BridgePair({1, 2}, {3, 4})}}, {1, {}}},
                             BridgeStyle::curved, 12.5, true, -3);
    d.version = 2;
    d.layerNames = std::map<std::string, std::string>{{"#FF0000", "Rot"}};
    d.maskStrokes = std::vector<MaskStroke>{MaskStroke(10, 20, 5, true)};
    d.areaEdits = std::vector<AreaEdit>{AreaEdit(0.5, 0.25, 10, 0, std::vector<int64_t>{1, 2, 3}, "replace",
                                                 std::nullopt, std::nullopt)};
    d.layerStates = std::vector<ProjectLayerState>{ProjectLayerState(0, false, "#FF0000", "Rot", {1, 2, 3, 4})};
    ProjectSettings s;
    s.substrate = "black";
    s.activeLayerIndex = 1;
    // The largest seed fits neither a signed 64-bit integer nor, exactly, a double, so the round
    // trip would expose a detour through either type.
    s.spraySeed = std::numeric_limits<uint64_t>::max();
    d.settings = s;
    d.embeddedImage = std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0};
    d.embeddedImageExt = "png";
    return d;
}

} // namespace

TEST(StencilProjectDocumentTest, RequiredKeysOnly) {
    auto d = decode(requiredOnly);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->version, 2);
    EXPECT_EQ(d->baseName, "Katze");
    EXPECT_EQ(d->kLayers, 4);
    EXPECT_TRUE(d->splitMode);
    EXPECT_TRUE(d->manualBridgesPerLayer.empty());
    EXPECT_FALSE(d->imageURLBookmark || d->bridgeStyle || d->maxBridgeLengthMM || d->removeBackground ||
                 d->backgroundMaskGrow || d->layerNames || d->maskStrokes || d->areaEdits || d->layerStates ||
                 d->settings || d->embeddedImage || d->embeddedImageExt || d->accentColors);
    // These ten members have no fallback: leaving one out and giving it null are both refused,
    // while optional members such as settings accept null.
    for (const char* key : {"version", "baseName", "kLayers", "bridgeWidth", "splitMode", "isBleachMode",
                            "isAdhesive", "rdpEpsilon", "motifWidthMM", "manualBridgesPerLayer"}) {
        ASSERT_TRUE(parseJson(removing(key))) << removing(key);  // still JSON, only the key is gone
        EXPECT_FALSE(decode(removing(key))) << "without " << key;
        EXPECT_FALSE(decode(replacing(key, "null"))) << key << " null";
    }
}

TEST(StencilProjectDocumentTest, DecodingStrictnessTable) {
    struct Case {
        std::string json;
        bool ok;
        const char* what;
    };
    // Neighbouring rows mark where the decoder draws the line. Layer keys may carry a sign (-1,
    // +3) but no blank, no fraction and no more than 64 bits. 4.0 passes as an integer and 4.5
    // does not, while 5 passes for a double. A known member is checked even when it is optional,
    // so accentColors as a text refuses the document, but an unknown member is skipped.
    const Case cases[] = {
        {withMembers(R"("bridgeStyle":null,"maxBridgeLengthMM":null,"settings":null,"layerStates":null)"), true,
         "null optionals"},
        {withMembers(R"("somethingNew":{"a":[1,2]},"x":null)"), true, "unknown members"},
        {withMembers(R"("bridgeStyle":"natural")"), true, "known style"},
        {withMembers(R"("bridgeStyle":"wavy")"), false, "unknown style"},
        {withMembers(R"("bridgeStyle":"Straight")"), false, "style is case-sensitive"},
        {replacing("manualBridgesPerLayer", R"({"0":[],"2":[{"startX":10,"startY":20,"endX":30,"endY":40}]})"),
         true, "decimal keys"},
        {replacing("manualBridgesPerLayer", R"({"-1":[],"+3":[]})"), true, "signed keys"},
        {replacing("manualBridgesPerLayer", R"({"a":[]})"), false, "word key"},
        {replacing("manualBridgesPerLayer", R"({"1.5":[]})"), false, "fraction key"},
        {replacing("manualBridgesPerLayer", R"({"":[]})"), false, "empty key"},
        {replacing("manualBridgesPerLayer", R"({" 1":[]})"), false, "blank in key"},
        {replacing("manualBridgesPerLayer", R"({"99999999999999999999":[]})"), false, "key beyond 64 bits"},
        {replacing("manualBridgesPerLayer", R"({"0":[{"startX":10,"startY":20,"endX":30}]})"), false,
         "bridge without endY"},
        {replacing("manualBridgesPerLayer", "[]"), false, "bridges as array"},
        {withMembers(R"("accentColors":"3")"), false, "reserved key of wrong type"},
        {withMembers(R"("accentColors":3)"), true, "reserved key of right type"},
        {withMembers(R"("patternFoilsData":"not base64!")"), false, "invalid Base64"},
        {withMembers(R"("addOnImageFilterValues":{"a":"x"})"), false, "reserved map of wrong values"},
        {withMembers(R"("bridgeOverrides":[{"midX":1,"midY":2,"styleKey":"s"}])"), false, "override without factor"},
        {withMembers(R"("maskStrokes":[{"x":1,"y":2,"r":3}])"), false, "stroke without add"},
        {withMembers(R"("areaEdits":[{"x":0.1,"y":0.2,"tolerance":5,"maxDrift":1}])"), true, "minimal area edit"},
        {withMembers(R"("layerStates":[{"layerIndex":0,"isPattern":false,"colorHex":"#FFFFFF"}])"), false,
         "layer state without bridges"},
        {withMembers(R"("settings":{"bleedPx":1.5})"), false, "fraction in settings integer"},
        {withMembers(R"("settings":{"stableBridges":1})"), false, "number for a Boolean"},
        {withMembers(R"("settings":{"spraySeed":-1})"), false, "negative seed"},
        {replacing("kLayers", "4.0"), true, "integral number with a fraction part of zero"},
        {replacing("kLayers", "4.5"), false, "fraction in kLayers"},
        {replacing("bridgeWidth", "5"), true, "integer for a double"},
        {replacing("baseName", "7"), false, "number for a text"},
        {"[]", false, "not an object"},
        {"{", false, "not JSON"},
    };
    for (const auto& c : cases) {
        if (c.json.size() > 2) {
            ASSERT_TRUE(parseJson(c.json)) << c.what;  // fails by its content, not its syntax
        }
        EXPECT_EQ(decode(c.json).has_value(), c.ok) << c.what << ": " << c.json;
    }
    // A number beyond double range is refused, whether by the parser or by the finite check.
    EXPECT_FALSE(decode(replacing("bridgeWidth", "1e999")));
}

TEST(StencilProjectDocumentTest, DecodedValues) {
    auto d = decode(replacing("manualBridgesPerLayer",
                              R"({"0":[],"2":[{"startX":10,"startY":20,"endX":30,"endY":40}]})"));
    ASSERT_TRUE(d);
    ASSERT_EQ(d->manualBridgesPerLayer.size(), 2u);
    // An empty list is kept as an entry of its own. It is not the same as a missing key: when
    // bridges are restored, it clears the layer's bridges.
    EXPECT_TRUE(d->manualBridgesPerLayer.at(0).empty());
    const auto& pair = d->manualBridgesPerLayer.at(2).at(0);
    EXPECT_EQ(pair.start(), (Point{10, 20}));
    EXPECT_EQ(pair.end(), (Point{30, 40}));
}

TEST(StencilProjectDocumentTest, BridgesByPositionWithoutLayerStates) {
    auto d = decode(replacing("manualBridgesPerLayer",
                              R"({"0":[],"2":[{"startX":10,"startY":20,"endX":30,"endY":40}],"-1":[]})"));
    ASSERT_TRUE(d);
    auto layerWith = [](std::vector<BridgeEnds> bridges) {
        return StencilLayer(Uuid::random(), 0, StencilColor(), nullptr, nullptr, nullptr, nullptr, {}, {}, {},
                            std::move(bridges), false);
    };
    std::vector<StencilLayer> layers{layerWith({{{1, 1}, {2, 2}}}), layerWith({{{3, 3}, {4, 4}}})};
    // The result lists the positions that had an entry. With two layers, key 2 is outside the
    // vector, so only 0 is reported.
    EXPECT_EQ(d->restoreBridgesByPosition(layers), std::vector<int>{0});
    EXPECT_TRUE(layers[0].manualBridges.empty());  // entry "0" holds no bridges
    EXPECT_EQ(layers[1].manualBridges.size(), 1u);  // no entry: unchanged; "2" and "-1" are ignored

    // A third layer brings key 2 into range, so its stored bridge is now restored, while position
    // 1 has no entry and is not reported.
    std::vector<StencilLayer> three{layerWith({}), layerWith({}), layerWith({})};
    EXPECT_EQ(d->restoreBridgesByPosition(three), (std::vector<int>{0, 2}));
    EXPECT_EQ(three[2].manualBridges, (std::vector<BridgeEnds>{{{10, 20}, {30, 40}}}));

    // The way back writes an entry for each layer, even one without bridges. Position 1 had no key
    // in the source and gets an empty list here, so restoring from this result would clear that
    // layer instead of leaving it alone.
    const auto written = StencilProjectDocument::bridgesByPosition(three);
    EXPECT_EQ(written.size(), 3u);
    EXPECT_TRUE(written.at(1).empty());
    EXPECT_EQ(written.at(2).at(0).endY, 40);
}

TEST(StencilProjectDocumentTest, RoundTripOfEveryKind) {
    StencilProjectDocument d = sampleDocument();
    d.libraryEntryID = "lib";
    d.layerRecipeTexts = std::map<std::string, std::string>{{"#000000", "r"}};
    d.addOnImageFilterValues = std::map<std::string, double>{{"k", 0.25}};
    d.bridgeOverrides = std::vector<BridgeOverride>{BridgeOverride(1, 2, "s", 0.5)};
    d.accentColors = 2;
    d.addOnTracerID = "tracer";
    d.addOnImageFilterID = "filter";
    d.patternFoilsData = std::vector<uint8_t>{1, 2, 3};
    d.addOnBridgeStyleID = "style";
    d.addOnBridgeStyleValues = std::map<std::string, double>{{"w", 1.5}};
    d.bridgeWidthByLength = 0.75;
    d.bridgeFollowStructure = 0.5;
    d.workWidth = 800;
    d.workHeight = 600;
    d.separationMotifWidthMM = 160;
    auto bytes = d.encode();
    ASSERT_TRUE(bytes);
    auto back = StencilProjectDocument::decode(std::string(bytes->begin(), bytes->end()));
    ASSERT_TRUE(back);
    // Nothing lost or changed: every member written is one the decoder reads (it skips all others).
    EXPECT_EQ(back->encode(), bytes);
    // Comparing two encodings cannot show a member that encode() leaves out, since it would be
    // absent from both. These checks compare with the source document instead.
    EXPECT_EQ(back->settings, d.settings);
    EXPECT_EQ(back->layerStates, d.layerStates);
    EXPECT_EQ(back->areaEdits, d.areaEdits);
    EXPECT_EQ(back->bridgeOverrides, d.bridgeOverrides);
    EXPECT_EQ(back->embeddedImage, d.embeddedImage);
    EXPECT_EQ(back->bridgeStyle, BridgeStyle::curved);
    EXPECT_EQ(back->backgroundMaskGrow, -3);
}

// encode() writes the members itself, with the carried bytes put straight into the result: its bytes must
// be the compact dump of the whole tree, whichever carried members there are and of whatever length.
TEST(StencilProjectDocumentTest, EncodeIsTheDumpOfTheWholeTree) {
    // Base64 turns three bytes into four characters. Lengths 0, 1, 2 and 3 cover the empty text
    // and two, one and no padding characters; 1000 is 333 groups with one byte over.
    for (const std::size_t pictureBytes : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(1000)}) {
        for (const bool patternFoils : {false, true}) {
            StencilProjectDocument d = sampleDocument();
            std::vector<uint8_t> picture(pictureBytes);
            // Multiplying by the odd 97 modulo 256 reaches all 256 byte values before it repeats,
            // starting 13, 110, 207, 48.
            for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 97 + 13);
            d.embeddedImage = picture;
            d.embeddedImageExt = "png";
            if (patternFoils) d.patternFoilsData = std::vector<uint8_t>{0xFF, 0x00, 0x7F, 0x80};
            d.baseName = "Mot\u00f6v \"mit\" Anf\u00fchrung / \\";
            // A value spelled like a member name must not be taken for the member itself when the
            // image bytes are placed.
            d.layerRecipeTexts = std::map<std::string, std::string>{{"#00FF00", "embeddedImage"}};
            const auto bytes = d.encode();
            ASSERT_TRUE(bytes);
            const std::string expected = dumpJson(d.toJson());
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), expected)
                << pictureBytes << " picture bytes, pattern films " << patternFoils;
        }
    }
    StencilProjectDocument none = sampleDocument();
    none.embeddedImage.reset();
    const auto bytes = none.encode();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), dumpJson(none.toJson()));
}

TEST(StencilProjectDocumentTest, ConstructorDefaults) {
    StencilProjectDocument d("B", std::nullopt, 3, 5, false, false, false, 3, 200, {});
    EXPECT_EQ(d.version, 1);
    EXPECT_FALSE(d.bridgeStyle || d.settings || d.layerNames);
    const std::string text = *encodeJson(d);
    // The bridge map is required when decoding, so it is written even when empty, whereas the
    // unset optional bookmark gets no key.
    EXPECT_EQ(text.find("imageURLBookmark"), std::string::npos);
    EXPECT_NE(text.find(R"("manualBridgesPerLayer":{})"), std::string::npos);
}

// Set but empty is different from unset: the member must appear as {} or [], so that a reader can
// tell "no entries" from "not stored".
TEST(StencilProjectDocumentTest, EmptyCollectionsAreWrittenWhenSet) {
    StencilProjectDocument d("B", std::nullopt, 3, 5, false, false, false, 3, 200,
                             StencilProjectDocument::bridgesByPosition({}));
    d.layerNames = std::map<std::string, std::string>{};
    d.maskStrokes = std::vector<MaskStroke>{};
    d.layerStates = ProjectLayerRestore::statesOf({}, {});
    const std::string text = *encodeJson(d);
    for (const char* member : {R"("manualBridgesPerLayer":{})", R"("layerNames":{})", R"("maskStrokes":[])",
                               R"("layerStates":[])"}) {
        EXPECT_NE(text.find(member), std::string::npos) << member;
    }
}

TEST(StencilProjectDocumentTest, SpraySeedRoundTripsExactly) {
    // The seeds lie on both sides of 2^63, where a signed 64-bit integer ends, and go up to 2^64 -
    // 1. A double has 53 significant bits and would turn 2^63 - 1 into 2^63.
    for (uint64_t seed : {uint64_t{9223372036854775807ull}, uint64_t{9223372036854775808ull},
                          std::numeric_limits<uint64_t>::max(), uint64_t{1}}) {
        const std::string text = withMembers(R"("settings":{"spraySeed":)" + std::to_string(seed) + "}");
        auto d = decode(text);
        ASSERT_TRUE(d) << seed;
        EXPECT_EQ(d->settings->spraySeed, seed);
        const std::string again = *encodeJson(*d);
        EXPECT_NE(again.find(R"("spraySeed":)" + std::to_string(seed)), std::string::npos) << again;
    }
}

TEST(StencilProjectDocumentTest, NonFiniteNumberFailsEncoding) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // JSON has no NaN or infinity. The spoilers put one into top-level members, a bridge, the
    // settings, a layer state, a mask stroke and a value map, so the finite check has to reach
    // each of these places.
    std::vector<std::function<void(StencilProjectDocument&)>> spoilers = {
        [&](auto& d) { d.bridgeWidth = nan; },
        [&](auto& d) { d.motifWidthMM = inf; },
        [&](auto& d) { d.manualBridgesPerLayer[0].push_back(StencilProjectDocument::BridgePair({nan, 0}, {1, 1})); },
        [&](auto& d) { d.settings->weedingGapMM = nan; },
        [&](auto& d) { d.layerStates->at(0).manualBridges.push_back(-inf); },
        [&](auto& d) { d.maskStrokes->at(0).r = nan; },
        [&](auto& d) { d.addOnBridgeStyleValues = std::map<std::string, double>{{"w", nan}}; },
    };
    for (std::size_t i = 0; i < spoilers.size(); ++i) {
        StencilProjectDocument d = sampleDocument();
        spoilers[i](d);
        EXPECT_FALSE(d.encode()) << "case " << i;
        EXPECT_FALSE(changeFingerprint(d, "/p.png")) << "case " << i;
    }
}

// A picture file name on Linux may be any bytes, and the base name comes from it: text that is
// not UTF-8 cannot be written as JSON, so encoding fails cleanly instead of throwing.
TEST(StencilProjectDocumentTest, TextThatIsNotUtf8FailsEncoding) {
    // The texts are invalid in different ways: a lone Latin-1 byte, a lead byte without its
    // continuation, FF, which UTF-8 does not use, and an overlong form of the slash. They sit in a
    // top-level member, a map value, a layer state and the settings.
    std::vector<std::function<void(StencilProjectDocument&)>> spoilers = {
        [](auto& d) { d.baseName = "Bild_\xE4"; },
        [](auto& d) { d.layerNames = std::map<std::string, std::string>{{"#FF0000", "R\xC3"}}; },
        [](auto& d) { d.layerStates->at(0).name = std::string("\xFF"); },
        [](auto& d) { d.settings->sprayGunID = "\xC0\xAF"; },
    };
    for (std::size_t i = 0; i < spoilers.size(); ++i) {
        StencilProjectDocument d = sampleDocument();
        spoilers[i](d);
        EXPECT_FALSE(d.encode()) << "case " << i;
        EXPECT_FALSE(changeFingerprint(d, "/p.png")) << "case " << i;
        EXPECT_FALSE(encodeJson(d, /*sortedKeys=*/true)) << "case " << i;
    }
}

// The fingerprint tells whether a project has changed. The bookmark and the active layer are left
// out of it, so a document that differs only in one of these counts as unchanged, even when the
// bookmark is gone altogether.
TEST(StencilProjectDocumentTest, FingerprintIgnoresBookmarkAndActiveLayer) {
    const StencilProjectDocument base = sampleDocument();
    const auto reference = changeFingerprint(base, "/Bilder/katze.png");
    ASSERT_TRUE(reference);

    StencilProjectDocument otherBookmark = base;
    otherBookmark.imageURLBookmark = std::vector<uint8_t>{'/', 'x', 'y'};
    StencilProjectDocument noBookmark = base;
    noBookmark.imageURLBookmark.reset();
    StencilProjectDocument otherActive = base;
    otherActive.settings->activeLayerIndex = 7;
    for (const auto* same : {&otherBookmark, &noBookmark, &otherActive}) {
        EXPECT_EQ(changeFingerprint(*same, "/Bilder/katze.png"), reference);
    }

    // Counterpart to the cases above: the layer count, a setting and the picture path must each
    // change the fingerprint. The substrate sits in the same object as activeLayerIndex, which
    // shows that settings is not dropped as a whole.
    StencilProjectDocument otherK = base;
    otherK.kLayers = 6;
    StencilProjectDocument otherSetting = base;
    otherSetting.settings->substrate = "wood";
    EXPECT_NE(changeFingerprint(otherK, "/Bilder/katze.png"), reference);
    EXPECT_NE(changeFingerprint(otherSetting, "/Bilder/katze.png"), reference);
    EXPECT_NE(changeFingerprint(base, "/Bilder/hund.png"), reference);
}

TEST(StencilProjectDocumentTest, FingerprintSortsKeysAndEndsWithThePath) {
    const auto print = changeFingerprint(sampleDocument(), "/Bilder/k\u00E4tze.png");
    ASSERT_TRUE(print);
    const std::string text(print->begin(), print->end());
    const std::string path = "/Bilder/k\u00E4tze.png";
    ASSERT_GE(text.size(), path.size());
    EXPECT_EQ(text.substr(text.size() - path.size()), path);
    const std::string json = text.substr(0, text.size() - path.size());
    EXPECT_EQ(json.find("imageURLBookmark"), std::string::npos);
    EXPECT_EQ(json.find("activeLayerIndex"), std::string::npos);
    // rfind with position 0 tests for a prefix. areaEdits comes first only because
    // sampleDocument() sets neither accentColors nor an addOn member, which would sort before it.
    EXPECT_EQ(json.rfind(R"({"areaEdits")", 0), 0u);  // first key in sorted order
    EXPECT_LT(json.find(R"("bridgeStyle")"), json.find(R"("kLayers")"));
}

TEST(ProjectValueLimitsTest, DocumentNumbersAreClampedForUse) {
    StencilProjectDocument d = sampleDocument();
    // Finite numbers out of range go to the nearer limit: kLayers 0 becomes 2, bridgeWidth 1e300
    // becomes 15, and a coordinate of -1e200 becomes the negative coordinateLimit.
    d.kLayers = 0;
    d.bridgeWidth = 1e300;
    d.rdpEpsilon = 9;
    d.backgroundMaskGrow = -1000000;
    d.settings->bleedPx = 99;
    d.settings->cleanVal = -4;
    d.settings->subFoilCount = std::numeric_limits<int64_t>::max();
    d.manualBridgesPerLayer[0][0].startX = 1e200;
    d.layerStates->at(0).manualBridges[1] = -1e200;
    d.maskStrokes->at(0).r = 1e300;
    d.areaEdits->at(0).x = -1e300;
    // A value that is not finite is not moved to a limit: the infinite radius and the NaN point
    // become 0, while the finite -1e300 for x above ends at -fractionLimit.
    d.areaEdits->at(0).radius = std::numeric_limits<double>::infinity();
    d.areaEdits->at(0).points = std::vector<double>{0.5, std::nan("")};

    const StencilProjectDocument c = ProjectValueLimits::clampedForUse(d);
    EXPECT_EQ(c.kLayers, 2);
    EXPECT_EQ(c.bridgeWidth, 15);
    EXPECT_EQ(c.rdpEpsilon, 5);
    EXPECT_EQ(c.backgroundMaskGrow, -10);
    EXPECT_EQ(c.settings->bleedPx, 4);
    EXPECT_EQ(c.settings->cleanVal, 0);
    EXPECT_EQ(c.settings->subFoilCount, 8);
    EXPECT_EQ(c.manualBridgesPerLayer.at(0)[0].startX, ProjectValueLimits::coordinateLimit);
    EXPECT_EQ(c.manualBridgesPerLayer.at(0)[0].endX, 3);  // ordinary values stay
    EXPECT_EQ(c.layerStates->at(0).manualBridges[1], -ProjectValueLimits::coordinateLimit);
    EXPECT_EQ(c.maskStrokes->at(0).r, ProjectValueLimits::coordinateLimit);
    EXPECT_EQ(c.maskStrokes->at(0).x, 10);
    EXPECT_EQ(c.areaEdits->at(0).x, -ProjectValueLimits::fractionLimit);
    EXPECT_EQ(c.areaEdits->at(0).y, 0.25);
    EXPECT_EQ(c.areaEdits->at(0).radius, 0);
    EXPECT_EQ(c.areaEdits->at(0).points, (std::vector<double>{0.5, 0}));

    StencilProjectDocument inRange = sampleDocument();
    EXPECT_EQ(ProjectValueLimits::clampedForUse(inRange).encode(), inRange.encode());
}

TEST(ProjectValueLimitsTest, RangesTable) {
    struct Case {
        ProjectValueLimits::IntRange range;
        double value;
        int expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A finite value is limited and truncated toward zero: 3.99 gives 3, -9.9 gives -9 and 1e30
    // gives 16. NaN and minus infinity give the range's fallback instead: layerCount answers minus
    // infinity with 3, although its lower limit is 2.
    const Case cases[] = {
        {ProjectValueLimits::layerCount, 1e30, 16},   {ProjectValueLimits::layerCount, -inf, 3},
        {ProjectValueLimits::bleedPx, 3.99, 3},       {ProjectValueLimits::bleedPx, -0.5, 0},
        {ProjectValueLimits::maskGrow, -10.9, -10},   {ProjectValueLimits::maskGrow, -9.9, -9},
        {ProjectValueLimits::subFoilCount, 0, 1},     {ProjectValueLimits::cleanVal, std::nan(""), 2},
    };
    for (const auto& c : cases) EXPECT_EQ(c.range.clampToInt(c.value), c.expected) << c.value;
    EXPECT_EQ(ProjectValueLimits::rdpEpsilon.clamp(std::nan("")), 3);
    EXPECT_EQ(ProjectValueLimits::bridgeWidth.clamp(-2), 0);
    // For an integer there is no fallback case: the smallest int64 goes to the lower limit 2, not
    // to 3.
    EXPECT_EQ(ProjectValueLimits::layerCount.clamp(std::numeric_limits<int64_t>::min()), 2);
    // Positive widths are held between 1 and 100000, while zero and negative ones pass through
    // unchanged.
    EXPECT_EQ(ProjectValueLimits::clampMotifWidth(1e-300), 1);
    EXPECT_EQ(ProjectValueLimits::clampMotifWidth(1e300), 100000);
    EXPECT_EQ(ProjectValueLimits::clampMotifWidth(350.5), 350.5);
    EXPECT_EQ(ProjectValueLimits::clampMotifWidth(0), 0);  // "no motif width" keeps its meaning
    EXPECT_EQ(ProjectValueLimits::clampMotifWidth(-20), -20);
}

TEST(StencilProjectDocumentTest, WorkSizeKeysAreOptional) {
    auto plain = decode(requiredOnly);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->workWidth);
    EXPECT_FALSE(plain->workHeight);
    const auto plainBytes = *plain->encode();
    EXPECT_EQ(std::string(plainBytes.begin(), plainBytes.end()).find("workWidth"), std::string::npos);

    auto sized = decode(withMembers(R"("workWidth":1000,"workHeight":750)"));
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->workWidth, 1000);
    EXPECT_EQ(sized->workHeight, 750);
    const auto sizedBytes = *sized->encode();
    EXPECT_EQ(StencilProjectDocument::decode(std::string(sizedBytes.begin(), sizedBytes.end()))->workHeight, 750);
    EXPECT_FALSE(decode(withMembers(R"("workWidth":10.5,"workHeight":750)")));
}

TEST(StencilProjectDocumentTest, EditsFollowAChangedWorkSize) {
    StencilProjectDocument d = sampleDocument();
    d.manualBridgesPerLayer = {{0, {StencilProjectDocument::BridgePair({100, 50}, {200, 150})}}};
    // The flat list holds x and y in turn. The fifth number, 7, completes no bridge and is there
    // to show how a left-over value is scaled.
    d.layerStates = std::vector<ProjectLayerState>{ProjectLayerState(0, false, "#FF0000", std::nullopt, {100, 50, 200, 150, 7})};
    d.maskStrokes = std::vector<MaskStroke>{MaskStroke(10, 20, 4, true)};

    // Copied before the work size is set below, so there is nothing to scale from and the call
    // returns false.
    StencilProjectDocument unsized = d;
    EXPECT_FALSE(unsized.fitEditsToWorkSize(1500, 1125));  // older file: points stay
    EXPECT_EQ(unsized.manualBridgesPerLayer.at(0).front().endX, 200);
    EXPECT_EQ(unsized.layerStates, d.layerStates);

    d.workWidth = 1000;
    d.workHeight = 750;
    StencilProjectDocument same = d;
    EXPECT_FALSE(same.fitEditsToWorkSize(1000, 750));

    // From 1000 x 750 to 1500 x 1500 the factors are 1.5 across and 2 down. The bridge start (100,
    // 50) becomes (150, 100). The left-over 7 stands at an even index, so it counts as an x and
    // becomes 10.5.
    ASSERT_TRUE(d.fitEditsToWorkSize(1500, 1500));
    const auto& pair = d.manualBridgesPerLayer.at(0).front();
    EXPECT_DOUBLE_EQ(pair.startX, 150);
    EXPECT_DOUBLE_EQ(pair.startY, 100);
    EXPECT_DOUBLE_EQ(pair.endX, 300);
    EXPECT_DOUBLE_EQ(pair.endY, 300);
    EXPECT_EQ((*d.layerStates)[0].manualBridges, (std::vector<double>{150, 100, 300, 300, 10.5}));
    EXPECT_DOUBLE_EQ((*d.maskStrokes)[0].x, 15);
    EXPECT_DOUBLE_EQ((*d.maskStrokes)[0].y, 40);
    // A radius has no direction, so it takes the mean of both factors: (1.5 + 2) / 2 = 1.75, and 4
    // becomes 7.
    EXPECT_DOUBLE_EQ((*d.maskStrokes)[0].r, 4 * 1.75);
    // The new size must be stored along with the moved points: a repeated call with it then finds
    // equal sizes and does not scale them again.
    EXPECT_EQ(d.workWidth, 1500);
    EXPECT_EQ(d.workHeight, 1500);
}

TEST(ProjectValueLimitsTest, UnusableWorkSizeIsDropped) {
    struct Case { std::optional<int64_t> w, h; bool kept; };
    // Width and height are kept or dropped as a pair: a side that is zero, negative, missing or
    // above workSideLimit drops both. A bad size is not moved to a limit, because
    // fitEditsToWorkSize() takes its factors from it and a made-up size would misplace the edits.
    const Case cases[] = {{1000, 750, true}, {0, 750, false}, {1000, -1, false}, {1000, std::nullopt, false},
                          {ProjectValueLimits::workSideLimit + 1, 10, false}, {1, 1, true}};
    for (const Case& c : cases) {
        StencilProjectDocument d = sampleDocument();
        d.workWidth = c.w;
        d.workHeight = c.h;
        const auto clamped = ProjectValueLimits::clampedForUse(d);
        EXPECT_EQ(clamped.workWidth.has_value(), c.kept) << c.w.value_or(-99) << "x" << c.h.value_or(-99);
        EXPECT_EQ(clamped.workHeight.has_value(), c.kept);
    }
}

TEST(ProjectValueLimitsTest, SeparationWidthBelongsToTheWorkSize) {
    EXPECT_FALSE(decode(requiredOnly)->separationMotifWidthMM);
    auto stored = decode(withMembers(R"("workWidth":1000,"workHeight":750,"separationMotifWidthMM":200)"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->separationMotifWidthMM, 200);
    const auto bytes = *stored->encode();
    EXPECT_EQ(StencilProjectDocument::decode(std::string(bytes.begin(), bytes.end()))->separationMotifWidthMM, 200);
    EXPECT_FALSE(decode(withMembers(R"("separationMotifWidthMM":"200")")));

    struct Case { std::optional<int64_t> w; double width; std::optional<double> kept; };
    // The width is kept only next to a work width. Unlike clampMotifWidth(), which lets 0 and -20
    // pass, this value is dropped when it is not positive; 1e9 is limited to 100000.
    const Case cases[] = {{1000, 150, 150.0}, {std::nullopt, 150, std::nullopt}, {1000, 0, std::nullopt},
                          {1000, -5, std::nullopt}, {1000, 1e9, 100000.0}};
    for (const Case& c : cases) {
        StencilProjectDocument d = sampleDocument();
        d.workWidth = c.w;
        d.workHeight = 750;
        d.separationMotifWidthMM = c.width;
        EXPECT_EQ(ProjectValueLimits::clampedForUse(d).separationMotifWidthMM, c.kept) << c.width;
    }
}

// The maps are written member by member in their keys' order, and both the file and the change
// fingerprint keep exactly these bytes (names that sort differently as text and as numbers, escapes,
// a negative layer position).
TEST(StencilProjectDocumentTest, MapsKeepTheirWrittenBytes) {
    StencilProjectDocument d("B", std::nullopt, 3, 5, false, false, false, 3, 200, {});
    d.manualBridgesPerLayer[10].emplace_back(Point{1, 2}, Point{3, 4});
    // operator[] alone creates the entry with an empty list, which must be written as "-1":[].
    d.manualBridgesPerLayer[-1];
    d.manualBridgesPerLayer[2].emplace_back(Point{0.5, 0}, Point{0, 0});
    // As text the names sort by their bytes: the empty name, then #, 1, 9 and the first byte of ä
    // (C3). So 10 comes before 9.
    d.layerNames = std::map<std::string, std::string>{
        {"9", "neun"}, {"10", "zehn"}, {"#FF0000", "Rot \"hell\""}, {"", "leer"}, {"\xC3\xA4", "\xC3\xA4h"}};
    d.layerRecipeTexts = std::map<std::string, std::string>{{"#00FF00", "2:1"}};
    d.addOnImageFilterValues = std::map<std::string, double>{{"b", 0.25}, {"a", -3}};
    d.addOnBridgeStyleValues = std::map<std::string, double>{};
    // Top-level members keep a fixed order here, and layer positions sort as numbers: -1, 2, 10.
    // Whole doubles keep their .0, so bridgeWidth is 5.0, while the integer kLayers is plain 3.
    const std::string expected =
        R"({"version":1,"baseName":"B","kLayers":3,"bridgeWidth":5.0,"splitMode":false,"isBleachMode":false,)"
        R"("isAdhesive":false,"rdpEpsilon":3.0,"motifWidthMM":200.0,"manualBridgesPerLayer":{"-1":[],)"
        R"("2":[{"startX":0.5,"startY":0.0,"endX":0.0,"endY":0.0}],)"
        R"("10":[{"startX":1.0,"startY":2.0,"endX":3.0,"endY":4.0}]},)"
        R"("layerNames":{"":"leer","#FF0000":"Rot \"hell\"","10":"zehn","9":"neun","ä":"äh"},)"
        R"("layerRecipeTexts":{"#00FF00":"2:1"},"addOnImageFilterValues":{"a":-3.0,"b":0.25},)"
        R"("addOnBridgeStyleValues":{}})";
    EXPECT_EQ(*encodeJson(d), expected);

    const std::optional<std::vector<uint8_t>> fingerprint = changeFingerprint(d, "/p.png");
    ASSERT_TRUE(fingerprint);
    // Sorting by key text reaches the nested objects too: the layer positions now run -1, 10, 2,
    // and endX comes before startX. The path follows the closing brace directly.
    const std::string sorted =
        R"({"addOnBridgeStyleValues":{},"addOnImageFilterValues":{"a":-3.0,"b":0.25},"baseName":"B",)"
        R"("bridgeWidth":5.0,"isAdhesive":false,"isBleachMode":false,"kLayers":3,)"
        R"("layerNames":{"":"leer","#FF0000":"Rot \"hell\"","10":"zehn","9":"neun","ä":"äh"},)"
        R"("layerRecipeTexts":{"#00FF00":"2:1"},"manualBridgesPerLayer":{"-1":[],)"
        R"("10":[{"endX":3.0,"endY":4.0,"startX":1.0,"startY":2.0}],)"
        R"("2":[{"endX":0.0,"endY":0.0,"startX":0.5,"startY":0.0}]},"motifWidthMM":200.0,)"
        R"("rdpEpsilon":3.0,"splitMode":false,"version":1}/p.png)";
    EXPECT_EQ(std::string(fingerprint->begin(), fingerprint->end()), sorted);
}
