/*
 * Supplies the built-in material profiles, their JSON form, the whole-pixel values a project takes
 * from a profile, and a hash. A profile keeps its fractional and out-of-range values through
 * storing and loading; limiting happens only when the project values are asked for.
 */
#include "StencilCore/model/MaterialPreset.h"

#include "StencilCore/model/ModelJson.h"
#include "StencilCore/model/ProjectValueLimits.h"

namespace stencil {

namespace {

std::vector<MaterialPreset> makeDefaults() {
    struct Row {
        const char* name;
        double bridgeWidth, bleed, cleanVal, frameMarginMM, speedMMPerSec;
    };
    // Columns follow the field order of Row: bridge width, bleed, clean value, frame margin,
    // speed. The plotter film has bridge width 0, so it gets no bridges.
    const Row rows[] = {
        {"Mylar-Folie 0.125 mm (Laser)", 5, 1, 2, 20, 50},
        {"Mylar-Folie 0.190 mm (Laser)", 6, 1, 2, 25, 35},
        {"Schablonenkarton 250g (Laser)", 8, 1, 1, 20, 60},
        {"Klebefolie / Maskierfilm (Plotter)", 0, 1, 1, 15, 40},
        {"Acrylglas 2.0 mm (Laser Schablone)", 10, 1, 3, 30, 15},
    };
    std::vector<MaterialPreset> list;
    for (const Row& r : rows) {
        // Filled by position, so the order must match the fields of MaterialPreset; the final 0 is
        // the kerf.
        list.push_back(MaterialPreset{Uuid::random(), r.name, r.bridgeWidth, r.bleed, r.cleanVal,
                                      r.frameMarginMM, r.speedMMPerSec, 0});
    }
    return list;
}

} // namespace

const std::vector<MaterialPreset>& MaterialPreset::standardDefaults() {
    // The ids stay the same while the process runs but differ in the next run, so a stored
    // built-in can't be recognised by id, only by name.
    static const std::vector<MaterialPreset> list = makeDefaults();
    return list;
}

OrderedJson MaterialPreset::toJson() const {
    OrderedJson j = OrderedJson::object();
    j["id"] = JsonValue::uuid(id);
    j["name"] = name;
    j["bridgeWidth"] = JsonValue::number(bridgeWidth);
    j["bleed"] = JsonValue::number(bleed);
    j["cleanVal"] = JsonValue::number(cleanVal);
    j["frameMarginMM"] = JsonValue::number(frameMarginMM);
    j["speedMMPerSec"] = JsonValue::number(speedMMPerSec);
    j["kerfMM"] = JsonValue::number(kerfMM);
    return j;
}

MaterialPreset MaterialPreset::fromJson(const JsonReader& reader) {
    MaterialPreset p;
    p.id = reader.required<Uuid>("id");
    p.name = reader.required<std::string>("name");
    p.bridgeWidth = ModelJson::requiredFinite(reader, "bridgeWidth");
    p.bleed = ModelJson::requiredFinite(reader, "bleed");
    p.cleanVal = ModelJson::requiredFinite(reader, "cleanVal");
    p.frameMarginMM = ModelJson::requiredFinite(reader, "frameMarginMM");
    // The fallback covers an absent speed only; a stored 0 stays 0.
    p.speedMMPerSec = ModelJson::optionalFinite(reader, "speedMMPerSec").value_or(40);
    p.kerfMM = ModelJson::optionalFinite(reader, "kerfMM").value_or(0);
    return p;
}

int MaterialPreset::projectBleedPx() const {
    // Fractions are cut, not rounded: 2.9 gives 2, and 7.5 is limited to 4.
    return ProjectValueLimits::bleedPx.clampToInt(bleed);
}

int MaterialPreset::projectCleanVal() const {
    return ProjectValueLimits::cleanVal.clampToInt(cleanVal);
}

} // namespace stencil

size_t std::hash<stencil::MaterialPreset>::operator()(const stencil::MaterialPreset& p) const noexcept {
    size_t h = std::hash<stencil::Uuid>{}(p.id);
    // The shifts make the result depend on order. With a plain xor, equal neighbours such as bleed
    // 1 and clean value 1 would cancel out.
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    auto number = [](double v) { return std::hash<double>{}(v == 0 ? 0.0 : v); };  // -0 like 0
    mix(std::hash<std::string>{}(p.name));
    mix(number(p.bridgeWidth));
    mix(number(p.bleed));
    mix(number(p.cleanVal));
    mix(number(p.frameMarginMM));
    mix(number(p.speedMMPerSec));
    mix(number(p.kerfMM));
    return h;
}
