/*
 * Keeps the hook closures and the scale behind one mutex, so one thread can replace them while
 * another is bridging. Each getter and setter locks separately, so a caller that reads several
 * hooks in turn may see old and new ones mixed; reset changes all five values in one locked step.
 */
#include "StencilCore/geometry/BridgeHooks.h"

#include <utility>

namespace stencil::IslandBridging {

BridgeOverrideHook BridgeHooks::override() const {
    std::lock_guard guard(lock_);
    return override_;
}

void BridgeHooks::setOverride(BridgeOverrideHook hook) {
    // The old closure is destroyed after the lock is released: its destructor may run client code.
    std::lock_guard guard(lock_);
    std::swap(override_, hook);
}

EdgeCostHook BridgeHooks::edgeCost() const {
    std::lock_guard guard(lock_);
    return edgeCost_;
}

void BridgeHooks::setEdgeCost(EdgeCostHook hook) {
    std::lock_guard guard(lock_);
    std::swap(edgeCost_, hook);
}

BridgeShaper BridgeHooks::shaper() const {
    std::lock_guard guard(lock_);
    return shaper_;
}

void BridgeHooks::setShaper(BridgeShaper hook) {
    std::lock_guard guard(lock_);
    std::swap(shaper_, hook);
}

WidthScaleHook BridgeHooks::widthScale() const {
    std::lock_guard guard(lock_);
    return widthScale_;
}

void BridgeHooks::setWidthScale(WidthScaleHook hook) {
    std::lock_guard guard(lock_);
    std::swap(widthScale_, hook);
}

double BridgeHooks::mmPerPixel() const {
    std::lock_guard guard(lock_);
    return mmPerPixel_;
}

void BridgeHooks::setMmPerPixel(double value) {
    std::lock_guard guard(lock_);
    mmPerPixel_ = value;
}

void BridgeHooks::reset() {
    // These locals outlive the inner block, so the old closures are destroyed after the lock is
    // released. A closure destructor that called back into this object would otherwise try to lock
    // a mutex its own thread already holds.
    BridgeOverrideHook oldOverride;
    EdgeCostHook oldEdgeCost;
    BridgeShaper oldShaper;
    WidthScaleHook oldWidthScale;
    {
        std::lock_guard guard(lock_);
        std::swap(override_, oldOverride);
        std::swap(edgeCost_, oldEdgeCost);
        std::swap(shaper_, oldShaper);
        std::swap(widthScale_, oldWidthScale);
        mmPerPixel_ = 0.25;
    }
}

BridgeHooks& bridgeHooks() {
    static BridgeHooks hooks;
    return hooks;
}

}  // namespace stencil::IslandBridging
