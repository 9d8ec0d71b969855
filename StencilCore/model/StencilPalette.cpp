/*
 * Writes palettes and their colours to JSON, reads them back, and hashes both. A palette delegates
 * each colour to the item's own conversion and hash, so a change to an item carries through to the
 * palette. The colours keep their list order in the JSON and in the hash.
 */
#include "StencilCore/model/StencilPalette.h"

#include <cstdio>

namespace stencil {

namespace {
// Shifting h into the sum makes the result depend on order, so the same colours in another order
// usually hash differently.
void mix(size_t& h, size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
} // namespace

std::string StencilPaletteItem::hex() const {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", r, g, b);
    return text;
}

OrderedJson StencilPaletteItem::toJson() const {
    OrderedJson j = OrderedJson::object();
    j["id"] = JsonValue::uuid(id);
    j["name"] = name;
    j["r"] = r;
    j["g"] = g;
    j["b"] = b;
    return j;
}

StencilPaletteItem StencilPaletteItem::fromJson(const JsonReader& reader) {
    return StencilPaletteItem(reader.required<Uuid>("id"), reader.required<std::string>("name"),
                              reader.required<uint8_t>("r"), reader.required<uint8_t>("g"),
                              reader.required<uint8_t>("b"));
}

OrderedJson StencilPalette::toJson() const {
    OrderedJson j = OrderedJson::object();
    j["id"] = JsonValue::uuid(id);
    j["name"] = name;
    OrderedJson list = OrderedJson::array();
    for (const auto& c : colors) list.push_back(c.toJson());
    j["colors"] = std::move(list);
    return j;
}

StencilPalette StencilPalette::fromJson(const JsonReader& reader) {
    StencilPalette p;
    p.id = reader.required<Uuid>("id");
    p.name = reader.required<std::string>("name");
    p.colors = reader.member("colors").array<StencilPaletteItem>(
        [](const JsonReader& e) { return StencilPaletteItem::fromJson(e); });
    return p;
}

} // namespace stencil

// Equal items must hash alike, so the hash draws only on fields that == compares.
size_t std::hash<stencil::StencilPaletteItem>::operator()(const stencil::StencilPaletteItem& item) const noexcept {
    size_t h = std::hash<stencil::Uuid>{}(item.id);
    stencil::mix(h, std::hash<std::string>{}(item.name));
    // The components fill separate bytes: 1, 2, 3 become 0x010203, and no two colours share a
    // value before mixing.
    stencil::mix(h, (size_t(item.r) << 16) | (size_t(item.g) << 8) | item.b);
    return h;
}

size_t std::hash<stencil::StencilPalette>::operator()(const stencil::StencilPalette& palette) const noexcept {
    size_t h = std::hash<stencil::Uuid>{}(palette.id);
    stencil::mix(h, std::hash<std::string>{}(palette.name));
    for (const auto& c : palette.colors) stencil::mix(h, std::hash<stencil::StencilPaletteItem>{}(c));
    return h;
}
