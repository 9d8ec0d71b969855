#pragma once
// Summary of one separation run.

#include <optional>

namespace stencil {

struct SeparationReport {
    int requested = 0;                 // layers asked for (layer count plus accent colours)
    int produced = 0;                  // layers the separation produced
    std::optional<int> flatColors;     // flat colours found, only when that number lowered the count
    int mergedSimilar = 0;             // colours asked for that did not come out as separate masks
    int extraSubstrate = 0;            // layers dropped as ground colour beyond the one expected
    int lostDarkCount = 0;             // uncovered detail groups that differ clearly from the ground
    double lostDarkAreaMM2 = 0;        // their total area
    int substrateSharePercent = 0;     // share of the work image no layer covers

    bool isReduced() const { return produced < requested; }
    // Field by field; lostDarkAreaMM2 compares as a double (a NaN equals nothing).
    friend bool operator==(const SeparationReport&, const SeparationReport&) = default;
};

}  // namespace stencil
