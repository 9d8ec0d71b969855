// Mouse input over the preview: presses, drags and releases in canvas points go through the dispatcher's
// entry points with the preview's transform, and each test checks what reached the view model and the
// window state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>

#include "LayerFixtures.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/PaletteManager.h"
#include "ViewModelTestSupport.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "kit/SectionStyles.h"
#include "window/AreaEditTools.h"
#include "window/ContentViewState.h"
#include "window/PreviewCanvas.h"
#include "window/PreviewToolDispatcher.h"
#include "window/ZoomPanController.h"

using namespace stencil;
using Cursor = PreviewToolDispatcher::CursorKind;

namespace {

// Drives one dispatcher with scripted drags and reads the results back from the view model and the
// window state it shares with the fixture. Tests name places in work pixels; the fixture maps them
// to canvas points through the current zoom and pan, and the dispatcher has to map them back, so
// each drag makes the full round trip. A counter stands in for the separation and shows how often
// a new one was requested. Edits that must first be replayed onto the picture request it later, so
// those tests wait for the counter, while the others read it at once.
constexpr QSizeF canvasSize(800, 600);

// Holds a view model, a window state and a dispatcher over both, without a window. A test first
// gives it a picture, since without one presses are not taken, then switches a tool on through
// `state` and uses the helpers below.
class PreviewToolDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only counts the requests. Nothing is separated here, so a test can tell "asked once per
        // drag" from "asked on each move".
        dispatcher.triggerRecalculate = [this] { ++recalculations; };
        // The replay is not what these tests look at: hand the picture back as it is.
        vm.setAreaEditReplayer([](const std::vector<AreaEdit>&, const ImageRef& base) { return base; });
    }
    // Runs before the members are destroyed: work still in the background could otherwise reach
    // the view model or the counter after they are gone. Some tests end with an edit they do not
    // wait for, so this is needed even when all checks have passed.
    void TearDown() override { viewmodeltest::drainBackgroundWork(); }

    // One flat colour everywhere, so a colour pick or a family selection has the same result at
    // any pixel. Picture and work size are set separately and have to agree, because `transform()`
    // and `at()` use the size, not the picture.
    void giveWorkImage(int w, int h, int r = 120, int g = 120, int b = 120)
    {
        vm.setCurrentWorkCGImage(fixtures::flatPicture(w, h, r, g, b));
        vm.setWorkWidth(w);
        vm.setWorkHeight(h);
        vm.setLoadedImage(vm.currentWorkCGImage());
    }

    // A 32 × 32 picture with one layer without contours, 8 mm wide, no split: ready for the bridge tool.
    void giveBridgeToolScene()
    {
        constexpr int side = 32;
        stencil::StencilLayer layer = viewmodeltest::handMadeLayer(0, side, 4);
        // Both contour lists are emptied, so the bridge tests depend on the clicked points alone.
        layer.pathsA.clear();
        layer.pathsB.clear();
        vm.setLayers({layer});
        giveWorkImage(side, side);
        vm.setSeparationMotifWidthMM(8);  // the hand-made layer's scale: 0.25 mm per pixel
        vm.setSplitMode(false);
        state.bound.setBridgeToolActive(true);
    }

    // Built anew on each call from the present zoom and pan. After a pan, `at()` therefore gives a
    // different canvas point for the same work pixel; a test that needs a fixed place on the
    // canvas has to keep the point it got before.
    QTransform transform() const
    {
        return ZoomPan::previewTransform(canvasSize, QSizeF(vm.workWidth(), vm.workHeight()), state.zoomScale(),
                                         QPointF(state.panOffset().width(), state.panOffset().height()));
    }
    // The canvas point over a work pixel.
    QPointF at(double x, double y) const { return transform().map(QPointF(x, y)); }

    void pressAt(QPointF canvas, Qt::KeyboardModifiers mods = {})
    {
        // Expects the press to be taken. Tests in which the dispatcher must refuse the mouse call
        // it directly instead.
        EXPECT_TRUE(dispatcher.press(canvas, Qt::LeftButton, mods, transform()));
    }
    void moveTo(QPointF canvas, Qt::KeyboardModifiers mods = {})
    {
        // The left button counts as held, which makes this a drag; hovering is tested with
        // `Qt::NoButton`.
        dispatcher.move(canvas, Qt::LeftButton, mods, transform());
    }
    void releaseAt(QPointF canvas, Qt::KeyboardModifiers mods = {})
    {
        EXPECT_TRUE(dispatcher.release(canvas, Qt::LeftButton, mods, transform()));
    }
    void clickAt(QPointF canvas, Qt::KeyboardModifiers mods = {})
    {
        // No move comes between the two, so tools that collect points while dragging see just the
        // press and the release at one place.
        pressAt(canvas, mods);
        releaseAt(canvas, mods);
    }

    InMemoryPreferencesStore preferences;
    // The order of these members matters: the view model and the palettes are built on
    // `preferences`, and the dispatcher on all that stands above it. They are destroyed in
    // reverse, so the dispatcher goes before what it refers to.
    StencilProjectViewModel vm{preferences};
    ContentViewState state;
    PaletteManager palettes{preferences};
    PreviewToolDispatcher dispatcher{vm, state, palettes};
    int recalculations = 0;
};

