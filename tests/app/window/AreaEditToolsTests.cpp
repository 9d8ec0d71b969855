// The area-edit tools of the edit toolbar in the real window: each mode shows its own settings, the
// controls write the window state, the family selection is previewed, applied and discarded, and the
// take-back buttons remove area edits and separate again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "kit/BoolChoiceSegments.h"
#include "kit/SectionStyles.h"
#include "window/AreaEditTools.h"
#include "window/EditToolbar.h"
#include "window/MainWindowFixture.h"

namespace {

// The tests drive the toolbar the way a user does, with clicks and keys on its real widgets, then
// read the outcome from the window's ContentViewState or its StencilProjectViewModel. Where no
// picture click is simulated, a pending family selection is planted by writing the point straight
// into the state. Each fixture shows a window, finds the edit toolbar and turns the area tool on
// before a test touches a control, because the click and slider helpers refuse hidden widgets.
// Work that finishes later, such as loading, replaying edits and separating, is awaited by running
// the event loop.
struct AreaToolsFixture : MainWindowFixture {
    AreaToolsFixture()
    {
        show();
        bar = window->editToolbarSlot()->findChild<EditToolbar*>();
        tools = bar->areaEditTools();
        state().setIsAreaToolActive(true);
    }
    ContentViewState& state() { return window->state(); }
    StencilProjectViewModel& vm() { return window->projectVM(); }

    EditToolbar* bar = nullptr;
    AreaEditTools* tools = nullptr;
};

// Returns void because ASSERT_TRUE leaves the function with a plain return. A hidden control
// therefore fails the test and skips the click, but the calling test runs on.
void click(QWidget* control)
{
    ASSERT_TRUE(control->isVisible()) << control->objectName().toStdString();
    // Aims near the left edge, halfway down: a check box reacts only on its indicator and label,
    // so the centre of a box stretched wider than its text would miss.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
}

// Moves a slider to its end with the keyboard, as a user would.
void slideTo(QSlider* slider, Qt::Key key)
{
    ASSERT_TRUE(slider->isVisible()) << slider->objectName().toStdString();
    slider->setFocus();
    // Key_Right moves by one step, Key_End jumps to the maximum and Key_Home to the minimum.
    QTest::keyClick(slider, key);
}

}  // namespace

// All rows run in one window, so the switches keep whatever the row before left in them; the order
// of the rows is part of the test.
TEST(AreaEditTools, EachModeShowsItsOwnSettings)
{
    AreaToolsFixture f;
    AreaEditTools* t = f.tools;
    // The const char* keys are ordered by address, not by text. That is enough for walking through
    // the map, but a lookup by name could miss.
    std::map<const char*, QWidget*> controls = {
        {"drift", t->driftSlider()},
        {"size", t->brushSizeSlider()},
        {"smart", t->brushSmartCheck()},
        {"tolerance", t->editToleranceSlider()},
        {"useColor", t->useColorCheck()},
        {"well", t->colorWell()},
        {"kind", t->familyKindPicker()},
        {"connected", t->familyConnectedCheck()},
        {"familyTolerance", t->familyToleranceSlider()},
        {"hint", t->clickHint()},
        {"apply", t->applyButton()},
    };
    // One row: the mode to click, the wanted position of the two switches, and the names of the
    // controls that must then be visible.
    struct Case {
        int mode;
        bool useColor;
        bool smart;
        std::set<std::string> shown;
    };
    const Case cases[] = {
        {0, false, false, {"drift", "useColor"}},
        {0, true, false, {"drift", "useColor", "well"}},
        {1, false, false, {"size", "smart", "well"}},
        {1, false, true, {"size", "smart", "tolerance", "well"}},
        {2, false, false, {"tolerance", "well"}},
        {2, true, true, {"tolerance", "well"}},
        {3, false, false, {"kind", "connected", "familyTolerance", "useColor", "hint"}},
        {3, true, false, {"kind", "connected", "familyTolerance", "useColor", "well", "hint"}},
    };
    for (const Case& c : cases) {
        click(t->modeSegment(c.mode));
        EXPECT_EQ(f.state().areaMode(), c.mode);
        // A click toggles, so it is sent only when the switch is shown and stands wrong. The first
        // mode 3 row, for example, wants no colour and clicks the box off if the second row's
        // setting is still in force.
        if (t->useColorCheck()->isVisible() && t->useColorCheck()->isChecked() != c.useColor) click(t->useColorCheck());
        if (t->brushSmartCheck()->isVisible() && t->brushSmartCheck()->isChecked() != c.smart) click(t->brushSmartCheck());
        // The state is compared only in modes that show the switch; in the others the row's value
        // was never clicked in.
        if (c.mode == 0 || c.mode == 3) {
            EXPECT_EQ(f.state().areaUseColor(), c.useColor);
        }
        if (c.mode == 1) {
            EXPECT_EQ(f.state().brushSmart(), c.smart);
        }
        // Checks both directions: a listed control must be visible and an unlisted one hidden, so
        // a control left over from the previous mode fails too.
        for (const auto& [name, control] : controls)
            EXPECT_EQ(control->isVisible(), c.shown.count(name) == 1)
                << "mode " << c.mode << " colour " << c.useColor << " smart " << c.smart << ": " << name;
    }
}

