#pragma once

#include <cstdint>
#include <vector>

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/model/AnalysisRecords.h"
#include "StencilCore/model/StencilLayer.h"

namespace stencil {

// One flag per pixel, row by row: 0 = false, anything else = true.
using FlagGrid = std::vector<uint8_t>;

// Pre-export figures of one layer.
struct LayerFinding {
    double openRatio = 0;  // open pixels / (w x h)
    int tinyHoles = 0;     // 4-connected openings smaller than 0.8 mm²
    int tinyIslands = 0;   // 4-connected film islands smaller than 0.8 mm², not touching the edge
    friend bool operator==(const LayerFinding&, const LayerFinding&) = default;
};

// A weak spot: the weighted centre of a group of thin-web cells and its thin-pixel count.
struct WeakSpot {
    Point position;
    long long weight = 0;
};

namespace StencilAnalysis {

// Separable box filter: `passes` times a horizontal then a vertical running-sum pass with a
// window of 2r + 1 and clamp-to-edge indices (single precision). Returns the grid unchanged when
// r < 1, passes < 1, w or h < 1, or the grid does not hold w x h values.
std::vector<float> boxBlur(std::vector<float> grid, int w, int h, int r, int passes);

// Radius of the thin-web test: max(1, trunc((minWebMM / max(mmPerPx, 1e-9) / sqrt2 - 1) x 0.5)).
// Non-finite results give 1; absurdly large ones are capped at 100,000,000.
int thinCheckRadius(double minWebMM, double mmPerPx);

// The film pixels of webs narrower than the (2 webR + 1) square: film pixels that no "core" square
// (a square around a film pixel with no open pixel in it) reaches. `open` has one flag per pixel.
// Empty when w x h is 0 or the grid size does not match; webR < 1 finds nothing.
FlagGrid thinFoil(const FlagGrid& open, int w, int h, int webR);

// The workshop analysis of the layers: per layer cut area, paint volume, overspray on earlier
// layers and thin-web count; weak-spot positions (heaviest first, at most 400); risk of the current
// and of the lightest-first spraying order. A layer whose maskA is not w x h counts as empty.
// An invalid scale (mmPerPx not positive or not finite) or size gives an analysis without layers.
WorkshopAnalysis computeWorkshop(const std::vector<StencilLayer>& layers, int w, int h, double mmPerPx,
                                 double minWebMM, double fanMM, double nozzle);

// Weak spots of a thin-pixel grid of w x h: cells of 10 x 10 pixels with at least 6 thin pixels,
// joined by 8-connectivity (scanned in cell order); one spot per group at the thin-weighted centre of
// its cells, weight = the group's thin pixels. Empty when the grid is not w x h.
std::vector<WeakSpot> findWeakSpots(const FlagGrid& thin, int w, int h);

// Which changed pixels must stay film so that opening them does not cut loose film that was
// connected to the image edge in `before` (`after` = `before` with the changed pixels opened).
// Groups of changed pixels (8-connected) are restored whole, at most four rounds. All false
// when a grid is not w x h.
FlagGrid connectionsToRestore(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                              const FlagGrid& changed, int w, int h);

// Per layer: open share, tiny openings and tiny inner film islands (smaller than
// max(1, trunc(0.8 / mmPerPx²)) pixels). (0, 0, 0) for a layer whose maskA is not w x h, and for
// every layer when the scale is not positive and finite.
std::vector<LayerFinding> layerFindings(const std::vector<StencilLayer>& layers, int w, int h, double mmPerPx);

// Open grid of a layer: maskA is 255, or maskB exists, is n long and is 255. All false when maskA
// is not n long.
FlagGrid openGrid(const StencilLayer& layer, std::size_t n);

}  // namespace StencilAnalysis

}  // namespace stencil
