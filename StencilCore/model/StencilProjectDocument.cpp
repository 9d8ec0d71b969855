/*
 * Turns a project document into its JSON file bytes and back, and carries manual edits between the
 * document and the layers. One member list drives writing and reading, and overloads chosen by
 * field type decide how each member is stored. Encoding builds a tree without the large byte
 * members and then writes the text by hand around them. After loading, edits can be scaled to a
 * new work size and bridges put back on layers by position. The change fingerprint passes a
 * document through writing and reading before it compares anything.
 */
#include "StencilCore/model/StencilProjectDocument.h"

#include "StencilCore/model/ModelJson.h"
#include "StencilCore/model/ProjectDocumentMembers.h"
#include "StencilCore/model/ProjectFileDecoder.h"

#include <charconv>

namespace stencil {

namespace {

// A member name of manualBridgesPerLayer: an optional sign and decimal digits that fit 64 bits.
std::optional<int64_t> decimalKey(std::string_view text) {
    // The sign is taken off first so that the loop can insist on digits alone; a lone "+" or "-"
    // leaves nothing and is refused, as is the empty text.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // std::from_chars accepts a leading minus but no plus, so the text is rebuilt with a minus
    // only: "+7" is parsed as "7".
    const std::string digits = (negative ? "-" : "") + std::string(text);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Too many digits end here: 9223372036854775808 is out of range and refused, while the same
    // digits with a minus are the smallest 64-bit value and pass.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// An object of members whose names are distinct, in the given order, appended in one pass: the ordered
// object's own operator[] searches its members one by one, so filling it by name takes n² steps (a
// project with 100,000 layer names froze the window on every dirty check). The text written is the same.
template <class Members, class Name, class Value>
OrderedJson objectOfDistinct(const Members& members, Name name, Value value) {
    // Appending to the underlying container skips the search for an existing name, so the caller
    // must guarantee distinct names. The callers here take them from map keys.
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

// An absent member gives an empty optional, but a present object without members gives an empty
// map. putMember keeps the two apart, since it leaves out the first and writes the second as an
// empty object.
std::optional<std::map<std::string, std::string>> readTextMap(const JsonReader& r, const char* key) {
    auto m = r.optionalMember(key);
    if (!m) return std::nullopt;
    std::map<std::string, std::string> out;
    // Assignment by name means that if a name is delivered twice, the later value replaces the
    // earlier one.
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

// T needs a static fromJson; a failure in one record is not caught here, so it ends the reading of
// the whole list.
template <class T>
std::optional<std::vector<T>> readRecords(const JsonReader& r, const char* key) {
    auto m = r.optionalMember(key);
    if (!m) return std::nullopt;
    return m->array<T>([](const JsonReader& e) { return T::fromJson(e); });
}

// How each kind of member is written and read; a member's kind is its type.
using BridgesByPosition = std::map<int64_t, std::vector<StencilProjectDocument::BridgePair>>;

// The overloads for plain types write their key unconditionally, while those for optionals write
// nothing when the value is empty. An unset option is therefore missing from the text rather than
// null. takeMember mirrors this: plain types are required, optionals may be absent.
void putMember(OrderedJson& j, const char* key, int64_t value) { j[key] = value; }
void putMember(OrderedJson& j, const char* key, bool value) { j[key] = value; }
void putMember(OrderedJson& j, const char* key, const std::string& value) { j[key] = value; }
void putMember(OrderedJson& j, const char* key, double value) { j[key] = JsonValue::number(value); }
void putMember(OrderedJson& j, const char* key, const BridgesByPosition& value) {
    // Distinct numbers give distinct names.
    j[key] = objectOfDistinct(
        value, [](const auto& m) { return std::to_string(m.first); }, [](const auto& m) { return recordArray(m.second); });
}
void putMember(OrderedJson& j, const char* key, const std::optional<double>& value) {
    if (value) j[key] = JsonValue::number(*value);
}
// Being no template, this overload wins over the one for vectors of records, which would call
// toJson on a single byte and not compile.
void putMember(OrderedJson& j, const char* key, const std::optional<std::vector<uint8_t>>& value) {
    if (value) j[key] = JsonValue::bytes(*value);
}
void putMember(OrderedJson& j, const char* key, const std::optional<BridgeStyle>& value) {
    if (value) j[key] = BridgeStyles::toJson(*value);
}
void putMember(OrderedJson& j, const char* key, const std::optional<std::map<std::string, std::string>>& value) {
    if (value) j[key] = textMap(*value);
}
void putMember(OrderedJson& j, const char* key, const std::optional<std::map<std::string, double>>& value) {
    if (value) j[key] = numberMap(*value);
}
void putMember(OrderedJson& j, const char* key, const std::optional<ProjectSettings>& value) {
    if (value) j[key] = value->toJson();
}
// For an optional vector this template is more specialized than the general one below, so the list
// is written record by record through toJson.
template <class T>
void putMember(OrderedJson& j, const char* key, const std::optional<std::vector<T>>& value) {
    if (value) j[key] = recordArray(*value);
}
// Takes the optionals without an overload of their own, whose values convert to JSON directly. A
// type that needs a conversion, as double does through JsonValue::number, must have its own
// overload.
template <class T>
void putMember(OrderedJson& j, const char* key, const std::optional<T>& value) {
    if (value) j[key] = *value;
}

void takeMember(const JsonReader& r, const char* key, int64_t& field) { field = r.required<int64_t>(key); }
void takeMember(const JsonReader& r, const char* key, bool& field) { field = r.required<bool>(key); }
void takeMember(const JsonReader& r, const char* key, std::string& field) { field = r.required<std::string>(key); }
void takeMember(const JsonReader& r, const char* key, double& field) { field = ModelJson::requiredFinite(r, key); }
void takeMember(const JsonReader& r, const char* key, BridgesByPosition& field) {
    for (const auto& [name, value] : r.member(key).members()) {
        // Names are compared as numbers: "1", "+1" and "01" all mean position 1, and the one read
        // last replaces the others.
        auto position = decimalKey(name);
        if (!position) value.fail("layer key is not a decimal integer");
        field[*position] = value.array<StencilProjectDocument::BridgePair>(
            [](const JsonReader& e) { return StencilProjectDocument::BridgePair::fromJson(e); });
    }
}
void takeMember(const JsonReader& r, const char* key, std::optional<double>& field) { field = ModelJson::optionalFinite(r, key); }
void takeMember(const JsonReader& r, const char* key, std::optional<std::vector<uint8_t>>& field) {
    field = r.optional<std::vector<uint8_t>>(key);
}
// An absent member leaves the field untouched. fromJson passes a newly made document, so the field
// then keeps its default.
void takeMember(const JsonReader& r, const char* key, std::optional<BridgeStyle>& field) {
    if (auto style = r.optionalMember(key)) field = BridgeStyles::fromJson(*style);
}
void takeMember(const JsonReader& r, const char* key, std::optional<std::map<std::string, std::string>>& field) {
    field = readTextMap(r, key);
}
void takeMember(const JsonReader& r, const char* key, std::optional<std::map<std::string, double>>& field) {
    field = readNumberMap(r, key);
}
void takeMember(const JsonReader& r, const char* key, std::optional<ProjectSettings>& field) {
    if (auto s = r.optionalMember(key)) field = ProjectSettings::fromJson(*s);
}
template <class T>
void takeMember(const JsonReader& r, const char* key, std::optional<std::vector<T>>& field) {
    field = readRecords<T>(r, key);
}
template <class T>
void takeMember(const JsonReader& r, const char* key, std::optional<T>& field) {
    field = r.optional<T>(key);
}

// Every top-level member under its key, in the order written: the one list for writing, reading and the
// decoder's choice of members to keep.
template <class D, class Fn>
void forEachMember(D& d, Fn&& fn) {
    fn("version", d.version);
    fn("baseName", d.baseName);
    fn("imageURLBookmark", d.imageURLBookmark);
    fn("kLayers", d.kLayers);
    fn("bridgeWidth", d.bridgeWidth);
    fn("splitMode", d.splitMode);
    fn("isBleachMode", d.isBleachMode);
    fn("isAdhesive", d.isAdhesive);
    fn("rdpEpsilon", d.rdpEpsilon);
    fn("motifWidthMM", d.motifWidthMM);
    fn("manualBridgesPerLayer", d.manualBridgesPerLayer);
    fn("bridgeStyle", d.bridgeStyle);
    fn("maxBridgeLengthMM", d.maxBridgeLengthMM);
    fn("removeBackground", d.removeBackground);
    fn("backgroundMaskGrow", d.backgroundMaskGrow);
    fn("layerNames", d.layerNames);
    fn("maskStrokes", d.maskStrokes);
    fn("libraryEntryID", d.libraryEntryID);
    fn("layerRecipeTexts", d.layerRecipeTexts);
    fn("addOnTracerID", d.addOnTracerID);
    fn("addOnImageFilterID", d.addOnImageFilterID);
    fn("patternFoilsData", d.patternFoilsData);
    fn("addOnImageFilterValues", d.addOnImageFilterValues);
    fn("areaEdits", d.areaEdits);
    fn("addOnBridgeStyleID", d.addOnBridgeStyleID);
    fn("addOnBridgeStyleValues", d.addOnBridgeStyleValues);
    fn("bridgeWidthByLength", d.bridgeWidthByLength);
    fn("bridgeOverrides", d.bridgeOverrides);
    fn("bridgeFollowStructure", d.bridgeFollowStructure);
    fn("accentColors", d.accentColors);
    fn("layerStates", d.layerStates);
    fn("settings", d.settings);
    fn("embeddedImage", d.embeddedImage);
    fn("embeddedImageExt", d.embeddedImageExt);
    fn("workWidth", d.workWidth);
    fn("workHeight", d.workHeight);
    fn("separationMotifWidthMM", d.separationMotifWidthMM);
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

// All four members are required, so a key changed here must be changed in toJson too, or written
// overrides could not be read back.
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

// The numbers are read one after another, so the first faulty one in this order is the one
// reported.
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

// With carriedBytesLeftEmpty, the picture and the pattern foils appear as empty strings that only
// hold their place in the member order; encode puts the real bytes there. A member that is not set
// is still left out.
OrderedJson StencilProjectDocument::toJson(bool carriedBytesLeftEmpty) const {
    OrderedJson j = OrderedJson::object();
    forEachMember(*this, [&j, carriedBytesLeftEmpty](const char* key, const auto& field) {
        // The type test is made at compile time because the field is used as a condition below,
        // which would not compile for a string or a map. The bookmark has the same byte type, so
        // the names must be compared as well; it goes on to putMember.
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::optional<std::vector<uint8_t>>>) {
            const std::string_view name(key);
            if (carriedBytesLeftEmpty && field && (name == "embeddedImage" || name == "patternFoilsData")) {
                j[key] = "";
                return;
            }
        }
        putMember(j, key, field);
    });
    return j;
}

StencilProjectDocument StencilProjectDocument::fromJson(const JsonReader& r) {
    // Anything but an object is refused before the members are looked up by key.
    if (!r.isObject()) r.fail("expected an object");
    StencilProjectDocument d;
    // Members are read in list order, and the first one that fails ends the reading.
    forEachMember(d, [&r](const char* key, auto& field) { takeMember(r, key, field); });
    return d;
}

const std::vector<std::string>& projectDocumentMemberNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        StencilProjectDocument d;
        // The values are ignored, so a default document is enough to yield the keys. The list is
        // built once, on the first call, and the returned reference stays valid.
        forEachMember(d, [&out](const char* key, const auto&) { out.emplace_back(key); });
        return out;
    }();
    return names;
}

std::optional<std::vector<uint8_t>> StencilProjectDocument::encode() const {
    // The members are written one by one as the compact dump of the whole object would write them, and the
    // carried bytes go into the result as Base64 directly: a carried picture is then held twice at most
    // (as bytes and in the result), where the tree's text, the dump and its copy held it four times.
    std::vector<std::pair<std::string, std::string>> members;
    // The first pass adds up the exact length so that the result is allocated once. For a lone
    // {"version":1} that is 2 for the braces, 9 for the quoted name, 1 for the colon and 1 for the
    // digit: 13.
    std::size_t size = 2;  // the braces
    try {
        const OrderedJson tree = toJson(true);
        for (const auto& [key, value] : tree.items()) {
            std::string name = dumpJson(OrderedJson(key));
            std::string text;
            // The text stays empty for carried bytes; only their Base64 length and two quotes are
            // counted. The second pass has to use the same condition, or it would write a name
            // with no value after it.
            if (key == "embeddedImage" && embeddedImage) {
                size += Base64::encodedSize(embeddedImage->size()) + 2;
            } else if (key == "patternFoilsData" && patternFoilsData) {
                size += Base64::encodedSize(patternFoilsData->size()) + 2;
            } else {
                text = dumpJson(value);
            }
            // Every member but the first is preceded by a comma, and each has one colon.
            size += (members.empty() ? 0 : 1) + name.size() + 1 + text.size();
            members.emplace_back(std::move(name), std::move(text));
        }
    } catch (const EncodingError&) {
        // Only an EncodingError becomes an empty result; other exceptions reach the caller.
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
        // While only the opening brace has been written, the size is 1 and no comma is due.
        if (out.size() > 1) out.push_back(',');
        append(name);
        out.push_back(':');
        // The stored names are already dumped as JSON, so the comparison has to include the
        // quotes.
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
    // Only the document is kept from the decoder's result; a caller that needs more must call
    // decodeProjectFile itself.
    return decodeProjectFile(bytes).document;
}

std::map<int64_t, std::vector<StencilProjectDocument::BridgePair>>
StencilProjectDocument::bridgesByPosition(const std::vector<StencilLayer>& layers) {
    std::map<int64_t, std::vector<BridgePair>> out;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Indexing creates the entry even for a layer without manual bridges. Its empty list
        // matters: on restoring, it clears the bridges of the layer at that position, whereas a
        // missing position leaves them alone.
        auto& pairs = out[static_cast<int64_t>(i)];
        for (const auto& [start, end] : layers[i].manualBridges) pairs.emplace_back(start, end);
    }
    return out;
}

// Replaces the manual bridges of the layers whose positions are recorded and returns those
// positions in ascending order, which is the order of the map.
std::vector<int> StencilProjectDocument::restoreBridgesByPosition(std::vector<StencilLayer>& layers) const {
    std::vector<int> positions;
    for (const auto& [key, pairs] : manualBridgesPerLayer) {
        // The comparison is made in signed 64 bits before any narrowing, so a negative or huge
        // position from a file is skipped instead of indexing outside the layers. With three
        // layers, -1 and 3 are both passed over.
        if (key < 0 || key >= static_cast<int64_t>(layers.size())) continue;
        auto& bridges = layers[static_cast<std::size_t>(key)].manualBridges;
        bridges.clear();
        for (const BridgePair& p : pairs) bridges.emplace_back(p.start(), p.end());
        positions.push_back(static_cast<int>(key));
    }
    return positions;
}

// Scales the recorded edits from the stored work size to the given one and returns true only if it
// did. From 1000 × 800 to 500 × 600, sx is 0.5 and sy 0.75, so a bridge start at (200, 400) moves
// to (100, 300).
bool StencilProjectDocument::fitEditsToWorkSize(int width, int height) {
    // Without a recorded size there is nothing to scale from, and sizes below 1 would divide by
    // zero or collapse the edits; the document is then left as it was.
    if (!workWidth || !workHeight || *workWidth < 1 || *workHeight < 1 || width < 1 || height < 1) return false;
    if (*workWidth == width && *workHeight == height) return false;
    // Dividing as doubles matters: in integers, 500 / 1000 would be 0 and move every point to the
    // edge.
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
            // The bridges of a layer state are a flat list of alternating x and y, so even indices
            // take sx and odd ones sy.
            for (std::size_t i = 0; i < state.manualBridges.size(); ++i) state.manualBridges[i] *= (i % 2 == 0) ? sx : sy;
        }
    }
    if (maskStrokes) {
        for (MaskStroke& stroke : *maskStrokes) {
            stroke.x *= sx;
            stroke.y *= sy;
            // A radius has no direction, so it takes the mean of both factors: with 0.5 and 0.75,
            // a radius of 8 becomes 5.
            stroke.r *= (sx + sy) / 2;
        }
    }
    // Recording the new size makes a second call with the same size return false, so the edits are
    // not scaled twice.
    workWidth = width;
    workHeight = height;
    return true;
}

// An empty result means that no fingerprint could be made, not that nothing has changed, so
// callers must keep the two apart.
std::optional<std::vector<uint8_t>> changeFingerprint(const StencilProjectDocument& document,
                                                      std::string_view picturePath) {
    auto first = encodeJson(document);
    if (!first) return std::nullopt;
    // Reading the text back gives the document as its own file would yield it, so the comparison
    // rests on what is stored, not on details that exist only in memory.
    auto reread = StencilProjectDocument::decode(*first);
    if (!reread) return std::nullopt;
    // Neither where the picture's bookmark points nor which layer is active counts as a change.
    reread->imageURLBookmark.reset();
    if (reread->settings) reread->settings->activeLayerIndex.reset();
    // Sorted keys make the bytes independent of the order in which members were written.
    auto sorted = encodeJson(*reread, /*sortedKeys=*/true);
    if (!sorted) return std::nullopt;
    std::vector<uint8_t> bytes(sorted->begin(), sorted->end());
    // The bookmark was cleared above, so the path is what makes a switch to another picture file
    // count as a change.
    bytes.insert(bytes.end(), picturePath.begin(), picturePath.end());
    return bytes;
}

} // namespace stencil
