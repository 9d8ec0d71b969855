#pragma once
// One colour layer of a separation: one film, or films A and B in split mode. A value: masks are
// immutable shared buffers and paths share their elements, so copies are cheap and safe to hand to
// background work. Layers are never written to files.

#include <utility>
#include <vector>

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/graphics/Uuid.h"
#include "StencilCore/model/Mask.h"
#include "StencilCore/model/StencilColor.h"

namespace stencil {

using BridgeEnds = std::pair<Point, Point>;

class StencilLayer {
    Uuid id_ = Uuid::random();  // fixed at creation

public:
    StencilLayer() = default;
    StencilLayer(Uuid id, int layerIndex, StencilColor color, Mask rawMaskA, Mask rawMaskB, Mask maskA, Mask maskB,
                 PathList pathsA, PathList pathsB, std::vector<Point> computedBridges,
                 std::vector<BridgeEnds> manualBridges, bool isPattern)
        : id_(id),
          layerIndex(layerIndex),
          color(color),
          rawMaskA(std::move(rawMaskA)),
          rawMaskB(std::move(rawMaskB)),
          maskA(std::move(maskA)),
          maskB(std::move(maskB)),
          pathsA(std::move(pathsA)),
          pathsB(std::move(pathsB)),
          computedBridges(std::move(computedBridges)),
          manualBridges(std::move(manualBridges)),
          isPattern(isPattern) {}

    const Uuid& id() const { return id_; }

    int layerIndex = 0;               // position in the separation that made it; kept on reorder
    StencilColor color;
    Mask rawMaskA;                    // film A as automatic bridging returned it
    Mask rawMaskB;                    // film B before restriction and manual bridges; may be absent
    Mask maskA;                       // film A as cut
    Mask maskB;                       // film B as cut; absent when the restriction yields nothing
    PathList pathsA;                  // closed cut contours of maskA, work-image pixels
    PathList pathsB;                  // outside split mode the same paths as pathsA
    std::vector<Point> computedBridges;   // automatic bridges of film A, two points each
    std::vector<BridgeEnds> manualBridges;
    bool isPattern = false;
    int shadowBridges = 0;            // film-B bridges that coincide exactly with a film-A bridge
    int weakIslands = 0;

    // maskB present and at least one B contour. Does not by itself mean split mode.
    bool hasPartB() const { return maskB != nullptr && !pathsB.empty(); }
};

}  // namespace stencil
