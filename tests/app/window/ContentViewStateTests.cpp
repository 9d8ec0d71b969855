// The window state: its starting values, writes that always notify, and stored settings that follow
// writers elsewhere.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "kit/Preferences.h"
#include "window/ContentViewState.h"

// Each test builds its own ContentViewState, but stored settings go through the one
// Preferences::shared() object, so a value written there can outlive the state that wrote it.
// Signals are counted with QSignalSpy objects attached after construction and before the writes
// under test. The counts are read straight after each write with no event loop in between, so a
// notification has to arrive before the write returns.
TEST(ContentViewState, StartsWithTheWindowDefaults)
{
    // Removed before the state is built, so the checks see the fallbacks, not values left by an
    // earlier test.
    Preferences::shared().remove(QStringLiteral("showFormatFrame"));
    Preferences::shared().remove(QStringLiteral("showRulers"));
    ContentViewState state;
    EXPECT_EQ(state.bound.motifWidthMM(), 200);
    EXPECT_EQ(state.bound.frameMarginMM(), 20);
    EXPECT_EQ(state.zoomScale(), 1.0);
    EXPECT_EQ(state.opacityVal(), 0.85);
    EXPECT_EQ(state.compareFraction(), 0.5);
    EXPECT_EQ(state.thinMM(), 1.0);
    EXPECT_EQ(state.areaDrift(), 30);
    EXPECT_EQ(state.brushSize(), 8);
    EXPECT_EQ(state.editTolerance(), 12);
    EXPECT_TRUE(state.familyByHue());
    EXPECT_EQ(state.familyTolerance(), 20);
    EXPECT_EQ(state.maskBrushRadius(), 14);
    EXPECT_EQ(ContentViewState::simDuration, 8.0);
    EXPECT_TRUE(state.showFormatFrame());
    EXPECT_FALSE(state.showRulers());
    EXPECT_FALSE(state.anyCanvasToolActive());
}

TEST(ContentViewState, EveryWriteNotifiesAndResetZoomClearsThePan)
{
    ContentViewState state;
    QSignalSpy zoom(&state, &ContentViewState::zoomScaleChanged);
    QSignalSpy any(&state, &ContentViewState::changed);
    state.setZoomScale(1.0);  // equal value
    EXPECT_EQ(zoom.count(), 1);
    // Zoom and both pan values leave their defaults first, or the checks after resetZoom() would
    // prove nothing.
    state.setZoomScale(4);
    state.setPanOffset(QSizeF(30, -12));
    state.setPanStartOffset(QSizeF(1, 1));
    state.resetZoom();
    EXPECT_EQ(state.zoomScale(), 1.0);
    EXPECT_EQ(state.panOffset(), QSizeF(0, 0));
    EXPECT_FALSE(state.panStartOffset().has_value());
    // A value shared with the sidebar counts as a change of the state too.
    const int before = int(any.count());
    state.bound.setMotifWidthMM(300);
    EXPECT_EQ(any.count(), before + 1);
}

TEST(ContentViewState, StoredSettingsFollowWritesFromElsewhere)
{
    ContentViewState state;
    QSignalSpy rulers(&state, &ContentViewState::showRulersChanged);
    QSignalSpy unit(&state, &ContentViewState::unitInchChanged);
    // Bypasses the state's own setter; a write to one key must not announce another, so unit stays
    // at 0.
    Preferences::shared().setValue(QStringLiteral("showRulers"), true);
    EXPECT_EQ(rulers.count(), 1);
    EXPECT_TRUE(state.showRulers());
    EXPECT_EQ(unit.count(), 0);
    state.setShowRulers(false);
    EXPECT_EQ(rulers.count(), 2);
    // The fallback passed is true, so false can only be the stored value.
    EXPECT_FALSE(Preferences::shared().boolValue(QStringLiteral("showRulers"), true));
}
