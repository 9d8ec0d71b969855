/*
 * Checks the material and profile box: the substrate format, copying a material profile, the
 * tolerance slider, background removal and the canvas weave. Tests set a value through the view
 * model or window values, or by real input, then refresh the panel and compare widgets and stored
 * values. The `recomputes` counter separates settings that need a new result, such as a profile or
 * the tolerance, from those that do not, such as format size and weave.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include "SidebarFixture.h"
#include "StencilCore/model/SubstrateFormats.h"
#include "sidebar/MaterialProfileSection.h"
#include "sidebar/SidebarControls.h"

namespace {

// Opens the material box on construction. Besides giving the rows a size, this matters for
// profiles, which are copied only while the box is open.
struct MaterialSidebar : SidebarFixture {
    MaterialSidebar() { open(SidebarControlsView::materialProfileId); }

    // Replaces the whole field content, commits with Return and refreshes, so a following check
    // sees the value as the panel shows it after storing.
    void type(const char* field, const QString& text)
    {
        QLineEdit* edit = find<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        panel->refreshNow();
    }

    // Starts from the first stored profile and varies only bleed and cleanVal. Bridge width 7 and
    // frame margin 15 are fixed marks by which the tests see that the other values were copied
    // too.
    stencil::MaterialPreset profile(double bleed, double cleanVal) const
    {
        stencil::MaterialPreset preset = materials->presets().front();
        preset.bleed = bleed;
        preset.cleanVal = cleanVal;
        preset.bridgeWidth = 7;
        preset.frameMarginMM = 15;
        return preset;
    }
};

// Makes the check independent of the decimal sign: 11,8 and 11.8 both read as 11.8. Only a copy of
// the text is changed, not the field.
QString shown(const QLineEdit* edit) { return edit->text().replace(QLatin1Char(','), QLatin1Char('.')); }

TEST(SidebarMaterial, CustomFormatInInchesShowsAndStoresMillimetres)
{
    MaterialSidebar s;
    setStored("unitInch", true);
    s.vm.setFormatID(QStringLiteral("custom"));
    s.panel->refreshNow();
    EXPECT_EQ(shown(s.find<QLineEdit>("customWidth")), QStringLiteral("11.8"));
    // 10 inches × 25.4 gives 254 mm, the value that must be stored. The format size alone starts
    // no computation.
    s.type("customWidth", QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(s.vm.formatCustomW(), 254.0);
    EXPECT_EQ(s.recomputes, 0);
    setStored("unitInch", false);
}

TEST(SidebarMaterial, FormatRowsFollowTheChosenFormat)
{
    MaterialSidebar s;
    EXPECT_FALSE(s.find<QWidget>("orientationChoice")->isVisible());
    EXPECT_FALSE(s.find<QLineEdit>("customWidth")->isVisible());
    // This entry has a fixed size of 210 × 297 mm, so it offers an orientation but no fields for a
    // custom size; those appear only with the custom format.
    s.vm.setFormatID(QString::fromStdString(stencil::SubstrateFormats::builtIn().at(1).id));
    s.panel->refreshNow();
    EXPECT_TRUE(s.find<QWidget>("orientationChoice")->isVisible());
    EXPECT_EQ(s.find<QLabel>("formatSize")->text(), QStringLiteral("210 mm × 297 mm"));
    EXPECT_FALSE(s.find<QLineEdit>("customWidth")->isVisible());
    s.vm.setFormatID(QStringLiteral("custom"));
    s.panel->refreshNow();
    EXPECT_TRUE(s.find<QLineEdit>("customWidth")->isVisible());
    EXPECT_EQ(shown(s.find<QLineEdit>("customHeight")), QStringLiteral("400"));
}

TEST(SidebarMaterial, ProfileChoiceCopiesTruncatedAndLimitedValues)
{
    struct Case {
        double bleed, cleanVal;
        int bleedPx, clean;
    };
    // Fractions are cut off, not rounded, and bleed is held within 0 to 4. 6.7 becomes 6 and then
    // 4, -1 becomes 0, and 7.9 becomes 7 where rounding would give 8.
    for (const Case c : {Case{6.7, 2.9, 4, 2}, Case{-1, 0.5, 0, 0}, Case{2.2, 7.9, 2, 7}}) {
        // A new panel for each case starts the count at 0, so the expected 1 belongs to this one
        // choice.
        MaterialSidebar s;
        s.bound.setSelectedPreset(s.profile(c.bleed, c.cleanVal));
        EXPECT_EQ(s.vm.bleedPx(), c.bleedPx) << c.bleed;
        EXPECT_EQ(s.vm.cleanVal(), c.clean) << c.cleanVal;
        EXPECT_DOUBLE_EQ(s.vm.bridgeWidth(), 7.0);
        EXPECT_DOUBLE_EQ(s.bound.frameMarginMM(), 15.0);
        EXPECT_EQ(s.recomputes, 1);
    }
}

TEST(SidebarMaterial, ProfileIsCopiedOnlyWhileTheBoxIsOpen)
{
    // The plain fixture is used because MaterialSidebar would open the box, and the first choice
    // must happen while it is closed.
    SidebarFixture s;
    s.show();
    s.bound.setSelectedPreset(s.materials->presets().back());
    EXPECT_EQ(s.recomputes, 0);
    s.open(SidebarControlsView::materialProfileId);
    // A count of 1 here also shows that opening the box did not copy the earlier choice
    // afterwards; that would have made it 2.
    s.bound.setSelectedPreset(s.materials->presets().front());
    EXPECT_EQ(s.recomputes, 1);
    s.bound.setSelectedPreset(s.materials->presets().front());
    EXPECT_EQ(s.recomputes, 1) << "the same profile again copies nothing";
}

TEST(SidebarMaterial, ToleranceDragWritesEveryStepAndRecomputesOnceOnRelease)
{
    MaterialSidebar s;
    QSlider* slider = s.find<QSlider>("toleranceSlider");
    // The list expected at the end begins at 11, so the drag has to start from 10.
    ASSERT_EQ(slider->value(), 10);
    std::vector<double> written;
    QObject::connect(&s.vm, &StencilProjectViewModel::substrateToleranceDEChanged, [&] {
        if (written.empty() || written.back() != s.vm.substrateToleranceDE()) written.push_back(s.vm.substrateToleranceDE());
    });
    // A real drag: press on the handle, move right in small steps, release.
    slider->setFixedWidth(200);
    // Lets the new width take effect before the handle's position is worked out; otherwise the
    // press could miss the handle.
    QApplication::processEvents();
    const QPoint start = sliderHandleCenter(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    // Moving one pixel at a time keeps the drag from skipping a value on the way to 14. The limit
    // of 200 pixels ends the loop should the slider not follow.
    int x = 0;
    while (slider->value() < 14 && x < 200) QTest::mouseMove(slider, start + QPoint(++x, 0));
    EXPECT_EQ(s.recomputes, 0) << "no recompute while dragging";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(x, 0));
    EXPECT_DOUBLE_EQ(s.vm.substrateToleranceDE(), 14.0);
    EXPECT_EQ(s.recomputes, 1);
    // The exact list shows that pressing wrote nothing (no 10) and that release added no further
    // value.
    EXPECT_EQ(written, (std::vector<double>{11, 12, 13, 14})) << "every step is written";
}

TEST(SidebarMaterial, BleachModeDisablesTheToleranceRowOnly)
{
    MaterialSidebar s;
    s.vm.setIsBleachMode(true);
    s.panel->refreshNow();
    EXPECT_FALSE(s.find<QSlider>("toleranceSlider")->isEnabled());
    EXPECT_TRUE(s.find<QCheckBox>("removeBackground")->isEnabled());
}

TEST(SidebarMaterial, BackgroundRemovalShowsItsRefinementsAndRecomputes)
{
    MaterialSidebar s;
    EXPECT_FALSE(s.find<QCheckBox>("illustrationMode")->isVisible());
    QCheckBox* remove = s.find<QCheckBox>("removeBackground");
    // A check box reacts only on its mark and label, so the click goes to the left edge at
    // mid-height. The centre of a wide row could lie beside the label and do nothing.
    QTest::mouseClick(remove, Qt::LeftButton, {}, QPoint(6, remove->height() / 2));
    s.panel->refreshNow();
    EXPECT_TRUE(s.vm.removeBackground());
    EXPECT_EQ(s.recomputes, 1);
    EXPECT_TRUE(s.find<QCheckBox>("illustrationMode")->isVisible());
    EXPECT_EQ(s.find<QLabel>("maskGrowValue")->text(), QStringLiteral("+0.00 mm"));
    // Set directly, to check how the label shows a negative value: -2 reads as -0.50 mm, with its
    // sign and two decimals.
    s.vm.setBackgroundMaskGrow(-2);
    s.panel->refreshNow();
    EXPECT_EQ(s.find<QLabel>("maskGrowValue")->text(), QStringLiteral("-0.50 mm"));
}

TEST(SidebarMaterial, WeaveRowOnlyForCanvasAndItsChoiceIsStored)
{
    MaterialSidebar s;
    SegmentedChoice* weave = s.find<SegmentedChoice>("weaveChoice");
    EXPECT_FALSE(weave->isVisible());
    s.bound.setSelectedSubstrate(stencil::SubstrateBackground::canvas);
    s.panel->refreshNow();
    ASSERT_TRUE(weave->isVisible());
    // Segments count from 0, so this is the third one.
    QTest::mouseClick(weave->segment(2), Qt::LeftButton);
    EXPECT_EQ(s.panel->canvasWeave(), 2);
    // The fallback is 1, so reading 2 proves the choice was really stored. The fixture's
    // constructor removes this key, which keeps the 2 out of the next sidebar test.
    EXPECT_EQ(Preferences::shared().integerValue(QStringLiteral("canvasWeave"), 1), 2);
    EXPECT_EQ(s.recomputes, 0);
}

}  // namespace
