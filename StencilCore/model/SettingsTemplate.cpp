/*
 * Converts a settings template to and from JSON and to and from the live SettingValues, and hashes
 * it. toJson and fromJson use the same keys, so a field added to one belongs in the other;
 * capturing and appliedTo form the same kind of pair. Painting ground and tracer are held as plain
 * text, so a text this program does not know survives reading and writing and is resolved only in
 * appliedTo. Reading checks types and finiteness but not ranges.
 */
#include "StencilCore/model/SettingsTemplate.h"

#include "StencilCore/model/ModelJson.h"

#include <algorithm>
#include <climits>

namespace stencil {

OrderedJson SettingsTemplate::toJson() const {
    OrderedJson j = OrderedJson::object();
    j["id"] = JsonValue::uuid(id);
    j["name"] = name;
    j["kLayers"] = kLayers;
    j["rdpEpsilon"] = JsonValue::number(rdpEpsilon);
    j["bleedPx"] = bleedPx;
    j["cleanVal"] = cleanVal;
    j["bridgeWidth"] = JsonValue::number(bridgeWidth);
    j["splitMode"] = splitMode;
    j["bridgeStyle"] = BridgeStyles::toJson(bridgeStyle);
    j["maxBridgeLengthMM"] = JsonValue::number(maxBridgeLengthMM);
    j["motifWidthMM"] = JsonValue::number(motifWidthMM);
    j["frameMarginMM"] = JsonValue::number(frameMarginMM);
    j["substrate"] = substrate;
    j["removeBackground"] = removeBackground;
    j["maskGrow"] = maskGrow;
    j["isBleachMode"] = isBleachMode;
    if (imageFilterID) j["imageFilterID"] = *imageFilterID;
    // A map that is present but empty is written as an empty object and reads back as present, so
    // it stays distinct from an absent one.
    if (imageFilterValues) {
        OrderedJson values = OrderedJson::object();
        for (const auto& [k, v] : *imageFilterValues) values[k] = JsonValue::number(v);
        j["imageFilterValues"] = std::move(values);
    }
    if (accentColors) j["accentColors"] = *accentColors;
    if (tracingEngine) j["tracingEngine"] = *tracingEngine;
    return j;
}

SettingsTemplate SettingsTemplate::fromJson(const JsonReader& r) {
    SettingsTemplate t;
    t.id = r.required<Uuid>("id");
    t.name = r.required<std::string>("name");
    t.kLayers = r.required<int64_t>("kLayers");
    t.rdpEpsilon = ModelJson::requiredFinite(r, "rdpEpsilon");
    t.bleedPx = r.required<int64_t>("bleedPx");
    t.cleanVal = r.required<int64_t>("cleanVal");
    t.bridgeWidth = ModelJson::requiredFinite(r, "bridgeWidth");
    t.splitMode = r.required<bool>("splitMode");
    // Converted to the enum while reading, so an unknown style text fails the whole read, whereas
    // an unknown substrate or tracingEngine text is kept.
    t.bridgeStyle = BridgeStyles::fromJson(r.member("bridgeStyle"));
    t.maxBridgeLengthMM = ModelJson::requiredFinite(r, "maxBridgeLengthMM");
    t.motifWidthMM = ModelJson::requiredFinite(r, "motifWidthMM");
    t.frameMarginMM = ModelJson::requiredFinite(r, "frameMarginMM");
    t.substrate = r.required<std::string>("substrate");
    t.removeBackground = r.required<bool>("removeBackground");
    t.maskGrow = r.required<int64_t>("maskGrow");
    t.isBleachMode = r.required<bool>("isBleachMode");
    t.imageFilterID = r.optional<std::string>("imageFilterID");
    if (auto values = r.optionalMember("imageFilterValues")) {
        std::map<std::string, double> map;
        for (const auto& [k, v] : values->members()) map[k] = ModelJson::finiteDouble(v);
        t.imageFilterValues = std::move(map);
    }
    t.accentColors = r.optional<int64_t>("accentColors");
    t.tracingEngine = r.optional<std::string>("tracingEngine");
    return t;
}

SettingsTemplate SettingsTemplate::capturing(const SettingValues& values) {
    // Starts with a fresh random id and an empty name, which the caller has to fill in. The image
    // filter fields and accentColors stay absent, because SettingValues has nothing to take them
    // from.
    SettingsTemplate t;
    t.kLayers = values.kLayers;
    t.rdpEpsilon = values.rdpEpsilon;
    t.bleedPx = values.bleedPx;
    t.cleanVal = values.cleanVal;
    t.bridgeWidth = values.bridgeWidth;
    t.splitMode = values.splitMode;
    t.bridgeStyle = values.bridgeStyle;
    t.maxBridgeLengthMM = values.maxBridgeLengthMM;
    t.motifWidthMM = values.motifWidthMM;
    t.frameMarginMM = values.frameMarginMM;
    t.substrate = SubstrateBackgrounds::rawValue(values.substrate);
    t.removeBackground = values.removeBackground;
    t.maskGrow = values.backgroundMaskGrow;
    t.isBleachMode = values.isBleachMode;
    t.tracingEngine = TracingEngines::rawValue(values.tracingEngine);
    return t;
}

// `values` comes in by value and is overlaid, so settings a template does not carry, such as
// substrateToleranceDE or the spray values, keep what the caller passed.
SettingValues SettingsTemplate::appliedTo(SettingValues values) const {
    // Saturates instead of wrapping: 5000000000 becomes 2147483647. This only makes the number fit
    // an int; a kLayers of 40 stays 40 here, and bringing it down to 16 is the work of
    // ProjectValueLimits::clampedForUse.
    const auto toInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    values.kLayers = toInt(kLayers);
    values.rdpEpsilon = rdpEpsilon;
    // The bleed alone is held to its control range here: 9 becomes 4 and -2 becomes 0.
    values.bleedPx = static_cast<int>(std::clamp<int64_t>(bleedPx, 0, 4));
    values.cleanVal = toInt(cleanVal);
    values.bridgeWidth = bridgeWidth;
    values.splitMode = splitMode;
    values.bridgeStyle = bridgeStyle;
    values.maxBridgeLengthMM = maxBridgeLengthMM;
    values.removeBackground = removeBackground;
    values.backgroundMaskGrow = toInt(maskGrow);
    values.isBleachMode = isBleachMode;
    values.tracingEngine = TracingEngines::fromRawValue(tracingEngine.value_or(""))
                               .value_or(SettingValues::defaults().tracingEngine);
    values.motifWidthMM = motifWidthMM;
    values.frameMarginMM = frameMarginMM;
    // As with the tracer above, a text that matches nothing gives the program's default, not the
    // value that `values` came in with.
    values.substrate = SubstrateBackgrounds::fromRawValue(substrate).value_or(SettingValues::defaults().substrate);
    return values;
}

} // namespace stencil

