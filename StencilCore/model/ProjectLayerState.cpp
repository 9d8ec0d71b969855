/*
 * Converts stencil layers to saved states and those states to and from JSON, and lays saved states
 * back over a list of layers. On the way out, statesOf flattens the bridges of a layer to plain
 * numbers and toJson writes them; on the way in, fromJson reads them and apply regroups them into
 * pairs. States and layers are matched by key, not by position, so either list may hold entries
 * the other lacks. The functions share no state, and the restoring ones return new lists and leave
 * their arguments unchanged.
 */
#include "StencilCore/model/ProjectLayerState.h"

#include "StencilCore/model/ModelJson.h"

#include <algorithm>
#include <unordered_map>

namespace stencil {

// Four numbers make one bridge, and a remainder of fewer than four is dropped: nine numbers give
// the pairs at 0 and 4, then 8 + 4 > 9 ends the loop.
std::vector<BridgeEnds> ProjectLayerState::bridgePairs() const {
    std::vector<BridgeEnds> pairs;
    pairs.reserve(manualBridges.size() / 4);
    for (std::size_t i = 0; i + 4 <= manualBridges.size(); i += 4) {
        pairs.emplace_back(Point{manualBridges[i], manualBridges[i + 1]},
                           Point{manualBridges[i + 2], manualBridges[i + 3]});
    }
    return pairs;
}

// Must write the numbers in the order bridgePairs reads them: start x, start y, end x, end y.
std::vector<double> ProjectLayerState::flatten(const std::vector<BridgeEnds>& pairs) {
    std::vector<double> flat;
    flat.reserve(pairs.size() * 4);
    for (const auto& [start, end] : pairs) {
        flat.insert(flat.end(), {start.x, start.y, end.x, end.y});
    }
    return flat;
}

OrderedJson ProjectLayerState::toJson() const {
    OrderedJson j = OrderedJson::object();
    j["layerIndex"] = layerIndex;
    j["isPattern"] = isPattern;
    j["colorHex"] = colorHex;
    if (name) j["name"] = *name;
    OrderedJson bridges = OrderedJson::array();
    for (double v : manualBridges) bridges.push_back(JsonValue::number(v));
    j["manualBridges"] = std::move(bridges);
    return j;
}

ProjectLayerState ProjectLayerState::fromJson(const JsonReader& reader) {
    ProjectLayerState s;
    s.layerIndex = reader.required<int64_t>("layerIndex");
    s.isPattern = reader.required<bool>("isPattern");
    s.colorHex = reader.required<std::string>("colorHex");
    s.name = reader.optional<std::string>("name");
    s.manualBridges = reader.member("manualBridges").array<double>(ModelJson::finiteDouble);
    return s;
}

namespace ProjectLayerRestore {

// Returns positions in `current`, each exactly once: first those matched, in saved order, then the
// rest in their present order. With current keys A, B, C and saved C, X, A, C the result is 2, 0,
// 1.
std::vector<int> order(const std::vector<ProjectLayerKey>& current,
                       const std::vector<ProjectLayerState>& saved) {
    std::unordered_map<ProjectLayerKey, int> positionOf;
    for (std::size_t i = 0; i < current.size(); ++i) {
        positionOf.emplace(current[i], static_cast<int>(i));  // first position of a key wins
    }
    std::vector<int> result;
    result.reserve(current.size());
    std::vector<bool> used(current.size(), false);
    for (const ProjectLayerState& state : saved) {
        auto it = positionOf.find(state.key());
        if (it == positionOf.end() || used[it->second]) continue;
        used[it->second] = true;
        result.push_back(it->second);
    }
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (!used[i]) result.push_back(static_cast<int>(i));
    }
    return result;
}

std::vector<ProjectLayerState> statesOf(const std::vector<StencilLayer>& layers, const LayerNameMap& names) {
    std::vector<ProjectLayerState> states;
    states.reserve(layers.size());
    for (const StencilLayer& layer : layers) {
        const std::string hex = layer.color.hex();
        std::optional<std::string> name;
        if (auto it = names.find(hex); it != names.end()) name = it->second;
        states.emplace_back(layer.layerIndex, layer.isPattern, hex, std::move(name),
                            ProjectLayerState::flatten(layer.manualBridges));
    }
    return states;
}

Restored apply(const std::vector<StencilLayer>& layers, const LayerNameMap& names,
               const std::vector<ProjectLayerState>& saved) {
    std::unordered_map<ProjectLayerKey, const ProjectLayerState*> stateOf;
    // The map points into `saved`, which must stay unchanged while it is used.
    for (const ProjectLayerState& state : saved) stateOf.emplace(state.key(), &state);  // first wins

    std::vector<StencilLayer> copied = layers;
    LayerNameMap newNames = names;
    for (StencilLayer& layer : copied) {
        auto it = stateOf.find(ProjectLayerKey::of(layer));
        if (it == stateOf.end()) continue;
        const ProjectLayerState& state = *it->second;
        if (!layer.isPattern) {
            // A colour text that cannot be read leaves the layer's colour as it was.
            if (auto color = StencilColor::fromHex(state.colorHex)) layer.color = *color;
        }
        // An absent or empty saved name keeps whatever name the colour already has.
        if (state.name && !state.name->empty()) newNames[state.colorHex] = *state.name;
        // Replaces the bridges outright, so an empty saved list clears them.
        if (!layer.isPattern) layer.manualBridges = state.bridgePairs();
    }

    std::vector<ProjectLayerKey> keys;
    keys.reserve(copied.size());
    for (const StencilLayer& layer : copied) keys.push_back(ProjectLayerKey::of(layer));
    Restored restored;
    restored.names = std::move(newNames);
    restored.layers.reserve(copied.size());
    // `keys` runs parallel to `copied`, so the positions index it directly.
    for (int position : order(keys, saved)) restored.layers.push_back(copied[position]);
    return restored;
}

std::optional<int> activeLayerIndex(std::optional<int64_t> saved, std::size_t layerCount) {
    if (!saved || layerCount == 0) return std::nullopt;
    // Clamped in 64 bits before narrowing: with five layers, 7 becomes 4 and -2 becomes 0.
    const int64_t last = static_cast<int64_t>(layerCount) - 1;
    return static_cast<int>(std::min(last, std::max<int64_t>(0, *saved)));
}

} // namespace ProjectLayerRestore

} // namespace stencil
