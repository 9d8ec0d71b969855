#pragma once
// An 8-bit sRGB colour. Fields are stored blue, green, red, as colour centres leave the separation.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "StencilCore/graphics/Json.h"

namespace stencil {

struct StencilColor {
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;

    StencilColor() = default;
    StencilColor(uint8_t blue, uint8_t green, uint8_t red) : b(blue), g(green), r(red) {}

    // "#RRGGBB" with upper-case digits.
    std::string hex() const;
    // Parses a colour text: blanks and tabs (and the other Unicode space separators, not line breaks)
    // are trimmed from both ends, one leading "#" is dropped, and exactly six remaining characters must
    // read as an unsigned base-16 number. Like the platform's integer parser this also accepts a sign
    // followed by five digits ("+FF800"; "-00000" is 0, any other negative value fails).
    static std::optional<StencilColor> fromHex(std::string_view text);

    // JSON object {"b":…, "g":…, "r":…} of unsigned 8-bit integers.
    OrderedJson toJson() const;
    static StencilColor fromJson(const JsonReader& reader);

    friend bool operator==(const StencilColor&, const StencilColor&) = default;
};

}  // namespace stencil

template <>
struct std::hash<stencil::StencilColor> {
    size_t operator()(const stencil::StencilColor& c) const noexcept {
        return (size_t(c.b) << 16) ^ (size_t(c.g) << 8) ^ size_t(c.r);
    }
};
