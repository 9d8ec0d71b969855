/*
 * Turns JSON text into a tree and back, reads typed values out of that tree, and codes bytes as
 * Base64 text. Reading starts with parseJson; a JsonReader then walks the result, and a step down
 * yields a new reader that points into the same tree and carries a longer path for error messages.
 * The tree must therefore outlive its readers. Writing goes the other way: dumpJson looks for
 * non-finite numbers before it makes text. Readers and dumpJson report errors by throwing, while
 * parseJson and Base64::decode return nothing.
 */
#include "StencilCore/graphics/Json.h"

#include <array>
#include <span>

namespace stencil {

namespace Base64 {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes into kAlphabet. One or two
// bytes left over are filled up with zero bits and "=": 4D 61 gives "TWE=", 4D alone "TQ==". Empty
// input appends nothing.
template <class Out>
void appendEncoded(std::span<const uint8_t> bytes, Out& out) {
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    if (i + 1 == bytes.size()) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back('=');
        out.push_back('=');
    } else if (i + 2 == bytes.size()) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
}

// Rounds up to whole groups of three, since a partial group still takes four characters: 4 bytes
// give 6 / 3 * 4 = 8.
size_t encodedSize(size_t byteCount) { return (byteCount + 2) / 3 * 4; }

std::string encode(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve(encodedSize(bytes.size()));
    appendEncoded(bytes, out);
    return out;
}

// The empty angle brackets force the template. A plain call would prefer this overload, an exact
// match too, and recurse without end.
void appendEncoded(std::span<const uint8_t> bytes, std::vector<uint8_t>& out) { appendEncoded<>(bytes, out); }

std::optional<std::vector<uint8_t>> decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::array<int, 256> table;
    table.fill(-1);
    // Inverts the alphabet. Characters outside it keep -1, which is how white space and line
    // breaks are refused below.
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int j = 0; j < 4; ++j) {
            char c = text[i + j];
            if (c == '=') {
                // Padding only at the end of the last quantum, at most two.
                if (!last || j < 2) return std::nullopt;
                ++pad;
                v[j] = 0;
                continue;
            }
            // Once a "=" was seen, only another may follow, so "TQ=A" fails.
            if (pad > 0) return std::nullopt;
            v[j] = table[static_cast<unsigned char>(c)];
            if (v[j] < 0) return std::nullopt;
        }
        // Padding counts as zero bits here, and each "=" drops one output byte. "TWE=" has the
        // values 19, 22, 4 and 0 with pad 1, so only the bytes 4D and 61 are kept.
        uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        out.push_back(static_cast<uint8_t>(n >> 16));
        if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<uint8_t>(n));
    }
    return out;
}

}  // namespace Base64

std::optional<nlohmann::json> parseJson(std::string_view text) {
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, the library marks a syntax error by a discarded value, which must not
    // reach a reader.
    if (j.is_discarded()) return std::nullopt;
    return j;
}

namespace {
// Searches nested arrays and objects too. The library would write NaN or infinity as null without
// an error, so this has to run before dump().
void checkFinite(const OrderedJson& v) {
    if (v.is_number_float()) {
        if (!std::isfinite(v.get<double>())) throw EncodingError("a number is not finite");
    } else if (v.is_structured()) {
        for (const auto& e : v) checkFinite(e);
    }
}

// Rebuilds the value level by level as nlohmann::json, whose objects keep their keys sorted,
// unlike the insertion order of OrderedJson.
nlohmann::json toSorted(const OrderedJson& v) {
    if (v.is_object()) {
        nlohmann::json o = nlohmann::json::object();
        for (auto it = v.begin(); it != v.end(); ++it) o[it.key()] = toSorted(it.value());
        return o;
    }
    if (v.is_array()) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v) a.push_back(toSorted(e));
        return a;
    }
    // The unsigned test comes first because is_number_integer() is also true for unsigned values;
    // reading those as int64_t would spoil numbers above 2^63 - 1.
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_string()) return v.get<std::string>();
    if (v.is_binary()) return nlohmann::json::binary(v.get_binary());
    return nullptr;
}
}  // namespace

std::string dumpJson(const OrderedJson& value, bool sortedKeys) {
    checkFinite(value);
    // Text that is not UTF-8 (a Linux file name may be any bytes) cannot be written as JSON; it
    // fails the whole value like a non-finite number instead of escaping as a library exception.
    try {
        if (sortedKeys) return toSorted(value).dump();
        return value.dump();
    } catch (const nlohmann::json::type_error& e) {
        throw EncodingError(e.what());
    }
}

bool JsonReader::has(std::string_view key) const {
    if (!value_->is_object()) fail("expected an object");
    auto it = value_->find(key);
    return it != value_->end() && !it->is_null();
}