TEST(PreviewToolDispatcherClamp, EachCoordinateIsLimitedToThePicture)
{
    const double nan = std::nan("");
    struct Case {
        QPointF in;
        QPointF out;
    };
    // The range runs from 0 to size minus 1, and x and y are treated apart. In a 1200 wide picture
    // 1199.75 becomes 1199, while 600.5 lies inside and keeps its fraction. NaN becomes 0 without
    // touching the other coordinate.
    for (const Case& c : {Case{{-20, 5000}, {0, 799}}, Case{{1500, -3}, {1199, 0}}, Case{{nan, 12.25}, {0, 12.25}},
                          Case{{600.5, nan}, {600.5, 0}}, Case{{1199.75, 799}, {1199, 799}}}) {
        const QPointF p = PreviewToolDispatcher::clampedPosition(c.in, 1200, 800);
        EXPECT_EQ(p, c.out) << c.in.x() << ", " << c.in.y();
    }
}

TEST_F(PreviewToolDispatcherTest, ADragBeyondThePictureActsOnTheEdgePixel)
{
    giveWorkImage(1200, 800);
    state.setZoomScale(0.5);
    vm.setRemoveBackground(true);
    state.setMaskBrushMode(2);
    state.setMaskBrushRadius(9);

    pressAt(at(600, 400));
    // The drag ends far outside: x = -20 is limited to 0 and y = 5000 to 799, the last row of 800.
    moveTo(at(-20, 5000));
    releaseAt(at(-20, 5000));

    // Press and move leave one dab each. The release at the place of the last dab adds none.
    ASSERT_EQ(vm.maskStrokes().size(), 2u);
    // Mode 2 gives strokes with `add` false. The radius stays 9 although the zoom is 0.5, so it is
    // measured in work pixels.
    EXPECT_EQ(vm.maskStrokes()[0], (MaskStroke{600, 400, 9, false}));
    EXPECT_EQ(vm.maskStrokes()[1], (MaskStroke{0, 799, 9, false}));
    EXPECT_FALSE(state.lastBrushPoint().has_value()) << "the drag's last dab is forgotten at its end";
    EXPECT_EQ(recalculations, 1) << "one separation per mask-brush drag";
}

TEST_F(PreviewToolDispatcherTest, TheSamePictureDetailGivesTheSamePositionAtEveryZoom)
{
    giveWorkImage(300, 200);
    state.setIsAreaToolActive(true);
    state.setAreaMode(3);
    // Zoom and pan change together in each round, and the fractions .25 and .5 have to survive:
    // this mode keeps the exact position and does not snap to a pixel.
    for (double zoom : {0.25, 1.0, 3.0, 16.0}) {
        state.setZoomScale(zoom);
        state.setPanOffset(QSizeF(17, -9));
        clickAt(at(123.25, 45.5));
        ASSERT_TRUE(state.familyPoint().has_value());
        EXPECT_NEAR(state.familyPoint()->x(), 123.25, 1e-9) << zoom;
        EXPECT_NEAR(state.familyPoint()->y(), 45.5, 1e-9) << zoom;
    }
}

