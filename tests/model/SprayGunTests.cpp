/*
 * Pins the fixed table of ten spray guns: its order, the simulation values computed from each
 * nozzle width, lookup by id, and equality and hashing. The tests read the one shared table
 * through all() or find(), and copy a gun before changing it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "StencilCore/model/SprayGun.h"

using stencil::SprayGun;

TEST(SprayGunTest, TableHoldsTenGunsInOrder) {
    const auto& all = SprayGun::all();
    const std::vector<std::string> ids = {
        "iwata-micron-015", "iwata-hline-030",  "iwata-eclipse-hpcs", "iwata-revolution-035", "iwata-eclipse-hpbcs",
        "hs-infinity-015",  "hs-ultra-020",     "hs-evolution-020",   "hs-evolution-040",     "hs-infinity-040"};
    ASSERT_EQ(all.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(all[i].id, ids[i]) << i;
    EXPECT_EQ(&all, &SprayGun::all()) << "built once";
    EXPECT_EQ(all[8].model, "Evolution (gro\xC3\x9F)");
    EXPECT_EQ(all[5].brand, "Harder & Steenbeck");
}

TEST(SprayGunTest, SimulationValuesFollowTheNozzleInDoublePrecision) {
    for (const SprayGun& gun : SprayGun::all()) {
        // t runs from 0 at a nozzle of 0.15 to 1 at 0.50. A nozzle of 0.30 gives t = 0.4286 and
        // softness 1.5 + 6 * 0.4286 = 4.0714. The comparisons are exact, so the table must compute
        // in double and in this order.
        const double t = (gun.nozzleMM - 0.15) / 0.35;
        EXPECT_EQ(gun.softness, 1.5 + 6 * t) << gun.id;
        EXPECT_EQ(gun.grain, 0.2 + 0.3 * t) << gun.id;
        EXPECT_EQ(gun.spatter, 0.15 + 0.5 * t) << gun.id;
        EXPECT_EQ(gun.flow, 0.85 + 0.1 * t) << gun.id;
    }
    // Against the rounded catalogue figures.
    const SprayGun* hline = SprayGun::find("iwata-hline-030");
    ASSERT_NE(hline, nullptr);
    EXPECT_EQ(hline->fanMM, 40);
    EXPECT_NEAR(hline->softness, 4.0714, 1e-4);
    EXPECT_NEAR(hline->grain, 0.3286, 1e-4);
    EXPECT_NEAR(hline->spatter, 0.3643, 1e-4);
    EXPECT_NEAR(hline->flow, 0.8929, 1e-4);
    const SprayGun* big = SprayGun::find("iwata-eclipse-hpbcs");
    ASSERT_NE(big, nullptr);
    EXPECT_NEAR(big->softness, 7.5, 1e-12);
    EXPECT_NEAR(big->flow, 0.95, 1e-12);
}

TEST(SprayGunTest, TwinGunsDifferOnlyInIdAndModel) {
    const std::vector<std::pair<std::string, std::string>> twins = {
        {"iwata-eclipse-hpcs", "iwata-revolution-035"},
        {"hs-ultra-020", "hs-evolution-020"},
        {"hs-evolution-040", "hs-infinity-040"}};
    for (const auto& [first, second] : twins) {
        SprayGun a = *SprayGun::find(first);
        SprayGun b = *SprayGun::find(second);
        EXPECT_NE(a, b);
        // With id and model made equal, the pair must match in every other compared field, and
        // equal guns must hash alike.
        b.id = a.id;
        b.model = a.model;
        EXPECT_EQ(a, b) << first;
        EXPECT_EQ(std::hash<SprayGun>{}(a), std::hash<SprayGun>{}(b));
    }
}

TEST(SprayGunTest, LookupAndHashing) {
    EXPECT_EQ(SprayGun::find("mine"), nullptr);
    EXPECT_EQ(SprayGun::find("custom"), nullptr);
    std::unordered_set<SprayGun> set(SprayGun::all().begin(), SprayGun::all().end());
    // Twins share their other values, so ten entries remain only because id and model count in
    // equality.
    EXPECT_EQ(set.size(), 10u);
}

TEST(SprayGunTest, FallbackFanWithoutAGun) {
    EXPECT_EQ(SprayGun::defaultFanMM(4.9286), 39);
    EXPECT_EQ(SprayGun::defaultFanMM(1.2), 10);
    EXPECT_EQ(SprayGun::defaultFanMM(0), 10);
    // NaN has to end at the same 10 as zero.
    EXPECT_EQ(SprayGun::defaultFanMM(std::nan("")), 10);
}
