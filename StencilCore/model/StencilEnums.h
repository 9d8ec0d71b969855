#pragma once
// The option enumerations shared by the settings, the project file and the engine. Each case is stored
// as a fixed text.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "StencilCore/graphics/Json.h"

namespace stencil {

// Shape of automatic bridges.
enum class BridgeStyle { straight, tapered, curved, natural };
// Contour tracer of a layer: the built-in polygon tracer or the curve-fitting tracer.
enum class TracingEngine { visionPoly, smoothFit };
// The painting ground ("Malgrund") the stencils are sprayed on.
enum class SubstrateBackground { white, black, wood, walnut, metal, canvas, custom };

struct RGBInt {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const RGBInt&, const RGBInt&) = default;
};

namespace BridgeStyles {
std::string rawValue(BridgeStyle s);
// Exactly the stored texts, case-sensitive; nothing otherwise.
std::optional<BridgeStyle> fromRawValue(std::string_view text);
const std::array<BridgeStyle, 4>& allCases();
OrderedJson toJson(BridgeStyle s);
// Fails (DecodingError) for any text but the four stored ones.
BridgeStyle fromJson(const JsonReader& reader);
}  // namespace BridgeStyles

namespace TracingEngines {
std::string rawValue(TracingEngine e);
// Only "visionPoly" and "smoothFit".
std::optional<TracingEngine> fromRawValue(std::string_view text);
const std::array<TracingEngine, 2>& allCases();
OrderedJson toJson(TracingEngine e);
// "visionPoly" → visionPoly; "smoothFit" or the older "potrace" → smoothFit; any other text fails with
// "Unbekannte Engine: " and the text.
TracingEngine fromJson(const JsonReader& reader);
}  // namespace TracingEngines

namespace SubstrateBackgrounds {
std::string rawValue(SubstrateBackground s);
std::optional<SubstrateBackground> fromRawValue(std::string_view text);
const std::array<SubstrateBackground, 7>& allCases();
// Reference colour of the ground (black is 26, 26, 26; custom is the fixed 230, 230, 230).
RGBInt referenceRGB(SubstrateBackground s);
}  // namespace SubstrateBackgrounds

}  // namespace stencil
