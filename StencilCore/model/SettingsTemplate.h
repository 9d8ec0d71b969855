#pragma once

#include "StencilCore/graphics/Json.h"
#include "StencilCore/graphics/Uuid.h"
#include "StencilCore/model/SettingValues.h"
#include "StencilCore/model/StencilEnums.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace stencil {

// A named snapshot of a project's separation settings. Lengths in reference pixels of 0.25 mm
// unless the name says mm. Values are kept as stored; apply them through
// ProjectValueLimits::clampedForUse.
struct SettingsTemplate {
    Uuid id = Uuid::random();
    std::string name;
    int64_t kLayers = SettingValues::defaults().kLayers;
    double rdpEpsilon = SettingValues::defaults().rdpEpsilon;
    int64_t bleedPx = SettingValues::defaults().bleedPx;
    int64_t cleanVal = SettingValues::defaults().cleanVal;
    double bridgeWidth = SettingValues::defaults().bridgeWidth;
    bool splitMode = SettingValues::defaults().splitMode;
    BridgeStyle bridgeStyle = SettingValues::defaults().bridgeStyle;
    double maxBridgeLengthMM = SettingValues::defaults().maxBridgeLengthMM;  // 0 means unlimited
    double motifWidthMM = SettingValues::defaults().motifWidthMM;
    double frameMarginMM = SettingValues::defaults().frameMarginMM;
    std::string substrate = SubstrateBackgrounds::rawValue(SettingValues::defaults().substrate);  // not checked
    bool removeBackground = SettingValues::defaults().removeBackground;
    int64_t maskGrow = SettingValues::defaults().backgroundMaskGrow;
    bool isBleachMode = SettingValues::defaults().isBleachMode;
    std::optional<std::string> imageFilterID;
    std::optional<std::map<std::string, double>> imageFilterValues;
    std::optional<int64_t> accentColors;
    std::optional<std::string> tracingEngine;  // "visionPoly" / "smoothFit", not checked

    // Doubles compare as numbers; optional fields are equal when both absent or both equal.
    friend bool operator==(const SettingsTemplate&, const SettingsTemplate&) = default;

    // The sixteen required keys always, the four optional ones only when present. toJson throws
    // EncodingError on a non-finite number. fromJson throws DecodingError on a missing required
    // key, a wrong type (a fraction in an integer included), an unknown bridgeStyle text or a
    // non-finite number; null optional keys read as absent.
    OrderedJson toJson() const;
    static SettingsTemplate fromJson(const JsonReader& reader);

    // A template of the settings' separation values, sizes and painting ground (a new id, no name).
    static SettingsTemplate capturing(const SettingValues& values);
    // `values` with the template's fields laid over them as the project applies them: the bleed limited
    // to 0…4, counts to the int range, an unknown painting ground or tracer text gives the default.
    SettingValues appliedTo(SettingValues values) const;
};

} // namespace stencil

template <>
struct std::hash<stencil::SettingsTemplate> {
    size_t operator()(const stencil::SettingsTemplate& t) const noexcept;
};
