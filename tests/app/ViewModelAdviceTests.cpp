// The settings advisor's input as the view model assembles it, and when advice is given at all.

#include <gtest/gtest.h>

#include "StencilCore/graphics/PreferencesStore.h"
#include "ViewModelTestSupport.h"

using namespace stencil;
using namespace viewmodeltest;

namespace {

// Gives each test a project of three layers: a plain one, one with 3 weak islands and a pattern
// layer with 2. The different numbers show which layers a total includes.
class ViewModelAdvice : public ::testing::Test {
protected:
    void SetUp() override
    {
        StencilLayer pattern = handMadeLayer(2);
        pattern.isPattern = true;
        pattern.weakIslands = 2;
        StencilLayer weak = handMadeLayer(1);
        weak.weakIslands = 3;
        model.setLayers({handMadeLayer(0), weak, pattern});
    }
    // Declared before the model because members are built in this order and the model's
    // constructor takes the store.
    InMemoryPreferencesStore preferences;
    StencilProjectViewModel model{preferences};
};

TEST_F(ViewModelAdvice, InputFollowsTheProjectState)
{
    model.setBridgeWidth(5);
    model.setRdpEpsilon(2.5);
    model.setCleanVal(4);
    model.setBleedPx(0);
    model.setMinWebMM(1.6);
    model.setBridgeMaxSpanMM(45);
    model.setStableBridges(false);
    model.setSplitMode(false);
    model.setRemoveBackground(true);
    model.setSubstrateToleranceDE(14);

    AdviceInput input = model.settingsAdviceInput();
    EXPECT_EQ(input.cleanVal, 4);
    EXPECT_EQ(input.bleedPx, 0);
    EXPECT_EQ(input.smoothing, 3) << "halves round up";
    // Three layers less the one pattern layer.
    EXPECT_EQ(input.producedLayers, 2) << "pattern layers are not produced colours";
    EXPECT_EQ(input.accentColors, 0);
    // The width set as 5 arrives in millimetres at 0.25 mm per step: 5 x 0.25 = 1.25.
    EXPECT_DOUBLE_EQ(input.bridgeWidthMM, 1.25);
    EXPECT_DOUBLE_EQ(input.minWebMM, 1.6);
    EXPECT_DOUBLE_EQ(input.stabilityMaxSpanMM, 45);
    EXPECT_FALSE(input.stableBridges);
    EXPECT_FALSE(input.splitMode);
    EXPECT_TRUE(input.removeBackground);
    EXPECT_DOUBLE_EQ(input.substrateToleranceDE, 14);
    // 3 from the weak layer plus 2 from the pattern layer, although that layer is left out of the
    // produced colours.
    EXPECT_EQ(input.weakIslands, 5) << "the pattern layer's weak islands count";
    EXPECT_EQ(input.lostDarkCount, 0) << "no report";
    EXPECT_EQ(input.lostDarkAreaMM2, 0);
    EXPECT_EQ(input.substrateSharePercent, 0);

    SeparationReport report;
    report.lostDarkCount = 4;
    report.lostDarkAreaMM2 = 12.5;
    report.substrateSharePercent = 37;
    model.setSeparationReport(report);
    input = model.settingsAdviceInput();
    EXPECT_EQ(input.lostDarkCount, 4);
    EXPECT_EQ(input.lostDarkAreaMM2, 12.5);
    EXPECT_EQ(input.substrateSharePercent, 37);
    // The model's advice must be what the advisor makes of this same input, so both paths stay in
    // step.
    EXPECT_EQ(model.settingsAdvice(), SettingsAdvisor::advise(input));
    EXPECT_FALSE(model.settingsAdvice().empty());
}

TEST_F(ViewModelAdvice, NoAdviceInAdhesiveOrBleachModeOrWithoutLayers)
{
    model.setBleedPx(0);  // advice-worthy settings
    // Without advice at the start, the empty lists below would prove nothing. Each mode is
    // switched off again before the next step, so every empty list has a single cause.
    ASSERT_FALSE(model.settingsAdvice().empty());
    model.setIsAdhesive(true);
    EXPECT_TRUE(model.settingsAdvice().empty());
    model.setIsAdhesive(false);
    model.setIsBleachMode(true);
    EXPECT_TRUE(model.settingsAdvice().empty());
    model.setIsBleachMode(false);
    model.setLayers({});
    EXPECT_TRUE(model.settingsAdvice().empty());
}

}  // namespace
