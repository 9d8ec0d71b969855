// The window's reactions: set-up on first appearance, colour names, part-film choice, tool exclusivity,
// painting ground and the spray playback.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "LayerFixtures.h"
#include "window/MainWindowFixture.h"

using stencil::SubstrateBackground;

// The project gets black before the window is shown, so finding white afterwards proves that
// showing copied the window's ground over it. The layer name goes the other way, from the project
// into the palette.
TEST(MainWindowReactions, AppearanceCopiesGroundAndNamesAndTakesTheFirstProfile)
{
    MainWindowFixture f;
    StencilProjectViewModel& vm = f.window->projectVM();
    vm.setSubstrate(SubstrateBackground::black);
    vm.setLayerNames({{QStringLiteral("#112233"), QStringLiteral("Himmel")}});
    f.show();
    EXPECT_EQ(vm.substrate(), SubstrateBackground::white);
    EXPECT_EQ(f.window->paletteMgr().nameOverrides().at("#112233"), "Himmel");
    // With no presets, front() would be undefined, so the profile is compared only when there is
    // one.
    if (!f.window->materialMgr().presets().empty()) {
        EXPECT_EQ(f.window->state().bound.selectedPreset().name, f.window->materialMgr().presets().front().name);
    }
}

// The name is set after the window is shown, so the copy made on first appearance cannot account
// for it. If the name never arrived, at() would throw and fail the test.
TEST(MainWindowReactions, RenamedLayerReachesThePaletteAtOnce)
{
    MainWindowFixture f;
    f.show();
    f.window->projectVM().setLayerNames({{QStringLiteral("#AABBCC"), QStringLiteral("Rahmen")}});
    EXPECT_EQ(f.window->paletteMgr().nameOverrides().at("#AABBCC"), "Rahmen");
}

TEST(MainWindowReactions, PartFilmChoiceStartsOverWhenItsFilmChanges)
{
    MainWindowFixture f;
    f.show();
    ContentViewState& state = f.window->state();
    StencilProjectViewModel& vm = f.window->projectVM();
    // Each change is relative to the current value, a toggle or plus one, so it is a real change
    // whatever the defaults are.
    const std::function<void()> changes[] = {
        [&] { state.setIsPartBSelected(!state.isPartBSelected()); },
        [&] { vm.setSubFoilCount(vm.subFoilCount() + 1); },
        [&] { vm.setActiveLayerIndex(vm.activeLayerIndex() + 1); },
    };
    for (const auto& change : changes) {
        // Set again in each round, because the round before left the choice at 0 and would hide a
        // change that resets nothing.
        state.setSubFoilSelection(2);
        change();
        EXPECT_EQ(state.subFoilSelection(), 0);
    }
    // An equal write is no change.
    state.setSubFoilSelection(2);
    vm.setActiveLayerIndex(vm.activeLayerIndex());
    EXPECT_EQ(state.subFoilSelection(), 2);
}

TEST(MainWindowReactions, BridgeToolTurnsTheOtherToolsOff)
{
    MainWindowFixture f;
    f.show();
    ContentViewState& state = f.window->state();
    state.setIsPipetteActive(true);
    state.setIsAreaToolActive(true);
    state.setMaskBrushMode(2);
    state.bound.setBridgeToolActive(true);
    EXPECT_FALSE(state.isPipetteActive());
    EXPECT_FALSE(state.isAreaToolActive());
    EXPECT_EQ(state.maskBrushMode(), 0);

    // Turning it off changes nothing else.
    state.setIsPipetteActive(true);
    // The pipette was switched on while the bridge tool was still active, so this checks that only
    // switching the bridge tool on clears the others.
    state.bound.setBridgeToolActive(false);
    EXPECT_TRUE(state.isPipetteActive());
}

