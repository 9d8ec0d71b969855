/*
 * A sample record is sent through the JSON coder and back, and then damaged texts are tried to fix
 * how strict decoding is. encodeJson uses the record's toJson, and decodeJson its fromJson, which
 * pulls each field from a JsonReader by key and type. Either direction yields an empty result on
 * failure, and decoding can also fill in an error text. Key order, Base64 and UUID text are tested
 * on their own, as exact text matters there.
 */
#include <gtest/gtest.h>

#include "StencilCore/graphics/Json.h"

using namespace stencil;

namespace {

// A small record exercising each rule.
struct Sample {
    int count = 0;
    double ratio = 0;
    uint64_t seed = 0;
    bool flag = false;
    std::optional<std::string> note;
    std::vector<uint8_t> blob;

    OrderedJson toJson() const {
        OrderedJson j = OrderedJson::object();
        j["count"] = count;
        // The double goes through JsonValue::number instead of being assigned directly, unlike the
        // integers: it can be NaN or infinite, which JSON cannot express and encoding must refuse.
        j["ratio"] = JsonValue::number(ratio);
        j["seed"] = seed;
        j["flag"] = flag;
        // An absent note leaves out the key altogether instead of writing null.
        if (note) j["note"] = *note;
        j["blob"] = JsonValue::bytes(blob);
        return j;
    }
    static Sample fromJson(const JsonReader& r) {
        Sample s;
        s.count = r.required<int>("count");
        s.ratio = r.required<double>("ratio");
        s.seed = r.required<uint64_t>("seed");
        s.flag = r.required<bool>("flag");
        // A missing key and an explicit null both give an empty note; for the required fields
        // either one makes decoding fail.
        s.note = r.optional<std::string>("note");
        s.blob = r.required<std::vector<uint8_t>>("blob");
        return s;
    }
};

// Also the first row of the decoding table; without it, a decoder that refused everything would
// pass all the failing rows.
const char* kValid = R"({"count":3,"ratio":0.5,"seed":1,"flag":true,"blob":"AQI="})";

}  // namespace

TEST(JsonCodingTest, RoundTripKeepsValuesAndOmitsAbsentOptionals) {
    // The seed is the largest 64-bit value, which a detour through double would round. 0.1 has no
    // exact binary form, so its text needs enough digits to give back the very same double.
    Sample s{7, 0.1, 18446744073709551615ull, true, std::nullopt, {1, 2, 3}};
    auto text = encodeJson(s);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("note"), std::string::npos);
    auto back = decodeJson<Sample>(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, 7);
    EXPECT_EQ(back->ratio, 0.1);
    EXPECT_EQ(back->seed, 18446744073709551615ull);
    EXPECT_EQ(back->blob, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(JsonCodingTest, NonFiniteDoubleMakesEncodingFail) {
    Sample s;
    s.ratio = std::nan("");
    EXPECT_FALSE(encodeJson(s));
    s.ratio = INFINITY;
    EXPECT_FALSE(encodeJson(s));
}

TEST(JsonCodingTest, StrictDecodingTable) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The rows vary the valid text by one point each, mostly with an empty blob. 2147483648 and
    // 18446744073709551616 are each one above the largest value their field can hold.
    const Case cases[] = {
        {kValid, true},
        {R"({"count":3.0,"ratio":1,"seed":1,"flag":true,"blob":""})", true},       // integral number, int for double
        {R"({"count":3.5,"ratio":0.5,"seed":1,"flag":true,"blob":""})", false},    // fraction in an integer
        {R"({"count":true,"ratio":0.5,"seed":1,"flag":true,"blob":""})", false},   // Boolean for a number
        {R"({"count":3,"ratio":0.5,"seed":1,"flag":1,"blob":""})", false},         // number for a Boolean
        {R"({"count":2147483648,"ratio":0.5,"seed":1,"flag":true,"blob":""})", false},  // out of Int32
        {R"({"count":3,"ratio":0.5,"seed":-1,"flag":true,"blob":""})", false},     // negative unsigned
        {R"({"count":3,"ratio":0.5,"seed":18446744073709551616,"flag":true,"blob":""})", false},
        {R"({"count":null,"ratio":0.5,"seed":1,"flag":true,"blob":""})", false},   // null required
        {R"({"ratio":0.5,"seed":1,"flag":true,"blob":""})", false},                // missing required
        {R"({"count":3,"ratio":0.5,"seed":1,"flag":true,"blob":"","note":null})", true},  // null optional
        {R"({"count":3,"ratio":0.5,"seed":1,"flag":true,"blob":"","extra":[1]})", true},  // unknown ignored
        {R"({"count":3,"ratio":0.5,"seed":1,"flag":true,"blob":"AQI"})", false},   // bad Base64 length
        {R"({"count":3,"ratio":0.5,"seed":1,"flag":true,"blob":"AQ I="})", false}, // bad Base64 character
        {R"({"count":3,"ratio":0.5,"seed":1,"flag":true,"blob":"A=QI"})", false},  // padding in the middle
        {R"({"count":3,"ratio":0.5,"seed":1,"flag":true,"blob":"AQI=")", false},   // not JSON
        {R"([1,2])", false},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeJson<Sample>(c.text).has_value(), c.ok) << c.text;
}

TEST(JsonCodingTest, ErrorNamesTheCodingPath) {
    std::string error;
    // A text in place of a number fails at count, and the message has to name that key.
    EXPECT_FALSE(decodeJson<Sample>(R"({"count":"x","ratio":0.5,"seed":1,"flag":true,"blob":""})", &error));
    EXPECT_NE(error.find("count"), std::string::npos);
}

TEST(JsonCodingTest, SortedKeysForFingerprints) {
    OrderedJson j = OrderedJson::object();
    j["b"] = 1;
    // The inner keys are out of order as well, which shows that sorting reaches nested objects,
    // while the default keeps the order of insertion at both levels.
    j["a"] = OrderedJson::object({{"z", 1}, {"y", 2}});
    EXPECT_EQ(dumpJson(j), R"({"b":1,"a":{"z":1,"y":2}})");
    EXPECT_EQ(dumpJson(j, true), R"({"a":{"y":2,"z":1},"b":1})");
}

TEST(Base64Test, KnownVectors) {
    // Lengths 1, 2 and 3 cover two, one and no padding characters; 6 bytes add a second full
    // group.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, coded] : vectors) {
        std::vector<uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(Base64::encode(bytes), coded);
        EXPECT_EQ(Base64::decode(coded), bytes);
    }
    // Even a trailing line break is refused. In the next case a single character carries only 6
    // bits, too few for a byte.
    EXPECT_FALSE(Base64::decode("Zg==\n"));
    EXPECT_FALSE(Base64::decode("Z==="));
}

TEST(UuidTest, CanonicalUpperCaseTextRoundTrips) {
    Uuid u = Uuid::random();
    std::string text = u.toString();
    ASSERT_EQ(text.size(), 36u);
    for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'f');
    // Position 14 follows 8 digits, a dash, 4 digits and another dash. It holds the version, and 4
    // stands for random.
    EXPECT_EQ(text[14], '4');
    EXPECT_EQ(Uuid::fromString(text), u);
    // Lower case is accepted on input, yet the output is upper case, so text should be compared
    // after parsing.
    auto lower = Uuid::fromString("0a1b2c3d-0000-4000-8000-00000000000f");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->toString(), "0A1B2C3D-0000-4000-8000-00000000000F");
    EXPECT_FALSE(Uuid::fromString("0a1b2c3d00004000800000000000000f"));
    EXPECT_NE(Uuid::random(), Uuid::random());
}
