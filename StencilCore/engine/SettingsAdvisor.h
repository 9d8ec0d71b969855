#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace stencil {

// The current separation settings and the findings of the last separation, as the advisor
// reads them. Defaults give no advice at all.
struct AdviceInput {
    int64_t cleanVal = 2;               // detail cleaning, reference pixels
    int64_t bleedPx = 1;                // bleed, reference pixels of 0.25 mm
    int64_t smoothing = 3;              // smoothing level of the contour tracing
    int64_t producedLayers = 0;         // layers the separation produced
    int64_t accentColors = 0;           // accent colours asked for
    double bridgeWidthMM = 1.25;        // bridge width, mm
    double minWebMM = 1.2;              // smallest film web, mm
    double stabilityMaxSpanMM = 60;     // largest bridge distance along an island's rim, mm
    bool stableBridges = true;          // stable bridges on
    bool splitMode = true;              // films split into A and B
    bool removeBackground = false;      // background removal on
    double substrateToleranceDE = 10;   // CIE76 tolerance of the painting-ground colour
    int64_t weakIslands = 0;            // weak islands in all layers
    int64_t lostDarkCount = 0;          // dark detail groups the separation lost
    double lostDarkAreaMM2 = 0;         // their area, mm²
    int64_t substrateSharePercent = 0;  // share of the picture left to the painting ground, %

    friend bool operator==(const AdviceInput&, const AdviceInput&) = default;
};

// One advice item. The alternatives of `Case` are in declaration order; `index()` of the
// variant is the case's position.
struct SettingsAdvice {
    enum class Level { info, warning };

    struct DetailClean {
        int64_t level = 0;
        int64_t lostCount = 0;
        double lostAreaMM2 = 0;
        friend bool operator==(const DetailClean&, const DetailClean&) = default;
    };
    struct Substrate {
        int64_t sharePercent = 0;
        double toleranceDE = 0;
        friend bool operator==(const Substrate&, const Substrate&) = default;
    };
    struct BridgeBelowMinimum {
        double bridgeMM = 0;
        double minMM = 0;
        friend bool operator==(const BridgeBelowMinimum&, const BridgeBelowMinimum&) = default;
    };
    struct BleedNone {
        friend bool operator==(const BleedNone&, const BleedNone&) = default;
    };
    struct BleedHigh {
        double mm = 0;
        friend bool operator==(const BleedHigh&, const BleedHigh&) = default;
    };
    struct SmoothingHigh {
        int64_t level = 0;
        friend bool operator==(const SmoothingHigh&, const SmoothingHigh&) = default;
    };
    struct ManyLayers {
        int64_t count = 0;
        friend bool operator==(const ManyLayers&, const ManyLayers&) = default;
    };
    struct BackgroundRemoved {
        friend bool operator==(const BackgroundRemoved&, const BackgroundRemoved&) = default;
    };
    struct Stability {
        bool stable = true;
        double spanMM = 0;
        friend bool operator==(const Stability&, const Stability&) = default;
    };
    struct WeakIslands {
        int64_t count = 0;
        bool splitMode = false;
        friend bool operator==(const WeakIslands&, const WeakIslands&) = default;
    };
    struct ManyAccents {
        int64_t count = 0;
        friend bool operator==(const ManyAccents&, const ManyAccents&) = default;
    };

    using Case = std::variant<DetailClean, Substrate, BridgeBelowMinimum, BleedNone, BleedHigh, SmoothingHigh,
                              ManyLayers, BackgroundRemoved, Stability, WeakIslands, ManyAccents>;

    Case value;

    SettingsAdvice() = default;
    template <typename T>
        requires(!std::is_same_v<std::decay_t<T>, SettingsAdvice>)
    SettingsAdvice(T caseValue) : value(std::move(caseValue)) {}  // NOLINT: implicit by design

    // Identifier text of the case ("detailClean", "substrate", ...); never depends on the payload.
    std::string id() const;
    // warning for detailClean with lostCount > 0, bridgeBelowMinimum and weakIslands; else info.
    Level level() const;

    template <typename T>
    bool is() const { return std::holds_alternative<T>(value); }
    template <typename T>
    const T* get() const { return std::get_if<T>(&value); }

    // Equal when case and every carried value are equal (a NaN payload equals nothing).
    friend bool operator==(const SettingsAdvice& a, const SettingsAdvice& b) { return a.value == b.value; }
};

namespace SettingsAdvisor {

// Evaluates the ten advice rules in their fixed order (at most one case per rule) and returns
// the items with the warnings moved to the front, each group in rule order. Empty when no rule
// holds. A NaN makes its comparison false.
std::vector<SettingsAdvice> advise(const AdviceInput& input);

}  // namespace SettingsAdvisor

}  // namespace stencil

// Combines the case's position and then its carried values in order.
template <>
struct std::hash<stencil::SettingsAdvice> {
    std::size_t operator()(const stencil::SettingsAdvice& advice) const noexcept;
};
