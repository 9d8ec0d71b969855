#pragma once

#include "StencilCore/graphics/Json.h"
#include "StencilCore/graphics/Uuid.h"

#include <string>
#include <vector>

namespace stencil {

// A material profile ("Materialprofil"): settings that suit one kind of film or board and one
// cutter. Lengths in reference pixels of 0.25 mm unless the name says mm.
struct MaterialPreset {
    Uuid id;
    std::string name;
    double bridgeWidth = 0;    // reference pixels; 0 means no bridges
    double bleed = 0;          // reference pixels
    double cleanVal = 0;       // reference pixels
    double frameMarginMM = 0;  // mm
    double speedMMPerSec = 0;  // cutting speed, mm/s
    double kerfMM = 0;         // cut width, mm

    // Doubles compare as numbers (0 equals -0, NaN equals nothing).
    friend bool operator==(const MaterialPreset&, const MaterialPreset&) = default;

    // The five built-in profiles in their fixed order, built once per process with fresh ids.
    static const std::vector<MaterialPreset>& standardDefaults();
    static const std::vector<MaterialPreset>& defaults() { return standardDefaults(); }

    // Stored form: an object of the eight fields, all written. toJson throws EncodingError on a
    // non-finite number. fromJson requires id, name and the four setting numbers; a missing or
    // null "speedMMPerSec" reads as 40 and "kerfMM" as 0. Non-finite numbers fail.
    OrderedJson toJson() const;
    static MaterialPreset fromJson(const JsonReader& reader);

    // Whole-pixel settings for the project when the profile is applied: truncated toward zero and
    // limited to the ranges the controls offer (bleed 0…4, clean 0…5); non-finite gives the
    // controls' defaults (bleed 1, clean 2).
    int projectBleedPx() const;
    int projectCleanVal() const;
};

} // namespace stencil

template <>
struct std::hash<stencil::MaterialPreset> {
    size_t operator()(const stencil::MaterialPreset& p) const noexcept;
};
