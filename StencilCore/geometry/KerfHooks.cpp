/*
 * Keeps a replaceable compensator and a kerf width behind one mutex and runs path lists through
 * the compensator. apply() relies on analyze(), which works on a copy fetched through
 * compensator(); when that yields no value, the input comes back.
 */
#include "StencilCore/geometry/KerfHooks.h"

namespace stencil {

KerfHooks::Compensator KerfHooks::compensator() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return compensator_;
}

void KerfHooks::setCompensator(Compensator compensator) {
    // The old callable is destroyed outside the lock, in case its destructor calls back.
    std::lock_guard<std::mutex> lock(mutex_);
    std::swap(compensator_, compensator);
}

double KerfHooks::kerfMM() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return kerfMM_;
}

void KerfHooks::setKerfMM(double kerfMM) {
    std::lock_guard<std::mutex> lock(mutex_);
    kerfMM_ = kerfMM;
}

bool KerfHooks::isActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<bool>(compensator_);
}

std::optional<KerfHooks::Outcome> KerfHooks::analyze(const PathList& paths, double mmPerPixel) const {
    // With its own copy, a concurrent setCompensator() cannot destroy the callable mid-call, and
    // the callable may use these accessors without deadlocking on the non-recursive mutex.
    const Compensator current = compensator();
    // The negated comparison also rejects a NaN scale.
    if (!current || paths.empty() || !(mmPerPixel > 0.0)) return std::nullopt;
    return current(paths, mmPerPixel);
}

PathList KerfHooks::apply(const PathList& paths, double mmPerPixel) const {
    std::optional<Outcome> outcome = analyze(paths, mmPerPixel);
    if (!outcome) return paths;
    return std::move(outcome->paths);
}

namespace StencilExporter {

KerfHooks& kerfHooks() {
    static KerfHooks hooks;
    return hooks;
}

} // namespace StencilExporter
} // namespace stencil
