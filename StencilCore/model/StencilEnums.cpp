/*
 * Maps each option enumeration to its stored text and back, and gives every painting ground a
 * reference colour. Writing to JSON goes through rawValue, so a changed text there changes what is
 * stored. Lookup from text reports an unknown text as an empty optional, whereas reading from JSON
 * turns it into a reader failure.
 */
#include "StencilCore/model/StencilEnums.h"

namespace stencil {

namespace BridgeStyles {
std::string rawValue(BridgeStyle s) {
    switch (s) {
        case BridgeStyle::straight: return "straight";
        case BridgeStyle::tapered: return "tapered";
        case BridgeStyle::curved: return "curved";
        case BridgeStyle::natural: return "natural";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number; it keeps
    // the function from ending without a return.
    return "straight";
}
std::optional<BridgeStyle> fromRawValue(std::string_view text) {
    // Searching by rawValue keeps reading and writing on one set of texts. A case absent from
    // allCases could be written but not read back.
    for (BridgeStyle s : allCases())
        if (rawValue(s) == text) return s;
    return std::nullopt;
}
const std::array<BridgeStyle, 4>& allCases() {
    static const std::array<BridgeStyle, 4> cases{BridgeStyle::straight, BridgeStyle::tapered, BridgeStyle::curved,
                                                  BridgeStyle::natural};
    return cases;
}
OrderedJson toJson(BridgeStyle s) { return rawValue(s); }
BridgeStyle fromJson(const JsonReader& reader) {
    auto text = reader.get<std::string>();
    auto s = fromRawValue(text);
    // fail has to leave by throwing, since dereferencing the empty optional below would be
    // undefined.
    if (!s) reader.fail("Cannot initialize BridgeStyle from invalid String value " + text);
    return *s;
}
}  // namespace BridgeStyles

namespace TracingEngines {
// Any value other than visionPoly is written as "smoothFit", so a further engine would need its
// own branch here.
std::string rawValue(TracingEngine e) { return e == TracingEngine::visionPoly ? "visionPoly" : "smoothFit"; }
std::optional<TracingEngine> fromRawValue(std::string_view text) {
    if (text == "visionPoly") return TracingEngine::visionPoly;
    if (text == "smoothFit") return TracingEngine::smoothFit;
    return std::nullopt;
}
const std::array<TracingEngine, 2>& allCases() {
    static const std::array<TracingEngine, 2> cases{TracingEngine::visionPoly, TracingEngine::smoothFit};
    return cases;
}
OrderedJson toJson(TracingEngine e) { return rawValue(e); }
TracingEngine fromJson(const JsonReader& reader) {
    auto text = reader.get<std::string>();
    if (text == "visionPoly") return TracingEngine::visionPoly;
    // "potrace" is accepted here but not by fromRawValue; once read it is held as smoothFit and is
    // written back as "smoothFit".
    if (text == "smoothFit" || text == "potrace") return TracingEngine::smoothFit;
    reader.fail("Unbekannte Engine: " + text);
}
}  // namespace TracingEngines

namespace SubstrateBackgrounds {
std::string rawValue(SubstrateBackground s) {
    switch (s) {
        case SubstrateBackground::white: return "white";
        case SubstrateBackground::black: return "black";
        case SubstrateBackground::wood: return "wood";
        case SubstrateBackground::walnut: return "walnut";
        case SubstrateBackground::metal: return "metal";
        case SubstrateBackground::canvas: return "canvas";
        case SubstrateBackground::custom: return "custom";
    }
    return "white";
}
std::optional<SubstrateBackground> fromRawValue(std::string_view text) {
    for (SubstrateBackground s : allCases())
        if (rawValue(s) == text) return s;
    return std::nullopt;
}
const std::array<SubstrateBackground, 7>& allCases() {
    // The order is that of the enumeration. An entry left out while the size stays 7 would be
    // filled with the zero value, which is white.
    static const std::array<SubstrateBackground, 7> cases{
        SubstrateBackground::white, SubstrateBackground::black,  SubstrateBackground::wood,
        SubstrateBackground::walnut, SubstrateBackground::metal, SubstrateBackground::canvas,
        SubstrateBackground::custom};
    return cases;
}
RGBInt referenceRGB(SubstrateBackground s) {
    switch (s) {
        case SubstrateBackground::white: return {255, 255, 255};
        case SubstrateBackground::black: return {26, 26, 26};
        case SubstrateBackground::wood: return {209, 181, 140};
        case SubstrateBackground::walnut: return {110, 76, 52};
        case SubstrateBackground::metal: return {166, 166, 166};
        case SubstrateBackground::canvas: return {236, 231, 219};
        case SubstrateBackground::custom: return {230, 230, 230};
    }
    return {255, 255, 255};
}
}  // namespace SubstrateBackgrounds

}  // namespace stencil