TEST_F(PreviewToolDispatcherTest, AFlattenClickStoresTheCentreOfItsPixelAndAToleranceFromTheDrift)
{
    giveWorkImage(200, 100);
    state.setIsAreaToolActive(true);
    state.setAreaMode(0);
    struct Case {
        double drift;
        double tolerance;
    };
    int n = 0;
    // The expected tolerances fit a sixth of the drift with a floor of 3: 30 / 6 = 5, 12 / 6 = 2
    // raised to 3, 60 / 6 = 10.
    for (const Case& c : {Case{30, 5}, Case{12, 3}, Case{60, 10}}) {
        state.setAreaDrift(c.drift);
        // The Option gesture plays no part in this mode.
        clickAt(at(49, 20), n == 1 ? Qt::AltModifier : Qt::NoModifier);
        // Counted up before the checks, so `n` is the number of edits made so far; the second
        // case, with `n` still 1 at its click, is the one that holds Alt.
        ++n;
        ASSERT_EQ(vm.areaEdits().size(), size_t(n));
        const AreaEdit& edit = vm.areaEdits().back();
        // Positions are stored as fractions of the picture, so they do not depend on its size:
        // pixel 49 has its centre at 49.5, and 49.5 / 200 = 0.2475.
        EXPECT_DOUBLE_EQ(edit.x, 49.5 / 200);
        EXPECT_DOUBLE_EQ(edit.y, 20.5 / 100);
        EXPECT_DOUBLE_EQ(edit.tolerance, c.tolerance);
        EXPECT_DOUBLE_EQ(edit.maxDrift, c.drift);
        EXPECT_FALSE(edit.kind.has_value()) << "an edit without a kind flattens";
        EXPECT_FALSE(edit.color.has_value());
        EXPECT_FALSE(edit.points || edit.radius || edit.smart || edit.byHue || edit.connected);
        // The separation waits for the edited picture.
        EXPECT_TRUE(QTest::qWaitFor([&] { return recalculations == n; }, 5000)) << recalculations;
    }

    state.setAreaUseColor(true);
    state.setAreaColor(QColor(10, 128, 255));
    clickAt(at(0, 0));
    // The colour is stored as red, green and blue from 0 to 255, without alpha. Before
    // `setAreaUseColor` the same click left it empty.
    EXPECT_EQ(vm.areaEdits().back().color, (std::vector<int64_t>{10, 128, 255}));
}

TEST_F(PreviewToolDispatcherTest, AFlattenClickWithoutAWorkSizeMakesNoEditButStillRecomputes)
{
    giveWorkImage(50, 50);
    state.setIsAreaToolActive(true);
    vm.setWorkWidth(0);
    // Called directly with a size of 50 × 50, because the view model's own width is now 0 and a
    // fraction of the width could not be formed.
    dispatcher.toolDragEnded({10, 10}, 50, 50, {});
    EXPECT_TRUE(vm.areaEdits().empty());
    // Read without waiting: with no edit there is no picture to replay first, so the request comes
    // straight away.
    EXPECT_EQ(recalculations, 1);
}

