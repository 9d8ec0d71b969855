#pragma once
// The list arithmetic behind the layer edits: moving layers as a list drag does, the light-to-dark
// order, the palette colour nearest to a picked colour, names that follow a recoloured layer and the
// adhesive-film choice. Pure functions on values; the view model records history and publishes.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "StencilCore/graphics/Uuid.h"
#include "StencilCore/model/StencilLayer.h"
#include "StencilCore/model/StencilPalette.h"

namespace LayerEditing {

// Result of a move: the new list and the layer to make active (nothing when no move happened).
struct MoveResult {
    std::vector<stencil::StencilLayer> layers;
    int activeIndex = 0;
};

// Moves the layers at `offsets` (order kept) to the place before the layer that stood at
// `destination` (the list size moves them to the end). Offsets outside the list are ignored and the
// destination is clamped into 0 … size; nothing when no valid offset is left. The active layer is
// destination − 1 when the smallest moved offset lies before the destination, else the destination.
std::optional<MoveResult> moveLayers(const std::vector<stencil::StencilLayer>& layers, const std::set<int>& offsets,
                                     int destination);

// Rec. 601 lightness of a colour, 0 … 255.
double lightness(const stencil::StencilColor& color);

// Stable order, lightest first: a layer goes before another only when it is strictly lighter.
std::vector<stencil::StencilLayer> orderedLightToDark(std::vector<stencil::StencilLayer> layers);

// Index of the palette colour with the smallest sum of squared RGB differences (the first of equally
// near ones); nothing for an empty palette.
std::optional<size_t> nearestPaletteColor(const std::vector<stencil::StencilPaletteItem>& colors, int r, int g,
                                          int b);

// The text without spaces and tabs at both ends.
std::string trimmedBlanks(const std::string& text);

using LayerNames = std::map<std::string, std::string>;

// The user's names after a layer's colour changed from `oldHex` to `newHex`: the name of the old colour
// moves to the new one unless the new colour has a non-empty name already; the old entry is dropped
// when no layer of `layersAfter` still has the old colour.
LayerNames namesAfterRecolour(LayerNames names, const std::string& oldHex, const std::string& newHex,
                              const std::vector<stencil::StencilLayer>& layersAfter);

// How far (CIE76 ΔE) a separation may move a layer's colour while its name still follows it: a brush
// stroke elsewhere shifts a colour centre by a unit or two; distinct colours of one picture lie further apart.
inline constexpr double nameCarryDeltaE = 4.0;

// The user's names after a separation replaced the layers: a non-blank name keyed by a new layer's colour
// text stays with that colour; each other name moves to the colour of the new layer nearest to its own
// colour within `maxDeltaE` that has no name yet, the nearest name–layer pairs first, so that a layer colour
// takes at most one name and a name goes to at most one layer colour. Names that no new layer colour is
// near, and names whose key is no colour text, stay under their key.
LayerNames namesCarriedToLayers(const LayerNames& names, const std::vector<stencil::StencilLayer>& layers,
                                double maxDeltaE = nameCarryDeltaE);

using AdhesiveSelection = std::set<stencil::Uuid>;

// Whether the layer belongs to the adhesive film (the empty set means every layer does).
bool isAdhesiveSelected(const AdhesiveSelection& selection, const stencil::Uuid& id);

// The selection after toggling `id`: from "all layers" (empty) it selects only `id`; otherwise `id` is
// added or removed. A result that is empty or holds at least `layerCount` ids becomes the empty set.
AdhesiveSelection toggledAdhesiveSelection(AdhesiveSelection selection, const stencil::Uuid& id, size_t layerCount);

}  // namespace LayerEditing
