// The edit toolbar in the real window: undo and redo follow the history and act (buttons and keys), the
// switches write the window state and show their extras, the canvas tools exclude each other, and every
// text follows the interface language.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QShortcut>
#include <QSignalSpy>
#include <QSlider>
#include <functional>

#include "kit/SectionStyles.h"
#include "window/AreaEditTools.h"
#include "window/EditToolbar.h"
#include "window/MainWindowFixture.h"

namespace {

// Looks the toolbar up by type below the window's slot for it. A missing toolbar is recorded with
// EXPECT_NE because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns a pointer.
EditToolbar* toolbarOf(MainWindowFixture& f)
{
    auto* toolbar = f.window->editToolbarSlot()->findChild<EditToolbar*>();
    EXPECT_NE(toolbar, nullptr);
    return toolbar;
}

// Clicks 8 pixels from the left edge at half height rather than in the middle: a check box reacts
// only over its indicator and label, so in a stretched one the middle can miss. A hidden control
// ends this helper with a failure before the click. The calling test goes on, so the state checks
// after the call report as well.
void click(QWidget* control)
{
    ASSERT_TRUE(control->isVisible()) << control->objectName().toStdString();
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
}

// The ids in stack order. Moving a layer keeps the set of ids but changes this list, so comparing
// two lists shows whether a move was made, undone or redone.
std::vector<stencil::Uuid> layerIds(const StencilProjectViewModel& vm)
{
    std::vector<stencil::Uuid> ids;
    for (const auto& layer : vm.layers()) ids.push_back(layer.id());
    return ids;
}

}  // namespace