TEST_F(PreviewToolDispatcherTest, AFamilyEditIsRecordedWithItsKindAndNoDrift)
{
    giveWorkImage(100, 80, 30, 160, 40);
    state.setIsAreaToolActive(true);
    state.setAreaMode(3);
    state.setFamilyTolerance(25);
    state.setFamilyByHue(false);
    state.setFamilyConnected(true);

    clickAt(at(19, 39));
    ASSERT_EQ(state.familyPoint(), std::optional<QPointF>(QPointF(19, 39)));
    // The count is in pixels: 100 × 80 = 8000.
    EXPECT_EQ(state.familyCount(), 100 * 80) << "a flat picture is one family";
    EXPECT_FALSE(state.familyOverlay().isNull());
    EXPECT_TRUE(vm.areaEdits().empty()) << "a click only marks the selection";

    // "Anwenden" of the edit toolbar turns the marked selection into the edit.
    AreaEditTools tools(vm, state, [this] { ++recalculations; });
    // Shown first, because a child widget reports itself visible only once its parents are.
    tools.show();
    ASSERT_TRUE(tools.applyButton()->isVisible());
    QTest::mouseClick(tools.applyButton(), Qt::LeftButton);
    // Applying uses the selection up; point and overlay go together, so a second click on the
    // button has nothing left to apply.
    EXPECT_FALSE(state.familyPoint().has_value());
    EXPECT_TRUE(state.familyOverlay().isNull());
    ASSERT_EQ(vm.areaEdits().size(), 1u);
    const AreaEdit& edit = vm.areaEdits()[0];
    EXPECT_EQ(edit.kind, std::optional<std::string>("family"));
    EXPECT_DOUBLE_EQ(edit.maxDrift, 0);
    // The marked point was (19, 39), and the edit takes the centre of that pixel, as a flatten
    // click does.
    EXPECT_DOUBLE_EQ(edit.x, 19.5 / 100);
    EXPECT_DOUBLE_EQ(edit.y, 39.5 / 80);
    EXPECT_DOUBLE_EQ(edit.tolerance, 25);
    EXPECT_EQ(edit.byHue, std::optional<bool>(false));
    EXPECT_EQ(edit.connected, std::optional<bool>(true));
    EXPECT_FALSE(edit.color.has_value());
    EXPECT_FALSE(edit.points || edit.radius || edit.smart);
    // Still exactly 1 after the marking click and the apply: marking asks for no separation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return recalculations == 1; }, 5000)) << recalculations;
}

TEST_F(PreviewToolDispatcherTest, TheOptionClickTakesThePictureColourWithAltOrShift)
{
    giveWorkImage(60, 40, 12, 200, 99);
    state.setIsAreaToolActive(true);
    state.setAreaMode(1);
    for (Qt::KeyboardModifier option : {Qt::AltModifier, Qt::ShiftModifier}) {
        state.setAreaColor(Qt::black);
        // One point is put in beforehand. It shows that the option drag adds none, and that the
        // release clears what was there instead of turning it into a stroke.
        state.setBrushPoints({QPointF(1, 1)});
        pressAt(at(5, 5), option);
        moveTo(at(20, 5), option);
        EXPECT_EQ(state.brushPoints().size(), 1u) << "no brush points while the option is held";
        releaseAt(at(20, 5), option);
        EXPECT_EQ(state.areaColor().toRgb(), QColor(12, 200, 99));
        EXPECT_TRUE(state.brushPoints().empty());
        EXPECT_TRUE(vm.areaEdits().empty());
    }
    EXPECT_EQ(recalculations, 0);
}

TEST_F(PreviewToolDispatcherTest, ABrushStrokeIsThinnedAndAClickMakesAOnePointStroke)
{
    giveWorkImage(100, 100);
    state.setIsAreaToolActive(true);
    state.setAreaMode(1);
    state.setBrushSize(10);

    pressAt(at(10, 10));
    moveTo(at(11, 10));  // closer than 1.5 px: skipped
    moveTo(at(12, 10));
    moveTo(at(30, 10));
    // The distance is taken from the last point kept, not from the last mouse position: 12 is only
    // 1 px from the skipped 11, but 2 px from 10, so it stays.
    EXPECT_EQ(state.brushPoints(), (std::vector<QPointF>{{10, 10}, {12, 10}, {30, 10}}));
    releaseAt(at(30, 10));
    EXPECT_TRUE(state.brushPoints().empty());
    ASSERT_EQ(vm.areaEdits().size(), 1u);
    EXPECT_EQ(vm.areaEdits()[0].kind, std::optional<std::string>("brush"));
    // Points lie flat as x, y, x, y, so three points give six numbers.
    EXPECT_EQ(vm.areaEdits()[0].points->size(), 6u);
    // The brush size is a diameter: 10 / 2 = 5 px, stored as a fraction of the picture's 100 px.
    EXPECT_DOUBLE_EQ(*vm.areaEdits()[0].radius, 5.0 / 100);

    clickAt(at(50, 60));
    ASSERT_EQ(vm.areaEdits().size(), 2u);
    // No half pixel is added here, unlike a flatten click: 50 / 100 and 60 / 100.
    EXPECT_EQ(*vm.areaEdits()[1].points, (std::vector<double>{0.5, 0.6}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recalculations == 2; }, 5000)) << recalculations;
}

