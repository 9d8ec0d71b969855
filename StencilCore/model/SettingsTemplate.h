#pragma once

#include "StencilCore/graphics/Json.h"
#include "StencilCore/graphics/Uuid.h"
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
    int64_t kLayers = 3;
    double rdpEpsilon = 3;
    int64_t bleedPx = 1;
    int64_t cleanVal = 2;
    double bridgeWidth = 5;
    bool splitMode = false;
    BridgeStyle bridgeStyle = BridgeStyle::straight;
    double maxBridgeLengthMM = 0;  // 0 means unlimited
    double motifWidthMM = 200;
    double frameMarginMM = 20;
    std::string substrate = "white";  // SubstrateBackground text, not checked
    bool removeBackground = false;
    int64_t maskGrow = 0;
    bool isBleachMode = false;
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
};

} // namespace stencil

template <>
struct std::hash<stencil::SettingsTemplate> {
    size_t operator()(const stencil::SettingsTemplate& t) const noexcept;
};
