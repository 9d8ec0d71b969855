#pragma once
// Island bridging: holds every film island of a layer mask (film completely surrounded by openings) to
// the surrounding film with bridges chosen as a minimum spanning forest over ray-cast candidates, adds
// further bridges to large islands when stable bridges are wanted, and in split mode builds a second
// film B whose bridges lie elsewhere. Masks: 0 = film, any other byte = opening.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "StencilCore/geometry/BridgeDrawing.h"
#include "StencilCore/geometry/BridgeHooks.h"
#include "StencilCore/geometry/BridgeStability.h"
#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/model/Mask.h"
#include "StencilCore/model/StencilEnums.h"

namespace stencil::IslandBridging {

// One candidate bridge found by a ray (padded coordinates inside a run).
struct Edge {
    int id = 0;         // position in the ordered candidate list (0 until ordered)
    int u = 0;          // island that cast the ray
    int v = 0;          // film region the ray hit
    double angle = 0;   // ray direction in radians (stored, not used by the selection)
    Point p1;           // first sample after leaving island u
    Point p2;           // hit pixel on region v
    double dist = 0;    // |p2 - p1|
};

using BridgeList = std::vector<std::pair<Point, Point>>;

struct BridgeOptions {
    int bridgeWidth = 2;            // stroke width in work pixels; at least 2 is used
    bool splitMode = false;         // also build film B with offset bridges
    int minIslandArea = 0;          // islands with fewer pixels are cut out instead of bridged
    BridgeStyle style = BridgeStyle::straight;
    double maxBridgeLength = 0;     // longest candidate in work pixels; 0 or less: unlimited
    double scale = 1;               // work pixels per reference pixel of 0.25 mm
    BridgeStability stability{};
    std::function<void(int)> report;  // optional; called once with the number of weak islands
};

struct BridgeResult {
    MaskBytes maskA;
    MaskBytes maskB;
    BridgeList bridgesA;  // (p1, p2) per bridge in work-image coordinates
    BridgeList bridgesB;
};

// Bridges `mask` (width x height). Returns the bridged masks A and B (B equals A's bridging outside
// split mode) and the bridges drawn into each. When width or height is below 5 or the mask holds fewer
// than width x height bytes, returns the mask unchanged in both, no bridges, and does not call report.
// Never throws: if memory runs out the mask also comes back unchanged.
BridgeResult applyBridges(const MaskBytes& mask, int width, int height, const BridgeOptions& options);

// Positional form of the above.
BridgeResult applyBridges(const MaskBytes& mask, int width, int height, int bridgeWidth, bool splitMode,
                          int minIslandArea, BridgeStyle style, double maxBridgeLength, double scale,
                          BridgeStability stability, const std::function<void(int)>& report = {});

// Sorts `indices` in place ascending by keys[index], keeping the order of equal keys. Every index must
// lie inside `keys`. NaN keys sort after all others.
void sortIndicesByKey(std::vector<int>& indices, const std::vector<double>& keys);

}  // namespace stencil::IslandBridging