TEST(AreaEditTools, SlidersWriteTheStateWithinTheirRanges)
{
    AreaToolsFixture f;
    AreaEditTools* t = f.tools;
    ContentViewState& s = f.state();
    struct Case {
        int mode;
        QSlider* slider;
        // A function instead of a value, so that each check reads the state afresh after the key
        // press.
        std::function<double()> field;
        double low, high;
    };
    const Case cases[] = {
        {0, t->driftSlider(), [&] { return s.areaDrift(); }, 5, 80},
        {1, t->brushSizeSlider(), [&] { return s.brushSize(); }, 1, 80},
        {2, t->editToleranceSlider(), [&] { return s.editTolerance(); }, 2, 60},
        {3, t->familyToleranceSlider(), [&] { return s.familyTolerance(); }, 2, 90},
    };
    // The three keys build on each other. The family tolerance, for instance, starts at 20, goes
    // to 21 with Right, to 90 with End and to 2 with Home. Right comes first because it needs a
    // start below the maximum.
    for (const Case& c : cases) {
        click(t->modeSegment(c.mode));
        const double start = c.field();
        slideTo(c.slider, Qt::Key_Right);
        EXPECT_DOUBLE_EQ(c.field(), start + 1) << c.mode;
        slideTo(c.slider, Qt::Key_End);
        EXPECT_DOUBLE_EQ(c.field(), c.high) << c.mode;
        slideTo(c.slider, Qt::Key_Home);
        EXPECT_DOUBLE_EQ(c.field(), c.low) << c.mode;
    }
    // The loop left the brush size at its minimum, so returning to mode 1 must show that value in
    // the label.
    click(t->modeSegment(1));
    EXPECT_EQ(t->brushSizeValue()->text(), QStringLiteral("1"));
}

TEST(AreaEditTools, FamilyToleranceShowsDegreesOnlyForHue)
{
    AreaToolsFixture f;
    AreaEditTools* t = f.tools;
    click(t->modeSegment(3));
    // The texts below are built on this starting value, so the test stops here if the default
    // differs.
    ASSERT_DOUBLE_EQ(f.state().familyTolerance(), 20);
    EXPECT_EQ(t->familyToleranceValue()->text(), QStringLiteral("20°"));
    // Switching the kind keeps the number 20 and drops only the degree sign.
    click(t->familyKindPicker()->segment(false));
    EXPECT_FALSE(f.state().familyByHue());
    EXPECT_EQ(t->familyToleranceValue()->text(), QStringLiteral("20"));
    click(t->familyKindPicker()->segment(true));
    EXPECT_TRUE(f.state().familyByHue());
}

// The count of a pending selection names one pixel in the singular, in both languages.
TEST(AreaEditTools, TheSelectionCountSaysOnePixelInTheSingular)
{
    AreaToolsFixture f;
    click(f.tools->modeSegment(3));
    // No picture is loaded: a point makes the selection pending, and the counts are then written
    // directly, which allows exact numbers such as 1.
    f.state().setFamilyPoint(QPointF(2, 3));
    struct Case {
        const char* language;
        int count;
        const char* shown;
    };
    for (const Case& c : {Case{"de", 1, "1 Bildpunkt"}, Case{"de", 2, "2 Bildpunkte"}, Case{"en", 1, "1 pixel"},
                          Case{"en", 37, "37 pixels"}}) {
        SCOPED_TRACE(c.shown);
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromLatin1(c.language));
        f.state().setFamilyCount(c.count);
        const QString expected = QString::fromUtf8(c.shown);
        // Polls because the label may follow a change of language or count only once the event
        // loop runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.tools->familyCountLabel()->text() == expected; }, 5000))
            << f.tools->familyCountLabel()->text().toStdString();
    }
    // Puts the shared preference back to German, which other tests here rely on when they compare
    // texts with "Bildpunkte".
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
}

