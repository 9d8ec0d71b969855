#pragma once

#include "StencilCore/graphics/Json.h"
#include "StencilCore/model/SettingValues.h"
#include "StencilCore/model/StencilEnums.h"

#include <cstdint>
#include <optional>
#include <string>

namespace stencil {

// The project settings that the project file keeps under "settings" (everything the document
// does not hold at its top level). Every field is optional: absent fields are not written, and a
// missing or null key reads as absent. The reader's defaults for absent fields are noted.
struct ProjectSettings {
    std::optional<std::string> substrate;          // SubstrateBackground text; absent/unknown → "white"
    std::optional<std::string> tracingEngine;      // "visionPoly" / "smoothFit"; other texts: no change
    std::optional<int64_t> bleedPx;                // reference pixels
    std::optional<int64_t> cleanVal;               // reference pixels
    std::optional<double> frameMarginMM;           // only when the view model received one
    std::optional<double> minWebMM;
    std::optional<bool> passmarksEnabled;
    std::optional<bool> engraveText;
    std::optional<bool> weedingLines;
    std::optional<double> weedingGridMM;
    std::optional<double> weedingGapMM;
    std::optional<bool> spraySimEnabled;
    std::optional<double> spraySoftness;
    std::optional<double> sprayGrain;
    std::optional<double> spraySpatter;
    std::optional<double> sprayFlow;
    std::optional<std::string> sprayGunID;         // SprayGun id, "mine" or "custom"
    std::optional<uint64_t> spraySeed;             // exact unsigned 64-bit
    std::optional<int64_t> activeLayerIndex;       // clamped to the layers after the restore
    std::optional<double> substrateToleranceDE;    // absent → 10
    std::optional<bool> stableBridges;             // absent → true
    std::optional<double> bridgeMaxSpanMM;         // absent → 60
    std::optional<std::string> formatID;           // absent → "none"
    std::optional<bool> formatLandscape;           // absent → false
    std::optional<double> formatCustomW;           // absent → 300
    std::optional<double> formatCustomH;           // absent → 400
    std::optional<int64_t> subFoilCount;           // written only when ≥ 2; absent → 1

    friend bool operator==(const ProjectSettings&, const ProjectSettings&) = default;

    // JSON object of the present fields, in declaration order. Throws EncodingError on a
    // non-finite double.
    OrderedJson toJson() const;
    // Reads the object; throws DecodingError on a wrong JSON type, a fraction or out-of-range
    // value in an integer field, or a non-finite number. Unknown keys are ignored.
    static ProjectSettings fromJson(const JsonReader& reader);

    // What the reader applies. The painting ground: the stored text when it is one of the
    // grounds' texts (exactly), else white.
    SubstrateBackground substrateForReading() const;
    // The tracer only for exactly "visionPoly" or "smoothFit"; nothing (no change) otherwise,
    // also for the older "potrace".
    std::optional<TracingEngine> tracerForReading() const;
    // The fields that are always set on reading, with the setting defaults for an absent value.
    double substrateToleranceDEForReading() const;
    bool stableBridgesForReading() const;
    double bridgeMaxSpanMMForReading() const;
    std::string formatIDForReading() const;
    bool formatLandscapeForReading() const;
    double formatCustomWForReading() const;
    double formatCustomHForReading() const;
    // The part-film count, 1 when absent, limited to the picker's 1…8.
    int subFoilCountForReading() const;
};

} // namespace stencil
