/*
 * Checks the geometry box: how dragged and typed values reach the view model, and which of them
 * start a computation. Input goes through real mouse and key events, and the fixture's
 * `recomputes` counter shows whether the row asked for a new result. Lengths are stored in
 * millimetres whatever unit is shown. Counts add up within a test, so its steps depend on their
 * order.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include "SidebarFixture.h"
#include "sidebar/SidebarControls.h"

namespace {

// Opens the geometry box at once, since a row in a closed box is not visible and could not be
// clicked or typed into.
struct GeometrySidebar : SidebarFixture {
    GeometrySidebar() { open(SidebarControlsView::geometryId); }

    // Selecting all first makes the text replace the old value, and Return commits it. The refresh
    // then shows the value as stored, for example after clamping. A failed ASSERT leaves only this
    // helper; the calling test goes on.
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
};

TEST(SidebarGeometry, SpanDragStoresEveryStepAndRecomputesOnceOnRelease)
{
    GeometrySidebar s;
    QSlider* span = s.find<QSlider>("spanSlider");
    ASSERT_TRUE(span->isVisible());
    span->setFixedWidth(190);  // room for a step per few pixels
    QApplication::processEvents();
    std::vector<double> stored;
    // Keeps a value only when it differs from the last one, so the list holds distinct steps even
    // if the signal repeats.
    QObject::connect(&s.vm, &StencilProjectViewModel::bridgeMaxSpanMMChanged, [&] {
        if (stored.empty() || stored.back() != s.vm.bridgeMaxSpanMM()) stored.push_back(s.vm.bridgeMaxSpanMM());
    });
    const QPoint start = sliderHandleCenter(span);
    QTest::mousePress(span, Qt::LeftButton, {}, start);
    for (int dx = 2; dx <= 60; dx += 2) QTest::mouseMove(span, start + QPoint(dx, 0));
    EXPECT_EQ(s.recomputes, 0);
    QTest::mouseRelease(span, Qt::LeftButton, {}, start + QPoint(60, 0));
    EXPECT_EQ(s.recomputes, 1);
    // Two or more values prove that steps were stored during the drag, not just the final one.
    ASSERT_GE(stored.size(), 2u);
    for (double value : stored) EXPECT_EQ(std::fmod(value, 5.0), 0.0) << value;
    // A fresh view model starts at 60, so a drag to the right must end above it.
    EXPECT_GT(s.vm.bridgeMaxSpanMM(), 60.0);
}

TEST(SidebarGeometry, TypedLengthsConvertClampAndRecomputeAsTheirRowsSay)
{
    GeometrySidebar s;
    s.vm.setMaxBridgeLengthMM(12);
    s.panel->refreshNow();
    s.type("maxBridgeLength", QStringLiteral("-3"));
    EXPECT_DOUBLE_EQ(s.vm.maxBridgeLengthMM(), 0.0) << "negative means no limit";
    EXPECT_EQ(s.recomputes, 1);
    // The clamped -3 is already shown as 0, so this entry changes nothing and the count stays at
    // 1.
    s.type("maxBridgeLength", QStringLiteral("0"));
    EXPECT_EQ(s.recomputes, 1) << "the value shown again commits nothing";
    s.type("bridgeWidth", QStringLiteral("-1"));
    EXPECT_DOUBLE_EQ(s.vm.bridgeWidth(), 0.0);
    EXPECT_EQ(s.recomputes, 2);
    s.type("motifWidth", QStringLiteral("1000"));
    s.type("frameMargin", QStringLiteral("2"));
    s.type("overcut", QStringLiteral("0.8"));
    // 1000 is kept as typed: the range text beside the field does not clamp it.
    EXPECT_DOUBLE_EQ(s.bound.motifWidthMM(), 1000.0) << "the range lines only inform";
    EXPECT_DOUBLE_EQ(s.bound.frameMarginMM(), 2.0);
    EXPECT_DOUBLE_EQ(s.vm.motifWidthMM(), 1000.0) << "written through to the project at once";
    EXPECT_EQ(s.vm.frameMarginMM(), std::optional<double>(2.0));
    EXPECT_TRUE(s.vm.dirtyCheckDebounce().isActive()) << "the dirty state is weighed again";
    EXPECT_DOUBLE_EQ(s.vm.overcutMM(), 0.8);
    EXPECT_EQ(s.recomputes, 2) << "sizes and overcut start no computation";

    setStored("unitInch", true);
    // The rows must take on the new unit before typing. Then 1 is read as an inch and stored as
    // 25.4 mm.
    s.panel->refreshNow();
    s.type("maxBridgeLength", QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(s.vm.maxBridgeLengthMM(), 25.4);
    EXPECT_EQ(s.recomputes, 3);
    setStored("unitInch", false);
}

TEST(SidebarGeometry, MarkRowFollowsTheMarkKind)
{
    GeometrySidebar s;
    QLineEdit* mark = s.find<QLineEdit>("markSize");
    EXPECT_EQ(mark->text(), QStringLiteral("8"));
    // One field serves two values: the mark size (8) or, for holes, the hole diameter (5). Typing
    // 6 must change only the one being shown.
    s.bound.setPassmarkTypeHole(true);
    s.panel->refreshNow();
    EXPECT_EQ(mark->text(), QStringLiteral("5"));
    s.type("markSize", QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(s.bound.holeDiameterMM(), 6.0);
    EXPECT_DOUBLE_EQ(s.bound.passmarkSizeMM(), 8.0);
}

TEST(SidebarGeometry, AdhesiveModeDisablesBridgeShapeControlsButNotTheWidth)
{
    GeometrySidebar s;
    s.vm.setIsAdhesive(true);
    s.panel->refreshNow();
    EXPECT_FALSE(s.find<UniformMenuPicker>("bridgeStylePicker")->isEnabled());
    EXPECT_FALSE(s.find<QCheckBox>("stableBridges")->isEnabled());
    EXPECT_FALSE(s.find<QLineEdit>("maxBridgeLength")->isEnabled());
    EXPECT_TRUE(s.find<QLineEdit>("bridgeWidth")->isEnabled());
    // Adhesive mode is taken back first, so that the hidden slider can only come from
    // stableBridges being off. Hiding it must keep the stored span of 60.
    s.vm.setIsAdhesive(false);
    s.vm.setStableBridges(false);
    s.panel->refreshNow();
    EXPECT_FALSE(s.find<QSlider>("spanSlider")->isVisible());
    EXPECT_DOUBLE_EQ(s.vm.bridgeMaxSpanMM(), 60.0);
}

}  // namespace