// Builds the path before the checks, so that an error names the member asked for and not its
// parent: key "width" below "size" reports "size.width". At the root, where the path is empty, the
// key stands without a dot.
JsonReader JsonReader::member(std::string_view key) const {
    if (!value_->is_object()) fail("expected an object");
    auto it = value_->find(key);
    std::string childPath = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    if (it == value_->end()) throw DecodingError(childPath, "required value is missing");
    if (it->is_null()) throw DecodingError(childPath, "required value is null");
    return JsonReader(*it, childPath);
}

std::optional<JsonReader> JsonReader::optionalMember(std::string_view key) const {
    if (!value_->is_object()) fail("expected an object");
    auto it = value_->find(key);
    // Only absence and null give nothing. A value of the wrong type still yields a reader and
    // fails later, in get().
    if (it == value_->end() || it->is_null()) return std::nullopt;
    return JsonReader(*it, path_.empty() ? std::string(key) : path_ + "." + std::string(key));
}

// Elements keep their index in the path, as in "points[3]", and null elements are passed on rather
// than skipped.
std::vector<JsonReader> JsonReader::elements() const {
    if (!value_->is_array()) fail("expected an array");
    std::vector<JsonReader> out;
    out.reserve(value_->size());
    for (size_t i = 0; i < value_->size(); ++i)
        out.emplace_back((*value_)[i], path_ + "[" + std::to_string(i) + "]");
    return out;
}

std::vector<std::pair<std::string, JsonReader>> JsonReader::members() const {
    if (!value_->is_object()) fail("expected an object");
    std::vector<std::pair<std::string, JsonReader>> out;
    for (auto it = value_->begin(); it != value_->end(); ++it)
        out.emplace_back(it.key(), JsonReader(it.value(), path_.empty() ? it.key() : path_ + "." + it.key()));
    return out;
}

// Takes the number in whichever of the library's three forms it is stored: unsigned, signed or
// floating. The unsigned form is tested first, as it also answers to is_number_integer(). The
// comparison with hi casts hi to unsigned, so hi must not be negative.
int64_t JsonReader::getSigned(int64_t lo, int64_t hi) const {
    if (value_->is_number_unsigned()) {
        uint64_t v = value_->get<uint64_t>();
        if (v > static_cast<uint64_t>(hi)) fail("number out of range");
        return static_cast<int64_t>(v);
    }
    if (value_->is_number_integer()) {
        int64_t v = value_->get<int64_t>();
        if (v < lo || v > hi) fail("number out of range");
        return v;
    }
    if (value_->is_number_float()) {
        double d = value_->get<double>();
        // A whole number written with a fraction or exponent passes: 3.0 and 3e2 are integers, 3.5
        // is not.
        if (!std::isfinite(d) || d != std::trunc(d)) fail("expected an integer");
        // [lo, hi] as doubles: hi + 1 is a power of two and exact.
        if (d < static_cast<double>(lo) || d >= static_cast<double>(hi) + 1.0) fail("number out of range");
        return static_cast<int64_t>(d);
    }
    fail("expected an integer");
}

// Counterpart of getSigned for ranges that start at 0; hi may be as large as 2^64 - 1.
uint64_t JsonReader::getUnsigned(uint64_t hi) const {
    if (value_->is_number_unsigned()) {
        uint64_t v = value_->get<uint64_t>();
        if (v > hi) fail("number out of range");
        return v;
    }
    if (value_->is_number_integer()) {
        int64_t v = value_->get<int64_t>();
        // The sign is tested before the cast, which would turn -1 into a huge positive number.
        if (v < 0 || static_cast<uint64_t>(v) > hi) fail("number out of range");
        return static_cast<uint64_t>(v);
    }
    if (value_->is_number_float()) {
        double d = value_->get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) fail("expected an integer");
        // For hi = 2^64 - 1 the conversion to double already rounds up to 2^64, and adding 1
        // changes nothing, so 2^64 itself is refused and the cast below stays in range.
        if (d < 0 || d >= static_cast<double>(hi) + 1.0) fail("number out of range");
        return static_cast<uint64_t>(d);
    }
    fail("expected an integer");
}

namespace JsonValue {
// Fails where the number is put in, earlier than the same check in dumpJson.
OrderedJson number(double v) {
    if (!std::isfinite(v)) throw EncodingError("a number is not finite");
    return v;
}
// Stored as a text, which JsonReader::get for a byte vector decodes again.
OrderedJson bytes(const std::vector<uint8_t>& data) { return Base64::encode(data); }
OrderedJson uuid(const Uuid& id) { return id.toString(); }
}  // namespace JsonValue

}  // namespace stencil