TEST_F(PreviewToolDispatcherTest, TwoBridgeClicksAddOneBridgeWithOneUndoStep)
{
    giveBridgeToolScene();
    // Another tool switched on as well: the bridge tool comes first.
    state.setIsPipetteActive(true);

    clickAt(at(2, 16));
    ASSERT_EQ(vm.bridgeStartPoint(), std::optional<Point>(Point{2, 16}));
    EXPECT_TRUE(vm.layers()[0].manualBridges.empty());
    EXPECT_EQ(vm.currentHoverPoint(), std::optional<Point>(Point{2, 16})) << "the marker follows the press";

    // Taken after the first click, so the one step counted below belongs to the second click
    // alone.
    const size_t stepsBefore = vm.undoStack().size();
    clickAt(at(30, 16));
    EXPECT_FALSE(vm.bridgeStartPoint().has_value());
    ASSERT_EQ(vm.layers()[0].manualBridges.size(), 1u);
    EXPECT_EQ(vm.layers()[0].manualBridges[0], (BridgeEnds{{2, 16}, {30, 16}}));
    EXPECT_EQ(vm.undoStack().size(), stepsBefore + 1);

    vm.undo();
    EXPECT_TRUE(vm.layers()[0].manualBridges.empty());

    // Ends closer than 3 px make no bridge, but the second click still starts the tool over.
    clickAt(at(10, 10));
    clickAt(at(11, 10));
    EXPECT_FALSE(vm.bridgeStartPoint().has_value());
    EXPECT_TRUE(vm.layers()[0].manualBridges.empty());
    EXPECT_EQ(state.panOffset(), QSizeF(0, 0)) << "no pan while a tool is on";
}

TEST_F(PreviewToolDispatcherTest, TheCanvasHandsItsMouseEventsToTheDispatcher)
{
    giveBridgeToolScene();
    // At 4 screen pixels per work pixel, whole work pixels lie whole screen pixels apart, so the
    // rounding in `screen` does not shift the bridge ends.
    state.setZoomScale(4);

    PreviewCanvas canvas(vm, state);
    canvas.setToolDispatcher(&dispatcher);
    canvas.resize(400, 300);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    // Asks the canvas for its own transform, since this widget is 400 × 300 and the fixture's
    // `transform()` assumes 800 × 600.
    const auto screen = [&](double x, double y) { return canvas.workToCanvas().map(QPointF(x, y)).toPoint(); };

    QTest::mouseClick(&canvas, Qt::LeftButton, {}, screen(2, 16));
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, screen(30, 16));
    ASSERT_EQ(vm.layers()[0].manualBridges.size(), 1u);
    EXPECT_EQ(vm.layers()[0].manualBridges[0], (BridgeEnds{{2, 16}, {30, 16}}));
    EXPECT_TRUE(vm.canUndo());
    vm.undo();
    EXPECT_TRUE(vm.layers()[0].manualBridges.empty());

    // With no tool on, a drag over the canvas moves the view.
    state.bound.setBridgeToolActive(false);
    const QPoint from = screen(16, 16);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    // In a move event no button has changed, so the button is `Qt::NoButton` and the held one
    // stands in the buttons argument; that is what marks it as a drag. `sendEvent` delivers it
    // before returning.
    QMouseEvent drag(QEvent::MouseMove, QPointF(from + QPoint(25, 10)), canvas.mapToGlobal(QPointF(from + QPoint(25, 10))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &drag);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, from + QPoint(25, 10));
    EXPECT_EQ(state.panOffset(), QSizeF(25, 10));
    EXPECT_FALSE(state.panStartOffset().has_value());
}

