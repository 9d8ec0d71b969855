/*
 * Turns one snapshot of separation settings and findings into an ordered list of advice items.
 * `advise` checks its thresholds one after another, collects the matching cases and then uses
 * `level()` to bring the warnings forward. A case's position in the variant links the rest: `id()`
 * looks its text up by it and the hash starts from it. Nothing is kept between calls.
 */
#include "StencilCore/engine/SettingsAdvisor.h"

#include <array>

namespace stencil {

namespace {

// Indexed by the variant's position, so the order must mirror the alternatives of `Case`; a case
// moved only there would make `id()` return another case's text.
constexpr std::array<const char*, 11> kIds = {
    "detailClean", "substrate",  "bridgeBelowMinimum", "bleedNone",   "bleedHigh",  "smoothingHigh",
    "manyLayers",  "backgroundRemoved", "stability",   "weakIslands", "manyAccents",
};

class HashCombiner {
public:
    template <typename T>
    void add(const T& value) {
        // Mixing in shifted copies of the running seed makes the result depend on the order in
        // which values are added.
        seed_ ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed_ << 6) + (seed_ >> 2);
    }
    std::size_t result() const { return seed_; }

private:
    std::size_t seed_ = 0;
};

}  // namespace

std::string SettingsAdvice::id() const { return kIds[value.index()]; }

SettingsAdvice::Level SettingsAdvice::level() const {
    if (const auto* detail = get<DetailClean>()) return detail->lostCount > 0 ? Level::warning : Level::info;
    if (is<BridgeBelowMinimum>() || is<WeakIslands>()) return Level::warning;
    return Level::info;
}

std::vector<SettingsAdvice> SettingsAdvisor::advise(const AdviceInput& in) {
    using A = SettingsAdvice;
    std::vector<A> working;
    if (in.lostDarkCount > 0 || in.cleanVal > 3) {
        working.push_back(A::DetailClean{in.cleanVal, in.lostDarkCount, in.lostDarkAreaMM2});
    }
    if (in.substrateSharePercent >= 40 || in.substrateToleranceDE > 15) {
        working.push_back(A::Substrate{in.substrateSharePercent, in.substrateToleranceDE});
    }
    // A width of 0 or less gives no advice, and the slack lets near misses pass: with a minimum of
    // 1.2, a bridge of 1.195 is accepted and 1.15 is reported.
    if (in.bridgeWidthMM > 0 && in.bridgeWidthMM < in.minWebMM - 0.01) {
        working.push_back(A::BridgeBelowMinimum{in.bridgeWidthMM, in.minWebMM});
    }
    if (in.bleedPx <= 0) {
        working.push_back(A::BleedNone{});
    } else if (in.bleedPx > 2) {
        // 3 px is reported as 0.75 mm; 1 and 2 px give no bleed advice.
        working.push_back(A::BleedHigh{static_cast<double>(in.bleedPx) * 0.25});
    }
    if (in.smoothing > 3) working.push_back(A::SmoothingHigh{in.smoothing});
    if (in.producedLayers > 8) working.push_back(A::ManyLayers{in.producedLayers});
    if (in.removeBackground) working.push_back(A::BackgroundRemoved{});
    if (!in.stableBridges || in.stabilityMaxSpanMM > 80) {
        working.push_back(A::Stability{in.stableBridges, in.stabilityMaxSpanMM});
    }
    if (in.weakIslands > 0) working.push_back(A::WeakIslands{in.weakIslands, in.splitMode});
    if (in.accentColors >= 3) working.push_back(A::ManyAccents{in.accentColors});

    std::vector<A> result;
    result.reserve(working.size());
    // Two passes keep rule order inside each group: `cleanVal` 4 with nothing lost plus two weak
    // islands gives WeakIslands first, then DetailClean, although its rule ran earlier.
    for (const A& advice : working) {
        if (advice.level() == A::Level::warning) result.push_back(advice);
    }
    for (const A& advice : working) {
        if (advice.level() != A::Level::warning) result.push_back(advice);
    }
    return result;
}

}  // namespace stencil

std::size_t std::hash<stencil::SettingsAdvice>::operator()(const stencil::SettingsAdvice& advice) const noexcept {
    using A = stencil::SettingsAdvice;
    stencil::HashCombiner h;
    // BleedNone and BackgroundRemoved have no branch below, so the position is all that tells them
    // apart; it also separates ManyLayers and ManyAccents with equal counts.
    h.add(advice.value.index());
    std::visit(
        [&h](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, A::DetailClean>) {
                h.add(c.level), h.add(c.lostCount), h.add(c.lostAreaMM2);
            } else if constexpr (std::is_same_v<T, A::Substrate>) {
                h.add(c.sharePercent), h.add(c.toleranceDE);
            } else if constexpr (std::is_same_v<T, A::BridgeBelowMinimum>) {
                h.add(c.bridgeMM), h.add(c.minMM);
            } else if constexpr (std::is_same_v<T, A::BleedHigh>) {
                h.add(c.mm);
            } else if constexpr (std::is_same_v<T, A::SmoothingHigh>) {
                h.add(c.level);
            } else if constexpr (std::is_same_v<T, A::ManyLayers> || std::is_same_v<T, A::WeakIslands> ||
                                 std::is_same_v<T, A::ManyAccents>) {
                h.add(c.count);
                if constexpr (std::is_same_v<T, A::WeakIslands>) h.add(c.splitMode);
            } else if constexpr (std::is_same_v<T, A::Stability>) {
                h.add(c.stable), h.add(c.spanMM);
            }
        },
        advice.value);
    return h.result();
}