TEST(AreaEditTools, AnotherModeDropsThePendingFamilySelection)
{
    AreaToolsFixture f;
    click(f.tools->modeSegment(3));
    f.state().setFamilyPoint(QPointF(2, 3));
    // Any non-null image will do as the overlay, since only its removal is checked.
    QImage overlay(2, 2, QImage::Format_ARGB32);
    overlay.fill(Qt::magenta);
    f.state().setFamilyOverlay(overlay);
    // Confirms that the selection really is pending; otherwise the checks after the mode change
    // would prove nothing.
    EXPECT_TRUE(f.tools->applyButton()->isVisible());
    EXPECT_FALSE(f.tools->clickHint()->isVisible());
    click(f.tools->modeSegment(0));
    EXPECT_FALSE(f.state().familyPoint().has_value());
    EXPECT_TRUE(f.state().familyOverlay().isNull());
}

TEST(AreaEditTools, ChangedFamilySettingsUpdateThePreviewAndCount)
{
    AreaToolsFixture f;
    ASSERT_TRUE(f.loadPicture());
    AreaEditTools* t = f.tools;
    click(t->modeSegment(3));
    const QPointF point(5, 5);
    f.state().setFamilyPoint(point);
    // Asks the view model for the same preview with the settings now in the state. This checks
    // that the toolbar passed them on and refreshed, not that the selection itself is right. The
    // positive count rules out two empty results agreeing, and the plural text needs a count above
    // 1.
    const auto expectPreviewOf = [&](const char* step) {
        const auto [image, count] = f.vm().familySelectionPreview(point.x(), point.y(), f.state().familyByHue(),
                                                                  f.state().familyTolerance(),
                                                                  f.state().familyConnected());
        EXPECT_GT(count, 0) << step;
        EXPECT_EQ(f.state().familyCount(), count) << step;
        EXPECT_FALSE(f.state().familyOverlay().isNull()) << step;
        EXPECT_EQ(t->familyCountLabel()->text(), QStringLiteral("%1 Bildpunkte").arg(count)) << step;
    };
    click(t->familyConnectedCheck());
    expectPreviewOf("connected");
    click(t->familyKindPicker()->segment(false));
    expectPreviewOf("similar");
    slideTo(t->familyToleranceSlider(), Qt::Key_End);
    expectPreviewOf("tolerance");

    // Without a point the preview is emptied.
    click(t->discardButton());
    EXPECT_FALSE(f.state().familyPoint().has_value());
    EXPECT_TRUE(t->clickHint()->isVisible());
    // The slider still stands at 90 from the last step, so Home is a real change and triggers an
    // update; without a point that update must leave nothing behind.
    slideTo(t->familyToleranceSlider(), Qt::Key_Home);
    EXPECT_TRUE(f.state().familyOverlay().isNull());
    EXPECT_EQ(f.state().familyCount(), 0);
}

// A selection made on one picture is never shown over, or applied to, another: a new picture recomputes
// the preview for it, or drops the selection when its point lies outside.
TEST(AreaEditTools, ANewPictureRecomputesOrDropsThePendingSelection)
{
    AreaToolsFixture f;
    ASSERT_TRUE(f.loadPicture());
    click(f.tools->modeSegment(3));
    // Saves a plain picture, opens it and waits until it is the current one. The width is part of
    // the condition because the view model may not be computing yet just after the call, so each
    // picture needs a width different from the one before it.
    const auto openPicture = [&](int width, int height, QColor color) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(color);
        const QString path = f.folder.filePath(QStringLiteral("other_%1.png").arg(width));
        picture.save(path);
        f.window->openPicture(path);
        return QTest::qWaitFor([&] { return !f.vm().isComputing() && f.vm().workWidth() == width; }, 30000);
    };

    f.state().setFamilyPoint(QPointF(5, 5));
    // Moving the tolerance by one step makes the toolbar compute a preview for the planted point.
    slideTo(f.tools->familyToleranceSlider(), Qt::Key_Right);
    const int before = f.state().familyCount();
    ASSERT_GT(before, 0);
    // A plain picture: the whole of it is one family.
    ASSERT_TRUE(openPicture(60, 50, QColor(20, 120, 20)));
    // The point (5, 5) also lies inside the new picture, so the selection survives and grows to 60
    // × 50 = 3000 pixels. The wait allows for a preview that is recomputed after loading ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.state().familyCount() == 60 * 50; }, 5000)) << f.state().familyCount();
    EXPECT_EQ(f.state().familyOverlay().size(), QSize(60, 50));

    // Inside 60 × 50 but outside the 30 × 20 picture opened next, so this selection must be
    // dropped.
    f.state().setFamilyPoint(QPointF(55, 45));
    ASSERT_TRUE(openPicture(30, 20, QColor(200, 20, 20)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.state().familyPoint().has_value(); }, 5000));
    EXPECT_TRUE(f.state().familyOverlay().isNull());
}

