/*
 * Pins down the rules of the stencil model's small value types: text and JSON forms, decoding
 * failures, derived flags, equality and colour conversion. Each test builds its own inputs, so the
 * tests share no state and can run in any order. Bad colour text gives an empty optional, while an
 * unknown enum text read through a JsonReader throws DecodingError.
 */
#include <gtest/gtest.h>

#include "StencilCore/model/CieLab.h"
#include "StencilCore/model/SeparationReport.h"
#include "StencilCore/model/StencilColor.h"
#include "StencilCore/model/StencilEnums.h"
#include "StencilCore/model/StencilLayer.h"

using namespace stencil;

TEST(StencilColorTest, HexParserTable) {
    struct Case {
        const char* text;
        std::optional<std::array<int, 3>> rgb;
    };
    // The signed rows show that the six characters are read as one hexadecimal number, sign
    // included. "+FF800" is 0x0FF800, which splits into 0F, F8 and 00, or 15, 248 and 0; "-00000"
    // is zero and passes, while "-00001" is negative and is refused.
    const Case cases[] = {
        {"#FF8000", std::array{255, 128, 0}},
        {"ff8000", std::array{255, 128, 0}},
        {" \t#ff8000 \t", std::array{255, 128, 0}},
        {"\xC2\xA0#ff8000\xE2\x80\x83", std::array{255, 128, 0}},  // no-break and em spaces
        {"##FF800", std::nullopt},
        {"#FF80", std::nullopt},
        {"#FF80000", std::nullopt},
        {"#FF8000\n", std::nullopt},  // line breaks are not trimmed
        {"+FF800", std::array{15, 248, 0}},
        {"-00000", std::array{0, 0, 0}},
        {"-00001", std::nullopt},
        {"#GG0000", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto color = StencilColor::fromHex(c.text);
        // ASSERT ends the test on a mismatch, so past the continue below c.rgb is known to hold a
        // value and can be dereferenced.
        ASSERT_EQ(color.has_value(), c.rgb.has_value()) << c.text;
        if (!color) continue;
        EXPECT_EQ(color->r, (*c.rgb)[0]) << c.text;
        EXPECT_EQ(color->g, (*c.rgb)[1]) << c.text;
        EXPECT_EQ(color->b, (*c.rgb)[2]) << c.text;
    }
}

TEST(StencilColorTest, HexIsUpperCaseRedFirstAndRoundTrips) {
    // The constructor takes blue, green, red, the reverse of the text: 12, 11, 10 prints as 0A,
    // 0B, 0C.
    EXPECT_EQ(StencilColor(12, 11, 10).hex(), "#0A0B0C");
    EXPECT_EQ(StencilColor(0, 128, 255).hex(), "#FF8000");
    EXPECT_EQ(StencilColor::fromHex(StencilColor(1, 2, 3).hex()), StencilColor(1, 2, 3));
}

TEST(StencilColorTest, JsonMembersInBlueGreenRedOrderAndRangeChecked) {
    EXPECT_EQ(encodeJson(StencilColor(1, 2, 3)), R"({"b":1,"g":2,"r":3})");
    EXPECT_EQ(decodeJson<StencilColor>(R"({"r":3,"g":2,"b":1})"), StencilColor(1, 2, 3));
    EXPECT_FALSE(decodeJson<StencilColor>(R"({"r":256,"g":2,"b":1})"));
    EXPECT_FALSE(decodeJson<StencilColor>(R"({"g":2,"b":1})"));
}

TEST(StencilEnumsTest, StoredTextsAndTracerDecodingRule) {
    EXPECT_EQ(BridgeStyles::fromRawValue("curved"), BridgeStyle::curved);
    EXPECT_FALSE(BridgeStyles::fromRawValue("Curved"));
    EXPECT_EQ(BridgeStyles::allCases().size(), 4u);
    auto decodeEngine = [](const char* text) {
        auto j = parseJson(text);
        return TracingEngines::fromJson(JsonReader(*j));
    };
    EXPECT_EQ(decodeEngine(R"("visionPoly")"), TracingEngine::visionPoly);
    // fromJson maps "potrace" to smoothFit, but fromRawValue refuses the same text, so the alias
    // belongs to decoding alone. Matching is case-sensitive: "Potrace" throws.
    EXPECT_EQ(decodeEngine(R"("potrace")"), TracingEngine::smoothFit);
    EXPECT_FALSE(TracingEngines::fromRawValue("potrace"));
    try {
        decodeEngine(R"("Potrace")");
        FAIL() << "expected a decoding error";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.description(), "Unbekannte Engine: Potrace");
    }
    auto style = parseJson(R"("wavy")");
    EXPECT_THROW(BridgeStyles::fromJson(JsonReader(*style)), DecodingError);
    EXPECT_EQ(SubstrateBackgrounds::referenceRGB(SubstrateBackground::black), (RGBInt{26, 26, 26}));
    EXPECT_EQ(SubstrateBackgrounds::referenceRGB(SubstrateBackground::custom), (RGBInt{230, 230, 230}));
    for (auto s : SubstrateBackgrounds::allCases())
        EXPECT_EQ(SubstrateBackgrounds::fromRawValue(SubstrateBackgrounds::rawValue(s)), s);
}