TEST(MainWindowReactions, PaintingGroundReachesTheProjectAndSeparatesOnlyWithAPicture)
{
    MainWindowFixture f;
    f.show();
    StencilProjectViewModel& vm = f.window->projectVM();
    QSignalSpy separations(&vm, &StencilProjectViewModel::separationStarted);

    f.window->state().bound.setSelectedSubstrate(SubstrateBackground::wood);
    EXPECT_EQ(vm.substrate(), SubstrateBackground::wood);
    // Lets queued reactions run first; otherwise a separation started a little later would escape
    // the zero count.
    QApplication::processEvents();
    EXPECT_EQ(separations.count(), 0) << "no picture: nothing to separate";

    ASSERT_TRUE(f.loadPicture());
    // Drops the separations that loading the picture started, so the counts below come from the
    // ground alone.
    separations.clear();
    f.window->state().bound.setSelectedSubstrate(SubstrateBackground::wood);
    QApplication::processEvents();
    EXPECT_EQ(separations.count(), 0) << "the ground the project already has";

    f.window->state().bound.setSelectedSubstrate(SubstrateBackground::black);
    EXPECT_TRUE(QTest::qWaitFor([&] { return separations.count() == 1; }, 2000));
    EXPECT_EQ(vm.substrate(), SubstrateBackground::black);
}

TEST(MainWindowReactions, SprayPlaybackMakesTheLayerOfTheElapsedTimeActive)
{
    MainWindowFixture f;
    StencilProjectViewModel& vm = f.window->projectVM();
    const auto stage = fixtures::pictureOf(4, 4, [](int, int) { return std::array<uint8_t, 3>{0, 0, 0}; });
    struct Case {
        int stages;
        int layers;
        double secondsAgo;
        int expected;
    };
    // The expected layers fit an even step of 2.5 s: 2.6 s is one full step and gives layer 1, 5.1
    // s is two and gives layer 2, and 60 s would be 24 but is held at 2.
    const Case cases[] = {
        {4, 3, 0.1, 0}, {4, 3, 2.6, 1}, {4, 3, 5.1, 2}, {4, 3, 60, 2},  // stays on the last layer
        {2, 1, 5.0, 0},                                                   // one layer: always the first
        {4, 3, -3.0, 0},                                                  // a start in the future
    };
    vm.setSpraySimEnabled(true);
    for (const Case& c : cases) {
        vm.setLayers(std::vector<stencil::StencilLayer>(size_t(c.layers), fixtures::layerOfColor(10, 20, 30)));
        vm.setSpraySimStages(std::vector<stencil::ImageRef>(size_t(c.stages), stage));
        // No layer has index -1, so even an expected 0 must have been written by the call below.
        vm.setActiveLayerIndex(-1);
        // The start is now minus the case's seconds: 2.6 becomes -2600 ms, while -3.0 becomes
        // +3000 ms and lies ahead of the clock.
        vm.setSprayPlayStart(QDateTime::currentDateTime().addMSecs(qint64(-c.secondsAgo * 1000)));
        f.window->advanceSprayPlayback();
        EXPECT_EQ(vm.activeLayerIndex(), c.expected) << c.stages << " stages, " << c.secondsAgo << " s";
    }
    // Stopped or switched off: the active layer stays.
    vm.setActiveLayerIndex(-1);
    // The start time of the last case is still set and would give layer 0, so only the switch can
    // keep -1 here. Below, the simulation is on again and only the start is missing.
    vm.setSpraySimEnabled(false);
    f.window->advanceSprayPlayback();
    EXPECT_EQ(vm.activeLayerIndex(), -1);
    vm.setSpraySimEnabled(true);
    vm.setSprayPlayStart(std::nullopt);
    f.window->advanceSprayPlayback();
    EXPECT_EQ(vm.activeLayerIndex(), -1);
}

TEST(MainWindowReactions, SprayPlaybackTicksEvery150Milliseconds)
{
    MainWindowFixture f;
    f.show();
    // Reads the timer's state and interval rather than waiting for ticks, so the result does not
    // depend on how fast the machine runs.
    EXPECT_TRUE(f.window->sprayPlaybackTimer().isActive());
    EXPECT_EQ(f.window->sprayPlaybackTimer().interval(), 150);
}
