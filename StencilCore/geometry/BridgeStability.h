#pragma once
// How many bridges an island needs and how much wider its bridges are drawn when "stable bridges" are
// switched on. A plain value; the island bridging reads it.

namespace stencil {

struct BridgeStability {
    bool enabled = false;   // stable bridges wanted
    double maxSpanMM = 0;   // longest rim one bridge may hold, in mm; 0 or less switches the span rule off

    // Bridges an island of `areaMM2` with a rim of `perimeterMM` needs: 1 below 100 mm², 2 below 1000 mm²,
    // 3 from there; with a positive span at least ceil(perimeterMM / maxSpanMM). Ignores `enabled`.
    // Non-finite or huge span ratios are capped so the count stays a valid int.
    int required(double areaMM2, double perimeterMM) const;

    // Width factor of an island's bridges: 1.0 when disabled or below 1000 mm², 1.25 below 4000 mm²,
    // 1.5 from 4000 mm².
    double widthFactor(double areaMM2) const;

    friend bool operator==(const BridgeStability&, const BridgeStability&) = default;
};

}  // namespace stencil
