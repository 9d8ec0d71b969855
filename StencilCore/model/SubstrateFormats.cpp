/*
 * Builds the built-in list of painting-ground formats, reads a replacement list from a JSON file,
 * and turns single formats into JSON, oriented sizes and hash values. Loading passes a file
 * through reading, parsing and decoding in turn, and a failure at any of these steps leads back to
 * the same built-in list, so callers need no error path of their own. That list is made on first
 * use and then shared. The ids made here are derived from group and name, while ids from a file
 * are taken as they stand.
 */
#include "StencilCore/model/SubstrateFormats.h"

#include "StencilCore/graphics/ImageFile.h"
#include "StencilCore/model/ModelJson.h"

#include <algorithm>

namespace stencil {

OrderedJson SubstrateFormat::toJson() const {
    OrderedJson j = OrderedJson::object();
    j["id"] = id;
    j["group"] = group;
    j["name"] = name;
    j["widthMM"] = JsonValue::number(widthMM);
    j["heightMM"] = JsonValue::number(heightMM);
    return j;
}

SubstrateFormat SubstrateFormat::fromJson(const JsonReader& reader) {
    SubstrateFormat f;
    f.id = reader.required<std::string>("id");
    f.group = reader.required<std::string>("group");
    f.name = reader.required<std::string>("name");
    f.widthMM = ModelJson::requiredFinite(reader, "widthMM");
    f.heightMM = ModelJson::requiredFinite(reader, "heightMM");
    return f;
}

namespace SubstrateFormats {

namespace {

SubstrateFormat makeFormat(const std::string& group, const std::string& name, double w, double h) {
    // The id is group + "-" + name, lower-cased, without spaces ("Keilrahmen US" + "8×10\"" gives
    // "keilrahmenus-8×10\""). Only ASCII letters change case; "×" stays as it is.
    std::string id;
    // Works byte by byte: in UTF-8 both bytes of "×" lie outside the ASCII range, so neither
    // matches A to Z and the sign passes through whole. Changing this rule changes the ids that
    // projects keep as their format choice.
    for (char c : group + "-" + name) {
        if (c == ' ') continue;
        id.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return SubstrateFormat{id, group, name, w, h};
}

std::vector<SubstrateFormat> makeBuiltIn() {
    const double in = 25.4;
    const std::string x = "\u00D7";
    std::vector<SubstrateFormat> list;
    list.push_back(makeFormat("DIN", "A5", 148, 210));
    list.push_back(makeFormat("DIN", "A4", 210, 297));
    list.push_back(makeFormat("DIN", "A3", 297, 420));
    list.push_back(makeFormat("DIN", "A2", 420, 594));
    list.push_back(makeFormat("DIN", "A1", 594, 841));
    list.push_back(makeFormat("DIN", "A0", 841, 1189));
    list.push_back(makeFormat("US", "Letter", 8.5 * in, 11 * in));
    list.push_back(makeFormat("US", "Legal", 8.5 * in, 14 * in));
    list.push_back(makeFormat("US", "Tabloid", 11 * in, 17 * in));
    const int frames[][2] = {{20, 20}, {30, 30}, {30, 40}, {40, 40}, {40, 50},
                             {50, 50}, {50, 70}, {60, 80}, {70, 100}, {80, 120}};
    for (const auto& f : frames) {
        // Centimetres become millimetres, so {30, 40} gives the name "30×40 cm" with sides 300 and
        // 400.
        list.push_back(makeFormat("Keilrahmen", std::to_string(f[0]) + x + std::to_string(f[1]) + " cm",
                                  f[0] * 10.0, f[1] * 10.0));
    }
    const int usFrames[][2] = {{8, 10}, {11, 14}, {16, 20}, {18, 24}, {24, 36}};
    for (const auto& f : usFrames) {
        // Inches become millimetres, so {8, 10} gives sides of 203.2 and 254.
        list.push_back(makeFormat("Keilrahmen US", std::to_string(f[0]) + x + std::to_string(f[1]) + "\"",
                                  f[0] * in, f[1] * in));
    }
    return list;
}

} // namespace

const std::vector<SubstrateFormat>& builtIn() {
    static const std::vector<SubstrateFormat> list = makeBuiltIn();
    return list;
}

std::vector<SubstrateFormat> load(const std::optional<std::string>& path) {
    if (!path) return builtIn();
    // readFile refuses folders and anything else that is not a regular file, without throwing.
    constexpr size_t maxCatalogueBytes = size_t(16) << 20;
    // The limit is 16 × 1,048,576 bytes.
    const auto bytes = ImageFile::readFile(*path, maxCatalogueBytes);
    if (!bytes) return builtIn();

    auto parsed = parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!parsed) return builtIn();
    try {
        JsonReader reader(*parsed);
        auto formats = reader.array<SubstrateFormat>(
            [](const JsonReader& e) { return SubstrateFormat::fromJson(e); });
        // An empty array decodes without an exception, so it needs its own check to keep the
        // result from being empty.
        if (formats.empty()) return builtIn();
        return formats;
    } catch (const DecodingError&) {
        // One bad entry discards the whole file; entries decoded before it are not kept.
        return builtIn();
    }
}

// The stored order of the sides does not matter: 210 × 297 gives (297, 210) in landscape and (210,
// 297) otherwise, and a square is the same both ways.
Size size(const SubstrateFormat& format, bool landscape) {
    const double longSide = std::max(format.widthMM, format.heightMM);
    const double shortSide = std::min(format.widthMM, format.heightMM);
    return landscape ? Size{longSide, shortSide} : Size{shortSide, longSide};
}

} // namespace SubstrateFormats

} // namespace stencil

size_t std::hash<stencil::SubstrateFormat>::operator()(const stencil::SubstrateFormat& f) const noexcept {
    size_t h = std::hash<std::string>{}(f.id);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>{}(f.group));
    mix(std::hash<std::string>{}(f.name));
    // Negative zero equals zero under the type's ==, so both are brought to 0.0 first; equal
    // formats must have equal hashes.
    mix(std::hash<double>{}(f.widthMM == 0 ? 0.0 : f.widthMM));
    mix(std::hash<double>{}(f.heightMM == 0 ? 0.0 : f.heightMM));
    return h;
}
