#pragma once

// Small decoding helpers shared by the model records: numbers from files and preferences must be
// finite before anything converts or compares them.

#include "StencilCore/graphics/Json.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace stencil::ModelJson {

// The value as a finite double; throws DecodingError for a non-number or a non-finite value
// (a parser may turn an overlong literal such as 1e999 into infinity).
inline double finiteDouble(const JsonReader& value) {
    const double v = value.get<double>();
    if (!std::isfinite(v)) value.fail("number is not finite");
    return v;
}

inline double requiredFinite(const JsonReader& object, std::string_view key) {
    return finiteDouble(object.member(key));
}

inline std::optional<double> optionalFinite(const JsonReader& object, std::string_view key) {
    auto m = object.optionalMember(key);
    if (!m) return std::nullopt;
    return finiteDouble(*m);
}

} // namespace stencil::ModelJson
