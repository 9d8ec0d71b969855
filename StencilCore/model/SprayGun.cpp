/*
 * Supplies the fixed catalogue of airbrush guns, the lookup in it and a hash for a gun. Each table
 * row gives only the texts, nozzle and fan width; makeGun derives the four simulation values from
 * the nozzle. The table is built once and never altered, so pointers into it stay valid until the
 * program ends.
 */
#include "StencilCore/model/SprayGun.h"

#include <cmath>

namespace stencil {

namespace {

SprayGun makeGun(const char* id, const char* brand, const char* model, double nozzleMM, int fanMM) {
    // Softer, grainier, more spatter and more flow as the nozzle grows from 0.15 to 0.5 mm.
    const double t = (nozzleMM - 0.15) / 0.35;
    SprayGun gun;
    gun.id = id;
    gun.brand = brand;
    gun.model = model;
    gun.nozzleMM = nozzleMM;
    gun.fanMM = fanMM;
    // A 0.15 mm nozzle has t = 0 and gets the first number of each line; a 0.5 mm nozzle has t = 1
    // and gets 7.5, 0.5, 0.65 and 0.95. For 0.35 mm, t is about 0.571 and the softness about 4.93.
    gun.softness = 1.5 + 6 * t;
    gun.grain = 0.2 + 0.3 * t;
    gun.spatter = 0.15 + 0.5 * t;
    gun.flow = 0.85 + 0.1 * t;
    return gun;
}

}  // namespace

const std::vector<SprayGun>& SprayGun::all() {
    static const std::vector<SprayGun> table = {
        makeGun("iwata-micron-015", "Iwata", "Custom Micron", 0.15, 15),
        makeGun("iwata-hline-030", "Iwata", "Hi-Line HP-CH", 0.3, 40),
        makeGun("iwata-eclipse-hpcs", "Iwata", "Eclipse HP-CS", 0.35, 50),
        makeGun("iwata-revolution-035", "Iwata", "Revolution", 0.35, 50),
        makeGun("iwata-eclipse-hpbcs", "Iwata", "Eclipse HP-BCS", 0.5, 50),
        makeGun("hs-infinity-015", "Harder & Steenbeck", "Infinity CR Plus (fein)", 0.15, 15),
        makeGun("hs-ultra-020", "Harder & Steenbeck", "Ultra", 0.2, 25),
        makeGun("hs-evolution-020", "Harder & Steenbeck", "Evolution (fein)", 0.2, 25),
        makeGun("hs-evolution-040", "Harder & Steenbeck", "Evolution (gro\xC3\x9F)", 0.4, 60),
        makeGun("hs-infinity-040", "Harder & Steenbeck", "Infinity CR Plus (gro\xC3\x9F)", 0.4, 60),
    };
    return table;
}

// The id must match exactly, and callers have to handle nullptr.
const SprayGun* SprayGun::find(const std::string& gunId) {
    for (const SprayGun& gun : all()) {
        if (gun.id == gunId) return &gun;
    }
    return nullptr;
}

double SprayGun::defaultFanMM(double spraySoftness) {
    const double fan = std::floor(spraySoftness * 8);
    // A softness of 4 gives 32, and 1 gives 8, which is raised to 10. NaN fails the comparison and
    // so also ends at 10.
    return fan > 10 ? fan : 10;
}

}  // namespace stencil

std::size_t std::hash<stencil::SprayGun>::operator()(const stencil::SprayGun& gun) const noexcept {
    std::size_t seed = 0;
    auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(std::hash<std::string>{}(gun.id));
    mix(std::hash<std::string>{}(gun.brand));
    mix(std::hash<std::string>{}(gun.model));
    mix(std::hash<double>{}(gun.nozzleMM));
    mix(std::hash<int>{}(gun.fanMM));
    mix(std::hash<double>{}(gun.softness));
    mix(std::hash<double>{}(gun.grain));
    mix(std::hash<double>{}(gun.spatter));
    mix(std::hash<double>{}(gun.flow));
    return seed;
}
