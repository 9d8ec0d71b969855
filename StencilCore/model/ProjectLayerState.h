#pragma once

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Json.h"
#include "StencilCore/model/StencilLayer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace stencil {

// The identity of a layer across separations: the index the separation gave it and its pattern
// flag.
struct ProjectLayerKey {
    int64_t layerIndex = 0;
    bool isPattern = false;

    ProjectLayerKey() = default;
    ProjectLayerKey(int64_t index, bool pattern) : layerIndex(index), isPattern(pattern) {}
    // The key of a current layer.
    static ProjectLayerKey of(const StencilLayer& layer) { return {layer.layerIndex, layer.isPattern}; }

    friend bool operator==(const ProjectLayerKey&, const ProjectLayerKey&) = default;
};

} // namespace stencil

template <>
struct std::hash<stencil::ProjectLayerKey> {
    size_t operator()(const stencil::ProjectLayerKey& k) const noexcept {
        const size_t h = std::hash<int64_t>{}(k.layerIndex);
        return h ^ (std::hash<bool>{}(k.isPattern) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
};

namespace stencil {

// The saved state of one layer in the project file ("layerStates").
struct ProjectLayerState {
    int64_t layerIndex = 0;
    bool isPattern = false;
    std::string colorHex;               // StencilColor::hex() of the layer colour
    std::optional<std::string> name;    // the user's name for the colour, absent when none
    std::vector<double> manualBridges;  // start x, start y, end x, end y per bridge

    ProjectLayerState() = default;
    ProjectLayerState(int64_t layerIndex, bool isPattern, std::string colorHex,
                      std::optional<std::string> name, std::vector<double> manualBridges)
        : layerIndex(layerIndex), isPattern(isPattern), colorHex(std::move(colorHex)),
          name(std::move(name)), manualBridges(std::move(manualBridges)) {}

    ProjectLayerKey key() const { return {layerIndex, isPattern}; }

    // manualBridges read four numbers at a time; a trailing remainder of 1 to 3 numbers is dropped.
    std::vector<BridgeEnds> bridgePairs() const;
    // The reverse of bridgePairs: start x, start y, end x, end y per pair, in pair order.
    static std::vector<double> flatten(const std::vector<BridgeEnds>& pairs);

    friend bool operator==(const ProjectLayerState&, const ProjectLayerState&) = default;

    // Keys layerIndex, isPattern, colorHex, name (only when present), manualBridges. toJson
    // throws EncodingError on a non-finite number; fromJson throws DecodingError on a missing
    // required key, a wrong type or a non-finite number.
    OrderedJson toJson() const;
    static ProjectLayerState fromJson(const JsonReader& reader);
};

// Layer names of a project: the user's name keyed by the colour's hex text.
using LayerNameMap = std::map<std::string, std::string>;

// Matching saved layer states to the layers of a new separation.
namespace ProjectLayerRestore {

// The order of the current layers after a restore: positions matched by saved states first, in
// saved order (the first current position of a key wins, a position is used once), then the
// unmatched positions ascending. Always a permutation of 0 … current.size() − 1.
std::vector<int> order(const std::vector<ProjectLayerKey>& current,
                       const std::vector<ProjectLayerState>& saved);

// One saved state per layer, in layer order, as the project file stores them: the name comes
// from `names` under the layer colour's hex text.
std::vector<ProjectLayerState> statesOf(const std::vector<StencilLayer>& layers, const LayerNameMap& names);

struct Restored {
    std::vector<StencilLayer> layers;  // recoloured, with manual bridges, in the saved order
    LayerNameMap names;                // the name map with the saved non-empty names entered
};

// Lays saved states over new layers: per layer the first state of its key gives a non-pattern
// layer its colour (when colorHex parses) and its manual bridges, and a non-empty name enters
// the map under colorHex; then the layers are put in `order`. Layers without a state keep their
// colour and bridges. Masks and contours are not rebuilt here.
Restored apply(const std::vector<StencilLayer>& layers, const LayerNameMap& names,
               const std::vector<ProjectLayerState>& saved);

// The active layer after a restore: min(count − 1, max(0, saved)); nothing when there are no
// layers or no saved index.
std::optional<int> activeLayerIndex(std::optional<int64_t> saved, std::size_t layerCount);

} // namespace ProjectLayerRestore

} // namespace stencil
