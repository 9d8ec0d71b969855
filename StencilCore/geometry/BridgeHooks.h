#pragma once
// Process-wide extension point of the bridging: optional closures a client of the library may set to
// order bridge candidates or to shape and widen bridges. All hooks are absent by default and the
// library itself never sets one. Every read and write holds the object's own lock only for the copy;
// callers invoke the copied closure with the lock released.

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/model/StencilEnums.h"

namespace stencil::IslandBridging {

// One stroke of a shaped bridge: a polyline with one width per point.
struct BridgeStroke {
    std::vector<Point> points;
    std::vector<double> widths;
};

// (from, to, width, seed) -> strokes to stamp, or nothing to fall back to the built-in shapes.
using BridgeShaper =
    std::function<std::optional<std::vector<BridgeStroke>>(Point from, Point to, double width, int seed)>;

// What an override hook may change for one bridge. An empty `shaper` means "no shaper".
struct BridgeOverride {
    BridgeShaper shaper;
    std::optional<BridgeStyle> style;
    double widthFactor = 1.0;
};

using BridgeOverrideHook = std::function<std::optional<BridgeOverride>(Point from, Point to)>;
// (p1, p2 in work-image pixels, dist) -> ordering key of a bridge candidate.
using EdgeCostHook = std::function<double(Point p1, Point p2, double dist)>;
// (from, to) -> width multiplier; only values above 1 widen a bridge.
using WidthScaleHook = std::function<double(Point from, Point to)>;

class BridgeHooks {
public:
    BridgeHooks() = default;
    BridgeHooks(const BridgeHooks&) = delete;
    BridgeHooks& operator=(const BridgeHooks&) = delete;

    // Each getter returns a copy taken under the lock (an empty function when the hook is absent);
    // each setter replaces the hook under the lock (an empty function removes it).
    BridgeOverrideHook override() const;
    void setOverride(BridgeOverrideHook hook);
    EdgeCostHook edgeCost() const;
    void setEdgeCost(EdgeCostHook hook);
    BridgeShaper shaper() const;
    void setShaper(BridgeShaper hook);
    WidthScaleHook widthScale() const;
    void setWidthScale(WidthScaleHook hook);
    // A scale offered to hook implementations (mm per work pixel, default 0.25); the bridging never reads it.
    double mmPerPixel() const;
    void setMmPerPixel(double value);

    // Removes every hook and restores the default scale.
    void reset();

private:
    BridgeOverrideHook override_;
    EdgeCostHook edgeCost_;
    mutable std::mutex lock_;
    BridgeShaper shaper_;
    WidthScaleHook widthScale_;
    double mmPerPixel_ = 0.25;
};

// The shared hook object, created on first use (thread-safe).
BridgeHooks& bridgeHooks();

}  // namespace stencil::IslandBridging
