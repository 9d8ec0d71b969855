// The cut-simulation button and the mask-brush group, clicked like a user does, with a clock and a timer
// of the test's own so a nine-second run takes no time.

#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>
#include <map>

#include "LayerFixtures.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "ViewModelTestSupport.h"
#include "kit/Preferences.h"
#include "kit/SectionStyles.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/ContentViewState.h"
#include "window/MaskBrushAndCutControls.h"

using namespace stencil;

namespace {

// A clock that moves only when told, and the steps waiting on it.
struct FakeTime {
    // A fixed start instant; now() adds nowMs to it, so two reads with no advance between them
    // return equal times and can be compared exactly.
    QDateTime start = QDateTime::fromMSecsSinceEpoch(1772366400000);
    qint64 nowMs = 0;
    // Keyed by the due time in milliseconds, so begin() is the next step due. A multimap keeps
    // several steps due at the same moment, in the order they were scheduled.
    std::multimap<qint64, std::function<void()>> pending;

    QDateTime now() const { return start.addMSecs(nowMs); }
    // Takes seconds since the start, not a distance from now. While a step runs, the clock shows
    // that step's own due time, so anything it schedules counts from there and still runs in this
    // call if it falls within the target. With a step due at 9000, advanceTo(9.5) runs it at 9000
    // and leaves the clock at 9500.
    void advanceTo(double seconds)
    {
        const qint64 target = qint64(seconds * 1000);
        while (!pending.empty() && pending.begin()->first <= target) {
            auto it = pending.begin();
            nowMs = it->first;
            // The step leaves the map before it is called, so it runs once even if it schedules
            // another step or moves the clock itself.
            auto step = std::move(it->second);
            pending.erase(it);
            step();
        }
        nowMs = target;
    }
};

class MaskBrushAndCutControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts below are German, so the language is set here and not taken from the
        // machine's settings.
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
        // Clock and timer must be replaced before the first click, or a run would start on real
        // time. Steps still pending when the fixture goes are dropped, not run.
        controls.now = [this] { return time.now(); };
        controls.schedule = [this](int delayMs, std::function<void()> step) {
            // The delay is turned into an absolute due time: nine seconds scheduled at 5 s become
            // 14000.
            time.pending.emplace(time.nowMs + delayMs, std::move(step));
        };
        controls.triggerRecalculate = [this] { ++recalculations; };
        // One layer is enough to enable the cut button; without layers it is disabled and the run
        // tests could not start.
        vm.setLayers({fixtures::layerOfColor(200, 10, 10)});
        controls.show();
    }
    // Waits for the view model's background work while the members it may use still exist.
    void TearDown() override { viewmodeltest::drainBackgroundWork(); }

    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    bool running() const { return state.simStart().has_value(); }

    // The order of these members matters: the view model takes the preferences and the controls
    // take the view model and the state, so each must be built before its user and destroyed after
    // it.
    InMemoryPreferencesStore preferences;
    StencilProjectViewModel vm{preferences};
    ContentViewState state;
    MaskBrushAndCutControls controls{vm, state};
    FakeTime time;
    int recalculations = 0;
};

// Starts at 0 s, stops at 2 s and starts again at 5 s. Stopping leaves the first end queued for 9
// s, so the control has to tell it from the second run's end at 14 s.
TEST_F(MaskBrushAndCutControlsTest, ARestartedRunLastsItsFullNineSeconds)
{
    SectionButton* button = controls.cutSimulationButton();
    EXPECT_EQ(button->text(), QStringLiteral("Schnittsimulation"));

    click(button);  // t = 0
    ASSERT_TRUE(running());
    EXPECT_EQ(*state.simStart(), time.now());
    EXPECT_EQ(button->text(), QStringLiteral("Stopp"));

    time.advanceTo(2);
    click(button);
    EXPECT_FALSE(running());
    EXPECT_EQ(button->text(), QStringLiteral("Schnittsimulation"));

    time.advanceTo(5);
    click(button);
    ASSERT_TRUE(running());
    const QDateTime secondStart = *state.simStart();

    time.advanceTo(9.5);  // the first run's end is due at 9 s
    EXPECT_TRUE(running()) << "the old run's end leaves the new run alone";
    EXPECT_EQ(*state.simStart(), secondStart);
    // Just short of 14 s the run still holds; together with the next step this pins its end to a
    // tenth of a second.
    time.advanceTo(13.9);
    EXPECT_TRUE(running());
    time.advanceTo(14);
    EXPECT_FALSE(running()) << "nine seconds after its own start";
    EXPECT_EQ(button->text(), QStringLiteral("Schnittsimulation"));
}

// The first run starts and stops at 0 s and the second starts at 4 s, so ends are due at 9 s and
// 13 s. Only the one at 13 s may stop the second run.
TEST_F(MaskBrushAndCutControlsTest, TheEndOfARunComesEvenWhenTwoStartsShareATime)
{
    // Stop and start again within the same clock tick: the first run's end must not end the second.
    click(controls.cutSimulationButton());
    click(controls.cutSimulationButton());
    time.advanceTo(4);
    click(controls.cutSimulationButton());
    time.advanceTo(9);
    EXPECT_TRUE(running());
    time.advanceTo(13);
    EXPECT_FALSE(running());
}

TEST_F(MaskBrushAndCutControlsTest, TheCutButtonNeedsLayers)
{
    EXPECT_TRUE(controls.cutSimulationButton()->isEnabled());
    vm.setLayers({});
    EXPECT_FALSE(controls.cutSimulationButton()->isEnabled());
    // A click on the disabled button shows that the start itself is blocked, not just the look of
    // the button.
    click(controls.cutSimulationButton());
    EXPECT_FALSE(running());
}