TEST(EditToolbar, UndoAndRedoFollowTheHistoryAndActByButtonAndKey)
{
    MainWindowFixture f;
    f.show();
    EditToolbar* bar = toolbarOf(f);
    StencilProjectViewModel& vm = f.window->projectVM();
    // Without a picture there is nothing to take back.
    EXPECT_FALSE(bar->undoButton()->isEnabled());
    EXPECT_FALSE(bar->redoButton()->isEnabled());

    ASSERT_TRUE(f.loadPicture());
    ASSERT_GE(vm.layers().size(), 2u);
    EXPECT_FALSE(bar->undoButton()->isEnabled()) << "a separation empties the history";
    const auto before = layerIds(vm);
    // The move acts on the active layer, so the top of the list is made active first. After the
    // single undo below, the undo button must be disabled: choosing the active layer is no step of
    // its own in the history.
    vm.setActiveLayerIndex(0);
    vm.moveLayerDown();
    const auto after = layerIds(vm);
    // Has to hold before anything else is checked. If the move had changed nothing, both lists
    // would be equal and every undo and redo check below would pass without proving anything.
    ASSERT_NE(before, after);
    EXPECT_TRUE(bar->undoButton()->isEnabled());
    EXPECT_FALSE(bar->redoButton()->isEnabled());

    click(bar->undoButton());
    EXPECT_EQ(layerIds(vm), before);
    EXPECT_FALSE(bar->undoButton()->isEnabled());
    EXPECT_TRUE(bar->redoButton()->isEnabled());
    click(bar->redoButton());
    EXPECT_EQ(layerIds(vm), after);
    EXPECT_TRUE(bar->undoButton()->isEnabled());
    EXPECT_FALSE(bar->redoButton()->isEnabled());

    // The same through the keyboard, anywhere in the window.
    f.window->activateWindow();
    // Keyboard shortcuts fire only in the active window, and activation comes from the window
    // system some time later, so the test waits for it before it sends the first key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    QTest::keyClick(f.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layerIds(vm), before);
    QTest::keyClick(f.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(layerIds(vm), after);
    // A key with nothing to redo changes nothing.
    QTest::keyClick(f.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(layerIds(vm), after);
    // Ctrl+Y redoes as well.
    QTest::keyClick(f.window.get(), Qt::Key_Z, Qt::ControlModifier);
    // Puts the history back to one step to redo, so that Ctrl+Y has something to act on. An
    // ASSERT, because without it the next check could pass on an order that was never undone.
    ASSERT_EQ(layerIds(vm), before);
    QTest::keyClick(f.window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(layerIds(vm), after);
    EXPECT_FALSE(bar->redoButton()->isEnabled());
    QTest::keyClick(f.window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(layerIds(vm), after);

    // A new separation empties the history again.
    QSignalSpy separations(&vm, &StencilProjectViewModel::separationStarted);
    f.window->triggerRecalculate();
    // All three conditions are needed. The count rules out the moment before the separation has
    // begun, when nothing computes yet. The computing flag waits for its end. The move redone
    // above still stands in the history, so canUndo() turns false only once the history has been
    // emptied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return separations.count() > 0 && !vm.isComputing() && !vm.canUndo(); }, 30000));
    EXPECT_FALSE(bar->undoButton()->isEnabled());
    EXPECT_FALSE(bar->redoButton()->isEnabled());
}

TEST(EditToolbar, SwitchesWriteTheWindowStateAndShowTheirExtras)
{
    MainWindowFixture f;
    f.show();
    EditToolbar* bar = toolbarOf(f);
    ContentViewState& state = f.window->state();
    // Fixed starting values instead of whatever the window comes up with. The rulers start off so
    // that the one click in the loop leaves them on for the part about their extra check box, and
    // that box starts off so that one click makes it true.
    state.setShowFormatFrame(true);
    state.setShowRulers(false);
    state.setRulersWithFrame(false);

    // `field` reads the window state anew at each call, so the same function gives the value
    // before and after the click.
    struct Case {
        const char* name;
        QAbstractButton* control;
        std::function<bool()> field;
    };
    const Case cases[] = {
        {"Format", bar->formatSwitch(), [&] { return state.showFormatFrame(); }},
        {"Vorher/Nachher", bar->compareSwitch(), [&] { return state.compareMode(); }},
        {"Lineale", bar->rulersSwitch(), [&] { return state.showRulers(); }},
        {"Dünne Stege", bar->thinWarningSwitch(), [&] { return state.thinWarning(); }},
    };
    // Each switch is clicked once and must end opposite to where it was. The state and the button
    // are compared separately before and after, so a button that toggles without writing the state
    // fails, and so does one that starts out of step with it.
    for (const Case& c : cases) {
        const bool was = c.field();
        EXPECT_EQ(c.control->isChecked(), was) << c.name;
        click(c.control);
        EXPECT_EQ(c.field(), !was) << c.name;
        EXPECT_EQ(c.control->isChecked(), !was) << c.name;
    }

    // "inkl. Rahmen" only with the rulers; hiding it keeps its value.
    ASSERT_TRUE(state.showRulers());
    // This click also proves that the box is shown, since click() refuses a hidden control. The
    // rulers then go off and on again, and the box must come back still checked.
    click(bar->rulersWithFrameCheck());
    EXPECT_TRUE(state.rulersWithFrame());
    click(bar->rulersSwitch());
    EXPECT_FALSE(bar->rulersWithFrameCheck()->isVisible());
    click(bar->rulersSwitch());
    EXPECT_TRUE(bar->rulersWithFrameCheck()->isVisible());
    EXPECT_TRUE(bar->rulersWithFrameCheck()->isChecked());

    // The thin-web slider: 0.3 to 3.0 mm in steps of 0.1, shown only with the warning on.
    ASSERT_TRUE(state.thinWarning());
    QSlider* slider = bar->thinSlider();
    ASSERT_TRUE(slider->isVisible());
    EXPECT_EQ(bar->thinValue()->text(), QStringLiteral("1.0 mm"));
    slider->setFocus();
    // One arrow key is one step of 0.1 mm, from 1.0 to 1.1. End and Home then go to the two
    // limits, 3.0 and 0.3, so the range is checked without counting steps.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(state.thinMM(), 1.1);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_DOUBLE_EQ(state.thinMM(), 3.0);
    EXPECT_EQ(bar->thinValue()->text(), QStringLiteral("3.0 mm"));
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(state.thinMM(), 0.3);
    state.setUnitInch(true);
    // The slider stands at 0.3 mm: 0.3 / 25.4 = 0.0118, which is shown with two decimals as 0.01
    // in.
    EXPECT_EQ(bar->thinValue()->text(), QStringLiteral("0.01 in"));
    state.setUnitInch(false);
    click(bar->thinWarningSwitch());
    EXPECT_FALSE(slider->isVisible());
    // Still the 0.3 mm set with the Home key. Showing inches changed only the text, and switching
    // the warning off hid the slider without resetting its value.
    EXPECT_DOUBLE_EQ(state.thinMM(), 0.3);
}

TEST(EditToolbar, ChoosingOneCanvasToolTurnsTheOthersOff)
{
    MainWindowFixture f;
    f.show();
    EditToolbar* bar = toolbarOf(f);
    ContentViewState& state = f.window->state();
    StencilProjectViewModel& vm = f.window->projectVM();
    // A mask mode counts as a canvas tool only while the background is removed. The cases with a
    // mask brush depend on this; the end of the test checks the opposite.
    vm.setRemoveBackground(true);

    // The four tool states as one value, so a case compares all of them at once and a tool wrongly
    // left on cannot go unnoticed. A mask of 0 means no mask brush; 1 and 2 are its modes.
    struct Tools {
        bool bridge, pipette, area;
        int mask;
        bool operator==(const Tools&) const = default;
    };
    const auto current = [&] {
        return Tools{state.bound.isBridgeToolActive(), state.isPipetteActive(), state.isAreaToolActive(),
                     state.maskBrushMode()};
    };
    // Writes the state directly, without the switches. The setters run one after the other and
    // choosing a tool may turn others off, so a start with more than one tool on need not survive;
    // the cases below start with one.
    const auto put = [&](Tools t) {
        state.bound.setBridgeToolActive(t.bridge);
        state.setIsPipetteActive(t.pipette);
        state.setIsAreaToolActive(t.area);
        state.setMaskBrushMode(t.mask);
    };
    struct Case {
        const char* name;
        Tools start;
        std::function<void()> choose;
        Tools expected;
    };
    // Example: "pipette over mask brush" starts with mask mode 1 and everything else off. Clicking
    // the pipette must give pipette on and mask 0. The mask brush is chosen through the state, the
    // pipette and the picture editing with their switches.
    const Case cases[] = {
        {"pipette over bridge", {true, false, false, 0}, [&] { click(bar->pipetteSwitch()); }, {false, true, false, 0}},
        {"pipette over picture editing", {false, false, true, 0}, [&] { click(bar->pipetteSwitch()); },
         {false, true, false, 0}},
        {"picture editing over bridge", {true, false, false, 0}, [&] { click(bar->areaToolSwitch()); },
         {false, false, true, 0}},
        {"picture editing over pipette", {false, true, false, 0}, [&] { click(bar->areaToolSwitch()); },
         {false, false, true, 0}},
        {"picture editing over mask brush", {false, false, false, 2}, [&] { click(bar->areaToolSwitch()); },
         {false, false, true, 0}},
        {"pipette over mask brush", {false, false, false, 1}, [&] { click(bar->pipetteSwitch()); },
         {false, true, false, 0}},
        {"mask brush over picture editing", {false, false, true, 0}, [&] { state.setMaskBrushMode(1); },
         {false, false, false, 1}},
        {"mask brush over pipette", {false, true, false, 0}, [&] { state.setMaskBrushMode(2); },
         {false, false, false, 2}},
        {"pipette off leaves the rest", {false, true, false, 0}, [&] { click(bar->pipetteSwitch()); },
         {false, false, false, 0}},
    };
    for (const Case& c : cases) {
        // Everything goes off first, so a tool left on by the case before cannot interfere while
        // the new start is written. The ASSERT then makes sure that the start was really reached.
        put({false, false, false, 0});
        put(c.start);
        ASSERT_EQ(current(), c.start) << c.name;
        c.choose();
        const Tools now = current();
        // The fields are written out because gtest prints a struct it has no printer for as raw
        // bytes.
        EXPECT_EQ(now, c.expected) << c.name << ": bridge " << now.bridge << " pipette " << now.pipette << " area "
                                   << now.area << " mask " << now.mask;
        EXPECT_EQ(bar->pipetteSwitch()->isChecked(), now.pipette) << c.name;
        EXPECT_EQ(bar->areaToolSwitch()->isChecked(), now.area) << c.name;
    }

    // Turning the picture editing off, by itself or through the pipette, drops a pending family selection.
    for (bool throughPipette : {false, true}) {
        // The area tool is on at the start of both rounds. The first round clicks its own switch,
        // which turns it off; the second clicks the pipette, which pushes it out.
        put({false, false, true, 0});
        state.setFamilyPoint(QPointF(3, 4));
        // The overlay must be a real image here: a null one would satisfy the isNull() check below
        // even if nothing had been cleared.
        QImage overlay(4, 4, QImage::Format_ARGB32);
        overlay.fill(Qt::magenta);
        state.setFamilyOverlay(overlay);
        click(throughPipette ? bar->pipetteSwitch() : bar->areaToolSwitch());
        EXPECT_FALSE(state.isAreaToolActive());
        EXPECT_FALSE(state.familyPoint().has_value());
        EXPECT_TRUE(state.familyOverlay().isNull());
    }

    // Without background removal a mask mode is no tool: it turns nothing off.
    vm.setRemoveBackground(false);
    put({false, true, false, 0});
    state.setMaskBrushMode(1);
    EXPECT_TRUE(state.isPipetteActive());
}

TEST(EditToolbar, AreaToolsComeAndGoWithPictureEditingAndKeepTheirValues)
{
    MainWindowFixture f;
    f.show();
    EditToolbar* bar = toolbarOf(f);
    ContentViewState& state = f.window->state();
    EXPECT_FALSE(bar->areaEditTools()->isVisible());
    click(bar->areaToolSwitch());
    ASSERT_TRUE(bar->areaEditTools()->isVisible());
    // The mode buttons can be clicked only while picture editing is on. The two clicks on the
    // switch then hide and show them, and both the state and the button must still say mode 2.
    click(bar->areaEditTools()->modeSegment(2));
    click(bar->areaToolSwitch());
    EXPECT_FALSE(bar->areaEditTools()->isVisible());
    click(bar->areaToolSwitch());
    EXPECT_EQ(state.areaMode(), 2);
    EXPECT_TRUE(bar->areaEditTools()->modeSegment(2)->isChecked());
}

TEST(EditToolbar, MaskBrushAndCutControlsGoToTheEndOfTheStrip)
{
    MainWindowFixture f;
    f.show();
    EditToolbar* bar = toolbarOf(f);
    // Made without a parent on purpose: the call below must put it into the strip and thereby hand
    // it over.
    auto* controls = new QLabel(QStringLiteral("controls"));
    bar->setMaskBrushAndCutControls(controls);
    EXPECT_EQ(controls->parentWidget(), bar);
    EXPECT_TRUE(controls->isVisible());
    QLayout* strip = bar->layout();
    EXPECT_EQ(strip->itemAt(strip->count() - 1)->widget(), controls);
    // A QPointer becomes null when its object is destroyed. No events run between the second call
    // and the check, so the old controls must be gone when the call returns; a deletion left to
    // the event loop would come too late.
    QPointer<QLabel> old(controls);
    bar->setMaskBrushAndCutControls(new QLabel(QStringLiteral("newer")));
    EXPECT_TRUE(old.isNull()) << "the strip owns what it was given";
}

TEST(EditToolbar, FollowsTheInterfaceLanguage)
{
    MainWindowFixture f;
    f.show();
    EditToolbar* bar = toolbarOf(f);
    f.window->state().setIsAreaToolActive(true);
    EXPECT_EQ(bar->undoButton()->text(), QStringLiteral("Rückgängig"));
    EXPECT_EQ(bar->areaEditTools()->modeSegment(3)->text(), QStringLiteral("Farbfamilie"));

    // The language changes while the toolbar is on screen, so the existing buttons have to take
    // the new texts. Going back to German at the end shows that it works in both directions.
    f.window->state().setAppLang(QStringLiteral("en"));
    const std::pair<QAbstractButton*, const char*> texts[] = {
        {bar->undoButton(), "Undo"},
        {bar->redoButton(), "Redo"},
        {bar->compareSwitch(), "Before/After"},
        {bar->rulersSwitch(), "Rulers"},
        {bar->thinWarningSwitch(), "Thin webs"},
        {bar->pipetteSwitch(), "Eyedropper"},
        {bar->areaToolSwitch(), "Edit picture"},
        {bar->areaEditTools()->modeSegment(0), "Area"},
        {bar->areaEditTools()->modeSegment(3), "Colour family"},
        {bar->areaEditTools()->takeBackLastButton(), "Back"},
    };
    for (const auto& [control, english] : texts) EXPECT_EQ(control->text(), QString::fromUtf8(english));
    EXPECT_EQ(bar->undoButton()->toolTip(), QStringLiteral("Undoes the last change to layers, colours or bridges."));
    EXPECT_EQ(bar->rulersWithFrameCheck()->text(), QStringLiteral("incl. frame"));

    f.window->state().setAppLang(QStringLiteral("de"));
    EXPECT_EQ(bar->pipetteSwitch()->text(), QStringLiteral("Pipette"));
}

// The centre column is what the window leaves between the sidebar and the right-hand column; the strip
// wraps there rather than cutting a control off, in every mode and in both languages.
TEST(EditToolbar, EveryControlKeepsItsFullSizeInANarrowColumn)
{
    // Four windows, each new, so no layout carries over from one language or width to the next.
    // Language and size are set before the window is shown, and each window goes through all four
    // modes.
    for (const char* language : {"de", "en"}) {
        for (int windowWidth : {1440, 1100}) {
            MainWindowFixture f;
            ContentViewState& state = f.window->state();
            state.setAppLang(QString::fromUtf8(language));
            f.window->resize(windowWidth, 900);
            f.show();
            EditToolbar* bar = toolbarOf(f);
            // Rulers, thin-web warning and picture editing are all on, so their extra controls
            // take up room in the strip at the same time.
            state.setShowRulers(true);
            state.setThinWarning(true);
            state.setIsAreaToolActive(true);
            for (int mode = 0; mode < 4; ++mode) {
                state.setAreaMode(mode);
                state.setAreaUseColor(true);
                state.setBrushSmart(true);
                if (mode == 3) state.setFamilyPoint(QPointF(1, 1));
                // Qt posts layout changes as events. Without running them, the sizes below would
                // still be those of the mode before.
                QApplication::processEvents();
                ASSERT_GE(bar->width(), 300);
                // In a wrapping strip the height needed depends on the width. A strip lower than
                // heightForWidth() gives would cut off its last line.
                EXPECT_GE(bar->height(), bar->heightForWidth(bar->width()))
                    << language << " " << windowWidth << " mode " << mode;
                const QRect inside = bar->rect();
                for (QWidget* control : bar->findChildren<QWidget*>()) {
                    // Leaves out hidden controls and those whose parent has no layout, since such
                    // a parent places its parts itself and the wrapping does not apply to them.
                    if (!control->isVisible() || control->parentWidget()->layout() == nullptr) continue;
                    // The search goes through all levels, and a nested control's position is
                    // relative to its own parent. It is mapped to the strip before it is compared
                    // with the strip's rectangle.
                    const QRect there(control->mapTo(bar, QPoint(0, 0)), control->size());
                    const std::string what = std::string(language) + " " + std::to_string(windowWidth) + " mode " +
                                             std::to_string(mode) + " " + control->objectName().toStdString();
                    EXPECT_TRUE(inside.contains(there)) << what;
                    // Only buttons and labels are held to their preferred width, because their
                    // text would be cut off below it. Other controls, such as the slider, only
                    // have to lie inside the strip.
                    if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control)) {
                        EXPECT_GE(control->width(), control->sizeHint().width()) << what;
                    }
                }
            }
        }
    }
}

// Picture editing on a laptop screen: the strip and the area-edit tools are as tall as the lines they show,
// in every mode and both languages; no empty line is kept for the controls of another mode.
TEST(EditToolbar, PictureEditingLeavesNoEmptyLine)
{
    // How far the lowest shown control of `box` stays above its bottom margin.
    const auto gapBelow = [](QWidget* box) {
        int lowest = 0;
        // Direct children only, because geometry() is relative to the parent. QRect::bottom() is
        // the last row inside, hence the + 1: a control at y 10 with height 20 has bottom() 29 and
        // ends at 30. In a box 36 high with a bottom margin of 6 the gap is then 36 - 6 - 30 = 0.
        for (QWidget* control : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control->isVisibleTo(box)) lowest = std::max(lowest, control->geometry().bottom() + 1);
        return box->height() - box->layout()->contentsMargins().bottom() - lowest;
    };
    for (const char* language : {"de", "en"}) {
        SCOPED_TRACE(language);
        MainWindowFixture f;
        f.window->state().setAppLang(QString::fromUtf8(language));
        f.window->resize(1280, 800);
        f.show();
        ASSERT_TRUE(f.loadPicture());
        EditToolbar* bar = toolbarOf(f);
        click(bar->rulersSwitch());
        click(bar->thinWarningSwitch());
        click(bar->areaToolSwitch());
        AreaEditTools* tools = bar->areaEditTools();
        ASSERT_TRUE(QTest::qWaitFor([&] { return tools->isVisible(); }, 5000));
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(mode);
            click(tools->modeSegment(mode));
            ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->state().areaMode() == mode; }, 5000));
            // The layout may need several rounds of events after a change of mode, so the gaps are
            // polled rather than read once. Tools and strip are measured separately: tools that
            // keep an empty line inside themselves could still fill the strip to its margin. One
            // pixel is allowed for rounding.
            EXPECT_TRUE(QTest::qWaitFor([&] { return gapBelow(tools) <= 1 && gapBelow(bar) <= 1; }, 5000))
                << "below the tools " << gapBelow(tools) << ", below the strip " << gapBelow(bar);
        }
    }
}
