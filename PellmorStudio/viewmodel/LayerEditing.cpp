/*
 * Works out new layer lists, name maps and film selections from the old ones; arguments are const
 * references or copies, so the caller's data stays as it was. Names are keyed by a colour's hex
 * text and not by layer, so layers of one colour share a name. namesAfterRecolour follows a single
 * colour change, while namesCarriedToLayers matches the old names to a whole new set of layers by
 * colour distance.
 */
#include "viewmodel/LayerEditing.h"

#include <algorithm>

#include "StencilCore/model/CieLab.h"

namespace LayerEditing {

namespace CieLab = stencil::CieLab;
using stencil::StencilColor;
using stencil::StencilLayer;

std::optional<MoveResult> moveLayers(const std::vector<StencilLayer>& layers, const std::set<int>& offsets,
                                     int destination)
{
    const int count = static_cast<int>(layers.size());
    std::set<int> valid;
    for (int offset : offsets)
        if (offset >= 0 && offset < count) valid.insert(offset);
    if (valid.empty()) return std::nullopt;
    const int d = std::clamp(destination, 0, count);

    std::vector<StencilLayer> moved, before, after;
    // The destination counts in the old list, so each layer is sorted by its old index. With A B C
    // D, offsets {0, 2} and destination 3, B goes before, A and C are moved and D goes after: B A
    // C D.
    for (int i = 0; i < count; ++i) {
        if (valid.count(i)) moved.push_back(layers[size_t(i)]);
        else if (i < d) before.push_back(layers[size_t(i)]);
        else after.push_back(layers[size_t(i)]);
    }
    MoveResult result;
    result.layers = std::move(before);
    result.layers.insert(result.layers.end(), moved.begin(), moved.end());
    result.layers.insert(result.layers.end(), after.begin(), after.end());
    // The set is sorted, so its first element is the smallest offset. In the example 0 < 3 gives
    // index 2, which is C.
    const int first = *valid.begin();
    result.activeIndex = std::clamp(first < d ? d - 1 : d, 0, count - 1);
    return result;
}

double lightness(const stencil::StencilColor& color)
{
    // The weights add up to 1, so a grey keeps its value. Pure green gives about 150 and pure blue
    // about 29.
    return 0.299 * double(color.r) + 0.587 * double(color.g) + 0.114 * double(color.b);
}

std::vector<StencilLayer> orderedLightToDark(std::vector<StencilLayer> layers)
{
    // The comparison must stay strict: std::stable_sort requires it, and layers of equal lightness
    // keep their order.
    std::stable_sort(layers.begin(), layers.end(), [](const StencilLayer& a, const StencilLayer& b) {
        return lightness(a.color) > lightness(b.color);
    });
    return layers;
}

std::optional<size_t> nearestPaletteColor(const std::vector<stencil::StencilPaletteItem>& colors, int r, int g,
                                          int b)
{
    std::optional<size_t> best;
    long long bestDistance = 0;
    for (size_t i = 0; i < colors.size(); ++i) {
        const long long dr = colors[i].r - r, dg = colors[i].g - g, db = colors[i].b - b;
        const long long d = dr * dr + dg * dg + db * db;
        // The empty `best` lets the first colour in whatever bestDistance holds; the strict
        // comparison then keeps the earlier of two equally near ones.
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

std::string trimmedBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

LayerNames namesAfterRecolour(LayerNames names, const std::string& oldHex, const std::string& newHex,
                              const std::vector<StencilLayer>& layersAfter)
{
    if (newHex == oldHex) return names;
    const auto oldEntry = names.find(oldHex);
    if (oldEntry == names.end()) return names;
    const auto newEntry = names.find(newHex);
    if (newEntry != names.end() && !newEntry->second.empty()) return names;

    // The name is copied, not moved, because another layer may still have the old colour. When one
    // of two red layers turns blue, both colours carry the name.
    names[newHex] = oldEntry->second;
    const bool oldColourStillUsed = std::any_of(layersAfter.begin(), layersAfter.end(),
                                                [&](const StencilLayer& l) { return l.color.hex() == oldHex; });
    if (!oldColourStillUsed) names.erase(oldHex);
    return names;
}

LayerNames namesCarriedToLayers(const LayerNames& names, const std::vector<StencilLayer>& layers, double maxDeltaE)
{
    // Layers of the same colour count once. The index into this list is also the index into
    // colourTaken and the value of Pair::colour.
    std::vector<StencilColor> colours;
    for (const StencilLayer& layer : layers)
        if (std::find(colours.begin(), colours.end(), layer.color) == colours.end()) colours.push_back(layer.color);

    // A name under a layer colour's own text is the user's name of a layer that is still there: it stays, and
    // no other name takes its colour, not even one under a hand-edited text of the same colour (" #F0C828").
    std::set<std::string> kept;
    std::vector<bool> colourTaken(colours.size(), false);
    for (size_t i = 0; i < colours.size(); ++i) {
        const auto own = names.find(colours[i].hex());
        if (own == names.end() || trimmedBlanks(own->second).empty()) continue;
        kept.insert(own->first);
        colourTaken[i] = true;
    }

    struct Pair {
        double deltaE;
        std::string nameKey;
        size_t colour;
    };
    std::vector<Pair> pairs;
    for (const auto& [key, name] : names) {
        if (kept.count(key)) continue;
        const std::optional<StencilColor> own = StencilColor::fromHex(key);
        if (!own) continue;
        for (size_t i = 0; i < colours.size(); ++i) {
            if (colourTaken[i]) continue;
            const double deltaE =
                CieLab::deltaE76(own->r, own->g, own->b, colours[i].r, colours[i].g, colours[i].b);
            if (deltaE <= maxDeltaE) pairs.push_back({deltaE, key, i});
        }
    }
    // Nearest first; equal distances in key and layer order, so the outcome never depends on the sort.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        if (a.deltaE != b.deltaE) return a.deltaE < b.deltaE;
        if (a.nameKey != b.nameKey) return a.nameKey < b.nameKey;
        return a.colour < b.colour;
    });

    std::set<std::string> carriedKeys;
    std::vector<std::pair<std::string, std::string>> carried;  // new key, name
    for (const Pair& pair : pairs) {
        // The nearest pair wins and is not revised later. If X lies 1.0 from colour 0 and 2.0 from
        // colour 1, and Y lies 1.5 from colour 0 only, X takes colour 0 and Y stays under its old
        // key.
        if (colourTaken[pair.colour] || carriedKeys.count(pair.nameKey)) continue;
        colourTaken[pair.colour] = true;
        carriedKeys.insert(pair.nameKey);
        carried.emplace_back(colours[pair.colour].hex(), names.at(pair.nameKey));
    }

    LayerNames out;
    for (const auto& [key, name] : names)
        if (!carriedKeys.count(key)) out[key] = name;
    // Written last, so a carried name replaces an entry left under the new colour's text.
    for (auto& [key, name] : carried) out[key] = std::move(name);
    return out;
}

bool isAdhesiveSelected(const AdhesiveSelection& selection, const stencil::Uuid& id)
{
    return selection.empty() || selection.count(id) > 0;
}

AdhesiveSelection toggledAdhesiveSelection(AdhesiveSelection selection, const stencil::Uuid& id, size_t layerCount)
{
    // With three layers, toggling a and then b from the empty set gives {a}, then {a, b}; adding c
    // reaches the layer count and returns to the empty set. So does removing the last id, since no
    // selection can mean "no layer".
    if (selection.empty()) selection.insert(id);
    else if (!selection.erase(id)) selection.insert(id);
    if (selection.empty() || selection.size() >= layerCount) return {};
    return selection;
}

}  // namespace LayerEditing
