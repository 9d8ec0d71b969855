/*
 * Drives the production-mode section with simulated mouse clicks and key presses, then compares
 * the view model, the widgets and a running recompute counter. Each helper ends with a panel
 * refresh, so the checks that follow a click see widgets already matched to the model. The counter
 * adds up over a test, which is why the expected totals grow from step to step.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "SidebarFixture.h"
#include "sidebar/SidebarControls.h"

namespace {

struct ProductionModeSidebar : SidebarFixture {
    ProductionModeSidebar() { open(SidebarControlsView::productionModeId); }

    // Clicks 6 pixels from the left edge at mid height, where the box indicator sits; a wide check
    // box does not react to clicks right of its label, so its centre could miss. A failed ASSERT
    // leaves only this helper, and the test goes on.
    void click(const char* name)
    {
        QCheckBox* box = find<QCheckBox>(name);
        ASSERT_NE(box, nullptr) << name;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        panel->refreshNow();
    }

    // Selects the old text first so that the keys replace it instead of adding to it; Return then
    // ends the edit as a user would.
    void type(const char* field, const QString& text)
    {
        QLineEdit* edit = find<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field;
        ASSERT_TRUE(edit->isVisible()) << field;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        panel->refreshNow();
    }
};

TEST(SidebarProductionMode, AdhesiveOnLeavesOnlyAdhesiveOnAndRecomputesOnce)
{
    ProductionModeSidebar s;
    s.vm.setSplitMode(true);
    s.vm.setPassmarksEnabled(true);
    s.vm.setIsBleachMode(true);
    s.panel->refreshNow();
    s.click("adhesive");
    EXPECT_TRUE(s.vm.isAdhesive());
    EXPECT_FALSE(s.vm.isBleachMode());
    EXPECT_FALSE(s.vm.splitMode());
    EXPECT_FALSE(s.vm.passmarksEnabled());
    // One in total: neither the three direct setters nor the modes that the click switched off add
    // a recompute of their own.
    EXPECT_EQ(s.recomputes, 1);
    EXPECT_TRUE(s.find<QCheckBox>("adhesive")->isChecked());
    EXPECT_FALSE(s.find<QCheckBox>("bleach")->isChecked());
}

TEST(SidebarProductionMode, BleachOnTurnsAdhesiveOffAndSwitchingOffKeepsTheRest)
{
    ProductionModeSidebar s;
    s.click("adhesive");
    s.click("bleach");
    EXPECT_TRUE(s.vm.isBleachMode());
    EXPECT_FALSE(s.vm.isAdhesive());
    EXPECT_EQ(s.recomputes, 2);

    s.click("bleach");
    EXPECT_FALSE(s.vm.isBleachMode());
    EXPECT_FALSE(s.vm.splitMode()) << "switching a mode off turns nothing back on";
    EXPECT_FALSE(s.vm.passmarksEnabled());
    EXPECT_EQ(s.recomputes, 3);
}

TEST(SidebarProductionMode, OnlySplitAndTheModesRecompute)
{
    ProductionModeSidebar s;
    s.click("adhesive");
    // The adhesive click has already counted, so later clicks are measured against this value.
    const int afterMode = s.recomputes;
    s.click("passmarks");
    s.click("hole");
    s.click("weeding");
    s.click("engrave");
    EXPECT_EQ(s.recomputes, afterMode);
    EXPECT_TRUE(s.vm.passmarksEnabled()) << "marks can be ticked again by hand in adhesive mode";
    EXPECT_TRUE(s.bound.passmarkTypeHole());
    s.click("split");
    EXPECT_TRUE(s.vm.splitMode());
    EXPECT_EQ(s.recomputes, afterMode + 1);
}

TEST(SidebarProductionMode, PartFilmRowIsDisabledInAdhesiveModeAndKeepsTheStoredCount)
{
    ProductionModeSidebar s;
    // Stored before the mode changes, to show that disabling the picker neither clears nor resets
    // the count.
    s.vm.setSubFoilCount(3);
    s.click("adhesive");
    UniformMenuPicker* picker = s.find<UniformMenuPicker>("subFoilPicker");
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_EQ(picker->currentTitle(), QStringLiteral("3"));
}

TEST(SidebarProductionMode, WeedingRowsShowOnlyWithAdhesiveAndWeedingAid)
{
    ProductionModeSidebar s;
    // Weeding alone comes first, to show that it is not enough without adhesive mode.
    s.click("weeding");
    EXPECT_FALSE(s.find<QLineEdit>("weedingGrid")->isVisible());
    s.click("adhesive");
    EXPECT_TRUE(s.find<QLineEdit>("weedingGrid")->isVisible());
    EXPECT_TRUE(s.find<QLineEdit>("weedingGap")->isVisible());
    s.click("weeding");
    EXPECT_FALSE(s.find<QLineEdit>("weedingGap")->isVisible());
}

TEST(SidebarProductionMode, WeedingGridInInchesConvertsAndClampsNegativeEntries)
{
    ProductionModeSidebar s;
    setStored("unitInch", true);
    s.click("adhesive");
    s.click("weeding");
    // Accepts a decimal comma or point, whichever the locale gives. A grid of 50 mm is 50 / 25.4 =
    // 1.9685, shown as 1.969.
    EXPECT_EQ(s.find<QLineEdit>("weedingGrid")->text().replace(QLatin1Char(','), QLatin1Char('.')),
              QStringLiteral("1.969"));
    EXPECT_EQ(s.find<QLabel>("weedingGridUnit")->text(), QStringLiteral("in"));
    s.type("weedingGrid", QStringLiteral("2"));
    // Stored in millimetres whatever unit is shown: 2 x 25.4 = 50.8.
    EXPECT_DOUBLE_EQ(s.vm.weedingGridMM(), 50.8);
    s.type("weedingGrid", QStringLiteral("-5"));
    // A negative number is accepted as 0, unlike text that is no number, which is ignored.
    EXPECT_DOUBLE_EQ(s.vm.weedingGridMM(), 0.0);
    s.type("weedingGap", QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(s.vm.weedingGapMM(), 3.0) << "text that is no number leaves the value";
    EXPECT_EQ(s.recomputes, 1) << "only the adhesive click recomputes";
    setStored("unitInch", false);
}

}  // namespace