// Has to agree with operator==: templates that compare equal must give the same hash, so a field
// may be mixed in only in a form that is the same for equal values.
size_t std::hash<stencil::SettingsTemplate>::operator()(const stencil::SettingsTemplate& t) const noexcept {
    size_t h = std::hash<stencil::Uuid>{}(t.id);
    // Each step folds in the hash so far, so the order of the calls counts and swapping the values
    // of bleedPx and cleanVal normally changes the result.
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    // The two zeros are equal under operator==, so they have to hash alike.
    auto number = [](double v) { return std::hash<double>{}(v == 0 ? 0.0 : v); };  // -0 like 0
    // Presence is mixed in as a step of its own: an absent field adds one step with 0, a present
    // one a step with 1 and then its hash. An absent accentColors and a stored 0 therefore take
    // different paths.
    auto optional = [&mix](bool present, size_t value) {
        mix(present ? 1 : 0);
        if (present) mix(value);
    };
    mix(std::hash<std::string>{}(t.name));
    mix(std::hash<int64_t>{}(t.kLayers));
    mix(number(t.rdpEpsilon));
    mix(std::hash<int64_t>{}(t.bleedPx));
    mix(std::hash<int64_t>{}(t.cleanVal));
    mix(number(t.bridgeWidth));
    mix(t.splitMode);
    mix(static_cast<size_t>(t.bridgeStyle));
    mix(number(t.maxBridgeLengthMM));
    mix(number(t.motifWidthMM));
    mix(number(t.frameMarginMM));
    mix(std::hash<std::string>{}(t.substrate));
    mix(t.removeBackground);
    mix(std::hash<int64_t>{}(t.maskGrow));
    mix(t.isBleachMode);
    // The argument is evaluated before the lambda looks at the flag, so the conditional is what
    // keeps an absent field from being dereferenced.
    optional(t.imageFilterID.has_value(), t.imageFilterID ? std::hash<std::string>{}(*t.imageFilterID) : 0);
    size_t values = 0;
    if (t.imageFilterValues) {
        // std::map iterates in key order, so equal maps give the same number however they were
        // filled. The factor 31 makes the position of an entry count.
        for (const auto& [k, v] : *t.imageFilterValues) values = values * 31 + (std::hash<std::string>{}(k) ^ number(v));
    }
    optional(t.imageFilterValues.has_value(), values);
    optional(t.accentColors.has_value(), t.accentColors ? std::hash<int64_t>{}(*t.accentColors) : 0);
    optional(t.tracingEngine.has_value(), t.tracingEngine ? std::hash<std::string>{}(*t.tracingEngine) : 0);
    return h;
}
