/*
 * Pins down how SettingsAdvisor::advise turns an AdviceInput into an ordered list of advice. The
 * tests start from a default input that triggers nothing, change a few fields and compare either
 * the whole result or just its ids. Single rules are probed on both sides of their thresholds,
 * then combined to fix the order: warnings come first, and rule order holds within each level. The
 * last test covers what containers rely on, namely equality and hashing of the advice values,
 * together with equality of the input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <unordered_set>

#include "StencilCore/engine/SettingsAdvisor.h"

using namespace stencil;
using A = SettingsAdvice;

namespace {

// Reduces advice to its identifiers, in order, so that the ordering tests do not depend on the
// values each advice carries.
std::vector<std::string> ids(const std::vector<A>& advice) {
    std::vector<std::string> out;
    for (const A& a : advice) out.push_back(a.id());
    return out;
}

}  // namespace

TEST(SettingsAdvisorTest, DefaultsGiveNoAdvice) {
    EXPECT_TRUE(SettingsAdvisor::advise(AdviceInput{}).empty());
}

TEST(SettingsAdvisorTest, SingleRuleThresholds) {
    // Each row changes a fresh default input and lists the complete expected result, so a row
    // fails both when its own rule is wrong and when an unrelated rule fires as well.
    struct Case {
        const char* name;
        std::function<void(AdviceInput&)> set;
        std::vector<A> expected;
    };
    // Rows come in pairs around a limit: smoothing 3 is silent, 4 is reported. Some expected
    // values come from defaults the row does not set: "share 40" carries tolerance 10, "tol 15.5"
    // carries share 0, "lost dark" carries cleanVal 2 and "unstable" carries span 60. A width of
    // 1.195 still passes against the minimum of 1.2 while 1.18 does not, so the bridge rule has a
    // small tolerance. A bridge width of 0 and a NaN tolerance must stay silent.
    const std::vector<Case> cases = {
        {"bleed 0", [](AdviceInput& in) { in.bleedPx = 0; }, {A::BleedNone{}}},
        {"bleed -3", [](AdviceInput& in) { in.bleedPx = -3; }, {A::BleedNone{}}},
        {"bleed 2", [](AdviceInput& in) { in.bleedPx = 2; }, {}},
        {"bleed 3", [](AdviceInput& in) { in.bleedPx = 3; }, {A::BleedHigh{0.75}}},
        {"clean 3", [](AdviceInput& in) { in.cleanVal = 3; }, {}},
        {"clean 4", [](AdviceInput& in) { in.cleanVal = 4; }, {A::DetailClean{4, 0, 0}}},
        {"lost dark", [](AdviceInput& in) { in.lostDarkCount = 1; in.lostDarkAreaMM2 = 2.5; },
         {A::DetailClean{2, 1, 2.5}}},
        {"bridge 1.195", [](AdviceInput& in) { in.bridgeWidthMM = 1.195; }, {}},
        {"bridge 1.18", [](AdviceInput& in) { in.bridgeWidthMM = 1.18; }, {A::BridgeBelowMinimum{1.18, 1.2}}},
        {"bridge 0", [](AdviceInput& in) { in.bridgeWidthMM = 0; }, {}},
        {"share 39 tol 15", [](AdviceInput& in) { in.substrateSharePercent = 39; in.substrateToleranceDE = 15; }, {}},
        {"share 40", [](AdviceInput& in) { in.substrateSharePercent = 40; }, {A::Substrate{40, 10}}},
        {"tol 15.5", [](AdviceInput& in) { in.substrateToleranceDE = 15.5; }, {A::Substrate{0, 15.5}}},
        {"tol NaN", [](AdviceInput& in) { in.substrateToleranceDE = std::nan(""); }, {}},
        {"smoothing 3", [](AdviceInput& in) { in.smoothing = 3; }, {}},
        {"smoothing 4", [](AdviceInput& in) { in.smoothing = 4; }, {A::SmoothingHigh{4}}},
        {"layers 8", [](AdviceInput& in) { in.producedLayers = 8; }, {}},
        {"layers 9", [](AdviceInput& in) { in.producedLayers = 9; }, {A::ManyLayers{9}}},
        {"background", [](AdviceInput& in) { in.removeBackground = true; }, {A::BackgroundRemoved{}}},
        {"unstable", [](AdviceInput& in) { in.stableBridges = false; }, {A::Stability{false, 60}}},
        {"span 80", [](AdviceInput& in) { in.stabilityMaxSpanMM = 80; }, {}},
        {"span 80.5", [](AdviceInput& in) { in.stabilityMaxSpanMM = 80.5; }, {A::Stability{true, 80.5}}},
        {"weak islands", [](AdviceInput& in) { in.weakIslands = 2; in.splitMode = false; }, {A::WeakIslands{2, false}}},
        {"accents 2", [](AdviceInput& in) { in.accentColors = 2; }, {}},
        {"accents 3", [](AdviceInput& in) { in.accentColors = 3; }, {A::ManyAccents{3}}},
    };
    for (const Case& c : cases) {
        AdviceInput in;
        c.set(in);
        EXPECT_EQ(SettingsAdvisor::advise(in), c.expected) << c.name;
    }
}

TEST(SettingsAdvisorTest, WarningsMoveToTheFrontInRuleOrder) {
    AdviceInput in;
    in.removeBackground = true;
    in.weakIslands = 2;
    in.cleanVal = 5;
    // In rule order detailClean would come before weakIslands; it falls behind here because
    // without lost dark details it is only info.
    EXPECT_EQ(ids(SettingsAdvisor::advise(in)), (std::vector<std::string>{"weakIslands", "detailClean", "backgroundRemoved"}));

    // Lost dark details turn detailClean into a warning, which then leads.
    in.lostDarkCount = 1;
    in.bridgeWidthMM = 0.5;
    in.bleedPx = 0;
    const auto advice = SettingsAdvisor::advise(in);
    // The first three entries are warnings and the last two are info, which is why the level
    // checks below look at index 0 and index 3, the first entry of each group.
    EXPECT_EQ(ids(advice), (std::vector<std::string>{"detailClean", "bridgeBelowMinimum", "weakIslands", "bleedNone",
                                                      "backgroundRemoved"}));
    EXPECT_EQ(advice[0].level(), A::Level::warning);
    EXPECT_EQ(advice[3].level(), A::Level::info);
}

// The bridge and weak-islands rules are left out because their warnings would jump the queue.
// detailClean is info here and still leads, so the list shows the plain rule order.
TEST(SettingsAdvisorTest, AllRulesInOrder) {
    AdviceInput in;
    in.cleanVal = 4;
    in.substrateSharePercent = 50;
    in.bleedPx = 5;
    in.smoothing = 6;
    in.producedLayers = 10;
    in.removeBackground = true;
    in.stableBridges = false;
    in.accentColors = 4;
    EXPECT_EQ(ids(SettingsAdvisor::advise(in)),
              (std::vector<std::string>{"detailClean", "substrate", "bleedHigh", "smoothingHigh", "manyLayers",
                                        "backgroundRemoved", "stability", "manyAccents"}));
}

TEST(SettingsAdvisorTest, IdentifiersLevelsEqualityAndHash) {
    EXPECT_EQ(A(A::DetailClean{1, 0, 0}).level(), A::Level::info);
    EXPECT_EQ(A(A::DetailClean{1, 2, 0}).level(), A::Level::warning);
    // The id depends on the kind of advice alone; different values, and even a different level,
    // leave it unchanged.
    EXPECT_EQ(A(A::DetailClean{1, 2, 0}).id(), A(A::DetailClean{9, 0, 3}).id());
    EXPECT_EQ(A(A::BridgeBelowMinimum{}).level(), A::Level::warning);
    EXPECT_EQ(A(A::WeakIslands{}).level(), A::Level::warning);
    EXPECT_EQ(A(A::ManyAccents{}).id(), "manyAccents");
    EXPECT_EQ(A(A::Stability{}).id(), "stability");

    EXPECT_EQ(A(A::BleedHigh{0.75}), A(A::BleedHigh{0.75}));
    EXPECT_NE(A(A::BleedHigh{0.75}), A(A::BleedHigh{1.0}));
    // Both hold the number 3, so equality has to compare the kind as well as the value.
    EXPECT_NE(A(A::ManyLayers{3}), A(A::ManyAccents{3}));
    // Values compare as plain doubles, so an advice holding NaN is unequal even to an identical
    // one.
    EXPECT_NE(A(A::BleedHigh{std::nan("")}), A(A::BleedHigh{std::nan("")}));

    const std::hash<A> hash;
    EXPECT_EQ(hash(A::SmoothingHigh{5}), hash(A::SmoothingHigh{5}));
    // A hash may collide in general; this pair checks that the kind goes into the hash along with
    // the number.
    EXPECT_NE(hash(A::ManyLayers{3}), hash(A::ManyAccents{3}));
    std::unordered_set<A> set = {A::BleedNone{}, A::BackgroundRemoved{}, A::BleedNone{}};
    EXPECT_EQ(set.size(), 2u);

    AdviceInput a, b;
    EXPECT_EQ(a, b);
    // splitMode is on by default, so switching it off must be enough to make two inputs differ.
    b.splitMode = false;
    EXPECT_NE(a, b);
}