TEST_F(MaskBrushAndCutControlsTest, TheMaskGroupComesWithBackgroundRemovalAndKeepsItsMode)
{
    EXPECT_FALSE(controls.maskGroup()->isVisible());
    // The mode is set while the group is hidden; it must be kept and show as checked once
    // background removal brings the group up.
    state.setMaskBrushMode(2);
    EXPECT_FALSE(controls.maskGroup()->isVisible());
    vm.setRemoveBackground(true);
    ASSERT_TRUE(controls.maskGroup()->isVisible());
    EXPECT_TRUE(controls.modeButton(2)->isChecked());
    EXPECT_FALSE(controls.modeButton(0)->isChecked() || controls.modeButton(1)->isChecked());
    EXPECT_TRUE(controls.sizeGroup()->isVisible());
    EXPECT_EQ(controls.modeButton(2)->text(), QStringLiteral("\u2212 Hintergrund"));
    EXPECT_EQ(controls.modeButton(1)->toolTip(), QStringLiteral("Malen: Bereich zählt zum Motiv (bekommt Folie)."));
}

TEST_F(MaskBrushAndCutControlsTest, ChoosingAPaintingModeTurnsTheOtherToolsOff)
{
    vm.setRemoveBackground(true);
    state.setIsPipetteActive(true);
    click(controls.modeButton(1));
    EXPECT_EQ(state.maskBrushMode(), 1);
    EXPECT_FALSE(state.isPipetteActive());

    // The second round lights the two tools the first did not cover; one click must turn both off.
    state.setIsAreaToolActive(true);
    state.bound.setBridgeToolActive(true);
    click(controls.modeButton(2));
    EXPECT_EQ(state.maskBrushMode(), 2);
    EXPECT_FALSE(state.isAreaToolActive());
    EXPECT_FALSE(state.bound.isBridgeToolActive());

    // The lit button cannot be switched off: one mode is always chosen.
    click(controls.modeButton(2));
    EXPECT_EQ(state.maskBrushMode(), 2);
    EXPECT_TRUE(controls.modeButton(2)->isChecked());

    click(controls.modeButton(0));
    EXPECT_EQ(state.maskBrushMode(), 0);
    EXPECT_FALSE(controls.sizeGroup()->isVisible()) << "\"Aus\" hides size and reset";
    state.setIsPipetteActive(true);
    EXPECT_TRUE(state.isPipetteActive()) << "\"Aus\" leaves the other tools alone";
}

// Background removal is not turned on here, so the same mode change that would switch the pipette
// off with removal on must leave it lit.
TEST_F(MaskBrushAndCutControlsTest, WithoutRemovalAModeChangeLeavesTheToolsAlone)
{
    state.setIsPipetteActive(true);
    state.setMaskBrushMode(1);
    EXPECT_TRUE(state.isPipetteActive());
}

TEST_F(MaskBrushAndCutControlsTest, TheSliderSetsAnyRadiusInItsRange)
{
    vm.setRemoveBackground(true);
    state.setMaskBrushMode(1);
    QSlider* slider = controls.radiusSlider();
    // The slider counts in hundredths of the radius: 1400 stands for the initial 14, and 1733
    // gives 17.33.
    EXPECT_EQ(slider->value(), 1400);
    slider->setValue(1733);
    EXPECT_DOUBLE_EQ(state.maskBrushRadius(), 17.33);
    // The ends of the slider must land on the radius limits themselves, with no rounding gap
    // between the two.
    slider->setValue(slider->minimum());
    EXPECT_DOUBLE_EQ(state.maskBrushRadius(), MaskBrushAndCutControls::minRadius);
    slider->setValue(slider->maximum());
    EXPECT_DOUBLE_EQ(state.maskBrushRadius(), MaskBrushAndCutControls::maxRadius);
    EXPECT_EQ(slider->toolTip(), QStringLiteral("Pinselgröße"));
}

TEST_F(MaskBrushAndCutControlsTest, ResetEmptiesTheStrokesAndSeparatesAgain)
{
    vm.setRemoveBackground(true);
    state.setMaskBrushMode(1);
    EXPECT_FALSE(controls.resetButton()->isEnabled());
    vm.addMaskStroke(10, 10, 14, true);
    ASSERT_TRUE(controls.resetButton()->isEnabled());
    click(controls.resetButton());
    EXPECT_TRUE(vm.maskStrokes().empty());
    // One in total: the reset asks for the recalculation, and adding the stroke through the view
    // model did not go through this hook.
    EXPECT_EQ(recalculations, 1);
    EXPECT_FALSE(controls.resetButton()->isEnabled());
}

// The language changes while the controls are alive, there and back, so the texts must be renewed
// on the existing buttons in both directions.
TEST_F(MaskBrushAndCutControlsTest, TheTextsFollowTheLanguage)
{
    vm.setRemoveBackground(true);
    state.setMaskBrushMode(1);
    state.setAppLang(QStringLiteral("en"));
    EXPECT_EQ(controls.cutSimulationButton()->text(), QStringLiteral("Cut simulation"));
    EXPECT_EQ(controls.modeButton(1)->text(), QStringLiteral("+ Motif"));
    EXPECT_EQ(controls.resetButton()->text(), QStringLiteral("Reset"));
    state.setAppLang(QStringLiteral("de"));
    EXPECT_EQ(controls.modeButton(0)->text(), QStringLiteral("Aus"));
}

}  // namespace