TEST(AreaEditTools, ApplyRecordsTheFamilyEditAndSeparatesAgain)
{
    // A new fixture for each pass, so that the list of edits starts empty and exactly one edit is
    // expected.
    for (bool useColor : {false, true}) {
        AreaToolsFixture f;
        ASSERT_TRUE(f.loadPicture());
        AreaEditTools* t = f.tools;
        StencilProjectViewModel& vm = f.vm();
        click(t->modeSegment(3));
        if (useColor) {
            click(t->useColorCheck());
            f.state().setAreaColor(QColor(10, 200, 30));
        }
        click(t->familyConnectedCheck());
        const QPointF point(7.25, 12.5);
        f.state().setFamilyPoint(point);
        // The spies exist before the click, so signals sent during it are counted as well.
        QSignalSpy separations(&vm, &StencilProjectViewModel::separationStarted);
        QSignalSpy replays(&vm, &StencilProjectViewModel::areaEditsReplayed);

        click(t->applyButton());
        // The selection goes at once; the edit is recorded.
        EXPECT_FALSE(f.state().familyPoint().has_value());
        EXPECT_TRUE(f.state().familyOverlay().isNull());
        // Must stop the test on failure, because front() of an empty list is undefined.
        ASSERT_EQ(vm.areaEdits().size(), 1u);
        const stencil::AreaEdit& edit = vm.areaEdits().front();
        EXPECT_EQ(edit.kind, std::optional<std::string>("family"));
        // The edit stores its place as a fraction of the picture, measured from the pixel's
        // centre. In a picture 100 pixels wide, x = 7.25 would become (7.25 + 0.5) / 100 = 0.0775.
        EXPECT_DOUBLE_EQ(edit.x, (point.x() + 0.5) / vm.workWidth());
        EXPECT_DOUBLE_EQ(edit.y, (point.y() + 0.5) / vm.workHeight());
        EXPECT_DOUBLE_EQ(edit.tolerance, 20);
        EXPECT_DOUBLE_EQ(edit.maxDrift, 0);
        EXPECT_EQ(edit.byHue, std::optional<bool>(true));
        EXPECT_EQ(edit.connected, std::optional<bool>(true));
        // Settings that do not belong to a family edit stay absent instead of being stored as zero
        // or false.
        EXPECT_FALSE(edit.points.has_value());
        EXPECT_FALSE(edit.radius.has_value());
        EXPECT_FALSE(edit.smart.has_value());
        if (useColor) {
            EXPECT_EQ(edit.color, (std::optional<std::vector<int64_t>>({10, 200, 30})));
        } else {
            // Without the colour switch no colour is stored at all, not even the one currently in
            // the well.
            EXPECT_FALSE(edit.color.has_value());
        }

        // The picture is rebuilt first, then separated again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return separations.count() > 0; }, 30000)) << useColor;
        // Read once a separation has started: exactly one replay must have been reported by then.
        EXPECT_EQ(replays.count(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isComputing(); }, 30000));

        // A second press without a new click records nothing.
        t->applyFamilySelection();
        // The method was called directly because the button is hidden without a pending selection,
        // and the click helper would refuse it.
        EXPECT_EQ(vm.areaEdits().size(), 1u);
        EXPECT_TRUE(t->takeBackLastButton()->isEnabled());
    }
}

TEST(AreaEditTools, ApplyWithoutAPictureRecordsNothing)
{
    AreaToolsFixture f;
    click(f.tools->modeSegment(3));
    f.state().setFamilyPoint(QPointF(1, 1));
    QSignalSpy separations(&f.vm(), &StencilProjectViewModel::separationStarted);
    click(f.tools->applyButton());
    EXPECT_TRUE(f.vm().areaEdits().empty());
    // The selection is dropped even though there was nothing to apply it to.
    EXPECT_FALSE(f.state().familyPoint().has_value());
    EXPECT_EQ(separations.count(), 0);
}

