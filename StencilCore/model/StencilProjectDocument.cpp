#include "StencilCore/model/StencilProjectDocument.h"

#include "StencilCore/model/ModelJson.h"
#include "StencilCore/model/ProjectFileDecoder.h"

#include <charconv>

namespace stencil {

namespace {

// A member name of manualBridgesPerLayer: an optional sign and decimal digits that fit 64 bits.
std::optional<int64_t> decimalKey(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const std::string digits = (negative ? "-" : "") + std::string(text);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// An object of members whose names are distinct, in the given order, appended in one pass: the ordered
// object's own operator[] searches its members one by one, so filling it by name takes n² steps (a
// project with 100,000 layer names froze the window on every dirty check). The text written is the same.
template <class Members, class Name, class Value>
OrderedJson objectOfDistinct(const Members& members, Name name, Value value) {
    OrderedJson j = OrderedJson::object();
    auto& object = j.get_ref<OrderedJson::object_t&>();
    object.reserve(members.size());
    for (const auto& member : members) object.emplace_back(name(member), value(member));
    return j;
}

OrderedJson textMap(const std::map<std::string, std::string>& map) {
    return objectOfDistinct(map, [](const auto& m) { return m.first; }, [](const auto& m) { return OrderedJson(m.second); });
}

OrderedJson numberMap(const std::map<std::string, double>& map) {
    return objectOfDistinct(map, [](const auto& m) { return m.first; },
                            [](const auto& m) { return JsonValue::number(m.second); });
}

template <class T>
OrderedJson recordArray(const std::vector<T>& records) {
    OrderedJson j = OrderedJson::array();
    for (const T& r : records) j.push_back(r.toJson());
    return j;
}

std::optional<std::map<std::string, std::string>> readTextMap(const JsonReader& r, const char* key) {
    auto m = r.optionalMember(key);
    if (!m) return std::nullopt;
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : m->members()) out[k] = v.get<std::string>();
    return out;
}

std::optional<std::map<std::string, double>> readNumberMap(const JsonReader& r, const char* key) {
    auto m = r.optionalMember(key);
    if (!m) return std::nullopt;
    std::map<std::string, double> out;
    for (const auto& [k, v] : m->members()) out[k] = ModelJson::finiteDouble(v);
    return out;
}

template <class T>
std::optional<std::vector<T>> readRecords(const JsonReader& r, const char* key) {
    auto m = r.optionalMember(key);
    if (!m) return std::nullopt;
    return m->array<T>([](const JsonReader& e) { return T::fromJson(e); });
}

template <class T>
void putIf(OrderedJson& j, const char* key, const std::optional<T>& value) {
    if (!value) return;
    if constexpr (std::is_same_v<T, double>) {
        j[key] = JsonValue::number(*value);
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        j[key] = JsonValue::bytes(*value);
    } else {
        j[key] = *value;
    }
}

} // namespace

// MARK: - Member records

OrderedJson BridgeOverride::toJson() const {
    OrderedJson j = OrderedJson::object();
    j["midX"] = JsonValue::number(midX);
    j["midY"] = JsonValue::number(midY);
    j["styleKey"] = styleKey;
    j["widthFactor"] = JsonValue::number(widthFactor);
    return j;
}

BridgeOverride BridgeOverride::fromJson(const JsonReader& reader) {
    return BridgeOverride(ModelJson::requiredFinite(reader, "midX"), ModelJson::requiredFinite(reader, "midY"),
                          reader.required<std::string>("styleKey"),
                          ModelJson::requiredFinite(reader, "widthFactor"));
}

OrderedJson StencilProjectDocument::BridgePair::toJson() const {
    OrderedJson j = OrderedJson::object();
    j["startX"] = JsonValue::number(startX);
    j["startY"] = JsonValue::number(startY);
    j["endX"] = JsonValue::number(endX);
    j["endY"] = JsonValue::number(endY);
    return j;
}

StencilProjectDocument::BridgePair StencilProjectDocument::BridgePair::fromJson(const JsonReader& reader) {
    BridgePair p;
    p.startX = ModelJson::requiredFinite(reader, "startX");
    p.startY = ModelJson::requiredFinite(reader, "startY");
    p.endX = ModelJson::requiredFinite(reader, "endX");
    p.endY = ModelJson::requiredFinite(reader, "endY");
    return p;
}

// MARK: - Document

StencilProjectDocument::StencilProjectDocument(std::string baseName,
                                               std::optional<std::vector<uint8_t>> imageURLBookmark,
                                               int64_t kLayers, double bridgeWidth, bool splitMode,
                                               bool isBleachMode, bool isAdhesive, double rdpEpsilon,
                                               double motifWidthMM,
                                               std::map<int64_t, std::vector<BridgePair>> manualBridgesPerLayer,
                                               std::optional<BridgeStyle> bridgeStyle,
                                               std::optional<double> maxBridgeLengthMM,
                                               std::optional<bool> removeBackground,
                                               std::optional<int64_t> backgroundMaskGrow)
    : version(1),
      baseName(std::move(baseName)),
      imageURLBookmark(std::move(imageURLBookmark)),
      kLayers(kLayers),
      bridgeWidth(bridgeWidth),
      splitMode(splitMode),
      isBleachMode(isBleachMode),
      isAdhesive(isAdhesive),
      rdpEpsilon(rdpEpsilon),
      motifWidthMM(motifWidthMM),
      manualBridgesPerLayer(std::move(manualBridgesPerLayer)),
      bridgeStyle(bridgeStyle),
      maxBridgeLengthMM(maxBridgeLengthMM),
      removeBackground(removeBackground),
      backgroundMaskGrow(backgroundMaskGrow) {}

OrderedJson StencilProjectDocument::toJson(bool carriedBytesLeftEmpty) const {
    OrderedJson j = OrderedJson::object();
    j["version"] = version;
    j["baseName"] = baseName;
    putIf(j, "imageURLBookmark", imageURLBookmark);
    j["kLayers"] = kLayers;
    j["bridgeWidth"] = JsonValue::number(bridgeWidth);
    j["splitMode"] = splitMode;
    j["isBleachMode"] = isBleachMode;
    j["isAdhesive"] = isAdhesive;
    j["rdpEpsilon"] = JsonValue::number(rdpEpsilon);
    j["motifWidthMM"] = JsonValue::number(motifWidthMM);
    // Distinct numbers give distinct names.
    j["manualBridgesPerLayer"] = objectOfDistinct(
        manualBridgesPerLayer, [](const auto& m) { return std::to_string(m.first); },
        [](const auto& m) { return recordArray(m.second); });
    if (bridgeStyle) j["bridgeStyle"] = BridgeStyles::toJson(*bridgeStyle);
    putIf(j, "maxBridgeLengthMM", maxBridgeLengthMM);
    putIf(j, "removeBackground", removeBackground);
    putIf(j, "backgroundMaskGrow", backgroundMaskGrow);
    if (layerNames) j["layerNames"] = textMap(*layerNames);
    if (maskStrokes) j["maskStrokes"] = recordArray(*maskStrokes);
    putIf(j, "libraryEntryID", libraryEntryID);
    if (layerRecipeTexts) j["layerRecipeTexts"] = textMap(*layerRecipeTexts);
    putIf(j, "addOnTracerID", addOnTracerID);
    putIf(j, "addOnImageFilterID", addOnImageFilterID);
    if (patternFoilsData) j["patternFoilsData"] = carriedBytesLeftEmpty ? OrderedJson("") : JsonValue::bytes(*patternFoilsData);
    if (addOnImageFilterValues) j["addOnImageFilterValues"] = numberMap(*addOnImageFilterValues);
    if (areaEdits) j["areaEdits"] = recordArray(*areaEdits);
    putIf(j, "addOnBridgeStyleID", addOnBridgeStyleID);
    if (addOnBridgeStyleValues) j["addOnBridgeStyleValues"] = numberMap(*addOnBridgeStyleValues);
    putIf(j, "bridgeWidthByLength", bridgeWidthByLength);
    if (bridgeOverrides) j["bridgeOverrides"] = recordArray(*bridgeOverrides);
    putIf(j, "bridgeFollowStructure", bridgeFollowStructure);
    putIf(j, "accentColors", accentColors);
    if (layerStates) j["layerStates"] = recordArray(*layerStates);
    if (settings) j["settings"] = settings->toJson();
    if (embeddedImage) j["embeddedImage"] = carriedBytesLeftEmpty ? OrderedJson("") : JsonValue::bytes(*embeddedImage);
    putIf(j, "embeddedImageExt", embeddedImageExt);
    putIf(j, "workWidth", workWidth);
    putIf(j, "workHeight", workHeight);
    putIf(j, "separationMotifWidthMM", separationMotifWidthMM);
    return j;
}

StencilProjectDocument StencilProjectDocument::fromJson(const JsonReader& r) {
    if (!r.isObject()) r.fail("expected an object");
    StencilProjectDocument d;
    d.version = r.required<int64_t>("version");
    d.baseName = r.required<std::string>("baseName");
    d.imageURLBookmark = r.optional<std::vector<uint8_t>>("imageURLBookmark");
    d.kLayers = r.required<int64_t>("kLayers");
    d.bridgeWidth = ModelJson::requiredFinite(r, "bridgeWidth");
    d.splitMode = r.required<bool>("splitMode");
    d.isBleachMode = r.required<bool>("isBleachMode");
    d.isAdhesive = r.required<bool>("isAdhesive");
    d.rdpEpsilon = ModelJson::requiredFinite(r, "rdpEpsilon");
    d.motifWidthMM = ModelJson::requiredFinite(r, "motifWidthMM");
    for (const auto& [name, value] : r.member("manualBridgesPerLayer").members()) {
        auto position = decimalKey(name);
        if (!position) value.fail("layer key is not a decimal integer");
        d.manualBridgesPerLayer[*position] =
            value.array<BridgePair>([](const JsonReader& e) { return BridgePair::fromJson(e); });
    }
    if (auto style = r.optionalMember("bridgeStyle")) d.bridgeStyle = BridgeStyles::fromJson(*style);
    d.maxBridgeLengthMM = ModelJson::optionalFinite(r, "maxBridgeLengthMM");
    d.removeBackground = r.optional<bool>("removeBackground");
    d.backgroundMaskGrow = r.optional<int64_t>("backgroundMaskGrow");
    d.layerNames = readTextMap(r, "layerNames");
    d.maskStrokes = readRecords<MaskStroke>(r, "maskStrokes");
    d.libraryEntryID = r.optional<std::string>("libraryEntryID");
    d.layerRecipeTexts = readTextMap(r, "layerRecipeTexts");
    d.addOnTracerID = r.optional<std::string>("addOnTracerID");
    d.addOnImageFilterID = r.optional<std::string>("addOnImageFilterID");
    d.patternFoilsData = r.optional<std::vector<uint8_t>>("patternFoilsData");
    d.addOnImageFilterValues = readNumberMap(r, "addOnImageFilterValues");
    d.areaEdits = readRecords<AreaEdit>(r, "areaEdits");
    d.addOnBridgeStyleID = r.optional<std::string>("addOnBridgeStyleID");
    d.addOnBridgeStyleValues = readNumberMap(r, "addOnBridgeStyleValues");
    d.bridgeWidthByLength = ModelJson::optionalFinite(r, "bridgeWidthByLength");
    d.bridgeOverrides = readRecords<BridgeOverride>(r, "bridgeOverrides");
    d.bridgeFollowStructure = ModelJson::optionalFinite(r, "bridgeFollowStructure");
    d.accentColors = r.optional<int64_t>("accentColors");
    d.layerStates = readRecords<ProjectLayerState>(r, "layerStates");
    if (auto s = r.optionalMember("settings")) d.settings = ProjectSettings::fromJson(*s);
    d.embeddedImage = r.optional<std::vector<uint8_t>>("embeddedImage");
    d.embeddedImageExt = r.optional<std::string>("embeddedImageExt");
    d.workWidth = r.optional<int64_t>("workWidth");
    d.workHeight = r.optional<int64_t>("workHeight");
    d.separationMotifWidthMM = ModelJson::optionalFinite(r, "separationMotifWidthMM");
    return d;
}

std::optional<std::vector<uint8_t>> StencilProjectDocument::encode() const {
    // The members are written one by one as the compact dump of the whole object would write them, and the
    // carried bytes go into the result as Base64 directly: a carried picture is then held twice at most
    // (as bytes and in the result), where the tree's text, the dump and its copy held it four times.
    std::vector<std::pair<std::string, std::string>> members;
    std::size_t size = 2;  // the braces
    try {
        const OrderedJson tree = toJson(true);
        for (const auto& [key, value] : tree.items()) {
            std::string name = dumpJson(OrderedJson(key));
            std::string text;
            if (key == "embeddedImage" && embeddedImage) {
                size += Base64::encodedSize(embeddedImage->size()) + 2;
            } else if (key == "patternFoilsData" && patternFoilsData) {
                size += Base64::encodedSize(patternFoilsData->size()) + 2;
            } else {
                text = dumpJson(value);
            }
            size += (members.empty() ? 0 : 1) + name.size() + 1 + text.size();
            members.emplace_back(std::move(name), std::move(text));
        }
    } catch (const EncodingError&) {
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    out.reserve(size);
    const auto append = [&out](std::string_view text) { out.insert(out.end(), text.begin(), text.end()); };
    const auto appendBytes = [&out](const std::vector<uint8_t>& bytes) {
        out.push_back('"');
        Base64::appendEncoded(bytes, out);
        out.push_back('"');
    };
    out.push_back('{');
    for (const auto& [name, text] : members) {
        if (out.size() > 1) out.push_back(',');
        append(name);
        out.push_back(':');
        if (name == "\"embeddedImage\"" && embeddedImage) {
            appendBytes(*embeddedImage);
        } else if (name == "\"patternFoilsData\"" && patternFoilsData) {
            appendBytes(*patternFoilsData);
        } else {
            append(text);
        }
    }
    out.push_back('}');
    return out;
}

std::optional<StencilProjectDocument> StencilProjectDocument::decode(std::string_view bytes) {
    return decodeProjectFile(bytes).document;
}

std::map<int64_t, std::vector<StencilProjectDocument::BridgePair>>
StencilProjectDocument::bridgesByPosition(const std::vector<StencilLayer>& layers) {
    std::map<int64_t, std::vector<BridgePair>> out;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        auto& pairs = out[static_cast<int64_t>(i)];
        for (const auto& [start, end] : layers[i].manualBridges) pairs.emplace_back(start, end);
    }
    return out;
}

std::vector<int> StencilProjectDocument::restoreBridgesByPosition(std::vector<StencilLayer>& layers) const {
    std::vector<int> positions;
    for (const auto& [key, pairs] : manualBridgesPerLayer) {
        if (key < 0 || key >= static_cast<int64_t>(layers.size())) continue;
        auto& bridges = layers[static_cast<std::size_t>(key)].manualBridges;
        bridges.clear();
        for (const BridgePair& p : pairs) bridges.emplace_back(p.start(), p.end());
        positions.push_back(static_cast<int>(key));
    }
    return positions;
}

bool StencilProjectDocument::fitEditsToWorkSize(int width, int height) {
    if (!workWidth || !workHeight || *workWidth < 1 || *workHeight < 1 || width < 1 || height < 1) return false;
    if (*workWidth == width && *workHeight == height) return false;
    const double sx = static_cast<double>(width) / static_cast<double>(*workWidth);
    const double sy = static_cast<double>(height) / static_cast<double>(*workHeight);
    for (auto& [position, pairs] : manualBridgesPerLayer) {
        for (BridgePair& p : pairs) {
            p.startX *= sx;
            p.startY *= sy;
            p.endX *= sx;
            p.endY *= sy;
        }
    }
    if (layerStates) {
        for (ProjectLayerState& state : *layerStates) {
            for (std::size_t i = 0; i < state.manualBridges.size(); ++i) state.manualBridges[i] *= (i % 2 == 0) ? sx : sy;
        }
    }
    if (maskStrokes) {
        for (MaskStroke& stroke : *maskStrokes) {
            stroke.x *= sx;
            stroke.y *= sy;
            stroke.r *= (sx + sy) / 2;
        }
    }
    workWidth = width;
    workHeight = height;
    return true;
}

std::optional<std::vector<uint8_t>> changeFingerprint(const StencilProjectDocument& document,
                                                      std::string_view picturePath) {
    auto first = encodeJson(document);
    if (!first) return std::nullopt;
    auto reread = StencilProjectDocument::decode(*first);
    if (!reread) return std::nullopt;
    // Neither where the picture's bookmark points nor which layer is active counts as a change.
    reread->imageURLBookmark.reset();
    if (reread->settings) reread->settings->activeLayerIndex.reset();
    auto sorted = encodeJson(*reread, /*sortedKeys=*/true);
    if (!sorted) return std::nullopt;
    std::vector<uint8_t> bytes(sorted->begin(), sorted->end());
    bytes.insert(bytes.end(), picturePath.begin(), picturePath.end());
    return bytes;
}

} // namespace stencil