TEST(StencilLayerTest, PartBNeedsMaskAndPathsAndCopiesShareBuffers) {
    PathBuilder b;
    b.addRect({0, 0, 1, 1});
    Mask m = makeMask(MaskBytes(4, 255));
    // The layer starts with a mask B but empty pathsB; the two changes below then test each half
    // of the hasPartB condition separately.
    StencilLayer layer(Uuid::random(), 0, StencilColor(), m, nullptr, m, m, {b.build()}, {}, {}, {}, false);
    EXPECT_EQ(layer.shadowBridges, 0);
    EXPECT_EQ(layer.weakIslands, 0);
    EXPECT_FALSE(layer.hasPartB());  // mask B without B paths
    layer.pathsB = layer.pathsA;
    EXPECT_TRUE(layer.hasPartB());
    layer.maskB = nullptr;
    EXPECT_FALSE(layer.hasPartB());  // paths without mask B

    std::vector<StencilLayer> list{layer, layer};
    auto copy = list;
    // Compares addresses, not pixels: a copied layer must stay on the same mask buffer.
    EXPECT_EQ(copy[0].maskA.get(), list[0].maskA.get());
    EXPECT_TRUE(copy[1].pathsA[0].sharesStorageWith(list[1].pathsA[0]));
    EXPECT_EQ(copy[0].id(), layer.id());
}

TEST(SeparationReportTest, ReducedAndEquality) {
    SeparationReport a{4, 2, std::nullopt, 0, 0, 0, 0, 0};
    EXPECT_TRUE(a.isReduced());
    SeparationReport b = a;
    b.produced = 4;
    EXPECT_FALSE(b.isReduced());
    SeparationReport c = a;
    c.flatColors = 3;
    EXPECT_NE(a, c);
    SeparationReport d = a;
    // NaN is unequal to itself, so a report holding one must differ even from itself; equality may
    // take no shortcut for the same object.
    d.lostDarkAreaMM2 = std::nan("");
    EXPECT_NE(d, d);
}

TEST(CieLabTest, ReferenceColoursAndPrecisionForms) {
    Lab white = CieLab::fromSRGB(255, 255, 255);
    EXPECT_NEAR(white.L, 100, 0.01);
    EXPECT_NEAR(white.a, 0, 0.05);
    Lab black = CieLab::fromSRGB(0, 0, 0);
    EXPECT_DOUBLE_EQ(black.L, 0);
    Lab red = CieLab::fromSRGB(255, 0, 0);
    EXPECT_NEAR(red.L, 53.24, 0.05);
    EXPECT_NEAR(red.a, 80.09, 0.1);
    LabF redF = CieLab::fromSRGBFloat(255, 0, 0);
    EXPECT_NEAR(redF.L, red.L, 1e-3);
    // A tolerance of 0 demands an exact result: identical colours must cancel completely.
    EXPECT_NEAR(CieLab::deltaE76(255, 255, 255, 255, 255, 255), 0, 0);
    EXPECT_GT(CieLab::deltaE76(255, 255, 255, 195, 195, 195), 20);
}
