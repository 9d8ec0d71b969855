/*
 * Converts an 8-bit colour to and from text and JSON. Parsing has a fixed order: spaces are
 * trimmed by their UTF-8 byte length, one "#" is dropped, and the rest is read as a single number
 * and split into components. Text that cannot be parsed gives an empty optional, while JSON
 * failures are left to the reader.
 */
#include "StencilCore/model/StencilColor.h"

#include <cstdio>

namespace stencil {

std::string StencilColor::hex() const {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", r, g, b);
    return buf;
}

namespace {

// Length in bytes of a Unicode space separator (Zs) or tab at the start of `s`, 0 if none.
size_t leadingSpace(std::string_view s) {
    if (s.empty()) return 0;
    const auto u = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s[0] == ' ' || s[0] == '\t') return 1;
    if (s.size() >= 2 && u(0) == 0xC2 && u(1) == 0xA0) return 2;                        // U+00A0
    if (s.size() >= 3 && u(0) == 0xE1 && u(1) == 0x9A && u(2) == 0x80) return 3;       // U+1680
    // Third bytes up to 0x8A cover U+2000 to U+200A; 0xA8 and 0xA9, the line and paragraph
    // separators, stay outside, so they are not trimmed.
    if (s.size() >= 3 && u(0) == 0xE2 && u(1) == 0x80 && (u(2) <= 0x8A || u(2) == 0xAF)) return 3;  // U+2000–200A, U+202F
    if (s.size() >= 3 && u(0) == 0xE2 && u(1) == 0x81 && u(2) == 0x9F) return 3;       // U+205F
    if (s.size() >= 3 && u(0) == 0xE3 && u(1) == 0x80 && u(2) == 0x80) return 3;       // U+3000
    return 0;
}

size_t trailingSpace(std::string_view s) {
    if (s.empty()) return 0;
    if (s.back() == ' ' || s.back() == '\t') return 1;
    for (size_t len : {size_t(2), size_t(3)}) {
        // The space must fill the whole tail: in " A" a space is found, but its length 1 is not 2,
        // so the A is kept.
        if (s.size() >= len && leadingSpace(s.substr(s.size() - len)) == len) return len;
    }
    return 0;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<StencilColor> StencilColor::fromHex(std::string_view text) {
    while (size_t n = leadingSpace(text)) text.remove_prefix(n);
    while (size_t n = trailingSpace(text)) text.remove_suffix(n);
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;  // non-ASCII text fails below in any case
    bool negative = false;
    std::string_view digits = text;
    // The sign is one of the six characters, so "+FF800" leaves five digits and reads as 0x0FF800:
    // red 15, green 248, blue 0.
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    uint32_t value = 0;
    for (char c : digits) {
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    if (negative && value != 0) return std::nullopt;
    // The constructor takes blue first, so the lowest byte comes first: "FF8000" gives blue 0,
    // green 128, red 255.
    return StencilColor(static_cast<uint8_t>(value % 256), static_cast<uint8_t>((value / 256) % 256),
                        static_cast<uint8_t>(value / 65536));
}

OrderedJson StencilColor::toJson() const {
    OrderedJson j = OrderedJson::object();
    j["b"] = b;
    j["g"] = g;
    j["r"] = r;
    return j;
}

StencilColor StencilColor::fromJson(const JsonReader& reader) {
    return StencilColor(reader.required<uint8_t>("b"), reader.required<uint8_t>("g"), reader.required<uint8_t>("r"));
}

}  // namespace stencil