TEST_F(PreviewToolDispatcherTest, TheMaskBrushPaintsOnlyWithBackgroundRemoval)
{
    giveWorkImage(100, 100, 200, 10, 10);
    // Black, so that any colour the pipette takes from the red picture shows as a change.
    vm.setLayers({fixtures::layerOfColor(0, 0, 0)});
    state.setMaskBrushMode(1);
    state.setIsPipetteActive(true);

    // Removal off: the drag goes on to the pipette, and the pan stays blocked by the brush setting.
    pressAt(at(20, 20));
    moveTo(at(60, 60));
    releaseAt(at(60, 60));
    EXPECT_TRUE(vm.maskStrokes().empty());
    EXPECT_EQ(state.panOffset(), QSizeF(0, 0));
    const StencilColor picked = vm.layers()[0].color;
    EXPECT_NE(picked, StencilColor(0, 0, 0)) << "the pipette took a palette colour at the end";
    EXPECT_EQ(recalculations, 0);

    // The pipette is still on, but with removal enabled the brush comes first and takes the drag.
    vm.setRemoveBackground(true);
    pressAt(at(20, 20));
    moveTo(at(21, 21));  // closer than 3 px: no dab
    moveTo(at(24, 20));
    releaseAt(at(24, 20));
    // The dabs are at (20, 20) and (24, 20): the move to (21, 21) is about 1.4 px from the first
    // dab, the next one 4 px. The radius 14 is the state's initial one, as this test sets none.
    ASSERT_EQ(vm.maskStrokes().size(), 2u);
    EXPECT_TRUE(vm.maskStrokes()[0].add && vm.maskStrokes()[1].add) << "mode 1 paints the motif";
    EXPECT_DOUBLE_EQ(vm.maskStrokes()[0].r, 14);
    EXPECT_EQ(recalculations, 1);
}

TEST_F(PreviewToolDispatcherTest, TheDividerMovesByTheDragOverThePicturesScreenWidth)
{
    giveWorkImage(500, 300);
    state.setCompareMode(true);
    state.setZoomScale(2);
    state.setIsAreaToolActive(true);  // a tool under the grip does not get the drag

    const QPointF grip = at(250, 150);
    pressAt(grip + QPointF(10, 0));  // within the grip's 15 pt
    EXPECT_TRUE(state.isDraggingCompare());
    moveTo(grip + QPointF(110, 0));
    // The picture is 500 × 2 = 1000 points wide on screen. The drag counts from the press, so from
    // +10 to +110 it is 100 points, or 0.1, added to the initial 0.5. Pressing off the middle of
    // the grip does not make the divider jump.
    EXPECT_NEAR(state.compareFraction(), 0.6, 1e-12);
    moveTo(grip + QPointF(-5000, 40));
    // 0.5 - 5010 / 1000 would be far below 0; the fraction is held between 0 and 1.
    EXPECT_DOUBLE_EQ(state.compareFraction(), 0);
    moveTo(grip + QPointF(5000, 0));
    EXPECT_DOUBLE_EQ(state.compareFraction(), 1);
    releaseAt(grip + QPointF(5000, 0));
    EXPECT_FALSE(state.isDraggingCompare());
    EXPECT_FALSE(state.compareDragStart().has_value());
    EXPECT_TRUE(vm.areaEdits().empty());
    EXPECT_EQ(recalculations, 0);
    EXPECT_EQ(state.panOffset(), QSizeF(0, 0));
}

TEST_F(PreviewToolDispatcherTest, TheDragPanStartsAfterFourPointsAndGoesOnFromWhereItEnded)
{
    giveWorkImage(200, 100);
    const QPointF start = at(100, 50);

    clickAt(start);
    EXPECT_EQ(state.panOffset(), QSizeF(0, 0)) << "a plain click with no tool changes nothing";
    EXPECT_TRUE(vm.areaEdits().empty());

    pressAt(start);
    moveTo(start + QPointF(3, 0));
    EXPECT_EQ(state.panOffset(), QSizeF(0, 0));
    moveTo(start + QPointF(30, -10));
    // Once past the threshold the pan takes the whole distance from the press, including the first
    // four points.
    EXPECT_EQ(state.panOffset(), QSizeF(30, -10));
    EXPECT_EQ(state.panStartOffset(), std::optional<QSizeF>(QSizeF(0, 0)));
    releaseAt(start + QPointF(30, -10));
    EXPECT_FALSE(state.panStartOffset().has_value());

    // Worked out again after the pan, so it lies over the same picture detail at its new place on
    // the canvas.
    const QPointF second = at(100, 50);
    pressAt(second);
    moveTo(second + QPointF(0, 20));
    // The new drag is added to the offset at its press: (30, -10) + (0, 20) = (30, 10).
    EXPECT_EQ(state.panOffset(), QSizeF(30, 10));
    releaseAt(second + QPointF(0, 20));

    // A press beside the picture pans too.
    pressAt(QPointF(2, 2));
    moveTo(QPointF(12, 2));
    EXPECT_EQ(state.panOffset(), QSizeF(40, 10));
    releaseAt(QPointF(12, 2));
}

