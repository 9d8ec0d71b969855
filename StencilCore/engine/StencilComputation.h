#pragma once
// Separation-run services that do not belong to the engine object.

#include <cstdint>
#include <set>
#include <vector>

namespace stencil::StencilComputation {

// Default CIE76 distance within which a colour counts as supplied by the painting ground.
inline constexpr double defaultSubstrateToleranceDE = 10.0;

// The colours of `centers` (each bytes blue, green, red) that the painting ground with reference colour
// (r, g, b) supplies, as positions into `centers`: every colour within `toleranceDE` (CIE76, when the
// tolerance is positive) plus the colour nearest in RGB when it lies within 70. Entries of fewer than
// three bytes are skipped. When every entry would match, only the nearest one is returned.
std::set<int> layersNearColor(const std::vector<std::vector<uint8_t>>& centers, int r, int g, int b,
                              double toleranceDE);

}  // namespace stencil::StencilComputation
