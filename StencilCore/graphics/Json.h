#pragma once
// Strict JSON coding on top of nlohmann-json.
//
// Records write themselves into an `OrderedJson` (members in the order written) and read themselves
// from a `JsonReader`. The rules every record relies on:
// - a wrong JSON type fails (a Boolean is never a number, a number never a text);
// - an integer field accepts only numbers without a fraction that fit its C++ type (no silent wrap);
//   a double field accepts any number;
// - a missing or null required member fails; a null optional member reads as absent;
// - unknown members are ignored; decoding is all or nothing (errors are thrown as `DecodingError`
//   inside a decode and turned into an empty result at the top by `decodeJson`);
// - a non-finite double cannot be written: `dumpJson` fails for the whole value;
// - bytes are strict standard Base64, UUIDs canonical text with upper-case digits;
// - unsigned 64-bit values round-trip exactly.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "StencilCore/graphics/Uuid.h"

namespace stencil {

using OrderedJson = nlohmann::ordered_json;

class DecodingError : public std::runtime_error {
public:
    DecodingError(const std::string& codingPath, const std::string& description)
        : std::runtime_error(codingPath.empty() ? description : codingPath + ": " + description),
          codingPath_(codingPath),
          description_(description) {}
    const std::string& codingPath() const { return codingPath_; }
    const std::string& description() const { return description_; }

private:
    std::string codingPath_;
    std::string description_;
};

class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Base64 {
std::string encode(const std::vector<uint8_t>& bytes);
// The length of the text `encode` gives for `byteCount` bytes, and the same text appended to `out`.
size_t encodedSize(size_t byteCount);
void appendEncoded(std::span<const uint8_t> bytes, std::vector<uint8_t>& out);
// Standard alphabet with "=" padding, no white space or line breaks; nothing on any other input.
std::optional<std::vector<uint8_t>> decode(std::string_view text);
}  // namespace Base64

// Parses JSON text; nothing when the text is not valid JSON (or not valid UTF-8).
std::optional<nlohmann::json> parseJson(std::string_view text);
// Compact text of the value, keys in written order or sorted. Throws EncodingError when the value holds
// a non-finite number or a text that is not UTF-8.
std::string dumpJson(const OrderedJson& value, bool sortedKeys = false);

// Read access to one JSON value with its coding path, for error messages.
class JsonReader {
public:
    explicit JsonReader(const nlohmann::json& value, std::string path = "") : value_(&value), path_(std::move(path)) {}

    const nlohmann::json& raw() const { return *value_; }
    const std::string& path() const { return path_; }
    [[noreturn]] void fail(const std::string& description) const { throw DecodingError(path_, description); }

    bool isNull() const { return value_->is_null(); }
    bool isObject() const { return value_->is_object(); }
    bool isArray() const { return value_->is_array(); }

    // Member access on an object (fails when this value is not an object).
    bool has(std::string_view key) const;  // present and not null
    JsonReader member(std::string_view key) const;  // required: missing or null fails
    std::optional<JsonReader> optionalMember(std::string_view key) const;

    template <class T>
    T required(std::string_view key) const { return member(key).get<T>(); }
    template <class T>
    std::optional<T> optional(std::string_view key) const {
        auto m = optionalMember(key);
        if (!m) return std::nullopt;
        return m->get<T>();
    }

    // Array elements (fails when this value is not an array).
    std::vector<JsonReader> elements() const;
    template <class T>
    std::vector<T> array() const {
        std::vector<T> out;
        for (const auto& e : elements()) out.push_back(e.get<T>());
        return out;
    }
    template <class T, class Fn>
    std::vector<T> array(Fn&& decodeElement) const {
        std::vector<T> out;
        for (const auto& e : elements()) out.push_back(decodeElement(e));
        return out;
    }
    // Object members in document order (fails when this value is not an object).
    std::vector<std::pair<std::string, JsonReader>> members() const;

    // The value itself as a C++ type: integral types, double, float, bool, std::string, Uuid,
    // std::vector<uint8_t> (Base64 text).
    template <class T>
    T get() const;

private:
    int64_t getSigned(int64_t lo, int64_t hi) const;
    uint64_t getUnsigned(uint64_t hi) const;
    const nlohmann::json* value_;
    std::string path_;
};

template <class T>
T JsonReader::get() const {
    if constexpr (std::is_same_v<T, bool>) {
        if (!value_->is_boolean()) fail("expected a Boolean");
        return value_->get<bool>();
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return static_cast<T>(getSigned(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        return static_cast<T>(getUnsigned(std::numeric_limits<T>::max()));
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value_->is_number()) fail("expected a number");
        return static_cast<T>(value_->get<double>());
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value_->is_string()) fail("expected a text");
        return value_->get<std::string>();
    } else if constexpr (std::is_same_v<T, Uuid>) {
        if (!value_->is_string()) fail("expected a UUID text");
        auto u = Uuid::fromString(value_->get_ref<const std::string&>());
        if (!u) fail("invalid UUID");
        return *u;
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        if (!value_->is_string()) fail("expected Base64 text");
        auto bytes = Base64::decode(value_->get_ref<const std::string&>());
        if (!bytes) fail("invalid Base64 data");
        return *bytes;
    } else {
        static_assert(sizeof(T) == 0, "unsupported JSON value type");
    }
}

// Encoding helpers that refuse values JSON cannot carry.
namespace JsonValue {
// A finite double; throws EncodingError otherwise.
OrderedJson number(double v);
OrderedJson bytes(const std::vector<uint8_t>& data);
OrderedJson uuid(const Uuid& id);
}  // namespace JsonValue

// Top-level coding of a record type T with `OrderedJson T::toJson() const` (may throw EncodingError) and
// `static T T::fromJson(const JsonReader&)` (may throw DecodingError).
template <class T>
std::optional<std::string> encodeJson(const T& value, bool sortedKeys = false) {
    try {
        return dumpJson(value.toJson(), sortedKeys);
    } catch (const EncodingError&) {
        return std::nullopt;
    }
}

template <class T>
std::optional<T> decodeJson(std::string_view text, std::string* error = nullptr) {
    auto parsed = parseJson(text);
    if (!parsed) {
        if (error) *error = "not valid JSON";
        return std::nullopt;
    }
    try {
        return T::fromJson(JsonReader(*parsed));
    } catch (const DecodingError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace stencil