TEST_F(PreviewToolDispatcherTest, TheCursorFollowsTheToolOverThePicture)
{
    giveWorkImage(200, 100);
    // Never shown; it only carries the cursor the dispatcher sets.
    QWidget canvas;
    dispatcher.setCursorTarget(&canvas);
    // Can be kept for the whole test, because hovering changes neither zoom nor pan.
    const QTransform t = transform();

    state.setIsPipetteActive(true);
    dispatcher.move(at(50, 50), Qt::NoButton, {}, t);
    EXPECT_EQ(dispatcher.cursorKind(), Cursor::pipette);
    EXPECT_EQ(canvas.cursor().shape(), PreviewToolDispatcher::pipetteCursor().shape());

    dispatcher.move(at(-30, 50), Qt::NoButton, {}, t);
    EXPECT_EQ(dispatcher.cursorKind(), Cursor::arrow);
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);

    state.setIsPipetteActive(false);
    state.setIsAreaToolActive(true);
    dispatcher.move(at(50, 50), Qt::NoButton, {}, t);
    EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);

    state.setCompareMode(true);
    // x = 100 is the middle of the 200 wide picture, where the divider stands at first. Its grip
    // wins over the area tool's cross; x = 20 is 80 points away and gets the cross again.
    dispatcher.move(at(100, 50), Qt::NoButton, {}, t);
    EXPECT_EQ(canvas.cursor().shape(), Qt::SizeHorCursor);
    dispatcher.move(at(20, 50), Qt::NoButton, {}, t);
    EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor) << "from the grip back onto the picture";
    dispatcher.move(QPointF(1, 1), Qt::NoButton, {}, t);
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);
}

TEST(PreviewToolDispatcherCursor, ThePipetteIsABlackEyedropperWithAWhiteOutline)
{
    const QImage image = PreviewToolDispatcher::pipetteCursorImage();
    ASSERT_EQ(image.size(), QSize(28, 28));
    int black = 0, white = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Skips the half-transparent pixels of smoothed edges, so only solid black and solid
            // white are counted.
            if (c.alpha() < 200) continue;
            if (c.lightness() < 40) ++black;
            if (c.lightness() > 215) ++white;
        }
    EXPECT_GT(black, 20);
    EXPECT_GT(white, 20);
    // The tip sits at the hot spot, bottom left.
    const QPoint hot(PreviewToolDispatcher::pipetteHotSpotX, PreviewToolDispatcher::pipetteHotSpotY);
    int near = 0;
    // Looks at the 5 × 5 pixels around the hot spot: the drawn tip has to reach it only to within
    // 2 px, not cover it exactly.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) near += image.pixelColor(hot + QPoint(dx, dy)).alpha() > 0;
    EXPECT_GT(near, 0);
    const QCursor& cursor = PreviewToolDispatcher::pipetteCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), hot);
}

TEST_F(PreviewToolDispatcherTest, WithoutAPictureNothingIsTaken)
{
    // With a picture, a click in this state would make an edit, so the refusal comes from the
    // missing picture and not from a missing tool.
    state.setIsAreaToolActive(true);
    EXPECT_FALSE(dispatcher.press(QPointF(400, 300), Qt::LeftButton, {}, transform()));
    EXPECT_FALSE(dispatcher.release(QPointF(400, 300), Qt::LeftButton, {}, transform()));
    EXPECT_TRUE(vm.areaEdits().empty());
    EXPECT_EQ(recalculations, 0);
}

}  // namespace
