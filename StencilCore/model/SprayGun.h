#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace stencil {

// One airbrush gun of the built-in catalogue. Plain value; equal when all nine
// fields are equal.
struct SprayGun {
    std::string id;     // stable identifier, stored by the project settings
    std::string brand;  // maker, shown in the gun picker
    std::string model;  // model name (a language-service key)
    double nozzleMM = 0;  // nozzle diameter; scales the paint volume
    int fanMM = 0;        // spray-fan width; used as the overspray width
    double softness = 0;  // spray-simulation edge softness
    double grain = 0;     // spray-simulation grain
    double spatter = 0;   // spray-simulation spatter
    double flow = 0;      // spray-simulation coverage

    // The built-in table of ten guns, built once on first use, never changing.
    // The four simulation values derive from the nozzle: t = (nozzle - 0.15) / 0.35.
    static const std::vector<SprayGun>& all();

    // The gun of `all()` with the given id, or nullptr ("mine"/"custom" are not in it).
    static const SprayGun* find(const std::string& gunId);

    // Nozzle the workshop analysis assumes without a chosen gun.
    static constexpr double kDefaultNozzleMM = 0.35;
    // Fan width the workshop analysis assumes without a chosen gun: max(floor(softness x 8), 10) mm
    // (10 for a softness that is not a number).
    static double defaultFanMM(double spraySoftness);

    friend bool operator==(const SprayGun&, const SprayGun&) = default;
};

}  // namespace stencil

template <>
struct std::hash<stencil::SprayGun> {
    std::size_t operator()(const stencil::SprayGun& gun) const noexcept;
};
