/*
 * Checks how mask strokes and area edits pass through JSON and compare. Required keys must be
 * present with the right type, optional ones may be missing or null and then stay empty, and
 * numbers must be finite in both directions. Round trips go through encodeJson and decodeJson and
 * end in a comparison of whole records, so they rely on the equality that is tested here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "StencilCore/model/EditRecords.h"

using namespace stencil;

TEST(MaskStrokeRecord, RoundTripsAndRequiresEveryKey) {
    const MaskStroke s(10.5, 20, 5, true);
    auto text = encodeJson(s);
    ASSERT_TRUE(text);
    // The exact text pins key order and number form: whole doubles keep a fraction, so 20 is
    // written as 20.0.
    EXPECT_EQ(*text, R"({"x":10.5,"y":20.0,"r":5.0,"add":true})");
    auto back = decodeJson<MaskStroke>(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    EXPECT_FALSE(decodeJson<MaskStroke>(R"({"x":1,"y":2,"r":3})"));
    // A number is not taken for a boolean, even 1.
    EXPECT_FALSE(decodeJson<MaskStroke>(R"({"x":1,"y":2,"r":3,"add":1})"));
    // JSON has no form for NaN, so encoding yields nothing instead of text that could not be read
    // back.
    EXPECT_FALSE(encodeJson(MaskStroke(NAN, 0, 1, true)));
}

TEST(MaskStrokeRecord, EqualityAndHash) {
    const MaskStroke add(10, 20, 5, true), remove(10, 20, 5, false);
    EXPECT_NE(add, remove);
    std::hash<MaskStroke> h;
    EXPECT_EQ(MaskStroke(0.0, 1, 2, true), MaskStroke(-0.0, 1, 2, true));
    // Equal values must hash equally or an unordered_set could hold both; 0.0 and -0.0 compare
    // equal but differ in their bits.
    EXPECT_EQ(h(MaskStroke(0.0, 1, 2, true)), h(MaskStroke(-0.0, 1, 2, true)));
    std::unordered_set<MaskStroke> set{add, remove, add};
    EXPECT_EQ(set.size(), 2u);
}

TEST(AreaEditRecord, MinimalEditDecodesAsFlatten) {
    auto e = decodeJson<AreaEdit>(R"({"x":0.5,"y":0.25,"tolerance":3,"maxDrift":8})");
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->kind);
    EXPECT_FALSE(e->color);
    EXPECT_FALSE(e->points);
    EXPECT_FALSE(e->radius);
    EXPECT_FALSE(e->smart);
    EXPECT_FALSE(e->byHue);
    EXPECT_FALSE(e->connected);
    EXPECT_DOUBLE_EQ(e->maxDrift, 8);
    // Each required key is required.
    EXPECT_FALSE(decodeJson<AreaEdit>(R"({"x":0.5,"y":0.25,"tolerance":3})"));
    EXPECT_FALSE(decodeJson<AreaEdit>(R"({"x":0.5,"tolerance":3,"maxDrift":8})"));
}

TEST(AreaEditRecord, FullBrushRoundTripsAndOmitsAbsentKeys) {
    const AreaEdit brush(0.1, 0.2, 0, 0, std::vector<int64_t>{255, 0, 10}, "brush",
                         std::vector<double>{0.1, 0.2, 0.3, 0.4}, 0.01, true);
    auto text = encodeJson(brush);
    ASSERT_TRUE(text);
    // Unset flags leave no key, so decoding gives them back as empty and not as false.
    EXPECT_EQ(text->find("byHue"), std::string::npos);
    EXPECT_EQ(text->find("connected"), std::string::npos);
    auto back = decodeJson<AreaEdit>(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, brush);
    // A colour of two entries still decodes; the replay treats it as no colour.
    auto two = decodeJson<AreaEdit>(R"({"x":0,"y":0,"tolerance":0,"maxDrift":0,"color":[1,2]})");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->color->size(), 2u);
    // Integers only in a colour; null optional reads as absent.
    EXPECT_FALSE(decodeJson<AreaEdit>(R"({"x":0,"y":0,"tolerance":0,"maxDrift":0,"color":[1.5,2,3]})"));
    auto nulls = decodeJson<AreaEdit>(R"({"x":0,"y":0,"tolerance":0,"maxDrift":0,"kind":null})");
    ASSERT_TRUE(nulls);
    EXPECT_FALSE(nulls->kind);
}

TEST(AreaEditRecord, EqualityCoversOptionalFields) {
    AreaEdit a(0.5, 0.5, 1, 0, std::nullopt, "family", std::nullopt, std::nullopt, std::nullopt, true, false);
    AreaEdit b = a;
    EXPECT_EQ(a, b);
    // Clearing one optional flag is enough to make the records unequal.
    b.connected = std::nullopt;
    EXPECT_NE(a, b);
}

// A literal beyond double range must not slip in as infinity: such a record could never be written
// back (autosave and change tracking would fail for good).
TEST(EditRecordsDecoding, NumbersBeyondDoubleRangeFail) {
    const char* strokes[] = {
        R"({"x":1e999,"y":2,"r":3,"add":true})",
        R"({"x":1,"y":-1e999,"r":3,"add":true})",
        R"({"x":1,"y":2,"r":1e999,"add":false})",
    };
    for (const char* s : strokes) EXPECT_FALSE(decodeJson<MaskStroke>(s)) << s;
    const char* edits[] = {
        R"({"x":1e999,"y":0,"tolerance":0,"maxDrift":0})",
        R"({"x":0,"y":1e999,"tolerance":0,"maxDrift":0})",
        R"({"x":0,"y":0,"tolerance":1e999,"maxDrift":0})",
        R"({"x":0,"y":0,"tolerance":0,"maxDrift":-1e999})",
        R"({"x":0,"y":0,"tolerance":0,"maxDrift":0,"points":[0.1,1e999]})",
        R"({"x":0,"y":0,"tolerance":0,"maxDrift":0,"radius":1e999})",
    };
    for (const char* e : edits) EXPECT_FALSE(decodeJson<AreaEdit>(e)) << e;
    // 1e300 is large but below the double limit of about 1.8e308, so it is overflow that is
    // refused, not size.
    EXPECT_TRUE(decodeJson<MaskStroke>(R"({"x":1e300,"y":2,"r":3,"add":true})"));
}
