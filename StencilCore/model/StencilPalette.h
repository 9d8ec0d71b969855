#pragma once

#include "StencilCore/graphics/Json.h"
#include "StencilCore/graphics/Uuid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stencil {

// One named colour of a palette.
struct StencilPaletteItem {
    Uuid id;
    std::string name;  // as stored; naming passes it through PaletteManager's name localizer
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    StencilPaletteItem() = default;
    StencilPaletteItem(Uuid id, std::string name, uint8_t r, uint8_t g, uint8_t b)
        : id(id), name(std::move(name)), r(r), g(g), b(b) {}

    // "#RRGGBB" with upper-case digits.
    std::string hex() const;

    friend bool operator==(const StencilPaletteItem&, const StencilPaletteItem&) = default;

    // Keys "id", "name", "r", "g", "b", all required; a component outside 0…255 fails.
    OrderedJson toJson() const;
    static StencilPaletteItem fromJson(const JsonReader& reader);
};

// A named, ordered palette; the order decides ties in the nearest-colour search.
struct StencilPalette {
    Uuid id;
    std::string name;
    std::vector<StencilPaletteItem> colors;

    StencilPalette() = default;
    StencilPalette(Uuid id, std::string name, std::vector<StencilPaletteItem> colors)
        : id(id), name(std::move(name)), colors(std::move(colors)) {}

    friend bool operator==(const StencilPalette&, const StencilPalette&) = default;

    // Keys "id", "name", "colors", all required.
    OrderedJson toJson() const;
    static StencilPalette fromJson(const JsonReader& reader);
};

} // namespace stencil

template <>
struct std::hash<stencil::StencilPaletteItem> {
    size_t operator()(const stencil::StencilPaletteItem& item) const noexcept;
};

template <>
struct std::hash<stencil::StencilPalette> {
    size_t operator()(const stencil::StencilPalette& palette) const noexcept;
};