TEST(AreaEditTools, TakeBackButtonsRemoveEditsAndSeparateAgain)
{
    AreaToolsFixture f;
    AreaEditTools* t = f.tools;
    StencilProjectViewModel& vm = f.vm();
    EXPECT_FALSE(t->takeBackLastButton()->isEnabled());
    EXPECT_FALSE(t->takeBackAllButton()->isEnabled());
    ASSERT_TRUE(f.loadPicture());
    const stencil::ImageRef unedited = vm.currentWorkCGImage();

    QSignalSpy replays(&vm, &StencilProjectViewModel::areaEditsReplayed);
    vm.addReplaceEdit(std::vector<int64_t>{0, 0, 0}, 5, 5, 30);
    vm.addReplaceEdit(std::vector<int64_t>{255, 255, 255}, 60, 60, 30);
    ASSERT_EQ(vm.areaEdits().size(), 2u);
    // The buttons follow the list of edits at once, without waiting for the replay.
    EXPECT_TRUE(t->takeBackLastButton()->isEnabled());
    EXPECT_TRUE(t->takeBackAllButton()->isEnabled());
    // The second replay overtakes the first; only the newest is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return replays.count() > 0; }, 30000));
    // A copy, since taking back changes the view model's own list.
    const std::vector<stencil::AreaEdit> edits = vm.areaEdits();

    // Created only after a replay of the added edits, so the counts below belong to the
    // take-backs: 1 after the first, 2 after the second.
    QSignalSpy separations(&vm, &StencilProjectViewModel::separationStarted);
    click(t->takeBackLastButton());
    ASSERT_EQ(vm.areaEdits().size(), 1u);
    // The newest edit goes first, so the one left must equal the first one added.
    EXPECT_EQ(vm.areaEdits().front(), edits.front());
    ASSERT_TRUE(QTest::qWaitFor([&] { return separations.count() == 1; }, 30000));
    // Waits for the separation to end before the next click, so that the two runs cannot overlap
    // and blur the exact counts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isComputing(); }, 30000));

    click(t->takeBackAllButton());
    EXPECT_TRUE(vm.areaEdits().empty());
    EXPECT_FALSE(t->takeBackLastButton()->isEnabled());
    EXPECT_FALSE(t->takeBackAllButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return separations.count() == 2; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isComputing(); }, 30000));
    // With every edit gone the picture is the unedited one again.
    ASSERT_TRUE(vm.currentWorkCGImage());
    EXPECT_EQ(vm.currentWorkCGImage()->width(), unedited->width());
}

TEST(AreaEditTools, ColourWellChoosesAnOpaqueColour)
{
    AreaToolsFixture f;
    click(f.tools->modeSegment(1));
    ColorWell* well = f.tools->colorWell();
    QColor offered;
    // Replaces the colour dialog, which would otherwise wait for a user, and notes the colour it
    // was offered.
    well->chooseColor = [&](const QColor& current, QWidget*) {
        offered = current;
        return QColor(20, 40, 60, 128);
    };
    click(well);
    EXPECT_EQ(offered, QColor(255, 59, 48));
    // QColor compares alpha too, so this holds only if the chosen alpha of 128 was dropped in
    // favour of full opacity.
    EXPECT_EQ(f.state().areaColor(), QColor(20, 40, 60));
    // Cancelled: nothing changes.
    well->chooseColor = [](const QColor&, QWidget*) { return QColor(); };
    // An invalid QColor is also what Qt's own colour dialog returns when it is cancelled.
    click(well);
    EXPECT_EQ(f.state().areaColor(), QColor(20, 40, 60));
}

TEST(AreaEditTools, ColourBytesRoundToTheNearestWholeByte)
{
    struct Case {
        QColor color;
        std::vector<int64_t> bytes;
    };
    // 0.5 × 255 = 127.5 gives 128 and 0.25 × 255 = 63.75 gives 64, where cutting off would give
    // 127 and 63. The HSV row shows that other colour models are converted to RGB first, and an
    // invalid colour falls back to pure red.
    const Case cases[] = {
        {QColor(255, 59, 48), {255, 59, 48}},
        {QColor::fromRgbF(0.5f, 0.25f, 1.0f), {128, 64, 255}},
        {QColor::fromHsv(120, 255, 255), {0, 255, 0}},
        {QColor(), {255, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(AreaEditTools::rgbBytes(c.color), c.bytes) << c.color.name().toStdString();
}
